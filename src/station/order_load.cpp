// Loading the order that order entry left in the station order file.
#include "station/order_load.h"

#include <algorithm>
#include <cmath>

#include "basic/money.h"
#include "records/redo_file.h"
#include "station/locations.h"

namespace till::station {

OrderLine load_order_line(const StationOrderRecord& rec, OrderHeader& header, OrderCosts& costs) {
  OrderLine ln;
  ln.part_number = rec.part_number();
  ln.description = rec.description();
  ln.unit_cost = round_cents(rec.unit_cost());
  ln.list_price = round_cents(rec.list_price());
  const float stored_price = rec.unit_price();
  ln.unit_price = round_cents(stored_price);
  // A negative price is a return: the quantity carries the sign from here on.
  ln.quantity = stored_price < 0 ? -rec.quantity() : rec.quantity();
  ln.nonstock_mark = rec.nonstock_mark();
  ln.taxable_mark = rec.taxable_mark();
  ln.order_code = rec.order_code();
  ln.labor_mark = rec.labor_mark();
  ln.freight_mark = rec.freight_mark();
  ln.order_value = rec.order_value();
  ln.reprice_flag = rec.reprice_flag();
  ln.base_price = rec.base_price();
  ln.unit = rec.unit();
  ln.line_ref = rec.line_ref();
  ln.line_code = rec.line_code();
  ln.serial_number = rec.serial_number();
  ln.sublet_mark = rec.sublet_mark();
  ln.superseded_from = rec.superseded_from();
  ln.line_value = rec.line_value();
  ln.salesperson = rec.salesperson();

  header.name = rec.order_name();
  header.address_1 = rec.order_address_1();
  header.address_2 = rec.order_address_2();
  header.city = rec.order_city();
  header.contact = rec.order_contact();
  header.parcels = rec.order_parcels();
  header.po_number = rec.po_number();
  header.order_code = rec.order_code();
  header.tax = round_tax(rec.order_tax());
  header.shipping = round_cents(rec.order_shipping());

  if (ln.is_labor()) costs.labor_cost = costs.labor_cost + ln.unit_cost * ln.quantity;
  if (ln.is_sublet()) costs.sublet_cost = costs.sublet_cost + ln.unit_cost * ln.quantity;
  if (ln.is_stock_line()) {
    costs.inventory_cost = costs.inventory_cost + ln.unit_cost * ln.quantity;
    costs.merchandise_amount = costs.merchandise_amount + ln.unit_price * std::fabs(ln.quantity);
  }
  // A discount is entered as a positive quantity; on the invoice it takes away.
  const bool discount = ln.part_number.starts_with("DISCOUNT");
  if (discount && (ln.is_labor() || ln.is_sublet() || ln.is_stock_line()))
    ln.quantity = -ln.quantity;
  return ln;
}

Order read_station_order(RecordFile& file) {
  Order order;
  StationOrderHeader first;
  file.read(1, first.bytes());
  Checksum digest;
  digest.add(first.bytes());
  const int m = std::min<int>(first.line_count(), kMaxOrderRecords);
  for (int r = 2; r <= m; ++r) {
    StationOrderRecord rec;
    file.read(r, rec.bytes());
    digest.add(rec.bytes());
    order.lines.push_back(load_order_line(rec, order.header, order.costs));
  }
  order.digest = digest.value();
  return order;
}

LoadedOrder load_station_order(StationContext& ctx) {
  SharedState& st = ctx.state;
  st.station_id = effective_station_id(st.station_id);
  ctx.step(file_no::sales_order, tag::order_file);
  // An order file that is not there is not made: order entry writes it, and a hand-over
  // without one has no order to invoice.
  bool on_file = false;
  ctx.trap.attempt(loc::order_open, [&] {
    const std::string path = ctx.data_path(station_order_file_name(st.station_id));
    on_file = ctx.fs.exists(path);
    if (on_file) ctx.files.open(file_no::sales_order, ctx.fs, path, kStationOrderRecordLength);
  });
  LoadedOrder loaded;
  if (!on_file) return loaded;
  ctx.trap.attempt(loc::order_read,
                   [&] { loaded.order = read_station_order(ctx.files[file_no::sales_order]); });
  // No line, no sale: the customer is not locked for it.
  if (loaded.order.lines.empty()) return loaded;
  ctx.step(file_no::customer, tag::order_customer);
  // A customer record handed over at or past the end of the customer file is no
  // customer: the sale would grow the file and post to a record no report shows. The
  // order is refused on the error screen before anything is printed or posted.
  if (st.customer_record > 1 && st.customer_record >= ctx.startup.customer_header.next_record)
    ctx.trap.fail(err::kBadRecordNumber, loc::order_customer_past_end);
  if (st.customer_record > 1) {
    ctx.trap.attempt(loc::order_customer, [&] {
      CustomerFile::Locked held = ctx.files.customers->lock_and_read(st.customer_record);
      loaded.customer = std::move(held.customer);
      loaded.customer_lock = std::move(held.lock);
    });
  } else if (st.customer_record == 1) {
    // The shared cash account has no record of its own: its figures are the file's first
    // record.
    ctx.trap.attempt(loc::order_customer, [&] { loaded.customer = ctx.files.customers->read(1); });
  }
  return loaded;
}

}  // namespace till::station
