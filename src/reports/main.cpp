// The customer report program: builds the context from the environment, runs it until
// it chains to the next program, and starts that one.
#include <optional>
#include <utility>

#include "foundation/program_main.h"
#include "reports/roster.h"

using namespace till;

int main() {
  std::optional<ProgramEnvironment> env = open_program_environment("roster", true);
  if (!env) return 1;
  reports::RosterContext ctx(*env->console, *env->fs, *env->clock, env->data_dir,
                             std::move(env->state), env->state_file.path);
  ChainSite site{ProgramKind::Roster, ctx.screen, ctx.trap,       ctx.fs,
                 *env->starter,       ctx.state,  ctx.state_path, [&ctx] { ctx.close_files(); }};
  // The last resort for an error no step caught: the error screen and the main menu.
  return run_giving_terminal_back("roster", *env->console, ctx.screen, [&] {
    return run_until_chain(site, reports::location::last_resort, [&] { reports::run_roster(ctx); });
  });
}
