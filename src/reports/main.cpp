// The customer report program: builds the context from the environment, runs the
// program until it chains to the next one, and starts that one.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "foundation/chain.h"
#include "reports/roster.h"

int main() {
  using namespace till;
  std::unique_ptr<Console> console;
  try {
    std::unique_ptr<FileSystem> fs = make_posix_file_system();
    std::unique_ptr<Clock> clock = make_clock_from_environment();
    std::unique_ptr<ProgramStarter> starter = make_program_starter();
    const SharedStateFile state_file = shared_state_file_from_environment();
    SharedState state = load_shared_state(*fs, state_file);
    const char* data = std::getenv("TILL_DATA");
    const std::string data_dir = data && *data ? data : ".";
    console = make_console_from_environment();

    reports::RosterContext ctx(*console, *fs, *clock, data_dir, std::move(state), state_file.path);
    std::string next;
    try {
      try {
        reports::run_roster(ctx);
      } catch (const BasicError& e) {
        ctx.trap.fail(e.code(), reports::location::last_resort);
      } catch (const MissingProgramData& e) {
        console->finish(ctx.screen.image());
        std::fprintf(stderr, "roster: %s\n", e.what());
        return 1;
      }
    } catch (const ChainTo& to) {
      next = to.program;
    } catch (const ScriptExhausted&) {
      console->finish(ctx.screen.image());
      return 3;
    }
    ChainSite site{ProgramKind::Roster, ctx.screen, ctx.trap, *fs, *starter,
                   ctx.state, ctx.state_path, [&ctx] { ctx.close_files(); }};
    try {
      return start_next_program(site, next);
    } catch (const ScriptExhausted&) {
      console->finish(ctx.screen.image());
      return 3;
    }
  } catch (const std::exception& e) {
    if (console) console->finish(ScreenImage{});
    std::fprintf(stderr, "roster: %s\n", e.what());
    return 1;
  }
}
