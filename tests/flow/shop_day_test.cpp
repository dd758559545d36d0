// A shop's day at two stations, played through the real programs: the day opened with a
// float, six sales of every kind (cash, check, card, on account, a cash refund, a credit
// memo on account), the X report, the Z report with a counted amount, a sale after the
// close, the Z again, and a reprint. Every figure of the report is held against sums
// worked out here by hand from the sales this test made.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "flow/posting_fixture.h"
#include "foundation/business_day.h"
#include "records/day_files.h"
#include "support/command_run.h"

namespace till::posting_flow {
namespace {

// The day's sales, by hand (the order lines below):
//   1  station 1, JQP, cash:        2 x 5.00 taxable + tax 0.60              =  10.60
//   2  station 1, JQP, check:       1 x 25.00, no tax                        =  25.00
//   3  station 1, JQP, VISA-CARD:   3 x 10.00 taxable, discount 5.00, tax 1.80 =  26.80
//   4  station 2, ABC, NET-30:      labour 40.00 + 1 x 20.00 taxable, tax 1.20 =  61.20
//   5  station 2, ABC, credit memo of 1, paid back in cash                  = -10.60
//   6  station 2, ABC, credit memo of 4, on account                         = -61.20
//   7  station 1, JQP, cash, after the close: 1 x 5.00                      =   5.00
const Line kTwoBolts{"BOLT", 2, 5, 3, true};
const Line kDearBolt{"BOLT", 1, 25, 3, false};
const Line kThreeBolts{"BOLT", 3, 10, 3, true};
const Line kDiscount{"DISCOUNT", -1, -5, 0, false};
const Line kLabour{"LABOR", 1, 40, 0, false, true};
const Line kOneBolt{"BOLT", 1, 20, 3, true};
const Line kCheapBolt{"BOLT", 1, 5, 3, false};

using Csv = std::map<std::pair<std::string, std::string>, std::pair<std::string, std::string>>;

// The report's CSV rows by (section, item): (count, amount).
Csv rows_of(const std::string& csv) {
  Csv out;
  std::istringstream in(csv);
  std::string line;
  std::getline(in, line);  // the header
  while (std::getline(in, line)) {
    std::vector<std::string> cells;
    std::string cell;
    std::istringstream l(line);
    while (std::getline(l, cell, ',')) cells.push_back(cell);
    cells.resize(4);
    out[{cells[0], cells[1]}] = {cells[2], cells[3]};
  }
  return out;
}

class ShopDay : public ::testing::Test {
 protected:
  void SetUp() override {
    d.part("BOLT", 100);
    d.journal_on();
    d.card_sales_on();
  }

  std::string printer(const std::string& station) {
    return (d.dir / ("S" + station + ".PRN")).string();
  }

  // A sold order invoiced at `station`; returns what its printer file received.
  std::string sell(const std::string& station, const std::string& op,
                   const std::vector<Line>& lines, float tax, SharedState s,
                   const std::string& keys) {
    d.order(lines, tax, 0, "", station);
    s.station_id = station;
    s.salesperson_code = op;
    const std::string before = slurp_or_empty(printer(station));
    d.state(s);
    const RunResult r = d.run("tillmain", keys, {{"TILL_LPT1", printer(station)}});
    EXPECT_EQ(r.next_program, "TILLMAIN") << r.err;
    return slurp_or_empty(printer(station)).substr(before.size());
  }
  // A credit memo made at `station` from invoice `credited`.
  void credit(const std::string& station, const std::string& op, int credited,
              const std::string& payment_keys) {
    SharedState s = station_flow::credit_memo_state(station);
    s.salesperson_code = op;
    d.state(s);
    const RunResult r =
        d.run("tillmain", std::to_string(credited) + "{Enter}Y" + payment_keys + "{Esc}",
              {{"TILL_LPT1", printer(station)}});
    EXPECT_EQ(r.next_program, "WICKET") << r.err;
  }
  static std::string slurp_or_empty(const std::string& path) {
    return fs::exists(path) ? slurp(path) : std::string();
  }

  testing::CommandRun tilldata(const std::string& args, const std::string& env = {}) {
    return testing::run_command("cd " + d.dir.string() + " && TILL_DATA=. TILL_NOW='" + now + "' " +
                                env + " " + TILL_BIN_DIR + "/tilldata " + args + " 2>&1");
  }

