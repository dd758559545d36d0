// The station program: builds the context from the environment, runs the start-up, and
// starts whatever program the run ends in.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>

#include "foundation/chain.h"
#include "foundation/config.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/programs.h"
#include "platform/record_file.h"
#include "station/startup.h"

using namespace till;

namespace {

constexpr int kExitScriptUsedUp = 3;
constexpr int kExitNoProgramData = 2;

// The station's last resort for an error no step caught: the error screen and the main
// menu; the same again when that fails.
int run(station::StationContext& ctx, ChainSite& site) {
  try {
    try {
      station::run_station(ctx);
    } catch (const BasicError& e) {
      ctx.trap.fail(e.code(), 0);
    } catch (const ContinueAt&) {
      ctx.trap.fail(err::kInvalidArgument, 0);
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
    std::fprintf(stderr, "tillmain: %s\n", e.what());
    return 1;
  }
  auto fs = make_posix_file_system();
  std::unique_ptr<Clock> clock;
  try {
    clock = make_clock_from_environment();
  } catch (const std::exception& e) {
    console->finish(ScreenImage{});
    std::fprintf(stderr, "tillmain: %s\n", e.what());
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
    std::fprintf(stderr, "tillmain: cannot read the shared state %s: %s\n", state_file.path.c_str(),
                 e.what());
    return 1;
  }

  station::StationContext ctx(*console, *fs, *clock, *starter, data_dir, std::move(state),
                              state_file.path);
  ChainSite site{
      ProgramKind::Station, ctx.screen, ctx.trap,       ctx.fs,
      ctx.starter,          ctx.state,  ctx.state_path, [&ctx] { ctx.files.close_all(); }};
  try {
    return run(ctx, site);
  } catch (const ScriptExhausted&) {
    console->finish(ctx.screen.image());
    return kExitScriptUsedUp;
  } catch (const MissingProgramData& e) {
    console->finish(ctx.screen.image());
    std::fprintf(stderr, "tillmain: %s\n", e.what());
    return kExitNoProgramData;
  } catch (const std::exception& e) {
    // Not a run-time error of the old kind but the seams themselves failing (the terminal
    // gone, a screen dump that cannot be written): no screen can be shown any more, so
    // the terminal is given back and the reason said, instead of an abort.
    try {
      console->finish(ctx.screen.image());
    } catch (const std::exception&) {
    }
    std::fprintf(stderr, "tillmain: %s\n", e.what());
    return 1;
  }
}
