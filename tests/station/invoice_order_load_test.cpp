// Loading the station order file into order lines: the count of record 1, the roundings,
// the sign of a return, "DISCOUNT", the costs, and the header values of the last record.
#include <gtest/gtest.h>

#include "records/memory_records.h"
#include "station/order_load.h"

namespace till::station {
namespace {

StationOrderRecord order_line(const std::string& part, float q, float price) {
  StationOrderRecord r;
  r.set_part_number(part);
  r.set_quantity(q);
  r.set_unit_price(price);
  return r;
}

void write_order(till::testing::MemoryRecords& file, int16_t m,
                 const std::vector<StationOrderRecord>& lines) {
  StationOrderHeader h;
  h.set_line_count(m);
  file.write(1, h.bytes());
  int64_t n = 2;
  for (const StationOrderRecord& r : lines) file.write(n++, r.bytes());
}

TEST(OrderLoad, RecordOneCountsTheRecords) {
  struct Case {
    int16_t m;
    size_t lines;
  };
  for (const Case& k : {Case{1, 0}, Case{0, 0}, Case{-3, 0}, Case{4, 3}, Case{500, 179}}) {
    till::testing::MemoryRecords file(340);
    write_order(file, k.m, std::vector<StationOrderRecord>(3, order_line("A", 1, 1)));
    EXPECT_EQ(read_station_order(file).lines.size(), k.lines) << k.m;
  }
}

TEST(OrderLoad, RoundingsSignsAndDiscount) {
  OrderHeader h;
  OrderCosts costs;
  StationOrderRecord r = order_line("BOLT", 2, -2.5f);
  r.set_unit_cost(1.004f);
  r.set_list_price(0.285f);
  OrderLine ln = load_order_line(r, h, costs);
  EXPECT_EQ(ln.quantity, -2);  // a stored negative price makes it a return
  EXPECT_FLOAT_EQ(ln.unit_price, -2.5f);
  EXPECT_FLOAT_EQ(ln.unit_cost, 1.0f);
  EXPECT_FLOAT_EQ(ln.list_price, 0.29f);  // 0.285 in float steps rounds up
  EXPECT_FLOAT_EQ(costs.inventory_cost, -2.0f);
  EXPECT_FLOAT_EQ(costs.merchandise_amount, -5.0f);  // price x |quantity|

  StationOrderRecord d = order_line("DISCOUNT", 1, 5);
  OrderLine discount = load_order_line(d, h, costs);
  EXPECT_EQ(discount.quantity, -1);  // turned round after the costs are gathered
  EXPECT_FLOAT_EQ(costs.merchandise_amount, 0.0f);

  StationOrderRecord lab = order_line("LABOR", 1.5f, 40);
  lab.set_labor_mark(-1);
  lab.set_unit_cost(10);
  load_order_line(lab, h, costs);
  EXPECT_FLOAT_EQ(costs.labor_cost, 15);
  StationOrderRecord freight = order_line("DISCOUNT-FRT", 1, 3);
  freight.set_freight_mark(-1);
  EXPECT_EQ(load_order_line(freight, h, costs).quantity, 1);  // a freight line keeps its sign
}

TEST(OrderLoad, HeaderValuesComeFromTheLastLine) {
  till::testing::MemoryRecords file(340);
  StationOrderRecord a = order_line("A", 1, 1), b = order_line("B", 1, 1);
  a.set_order_name("FIRST");
  a.set_order_tax(9);
  b.set_order_name("SECOND");
  b.set_po_number("PO-2");
  b.set_order_tax(1.235f);       // INT(123.5 + .5005) / 100
  b.set_order_shipping(4.005f);  // rounded to cents
  write_order(file, 3, {a, b});
  const Order o = read_station_order(file);
  EXPECT_EQ(rtrim(o.header.name), "SECOND");
  EXPECT_EQ(rtrim(o.header.po_number), "PO-2");
  EXPECT_FLOAT_EQ(o.header.tax, 1.24f);
  EXPECT_FLOAT_EQ(o.header.shipping, 4.01f);
  // Three writes, then reads without a lock.
  ASSERT_GT(file.log.size(), 3u);
  for (size_t i = 3; i < file.log.size(); ++i) EXPECT_EQ(file.log[i].rfind("read", 0), 0u);
}

}  // namespace
}  // namespace till::station
