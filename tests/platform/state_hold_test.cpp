// The state-file hold, between real processes: a second chain is refused while the first
// runs, the hold goes along through every exec of one chain, and a TILL_STATE_HOLD that
// does not name the lock file lets nobody in.
#include "platform/state_hold.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include "platform/device.h"
#include "platform/error.h"
#include "platform/platform_test_support.h"
#include "platform/programs.h"

namespace till {
namespace {

// A state_holder process with its standard input and output on pipes.
class Holder {
 public:
  Holder(const std::string& file, int execs, const char* hold_variable = nullptr) {
    // Close-on-exec, so that a holder started later does not keep this one's input open.
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) std::abort();
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(in[0], 0);
      ::dup2(out[1], 1);
      ::close(in[1]);
      ::close(out[0]);
      if (hold_variable)
        ::setenv("TILL_STATE_HOLD", hold_variable, 1);
      else
        ::unsetenv("TILL_STATE_HOLD");
      const std::string bin = std::string(TILL_BIN_DIR) + "/state_holder";
      const std::string n = std::to_string(execs);
      ::execl(bin.c_str(), "state_holder", file.c_str(), n.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    stdin_ = in[1];
    stdout_ = ::fdopen(out[0], "r");
  }
  ~Holder() {
    release();
    std::fclose(stdout_);
  }
  // The next line it says, without its line end; empty once it has ended.
  std::string line() {
    char buf[256];
    if (!std::fgets(buf, sizeof buf, stdout_)) return {};
    std::string s(buf);
    if (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
  }
  // Ends its input, so that the last program of the chain lets go; its exit status.
  int release() {
    if (stdin_ >= 0) ::close(stdin_);
    stdin_ = -1;
    if (pid_ <= 0) return status_;
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = 0;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return status_;
  }

 private:
  pid_t pid_ = 0;
  int stdin_ = -1;
  FILE* stdout_ = nullptr;
  int status_ = -1;
};

TEST(StateHold, OneChainAtATimeAndTheHoldGoesThroughEveryExec) {
  test::TempDir dir;
  const std::string state = dir / "TILLSTATE.TXT";
  {
    // Three programs of one chain, each started by exec from the one before.
    Holder chain(state, 3);
    for (const char* said : {"holding 3", "holding 2", "holding 1", "holding 0"})
      ASSERT_EQ(chain.line(), said);
    // A second chain on the same file, plain or with a hold variable that names some
    // other open file (its standard input), is refused.
    for (const char* variable : {static_cast<const char*>(nullptr), "0:1:2"}) {
      Holder second(state, 0, variable);
      EXPECT_EQ(second.line().rfind("refused 70: ", 0), 0u);
      EXPECT_EQ(second.release(), 1);
    }
    // Another file beside it is free.
    Holder other(dir / "OTHER.TXT", 0);
    EXPECT_EQ(other.line(), "holding 0");
    EXPECT_EQ(chain.release(), 0);
  }
  // The chain has ended: the file is free again.
  Holder after(state, 0);
  EXPECT_EQ(after.line(), "holding 0");
}

// A print command or the card client that goes on running after the program that
// started it has ended (the station killed while it prints) leaves the file free: only
// the next program of the chain gets the hold.
TEST(StateHold, AProgramStartedBesideTheChainDoesNotKeepTheFileHeld) {
  test::TempDir dir;
  // Each leaves a process of its own behind, running for two seconds more.
  const char* const left_running = "sleep 2 </dev/null >/dev/null 2>&1 &";
  const std::function<void()> starts[] = {
      [&] {
        test::ScopedEnv lpt1("TILL_LPT1", (std::string("|cat >/dev/null; ") + left_running).c_str());
        PrintJob job{"\x1b" "E"};
        make_environment_printers(std::chrono::seconds(5))->deliver("LPT1:", job, {});
      },
      [&] { make_program_starter()->run_and_wait({"/bin/sh", "-c", left_running}); },
  };
  int n = 0;
  for (const auto& start : starts) {
    const std::string state = dir / ("TILLSTATE" + std::to_string(++n) + ".TXT");
    const test::ChildResult r = test::run_in_child([&] {
      auto hold = take_state_hold(state);
      start();
      hold.reset();
      try {
        take_state_hold(state);
      } catch (const BasicError& e) {
        std::printf("refused %d\n", e.code());
        return 1;
      }
      return 0;
    });
    EXPECT_EQ(r.status, 0) << "case " << n << ": " << r.out;
  }
}

}  // namespace
}  // namespace till
