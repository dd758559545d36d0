#include "station/shop_day.h"

#include <memory>
#include <optional>

#include "foundation/business_day.h"
#include "records/day_files.h"
#include "records/invoice_copies.h"
#include "records/station_files.h"
#include "station/locations.h"
#include "station/main_screen.h"
#include "station/station_steps.h"

namespace till::station {

namespace {

int printed_customer_number(const SharedState& state) {
  return state.customer_record < 1 ? 999 : state.customer_record + 999;
}

}  // namespace

void keep_invoice_copy(StationContext& ctx, const InvoiceJob& job, const std::string& bytes) {
  const std::string station = effective_station_id(ctx.state.station_id);
  try {
    InvoiceCopy copy;
    copy.invoice_number = job.invoice_number;
    copy.business_date = ctx.config.business_date;
    copy.station_id = station;
    copy.operator_initials = ctx.state.salesperson_code;
    copy.credit_memo = ctx.state.caller_id != "SOLD";
    copy.total = job.totals.total;
    copy.customer_number = printed_customer_number(ctx.state);
    copy.made_at = day_file_time(ctx.clock.now());
    copy.job = bytes;
    const std::string path =
        ctx.data_path(invoice_copy_file_name(ctx.config.business_date, station));
    bool made = false;
    std::unique_ptr<RecordFile> file = ctx.fs.open_records_made(path, kCopyBlockLength, made);
    append_invoice_copy(*file, copy);
    // The day's first copy made a file, whose name must outlast a power cut as its
    // blocks do.
    if (made) ctx.fs.sync_directory(ctx.data_dir);
  } catch (const std::exception& e) {
    append_printer_log(ctx.fs, ctx.data_path(kPrinterLogName), ctx.clock.now(), station,
                       "invoice " + std::to_string(job.invoice_number) +
                           ": no copy kept for reprints: " + e.what());
  }
}

void plan_tender_record(const Sale& sale, SaleBooks& books, StepLog& log) {
  log.at(file_no::tenders, tag::tender_record);
  RecordFile& f = books.open_file(file_slot::tenders, std::string(kTenderFileName),
                                  file_no::tenders, kDayFileRecordLength);
  const SharedState& st = sale.state;
  const AppendPlan plan{DayFileHeader::F::next_record, file_no::tenders, tag::tender_record,
                        tag::tender_record};
  append_record(
      f, log, plan,
      [&](Bytes bytes, int64_t) {
        TenderRecord rec;
        rec.raw.fill(' ');
        rec.set_invoice_number(static_cast<int16_t>(sale.invoice_number));
        rec.set_business_date(sale.facts.today);
        rec.set_posted_at(day_file_time(books.now()));
        rec.set_station_id(effective_station_id(st.station_id));
        rec.set_operator_initials(st.salesperson_code);
        rec.set_credit_memo(st.caller_id != "SOLD");
        rec.set_tender(tender_of(st.payment_type, st.card_type));
        rec.set_paid_at_sale(st.paid_at_sale);
        rec.set_credit_invoice(st.credit_invoice);
        rec.set_card_type(st.card_type);
        rec.set_terms(st.payment_type);
        rec.set_payment_label(st.credit_label);
        rec.set_total(sale.totals.total);
        rec.set_tax(sale.order.header.tax);
        rec.set_discount(sale.totals.discount);
        rec.set_customer_number(static_cast<int16_t>(printed_customer_number(st)));
        rec.set_credited_invoice(static_cast<int16_t>(sale.credit.credited_invoice_number));
        std::copy(rec.raw.begin(), rec.raw.end(), bytes.begin());
      },
      // The file's first record keeps only its counter; the rest is blanks.
      [](Bytes header) { std::fill(header.begin() + 4, header.end(), uint8_t{' '}); });
}

namespace {

// The day book's record of the business date, when the file is there (it is made by
// the first `tilldata day open`; a data set without it has no day opened or closed).
std::optional<DayRecord> day_of(StationContext& ctx, const std::string& business_date) {
  const std::string path = ctx.data_path(kDayBookFileName);
  std::optional<DayRecord> day;
  ctx.step(file_no::day_book, tag::day_book_read);
  ctx.trap.attempt(loc::day_book_read, [&] {
    // Opened for reading: a missing file is one request, not a look and then an open.
    std::unique_ptr<RecordFile> book;
    try {
      book = ctx.fs.open_records_for_reading(path, kDayFileRecordLength);
    } catch (const BasicError& e) {
      if (e.code() == err::kFileNotFound) return;
      throw;
    }
    if (std::optional<FoundDay> found = find_day(*book, business_date)) day = found->day;
  });
  return day;
}

}  // namespace

void warn_of_business_date(StationContext& ctx) {
  const std::string stored = ctx.config.business_date;
  const BusinessDate today = calendar_date(ctx.clock);
  const std::optional<BusinessDate> date = parse_business_date(stored);
  if (!date || *date < today) {
    show_start_up_warning(
        ctx,
        "The Business Date Is " + rtrim(stored) + ", the Calendar Says " + mm_dd_yy(today) + ".",
        "Open the Day Before Selling: tilldata day open.");
  }
  if (!date) return;
  const std::optional<DayRecord> day = day_of(ctx, stored);
  if (day && day->closed()) {
    const std::string at = day->closed_at();
    const std::string hhmm = at.size() >= 16 ? at.substr(11, 5) : at;
    show_start_up_warning(ctx,
                          "The Business Date " + stored + " Was Closed at " + hhmm + " (Z Report).",
                          "Sales Now Show After the Close: Open the Day, tilldata day open.");
  }
}

std::string reprint_advice(int invoice_number) {
  return "Print It Again: tilldata reprint " + std::to_string(invoice_number) +
         ", or R at the Main Menu.";
}

}  // namespace till::station
