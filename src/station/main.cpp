// The station program: builds the context from the environment, runs the start-up, and
// starts whatever program the run ends in.
#include <optional>
#include <string_view>
#include <utility>

#include "foundation/command_line.h"
#include "foundation/program_main.h"
#include "station/startup.h"

using namespace till;

namespace {

constexpr std::string_view kAbout =
    "The point-of-sale station of the suite, for a terminal of at least 80x25: the\n"
    "operator's log-in, the main screen and its menu, the invoice of an order sold in\n"
    "order entry (printed and posted), credit memos and the calendar. Started by hand it\n"
    "opens the station; the other programs of the suite start it with the caller\n"
    "identifier of the shared state (SOLD: invoice the station's order file).\n";

}  // namespace

int main(int argc, char** argv) {
  // Comes before the environment is opened, so a command line answered here ends the program with
  // that exit status and no station context is built.
  if (auto answered = answer_command_line(argc, argv, {"tillmain", kAbout, "tillmain(1)"}))
    return *answered;
  // An empty result means there is nothing to run on, and the program ends with status 1.
  std::optional<ProgramEnvironment> env = open_program_environment("tillmain", true);
  if (!env) return 1;
  // The shared state is moved out of env, so from here on it is read and changed through
  // ctx.state, not env->state.
  station::StationContext ctx(*env->console, *env->fs, *env->clock, *env->starter,
                              *env->printers, env->data_dir, std::move(env->state),
                              env->state_file.path);
  // Since ctx is declared outside the call, it outlives the unwinding when a ChainTo leaves the
  // lambda.
  return run_giving_terminal_back("tillmain", *env->console, ctx.screen,
                                  [&] { return station::run_station_program(ctx); });
}
