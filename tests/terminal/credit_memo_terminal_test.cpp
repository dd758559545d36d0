// The credit memo on a real terminal, on the demo data set: a card sale invoiced and
// printed, then, after the station has started itself again, credited back to the card
// through the card client, printed as a credit invoice and posted; the files are read
// back with the data-set tool.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/tmux_session.h"

namespace {

namespace fs = std::filesystem;
using till::testing::shell_output;
using till::testing::TmuxSession;

// The value of `field=` in the data-set tool's line for one record.
std::string field(const std::string& shown, const std::string& name) {
  const std::string key = "  " + name + "=";
  size_t at = shown.find(key);
  if (at == std::string::npos) return "<missing " + name + ">";
  at += key.size();
  const size_t end = std::min(shown.find("  ", at), shown.find('\n', at));
  return shown.substr(at, end - at);
}

class CreditMemoTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    TILL_SKIP_WITHOUT_TMUX();
    dir = fs::temp_directory_path() / ("credit-terminal-" + std::to_string(getpid()));
    fs::remove_all(dir);
    ASSERT_EQ(tool("init " + dir.string() + " --demo"), 0);
    ASSERT_EQ(tool("--data " + dir.string() + " config set card_authorization Y"), 0);
    std::ofstream(dir / "sale.csv") << "part_number,description,quantity,unit_price,unit_cost,"
                                       "taxable_mark,order_tax\n"
                                       "AX-100,HEX BOLT SET,2,25.00,12.50,Y,7.00\n"
                                       "BP-200,BRAKE PAD,1,50.00,25.00,Y,7.00\n";
    ASSERT_EQ(tool("--data " + dir.string() + " order put 1 " + (dir / "sale.csv").string()), 0);
    // Order entry hands over a card sale for customer 1006 (record 7).
    std::ofstream(dir / "STATE.TXT") << "station_id=1\ncaller_id=SOLD\ncustomer_record=7\n"
                                        "payment_type=VISA-CARD\ncard_type=VISA-CARD\n"
                                        "card_number=4111111111111111\ncard_expiry=0127\n"
                                        "paid_at_sale=-1\n";
  }
  void TearDown() override {
    if (!dir.empty()) fs::remove_all(dir);
  }
  static int tool(const std::string& args) {
    return std::system((std::string(TILL_BIN_DIR) + "/tilldata " + args + " >/dev/null").c_str());
  }
  std::string show(const std::string& what) {
    return shell_output(std::string(TILL_BIN_DIR) + "/tilldata --data " + dir.string() + " show " +
                        what);
  }
  fs::path dir;
};

TEST_F(CreditMemoTerminal, CardSaleCreditedBackToTheCard) {
  const std::string before = show("I-CUST.DAT 7");
  const std::string bin = TILL_BIN_DIR;
  TmuxSession t("cd " + dir.string() + " && env -u TILL_KEYS -u TILL_SCREEN -u TILL_CHAIN " +
                "TERM=xterm TILL_NOW=\"12-22-2026 10:00:00\" TILL_DATA=" + dir.string() + " TILL_STATE=" +
                (dir / "STATE.TXT").string() + " TILL_SUITE_DIR=" + bin + " " + bin +
                "/tillmain; echo \"[exit $?]\"; sleep 600");

  // The sale: invoiced and posted, then the station starts again.
  ASSERT_TRUE(t.wait_for("Invoice Total>     107.00")) << t.pane();
  ASSERT_TRUE(t.wait_for("Reprint or Escape")) << t.pane();
  t.send("Escape");
  ASSERT_TRUE(t.wait_for("INvoice-Credit")) << t.pane();
  t.send("J M D Enter");
  ASSERT_TRUE(t.wait_for("You Are Logged in as JANE M. DOE")) << t.pane();

  // The credit memo of invoice 1, back to the card.
  t.send("N");
  ASSERT_TRUE(t.wait_for("Enter Invoice Number to Credit")) << t.pane();
  t.send("1 Enter");
  ASSERT_TRUE(t.wait_for("Is this the Correct Invoice")) << t.pane();
  EXPECT_NE(t.pane().find("TOTAL:        $107.00"), std::string::npos) << t.pane();
  t.send("Y");
  ASSERT_TRUE(t.wait_for("Credit Memo")) << t.pane();
  t.send("V");
  ASSERT_TRUE(t.wait_for("Card#:")) << t.pane();
  t.send("4111111111111111 Enter");
  ASSERT_TRUE(t.wait_for("__/__")) << t.pane();
  t.send("0125 Enter");
  ASSERT_TRUE(t.wait_for("Update Customer File")) << t.pane();
  t.send("N");
  ASSERT_TRUE(t.wait_for("Shall I Apply Credit to Credit-Card (Y/N) Y")) << t.pane();
  t.send("Enter");
  ASSERT_TRUE(t.wait_for("Invoice Total>    -107.00")) << t.pane();
  ASSERT_TRUE(t.wait_for("Reprint or Escape")) << t.pane();
  t.send("Escape");
  ASSERT_TRUE(t.wait_for("INvoice-Credit")) << t.pane();

  // The credited invoice is marked, the credit memo is invoice 2 for minus the total.
  const std::string summary = show("HISTORY.DAT 4");
  EXPECT_EQ(field(summary, "invoice_number"), "1");
  EXPECT_EQ(field(summary, "credited_flag"), "\"Y\"");
  const std::string credit = show("HISTORY.DAT 7");
  EXPECT_EQ(field(credit, "invoice_number"), "2");
  EXPECT_EQ(field(credit, "invoice_total"), "-107");
  EXPECT_EQ(field(credit, "quantity"), "-1");
  // The day: two invoices whose card takings cancel out.
  const std::string day = show("SALES.DAT 2");
  EXPECT_EQ(field(day, "invoice_count"), "2");
  EXPECT_EQ(field(day, "cash_sales"), "0");
  EXPECT_EQ(field(day, "tax_collected"), "0");
  // Paid by card both ways: the customer's balance and year's sales are as before.
  const std::string after = show("I-CUST.DAT 7");
  auto line_of = [](const std::string& s, const std::string& name) {
    const size_t at = s.find(name);
    return at == std::string::npos ? std::string() : s.substr(at, s.find('\n', at) - at);
  };
  EXPECT_EQ(line_of(after, "account_balance"), line_of(before, "account_balance"));
  EXPECT_EQ(line_of(after, "ytd_sales"), line_of(before, "ytd_sales"));
  // Approved by the card client, whose exchange files are gone but the batch file.
  EXPECT_FALSE(fs::exists(dir / "REQUEST.TXT"));
  EXPECT_FALSE(fs::exists(dir / "RESPONSE.TXT"));
  EXPECT_TRUE(fs::exists(dir / "CREDCARD.BAT"));
  EXPECT_NE(shell_output("grep -c 'Credit-Invoice' " + (dir / "LPT1.PRN").string()), "0\n");
}

}  // namespace
