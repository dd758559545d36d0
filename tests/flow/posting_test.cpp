// Posting a sold order, end to end: the station started with "SOLD" on a data set made
// by the test, every changed record read back. The order of most tests: two bolts at 5.00
// (cost 3.00, taxable) and an hour of labour at 40.00, tax 0.60, so the total is
// 10 + 40 + 0.60 = 50.60; the taxable amount 10, the labour 40, the stock cost 6.
#include <gtest/gtest.h>

#include <set>

#include "flow/posting_fixture.h"
#include "records/redo_file.h"

namespace till::posting_flow {
namespace {

const std::vector<Line> kBoltsAndLabour = {{"BOLT", 2, 5, 3, true},
                                           {"LABOR", 1, 40, 0, false, true}};

class Posting : public ::testing::Test {
 protected:
  Posting() { data.part("BOLT", 10); }
  PostingData data;
};

TEST_F(Posting, FirstCashSaleIntoEmptyFiles) {
  data.order(kBoltsAndLabour, 0.6f);
  RunResult r = data.sell(PostingData::sold(0, "CASH-SALE", true), "60{Enter}{Esc}");
  ASSERT_EQ(r.next_program, "TILLMAIN") << r.err;
  EXPECT_EQ(r.state.caller_id, "NONE");
  EXPECT_TRUE(any_dump(r, [](const Dump& d) {
    return d.cells(13, 26, 50) == "Invoice Total>      50.60" &&
           d.cells(15, 41, 62) == "      9.40 <Cash-Back ";
  }));

  // Invoice 1 on daily record 2, history from record 2, report record 2.
  const SalesHeader head = data.rec<SalesHeader>("SALES.DAT", 1);
  EXPECT_EQ(head.next_invoice_number(), 2);
  EXPECT_EQ(head.current_day_record(), 2);
  const DailySalesRecord day = data.rec<DailySalesRecord>("SALES.DAT", 2);
  EXPECT_EQ(day.day_date(), "01-15-24");
  EXPECT_FLOAT_EQ(float(day.cash_sales()), 50.6f);
  EXPECT_EQ(day.charge_sales(), 0);
  EXPECT_EQ(day.taxable_sales(), 10);
  EXPECT_EQ(day.instate_nontaxable(), 0);  // N 40 less the labour 40
  EXPECT_EQ(day.labor_sales(), 40);
  EXPECT_FLOAT_EQ(day.tax_collected(), 0.6f);
  EXPECT_EQ(day.gross_lines(), 50);
  EXPECT_EQ(day.cost_total(), 6);
  EXPECT_EQ(day.invoice_count(), 1);
  EXPECT_EQ(day.last_operator(), "JQ");

  const InvoiceReportRecord rpt = data.rec<InvoiceReportRecord>("INVOIRPT.DAT", 2);
  EXPECT_EQ(rpt.invoice_number(), 1);
  EXPECT_EQ(rpt.customer_number(), 999);
  EXPECT_FLOAT_EQ(rpt.invoice_total(), 50.6f);
  EXPECT_EQ(rpt.terms(), "CASH-SAL");
  EXPECT_EQ(rpt.inventory_cost(), 6);
  EXPECT_EQ(rpt.merchandise_amount(), 10);
  EXPECT_EQ(rpt.labor_total(), 40);
  EXPECT_EQ(rpt.taxable_amount(), 10);
  EXPECT_EQ(get_int16(data.rec<InvoiceReportHeader>("INVOIRPT.DAT", 1).raw, 0), 3);

  const HistoryRecord bolt = data.rec<HistoryRecord>("HISTORY.DAT", 2);
  EXPECT_EQ(rtrim(bolt.part_number()), "BOLT");
  EXPECT_EQ(bolt.quantity(), 2);
  EXPECT_EQ(bolt.tax_mark(), -1);
  EXPECT_EQ(rtrim(bolt.customer_name()), "Cash Transactions");
  EXPECT_EQ(bolt.customer_number(), 999);
  const HistoryRecord summary = data.rec<HistoryRecord>("HISTORY.DAT", 4);
  EXPECT_EQ(rtrim(summary.part_number()), "SALES-TAX");
  EXPECT_FLOAT_EQ(summary.invoice_total(), 50.6f);
  EXPECT_FLOAT_EQ(summary.tax_mark(), 0.6f);
  EXPECT_EQ(summary.labor_total(), 40);
  EXPECT_EQ(summary.unit_cost(), 0);
  EXPECT_EQ(read_next_record(data.rec<HistoryHeader>("HISTORY.DAT", 1).raw,
                             HistoryHeader::F::next_record),
            5);

  // A cash sale leaves customers and receivables alone.
  EXPECT_EQ(data.customer_at(kInState).ytd_sales, 1000);
  EXPECT_LE(data.count("I-AGING.DAT", 128), 1);

  const InventoryRecord inv = data.part_record("BOLT");
  EXPECT_EQ(inv.stock_count_a(), 8);
  EXPECT_EQ(inv.units_sold_total(), 2);
  EXPECT_EQ(inv.last_sale_date(), "01-15-24");
  // The order number 42 was taken at the start, which moved the counter on.
  EXPECT_EQ(get_single(data.rec<SalesHeader>("#PGM.DAT", 16).raw, 11), 43);
}

// Order entry hands the order back with the number the station took when it started for
// it: the sale is booked and printed with that number, and nothing moves the counter.
TEST_F(Posting, ASoldOrderKeepsTheOrderNumberItsStationTook) {
  data.order(kBoltsAndLabour, 0.6f);
  SharedState s = PostingData::sold(kInState, "NET-30", false);
  s.order_number = 517;
  ASSERT_EQ(data.sell(s, "{Esc}").next_program, "TILLMAIN");
  EXPECT_EQ(data.rec<AgingRecord>("I-AGING.DAT", 2).order_number(), "517   ");
  EXPECT_NE(data.printed().find(" 517 "), std::string::npos);
  EXPECT_EQ(get_single(data.rec<SalesHeader>("#PGM.DAT", 16).raw, 11), 42);
}

TEST_F(Posting, SaleOnAccountRaisesTheBalanceAndTheReceivables) {
  data.order(kBoltsAndLabour, 0.6f);
  RunResult r = data.sell(PostingData::sold(kInState, "NET-30", false), "{Esc}");
  ASSERT_EQ(r.next_program, "TILLMAIN") << r.err;
  const CustomerRecord c = data.customer_at(kInState);
  EXPECT_FLOAT_EQ(c.ytd_sales, 1050.6f);
  EXPECT_FLOAT_EQ(c.account_balance, -250.6f);
  EXPECT_EQ(c.last_sale_date, "011524  ");
  EXPECT_EQ(c.last_invoice_number, 1);

  const AgingRecord a = data.rec<AgingRecord>("I-AGING.DAT", 2);
  EXPECT_EQ(a.invoice_number(), 1);
  EXPECT_EQ(a.customer_number(), 1004);
  EXPECT_FLOAT_EQ(a.amount(), 50.6f);
  EXPECT_EQ(a.terms(), "NET-30    ");
  EXPECT_EQ(a.paid_date(), "        ");
  EXPECT_EQ(a.order_number(), "42    ");
  EXPECT_EQ(a.po_number(), "PO-9           ");
  const AgingHeader h = data.rec<AgingHeader>("I-AGING.DAT", 1);
  EXPECT_EQ(read_next_record(h.raw, AgingHeader::F::next_record), 3);
  EXPECT_NEAR(h.receivables_total(), 50.6, 1e-5);

  EXPECT_NEAR(data.rec<DailySalesRecord>("SALES.DAT", 2).charge_sales(), 50.6, 1e-5);
  EXPECT_EQ(data.rec<InvoiceReportRecord>("INVOIRPT.DAT", 2).customer_code(), "B7   ");
}

TEST_F(Posting, PaidAccountSaleIsDatedPaidAndLeavesTheBalance) {
  data.order(kBoltsAndLabour, 0.6f);
  RunResult r = data.sell(PostingData::sold(kInState, "CHECK 12", true), "{Esc}");
  ASSERT_EQ(r.next_program, "TILLMAIN") << r.err;
  EXPECT_FLOAT_EQ(data.customer_at(kInState).account_balance, -200);
  EXPECT_EQ(data.rec<AgingRecord>("I-AGING.DAT", 2).paid_date(), "01-15-24");
  EXPECT_EQ(data.rec<AgingHeader>("I-AGING.DAT", 1).receivables_total(), 0);
}

TEST_F(Posting, TwoLinesOfOnePartBothComeOffItsStock) {
  // The second line reads the record the first one has changed, before either is written.
  data.order({{"BOLT", 2, 5, 3, true, false, false, "SN-1"}, {"BOLT", 3, 5, 3, true, false, false, "SN-2"}},
             0.6f);
  ASSERT_EQ(data.sell(PostingData::sold(kInState, "NET-30", false), "{Esc}").next_program,
            "TILLMAIN");
  const InventoryRecord inv = data.part_record("BOLT");
  EXPECT_EQ(inv.stock_count_a(), 5);
  EXPECT_EQ(inv.stock_count_b(), 5);
  EXPECT_EQ(inv.units_sold_total(), 5);
  EXPECT_EQ(rtrim(data.rec<SerialRecord>("SERIAL.DAT", 2).serial_number()), "SN-1");
  EXPECT_EQ(rtrim(data.rec<SerialRecord>("SERIAL.DAT", 3).serial_number()), "SN-2");
  EXPECT_EQ(get_int16(data.rec<SerialHeader>("SERIAL.DAT", 1).raw, 0), 4);
  EXPECT_EQ(read_next_record(data.rec<HistoryHeader>("HISTORY.DAT", 1).raw,
                             HistoryHeader::F::next_record),
            5);
}

TEST_F(Posting, CashRefundRaisesYearToDateByItsNegativeTotalOnly) {
  // A return as order entry writes it: a negative price, and the quantity follows.
  data.order({{"BOLT", 1, -5, 3, false}}, 0);
  SharedState s = PostingData::sold(kInState, "CASH-SALE", false);
  s.credit_label = "<CASH-REFUND>";
  RunResult r = data.sell(s, "{Esc}");
  ASSERT_EQ(r.next_program, "TILLMAIN") << r.err;
  const CustomerRecord c = data.customer_at(kInState);
  EXPECT_FLOAT_EQ(c.ytd_sales, 995);
  EXPECT_FLOAT_EQ(c.account_balance, -200);
  const AgingRecord a = data.rec<AgingRecord>("I-AGING.DAT", 2);
  EXPECT_EQ(rtrim(a.terms()), "NET-1");
  EXPECT_EQ(a.paid_date(), "01-15-24");
  EXPECT_EQ(data.part_record("BOLT").stock_count_a(), 11);  // back on the shelf
}

TEST_F(Posting, JournalWithTaxAndAMissingAccount) {
  data.journal_on();
  data.order({{"BOLT", 1, 5, 3, true}}, 0.3f);
  RunResult r = data.sell(PostingData::sold(kInState, "NET-30", false), "{Esc}");
  ASSERT_EQ(r.next_program, "TILLMAIN") << r.err;
  const std::vector<JournalLine> expected = {{"1100", "GROSS SALE", " 5.3", " 0"},
                                             {"4000", "SALES-TAXABLE", " 0", " 5"},
                                             {"2300", "SALES TAX", " 0", " .3"},
                                             {"5000", "COST-OF-GOODS", " 3", " 0"},
                                             {"1300", "INVENTORY", " 0", " 3"}};
  EXPECT_EQ(journal(data), expected);
  EXPECT_EQ(rtrim(data.rec<JournalRecord>("JOURNAL.DAT", 2).name()), "BAKER & SONS");

  // The same sale when the taxable account is not in GL.DAT: that entry alone is dropped.
  PostingData other;
  other.part("BOLT", 10);
  other.journal_on();
  other.ledger({{16, "1100"}, {21, "2300"}, {25, "5000"}, {26, "1300"}});
  GlTableRecord t;
  t.raw.fill(' ');
  t.set_account_number("9999");
  other.records("GLTABLE.DAT", 32)->write(23, t.bytes());
  other.order({{"BOLT", 1, 5, 3, true}}, 0.3f);
  ASSERT_EQ(other.sell(PostingData::sold(kInState, "NET-30", false), "{Esc}").next_program,
            "TILLMAIN");
  const std::vector<JournalLine> without = {{"1100", "GROSS SALE", " 5.3", " 0"},
                                            {"2300", "SALES TAX", " 0", " .3"},
                                            {"5000", "COST-OF-GOODS", " 3", " 0"},
                                            {"1300", "INVENTORY", " 0", " 3"}};
  EXPECT_EQ(journal(other), without);
}

TEST_F(Posting, PostingTableOrAccountsPastTheirEndOrBlankAreSkipped) {
  // The posting table ends at category 20, so the tax, taxable and cost categories lie
  // past its end; the account file says 12 accounts but holds three (1100, 4200 and a
  // blank one) and then ends; category 19 is a blank entry within the table.
  data.journal_on();
  auto table = data.records("GLTABLE.DAT", 32);
  auto gl = data.records("GL.DAT", 512);
  fs::resize_file(data.dir / "GLTABLE.DAT", 0);
  fs::resize_file(data.dir / "GL.DAT", 0);
  auto table_entry = [&](int category, const std::string& account) {
    GlTableRecord t;
    t.raw.fill(' ');
    t.set_account_number(account);
    table->write(category, t.bytes());
  };
  table_entry(16, "1100");
  table_entry(19, "");
  table_entry(20, "4200");
  GlAccountHeader h;
  h.set_account_count(12);
  gl->write(1, h.bytes());
  for (const char* account : {"1100", "4200", ""}) {
    GlAccountRecord a;
    a.raw.fill(' ');
    a.set_account_number(account);
    gl->write(gl->record_count() + 1, a.bytes());
  }
  data.order({{"BOLT", 1, 5, 3, true}, {"LABOR", 1, 40, 0, false, true}, {"FREIGHT", 1, 2, 0,
              false, false, true}},
             0.3f, 2);
  ASSERT_EQ(data.sell(PostingData::sold(kInState, "NET-30", false), "{Esc}").next_program,
            "TILLMAIN");
  const std::vector<JournalLine> expected = {{"1100", "GROSS SALE", " 47.3", " 0"},
                                             {"4200", "LABOR", " 0", " 40"}};
  EXPECT_EQ(journal(data), expected);
}

TEST_F(Posting, JournalCreditsTheTaxableAmountUnroundedWhileTheDayKeepsItRounded) {
  // One and a half bolts at 3.33: X = 4.995 in single precision, which the day's totals
  // round to 5.00; the journal credits 4.995, so that with the tax .3 its credits make
  // the gross sale of 5.295.
  data.journal_on();
  data.order({{"BOLT", 1.5f, 3.33f, 2, true}}, 0.3f);
  ASSERT_EQ(data.sell(PostingData::sold(kInState, "NET-30", false), "{Esc}").next_program,
            "TILLMAIN");
  const std::vector<JournalLine> expected = {{"1100", "GROSS SALE", " 5.295", " 0"},
                                             {"4000", "SALES-TAXABLE", " 0", " 4.995"},
                                             {"2300", "SALES TAX", " 0", " .3"},
                                             {"5000", "COST-OF-GOODS", " 3", " 0"},
                                             {"1300", "INVENTORY", " 0", " 3"}};
  EXPECT_EQ(journal(data), expected);
  EXPECT_EQ(data.rec<DailySalesRecord>("SALES.DAT", 2).taxable_sales(), 5);
}

TEST_F(Posting, NoTaxPostsResaleInStateAndOutOfStateOtherwise) {
  struct Case {
    int customer;
    const char* account;
    const char* description;
  };
  for (const Case& k :
       {Case{kInState, "4010", "SALES-RESALE"}, Case{kOutState, "4020", "SALES-OUT OF STATE"}}) {
    PostingData d;
    d.part("BOLT", 10);
    d.journal_on();
    d.order({{"BOLT", 1, 5, 3, true}}, 0);
    ASSERT_EQ(d.sell(PostingData::sold(k.customer, "NET-30", false), "{Esc}").next_program,
              "TILLMAIN");
    const std::vector<JournalLine> j = journal(d);
    ASSERT_EQ(j.size(), 4u) << k.description;
    // The taxable 5 joins the non-taxable total of a sale without tax.
    EXPECT_EQ(j[1], (JournalLine{k.account, k.description, " 0", " 5"}));
    const DailySalesRecord day = d.rec<DailySalesRecord>("SALES.DAT", 2);
    EXPECT_EQ(day.taxable_sales(), 0);
    EXPECT_EQ(k.customer == kInState ? day.instate_nontaxable() : day.outstate_sales(), 5);
  }
}

TEST_F(Posting, CardSaleRecordsTheDeposit) {
  data.journal_on();
  data.card_sales_on();
  data.pgm(31, 0, "Y");  // the privacy line
  data.order({{"BOLT", 1, 5, 3, true}}, 0);
  SharedState s = PostingData::sold(kOutState, "VISA-CARD", true);
  s.card_type = "VISA-CARD";
  s.card_number = "4111111111111111";
  s.card_expiry = "0527";
  RunResult r = data.sell(s, "{Esc}");
  ASSERT_EQ(r.next_program, "TILLMAIN") << r.err;
  const DepositRecord d = data.rec<DepositRecord>("DEPOSIT.DAT", 2);
  EXPECT_EQ(d.card_type(), "VISA-CAR");
  EXPECT_EQ(d.deposit_kind(), "CREDCARD");
  EXPECT_EQ(d.deposit_date(), "01-15-24");
  EXPECT_EQ(d.amount(), 5);
  EXPECT_EQ(rtrim(d.depositor()), "HOOSIER FARMS");
  EXPECT_EQ(rtrim(d.gl_account()), "1300");  // the posting-table record read last
  EXPECT_EQ(get_int16(data.rec<DepositHeader>("DEPOSIT.DAT", 1).raw, 8), 3);
  EXPECT_NE(data.printed().find("    Privacy: 1111"), std::string::npos);
}

TEST_F(Posting, InvoiceNumber30000IsFollowedBy1) {
  SalesHeader h;
  h.raw.fill(' ');
  h.set_current_day_record(0);
  h.set_next_invoice_number(30000);
  data.records("SALES.DAT", 128)->write(1, h.bytes());
  data.order(kBoltsAndLabour, 0.6f);
  ASSERT_EQ(data.sell(PostingData::sold(kInState, "NET-30", false), "{Esc}").next_program,
            "TILLMAIN");
  EXPECT_EQ(data.rec<InvoiceReportRecord>("INVOIRPT.DAT", 2).invoice_number(), 30000);
  EXPECT_EQ(data.rec<SalesHeader>("SALES.DAT", 1).next_invoice_number(), 1);
  data.order(kBoltsAndLabour, 0.6f);
  ASSERT_EQ(data.sell(PostingData::sold(kInState, "NET-30", false), "{Esc}").next_program,
            "TILLMAIN");
  EXPECT_EQ(data.rec<InvoiceReportRecord>("INVOIRPT.DAT", 3).invoice_number(), 1);
  EXPECT_EQ(data.rec<SalesHeader>("SALES.DAT", 1).next_invoice_number(), 2);
}

TEST_F(Posting, CashReceivedShortIsAskedAgainAndAbove9999ShowsNoChange) {
  data.order(kBoltsAndLabour, 0.6f);
  RunResult r = data.sell(PostingData::sold(0, "CASH-SALE", true), "20{Enter}60{Enter}{Esc}");
  ASSERT_EQ(r.next_program, "TILLMAIN") << r.err;
  EXPECT_TRUE(any_dump(r, [](const Dump& d) { return d.cells(15, 41, 50) == "      9.40"; }));
  PostingData big;
  big.part("BOLT", 10);
  big.order(kBoltsAndLabour, 0.6f);
  r = big.sell(PostingData::sold(0, "CASH-SALE", true), "10000{Enter}{Esc}");
  ASSERT_EQ(r.next_program, "TILLMAIN") << r.err;
  EXPECT_FALSE(
      any_dump(r, [](const Dump& d) { return d.row(15).find("Cash-Back") != std::string::npos; }));
  EXPECT_EQ(big.rec<SalesHeader>("SALES.DAT", 1).next_invoice_number(), 2);
}

TEST_F(Posting, ASoldOrderForARecordPastTheCustomerFileIsRefusedWithNothingPosted) {
  // The file's next record is 7; record 9 is no customer.
  data.order(kBoltsAndLabour, 0.6f);
  const std::string customers_before = slurp(data.dir / "I-CUST.DAT");
  RunResult r = data.sell(PostingData::sold(9, "NET-30", false), "x");
  EXPECT_EQ(r.next_program, "MAINHUB") << r.err;
  EXPECT_TRUE(any_dump(r, [](const Dump& d) { return d.row(2).find("< ERROR >") != std::string::npos; }));
  EXPECT_EQ(slurp(data.dir / "I-CUST.DAT"), customers_before);
  EXPECT_LE(data.count("I-AGING.DAT", 128), 1);
  EXPECT_LE(data.count("HISTORY.DAT", 128), 1);
  EXPECT_LE(data.count("INVOIRPT.DAT", 128), 1);
  EXPECT_EQ(data.printed().find("BAKER"), std::string::npos);
  EXPECT_EQ(data.part_record("BOLT").stock_count_a(), 10);
}

// A hand-over of a sold order that order entry never wrote (no order file, or one whose
// record 1 counts no line) is no sale: nothing printed or posted, no invoice number
// taken, no order file made; the clerk is told on the main screen and the station starts
// again for the next sale.
TEST_F(Posting, ASoldOrderWithNoLinesIsRefusedWithNothingPrintedOrPosted) {
  for (const bool file_there : {false, true}) {
    SCOPED_TRACE(file_there ? "an order file with no line" : "no order file");
    PostingData fresh;
    fresh.part("BOLT", 10);
    if (file_there) fresh.order({}, 0);
    RunResult r = fresh.sell(PostingData::sold(kInState, "NET-30", false), "x");
    EXPECT_EQ(r.next_program, "TILLMAIN") << r.err;
    EXPECT_EQ(r.state.caller_id, "NONE");
    EXPECT_TRUE(any_dump(r, [](const Dump& d) {
      return d.cells(24, 4, 12) == "STATION 1" &&
             d.cells(14, 14, 67) == "Warning! There is No Order to Invoice at This Station." &&
             d.cells(15, 14, 66) == "Nothing Was Printed or Posted: Enter the Order Again." &&
             d.cells(17, 33, 46) == "Press Any Key ";
    }));
    EXPECT_EQ(fs::exists(fresh.dir / "1.DAT"), file_there);
    EXPECT_EQ(fresh.printed(), "");
    EXPECT_LE(fresh.rec<SalesHeader>("SALES.DAT", 1).next_invoice_number(), 1);
    EXPECT_LE(fresh.count("HISTORY.DAT", 128), 1);
    EXPECT_LE(fresh.count("INVOIRPT.DAT", 128), 1);
    EXPECT_LE(fresh.count("I-AGING.DAT", 128), 1);
    EXPECT_EQ(fresh.customer_at(kInState).ytd_sales, 1000);
    EXPECT_EQ(fresh.part_record("BOLT").stock_count_a(), 10);
  }
}

TEST_F(Posting, TheSharedCashAccountIsBilledToTheOrdersName) {
  // Record 1 is the customer file's header: its counters and heading are no customer.
  CustomerFileHeader h;
  h.next_record = kOutState + 1;
  h.heading_text = "OUR CUSTOMER LIST";
  std::array<uint8_t, kCustomerRecordLength> header{};
  encode_customer_header(h, header);
  data.records("I-CUST.DAT", kCustomerRecordLength)->write(1, header);
  data.journal_on();
  data.order({{"BOLT", 2, 5, 3, true, false, false, "SN-1"}}, 0, 0, "WALK IN");
  RunResult r = data.sell(PostingData::sold(1, "CASH-SALE", true), "20{Enter}{Esc}");
  ASSERT_EQ(r.next_program, "TILLMAIN") << r.err;
  const std::string printed = data.printed();
  EXPECT_EQ(printed.find("OUR CUSTOMER"), std::string::npos);
  EXPECT_NE(printed.find("\r\n    WALK IN"), std::string::npos);
  EXPECT_NE(printed.find(" 1000 "), std::string::npos);  // the account's own number stays
  EXPECT_EQ(rtrim(data.rec<HistoryRecord>("HISTORY.DAT", 2).customer_name()), "WALK IN");
  EXPECT_EQ(rtrim(data.rec<JournalRecord>("JOURNAL.DAT", 2).name()), "CASH-CUSTOMER");
  EXPECT_EQ(rtrim(data.rec<SerialRecord>("SERIAL.DAT", 2).customer_name()), "");
  EXPECT_EQ(slurp(data.dir / "I-CUST.DAT").substr(0, 512),
            std::string(header.begin(), header.end()));
}

TEST_F(Posting, ExactCashShowsNoChange) {
  // 10.10 as a single lies a hair above 10.10, 50.60 a hair below it.
  for (const char* price : {"10.10", "50.60"}) {
    PostingData d;
    d.part("BOLT", 10);
    d.order({{"BOLT", 1, float(std::stod(price)), 3, true}}, 0);
    RunResult r =
        d.sell(PostingData::sold(0, "CASH-SALE", true), std::string(price) + "{Enter}{Esc}");
    ASSERT_EQ(r.next_program, "TILLMAIN") << r.err;
    EXPECT_TRUE(any_dump(
        r, [](const Dump& dump) { return dump.cells(15, 41, 62) == "      0.00 <Cash-Back "; }))
        << price;
  }
}

// Cash short by a cent is asked for again: the change is worked out to the cent before it
// is compared, so one cent short is short, for a total a hair above its cents (10.10 as
// a single) as for one a hair below (10.60, 50.60).
TEST_F(Posting, ShortCashIsAskedAgain) {
  for (const char* price : {"10.10", "10.60", "50.60"}) {
    SCOPED_TRACE(price);
    PostingData d;
    d.part("BOLT", 10);
    const double total = std::stod(price);
    d.order({{"BOLT", 1, float(total), 3, true}}, 0);
    char short_by_a_cent[16];
    std::snprintf(short_by_a_cent, sizeof short_by_a_cent, "%.2f", total - 0.01);
    RunResult r = d.sell(PostingData::sold(0, "CASH-SALE", true),
                         std::string(short_by_a_cent) + "{Enter}" + price + "{Enter}{Esc}");
    ASSERT_EQ(r.next_program, "TILLMAIN") << r.err;
    // The prompt came back empty after the short amount, and no change was shown for it.
    int asked = 0;
    for (const Dump& dump : r.log) {
      if (dump.shows(14, 19, "Recv'd from Customer>          ")) ++asked;
      EXPECT_EQ(dump.row(15).find("-0.01"), std::string::npos);
    }
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(any_dump(
        r, [](const Dump& dump) { return dump.cells(15, 41, 62) == "      0.00 <Cash-Back "; }));
  }
}

TEST_F(Posting, HoldFileDeletedOnlyInsideTheDataDirectory) {
  struct Case {
    const char* name;
    bool deleted;
  };
  for (const Case& k : {Case{"ORD7", true}, Case{"MISSING", false}, Case{"../ORD7", false}}) {
    PostingData d;
    d.part("BOLT", 10);
    d.order(kBoltsAndLabour, 0.6f);
    station_flow::spit(d.dir / "ORD7.HLD", "held");
    const fs::path outside = d.dir.parent_path() / "ORD7.HLD";
    station_flow::spit(outside, "not ours");
    SharedState s = PostingData::sold(kInState, "NET-30", false);
    s.hold_file_name = k.name;
    RunResult r = d.sell(s, "{Esc}");
    ASSERT_EQ(r.next_program, "TILLMAIN") << k.name << r.err;
    EXPECT_EQ(!fs::exists(d.dir / "ORD7.HLD"), k.deleted) << k.name;
    EXPECT_TRUE(fs::exists(outside)) << k.name;
    fs::remove(outside);
    // Posting went to its end: the counters moved on.
    EXPECT_EQ(d.rec<SalesHeader>("SALES.DAT", 1).next_invoice_number(), 2) << k.name;
  }
}

std::map<std::string, std::string> data_files(PostingData& d) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(d.dir)) {
    const std::string name = entry.path().filename().string();
    // A file the station created empty holds nothing of a sale.
    if (name.ends_with(".DAT") && name != "STATIONS.DAT" && entry.file_size() > 0)
      files[name] = slurp(entry.path());
  }
  return files;
}

