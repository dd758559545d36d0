// The books exported by the data tool and read back: two sales rung up at the station,
// then every export compared with the records it came from (amounts to the cent, ISO
// dates); the JSON form holds the same rows; a range of dates keeps just its days, with
// two-digit years read on both sides of 2000.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "flow/posting_fixture.h"
#include "support/command_run.h"

namespace till::posting_flow {
namespace {

using ToolRun = till::testing::CommandRun;

using Table = std::vector<std::vector<std::string>>;

// RFC 4180 rows: quoted cells may hold commas and doubled quotes.
Table parse_csv(const std::string& text) {
  Table rows(1);
  std::string cell;
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        cell += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        cell += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      rows.back().push_back(cell);
      cell.clear();
    } else if (c == '\n') {
      rows.back().push_back(cell);
      cell.clear();
      rows.emplace_back();
    } else {
      cell += c;
    }
  }
  rows.pop_back();  // after the last line end
  return rows;
}

class ExportBooks : public ::testing::Test {
 protected:
  ToolRun tilldata(const std::string& args) {
    return till::testing::run_command(std::string(TILL_BIN_DIR) + "/tilldata --data " +
                                      data.dir.string() + " " + args + " 2>&1");
  }
  // The export as rows, the header row first; each row has the header's cells.
  Table exported(const std::string& what) {
    const ToolRun r = tilldata("export " + what);
    EXPECT_EQ(r.status, 0) << r.out;
    Table t = parse_csv(r.out);
    for (const auto& row : t) EXPECT_EQ(row.size(), t[0].size()) << what;
    return t;
  }
  // The cell of `column` in row `n` (from 1, after the header).
  static std::string cell(const Table& t, size_t n, const std::string& column) {
    for (size_t i = 0; i < t[0].size(); ++i)
      if (t[0][i] == column) return t.at(n).at(i);
    ADD_FAILURE() << "no column " << column;
    return {};
  }
  // An amount of the export is the stored amount to the cent, written with two places.
  static void same_money(const std::string& text, double stored, const std::string& what) {
    ASSERT_EQ(text.size() > 3 ? text[text.size() - 3] : ' ', '.') << what << ": " << text;
    EXPECT_NEAR(std::stod(text), stored, 0.005) << what;
  }
  PostingData data;
};

