// The customer report program: builds the context from the environment, runs it until
// it chains to the next program, and starts that one.
#include <optional>
#include <string_view>
#include <utility>

#include "foundation/command_line.h"
#include "foundation/program_main.h"
#include "reports/locations.h"
#include "reports/roster_context.h"
#include "reports/startup.h"

using namespace till;

namespace {

constexpr std::string_view kAbout =
    "The customer report program of the suite, for a terminal of at least 80x25: it\n"
    "selects customers of the customer file and prints reports (on the screen or the\n"
    "laser printer), mailing labels on the label printer, form letters and envelopes,\n"
    "and shows the state, province, country and area code charts. The caller identifier\n"
    "of the shared state chooses: STATE or 553 the charts, LETTERnn the letters of that\n"
    "letter file, anything else the report menu.\n";

}  // namespace

int main(int argc, char** argv) {
  if (auto answered = answer_command_line(argc, argv, {"roster", kAbout, "roster(1)"}))
    return *answered;
  std::optional<ProgramEnvironment> env = open_program_environment("roster", true);
  if (!env) return 1;
  reports::RosterContext ctx(*env->console, *env->fs, *env->clock, *env->printers,
                             env->data_dir, std::move(env->state), env->state_file.path);
  ChainSite site{ProgramKind::Roster, ctx.screen, ctx.trap,       ctx.fs,
                 *env->starter,       ctx.state,  ctx.state_path, [&ctx] { ctx.close_files(); }};
  // The last resort for an error no step caught: the error screen and the main menu.
  return run_giving_terminal_back("roster", *env->console, ctx.screen, [&] {
    return run_until_chain(site, reports::loc::outside_any_step, [&] { reports::run_roster(ctx); });
  });
}
