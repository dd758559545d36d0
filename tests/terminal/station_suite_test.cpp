// The suite on a real terminal: run-demo (the README's first command) starts the main
// menu in a detached tmux session of 80x25; the station is started from it, an operator
// logs in, the calendar is shown and left, and the station's menu comes back with the
// same operator. Each test has its own tmux server.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string shell(const std::string& cmd) {
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (p == nullptr) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

class Pane {
 public:
  Pane(const std::string& command) {
    socket_ = "till-suite-" + std::to_string(getpid());
    tmux_ = "LC_ALL=C.UTF-8 tmux -u -L " + socket_ + " -f /dev/null ";
    shell(tmux_ + "new-session -d -s t -x 80 -y 25 '" + command + "' 2>&1");
  }
  ~Pane() { shell(tmux_ + "kill-server 2>/dev/null"); }

  std::string text() { return shell(tmux_ + "capture-pane -p -t t"); }
  void send(const std::string& keys) { shell(tmux_ + "send-keys -t t " + keys); }

  // Waits until every text of `all` is on the pane and none of `none`; false after
  // ten seconds (the first start may still be making the demo data set).
  bool wait_for(const std::vector<std::string>& all, const std::vector<std::string>& none = {}) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
      const std::string t = text();
      bool ok = true;
      for (const auto& s : all) ok = ok && t.find(s) != std::string::npos;
      for (const auto& s : none) ok = ok && t.find(s) == std::string::npos;
      if (ok) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    return false;
  }

 private:
  std::string socket_, tmux_;
};

TEST(StationSuite, LogInCalendarAndBackToTheMenu) {
  if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "no tmux";
  const fs::path demo = fs::temp_directory_path() / ("till-suite-" + std::to_string(getpid()));
  fs::remove_all(demo);
  const std::string run_demo = fs::path(TILL_TEST_DATA).parent_path().parent_path() / "run-demo";
  Pane pane(
      "env -u TILL_KEYS -u TILL_SCREEN -u TILL_STATE -u TILL_NOW -u TILL_CHAIN TERM=xterm "
      "TILL_DEMO_PREBUILT=" +
      std::string(TILL_BIN_DIR) + " TILL_DEMO_DIR=" + demo.string() + " " + run_demo +
      "; echo \"[exit $?]\"; sleep 600");

  ASSERT_TRUE(pane.wait_for({"MAIN MENU", "Point-of-sale station"})) << pane.text();
  pane.send("1");
  ASSERT_TRUE(pane.wait_for({"POINT-OF-SALE", "Enter Your Initials", "STATION 1"})) << pane.text();
  pane.send("jmd Enter");
  ASSERT_TRUE(pane.wait_for({"You Are Logged in as JANE M. DOE", "Cust-Number, Alpha, or"}))
      << pane.text();
  EXPECT_NE(pane.text().find("╔══"), std::string::npos);
  EXPECT_NE(pane.text().find("Backorders"), std::string::npos);

  pane.send("l");
  ASSERT_TRUE(pane.wait_for({"CALENDAR", "Week-1", "Enter Month-Year to View:", "1st, "}))
      << pane.text();
  pane.send("02-2020 Enter");
  ASSERT_TRUE(pane.wait_for({"February 2020", "29th, Sat"})) << pane.text();

  // Esc leaves the calendar by starting the station again: the same operator, no asking.
  pane.send("Escape");
  ASSERT_TRUE(pane.wait_for(
      {"You Are Logged in as JANE M. DOE", "Cust-Number, Alpha, or", "Backorders"}, {"CALENDAR"}))
      << pane.text();

  // Log out and leave to the main menu, then quit the suite.
  pane.send("Escape");
  ASSERT_TRUE(pane.wait_for({"Enter Your Initials"}, {"Cust-Number"})) << pane.text();
  pane.send("Escape");
  ASSERT_TRUE(pane.wait_for({"MAIN MENU"})) << pane.text();
  pane.send("q");
  ASSERT_TRUE(pane.wait_for({"[exit 0]"})) << pane.text();
  fs::remove_all(demo);
}

}  // namespace
