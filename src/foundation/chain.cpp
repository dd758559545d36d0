// Starting the next program from main, with the main-menu fallback.
#include "foundation/chain.h"

#include <cstdio>
#include <memory>
#include <stdexcept>

#include "platform/console.h"

namespace till {

namespace {

const char* program_file_name(ProgramKind kind) {
  return kind == ProgramKind::Station ? "tillmain" : "roster";
}

// Files closed, state saved, terminal handed back: what every start needs first.
// False when the state could not be saved (the message is written).
bool prepare(ChainSite& site, const std::string& program) {
  if (site.close_files) site.close_files();
  try {
    save_shared_state(site.fs, site.state_path, site.state, site.kind);
  } catch (const BasicError& e) {
    site.screen.console().finish(site.screen.image());
    std::fprintf(stderr, "%s: cannot save the shared state to %s before starting %s: %s\n",
                 program_file_name(site.kind), site.state_path.c_str(), program.c_str(), e.what());
    return false;
  }
  site.screen.console().finish(site.screen.image());
  return true;
}

// The error screen for a program that could not be started, and a key. The terminal has
// been handed back by then; a console that cannot take it up again is replaced by a new
// one for this screen (a headless console simply goes on).
void show_start_failure(ChainSite& site, int code) {
  try {
    site.trap.show_error_screen(code, kChainLocation);
    site.screen.wait_key();
    return;
  } catch (const BasicError&) {
    throw;
  } catch (const std::runtime_error&) {
  }
  std::unique_ptr<Console> console = make_console_from_environment();
  Screen screen(*console, site.kind);
  screen.set_colour_settings(site.screen.colour_settings());
  screen.set_colour(site.screen.fg(), site.screen.bg());
  Input input(screen);
  ErrorTrap trap(site.kind, screen, input, site.state);
  trap.show_error_screen(code, kChainLocation);
  screen.wait_key();
  console->finish(screen.image());
}

}  // namespace

int start_next_program(ChainSite& site, const std::string& program) {
  if (!prepare(site, program)) return 1;
  try {
    site.starter.start(program);
    return 0;
  } catch (const BasicError& e) {
    if (program == "MAINHUB") {
      std::fprintf(stderr, "%s: %s\n", program_file_name(site.kind), e.what());
      return 1;
    }
    // The program is missing: say so on the error screen, then the main menu, as
    // leaving the error screen always does.
    show_start_failure(site, e.code());
  }
  if (site.kind == ProgramKind::Station) site.state.operator_initials.clear();
  if (!prepare(site, "MAINHUB")) return 1;
  try {
    site.starter.start("MAINHUB");
    return 0;
  } catch (const BasicError& e) {
    std::fprintf(stderr, "%s: cannot start %s, and the main menu cannot be started either: %s\n",
                 program_file_name(site.kind), program.c_str(), e.what());
    return 1;
  }
}

}  // namespace till
