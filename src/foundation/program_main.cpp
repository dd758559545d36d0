#include "foundation/program_main.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "foundation/config.h"
#include "foundation/error_trap.h"
#include "platform/error.h"

namespace till {

std::optional<ProgramEnvironment> open_program_environment(const char* program_name,
                                                           bool with_clock) {
  ProgramEnvironment env;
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
  const char* data = std::getenv("TILL_DATA");
  env.data_dir = data && *data ? data : ".";

  env.state_file = shared_state_file_from_environment();
  try {
    env.state = load_shared_state(*env.fs, env.state_file);
  } catch (const BasicError& e) {
    env.console->finish(ScreenImage{});
    std::fprintf(stderr, "%s: cannot read the shared state %s: %s\n", program_name,
                 env.state_file.path.c_str(), e.what());
    return std::nullopt;
  }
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
  } catch (const MissingProgramData& e) {
    give_back(e.what());
    std::fprintf(stderr, "%s: %s\n", program_name, e.what());
    return kExitNoProgramData;
  } catch (const std::exception& e) {
    // Not a run-time error of the old kind but the seams themselves failing: no screen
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
