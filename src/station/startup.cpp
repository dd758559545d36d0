// Start-up of the station in a fixed order of steps. Each step keeps its tag, file and
// location: what the error screen shows for a failing step is what operators write down.
#include "station/startup.h"

#include <array>
#include <vector>

#include "foundation/program_main.h"
#include "records/accounting.h"
#include "records/sales.h"
#include "records/station_files.h"
#include "station/card_exchange.h"
#include "station/credit_lookup.h"
#include "station/invoice_print.h"
#include "station/leaving.h"
#include "station/locations.h"
#include "station/main_screen.h"
#include "station/menu.h"
#include "station/sale_commit.h"
#include "station/shop_day.h"
#include "station/sold_order.h"

namespace till::station {

namespace {

// Opens one file of the table under the trap.
void open_file(StationContext& ctx, int n, std::string_view name, int record_length,
               const char* tag, int location) {
  ctx.step(n, tag);
  ctx.trap.attempt(location,
                   [&] { ctx.files.open(n, ctx.fs, ctx.data_path(name), record_length); });
}

// Record 1 of a file appended to, read for what the start-up keeps of it (a warning's
// counter, the bound of a look-up that reads it again for itself, the number of
// accounts). Read without its lock: every step that writes after it locks and reads it
// again, so a counter a moment old is all it can be; and a lock and an unlock for each
// are two more requests of a file server.
template <class Header>
Header read_header(StationContext& ctx, int n, int location) {
  Header h;
  RecordFile& f = ctx.files[n];
  ctx.trap.attempt(location, [&] { f.read(1, h.bytes()); });
  return h;
}

// The next record of a file the station opens only to append to it (serial numbers,
// card deposits), read without a lock as a warning needs it; 0 for a file not there.
int64_t peek_next_record(StationContext& ctx, const std::string& name, int record_length,
                         const FieldSpec& counter, int location) {
  int64_t next = 0;
  ctx.trap.attempt(location, [&] {
    std::vector<uint8_t> header(static_cast<size_t>(record_length));
    try {
      ctx.fs.open_records_for_reading(ctx.data_path(name), record_length)->read(1, header);
    } catch (const BasicError& e) {
      if (e.code() == err::kFileNotFound) return;
      throw;
    }
    next = read_next_record(header, counter);
  });
  return next;
}

void warn_of_almost_full_files(StationContext& ctx) {
  if (ctx.startup.invoice_report_next_record > kFileAlmostFull)
    show_file_full_warning(ctx, CountedFile::invoice_report);
  AgingHeader aging;
  ctx.step(file_no::aging, tag::aging_and_gl_table);
  ctx.trap.attempt(loc::header_aging,
                   [&] { ctx.files[file_no::aging].read(1, aging.bytes()); });
  if (read_next_record(aging.bytes(), AgingHeader::F::next_record) > kFileAlmostFull)
    show_file_full_warning(ctx, CountedFile::aging);
  ctx.step(file_no::serial, tag::serial_open);
  if (peek_next_record(ctx, std::string(kSerialFileName), SerialHeader::kLength,
                       SerialHeader::F::next_record, loc::serial_peek) > kFileAlmostFull)
    show_file_full_warning(ctx, CountedFile::serial);
  ctx.step(file_no::employee, tag::deposit_append);
  if (peek_next_record(ctx, deposit_file_name(ctx.config.drawer_suffix), DepositHeader::kLength,
                       DepositHeader::F::next_record, loc::deposit_peek) > kFileAlmostFull)
    show_file_full_warning(ctx, CountedFile::deposit);
}

// The order number of this start. A start takes a number of its own from the program
// data, moving the counter past it at once, so that no two stations ever hold one
// number, and a station that sells nothing leaves a gap, never a repeat. A sold order
// comes back from order entry with the number its station took when it started for
// it: the number the main screen showed is the one the invoice prints (and a station
// started again with the same hand-over, resuming the sale, prints it again). Order
// entry is only ever started by the station, which takes a number at each start.
bool takes_an_order_number(const SharedState& state) {
  return !(state.caller_id == "SOLD" && state.order_number > 0);
}

void load_configuration(StationContext& ctx) {
  const OrderCounter counter =
      takes_an_order_number(ctx.state) ? OrderCounter::take : OrderCounter::look;
  ProgramDataLoad load = load_program_config(
      ProgramKind::Station, ctx.fs, ctx.data_dir, ctx.screen, ctx.input,
      [&](int record, const std::function<void()>& step) {
        ctx.step(file_no::program_data, tag::program_data);
        ctx.trap.attempt(loc::program_data_record(record), step);
      },
      counter);
  ctx.config = std::move(load.config);
  ctx.screen.set_colour_settings(ctx.config.colour_settings());
  // File 1 stays open for the later single-record write of the card activity; completing
  // a stopped station's sale may have opened it already.
  if (!ctx.files.is_open(file_no::program_data))
    ctx.files.adopt(file_no::program_data, std::move(load.file));
  if (counter == OrderCounter::take) ctx.state.order_number = ctx.config.next_order_number;
  set_station_print_strings(ctx.config);
  // The invoice printer named in the program data. No line width is set for it: a job's
  // bytes reach the device as they were built, and no line is ever broken for it.
  ctx.printer.set_port(invoice_device_name(ctx.config));
}

}  // namespace

void open_station_files(StationContext& ctx) {
  open_file(ctx, file_no::customer, "I-CUST.DAT", kCustomerRecordLength, tag::open_customer,
            loc::open_customer);
  ctx.trap.attempt(loc::header_customer,
                   [&] { ctx.startup.customer_header = ctx.files.customers->peek_header(); });

  // A daily sales file that is not there is never made anew here: its invoice counter
  // would start at 1 again, numbering sales the invoice report and the journal hold. Any
  // other failure to open it is met again by the step below, under the trap.
  try {
    ctx.files.open_existing(file_no::sales, ctx.fs, ctx.data_path("SALES.DAT"), 128);
  } catch (const BasicError& e) {
    if (e.code() == err::kFileNotFound) require_daily_sales_file(ctx.fs, ctx.data_dir);
  }
  open_file(ctx, file_no::sales, "SALES.DAT", 128, tag::sales_at_start, loc::open_sales);
  {
    // The invoice counter starts at 1: a new or damaged daily file is put right here,
    // under the lock, before any station takes a number from it. Only then is the record
    // locked and written: a start that finds it right writes nothing.
    RecordFile& f = ctx.files[file_no::sales];
    SalesHeader h;
    ctx.trap.attempt(loc::header_sales, [&] { f.read(1, h.bytes()); });
    if (h.next_invoice_number() < 1) {
      RecordLock lock;
      ctx.trap.attempt(loc::header_sales, [&] { lock = RecordLock(f, 1); });
      ctx.trap.attempt(loc::header_sales, [&] { f.read(1, h.bytes()); });
      if (h.next_invoice_number() < 1) {
        h.set_next_invoice_number(1);
        ctx.trap.attempt(loc::header_sales, [&] { f.write(1, h.bytes()); });
      }
    }
    ctx.startup.next_invoice_number = h.next_invoice_number();
  }

  open_file(ctx, file_no::aging, "I-AGING.DAT", 128, tag::aging_and_gl_table, loc::open_aging);

  open_file(ctx, file_no::history, "HISTORY.DAT", 128, tag::open_history, loc::open_history);
  ctx.startup.history_next_record = read_next_record(
      read_header<HistoryHeader>(ctx, file_no::history, loc::header_history).bytes(),
      HistoryHeader::F::next_record);

  open_file(ctx, file_no::journal, "JOURNAL.DAT", 128, tag::open_journal, loc::open_journal);
  ctx.startup.journal_next_record = read_next_record(
      read_header<JournalHeader>(ctx, file_no::journal, loc::header_journal).bytes(),
      JournalHeader::F::next_record);

  open_file(ctx, file_no::invoice_report, "INVOIRPT.DAT", 128, tag::invoice_report_and_printer,
            loc::open_invoice_report);
  ctx.startup.invoice_report_next_record =
      read_next_record(read_header<InvoiceReportHeader>(ctx, file_no::invoice_report,
                                                               loc::header_invoice_report)
                           .bytes(),
                       InvoiceReportHeader::F::next_record);

  open_file(ctx, file_no::gl, "GL.DAT", 512, tag::open_gl, loc::open_gl);
  ctx.startup.gl_account_count =
      read_header<GlAccountHeader>(ctx, file_no::gl, loc::header_gl).account_count();

}

RecordFile& file_when_used(StationContext& ctx, int n) {
  if (!ctx.files.is_open(n)) {
    switch (n) {
      case file_no::inventory:
        open_file(ctx, n, "#INV.DAT", 384, tag::open_inventory, loc::open_inventory);
        break;
      case file_no::gl_table:
        open_file(ctx, n, "GLTABLE.DAT", 32, tag::aging_and_gl_table, loc::open_gl_table);
        break;
      case file_no::supersede:
        open_file(ctx, n, "#USE.DAT", 30, tag::open_supersede, loc::open_supersede);
        break;
    }
  }
  return ctx.files[n];
}

int run_station_program(StationContext& ctx) {
  ChainSite site{
      ProgramKind::Station, ctx.screen, ctx.trap,       ctx.fs,
      ctx.starter,          ctx.state,  ctx.state_path, [&ctx] { ctx.files.close_all(); }};
  return run_until_chain(site, loc::outside_any_step, [&] { run_station(ctx); });
}

void run_station(StationContext& ctx) {
  Screen& s = ctx.screen;
  ctx.trap.set_leave_routine([&ctx](LeaveWay way) { leave_for_trap(ctx, way); });
  s.move_cursor(1, 1);
  s.show_cursor(true);
  s.set_cursor_shape(7);
  ctx.startup.handed_over_state = hand_over_text(ctx.state);
  if (sold_by_card(ctx.state)) ctx.startup.card_hold = ErrorTrap::LeaveHold(ctx.trap);
  ctx.names = load_name_tables();
  // A sale a station left pending when it stopped is completed before anything of the
  // data set is read (posting moves the program data's order counter).
  recover_sales_at_start(ctx);
  if (!ctx.startup.card_exchange_may_run) remove_left_card_request(ctx.fs, "");
  // What was opened before the running lock was held (the daily sales file, waited on
  // there) is opened again: tilldata may have put a new file in its place meanwhile.
  ctx.files.close_all();
  load_configuration(ctx);
  open_station_files(ctx);
  s.screen_function(7);
  start_up_branch(ctx);
}

void start_up_branch(StationContext& ctx) {
  SharedState& st = ctx.state;
  if (st.caller_id == "SOLD") run_sold_order(ctx);
  if (st.caller_id == "ATILLMAIN") {
    st.caller_id = "NONE";
    if (st.customer_record > 0) lookup_return(ctx);
  }
  draw_main_screen(ctx);
  if (st.caller_id == "TURNPIKE" && st.return_program == "WICKET") run_invoice_credit(ctx);
  for (int invoice : ctx.startup.unprinted_invoices) show_unprinted_invoice_warning(ctx, invoice);
  for (const auto& [invoice, amount] : ctx.startup.unknown_refunds)
    show_unknown_refund_warning(ctx, invoice, amount);
  warn_of_business_date(ctx);
  warn_of_almost_full_files(ctx);
  main_menu(ctx);
}

}  // namespace till::station
