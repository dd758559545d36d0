// The customer report program: builds the context from the environment, runs it until
// it chains to the next program, and starts that one.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

#include "foundation/chain.h"
#include "foundation/config.h"
#include "reports/roster.h"

using namespace till;

namespace {

constexpr int kExitScriptUsedUp = 3;
constexpr int kExitNoProgramData = 2;

// The last resort for an error no step caught: the error screen and the main menu.
int run(reports::RosterContext& ctx, ChainSite& site) {
  try {
    try {
      reports::run_roster(ctx);
    } catch (const BasicError& e) {
      ctx.trap.fail(e.code(), reports::location::last_resort);
    } catch (const ContinueAt&) {
      ctx.trap.fail(err::kInvalidArgument, reports::location::last_resort);
    }
  } catch (const ChainTo& next) {
    return start_next_program(site, next.program);
  }
  return 0;
}

}  // namespace

int main() {
  std::unique_ptr<Console> console;
  try {
    console = make_console_from_environment();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "roster: %s\n", e.what());
    return 1;
  }
  auto fs = make_posix_file_system();
  std::unique_ptr<Clock> clock;
  try {
    clock = make_clock_from_environment();
  } catch (const std::exception& e) {
    console->finish(ScreenImage{});
    std::fprintf(stderr, "roster: %s\n", e.what());
    return 1;
  }
  auto starter = make_program_starter();
  const char* data = std::getenv("TILL_DATA");
  const std::string data_dir = data && *data ? data : ".";

  SharedStateFile state_file = shared_state_file_from_environment();
  SharedState state;
  try {
    state = load_shared_state(*fs, state_file);
  } catch (const BasicError& e) {
    console->finish(ScreenImage{});
    std::fprintf(stderr, "roster: cannot read the shared state %s: %s\n", state_file.path.c_str(),
                 e.what());
    return 1;
  }

  reports::RosterContext ctx(*console, *fs, *clock, data_dir, std::move(state), state_file.path);
  ChainSite site{ProgramKind::Roster, ctx.screen, ctx.trap,       ctx.fs,
                 *starter,            ctx.state,  ctx.state_path, [&ctx] { ctx.close_files(); }};
  try {
    return run(ctx, site);
  } catch (const ScriptExhausted&) {
    console->finish(ctx.screen.image());
    return kExitScriptUsedUp;
  } catch (const MissingProgramData& e) {
    console->finish(ctx.screen.image());
    std::fprintf(stderr, "roster: %s\n", e.what());
    return kExitNoProgramData;
  } catch (const std::exception& e) {
    // The seams themselves failing (the terminal gone, a screen dump that cannot be
    // written): give the terminal back and say why, rather than abort.
    try {
      console->finish(ctx.screen.image());
    } catch (const std::exception&) {
    }
    std::fprintf(stderr, "roster: %s\n", e.what());
    return 1;
  }
}
