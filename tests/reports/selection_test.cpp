// The tests a customer passes to be selected, one table of cases per kind of test.
#include <gtest/gtest.h>

#include <functional>

#include "reports/customer_texts.h"
#include "reports/report_options.h"
#include "reports/selection.h"

namespace till::reports {
namespace {

// Judges changed copies of one known customer against changed options and compares the outcome
// with the table. For each row, run_cases starts from default options and a new base customer,
// applies the row's two changes and sends the customer through stored before calling
// passes_selection. That trip through encode_customer and decode_customer gives the fields the
// form they have when read from a record, blank padding included, and some results depend on it.
// The last three tests call in_number_range, fresh_options and city_part directly.
CustomerRecord stored(CustomerRecord c) {
  std::array<uint8_t, kCustomerRecordLength> rec{};
  encode_customer(c, rec);
  return decode_customer(rec);
}

// The tables rest on these values: BAKER for the name ranges, MI and 488 for state and zip, 97 for
// the year of the last sale. Changing one can turn rows over.
CustomerRecord base() {
  CustomerRecord c;
  c.company_name = "BAKER FARM EQUIPMENT";
  c.state_zip = "MI48854";
  c.salesperson = "AB";
  c.filter_code = "FARM1";
  c.last_sale_date = "071597";
  c.price_level = "B";
  c.message_line = "sales@baker.example";
  return stored(c);
}

struct Case {
  const char* what;
  std::function<void(ReportOptions&)> options;
  std::function<void(CustomerRecord&)> customer;
  bool selected;
};

void run_cases(const std::vector<Case>& cases) {
  for (const Case& k : cases) {
    ReportOptions o;
    k.options(o);
    CustomerRecord c = base();
    k.customer(c);
    // The customer is encoded again because the row's change may have set unpadded text. The row's
    // name goes into the message, since a failure reports this same line for all rows.
    EXPECT_EQ(passes_selection(o, stored(c)), k.selected) << k.what;
  }
}

auto none = [](CustomerRecord&) {};

// Text and value are set separately, so a row must keep them in step. The text "0" asks for
// customers without activity; "0.4" does not, though its value also rounds to 0.
auto minimum(const char* text, double value, Period p) {
  return [=](ReportOptions& o) {
    o.minimum_text = text;
    o.minimum_sales = value;
    o.activity_period = p;
  };
}
auto sales(float ytd, float last) {
  return [=](CustomerRecord& c) {
    c.ytd_sales = ytd;
    c.last_year_sales = last;
  };
}

// For both years the amounts are added first: -5 and 5 make 0 and count as no activity, and 200
// and 300 reach a minimum of 500, which an equal amount meets.
TEST(Selection, NoActivityAndMinimum) {
  run_cases({
      {"no activity this year", minimum("0", 0, Period::this_year), sales(0, 80), true},
      {"activity this year", minimum("0", 0, Period::this_year), sales(10, 0), false},
      {"no activity last year", minimum("0", 0, Period::last_year), sales(10, 0), true},
      {"activity last year", minimum("0", 0, Period::last_year), sales(0, 0.01f), false},
      {"both years nothing", minimum("0", 0, Period::both), sales(0, 0), true},
      {"both years summing to 0", minimum("0", 0, Period::both), sales(-5, 5), true},
      {"both years something", minimum("0", 0, Period::both), sales(0, 5), false},
      {"250 last year, exactly 250", minimum("250", 250, Period::last_year), sales(0, 250), true},
      {"250 last year, 249.99", minimum("250", 250, Period::last_year), sales(900, 249.99f), false},
      {"250 this year", minimum("250", 250, Period::this_year), sales(250.01f, 0), true},
      {"250 this year, below", minimum("250", 250, Period::this_year), sales(249, 900), false},
      {"500 both reached together", minimum("500", 500, Period::both), sales(200, 300), true},
      {"500 both not reached", minimum("500", 500, Period::both), sales(200, 299.5f), false},
      {"a minimum rounding to 0 tests nothing", minimum("0.4", 0.4, Period::this_year),
       sales(0.1f, 0), true},
      {"a minimum without period tests nothing", minimum("250", 250, Period::none), sales(0, 0),
       true},
  });
}

// The ten percent is reckoned on the debt, not on the limit: owing 200 gives 220, so a limit of
// 210 is selected and one of exactly 220 is not. Taken off the limit, 220 would give 198 and be
// selected too.
TEST(Selection, CreditLimitWithinTenPercent) {
  auto credit = [](ReportOptions& o) { o.credit_check = true; };
  auto owing = [](float balance, float limit) {
    return [=](CustomerRecord& c) {
      c.account_balance = balance;
      c.credit_limit = limit;
    };
  };
  run_cases({
      {"owes 200, limit 210", credit, owing(-200, 210), true},
      {"owes 200, limit 220", credit, owing(-200, 220), false},
      {"owes nothing", credit, owing(0, 100), false},
      {"no credit test", [](ReportOptions&) {}, owing(0, 100), true},
  });
}

// The sales code must equal the padded field, while the filter code needs only its leading
// letters: FAR fits FARM1. The sale year is compared by its last two digits, so 1997 and 97 both
// fit 071597, and a blank date counts as year 0.
TEST(Selection, TextTests) {
  auto with = [](auto set) { return set; };
  run_cases({
      {"sales code AB against AB blank-padded",
       with([](ReportOptions& o) { o.sales_code = "AB"; }), none, false},
      {"sales code AB with its blank", with([](ReportOptions& o) { o.sales_code = "AB "; }), none,
       true},
      {"filter code prefix", with([](ReportOptions& o) { o.filter_code = "FAR"; }), none, true},
      {"filter code other", with([](ReportOptions& o) { o.filter_code = "FX"; }), none, false},
      {"last-sale year 1997", with([](ReportOptions& o) { o.last_sale_year = "1997"; }), none, true},
      {"last-sale year 97", with([](ReportOptions& o) { o.last_sale_year = "97"; }), none, true},
      {"last-sale year 98", with([](ReportOptions& o) { o.last_sale_year = "98"; }), none, false},
      {"year 0 matches a blank date", with([](ReportOptions& o) { o.last_sale_year = "00"; }),
       [](CustomerRecord& c) { c.last_sale_date = ""; }, true},
      {"state", with([](ReportOptions& o) { o.state = "MI"; }), none, true},
      {"other state", with([](ReportOptions& o) { o.state = "OH"; }), none, false},
      {"one letter is no state", with([](ReportOptions& o) { o.state = "O"; }), none, true},
      {"e-mail only with one", with([](ReportOptions& o) { o.email_only = true; }), none, true},
      {"e-mail only without", with([](ReportOptions& o) { o.email_only = true; }),
       [](CustomerRecord& c) { c.message_line = ""; }, false},
      {"level B", with([](ReportOptions& o) { o.price_level = 'B'; }), none, true},
      {"level C", with([](ReportOptions& o) { o.price_level = 'C'; }), none, false},
      {"letters ignore the level", with([](ReportOptions& o) {
         o.price_level = 'C';
         o.letter_mode = true;
       }),
       none, true},
  });
}

// The upper bound is compared over its own length: BAKER sorts after BA as a whole string, yet A
// to BA selects it because its first two letters equal the bound. A small b, code 98, lies after
// capital B, code 66.
TEST(Selection, OrderDependentTests) {
  auto deleted = [](CustomerRecord& c) { c.company_name = "(DELETED) BAKER"; };
  auto order = [](ScanOrder s) { return [=](ReportOptions& o) { o.order = s; }; };
  // The strings are captured by value, since the returned lambda runs after these parameters are
  // gone.
  auto alpha = [](std::string from, std::string to) {
    return [=](ReportOptions& o) {
      o.order = ScanOrder::alphabetic;
      o.alpha_from = from;
      o.alpha_to = to;
    };
  };
  auto zip = [](std::string prefix) {
    return [=](ReportOptions& o) {
      o.order = ScanOrder::zip;
      o.zip_prefix = prefix;
    };
  };
  run_cases({
      {"deleted in number order", order(ScanOrder::numeric), deleted, true},
      {"deleted in alphabetic order", order(ScanOrder::alphabetic), deleted, false},
      {"deleted in zip order", order(ScanOrder::zip), deleted, false},
      {"name range B to C", alpha("B", "C"), none, true},
      {"name range BAKER to ZZZZZ", alpha("BAKER", "ZZZZZ"), none, true},
      {"name range BAL to ZZZZZ", alpha("BAL", "ZZZZZ"), none, false},
      {"name range A to BA", alpha("A", "BA"), none, true},
      {"name range A to AZ", alpha("A", "AZ"), none, false},
      {"name range compares by character code", alpha("b", "ZZZZZ"), none, false},
      {"zip prefix 488", zip("488"), none, true},
      {"zip prefix 489", zip("489"), none, false},
      {"no zip prefix", zip(""), none, true},
      {"the zip prefix tests only zip order", [](ReportOptions& o) { o.zip_prefix = "9"; }, none, true},
  });
}

TEST(Selection, NumberRange) {
  // From 42 the scan ends at record 41. Customer numbers run 999 above record numbers, so record 2
  // is 1001 and record 41 is 1041.
  ReportOptions o = fresh_options(ReportOptions{}, false, 42);
  EXPECT_EQ(o.first_number, 1001);
  EXPECT_EQ(o.last_number, 1041);
  EXPECT_EQ(o.scan_last, 41);
  EXPECT_TRUE(in_number_range(o, 2));
  EXPECT_TRUE(in_number_range(o, 41));
  // These are records 11 and 13; both ends belong to the range, and 10 and 14 fall just outside.
  o.first_number = 1010;
  o.last_number = 1012;
  EXPECT_FALSE(in_number_range(o, 10));
  EXPECT_TRUE(in_number_range(o, 11));
  EXPECT_TRUE(in_number_range(o, 13));
  EXPECT_FALSE(in_number_range(o, 14));
}

TEST(Selection, FreshOptionsKeepOnlyTheLabelGeometry) {
  ReportOptions used;
  used.labels = used.to_printer = used.credit_check = used.email_only = true;
  used.state = "MI";
  used.sales_code = "AB ";
  used.filter_code = "X";
  used.label_gap = 3;
  used.label_column = 12;
  const ReportOptions o = fresh_options(used, true, 10);
  EXPECT_FALSE(o.labels || o.to_printer || o.credit_check || o.email_only);
  EXPECT_TRUE(o.state.empty() && o.filter_code.empty() && !o.sales_code);
  EXPECT_TRUE(o.letter_mode);
  EXPECT_EQ(o.label_gap, 3);
  EXPECT_EQ(o.label_column, 12);
}

// The name is cut at the first pair of blanks and keeps one of them. Without such a pair, as in
// the text filling all 28 places, it comes back whole.
TEST(Selection, CityPart) {
  EXPECT_EQ(city_part("SPRINGFIELD                 "), "SPRINGFIELD ");
  EXPECT_EQ(city_part("ST  JOHNS"), "ST ");
  EXPECT_EQ(city_part("A CITY THAT FILLS ALL 28 CHS"), "A CITY THAT FILLS ALL 28 CHS");
}

}  // namespace
}  // namespace till::reports
