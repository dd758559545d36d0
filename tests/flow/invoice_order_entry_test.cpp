// The order-entry stand-in and the station together: a sale rung up in counter (a part,
// labour, freight and a discount for an account customer on NET-30) becomes the station
// order file, and the station invoices and posts it.
#include <gtest/gtest.h>

#include <algorithm>

#include "flow/posting_fixture.h"

namespace till::posting_flow {
namespace {

// What the station hands order entry for an account customer, operator JQP logged in.
SharedState handed_to_order_entry() {
  SharedState s;
  s.station_id = "1";
  s.caller_id = "NONE";
  s.customer_record = kInState;
  s.operator_initials = "JQP";
  return s;
}

TEST(OrderEntry, ASaleRungUpIsInvoicedAndPosted) {
  PostingData data;
  data.part("BOLT", 10, 3, 5);
  data.state(handed_to_order_entry());
  RunResult r = data.run("counter",
                         "BOLT{Enter}3{Enter}"
                         "L{Enter}FIT{Enter}2{Enter}30{Enter}"
                         "F{Enter}7.5{Enter}"
                         "D{Enter}2{Enter}"
                         "{Enter}N{Enter}{Enter}");
  ASSERT_EQ(r.next_program, "TILLMAIN") << r.err;
  EXPECT_EQ(r.state.caller_id, "SOLD");
  EXPECT_EQ(r.state.payment_type, "NET-30");
  EXPECT_FALSE(r.state.paid_at_sale);
  EXPECT_FLOAT_EQ(r.state.tax_rate, 0.06f);

  ASSERT_EQ(data.rec<StationOrderHeader>("1.DAT", 1).line_count(), 5);
  const StationOrderRecord bolt = data.rec<StationOrderRecord>("1.DAT", 2);
  EXPECT_EQ(rtrim(bolt.part_number()), "BOLT");
  EXPECT_EQ(bolt.quantity(), 3);
  EXPECT_EQ(bolt.unit_price(), 5);
  EXPECT_EQ(bolt.unit_cost(), 3);
  EXPECT_EQ(bolt.taxable_mark(), -1);
  EXPECT_EQ(rtrim(bolt.salesperson()), "JQP");
  EXPECT_FLOAT_EQ(bolt.order_tax(), 0.9f);  // 6% of the taxable 15
  EXPECT_FLOAT_EQ(bolt.order_shipping(), 7.5f);
  const StationOrderRecord labour = data.rec<StationOrderRecord>("1.DAT", 3);
  EXPECT_EQ(labour.labor_mark(), -1);
  EXPECT_EQ(labour.quantity(), 2);
  EXPECT_EQ(labour.unit_price(), 30);
  EXPECT_EQ(data.rec<StationOrderRecord>("1.DAT", 4).freight_mark(), -1);
  const StationOrderRecord discount = data.rec<StationOrderRecord>("1.DAT", 5);
  EXPECT_EQ(rtrim(discount.part_number()), "DISCOUNT");
  EXPECT_EQ(discount.unit_price(), -2);

  // The station: 15 + 60 + 0.90 tax + 7.50 shipping - 2 discount.
  r = data.run("tillmain", "{Esc}");
  ASSERT_EQ(r.next_program, "TILLMAIN") << r.err;
  const InvoiceReportRecord rpt = data.rec<InvoiceReportRecord>("INVOIRPT.DAT", 2);
  EXPECT_FLOAT_EQ(rpt.invoice_total(), 81.4f);
  EXPECT_FLOAT_EQ(rpt.freight_total(), 7.5f);
  EXPECT_FLOAT_EQ(rpt.labor_total(), 60);
  EXPECT_EQ(rpt.entry_code(), "CTR");
  EXPECT_FLOAT_EQ(data.rec<AgingRecord>("I-AGING.DAT", 2).amount(), 81.4f);
  EXPECT_EQ(data.part_record("BOLT").stock_count_a(), 7);
  const std::string printed = data.printed();
  EXPECT_NE(printed.find("Discount  " + std::string("       -2.00")), std::string::npos);
  EXPECT_NE(printed.find("Shipping  " + std::string("        7.50")), std::string::npos);
}

// A return (a quantity below 0) and a discount: counter shows the lines as the station
// will take them, and the station invoices what counter showed, with the tax on the
// taxable lines net of the return.
TEST(OrderEntry, AReturnAndADiscountAreInvoicedAsCounterShowedThem) {
  PostingData data;
  data.part("BOLT", 10, 3, 5);
  data.state(handed_to_order_entry());
  RunResult r = data.run("counter",
                         "BOLT{Enter}20{Enter}"
                         "BOLT{Enter}-2{Enter}"
                         "D{Enter}3{Enter}"
                         "{Enter}N{Enter}{Enter}");
  ASSERT_EQ(r.next_program, "TILLMAIN") << r.err;
  // 100.00 sold, 10.00 returned, 3.00 off: 87.00 of lines.
  EXPECT_TRUE(any_dump(r, [](const Dump& d) {
    return d.row(11).find("-2.00     -5.00    -10.00") != std::string::npos &&
           d.row(12).find("-1.00     -3.00     -3.00") != std::string::npos &&
           d.row(18).find("Lines:     87.00") != std::string::npos;
  }));
  EXPECT_FLOAT_EQ(data.rec<StationOrderRecord>("1.DAT", 2).order_tax(), 5.4f);  // 6% of 90

  r = data.run("tillmain", "{Esc}");
  ASSERT_EQ(r.next_program, "TILLMAIN") << r.err;
  EXPECT_FLOAT_EQ(data.rec<InvoiceReportRecord>("INVOIRPT.DAT", 2).invoice_total(), 92.4f);
  EXPECT_NE(data.printed().find("TOTAL  " + std::string("       92.40")), std::string::npos);
  // 10 on the shelf, 20 sold (the count stops at 0), 2 back.
  EXPECT_EQ(data.part_record("BOLT").stock_count_a(), 2);
}

TEST(OrderEntry, EscapeLeavesWithoutASale) {
  PostingData data;
  SharedState s;
  s.station_id = "1";
  s.caller_id = "CASH";
  data.state(s);
  RunResult r = data.run("counter", "WALK IN{Enter}NOSUCH{Enter}{Esc}");
  EXPECT_EQ(r.next_program, "TILLMAIN");
  EXPECT_EQ(r.state.caller_id, "NONE");
  EXPECT_TRUE(any_dump(r, [](const Dump& d) {
    return d.row(22).find("NOSUCH is not on file.") != std::string::npos;
  }));
  EXPECT_FALSE(fs::exists(data.dir / "1.DAT"));
}

// The message row (22) says what was wrong beside the question asked again, and is blank
// again at the question after it: no labour rate (asked on that row) left at the next
// part number, no card-number message left once a good number is in.
TEST(OrderEntry, TheMessageRowIsClearedAtTheNextQuestion) {
  PostingData data;
  data.part("BOLT", 10, 3, 5);
  data.state(handed_to_order_entry());
  const RunResult r = data.run("counter",
                               "L{Enter}FIT{Enter}2{Enter}42{Enter}"
                               "{Enter}V{Enter}123{Enter}"
                               "V{Enter}4111111111111111{Enter}0527{Enter}");
  EXPECT_EQ(r.status, 3) << "at the tax rate";
  // The screen of each wait, found by its question on row 19 to 21.
  auto at = [&](int row, const std::string& question) -> const Dump* {
    const Dump* found = nullptr;
    for (const Dump& d : r.log)
      if (d.text_at(row, 6, question) == question) found = &d;
    return found;
  };
  const std::string blank(71, ' ');
  const Dump* part = at(19, "Part number");
  ASSERT_NE(part, nullptr);
  EXPECT_NE(part->row(18).find("84.00"), std::string::npos) << "after the labour line";
  EXPECT_EQ(part->cells(22, 6, 76), blank);
  // The payment asked again, the message beside it, the short number gone.
  const std::string message = "A card number has at least 12 digits.";
  const auto again = std::find_if(r.log.begin(), r.log.end(),
                                  [&](const Dump& d) { return d.shows(22, 6, message); });
  ASSERT_NE(again, r.log.end());
  EXPECT_TRUE(again->shows(19, 6, "Payment:"));
  EXPECT_EQ(again->cells(20, 6, 76), blank);
  const Dump* expiry = at(21, "Expiry (MMYY): ");
  ASSERT_NE(expiry, nullptr);
  EXPECT_EQ(expiry->cells(22, 6, 76), blank);
  EXPECT_EQ(r.screen.cells(22, 6, 76), blank) << "at the tax rate";
}

TEST(OrderEntry, ACustomerPastTheFileIsRefused) {
  PostingData data;  // customers up to record 6
  SharedState s;
  s.station_id = "1";
  s.caller_id = "NONE";
  s.customer_record = 9;
  data.state(s);
  RunResult r = data.run("counter", "x");
  EXPECT_EQ(r.next_program, "TILLMAIN");
  EXPECT_EQ(r.state.caller_id, "NONE");
  EXPECT_TRUE(any_dump(r, [](const Dump& d) {
    return d.row(8).find("Customer 1008 is not on file.") != std::string::npos;
  }));
  EXPECT_FALSE(fs::exists(data.dir / "1.DAT"));
}

}  // namespace
}  // namespace till::posting_flow
