// Two stations on one data set, each on a terminal of its own, started as the README
// says: station 2 by `./run-demo 2`, station 3 by the README's lines for a station by
// hand. One cash sale is rung up at each; they get invoice numbers of their own, their
// own order files and printer files. A second `./run-demo 2` beside the first is refused.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/tmux_session.h"

namespace {

namespace fs = std::filesystem;
using till::testing::shell_output;
using till::testing::TmuxSession;

const fs::path kRoot = fs::weakly_canonical(fs::path(TILL_TEST_DATA) / "../..");

// The README's lines for one station by hand: the indented block that starts station 3,
// its example folders moved into `base`.
std::string readme_station_lines(const fs::path& base) {
  std::ifstream in(kRoot / "README.md");
  std::vector<std::string> block;
  std::string line, found;
  auto flush = [&] {
    std::string text;
    for (const std::string& l : block) text += l.substr(4) + "\n";
    if (text.find("TILL_STATION=3") != std::string::npos && found.empty()) found = text;
    block.clear();
  };
  while (std::getline(in, line)) {
    if (line.rfind("    ", 0) == 0)
      block.push_back(line);
    else
      flush();
  }
  flush();
  for (const auto& [from, to] :
       {std::pair<std::string, std::string>{"/srv/till/data", base.string()},
        {"/srv/till", base.string()}}) {
    for (size_t at = found.find(from); at != std::string::npos; at = found.find(from, at))
      found.replace(at, from.size(), to), at += to.size();
  }
  std::string one_line;
  for (char c : found) one_line += c == '\n' ? std::string("; ") : std::string(1, c);
  return one_line;
}

// One cash sale of an oil filter, from the station's log-in to its restart.
void ring_up_a_sale(TmuxSession& t, const std::string& station) {
  ASSERT_TRUE(t.wait_for_all({"Enter Your Initials", "STATION " + station})) << t.pane();
  t.send("J M D Enter");
  ASSERT_TRUE(t.wait_for("Cust-Number, Alpha, or")) << t.pane();
  t.send("Enter");
  ASSERT_TRUE(t.wait_for("Name for the invoice")) << t.pane();
  t.send("Enter");
  ASSERT_TRUE(t.wait_for("Part number")) << t.pane();
  t.send("FLT-100 Enter");
  ASSERT_TRUE(t.wait_for("Quantity:")) << t.pane();
  t.send("1 Enter");
  ASSERT_TRUE(t.wait_for("    1  FLT-100")) << t.pane();
  t.send("Enter");
  ASSERT_TRUE(t.wait_for("Payment:")) << t.pane();
  t.send("C Enter");
  ASSERT_TRUE(t.wait_for("Tax rate")) << t.pane();
  t.send("Enter");
  ASSERT_TRUE(t.wait_for("Recv'd from Customer>")) << t.pane();
  t.send("20 Enter");
  ASSERT_TRUE(t.wait_for("Reprint or Escape")) << t.pane();
  t.send("Escape");
  ASSERT_TRUE(t.wait_for_all({"Enter Your Initials", "STATION " + station})) << t.pane();
}

TEST(SeveralStations, TwoStationsFromTheReadmeEachRingUpASale) {
  TILL_SKIP_WITHOUT_TMUX();
  const fs::path demo = fs::temp_directory_path() / ("till-stations-" + std::to_string(getpid()));
  fs::remove_all(demo);
  const std::string bin = TILL_BIN_DIR;
  const std::string clean =
      "env -u TILL_KEYS -u TILL_SCREEN -u TILL_CHAIN -u TILL_STATE -u TILL_DATA "
      "-u TILL_STATION TERM=xterm "
      // The demo shop's business day: on another day the suite would warn of its date.
      "TILL_NOW=\"12-22-2026 10:00:00\" ";
  const std::string run_demo = clean + "TILL_DEMO_DIR=" + demo.string() +
                               " TILL_DEMO_PREBUILT=" + bin + " " + (kRoot / "run-demo").string();

  TmuxSession two(run_demo + " 2; echo \"[exit $?]\"; sleep 600");
  ASSERT_TRUE(two.wait_for_all({"MAIN MENU", "Station 2"})) << two.pane();

  // The same station again, beside it: refused, and station 2 is left alone.
  TmuxSession again(run_demo + " 2; echo \"[exit $?]\"; sleep 600");
  ASSERT_TRUE(again.wait_for("[exit 1]")) << again.pane();
  const std::string refusal = again.capture("-J");
  EXPECT_NE(refusal.find("belongs to another program of the suite that is still running"),
            std::string::npos)
      << refusal;
  EXPECT_NE(refusal.find("TILL_STATE=FILE"), std::string::npos) << refusal;

  const std::string by_hand = readme_station_lines(demo);
  ASSERT_NE(by_hand.find("TILL_STATION=3"), std::string::npos) << by_hand;
  TmuxSession three("export PATH=" + bin + ":$PATH; " + clean + "sh -c '\"'\"'" + by_hand +
                    "'\"'\"'; echo \"[exit $?]\"; sleep 600");

  two.send("1");
  ring_up_a_sale(two, "2");
  ring_up_a_sale(three, "3");

  // Each station's order file and printer file; two invoices, numbered apart.
  EXPECT_TRUE(fs::exists(demo / "2.DAT"));
  EXPECT_TRUE(fs::exists(demo / "3.DAT"));
  std::set<std::string> numbers;
  for (const char* station : {"2", "3"}) {
    const fs::path printed = demo / (std::string("station-") + station) / "LPT1.PRN";
    const std::string text = shell_output(bin + "/tilldata preview " + printed.string());
    EXPECT_NE(text.find(std::string("Station:") + station + " "), std::string::npos) << text;
    const std::string totals = shell_output(bin + "/tilldata preview --totals " + printed.string());
    std::istringstream lines(totals);
    std::string first;
    std::getline(lines, first);
    const size_t at = first.find("invoice ");
    ASSERT_NE(at, std::string::npos) << totals;
    numbers.insert(first.substr(at + 8, first.find(' ', at + 8) - at - 8));
  }
  EXPECT_EQ(numbers, (std::set<std::string>{"1", "2"}));
  fs::remove_all(demo);
}

}  // namespace
