/*
 * Turns an invoice line with a serial number into a record appended through the sale's plan:
 * SalePlan supplies the overlay, append_record the buffer, and fill_serial_record the contents, so
 * the file itself is unchanged until the plan is applied.
 */
#include "station/serial_records.h"

#include <algorithm>

#include "station/station_steps.h"

namespace till::station {

void fill_serial_record(SerialRecord& rec, const InvoiceJob& job, const OrderLine& line,
                        const SharedState& state, const std::string& today) {
  // The shared cash account has no customer of its own (its record is the file's
  // header): its serial records name none, as a cash sale's do.
  const CustomerRecord no_customer;
  const CustomerRecord& cu = billed_to_order_name(state) ? no_customer : job.customer;
  rec.set_serial_number(line.serial_number.substr(0, 15));
  rec.set_customer_name(cu.company_name);
  // Only what precedes the first double space is kept: "TX  75001" gives "TX", while a field
  // without one is used whole.
  const size_t dbl = cu.state_zip.find("  ");
  const std::string state_zip =
      dbl == std::string::npos ? cu.state_zip : cu.state_zip.substr(0, dbl);
  rec.set_customer_city((printed_city_line(cu.city, cu.state_zip) + " " + state_zip).substr(0, 30));
  rec.set_customer_phone(cu.phone.substr(0, 15));
  rec.set_sale_date(today);
  // Taken from the shared state, not from cu, so it is set even when the customer fields are
  // blank; record 2 gives 1001.
  rec.set_customer_number(static_cast<int16_t>(state.customer_record + 999));
  rec.set_invoice_number(static_cast<int16_t>(job.invoice_number));
  rec.set_part_number(line.part_number);
}

void plan_serial_record(StationContext& ctx, SalePlan& sale, const InvoiceJob& job,
                        const OrderLine& line) {
  StationSteps steps(ctx);
  RecordFile& file = sale.serial_file(steps);
  const AppendPlan plan{SerialHeader::F::next_record, file_no::sales_order, "{W}", "{W}", {},
                        file_no::serial};
  append_record(file, steps, plan, [&](Bytes bytes, int64_t) {
    SerialRecord rec(bytes);
    fill_serial_record(rec, job, line, ctx.state, ctx.config.business_date);
    // The fields were set in rec.raw; this copy puts them into append_record's buffer.
    std::copy(rec.raw.begin(), rec.raw.end(), bytes.begin());
  });
}

}  // namespace till::station
