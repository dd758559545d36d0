// The books of a posted sale: for every kind of sale the journal's debits equal its
// credits, and the day's category totals (taxable, without tax in or out of the state,
// labour, sublet, freight, tax) add up to the invoice total, each agreeing with the
// journal entry of its category.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "basic/numtext.h"
#include "flow/posting_fixture.h"

namespace till::posting_flow {
namespace {

const Line kBolts{"BOLT", 2, 5, 3, true};
const Line kLabour{"LABOR", 1, 40, 0, false, true};
const Line kSublet{"SUBLET", 1, 25, 0, false, false, false, "", "MACHINE SHOP", true};
const Line kWasher{"WASHER", 4, 1, 0.5f, false};  // a stock line without the taxable mark
const Line kFreight{"FREIGHT", 1, 7.5f, 0, false, false, true};
// A discount as order entry stores it: quantity -1, the amount as a negative price.
Line discount(float amount) {
  return {"DISCOUNT", -1, -amount, 0, false};
}

struct Sale {
  const char* name;
  std::vector<Line> lines;
  float tax = 0;
  float shipping = 0;
  int customer = 0;
  std::string terms = "CASH-SALE";
  bool paid = true;
  std::string keys = "{Esc}";
  bool credit_flag = false;
  std::string label;
  std::string card;
};

struct Books {
  double debits = 0, credits = 0;
  std::map<std::string, double> by_description;  // credits less debits
};

Books books(PostingData& d) {
  Books b;
  for (const JournalLine& j : journal(d)) {
    b.debits += val(j.debit);
    b.credits += val(j.credit);
    b.by_description[j.description] += val(j.credit) - val(j.debit);
  }
  return b;
}

TEST(PostingBooks, EveryKindOfSaleBalancesAndItsCategoriesMakeTheTotal) {
  const std::vector<Sale> sales = {
      {"cash sale with tax and labour", {kBolts, kLabour}, 0.6f, 0, 0, "CASH-SALE", true,
       "60{Enter}{Esc}"},
      {"account in state without tax, labour", {kBolts, kLabour}, 0, 0, kInState, "NET-30", false},
      {"out of state without tax, labour and sublet", {kBolts, kLabour, kSublet}, 0, 0, kOutState,
       "NET-30", false},
      {"card with tax, freight line and shipping", {kBolts, kFreight}, 0.6f, 7.5f, kOutState,
       "VISA-CARD", true, "{Esc}", false, "", "VISA-CARD"},
      {"shipping without a freight line", {kBolts}, 0.6f, 7.5f, kInState, "NET-30", false},
      {"a freight line without shipping", {kBolts, kFreight}, 0.6f, 0, kInState, "NET-30", false},
      {"two discounts with tax", {{"BOLT", 1, 100, 60, true}, discount(5), discount(3)}, 6, 0,
       kInState, "NET-30", false},
      {"discount without tax", {kBolts, discount(2)}, 0, 0, kOutState, "NET-30", false},
      {"stock without the taxable mark, with tax", {kBolts, kWasher}, 0.6f, 0, kInState, "NET-30",
       false},
      {"stock without the taxable mark, no tax", {kBolts, kWasher, kLabour}, 0, 0, kOutState,
       "NET-30", false},
      {"refund", {{"BOLT", 1, -5, 3, false}}, 0, 0, kInState, "CASH-SALE", false, "{Esc}", false,
       "<CASH-REFUND>"},
      {"credit invoice from order entry", {kBolts, kLabour}, 0.6f, 0, kInState, "NET-30", false,
       "{Esc}", true, "<CREDIT-MEMO>"},
  };
  for (const Sale& k : sales) {
    SCOPED_TRACE(k.name);
    PostingData d;
    d.part("BOLT", 10);
    d.part("WASHER", 10);
    d.journal_on();
    d.order(k.lines, k.tax, k.shipping);
    SharedState s = PostingData::sold(k.customer, k.terms, k.paid);
    s.credit_invoice = k.credit_flag;
    s.credit_label = k.label;
    s.card_type = k.card;
    if (!k.card.empty()) {
      s.card_number = "4111111111111111";
      s.card_expiry = "0527";
    }
    RunResult r = d.sell(s, k.keys);
    ASSERT_EQ(r.next_program, "TILLMAIN") << r.err;

    const double total = d.rec<InvoiceReportRecord>("INVOIRPT.DAT", 2).invoice_total();
    const Books b = books(d);
    EXPECT_NEAR(b.debits, b.credits, 0.005);
    EXPECT_NEAR(b.by_description.at("GROSS SALE"), -total, 0.005);

    const DailySalesRecord day = d.rec<DailySalesRecord>("SALES.DAT", 2);
    const double categories[] = {day.taxable_sales(), day.instate_nontaxable(),
                                 day.outstate_sales(), day.labor_sales(),
                                 day.sublet_labor_sales(), day.freight_sales(),
                                 day.tax_collected()};
    double sum = 0;
    for (double v : categories) sum += v;
    if (k.credit_flag) {
      // A credit moves only the cash, charge and credit totals of the day.
      EXPECT_EQ(sum, 0);
      EXPECT_NEAR(day.credit_total(), total, 0.005);
      continue;
    }
    EXPECT_NEAR(sum, total, 0.005);
    auto journal_of = [&](const char* description) {
      const auto at = b.by_description.find(description);
      return at == b.by_description.end() ? 0.0 : at->second;
    };
    EXPECT_NEAR(journal_of("SALES-TAXABLE"), day.taxable_sales(), 0.005);
    EXPECT_NEAR(journal_of("SALES-RESALE"), day.instate_nontaxable(), 0.005);
    EXPECT_NEAR(journal_of("SALES-OUT OF STATE"), day.outstate_sales(), 0.005);
    EXPECT_NEAR(journal_of("LABOR"), day.labor_sales(), 0.005);
    EXPECT_NEAR(journal_of("SUB-LABOR"), day.sublet_labor_sales(), 0.005);
    EXPECT_NEAR(journal_of("FREIGHT-OUT"), day.freight_sales(), 0.005);
    EXPECT_NEAR(journal_of("SALES TAX"), day.tax_collected(), 0.005);
  }
}

TEST(PostingBooks, LabourWithoutTaxIsCreditedOnceAndTheGoodsStayInState) {
  // Two bolts at 5.00 and an hour at 40.00 without tax: the goods 10 in state, the
  // labour 40, the cost 6 against the inventory.
  PostingData d;
  d.part("BOLT", 10);
  d.journal_on();
  d.order({kBolts, kLabour}, 0);
  ASSERT_EQ(d.sell(PostingData::sold(kInState, "NET-30", false), "{Esc}").next_program,
            "TILLMAIN");
  const std::vector<JournalLine> expected = {{"1100", "GROSS SALE", " 50", " 0"},
                                             {"4010", "SALES-RESALE", " 0", " 10"},
                                             {"4200", "LABOR", " 0", " 40"},
                                             {"5000", "COST-OF-GOODS", " 6", " 0"},
                                             {"1300", "INVENTORY", " 0", " 6"}};
  EXPECT_EQ(journal(d), expected);
  const DailySalesRecord day = d.rec<DailySalesRecord>("SALES.DAT", 2);
  EXPECT_EQ(day.instate_nontaxable(), 10);
  EXPECT_EQ(day.labor_sales(), 40);
  EXPECT_EQ(day.taxable_sales(), 0);
}

// The day's categories in one list (taxable, in state, out of state, labour, sublet,
// freight, tax).
std::vector<double> categories(const DailySalesRecord& d) {
  return {d.taxable_sales(),      d.instate_nontaxable(), d.outstate_sales(), d.labor_sales(),
          d.sublet_labor_sales(), d.freight_sales(),      d.tax_collected()};
}

// Goods 50.00 (taxable), 1.5 hours of labour at 40.00 and 30.00 of sublet labour, tax
// 3.50: an invoice of 143.50 to the in-state customer, on account.
const std::vector<Line> kWorkshopInvoice = {
    {"BOLT", 10, 5, 3, true},
    {"LABOR", 1.5f, 40, 0, false, true, false, "", "LABOR SERVICE"},
    {"SUBLET", 1, 30, 0, false, false, false, "", "MACHINE SHOP", true}};

class CreditMemoBooks : public ::testing::Test {
 protected:
  CreditMemoBooks() {
    // Parts named like the labour and sublet codes: no sale may touch their stock.
    data.part("BOLT", 20);
    data.part("LABOR", 5);
    data.part("SUBLET", 5);
    data.journal_on();
  }
  // Invoice 1 as sold, on account.
  void sell(const std::vector<Line>& lines, float tax, float shipping = 0) {
    data.order(lines, tax, shipping);
    ASSERT_EQ(data.sell(PostingData::sold(kInState, "NET-30", false), "{Esc}").next_program,
              "TILLMAIN");
    after_sale = data.rec<DailySalesRecord>("SALES.DAT", 2);
  }
  // The credit memo of invoice 1 (invoice 2), on the invoice's own terms.
  void credit() {
    SharedState s;
    s.station_id = "1";
    s.caller_id = "TURNPIKE";
    s.return_program = "WICKET";
    data.state(s);
    RunResult r = data.run("tillmain", "1{Enter}Y{Enter}{Enter}{Esc}");
    ASSERT_EQ(r.next_program, "WICKET") << r.err;
    memo_printed = data.printed().substr(sale_printed.size());
  }
  HistoryRecord memo_summary() {
    const int64_t next = read_next_record(data.rec<HistoryHeader>("HISTORY.DAT", 1).raw,
                                          HistoryHeader::F::next_record);
    return data.rec<HistoryRecord>("HISTORY.DAT", next - 1);
  }