TEST_F(Posting, ReprintWritesNothingAndPrintsTheSameInvoice) {
  PostingData once, twice;
  for (PostingData* d : {&once, &twice}) {
    d->part("BOLT", 10);
    d->order({{"BOLT", 2, 5, 3, true, false, false, "SN-77"}, {"LABOR", 1, 40, 0, false, true}},
             0.6f);
  }
  ASSERT_EQ(once.sell(PostingData::sold(0, "CASH-SALE", true), "60{Enter}{Esc}").next_program,
            "TILLMAIN");
  ASSERT_EQ(twice.sell(PostingData::sold(0, "CASH-SALE", true), "60{Enter}r{Esc}").next_program,
            "TILLMAIN");
  EXPECT_EQ(data_files(once), data_files(twice));
  // One serial record for the serial-numbered line, written on the first copy only.
  const SerialRecord s = twice.rec<SerialRecord>("SERIAL.DAT", 2);
  EXPECT_EQ(rtrim(s.serial_number()), "SN-77");
  EXPECT_EQ(s.invoice_number(), 1);
  EXPECT_EQ(s.customer_number(), 999);
  EXPECT_EQ(get_int16(twice.rec<SerialHeader>("SERIAL.DAT", 1).raw, 0), 3);
  // The reprint is the same copy again, without the job's own set-up in front; the
  // reset of the finished invoice comes last.
  const std::string first = once.printed();
  const std::string reset =
      "\x1b"
      "E";
  ASSERT_EQ(first.substr(first.size() - 2), reset);
  const size_t copy_at = first.find(reset, 1);
  const std::string copy = first.substr(copy_at, first.size() - 2 - copy_at);
  EXPECT_EQ(twice.printed(), first.substr(0, first.size() - 2) + copy + reset);
}

