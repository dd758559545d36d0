// The console chosen by the environment, and a whole headless run of the termbox
// test program through it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "platform/console.h"

namespace till {
namespace {

namespace fs = std::filesystem;

// Checks a console made in this process from TILL_KEYS, and termbox run as a child process with a
// key script and a screen dump. Each test works in its own new directory, where write() puts the
// script before anything reads it. The child's results come back as its exit status and as files,
// which read() and dump_row() fetch after it has ended.
class ConsoleEnvTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the XXXXXX, so this must be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/till-env-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override {
    // setenv changes the whole process, so a value left behind would reach the next test.
    unsetenv("TILL_KEYS");
    unsetenv("TILL_SCREEN");
    fs::remove_all(dir);
  }

  void write(const std::string& name, const std::string& text) {
    // The temporary stream closes at the end of the statement, so the text is on file before a
    // console opens it.
    std::ofstream(dir / name, std::ios::binary) << text;
  }
  std::string read(const std::string& name) {
    std::ifstream in(dir / name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  std::string error_of_make() {
    try {
      make_console_from_environment();
    } catch (const std::runtime_error& e) {
      return e.what();
    }
    return "(no error)";
  }
  // Runs termbox headless; its exit status.
  int run_termbox(const std::string& script) {
    write("keys", script);
    // The cd happens in the child's shell, so the relative names keys and screen land in dir while
    // the test's own working directory stays put.
    std::string cmd = "cd '" + dir.string() + "' && TILL_KEYS=keys TILL_SCREEN=screen '" +
                      std::string(TILL_BIN_DIR) + "/termbox' 2>stderr";
    int status = std::system(cmd.c_str());
    // system() returns a wait status, not the exit code; a shell ended by a signal gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // Row `row` (1-25) of the screen dump.
  std::string dump_row(int row) {
    std::istringstream in(read("screen"));
    std::string line;
    for (int r = 0; r < row; ++r) std::getline(in, line);
    return line;
  }

  fs::path dir;
};

TEST_F(ConsoleEnvTest, KeyScriptThatCannotBeReadOrParsed) {
  const std::string missing = (dir / "nokeys").string();
  setenv("TILL_KEYS", missing.c_str(), 1);
  std::string err = error_of_make();
  EXPECT_NE(err.find(missing), std::string::npos) << err;

  write("bad", "ab{Entre}");
  const std::string bad = (dir / "bad").string();
  setenv("TILL_KEYS", bad.c_str(), 1);
  err = error_of_make();
  EXPECT_NE(err.find(bad), std::string::npos) << err;
  EXPECT_NE(err.find("Entre"), std::string::npos) << err;
}

TEST_F(ConsoleEnvTest, ScriptedConsoleWithoutDumps) {
  write("keys", "q{Esc!}");
  setenv("TILL_KEYS", (dir / "keys").c_str(), 1);
  auto console = make_console_from_environment();
  // The plain q is not there for a poll and comes only from a wait, while the Esc marked with ! is
  // found by the poll after it.
  EXPECT_EQ(console->poll_key(), std::nullopt);
  EXPECT_EQ(console->wait_key(), (Key{false, 'q'}));
  EXPECT_EQ(console->poll_key(), (Key{false, 27}));
  console->finish(ScreenImage{});
  // The one entry is the key script itself: without TILL_SCREEN, finish() leaves no dump.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(ConsoleEnvTest, TermboxRunsOutOfKeysWithStatus3AndTheLastScreen) {
  // The line break in the script is no key: F1, a and Enter are the three read, and asking for a
  // fourth ends the run.
  ASSERT_EQ(run_termbox("{F1}a\n{Enter}"), 3) << read("stderr");
  EXPECT_EQ(dump_row(2), "         ╔" + [] {
    std::string s;
    // This character takes several bytes in UTF-8, so the count-and-char string constructor can't
    // repeat it.
    for (int i = 0; i < 59; ++i) s += "═";
    return s;
  }() + "╗" + std::string(10, ' '));
  EXPECT_EQ(dump_row(14), "Keys: X:59 K:97 K:13" + std::string(60, ' '));
  EXPECT_EQ(dump_row(15), "Key 3: K:13" + std::string(69, ' '));
  // The cursor line follows the 25 screen rows in the dump.
  EXPECT_EQ(dump_row(26), "cursor 15,12 visible");
  // The first screen, then one per key read, then the one at the end.
  std::string log = read("screen.log");
  EXPECT_NE(log.find("--- wait 4 ---\n"), std::string::npos);
  EXPECT_NE(log.find("--- wait 5 ---\n"), std::string::npos);
  EXPECT_EQ(log.find("--- wait 6 ---\n"), std::string::npos);
}

TEST_F(ConsoleEnvTest, TermboxEndsOnEnterTwice) {
  // The x separates the first Enter from the next, so only the third and fourth keys make the pair
  // that ends the run.
  EXPECT_EQ(run_termbox("{Enter}x{Enter}{Enter}never read"), 0) << read("stderr");
  EXPECT_EQ(dump_row(15), "Key 4: K:13" + std::string(69, ' '));
}

}  // namespace
}  // namespace till
