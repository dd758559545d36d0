// What the main functions of the programs share: the seams built from the environment,
// the shared state the previous program left, the last resort for an error no step
// caught, and the one catch that gives the terminal back however the run ends.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "foundation/chain.h"
#include "foundation/screen.h"
#include "foundation/shared_state.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/device.h"
#include "platform/programs.h"
#include "platform/record_file.h"
#include "platform/state_hold.h"

namespace till {

// Exit statuses besides 0 and 1: a key script used up (the headless harness waits for
// this one) and a data directory without its program data file (or another file a
// program must not make on its own: MissingDataFile).
inline constexpr int kExitScriptUsedUp = 3;
inline constexpr int kExitNoProgramData = 2;

struct ProgramEnvironment {
  std::unique_ptr<Console> console;
  std::unique_ptr<FileSystem> fs;
  std::unique_ptr<Clock> clock;  // only when asked for
  std::unique_ptr<ProgramStarter> starter;
  std::unique_ptr<Printers> printers;  // the ports as TILL_LPT1 ... map them
  std::string data_dir;  // TILL_DATA, else the working directory
  SharedStateFile state_file;
  std::unique_ptr<StateHold> state_hold;  // the state file is this chain's while it runs
  SharedState state;                      // as the previous program left it
  std::string station;                    // TILL_STATION, empty when unset
};

// Takes the program's own view of its children (programs.h), then builds the console,
// the file system, the clock (when `with_clock`), the starter, the printers and the
// shared state from the environment. The state file is held first: when
// another running program holds it (two stations on one file), or TILL_STATION is not a
// station number, the program is refused before it takes the terminal. A chain started
// afresh (no TILL_STATE) takes its station number from TILL_STATION. When anything cannot
// be had: says why on standard error, as "PROGRAM: reason", gives the terminal back when
// it was already taken, and returns nothing; main then ends with status 1.
std::optional<ProgramEnvironment> open_program_environment(const char* program_name,
                                                           bool with_clock);

// Runs the program's flow under its last resort: a BasicError or ContinueAt that no step
// caught goes to the error trap at `last_resort_location` (whose way out is a chain to
// the main menu), and a ChainTo starts the next program. Returns the exit status.
int run_until_chain(ChainSite& site, int last_resort_location, const std::function<void()>& flow);

// Runs `body` (which returns the exit status) and gives the terminal back with the
// screen's last picture whatever escapes it: kExitScriptUsedUp when a key script is used
// up, kExitNoProgramData with the message when the program data file (or another
// MissingDataFile) is missing, and 1 with the message when a seam itself fails (the
// terminal gone, a screen dump that cannot be written), rather than an abort.
int run_giving_terminal_back(const char* program_name, Console& console, const Screen& screen,
                             const std::function<int()>& body);

}  // namespace till