TEST_F(Posting, ZeroCopiesPostWithoutPrinting) {
  data.copies(0);
  data.order(kBoltsAndLabour, 0.6f);
  ASSERT_EQ(data.sell(PostingData::sold(kInState, "NET-30", false), "{Esc}").next_program,
            "TILLMAIN");
  EXPECT_EQ(data.rec<InvoiceReportRecord>("INVOIRPT.DAT", 2).invoice_number(), 1);
  // Only the job's printer set-up (and the reset when the invoice is left) reach it.
  const std::string printed = data.printed();
  EXPECT_EQ(printed.find("INVOICE"), std::string::npos);
  EXPECT_EQ(printed.substr(0, 2),
            "\x1b"
            "E");
}

// A 16-bit record counter at 32767 cannot take another record. Each file that can be
// full this way refuses the sale before anything is written: the error screen, every
// data file as it was, nothing printed, and the invoice number still free for the same
// sale once the file has room.
TEST(PostingFullFile, RefusesTheSaleBeforeAnythingIsWritten) {
  struct Case {
    const char* file;
    int record_length;
    int offset;  // of the counter in record 1
  };
  std::set<std::string> error_lines;
  for (const Case& k : {Case{"I-AGING.DAT", 128, 0}, Case{"INVOIRPT.DAT", 128, 0},
                        Case{"SERIAL.DAT", 128, 0}, Case{"DEPOSIT.DAT", 64, 8}}) {
    PostingData d;
    d.part("BOLT", 10);
    d.card_sales_on();
    d.order({{"BOLT", 2, 5, 3, true, false, false, "SN-1"}}, 0);
    SharedState s = PostingData::sold(kInState, "VISA-CARD", true);
    s.card_type = "VISA-CARD";
    s.card_number = "4111111111111111";
    s.card_expiry = "0527";
    s.order_number = 500;  // its station's: the start takes none
    SalesHeader h;
    h.set_next_invoice_number(7);
    d.records("SALES.DAT", 128)->write(1, h.bytes());
    auto set_counter = [&](int16_t n) {
      auto f = d.records(k.file, k.record_length);
      std::vector<uint8_t> rec(size_t(k.record_length), ' ');
      put_int16(rec, size_t(k.offset), n);
      f->write(1, rec);
    };
    set_counter(32767);
    // The file really holds records 2 to 32766.
    d.records(k.file, k.record_length)->write(32766, std::vector<uint8_t>(size_t(k.record_length), ' '));
    const auto before = data_files(d);

    RunResult r = d.sell(s, "{Esc}");
    EXPECT_EQ(r.next_program, "MAINHUB") << k.file << r.status << r.err;
    const std::string shown = r.screen.row(2).substr(29, 20);
    EXPECT_EQ(shown.substr(0, 13), " 61 < ERROR >") << k.file;
    error_lines.insert(shown);
    EXPECT_EQ(data_files(d), before) << k.file;
    EXPECT_EQ(d.printed().find("ORIGINAL"), std::string::npos) << k.file;

    set_counter(2);
    r = d.sell(s, "{Esc}");
    ASSERT_EQ(r.next_program, "TILLMAIN") << k.file << r.err;
    EXPECT_EQ(d.rec<InvoiceReportRecord>("INVOIRPT.DAT", 2).invoice_number(), 7) << k.file;
  }
  // Each file's step has its own location.
  EXPECT_EQ(error_lines.size(), 4u);
}

