#include "foundation/program_main.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "foundation/config.h"
#include "foundation/error_trap.h"
#include "platform/error.h"

namespace till {

namespace {

// TILL_STATION: the number a chain started afresh gives the station (it names the
// station's order file), a whole number from 1 to 32767 written without a sign. Empty
// when unset; nullopt when set to anything else.
std::optional<std::string> station_setting() {
  const char* v = std::getenv("TILL_STATION");
  if (!v || !*v) return std::string();
  const std::string text(v);
  if (text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos) return {};
  const int n = std::stoi(text);
  if (n < 1 || n > 32767) return {};
  return std::to_string(n);
}

// The state file is this chain's alone for as long as the program runs; the refusal
// names what to change so that each station has its own.
bool hold_state_file(const char* program_name, ProgramEnvironment& env) {
  try {
    env.state_hold = take_state_hold(env.state_file.path);
    return true;
  } catch (const BasicError& e) {
    if (e.code() != err::kAccessDenied) {
      std::fprintf(stderr, "%s: cannot use the shared state %s: %s\n", program_name,
                   env.state_file.path.c_str(), e.what());
      return false;
    }
  }
  const std::string& path = env.state_file.path;
  if (env.state_file.fresh) {
    std::fprintf(
        stderr,
        "%s: the shared-state file %s of this working folder belongs to another "
        "program of the suite that is still running, most likely a station started "
        "here before. Two stations cannot share one: start each station in a working "
        "folder of its own (on the demo: ./run-demo N), or give this one a file of its own "
        "with TILL_STATE=FILE.\n",
        program_name, path.c_str());
  } else {
    std::fprintf(stderr,
                 "%s: the shared-state file %s named by TILL_STATE belongs to another program "
                 "of the suite that is still running. Two stations cannot share one: give each "
                 "station a TILL_STATE file of its own.\n",
                 program_name, path.c_str());
  }
  return false;
}

}  // namespace

std::optional<ProgramEnvironment> open_program_environment(const char* program_name,
                                                           bool with_clock) {
  // Before any child is started: a launcher that ignores SIGCHLD would make every print
  // command's end unseen (its status lost), and what it blocks would reach the children.
  take_own_view_of_children();
  ProgramEnvironment env;
  // The settings and the state file first: a refusal is said on a terminal as the user
  // left it, before the screen is taken.
  const std::optional<std::string> station = station_setting();
  if (!station) {
    std::fprintf(stderr, "%s: TILL_STATION=%s is not a station number (1 to 32767)\n", program_name,
                 std::getenv("TILL_STATION"));
    return std::nullopt;
  }
  env.state_file = shared_state_file_from_environment();
  if (!hold_state_file(program_name, env)) return std::nullopt;

  try {
    env.console = make_console_from_environment();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", program_name, e.what());
    return std::nullopt;
  }
  env.fs = make_posix_file_system();
  report_oversized_writes_as_errors();
  if (with_clock) {
    try {
      env.clock = make_clock_from_environment();
    } catch (const std::exception& e) {
      env.console->finish(ScreenImage{});
      std::fprintf(stderr, "%s: %s\n", program_name, e.what());
      return std::nullopt;
    }
  }
  env.starter = make_program_starter();
  try {
    env.printers = make_printers_from_environment();
  } catch (const std::exception& e) {
    env.console->finish(ScreenImage{});
    std::fprintf(stderr, "%s: %s\n", program_name, e.what());
    return std::nullopt;
  }
  const char* data = std::getenv("TILL_DATA");
  env.data_dir = data && *data ? data : ".";

  try {
    env.state = load_shared_state(*env.fs, env.state_file);
  } catch (const BasicError& e) {
    env.console->finish(ScreenImage{});
    std::fprintf(stderr, "%s: cannot read the shared state %s: %s\n", program_name,
                 env.state_file.path.c_str(), e.what());
    return std::nullopt;
  }
  env.station = *station;
  // A chain started afresh works as the station the setting names.
  if (env.state_file.fresh && !env.station.empty()) env.state.station_id = env.station;
  return env;
}

int run_until_chain(ChainSite& site, int last_resort_location, const std::function<void()>& flow) {
  try {
    try {
      flow();
    } catch (const BasicError& e) {
      site.trap.fail(e.code(), last_resort_location);
    } catch (const ContinueAt&) {
      site.trap.fail(err::kInvalidArgument, last_resort_location);
    }
  } catch (const ChainTo& next) {
    return start_next_program(site, next.program);
  }
  return 0;
}

int run_giving_terminal_back(const char* program_name, Console& console, const Screen& screen,
                             const std::function<int()>& body) {
  // The last screen dump can itself fail (a TILL_SCREEN that cannot be written); that
  // must not turn a clear ending into an abort.
  auto give_back = [&](const char* why) {
    try {
      console.finish(screen.image());
    } catch (const std::exception& e) {
      if (!why) std::fprintf(stderr, "%s: %s\n", program_name, e.what());
    }
  };
  try {
    return body();
  } catch (const ScriptExhausted&) {
    give_back(nullptr);
    return kExitScriptUsedUp;
  } catch (const MissingDataFile& e) {
    give_back(e.what());
    std::fprintf(stderr, "%s: %s\n", program_name, e.what());
    return kExitNoProgramData;
  } catch (const std::exception& e) {
    // Not a numbered run-time error but the seams themselves failing: no screen
    // can be shown any more, so the terminal is given back and the reason said.
    give_back(e.what());
    std::fprintf(stderr, "%s: %s\n", program_name, e.what());
    return 1;
  } catch (...) {
    // Nothing else is thrown on purpose; whatever it was, the terminal still goes back.
    give_back("an unexpected exception");
    std::fprintf(stderr, "%s: stopped by an unexpected exception\n", program_name);
    return 1;
  }
}

}  // namespace till