  PostingData data;
  DailySalesRecord after_sale;
  std::string sale_printed, memo_printed;
};

// Total picture: 12 columns, two decimals.
std::string total_text(const std::string& label, const std::string& amount) {
  return label + std::string(12 - amount.size(), ' ') + amount;
}

TEST_F(CreditMemoBooks, LabourAndSubletLinesAreCreditedAsTheInvoiceHadThem) {
  sell(kWorkshopInvoice, 3.5f);
  sale_printed = data.printed();
  ASSERT_NE(sale_printed.find(total_text("TOTAL  ", "143.50")), std::string::npos);
  credit();

  // Every printed total is the original's turned round; the labour line keeps its hours.
  for (const auto& [label, amount] :
       {std::pair{"  Taxable  ", "-50.00"}, {"    Labor  ", "-90.00"}, {"Sales-Tax  ", "-3.50"},
        {"TOTAL  ", "-143.50"}}) {
    EXPECT_NE(memo_printed.find(total_text(label, amount)), std::string::npos) << label;
  }
  EXPECT_NE(memo_printed.find("    -1.50   Hour(s)"), std::string::npos);
  EXPECT_NE(memo_printed.find("    -1.00   Hour(s)"), std::string::npos);  // the sublet

  // Sale and memo together leave every category of the day, and every account of the
  // journal, at 0; the memo's labour goes back to the labour account.
  for (double v : categories(data.rec<DailySalesRecord>("SALES.DAT", 2))) EXPECT_NEAR(v, 0, 0.005);
  std::map<std::string, double> net;
  for (const JournalLine& j : journal(data, ""))
    net[j.description] += val(j.credit) - val(j.debit);
  EXPECT_NEAR(net.at("LABOR"), 0, 0.005);
  for (const auto& [description, amount] : net) EXPECT_NEAR(amount, 0, 0.005) << description;
  EXPECT_EQ(net.count("SALES-TAXABLE"), 1u);

  const HistoryRecord memo = memo_summary();
  EXPECT_FLOAT_EQ(memo.invoice_total(), -143.5f);
  EXPECT_FLOAT_EQ(memo.labor_total(), -60);
  EXPECT_FLOAT_EQ(memo.sublet_total(), -30);
  // The goods are back on the shelf; the labour and sublet codes were never touched.
  EXPECT_EQ(data.part_record("BOLT").stock_count_a(), 20);
  EXPECT_EQ(data.part_record("LABOR").stock_count_a(), 5);
  EXPECT_EQ(data.part_record("SUBLET").stock_count_a(), 5);
}

TEST_F(CreditMemoBooks, FixedAmountLabourAndSubletAreTakenBackToo) {
  // Labour and sublet of a fixed amount (quantity 0, the amount as the price): 10.00 of
  // goods, 50.00 and 30.00, tax 0.60: 90.60.
  sell({kBolts, {"LABOR", 0, 50, 0, false, true, false, "", "DIAGNOSIS"},
        {"SUBLET", 0, 30, 0, false, false, false, "", "TOWING", true}},
       0.6f);
  sale_printed = data.printed();
  ASSERT_NE(sale_printed.find(total_text("TOTAL  ", "90.60")), std::string::npos);
  credit();
  EXPECT_NE(memo_printed.find(total_text("    Labor  ", "-80.00")), std::string::npos);
  EXPECT_NE(memo_printed.find(total_text("TOTAL  ", "-90.60")), std::string::npos);
  EXPECT_FLOAT_EQ(memo_summary().invoice_total(), -90.6f);
  for (double v : categories(data.rec<DailySalesRecord>("SALES.DAT", 2))) EXPECT_NEAR(v, 0, 0.005);
  std::map<std::string, double> net;
  for (const JournalLine& j : journal(data, ""))
    net[j.description] += val(j.credit) - val(j.debit);
  for (const auto& [description, amount] : net) EXPECT_NEAR(amount, 0, 0.005) << description;
}

TEST_F(CreditMemoBooks, ShippingWithoutAFreightLineIsCreditedToo) {
  // 31.80 of goods and 7.50 of shipping, no tax: 39.30.
  sell({{"BOLT", 6, 5.3f, 3, true}}, 0, 7.5f);
  sale_printed = data.printed();
  credit();
  EXPECT_FLOAT_EQ(memo_summary().invoice_total(), -39.3f);
  EXPECT_NE(memo_printed.find(total_text("TOTAL  ", "-39.30")), std::string::npos);
  for (double v : categories(data.rec<DailySalesRecord>("SALES.DAT", 2))) EXPECT_NEAR(v, 0, 0.005);
}

TEST_F(CreditMemoBooks, ShippingWithoutAFreightLineKeepsTheMemosRowsAndBooksNoFreightLine) {
  // With shipping and no freight line the memo's summary line carries the freight mark,
  // but it is neither printed nor counted: the memo's copies keep the sale's rows (its
  // totals stay inside the form), and its tax is not booked as a freight line.
  sell({{"BOLT", 6, 5.3f, 3, true}}, 1.91f, 7.5f);
  sale_printed = data.printed();
  credit();
  EXPECT_NE(memo_printed.find(total_text("TOTAL  ", "-41.21")), std::string::npos);
  EXPECT_EQ(std::count(memo_printed.begin(), memo_printed.end(), '\n'),
            std::count(sale_printed.begin(), sale_printed.end(), '\n'));
  EXPECT_EQ(data.rec<InvoiceReportRecord>("INVOIRPT.DAT", 2).freight_total(), 0);
  EXPECT_EQ(data.rec<InvoiceReportRecord>("INVOIRPT.DAT", 3).freight_total(), 0);
}

TEST_F(CreditMemoBooks, OlderHistoryWithoutLineTotalsStillBalances) {
  sell(kWorkshopInvoice, 3.5f);
  sale_printed = data.printed();
  // The line records as the station wrote them before: no labour or sublet totals.
  auto history = data.records("HISTORY.DAT", 128);
  for (int64_t r = 2; r <= 4; ++r) {
    HistoryRecord h = read_record<HistoryRecord>(*history, r);
    h.set_labor_total(0);
    h.set_sublet_total(0);
    history->write(r, h.bytes());
  }
  credit();
  // The total is the original's turned round, the labour booked with the goods.
  EXPECT_NE(memo_printed.find(total_text("TOTAL  ", "-143.50")), std::string::npos);
  const DailySalesRecord day = data.rec<DailySalesRecord>("SALES.DAT", 2);
  const std::vector<double> before = categories(after_sale), now = categories(day);
  double memo_sum = 0;
  for (size_t i = 0; i < now.size(); ++i) memo_sum += now[i] - before[i];
  EXPECT_NEAR(memo_sum, -143.5, 0.005);
  EXPECT_NEAR(day.labor_sales(), 60, 0.005);  // the memo took none back
  double debits = 0, credits = 0;
  for (const JournalLine& j : journal(data, " 2")) {
    debits += val(j.debit);
    credits += val(j.credit);
  }
  EXPECT_NEAR(debits, credits, 0.005);
}

}  // namespace
}  // namespace till::posting_flow
