// The credit memo end to end, headless: sales posted by the station first, then the
// station started by order entry for a credit memo, which finds the invoice in the
// history, is tendered, printed as a credit invoice and posted.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "flow/credit_flow.h"
#include "flow/posting_fixture.h"

namespace till::credit_flow {
namespace {

// 2 x 25.00 and 1 x 50.00, all taxable, tax 7.00: an invoice of 107.00.
const std::vector<Item> kGoods = {{"AX-100", 2, 25, true}, {"BRAKE-PAD", 1, 50, true}};

TEST(CreditMemoFlow, CashSale) {
  CreditData data;
  data.cash_sale(kGoods, 7);
  ASSERT_EQ(data.summaries().size(), 1u);
  ASSERT_FLOAT_EQ(data.summaries()[0].invoice_total(), 107);

  RunResult r = data.credit("1{Enter}Y" "C{Enter}" "{Esc}");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.next_program, "WICKET");
  EXPECT_TRUE(shown(r, 19, 24, "Is this the Correct Invoice (Y/N) "));
  EXPECT_TRUE(shown(r, 17, 26, "TOTAL:        $107.00"));
  EXPECT_TRUE(shown(r, 14, 26, "Sales-Tax:      $7.00"));
  EXPECT_TRUE(shown(r, 1, 35, "Credit Memo"));

  const std::vector<HistoryRecord> s = data.summaries();
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0].credited_flag(), "Y");
  EXPECT_EQ(s[1].invoice_number(), 2);
  EXPECT_FLOAT_EQ(s[1].invoice_total(), -107);
  EXPECT_FLOAT_EQ(s[1].quantity(), -1);
  EXPECT_EQ(rtrim(s[1].terms()), "CASH-SALE");
  EXPECT_NE(s[1].credited_flag(), "Y");

  // The cash taken and the cash paid back leave the day at 0, with two invoices.
  const DailySalesRecord day = data.today();
  EXPECT_EQ(day.invoice_count(), 2);
  EXPECT_DOUBLE_EQ(day.cash_sales(), 0);
  EXPECT_FLOAT_EQ(day.tax_collected(), 0);
  EXPECT_NE(data.printed().find("Credit-Invoice 1 "), std::string::npos);
}

// 50.00 of goods, 7.00 tax and 10.00 shipping on a freight line: the credit memo takes
// back all 67.00, the shipping included.
TEST(CreditMemoFlow, ShippingIsCreditedToo) {
  CreditData data;
  data.cash_sale({{"AX-100", 2, 25, true}, {"FREIGHT", 1, 10, false, true}}, 7, 10);
  ASSERT_FLOAT_EQ(data.summaries().at(0).invoice_total(), 67);
  ASSERT_FLOAT_EQ(data.summaries().at(0).freight_amount(), 10);

  RunResult r = data.credit("1{Enter}Y" "C{Enter}" "{Esc}");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(shown(r, 15, 26, "Shipping:      $10.00"));
  EXPECT_TRUE(shown(r, 13, 26, "SUB-Total:     $50.00"));
  ASSERT_EQ(data.summaries().size(), 2u);
  EXPECT_FLOAT_EQ(data.summaries()[1].invoice_total(), -67);
  EXPECT_NE(data.printed().find("TOTAL        -67.00"), std::string::npos);
}

// 1.5 hours of labour at 40.00 and a 20.00 part: the credit memo takes the labour back
// in its history summary, as posting does for every invoice that is not a sold order.
TEST(CreditMemoFlow, LabourIsTakenBack) {
  CreditData data;
  Item labour{"LABOR", 1.5, 40};
  labour.labor = true;
  data.cash_sale({labour, {"AX-100", 1, 20}}, 0);
  ASSERT_FLOAT_EQ(data.summaries().at(0).labor_total(), 60);

  RunResult r = data.credit("1{Enter}Y" "C{Enter}" "{Esc}");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(shown(r, 12, 26, "Labor:         $60.00"));
  ASSERT_EQ(data.summaries().size(), 2u);
  EXPECT_FLOAT_EQ(data.summaries()[1].invoice_total(), -80);
  EXPECT_FLOAT_EQ(data.summaries()[1].labor_total(), -60);
}