TEST_F(ExportBooks, EveryRecordComesBackWithItsAmountsAndDates) {
  data.part("BOLT", 10);
  data.journal_on();
  // Invoice 1: cash, 2 bolts at 5.00 taxable and an hour of labour at 40.00, tax 0.60.
  data.order({{"BOLT", 2, 5, 3, true}, {"LABOR", 1, 40, 0, false, true}}, 0.6f);
  ASSERT_EQ(data.sell(PostingData::sold(0, "CASH-SALE", true), "60{Enter}{Esc}").next_program,
            "TILLMAIN");
  // Invoice 2: on account for customer 1004, one bolt at 5.00, tax 0.30.
  data.order({{"BOLT", 1, 5, 3, true}}, 0.3f);
  ASSERT_EQ(data.sell(PostingData::sold(kInState, "NET-30", false), "{Esc}").next_program,
            "TILLMAIN");

  const Table invoices = exported("invoices");
  ASSERT_EQ(invoices.size(), 3u);
  struct Want {
    const char* number;
    const char* customer;
    const char* total;
    const char* taxable;
    const char* tax;
    const char* labor;
  };
  const Want want[] = {{"1", "999", "50.60", "10.00", "0.60", "40.00"},
                       {"2", "1004", "5.30", "5.00", "0.30", "0.00"}};  // record 5
  for (size_t n = 1; n <= 2; ++n) {
    const Want& w = want[n - 1];
    EXPECT_EQ(cell(invoices, n, "invoice_number"), w.number);
    EXPECT_EQ(cell(invoices, n, "date"), "2024-01-15");
    EXPECT_EQ(cell(invoices, n, "customer_number"), w.customer);
    EXPECT_EQ(cell(invoices, n, "total"), w.total);
    EXPECT_EQ(cell(invoices, n, "taxable_amount"), w.taxable);
    EXPECT_EQ(cell(invoices, n, "sales_tax"), w.tax);
    EXPECT_EQ(cell(invoices, n, "labor"), w.labor);
    const auto r = data.rec<InvoiceReportRecord>("INVOIRPT.DAT", int64_t(n) + 1);
    same_money(cell(invoices, n, "cost_of_goods"), r.cost_total(), "cost");
    same_money(cell(invoices, n, "merchandise"), r.merchandise_amount(), "merchandise");
    EXPECT_EQ(cell(invoices, n, "terms"), rtrim(r.terms()));
  }

  // History: the lines and a summary per invoice, in file order.
  const Table history = exported("history");
  const int64_t history_next = read_next_record(data.rec<HistoryHeader>("HISTORY.DAT", 1).raw,
                                                HistoryHeader::F::next_record);
  ASSERT_EQ(history.size(), size_t(history_next - 1));
  for (size_t n = 1; n < history.size(); ++n) {
    const auto r = data.rec<HistoryRecord>("HISTORY.DAT", int64_t(n) + 1);
    EXPECT_EQ(cell(history, n, "invoice_number"), std::to_string(r.invoice_number()));
    EXPECT_EQ(cell(history, n, "record"), r.is_summary() ? "summary" : "line");
    if (r.is_summary()) {
      same_money(cell(history, n, "invoice_total"), r.invoice_total(), "history total");
    } else {
      EXPECT_EQ(cell(history, n, "part_number"), rtrim(r.part_number()));
      same_money(cell(history, n, "unit_price"), r.unit_price(), "price");
    }
  }
  EXPECT_EQ(cell(history, 1, "amount"), "10.00");  // 2 bolts at 5.00

  // The day: both invoices, one paid at the sale and one on account.
  const Table daily = exported("daily");
  ASSERT_EQ(daily.size(), 2u);
  EXPECT_EQ(cell(daily, 1, "date"), "2024-01-15");
  EXPECT_EQ(cell(daily, 1, "invoices"), "2");
  EXPECT_EQ(cell(daily, 1, "paid_at_sale"), "50.60");
  EXPECT_EQ(cell(daily, 1, "on_account"), "5.30");
  EXPECT_EQ(cell(daily, 1, "sales_tax"), "0.90");

  // The journal balances, invoice by invoice, and each entry is its record.
  const Table journal = exported("journal");
  const int64_t journal_next = read_next_record(data.rec<JournalHeader>("JOURNAL.DAT", 1).raw,
                                                JournalHeader::F::next_record);
  ASSERT_EQ(journal.size(), size_t(journal_next - 1));
  ASSERT_GT(journal.size(), 2u);
  double balance[3] = {0, 0, 0};
  for (size_t n = 1; n < journal.size(); ++n) {
    const auto r = data.rec<JournalRecord>("JOURNAL.DAT", int64_t(n) + 1);
    EXPECT_EQ(cell(journal, n, "account"), rtrim(r.account_number()));
    EXPECT_EQ(cell(journal, n, "date"), "2024-01-15");
    same_money(cell(journal, n, "debit"), std::stod(r.debit_text()), "debit");
    same_money(cell(journal, n, "credit"), std::stod(r.credit_text()), "credit");
    const int invoice = std::stoi(cell(journal, n, "invoice_number"));
    ASSERT_TRUE(invoice == 1 || invoice == 2);
    balance[invoice] +=
        std::stod(cell(journal, n, "debit")) - std::stod(cell(journal, n, "credit"));
  }
  EXPECT_NEAR(balance[1], 0, 0.001);
  EXPECT_NEAR(balance[2], 0, 0.001);

  // Receivables: the sale on account.
  const Table aging = exported("aging");
  ASSERT_GE(aging.size(), 2u);
  EXPECT_EQ(cell(aging, aging.size() - 1, "invoice_number"), "2");
  EXPECT_EQ(cell(aging, aging.size() - 1, "amount"), "5.30");
  EXPECT_EQ(cell(aging, aging.size() - 1, "paid_date"), "");

  // JSON: the same rows, numbers as numbers, to a file named on the command line.
  const ToolRun json = tilldata("export invoices --json " + (data.dir / "inv.json").string());
  ASSERT_EQ(json.status, 0) << json.out;
  EXPECT_NE(json.out.find("exported 2 rows of INVOIRPT.DAT"), std::string::npos) << json.out;
  const std::string text = slurp(data.dir / "inv.json");
  EXPECT_EQ(text.front(), '[');
  EXPECT_NE(text.find("{\"invoice_number\":1,\"date\":\"2024-01-15\",\"customer_number\":999,"
                      "\"salesperson\":\"JQP\",\"terms\":\"CASH-SAL\",\"total\":50.60,"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\"invoice_number\":2,"), std::string::npos) << text;
}