// A sale completed from the plan a stopped station left says so when its printout may
// be missing: a card sale, whose plan is on disk before its job goes out, killed by the
// print job itself; the next start of the station posts it, logs it in the printer log
// and warns on the main screen. A cash sale's plan is written only once its job was
// delivered: the same stop after its plan is on disk is completed without a word.
TEST(PostingAfterAStop, ASaleCompletedAfterItsStationStoppedIsLoggedAndShown) {
  const std::string warning = "Warning! Invoice 1 Posted, Its Station Stopped.";
  const std::string advice = "The Printout May Be Missing, Check With the Customer.";
  for (const bool card : {true, false}) {
    SCOPED_TRACE(card ? "card" : "cash");
    PostingData d;
    d.part("BOLT", 10);
    d.card_sales_on();
    d.order(kBoltsAndLabour, 0.6f);
    SharedState s = PostingData::sold(0, card ? "VISA-CARD" : "CASH-SALE", true);
    if (card) {
      s.card_type = "VISA-CARD";
      s.card_number = "4111111111111111";
      s.card_expiry = "0527";
    }
    d.state(s);
    // Killed by its print command: the sale's intent is on disk and its number taken.
    const RunResult killed = d.run("tillmain", "", {{"TILL_LPT1", "|kill -9 $PPID"}});
    EXPECT_NE(killed.status, 0) << "killed";
    EXPECT_EQ(d.printed(), "");
    ASSERT_EQ(d.rec<SalesHeader>("SALES.DAT", 1).next_invoice_number(), 2) << "number taken";
    ASSERT_EQ(read_next_record(d.rec<InvoiceReportHeader>("INVOIRPT.DAT", 1).raw,
                               InvoiceReportHeader::F::next_record),
              2)
        << "not posted yet";

    SharedState fresh;
    fresh.station_id = "1";
    d.state(fresh);
    const RunResult next = d.run("tillmain", "x");
    EXPECT_EQ(read_next_record(d.rec<InvoiceReportHeader>("INVOIRPT.DAT", 1).raw,
                               InvoiceReportHeader::F::next_record),
              3)
        << "completed";
    EXPECT_EQ(d.rec<InvoiceReportRecord>("INVOIRPT.DAT", 2).invoice_number(), 1);
    EXPECT_EQ(d.rec<SalesHeader>("SALES.DAT", 1).next_invoice_number(), 2) << "1 used once";
    EXPECT_TRUE(any_dump(next, [&](const Dump& dump) {
      return dump.shows(14, 14, warning) && dump.shows(15, 14, advice) &&
             dump.shows(17, 33, "Press Any Key ") && dump.shows(24, 4, "STATION 1");
    }));
    const std::string log = fs::exists(d.dir / "PRINTER.LOG") ? slurp(d.dir / "PRINTER.LOG") : "";
    EXPECT_EQ(log, "01-15-2024 10:30:00  station 1  invoice 1  posted after its station "
                   "stopped: its printout may be missing\n");
    // Told once: the next start has nothing more to complete.
    const RunResult again = d.run("tillmain", "");
    EXPECT_FALSE(any_dump(again, [&](const Dump& dump) { return dump.shows(14, 14, warning); }));
    EXPECT_EQ(fs::exists(d.dir / "PRINTER.LOG") ? slurp(d.dir / "PRINTER.LOG") : "", log);
  }
}

}  // namespace
}  // namespace till::posting_flow