TEST(CreditMemoFlow, AccountSale) {
  CreditData data;
  data.account_sale(kGoods, 7);
  ASSERT_FLOAT_EQ(data.customer(kAccount).account_balance, -107);

  // Enter at the payment type takes the invoice's own terms.
  RunResult r = data.credit("1{Enter}Y" "{Enter}{Enter}" "{Esc}");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.next_program, "WICKET");
  EXPECT_TRUE(shown(r, 9, 26, " 1004 ACME SUPPLY"));
  EXPECT_TRUE(shown(r, 10, 26, "Terms:NET-30"));

  const CustomerRecord c = data.customer(kAccount);
  EXPECT_FLOAT_EQ(c.account_balance, 0);
  EXPECT_FLOAT_EQ(c.ytd_sales, 0);
  EXPECT_EQ(c.last_invoice_number, 2);
  const std::vector<HistoryRecord> s = data.summaries();
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0].credited_flag(), "Y");
  EXPECT_EQ(s[1].customer_number(), 1004);
  EXPECT_EQ(r.state.payment_type.substr(0, 6), "NET-30");
}

// A cash refund of a credit memo labels it "<CASH-REFUND>"; the next credit memo made at
// the station, of an ordinary account sale, must not carry that label on to its print
// and its posting, which would then leave the customer's balance as it was.
TEST(CreditMemoFlow, TheRefundLabelIsNotCarriedToTheNextCreditMemo) {
  CreditData data;
  data.account_sale(kGoods, 7);  // invoice 1
  data.cash_sale(kGoods, 7);     // invoice 2
  ASSERT_EQ(data.credit("2{Enter}YC{Enter}{Esc}").status, 0);  // invoice 3, -107.00
  RunResult refund = data.credit("3{Enter}YC{Enter}" "107{Enter}" "{Esc}");  // invoice 4
  ASSERT_EQ(refund.status, 0) << refund.err;
  ASSERT_NE(slurp(data.dir / "LPT1.PRN").find("<CASH-REFUND>"), std::string::npos);
  ASSERT_FLOAT_EQ(data.customer(kAccount).account_balance, -107);

  // The station goes on with the state the refund left.
  fs::remove(data.dir / "LPT1.PRN");
  SharedState s = refund.state;
  s.caller_id = "TURNPIKE";
  s.return_program = "WICKET";
  data.state(s);
  RunResult r = data.run("tillmain", "1{Enter}Y" "{Enter}{Enter}" "{Esc}");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.next_program, "WICKET");
  EXPECT_EQ(data.printed().find("<CASH-REFUND>"), std::string::npos);
  EXPECT_FLOAT_EQ(data.customer(kAccount).account_balance, 0);
}

TEST(CreditMemoFlow, CardSaleRefundedThroughTheCardClient) {
  CreditData data;
  data.card_authorization_on();
  SharedState sale;
  sale.payment_type = sale.card_type = "VISA-CARD";
  sale.card_number = "4111111111111111";
  sale.card_expiry = "0125";
  sale.paid_at_sale = true;
  data.sell(kGoods, 7, sale, "{Esc}");

  RunResult r = data.credit("1{Enter}Y" "V4111 1111 1111 1111{Enter}0125{Enter}" "{Enter}" "{Esc}");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.next_program, "WICKET");
  EXPECT_TRUE(shown(r, 14, 20, "Shall I Apply Credit to Credit-Card (Y/N) Y"));
  EXPECT_EQ(r.state.authorization_reply.substr(0, 9), "APPROVED ");
  EXPECT_EQ(r.state.card_type, "VISA-CARD");
  EXPECT_FALSE(fs::exists(data.dir / "RESPONSE.TXT"));
  EXPECT_FALSE(fs::exists(data.dir / "REQUEST.TXT"));
  EXPECT_EQ(slurp(data.dir / "CREDCARD.BAT"), "@ECHO OFF\r\nPAYLINK/T=REQUEST.TXT\r\nEXIT\r\n");
  EXPECT_EQ(slurp(data.dir / "#PGM.DAT").at(11 * 128 + 68), 'Y');
  EXPECT_NE(data.printed().find(r.state.authorization_reply), std::string::npos);
  const std::vector<HistoryRecord> s = data.summaries();
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0].credited_flag(), "Y");
  EXPECT_FLOAT_EQ(s[1].invoice_total(), -107);
}

