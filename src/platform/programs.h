// Starting the suite's other programs and running the card client. Tests use a fake
// that records where a program would go.
#pragma once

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
