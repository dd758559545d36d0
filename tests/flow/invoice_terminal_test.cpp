// A sale on a real terminal, from the README's first command: the main menu, log-in at
// the station, a sale rung up for a demo customer in the order-entry stand-in, printed,
// paid in cash with the change shown, printed again, and left. The printer file then
// holds two print jobs of the same invoice.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "support/tmux_session.h"

namespace {

namespace fs = std::filesystem;
using till::testing::shell_output;
using till::testing::TmuxSession;

TEST(InvoiceTerminal, CashSaleRungUpPrintedReprintedAndLeft) {
  TILL_SKIP_WITHOUT_TMUX();
  const fs::path dir = fs::temp_directory_path() / ("invoice-terminal-" + std::to_string(getpid()));
  fs::remove_all(dir);
  const std::string bin = TILL_BIN_DIR;
  const std::string root = fs::weakly_canonical(fs::path(TILL_TEST_DATA) / "../..").string();
  TmuxSession t(
      "env -u TILL_KEYS -u TILL_SCREEN -u TILL_CHAIN -u TILL_STATE -u TILL_DATA TERM=xterm "
      // The demo shop's business day: on another day the suite would warn of its date.
      "TILL_NOW=\"12-22-2026 10:00:00\" "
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
      bin + "/tilldata preview " + (dir / "station-1" / "LPT1.PRN").string() + " --totals";
  t.send("R");
  // The reprint has gone out once the printer file holds a second job.
  bool reprinted = false;
  for (int i = 0; i < 500 && !reprinted; ++i) {
    reprinted = shell_output(preview).find("job 2, ") != std::string::npos;
    if (!reprinted) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(reprinted) << shell_output(preview);
  ASSERT_TRUE(t.wait_for("Reprint or Escape")) << t.pane();
  t.send("Escape");

  // The station starts afresh for the next sale; leaving it goes back to the main menu.
  ASSERT_TRUE(t.wait_for("Enter Your Initials")) << t.pane();
  t.send("Escape");
  ASSERT_TRUE(t.wait_for("Your choice:")) << t.pane();
  t.send("Q");
  ASSERT_TRUE(t.wait_for("[exit 0]")) << t.pane();

  // Two jobs of two copies, every copy invoice 1 with the same total.
  const std::string totals = shell_output(preview);
  EXPECT_NE(totals.find("job 1, copy 1: invoice 1 of 12-22-26 (ORIGINAL)"), std::string::npos)
      << totals;
  EXPECT_NE(totals.find("job 2, copy 1: invoice 1 of 12-22-26 (ORIGINAL)"), std::string::npos)
      << totals;
  EXPECT_EQ(totals.find("job 3"), std::string::npos) << totals;
  const std::string shown =
      shell_output(bin + "/tilldata --data " + dir.string() + " show INVOIRPT.DAT");
  EXPECT_NE(shown.find("record 2: invoice_number=1 "), std::string::npos) << shown;
  EXPECT_EQ(shown.find("record 3:"), std::string::npos) << shown;
  fs::remove_all(dir);
}

}  // namespace
