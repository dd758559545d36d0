// Starting the suite's other programs and running the card client, and the signals
// every program and every child starts with. Tests use a fake that records where a
// program would go.
#pragma once

#include <spawn.h>

#include <memory>
#include <string>
#include <vector>

namespace till {

class ProgramStarter {
 public:
  virtual ~ProgramStarter() = default;

  // Replaces this process with program `name` of the suite (the lower-case name in
  // TILL_SUITE_DIR, default the directory of the running program). With TILL_CHAIN=stop
  // prints "start NAME" as the last line on standard output and exits 0 instead.
  // Returns only when the program cannot be started: throws BasicError 53.
  virtual void start(const std::string& name) = 0;

  // Runs argv[0] (a program of the suite, looked up like start()) with the arguments,
  // in the current directory, and waits for it. Returns its exit status; a program that
  // cannot be started gives 127.
  virtual int run_and_wait(const std::vector<std::string>& argv) = 0;
};

std::unique_ptr<ProgramStarter> make_program_starter();

// The program's own view of its children, whatever the program that started it left:
// SIGCHLD at its default (not ignored, which would reap every child unseen, and without
// the flag that does the same), and no signal blocked. Called first thing at start-up.
void take_own_view_of_children();

// Sets `attr` (initialised, its other flags kept) so that the child starts as a program
// started from a shell expects: every signal at its default and none blocked. Without it
// a child inherits what this program ignores (SIGXFSZ, record_file.h) and its mask.
void set_up_child_signals(posix_spawnattr_t& attr);

// Records calls instead of starting anything.
class FakeProgramStarter : public ProgramStarter {
 public:
  void start(const std::string& name) override { started.push_back(name); }
  int run_and_wait(const std::vector<std::string>& argv) override {
    runs.push_back(argv);
    return 0;
  }
  std::vector<std::string> started;
  std::vector<std::vector<std::string>> runs;
};

}  // namespace till
