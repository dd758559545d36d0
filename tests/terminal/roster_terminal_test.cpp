// The report program on a real terminal, on the demo data set: started from the main
// menu, a screen report of every customer run to its end page by page, and left with Esc
// to customer maintenance.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/tmux_session.h"

namespace {

namespace fs = std::filesystem;
using till::testing::lines_of;
using till::testing::shell_output;
using till::testing::TmuxSession;

// The customer numbers at the start of the report rows 5-23 of a pane.
std::vector<int> listed(const std::string& pane) {
  std::vector<int> out;
  const std::vector<std::string> rows = lines_of(pane);
  for (size_t r = 4; r < rows.size() && r < 23; ++r) {
    const std::string& row = rows[r];
    if (row.size() > 6 && row[0] == ' ' && std::isdigit(static_cast<unsigned char>(row[1])) &&
        row.find_first_not_of("0123456789", 1) == 5)
      out.push_back(std::stoi(row.substr(1, 4)));
  }
  return out;
}

class RosterTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    TILL_SKIP_WITHOUT_TMUX();
    dir = fs::temp_directory_path() / ("roster-terminal-" + std::to_string(getpid()));
    fs::remove_all(dir);
    ASSERT_EQ(std::system((bin + "/tilldata init " + dir.string() + " --demo >/dev/null").c_str()), 0);
  }
  void TearDown() override {
    if (!dir.empty()) fs::remove_all(dir);
  }
  // The demo customers whose names do not begin "(DELE", as the data-set tool lists them.
  size_t live_customers() {
    const std::vector<std::string> rows =
        lines_of(shell_output(bin + "/tilldata --data " + dir.string() + " customers export"));
    size_t n = 0;
    for (size_t i = 1; i < rows.size(); ++i)
      if (rows[i].find(",(DELE") == std::string::npos && rows[i].find(",\"(DELE") == std::string::npos) ++n;
    return n;
  }
  const std::string bin = TILL_BIN_DIR;
  fs::path dir;
};

TEST_F(RosterTerminal, ScreenReportFromTheMainMenu) {
  TmuxSession t("cd " + dir.string() +
                " && env -u TILL_KEYS -u TILL_SCREEN -u TILL_CHAIN -u TILL_STATE " +
                "TERM=xterm TILL_NOW=\"12-22-2026 10:00:00\" TILL_DATA=" + dir.string() +
                " TILL_SUITE_DIR=" + bin + " " + bin + "/mainhub; echo \"[exit $?]\"; sleep 600");
  ASSERT_TRUE(t.wait_for("Customer reports and labels")) << t.pane();
  t.send("2");
  ASSERT_TRUE(t.wait_for("CUSTOMER REPORTS")) << t.pane();
  ASSERT_TRUE(t.wait_for("Print Labels (Y/N)")) << t.pane();
  // Enter at every question: the screen report in alphabetic order.
  for (int i = 0; i < 16; ++i) t.send("Enter");

  std::set<int> seen;
  size_t pages = 0;
  for (;;) {
    const std::string p = t.wait_for_any({"Press any key", "* * *  Escape  * * *"});
    ASSERT_FALSE(p.empty()) << t.pane();
    ASSERT_NE(p.find("CUST COMPANY-NAME"), std::string::npos) << p;
    for (int n : listed(p)) seen.insert(n);
    ++pages;
    if (p.find("* * *  Escape  * * *") != std::string::npos) break;
    ASSERT_LT(pages, 5u) << p;
    const std::vector<int> shown = listed(p);
    t.send("Enter");
    // Wait for the next page to replace this one.
    t.wait_until([&](const std::string& pane) { return listed(pane) != shown; });
  }
  EXPECT_EQ(seen.size(), live_customers());
  EXPECT_GE(pages, 2u);

  t.send("Escape");
  ASSERT_TRUE(t.wait_for("Print Labels (Y/N)")) << t.pane();
  t.send("Escape");
  ASSERT_TRUE(t.wait_for("CUSTOMER MAINTENANCE")) << t.pane();
  EXPECT_TRUE(t.wait_for("caller identifier \"DUM\"")) << t.pane();
}

}  // namespace