TEST_F(ExportBooks, AHistoryLinesAmountIsWhatItsInvoiceCharged) {
  data.part("BOLT", 10);
  // Invoice 1: 2 bolts at 5.00, labour of a fixed 50.00 (quantity 0), a bolt returned,
  // a discount of 3.00. Invoice 2: its credit memo, which takes every line back.
  data.order({{"BOLT", 2, 5, 3, true},
              {"LABOR", 0, 50, 0, false, true},
              {"BOLT", 1, -5, 3, true},
              {"DISCOUNT", -1, -3, 0, false}},
             0.12f);
  ASSERT_EQ(data.sell(PostingData::sold(kInState, "NET-30", false), "{Esc}").next_program,
            "TILLMAIN");
  data.state(station_flow::credit_memo_state("1"));
  ASSERT_EQ(data.run("tillmain", "1{Enter}Y{Enter}{Enter}{Esc}").next_program, "WICKET");

  const Table history = exported("history");
  std::vector<std::string> sale, credit;
  for (size_t n = 1; n < history.size(); ++n) {
    if (cell(history, n, "record") != "line") continue;
    (cell(history, n, "invoice_number") == "1" ? sale : credit)
        .push_back(cell(history, n, "amount"));
  }
  EXPECT_EQ(sale, (std::vector<std::string>{"10.00", "50.00", "-5.00", "-3.00"}));
  EXPECT_EQ(credit, (std::vector<std::string>{"-10.00", "-50.00", "5.00", "3.00"}));
}

TEST_F(ExportBooks, DatesAreIsoDatesAndARangeKeepsItsDays) {
  // Invoice report records of five days, the last without a date, across 2000.
  auto rpt = data.records("INVOIRPT.DAT", 128);
  const char* dates[] = {"12-31-99", "01-01-00", "12-22-26", "01-02-27", "        "};
  for (int i = 0; i < 5; ++i) {
    InvoiceReportRecord r;
    r.raw.fill(' ');
    r.set_invoice_number(int16_t(i + 1));
    r.set_invoice_date(dates[i]);
    r.set_invoice_total(float(i) + 0.5f);
    rpt->write(i + 2, r.bytes());
  }
  InvoiceReportHeader h;
  h.raw.fill(' ');
  put_int16(h.raw, 0, 7);
  rpt->write(1, h.bytes());

  const Table all = exported("invoices");
  ASSERT_EQ(all.size(), 6u);
  const char* iso[] = {"1999-12-31", "2000-01-01", "2026-12-22", "2027-01-02", ""};
  for (size_t n = 1; n <= 5; ++n) EXPECT_EQ(cell(all, n, "date"), iso[n - 1]);
  EXPECT_EQ(cell(all, 5, "total"), "4.50");

  struct Range {
    const char* args;
    std::vector<std::string> numbers;
  };
  const Range ranges[] = {
      {"--from 2026-12-22 --to 2027-01-02", {"3", "4"}},
      {"--from 2000-01-01", {"2", "3", "4"}},
      {"--to 1999-12-31", {"1"}},
      {"--from 2027-01-03", {}},
  };
  for (const Range& r : ranges) {
    const Table t = exported("invoices " + std::string(r.args));
    std::vector<std::string> got;
    for (size_t n = 1; n < t.size(); ++n) got.push_back(cell(t, n, "invoice_number"));
    EXPECT_EQ(got, r.numbers) << r.args;
  }
  for (const char* bad : {"invoices --from 12-22-26", "invoices --from 2027-01-02 --to 2026-12-01",
                          "ledger", "invoices --frob"}) {
    EXPECT_EQ(tilldata(std::string("export ") + bad).status, 2) << bad;
  }
}

}  // namespace
}  // namespace till::posting_flow
