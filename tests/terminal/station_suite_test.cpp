// The suite on a real terminal: run-demo (the README's first command) starts the main
// menu in a detached tmux session of 80x25; the station is started from it, an operator
// logs in, the calendar is shown and left, and the station's menu comes back with the
// same operator. Each test has its own tmux server.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/tmux_session.h"

namespace {

namespace fs = std::filesystem;
using till::testing::TmuxSession;

TEST(StationSuite, LogInCalendarAndBackToTheMenu) {
  TILL_SKIP_WITHOUT_TMUX();
  const fs::path demo = fs::temp_directory_path() / ("till-suite-" + std::to_string(getpid()));
  fs::remove_all(demo);
  const std::string run_demo = fs::path(TILL_TEST_DATA).parent_path().parent_path() / "run-demo";
  TmuxSession t(
      "env -u TILL_KEYS -u TILL_SCREEN -u TILL_STATE -u TILL_CHAIN TERM=xterm "
      // The demo shop's business day: on another day the suite would warn of its date.
      "TILL_NOW=\"12-22-2026 10:00:00\" "
      "TILL_DEMO_PREBUILT=" +
      std::string(TILL_BIN_DIR) + " TILL_DEMO_DIR=" + demo.string() + " " + run_demo +
      "; echo \"[exit $?]\"; sleep 600");

  ASSERT_TRUE(t.wait_for_all({"MAIN MENU", "Point-of-sale station"})) << t.pane();
  t.send("1");
  ASSERT_TRUE(t.wait_for_all({"POINT-OF-SALE", "Enter Your Initials", "STATION 1"})) << t.pane();
  t.send("jmd Enter");
  ASSERT_TRUE(t.wait_for_all({"You Are Logged in as JANE M. DOE", "Cust-Number, Alpha, or"}))
      << t.pane();
  EXPECT_NE(t.pane().find("╔══"), std::string::npos);
  EXPECT_NE(t.pane().find("Backorders"), std::string::npos);

  t.send("l");
  ASSERT_TRUE(t.wait_for_all({"CALENDAR", "Week-1", "Enter Month-Year to View:", "1st, "}))
      << t.pane();
  t.send("02-2020 Enter");
  ASSERT_TRUE(t.wait_for_all({"February 2020", "29th, Sat"})) << t.pane();

  // Esc leaves the calendar by starting the station again: the same operator, no asking.
  t.send("Escape");
  ASSERT_TRUE(t.wait_for_all(
      {"You Are Logged in as JANE M. DOE", "Cust-Number, Alpha, or", "Backorders"}, {"CALENDAR"}))
      << t.pane();

  // Log out and leave to the main menu, then quit the suite.
  t.send("Escape");
  ASSERT_TRUE(t.wait_for_all({"Enter Your Initials"}, {"Cust-Number"})) << t.pane();
  t.send("Escape");
  ASSERT_TRUE(t.wait_for_all({"MAIN MENU"})) << t.pane();
  t.send("q");
  ASSERT_TRUE(t.wait_for_all({"[exit 0]"})) << t.pane();
  fs::remove_all(demo);
}

}  // namespace
