// The picture follows the terminal, in both programs: made smaller than 80x25 the
// terminal shows why and takes no keys; made large enough again it shows the whole
// picture at once, the part that was cut off included; Ctrl+L paints it afresh over
// whatever else has written on the terminal.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/tmux_session.h"

namespace {

namespace fs = std::filesystem;
using till::testing::TmuxSession;

const char kTooSmall[] = "Make it larger to go on.";

class ResizeTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    TILL_SKIP_WITHOUT_TMUX();
    dir = fs::temp_directory_path() / ("till-resize-" + std::to_string(getpid()));
    fs::remove_all(dir);
    ASSERT_EQ(std::system((bin + "/tilldata init " + dir.string() + " --demo >/dev/null").c_str()),
              0);
  }
  void TearDown() override {
    if (!dir.empty()) fs::remove_all(dir);
  }
  // The main menu of the suite on the demo, in a session of its own.
  std::string suite() {
    return "cd " + dir.string() +
           " && env -u TILL_KEYS -u TILL_SCREEN -u TILL_CHAIN -u TILL_STATE TERM=xterm TILL_NOW=\"12-22-2026 10:00:00\" TILL_DATA=" +
           dir.string() + " TILL_SUITE_DIR=" + bin + " " + bin + "/mainhub; sleep 600";
  }
  // Shrinks the window, checks the message and that a key is not taken, then makes it
  // `cols` x `rows` and waits for `whole` (texts from every part of the picture).
  void shrink_and_grow(TmuxSession& t, int cols, int rows, const std::vector<std::string>& whole) {
    t.resize(60, 20);
    ASSERT_TRUE(t.wait_for_all({kTooSmall, "this one has 60x20"})) << t.pane();
    t.send("x");
    t.resize(cols, rows);
    ASSERT_TRUE(t.wait_for_all(whole, {kTooSmall})) << t.pane();
  }
  // Writes over the picture from outside, then asks for a clean one with Ctrl+L.
  void scribble_and_repaint(TmuxSession& t, const std::vector<std::string>& whole) {
    std::ofstream(t.tty()) << "\x1b[2J\x1b[5;5HSCRIBBLED OVER" << std::flush;
    ASSERT_TRUE(t.wait_for("SCRIBBLED OVER")) << t.pane();
    t.send("C-l");
    ASSERT_TRUE(t.wait_for_all(whole, {"SCRIBBLED OVER"})) << t.pane();
  }
  const std::string bin = TILL_BIN_DIR;
  fs::path dir;
};

TEST_F(ResizeTerminal, StationPictureComesBackWhole) {
  TmuxSession t(suite());
  ASSERT_TRUE(t.wait_for("Your choice:")) << t.pane();
  t.send("1");
  ASSERT_TRUE(t.wait_for("Enter Your Initials")) << t.pane();
  t.send("J M D Enter");
  // The top, the right edge, the menu boxes and the bottom panel.
  const std::vector<std::string> whole = {
      "POINT-OF-SALE",   "Sales Tax:", "Cust-Number, Alpha, or",
      "Invoice Message", "STATION 1",  "You Are Logged in as JANE M. DOE"};
  ASSERT_TRUE(t.wait_for_all(whole)) << t.pane();
  shrink_and_grow(t, 80, 25, whole);
  // The "x" typed while too small was not taken: the prompt is still empty.
  EXPECT_NE(t.pane().find("Cust-Number, Alpha, or ◄─┘       "), std::string::npos) << t.pane();
  shrink_and_grow(t, 100, 30, whole);
  scribble_and_repaint(t, whole);
  // Still the station, still at its prompt.
  t.send("Escape");
  ASSERT_TRUE(t.wait_for("Enter Your Initials")) << t.pane();
}

TEST_F(ResizeTerminal, ReportProgramPictureComesBackWhole) {
  TmuxSession t(suite());
  ASSERT_TRUE(t.wait_for("Your choice:")) << t.pane();
  t.send("2");
  const std::vector<std::string> whole = {"CUSTOMER REPORTS", "Print Labels (Y/N)"};
  ASSERT_TRUE(t.wait_for_all(whole)) << t.pane();
  shrink_and_grow(t, 80, 25, whole);
  scribble_and_repaint(t, whole);
  t.send("Escape");
  ASSERT_TRUE(t.wait_for("CUSTOMER MAINTENANCE")) << t.pane();
}

}  // namespace
