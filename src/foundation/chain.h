// Going from one program of the suite to the next. A routine that wants another program
// throws ChainTo; it unwinds to main, which closes the files, saves the shared state and
// starts the program. Nothing below main starts a program itself.
#pragma once

#include <functional>
#include <string>

#include "foundation/error_trap.h"
#include "foundation/program.h"
#include "foundation/screen.h"
#include "foundation/shared_state.h"
#include "platform/programs.h"
#include "platform/record_file.h"

namespace till {

// The program to start next, by its name in the suite ("TILLMAIN", "MAINHUB", ...).
// The caller sets caller_id (and whatever else it hands on) before throwing.
struct ChainTo {
  std::string program;
};

// What main hands to start_next_program.
struct ChainSite {
  ProgramKind kind;
  Screen& screen;
  ErrorTrap& trap;
  FileSystem& fs;
  ProgramStarter& starter;
  SharedState& state;
  std::string state_path;
  std::function<void()> close_files;  // closes every open file of the program
};

// Error location shown when a program cannot be started.
inline constexpr int kChainLocation = 9000;

// Closes the files, saves the state, hands the terminal back and starts `program`.
// When it cannot be started: the error screen (error 53 at kChainLocation), a key, and
// MAINHUB instead (the station forgets the operator on the way, as leaving to the main
// menu does). When MAINHUB cannot be started either: a message on standard error and
// the exit status 1 for main to return. Returns 0 when the starter came back after
// starting (the fake of the tests); the real one does not come back.
int start_next_program(ChainSite& site, const std::string& program);

}  // namespace till
