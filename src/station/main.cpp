// The station program: builds the context from the environment, runs the start-up, and
// starts whatever program the run ends in.
#include <optional>
#include <utility>

#include "foundation/program_main.h"
#include "station/startup.h"

using namespace till;

int main() {
  std::optional<ProgramEnvironment> env = open_program_environment("tillmain", true);
  if (!env) return 1;
  station::StationContext ctx(*env->console, *env->fs, *env->clock, *env->starter, env->data_dir,
                              std::move(env->state), env->state_file.path);
  ChainSite site{
      ProgramKind::Station, ctx.screen, ctx.trap,       ctx.fs,
      ctx.starter,          ctx.state,  ctx.state_path, [&ctx] { ctx.files.close_all(); }};
  return run_giving_terminal_back("tillmain", *env->console, ctx.screen, [&] {
    // The station's last resort for an error no step caught: the error screen and the
    // main menu; the same again when that fails.
    return run_until_chain(site, 0, [&] { station::run_station(ctx); });
  });
}
