// The books of a posted sale: for every kind of sale the journal's debits equal its
// credits, and the day's category totals (taxable, without tax in or out of the state,
// labour, sublet, freight, tax) add up to the invoice total, each agreeing with the
// journal entry of its category.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace till::posting_flow