// Once the card client has paid the credit back to the card, the credit memo reaches the
// files whatever becomes of its printout: the printer given up with Ctrl+Z (the line says
// the memo is posted and must be reprinted, and the reprint prompt follows, where it is
// printed once the printer is back), or the station killed by the print job itself (the
// next start completes it). A memo paid back in cash keeps the old way: a printer given
// up leaves nothing of it, and the line says its number is void.
TEST(CreditMemoFlow, ARefundPaidToTheCardIsNeverLostWithItsPrintout) {
  const std::string card_keys = "1{Enter}Y" "V4111 1111 1111 1111{Enter}0125{Enter}" "{Enter}";
  const std::string refused = "|cat > /dev/null; exit 1";
  // Refuses its first job and prints the others.
  const std::string refused_once =
      "|cat > job.tmp; if [ -e once ]; then cat job.tmp >> LPT1.PRN; else touch once; exit 1; fi";
  const struct {
    const char* what;
    bool card;
    std::string printer, keys;
    bool on_file;
    const char* next;
  } cases[] = {
      {"card, Ctrl+Z at the printer line", true, refused, "{Ctrl+Z}x{Esc}{Ctrl+Z}", true,
       "MAINHUB"},
      {"card, Ctrl+Z at the printer line, then the reprint", true, refused_once,
       "{Ctrl+Z}xR{Esc}", true, "WICKET"},
      {"card, the station killed as it prints", true, "|kill -9 $PPID", "", true, ""},
      {"cash, Ctrl+Z at the printer line", false, refused, "{Ctrl+Z}x", false, "MAINHUB"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CreditData data;
    data.card_authorization_on();
    SharedState sale;
    if (c.card) {
      sale.payment_type = sale.card_type = "VISA-CARD";
      sale.card_number = "4111111111111111";
      sale.card_expiry = "0125";
      sale.paid_at_sale = true;
      data.sell(kGoods, 7, sale, "{Esc}");
    } else {
      data.cash_sale(kGoods, 7);
    }
    const RunResult r =
        data.credit((c.card ? card_keys : "1{Enter}YC{Enter}") + c.keys, {{"TILL_LPT1", c.printer}});
    if (c.keys.empty()) {
      EXPECT_NE(r.status, 0) << "killed";
      // The next start of the station, before anything else, completes the memo.
      SharedState again;
      again.station_id = "1";
      data.state(again);
      const RunResult next = data.run("tillmain", "");
      EXPECT_EQ(next.status, 3) << next.err;
    } else {
      EXPECT_EQ(r.next_program, c.next) << r.err;
      if (c.printer == refused_once) {
        EXPECT_NE(data.printed().find("Credit-Invoice"), std::string::npos) << "reprinted";
      }
      EXPECT_TRUE(shown(r, 25, 11, "Device Error 25  Printer is Not Ready"));
      EXPECT_EQ(shown(r, 25, 11, "Invoice 2 Is Posted But Not Printed  Reprint It, Press any key "),
                c.on_file);
      EXPECT_EQ(shown(r, 25, 11, "Invoice 2 Is Void, Nothing Was Posted  Press any key "),
                !c.on_file);
    }
    const std::vector<HistoryRecord> s = data.summaries();
    EXPECT_EQ(s.size(), c.on_file ? 2u : 1u);
    if (s.empty()) continue;
    EXPECT_EQ(s[0].credited_flag() == "Y", c.on_file);
    if (s.size() > 1) {
      EXPECT_FLOAT_EQ(s[1].invoice_total(), -107);
    }
    EXPECT_EQ(data.today().invoice_count(), c.on_file ? 2 : 1);
  }
}

// A record in use after the card client has paid the credit back (the part of the memo's
// line, held by another station): Ctrl+Z at its retry line tries again like any key,
// since leaving would drop a memo whose money has moved, and the memo is posted once the
// part is free.
TEST(CreditMemoFlow, ARefundPaidToTheCardIsNotLeftAtARetryLine) {
  posting_flow::PostingData data;
  data.part("BOLT", 10);
  data.pgm(8, 107, "Y");  // card authorization on
  data.order({{"BOLT", 2, 5, 3, true}}, 0.6f);
  SharedState sale = posting_flow::PostingData::sold(0, "VISA-CARD", true);
  sale.card_type = "VISA-CARD";
  sale.card_number = "4111111111111111";
  sale.card_expiry = "0125";
  ASSERT_EQ(data.sell(sale, "{Esc}").next_program, "TILLMAIN");

  auto inventory = data.records("#INV.DAT", 384);
  const std::string bolt = data.part_record("BOLT").part_number();
  int64_t slot = 0;
  for (int64_t s = 1; s < 101 && !slot; ++s)
    if (read_record<InventoryRecord>(*inventory, s).part_number() == bolt) slot = s;
  ASSERT_NE(slot, 0);
  RecordLock held(*inventory, slot);

  SharedState memo;
  memo.station_id = "1";
  memo.caller_id = "TURNPIKE";
  memo.return_program = "WICKET";
  data.state(memo);
  const pid_t pid =
      data.start("tillmain", "1{Enter}Y" "V4111 1111 1111 1111{Enter}0125{Enter}" "{Enter}" "{Ctrl+Z}");
  // The part is let go once the station has stood at its retry line a moment.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (slurp(data.dir / "screen.txt").find("File is in Use") == std::string::npos &&
         std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  held.release();
  const RunResult r = data.finish(pid);

  EXPECT_EQ(r.status, 3) << "stands at the reprint prompt: " << r.next_program << r.err;
  EXPECT_TRUE(any_dump(r, [](const Dump& d) {
    return d.shows(25, 12, "{LLL} (INVENTORY)  File is in Use");
  }));
  EXPECT_EQ(data.rec<SalesHeader>("SALES.DAT", 1).next_invoice_number(), 3);
  const HistoryRecord credited = data.rec<HistoryRecord>("HISTORY.DAT", 3);
  EXPECT_EQ(credited.credited_flag(), "Y");
  EXPECT_EQ(data.part_record("BOLT").stock_count_a(), 10) << "the memo put the bolts back";
}

TEST(CreditMemoFlow, DeclinedCardGoesBackToThePaymentType) {
  CreditData data;
  data.card_authorization_on();
  data.cash_sale(kGoods, 7);
  spit(data.dir / "PAYLINK.CFG", "LIMIT=100\r\n");
  // Over the client's limit: the decline is shown, then cash is taken instead.
  RunResult r = data.credit("1{Enter}Y" "V4111111111111111{Enter}0125{Enter}{Enter}" "x"
                            "C{Enter}" "{Esc}");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(shown(r, 17, 24, "DECLINED OVER LIMIT Press Any Key "));
  EXPECT_TRUE(fs::exists(data.dir / "RESPONSE.TXT"));
  EXPECT_EQ(r.state.payment_type, "CASH-SALE");
  EXPECT_EQ(data.summaries().size(), 2u);
}

TEST(CreditMemoFlow, AlreadyCreditedAndNotOnFile) {
  CreditData data;
  data.cash_sale(kGoods, 7);
  data.credit("1{Enter}YC{Enter}{Esc}");
  ASSERT_EQ(data.summaries().size(), 2u);

  RunResult r = data.credit("1{Enter}{Enter}" "9{Enter}{Enter}" "{Esc}");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.next_program, "WICKET");
  EXPECT_TRUE(shown(r, 7, 12, "Sorry, This Invoice has Already been Credited, Press Any Key "));
  EXPECT_TRUE(shown(r, 10, 31, "Sorry, No  9  On File "));
  EXPECT_EQ(data.summaries().size(), 2u);
}

}  // namespace
}  // namespace till::credit_flow
