// A sale on a real terminal, from the README's first command: the main menu, log-in at
// the station, a sale rung up for a demo customer in the order-entry stand-in, printed,
// paid in cash with the change shown, printed again, and left. The printer file then
// holds two print jobs of the same invoice.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

std::string run(const std::string& cmd) {
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (p == nullptr) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

class Tmux {
 public:
  explicit Tmux(const std::string& command) {
    tmux_ = "LC_ALL=C.UTF-8 tmux -u -L till-invoice-" + std::to_string(getpid()) + " -f /dev/null ";
    run(tmux_ + "new-session -d -s t -x 80 -y 25 '" + command + "' 2>&1");
  }
  ~Tmux() { run(tmux_ + "kill-server 2>/dev/null"); }
  std::string pane() { return run(tmux_ + "capture-pane -p -t t"); }
  void send(const std::string& keys) { run(tmux_ + "send-keys -t t " + keys); }
  bool wait_for(const std::string& text, int seconds = 10) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < until) {
      if (pane().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

 private:
  std::string tmux_;
};

TEST(InvoiceTerminal, CashSaleRungUpPrintedReprintedAndLeft) {
  if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "no tmux";
  const fs::path dir = fs::temp_directory_path() / ("invoice-terminal-" + std::to_string(getpid()));
  fs::remove_all(dir);
  const std::string bin = TILL_BIN_DIR;
  const std::string root = fs::weakly_canonical(fs::path(TILL_TEST_DATA) / "../..").string();
  Tmux t(
      "env -u TILL_KEYS -u TILL_SCREEN -u TILL_CHAIN -u TILL_STATE -u TILL_DATA TERM=xterm "
      "TILL_DEMO_DIR=" +
      dir.string() + " TILL_DEMO_PREBUILT=" + bin + " " + root +
      "/run-demo; echo \"[exit $?]\"; sleep 600");

  ASSERT_TRUE(t.wait_for("Your choice:")) << t.pane();
  t.send("1");
  ASSERT_TRUE(t.wait_for("Enter Your Initials")) << t.pane();
  t.send("J M D Enter");
  ASSERT_TRUE(t.wait_for("You Are Logged in as JANE M. DOE")) << t.pane();
  t.send("1 0 0 4 Enter");

  // Order entry: two oil filters for customer 1004, cash, the usual tax.
  ASSERT_TRUE(t.wait_for("ORDER ENTRY (COUNTER)")) << t.pane();
  ASSERT_TRUE(t.wait_for("Customer 1004 (record 5)")) << t.pane();
  ASSERT_TRUE(t.wait_for("Part number")) << t.pane();
  t.send("FLT-100 Enter");
  ASSERT_TRUE(t.wait_for("Quantity:")) << t.pane();
  EXPECT_NE(t.pane().find("OIL FILTER 100"), std::string::npos) << t.pane();
  t.send("2 Enter");
  ASSERT_TRUE(t.wait_for("    1  FLT-100")) << t.pane();
  t.send("Enter");
  ASSERT_TRUE(t.wait_for("Payment:")) << t.pane();
  t.send("C Enter");
  ASSERT_TRUE(t.wait_for("Tax rate")) << t.pane();
  t.send("Enter");

  // The station prints and posts, takes the cash and shows the change.
  ASSERT_TRUE(t.wait_for("Recv'd from Customer>")) << t.pane();
  EXPECT_NE(t.pane().find("Invoice Total>"), std::string::npos);
  t.send("100 Enter");
  ASSERT_TRUE(t.wait_for("<Cash-Back")) << t.pane();
  ASSERT_TRUE(t.wait_for("Reprint or Escape")) << t.pane();
  const std::string preview =
      bin + "/tilldata preview " + (dir / "LPT1.PRN").string() + " --totals";
  t.send("R");
  // The reprint has gone out once the printer file holds a second job.
  bool reprinted = false;
  for (int i = 0; i < 500 && !reprinted; ++i) {
    reprinted = run(preview).find("job 2, ") != std::string::npos;
    if (!reprinted) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(reprinted) << run(preview);
  ASSERT_TRUE(t.wait_for("Reprint or Escape")) << t.pane();
  t.send("Escape");

  // The station starts afresh for the next sale; leaving it goes back to the main menu.
  ASSERT_TRUE(t.wait_for("Enter Your Initials")) << t.pane();
  t.send("Escape");
  ASSERT_TRUE(t.wait_for("Your choice:")) << t.pane();
  t.send("Q");
  ASSERT_TRUE(t.wait_for("[exit 0]")) << t.pane();

  // Two jobs of two copies, every copy invoice 1 with the same total.
  const std::string totals = run(preview);
  EXPECT_NE(totals.find("job 1, copy 1: invoice 1 of 12-22-26 (ORIGINAL)"), std::string::npos)
      << totals;
  EXPECT_NE(totals.find("job 2, copy 3: invoice 1 of 12-22-26 (ORIGINAL)"), std::string::npos)
      << totals;
  EXPECT_EQ(totals.find("job 3"), std::string::npos) << totals;
  const std::string shown = run(bin + "/tilldata --data " + dir.string() + " show INVOIRPT.DAT");
  EXPECT_NE(shown.find("record 2: invoice_number=1 "), std::string::npos) << shown;
  EXPECT_EQ(shown.find("record 3:"), std::string::npos) << shown;
  fs::remove_all(dir);
}

}  // namespace