  PostingData d;
  std::string now = "01-15-2024 18:00:00";
};

TEST_F(ShopDay, TwoStationsReportedClosedAndReprinted) {
  ASSERT_EQ(tilldata("day open 01-15-24 --float 150").status, 0);

  SharedState cash = PostingData::sold(0, "CASH-SALE", true);
  SharedState check = PostingData::sold(0, "CHECK 1234", true);
  SharedState card = PostingData::sold(kInState, "VISA-CARD", true);
  card.card_type = "VISA-CARD";
  card.card_number = "4111111111111111";
  card.card_expiry = "0527";
  SharedState account = PostingData::sold(kInState, "NET-30", false);

  sell("1", "JQP", {kTwoBolts}, 0.6f, cash, "20{Enter}{Esc}");
  sell("1", "JQP", {kDearBolt}, 0, check, "{Esc}");
  const std::string card_printed = sell("1", "JQP", {kThreeBolts, kDiscount}, 1.8f, card, "{Esc}");
  sell("2", "ABC", {kLabour, kOneBolt}, 1.2f, account, "{Esc}");
  credit("2", "ABC", 1, "C{Enter}");
  credit("2", "ABC", 4, "{Enter}{Enter}");

  // The X report.
  testing::CommandRun x = tilldata("day report --csv --counted 148");
  ASSERT_EQ(x.status, 0) << x.out;
  Csv r = rows_of(x.out);
  const std::map<std::pair<std::string, std::string>, std::pair<std::string, std::string>> want = {
      {{"report", "kind"}, {"", "X"}},
      {{"sales", "Cash"}, {"1", "10.60"}},
      {{"sales", "Check"}, {"1", "25.00"}},
      {{"sales", "VISA-CARD"}, {"1", "26.80"}},
      {{"sales", "On account"}, {"1", "61.20"}},
      {{"sales", "total"}, {"4", "123.60"}},
      {{"refunds", "Cash refunds"}, {"1", "-10.60"}},
      {{"refunds", "Credit memos on account"}, {"1", "-61.20"}},
      {{"refunds", "total"}, {"2", "-71.80"}},
      {{"all", "total"}, {"6", "51.80"}},
      {{"station", "1"}, {"3", "62.40"}},
      {{"station", "2"}, {"3", "-10.60"}},
      {{"station cash", "1"}, {"", "10.60"}},
      {{"station cash", "2"}, {"", "-10.60"}},
      {{"operator", "JQP"}, {"3", "62.40"}},
      {{"operator", "ABC"}, {"3", "-10.60"}},
      {{"totals", "sales tax"}, {"", "1.80"}},
      {{"totals", "discounts"}, {"", "-5.00"}},
      {{"drawer", "opening float"}, {"", "150.00"}},
      {{"drawer", "cash sales"}, {"", "10.60"}},
      {{"drawer", "cash refunds"}, {"", "-10.60"}},
      {{"drawer", "expected"}, {"", "150.00"}},
      {{"drawer", "counted"}, {"", "148.00"}},
      {{"drawer", "over or short"}, {"", "-2.00"}},
      {{"drawer", "checks"}, {"1", "25.00"}},
      {{"files", "agree"}, {"", "yes"}},
      // The day's record and the journal hold the same six invoices and 51.80.
      {{"files", "invoices SALES.DAT"}, {"", "6"}},
      {{"files", "total SALES.DAT"}, {"", "51.80"}},
      {{"files", "total JOURNAL.DAT"}, {"", "51.80"}},
      {{"files", "total TENDERS.DAT"}, {"", "51.80"}},
  };
  for (const auto& [key, value] : want) {
    ASSERT_TRUE(r.count(key)) << key.first << "," << key.second << "\n" << x.out;
    EXPECT_EQ(r[key], value) << key.first << "," << key.second;
  }
  // No row besides those: no tender, station or operator that was not sold with.
  for (const auto& [key, value] : r) {
    if (key.first == "sales" || key.first == "refunds" || key.first == "station" ||
        key.first == "operator") {
      EXPECT_TRUE(want.count(key)) << key.first << "," << key.second;
    }
  }

  // The Z report closes the day; a sale after it is not in the Z.
  testing::CommandRun z = tilldata("day report --close --counted 148 --operator JQP");
  ASSERT_EQ(z.status, 0) << z.out;
  EXPECT_NE(z.out.find("Z REPORT: THE DAY CLOSED"), std::string::npos) << z.out;
  EXPECT_NE(z.out.find("Closed now, 01-15-2024 18:00:00"), std::string::npos) << z.out;
  sell("1", "JQP", {kCheapBolt}, 0, cash, "5{Enter}{Esc}");
  now = "01-15-2024 18:30:00";
  const testing::CommandRun again = tilldata("day report --close");
  ASSERT_EQ(again.status, 0) << again.out;
  EXPECT_NE(again.out.find("This day was closed on 01-15-2024 18:00:00"), std::string::npos)
      << again.out;
  EXPECT_NE(again.out.find("POSTED AFTER THE CLOSE"), std::string::npos);
  // A count given again does not change the Z as it was closed.
  r = rows_of(tilldata("day report --close --csv --counted 1").out);
  EXPECT_EQ((r[{"all", "total"}]), (std::pair<std::string, std::string>{"6", "51.80"}));
  EXPECT_EQ((r[{"drawer", "counted"}]), (std::pair<std::string, std::string>{"", "148.00"}));
  EXPECT_EQ((r[{"after close sales", "Cash"}]), (std::pair<std::string, std::string>{"1", "5.00"}));
  EXPECT_EQ((r[{"files", "invoices INVOIRPT.DAT"}]),
            (std::pair<std::string, std::string>{"", "7"}));

  // The reprint is the job the printer had when the sale was made (the reset that
  // followed it, a job of its own, aside).
  ASSERT_TRUE(
      card_printed.ends_with("\x1b"
                             "E"));
  const std::string job = card_printed.substr(0, card_printed.size() - 2);
  ASSERT_NE(job.find("(ORIGINAL)"), std::string::npos);
  const testing::CommandRun reprint = tilldata("reprint 3 --to again.prn");
  ASSERT_EQ(reprint.status, 0) << reprint.out;
  EXPECT_EQ(slurp(d.dir / "again.prn"), job);
}

// The station's date warnings and `day open` moving both date fields of record 1.
TEST_F(ShopDay, ADayBehindTheCalendarIsWarnedOfUntilItIsOpened) {
  d.state(PostingData::sold(0, "CASH-SALE", true));
  SharedState front;
  front.station_id = "1";
  d.state(front);
  const RunResult behind = d.run("tillmain", "", {{"TILL_NOW", "01-16-2024 08:00:00"}});
  EXPECT_EQ(behind.screen.cells(14, 14, 80),
            "Warning! The Business Date Is 01-15-24, the Calendar Says 01-16-24.");
  EXPECT_EQ(behind.screen.cells(15, 14, 60), "Open the Day Before Selling: tilldata day open.");
  EXPECT_EQ(behind.screen.attr(14, 14), "K1");
  EXPECT_EQ(behind.screen.cells(17, 33, 46), "Press Any Key ");

  now = "01-16-2024 08:00:00";
  const testing::CommandRun open = tilldata("day open");
  ASSERT_EQ(open.status, 0) << open.out;
  EXPECT_EQ(open.out,
            "business_date 01-15-24 -> 01-16-24\n"
            "date_banner \"JANUARY 15, 2024\" -> \"January 16, 2024\"\n");
  // Record 1: the date at 0-7, the date in words at 13-30.
  const std::string pgm = slurp(d.dir / "#PGM.DAT");
  EXPECT_EQ(pgm.substr(0, 8), "01-16-24");
  EXPECT_EQ(pgm.substr(13, 18), "January 16, 2024  ");
  const RunResult opened = d.run("tillmain", "", {{"TILL_NOW", "01-16-2024 08:00:00"}});
  EXPECT_NE(opened.screen.cells(14, 14, 22), "Warning! ");

  // Going back is refused unless asked for; a closed day warns too.
  EXPECT_EQ(tilldata("day open 01-15-24").status, 1);
  EXPECT_EQ(tilldata("day report --close").status, 0);
  const RunResult closed = d.run("tillmain", "", {{"TILL_NOW", "01-16-2024 08:30:00"}});
  EXPECT_EQ(closed.screen.cells(14, 14, 80),
            "Warning! The Business Date 01-16-24 Was Closed at 08:00 (Z Report).");
}

// A day whose files say two things is shown so, figure by figure and file by file; the
// report's own figures stay the invoice report's.
TEST_F(ShopDay, FilesThatDisagreeAreShownAsSuch) {
  sell("1", "JQP", {kTwoBolts}, 0.6f, PostingData::sold(0, "CASH-SALE", true), "20{Enter}{Esc}");
  sell("1", "JQP", {kDearBolt}, 0, PostingData::sold(0, "CHECK 1234", true), "{Esc}");
  auto sales = d.records("SALES.DAT", 128);
  DailySalesRecord day = read_record<DailySalesRecord>(*sales, 2);
  day.set_cash_sales(day.cash_sales() + 1);
  sales->write(2, day.bytes());

  Csv r = rows_of(tilldata("day report --csv").out);
  EXPECT_EQ((r[{"files", "agree"}].second), "no");
  EXPECT_EQ((r[{"files", "total SALES.DAT"}].second), "36.60");
  EXPECT_EQ((r[{"files", "total INVOIRPT.DAT"}].second), "35.60");
  EXPECT_EQ((r[{"files", "paid at the sale SALES.DAT"}].second), "36.60");
  EXPECT_EQ((r[{"files", "paid at the sale TENDERS.DAT"}].second), "35.60");
  EXPECT_EQ((r[{"all", "total"}]), (std::pair<std::string, std::string>{"2", "35.60"}));
  const std::string text = tilldata("day report").out;
  EXPECT_NE(text.find("THE FILES DISAGREE"), std::string::npos) << text;
  EXPECT_NE(text.find("total: INVOIRPT.DAT 35.60, HISTORY.DAT 35.60, SALES.DAT 36.60,"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("invoices:"), std::string::npos) << "the counts agree";
}

// A day of the files the stations wrote before they kept the tender file: the tender
// comes from the terms the invoice report and the history keep, the station is not
// known, and the report says so.
TEST_F(ShopDay, ADayBeforeTheTenderFileIsReportedFromTheTerms) {
  sell("1", "JQP", {kTwoBolts}, 0.6f, PostingData::sold(0, "CASH-SALE", true), "20{Enter}{Esc}");
  SharedState card = PostingData::sold(kInState, "AMERICAN-EXPRESS", true);
  card.card_type = "AMERICAN-EXPRESS";
  card.card_number = "371449635398431";
  card.card_expiry = "0527";
  sell("2", "ABC", {kThreeBolts, kDiscount}, 1.8f, card, "{Esc}");
  sell("2", "ABC", {kOneBolt}, 1.2f, PostingData::sold(kInState, "NET-30", false), "{Esc}");
  fs::remove(d.dir / "TENDERS.DAT");

  Csv r = rows_of(tilldata("day report --csv").out);
  EXPECT_EQ((r[{"sales", "Cash"}]), (std::pair<std::string, std::string>{"1", "10.60"}));
  EXPECT_EQ((r[{"sales", "AMERICAN-EXPRESS"}]),
            (std::pair<std::string, std::string>{"1", "26.80"}));
  EXPECT_EQ((r[{"sales", "On account"}]), (std::pair<std::string, std::string>{"1", "21.20"}));
  EXPECT_EQ((r[{"station", "not known"}]), (std::pair<std::string, std::string>{"3", "58.60"}));
  EXPECT_EQ((r[{"totals", "discounts"}].second), "-5.00");  // from the history's lines
  EXPECT_EQ((r[{"files", "agree"}].second), "yes");
  const std::string text = tilldata("day report").out;
  EXPECT_NE(text.find("No invoice of this day has its record in TENDERS.DAT"), std::string::npos)
      << text;
}

// Sold orders of returned goods (a negative total) are money given back, or credited: each
// is listed with the refunds of its tender, the cash one among the drawer's cash refunds;
// the day's total, the drawer and the files' agreement stay as they are. By hand:
//   1  cash sale   2 x 5.00 taxable + tax 0.60 = 10.60
//   2  cash        a return at 7.37             = -7.37
//   3  check       a return at 4.00             = -4.00
//   4  VISA-CARD   a return at 1.83             = -1.83
//   5  NET-30      a return at 3.00             = -3.00   all: 5, -5.60
TEST_F(ShopDay, ReturnedGoodsAreRefundsOfTheirTender) {
  ASSERT_EQ(tilldata("day open 01-15-24 --float 150").status, 0);
  SharedState card = PostingData::sold(kInState, "VISA-CARD", true);
  card.card_type = "VISA-CARD";
  card.card_number = "4111111111111111";
  card.card_expiry = "0527";
  // As order entry writes a return: a negative price.
  auto back = [](float price) { return Line{"BOLT", 1, -price, 3, false}; };
  sell("1", "JQP", {kTwoBolts}, 0.6f, PostingData::sold(0, "CASH-SALE", true), "20{Enter}{Esc}");
  sell("1", "JQP", {back(7.37f)}, 0, PostingData::sold(0, "CASH-SALE", true), "{Esc}");
  sell("1", "JQP", {back(4)}, 0, PostingData::sold(0, "CHECK 1234", true), "{Esc}");
  sell("1", "JQP", {back(1.83f)}, 0, card, "{Esc}");
  sell("1", "JQP", {back(3)}, 0, PostingData::sold(kInState, "NET-30", false), "{Esc}");

  const testing::CommandRun x = tilldata("day report --csv");
  Csv r = rows_of(x.out);
  const Csv want = {
      {{"sales", "Cash"}, {"1", "10.60"}},
      {{"sales", "total"}, {"1", "10.60"}},
      {{"refunds", "Cash refunds"}, {"1", "-7.37"}},
      {{"refunds", "Check refunds"}, {"1", "-4.00"}},
      {{"refunds", "VISA-CARD credits"}, {"1", "-1.83"}},
      {{"refunds", "Returns on account"}, {"1", "-3.00"}},
      {{"refunds", "total"}, {"4", "-16.20"}},
      {{"all", "total"}, {"5", "-5.60"}},
      {{"drawer", "cash sales"}, {"", "10.60"}},
      {{"drawer", "cash refunds"}, {"", "-7.37"}},
      {{"drawer", "expected"}, {"", "153.23"}},
      {{"drawer", "checks"}, {"0", "0.00"}},
      {{"files", "agree"}, {"", "yes"}},
  };
  for (const auto& [key, value] : want)
    EXPECT_EQ(r[key], value) << key.first << "," << key.second << "\n" << x.out;
  for (const auto& [key, value] : r) {
    if (key.first == "sales" || key.first == "refunds") {
      EXPECT_TRUE(want.count(key)) << key.first << "," << key.second;
    }
  }
  // The day's record counts none of them in its credits column, and the report says why.
  const std::string text = tilldata("day report").out;
  EXPECT_NE(text.find("sales of returned goods are in its paid-at-the-sale"), std::string::npos)
      << text;
}

// The printout given up before anything was posted is never printed as if it were the
// sale of its number; an invoice never made is said to be none.
TEST_F(ShopDay, OnlyAPostedInvoiceIsPrintedAgain) {
  sell("1", "JQP", {kTwoBolts}, 0.6f, PostingData::sold(0, "CASH-SALE", true), "20{Enter}{Esc}");
  d.order({kDearBolt}, 0, 0, "", "1");
  SharedState check = PostingData::sold(0, "CHECK 1234", true);
  d.state(check);
  const RunResult given_up =
      d.run("tillmain", "{Ctrl+Z}x", {{"TILL_LPT1", "|cat >/dev/null; exit 1"}});
  ASSERT_EQ(given_up.next_program, "MAINHUB") << given_up.err;

  const testing::CommandRun refused = tilldata("reprint 2 --to again.prn");
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.out.find("invoice 2 was printed at station 1"), std::string::npos)
      << refused.out;
  EXPECT_NE(refused.out.find("given up"), std::string::npos) << refused.out;
  EXPECT_FALSE(fs::exists(d.dir / "again.prn"));
  EXPECT_NE(tilldata("reprint 9").out.find("there is no invoice 9 on file"), std::string::npos);
  EXPECT_EQ(tilldata("reprint 0").status, 2);

  // Shown as text from the same copy, as `preview` shows a printer file.
  const testing::CommandRun shown = tilldata("preview --invoice 1 --totals");
  EXPECT_EQ(shown.out,
            "job 1, copy 1: invoice 1 of 01-15-24 (ORIGINAL): Taxable 10.00  Labor 0.00"
            "  Sales-Tax 0.60  Shipping 0.00  TOTAL 10.60\n")
      << shown.out;
}

// The void numbers of the day are on its X and Z reports, so that a manager can hold a
// half-printed invoice against them: those the stations logged with the business date in
// force, and a line of an earlier version (no business date) by the day of its time; a
// void after the close is marked so on the Z as it was closed.
TEST_F(ShopDay, TheDaysVoidNumbersAreListedOnItsReports) {
  sell("1", "JQP", {kTwoBolts}, 0.6f, PostingData::sold(0, "CASH-SALE", true), "20{Enter}{Esc}");
  auto give_up = [&](const std::string& when) {
    d.order({kDearBolt}, 0, 0, "", "1");
    d.state(PostingData::sold(0, "CHECK 1234", true));
    const RunResult r = d.run("tillmain", "{Ctrl+Z}x",
                              {{"TILL_LPT1", "|cat >/dev/null; exit 1"}, {"TILL_NOW", when}});
    ASSERT_EQ(r.next_program, "MAINHUB") << r.err;
  };
  give_up("01-15-2024 10:31:00");  // invoice 2
  {
    std::ofstream log(d.dir / "VOIDS.LOG", std::ios::app);
    log << "01-15-2024 11:00:00  station 2  invoice 40  printout given up at the printer\n"
        << "01-14-2024 17:00:00  station 2  invoice 39  printout given up at the printer\n"
        << "01-15-2024 09:00:00  station 3  invoice 38 of 01-14-24  printout given up at "
           "the printer\n";
  }

  const testing::CommandRun x = tilldata("day report");
  ASSERT_EQ(x.status, 0) << x.out;
  EXPECT_NE(x.out.find("VOID INVOICE NUMBERS (nothing posted under them)"), std::string::npos)
      << x.out;
  EXPECT_NE(x.out.find("  Invoice 2, Station 1, 10:31:00: printout given up at the printer\n"),
            std::string::npos)
      << x.out;
  EXPECT_NE(x.out.find("  Invoice 40, Station 2, 11:00:00: printout given up at the printer\n"),
            std::string::npos)
      << x.out;
  EXPECT_EQ(x.out.find("Invoice 39"), std::string::npos) << "a void of the day before";
  EXPECT_EQ(x.out.find("Invoice 38"), std::string::npos) << "a void of another business date";
  Csv r = rows_of(tilldata("day report --csv").out);
  EXPECT_EQ((r[{"voids", "count"}]), (std::pair<std::string, std::string>{"2", ""}));
  EXPECT_TRUE((r.count({"void", "2"}) && r.count({"void", "40"})));

  ASSERT_EQ(tilldata("day report --close").status, 0);
  give_up("01-15-2024 18:30:00");  // invoice 3, after the close
  now = "01-15-2024 18:45:00";
  const testing::CommandRun z = tilldata("day report --close");
  EXPECT_NE(z.out.find("  Invoice 40, Station 2, 11:00:00: printout given up at the printer\n"
                       "  After the close:\n"
                       "  Invoice 3, Station 1, 18:30:00: printout given up at the printer\n"),
            std::string::npos)
      << z.out;
  r = rows_of(tilldata("day report --close --csv").out);
  EXPECT_TRUE(r.count({"after close void", "3"}));
  EXPECT_EQ((r[{"voids", "count"}].first), "3");

  // A day without a void says so.
  now = "01-16-2024 08:00:00";
  ASSERT_EQ(tilldata("day open").status, 0);
  EXPECT_NE(tilldata("day report").out.find("VOID INVOICE NUMBERS: NONE"), std::string::npos);
}

// A reprint that does not print says why once: what the print command did, in one line.
TEST_F(ShopDay, AReprintThatDoesNotPrintSaysWhyOnce) {
  sell("1", "JQP", {kTwoBolts}, 0.6f, PostingData::sold(0, "CASH-SALE", true), "20{Enter}{Esc}");
  const testing::CommandRun r = tilldata("reprint 1 --to LPT1:", "TILL_LPT1='|true'");
  EXPECT_EQ(r.status, 1);
  const std::string said = "ended without taking the job: 0 of ";
  const size_t at = r.out.find(said);
  ASSERT_NE(at, std::string::npos) << r.out;
  EXPECT_EQ(r.out.find(said, at + 1), std::string::npos) << r.out;
  const std::string log = slurp(d.dir / "PRINTER.LOG");
  EXPECT_EQ(log.find(said, log.find(said) + 1), std::string::npos) << log;
}

// A close waits as long as the tool waits for any record a station holds (--wait), and
// then refuses without closing the day.
TEST_F(ShopDay, ACloseWaitsForASalePostingOnlyAsLongAsTheToolWaits) {
  sell("1", "JQP", {kTwoBolts}, 0.6f, PostingData::sold(0, "CASH-SALE", true), "20{Enter}{Esc}");
  {
    const std::unique_ptr<RecordFile> sales = d.records("SALES.DAT", 128);
    const RecordLock posting(*sales, 1);
    const testing::CommandRun z = tilldata("--wait 0 day report --close");
    EXPECT_EQ(z.status, 1) << z.out;
    EXPECT_NE(z.out.find("SALES.DAT record 1 is in use at a station; nothing was written"),
              std::string::npos)
        << z.out;
  }
  EXPECT_EQ(tilldata("day report").out.find("closed"), std::string::npos) << "the day is open";
  EXPECT_EQ(tilldata("--wait 0 day report --close").status, 0);
}

// A port that is no port is said so, before anything is done: never a file named after
// it, and never a day closed whose Z then does not print.
TEST_F(ShopDay, APrinterPortMistypedIsRefused) {
  sell("1", "JQP", {kTwoBolts}, 0.6f, PostingData::sold(0, "CASH-SALE", true), "20{Enter}{Esc}");
  const testing::CommandRun z = tilldata("day report --close --print LPT9:");
  EXPECT_EQ(z.status, 2) << z.out;
  EXPECT_NE(z.out.find("--print takes a printer port (LPT1: to LPT3:, COM1: to COM4:), not "
                       "'LPT9:'"),
            std::string::npos)
      << z.out;
  EXPECT_EQ(tilldata("day report").out.find("closed"), std::string::npos) << "the day is open";
  const testing::CommandRun reprint = tilldata("reprint 1 --to LPT4:");
  EXPECT_EQ(reprint.status, 1);
  EXPECT_NE(reprint.out.find("'LPT4:' is not a printer port"), std::string::npos) << reprint.out;
  EXPECT_FALSE(fs::exists(d.dir / "LPT9:"));
  EXPECT_FALSE(fs::exists(d.dir / "LPT4:"));
  // A file is still a file.
  EXPECT_EQ(tilldata("reprint 1 --to again.prn").status, 0);
}

// A card sale whose station stopped while it printed is completed by the next start,
// whose warning says how to print it again; the copy the station kept before it sent the
// job is there for it.
TEST_F(ShopDay, APrintoutThatMayBeMissingCanBePrintedAgain) {
  SharedState card = PostingData::sold(0, "VISA-CARD", true);
  card.card_type = "VISA-CARD";
  card.card_number = "4111111111111111";
  card.card_expiry = "0527";
  d.order({kTwoBolts}, 0.6f, 0, "", "1");
  d.state(card);
  const RunResult killed = d.run("tillmain", "", {{"TILL_LPT1", "|kill -9 $PPID"}});
  ASSERT_NE(killed.status, 0);
  SharedState front;
  front.station_id = "1";
  d.state(front);
  const RunResult next = d.run("tillmain", "");
  EXPECT_EQ(next.screen.cells(14, 14, 60), "Warning! Invoice 1 Posted, Its Station Stopped.");
  EXPECT_EQ(next.screen.cells(16, 14, 71),
            "Print It Again: tilldata reprint 1, or R at the Main Menu.");
  const testing::CommandRun reprint = tilldata("reprint 1 --to again.prn");
  ASSERT_EQ(reprint.status, 0) << reprint.out;
  EXPECT_NE(slurp(d.dir / "again.prn").find("(ORIGINAL)"), std::string::npos);
}

// The main menu offers to open today's day when the date in force is behind, and prints a
// posted invoice again on the invoice printer.
TEST_F(ShopDay, TheMainMenuOpensTodayAndReprints) {
  const std::string printed = sell("1", "JQP", {kTwoBolts}, 0.6f,
                                   PostingData::sold(0, "CASH-SALE", true), "20{Enter}{Esc}");
  SharedState front;
  front.station_id = "1";
  d.state(front);
  const std::map<std::string, std::string> tomorrow = {{"TILL_NOW", "01-16-2024 08:00:00"},
                                                       {"TILL_LPT1", printer("9")}};
  RunResult r = d.run("mainhub", "", tomorrow);
  EXPECT_EQ(r.screen.cells(4, 6, 72),
            "Warning! The Business Date Is 01-15-24, the Calendar Says 01-16-24.");
  EXPECT_EQ(r.screen.cells(20, 6, 49), "Open Today's Business Day, 01-16-24? (Y/N) N");
  // N keeps the date; Y opens the day.
  r = d.run("mainhub", "NQ", tomorrow);
  EXPECT_EQ(slurp(d.dir / "#PGM.DAT").substr(0, 8), "01-15-24");
  r = d.run("mainhub", "YQ", tomorrow);
  EXPECT_EQ(slurp(d.dir / "#PGM.DAT").substr(0, 8), "01-16-24");
  EXPECT_EQ(r.screen.cells(4, 6, 45), "Business Date 01-16-24, January 16, 2024");

  r = d.run("mainhub", "R1{Enter}R7{Enter}", tomorrow);
  EXPECT_EQ(slurp(printer("9")), printed.substr(0, printed.size() - 2));
  EXPECT_EQ(r.screen.cells(21, 6, 35), "There Is No Invoice 7 on File.");
}

// The business date and its words move together whichever way it is set; a date before
// the one in force needs --back.
TEST_F(ShopDay, BothDateFieldsMoveTogether) {
  auto record_1 = [&] { return slurp(d.dir / "#PGM.DAT").substr(0, 31); };
  testing::CommandRun set = tilldata("config set business_date 01-20-24");
  EXPECT_EQ(set.out, "date_banner=January 20, 2024\n");
  EXPECT_EQ(record_1(), "01-20-24     January 20, 2024  ");

  const testing::CommandRun back = tilldata("day open 01-19-24 --float 100");
  EXPECT_EQ(back.status, 1);
  EXPECT_NE(back.out.find("the business date in force is 01-20-24; 01-19-24 is before it. To go "
                          "back to it say --back"),
            std::string::npos)
      << back.out;
  EXPECT_EQ(record_1(), "01-20-24     January 20, 2024  ");
  EXPECT_FALSE(fs::exists(d.dir / "DAYBOOK.DAT"));
  EXPECT_EQ(tilldata("day open 2024-01-19 --back").status, 0);
  EXPECT_EQ(record_1(), "01-19-24     January 19, 2024  ");
  for (const char* bad : {"day open 01-32-24", "day open --float 12.345", "day open --float -5",
                          "day report --operator JMD", "day report --csv --json"})
    EXPECT_EQ(tilldata(bad).status, 2) << bad;
}

// On the laser printer the report is PCL on letter paper, as many pages as it needs,
// each with its heading and page number.
TEST_F(ShopDay, TheZReportPrintsAsPagesOfPcl) {
  // Twenty-six operators make the report longer than a page.
  for (int i = 0; i < 26; ++i)
    sell("1", "O" + std::string(1, char('A' + i)), {kCheapBolt}, 0,
         PostingData::sold(0, "CASH-SALE", true), "5{Enter}{Esc}");
  const testing::CommandRun printed =
      tilldata("day report --close --counted 130 --print LPT1:", "TILL_LPT1=z.prn");
  ASSERT_EQ(printed.status, 0) << printed.out;
  EXPECT_EQ(printed.out, "Z report of 01-15-24 printed on LPT1: z.prn\n");
  const std::string pcl = slurp(d.dir / "z.prn");
  // Reset, letter, upright, 6 lines an inch, Roman-8, fixed 12 pitch, half an inch in.
  const std::string setup =
      "\x1b"
      "E"
      "\x1b&l2A"
      "\x1b&l0O"
      "\x1b&l6D"
      "\x1b(8U"
      "\x1b(s0p12h0s0b4099T"
      "\x1b&a6L";
  ASSERT_TRUE(pcl.starts_with(setup));
  ASSERT_TRUE(
      pcl.ends_with("\r\n\x1b"
                    "E"));
  const size_t second = pcl.find('\f');
  ASSERT_NE(second, std::string::npos);
  EXPECT_EQ(pcl.find('\f', second + 1), std::string::npos) << "two pages";
  const std::string page_1 = pcl.substr(setup.size(), second - setup.size());
  const std::string page_2 = pcl.substr(second + 1);
  for (const std::string& page : {page_1, page_2}) {
    size_t lines = 0;
    for (size_t at = page.find("\r\n"); at != std::string::npos; at = page.find("\r\n", at + 2))
      ++lines;
    EXPECT_LE(lines, 60u);
    EXPECT_TRUE(page.starts_with("TEST PARTS CO")) << page.substr(0, 80);
  }
  EXPECT_NE(page_1.find("Page 1 of 2\r\n"), std::string::npos);
  EXPECT_NE(page_2.find("Page 2 of 2\r\n"), std::string::npos);
  EXPECT_NE(page_1.find("  Cash                                                26        130.00"),
            std::string::npos)
      << page_1;
  // Labels in columns 3-48, counts end at column 56, amounts at 70.
  EXPECT_NE(pcl.find("\r\n  Over or short" + std::string(51, ' ') + "0.00\r\n"), std::string::npos);
}

}  // namespace
}  // namespace till::posting_flow
