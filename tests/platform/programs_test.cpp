// Starting the suite's programs: the stop mode of the test harness, exec by the
// lower-case name, programs that cannot start, running a client to its end, and the
// signals a program and its clients start with whatever the launcher left.
#include "platform/programs.h"

#include <gtest/gtest.h>
#include <signal.h>

#include "platform/error.h"
#include "platform_test_support.h"

namespace till {
namespace {

using test::error_code_of;
using test::ScopedEnv;

// Runs the program starter against a temporary suite folder filled with small shell scripts. The
// fixture points TILL_SUITE_DIR at that folder and clears TILL_CHAIN, so a chain setting outside
// the test cannot change the result. The folder is declared first because the variable is set from
// its path, and it goes last. Where start() ends or replaces the process, it runs in a forked
// child; failures and run_and_wait() are checked in the test process itself.
class ProgramsTest : public ::testing::Test {
 protected:
  void add_program(const std::string& name, const std::string& script, mode_t mode = 0755) {
    test::write_text_file(suite / name, "#!/bin/sh\n" + script, mode);
  }

  test::TempDir suite;
  ScopedEnv suite_dir{"TILL_SUITE_DIR", suite.path().c_str()};
  ScopedEnv no_chain{"TILL_CHAIN", nullptr};
};

TEST_F(ProgramsTest, ChainStopPrintsTheNameAsTheLastLineAndExits) {
  auto r = test::run_in_child([] {
    ::setenv("TILL_CHAIN", "stop", 1);
    std::printf("buffered before\n");  // still in the stdio buffer when start() runs
    make_program_starter()->start("COUNTER");
    return 9;  // start() returned
  });
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "buffered before\nstart COUNTER\n");
}

TEST_F(ProgramsTest, StartReplacesTheProcessWithTheLowerCaseProgram) {
  add_program("counter", "echo \"counter ran with $# arguments\"\n");
  auto r = test::run_in_child([] {
    make_program_starter()->start("COUNTER");
    return 9;
  });
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "counter ran with 0 arguments\n");
}

TEST_F(ProgramsTest, ProgramThatCannotStartIsFileNotFound) {
  auto starter = make_program_starter();
  EXPECT_EQ(error_code_of([&] { starter->start("WICKET"); }), err::kFileNotFound);
  add_program("wicket", "exit 0\n", 0644);  // not executable
  EXPECT_EQ(error_code_of([&] { starter->start("WICKET"); }), err::kFileNotFound);
  EXPECT_EQ(error_code_of([&] { starter->start("../WICKET"); }), err::kBadFileName);
}

TEST_F(ProgramsTest, RunAndWaitGivesTheExitStatus) {
  test::ScopedChdir in_suite(suite.path());
  // The script's printf repeats its format for each argument, so the bar after "a b" shows that
  // the space did not split it in two.
  add_program("paylink", "printf '%s|' \"$@\" > args.out\nexit 7\n");
  auto starter = make_program_starter();
  EXPECT_EQ(starter->run_and_wait({"PAYLINK", "a b", "CREDCARD.BAT"}), 7);
  EXPECT_EQ(test::read_whole_file("args.out"), "a b|CREDCARD.BAT|")
      << "run in the current directory";

  EXPECT_EQ(starter->run_and_wait({"/bin/sh", "-c", "exit 5"}), 5);
  // The shell kills itself with signal 9, and death by signal is reported as 128 plus its number,
  // here 137.
  EXPECT_EQ(starter->run_and_wait({"/bin/sh", "-c", "kill -9 $$"}), 128 + 9);
  EXPECT_EQ(starter->run_and_wait({"missing"}), 127);
  EXPECT_EQ(starter->run_and_wait({}), 127);
}

// Started with SIGCHLD ignored, a client's end cannot be seen: never success. Once the
// program takes its own view of its children, the client is waited for, and starts with
// every signal at its default and none blocked whatever the launcher left.
TEST_F(ProgramsTest, AClientIsWaitedForAndStartsCleanWhateverTheLauncherLeft) {
  test::ScopedChdir in_suite(suite.path());
  const std::vector<std::string> client = {
      "/bin/sh", "-c", "grep -E '^Sig(Blk|Ign)' /proc/self/status >sigs; exit 0"};
  const test::ChildResult r = test::run_in_child([&] {
    ::signal(SIGCHLD, SIG_IGN);
    for (int sig : {SIGINT, SIGTERM, SIGXFSZ}) ::signal(sig, SIG_IGN);
    sigset_t set;
    sigemptyset(&set);
    for (int sig : {SIGCHLD, SIGTERM, SIGUSR1}) sigaddset(&set, sig);
    ::sigprocmask(SIG_BLOCK, &set, nullptr);
    auto starter = make_program_starter();
    std::printf("%d ", starter->run_and_wait(client));
    take_own_view_of_children();
    std::printf("%d", starter->run_and_wait(client));
    return 0;
  });
  EXPECT_EQ(r.out, "127 0");
  unsigned long long blocked = ~0ull, ignored = ~0ull;
  ASSERT_EQ(std::sscanf(test::read_whole_file("sigs").c_str(), "SigBlk: %llx SigIgn: %llx",
                        &blocked, &ignored),
            2);
  EXPECT_EQ(blocked, 0u);
  EXPECT_EQ(ignored & 0x7fffffffu, 0u) << "signals 1 to 31 (bit N-1 is signal N)";
}

}  // namespace
}  // namespace till
