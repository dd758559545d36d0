// A shop's day at two stations, played through the real programs: the day opened with a
// float, six sales of every kind (cash, check, card, on account, a cash refund, a credit
// memo on account), the X report, the Z report with a counted amount, a sale after the
// close, the Z again, and a reprint. Every figure of the report is held against sums
// worked out here by hand from the sales this test made.
#include <gtest/gtest.h>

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
  std::string sell(const std::string& station, const std::string& op, const std::vector<Line>& lines,
                   float tax, SharedState s, const std::string& keys) {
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
    SharedState s;
    s.station_id = station;
    s.salesperson_code = op;
    s.caller_id = "TURNPIKE";
    s.return_program = "WICKET";
    d.state(s);
    const RunResult r = d.run("tillmain", std::to_string(credited) + "{Enter}Y" + payment_keys + "{Esc}",
                              {{"TILL_LPT1", printer(station)}});
    EXPECT_EQ(r.next_program, "WICKET") << r.err;
  }
  static std::string slurp_or_empty(const std::string& path) {
    return fs::exists(path) ? slurp(path) : std::string();
  }

  testing::CommandRun tilldata(const std::string& args) {
    return testing::run_command("cd " + d.dir.string() + " && TILL_DATA=. TILL_NOW='" + now +
                                "' " + TILL_BIN_DIR + "/tilldata " + args + " 2>&1");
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
  r = rows_of(tilldata("day report --close --csv").out);
  EXPECT_EQ((r[{"all", "total"}]), (std::pair<std::string, std::string>{"6", "51.80"}));
  EXPECT_EQ((r[{"drawer", "counted"}]), (std::pair<std::string, std::string>{"", "148.00"}));
  EXPECT_EQ((r[{"after close sales", "Cash"}]), (std::pair<std::string, std::string>{"1", "5.00"}));
  EXPECT_EQ((r[{"files", "invoices INVOIRPT.DAT"}]), (std::pair<std::string, std::string>{"", "7"}));

  // The reprint is the job the printer had when the sale was made (the reset that
  // followed it, a job of its own, aside).
  ASSERT_TRUE(card_printed.ends_with("\x1b" "E"));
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

}  // namespace
}  // namespace till::posting_flow
