#include "station/sale_plan.h"

#include <algorithm>
#include <set>

#include "basic/fields.h"
#include "records/accounting.h"
#include "records/inventory.h"
#include "records/sales.h"
#include "records/station_files.h"
#include "station/inventory_lookup.h"
#include "station/locations.h"
#include "station/startup.h"
#include "station/station_steps.h"

namespace till::station {

namespace {

// An account number names an account when it holds something besides blanks and NULs.
bool names_an_account(std::string_view account) {
  return account.find_first_not_of(std::string_view(" \0", 2)) != std::string_view::npos;
}

// Every line's part looked up without a lock, then the parts found locked in the order
// of their slots (so that two stations selling the same parts never hold one each and
// wait for the other) and read again; a part that moved in between (maintenance) sends
// the look-up round again. Lines are refreshed from the records read under the lock.
void look_up_parts(StationContext& ctx, InvoiceJob& job, std::map<int64_t, InventoryRecord>& parts) {
  StationSteps steps(ctx);
  std::vector<uint8_t> run_buffer;
  for (;;) {
    job.part_locks.clear();
    parts.clear();
    std::array<uint8_t, 2> last{};
    InventoryFiles files{file_when_used(ctx, file_no::inventory),
                         [&ctx]() -> RecordFile& { return file_when_used(ctx, file_no::supersede); },
                         ctx.config.inventory_table_size, ctx.config.supersede_table_size, steps,
                         &last, &run_buffer};
    std::vector<FoundPart> found(job.order.lines.size());
    job.figures.assign(job.order.lines.size(), LineFigures{});
    for (size_t i = 0; i < job.order.lines.size(); ++i) {
      OrderLine& line = job.order.lines[i];
      if (!skipped_line(line) && looked_up_in_inventory(line))
        found[i] = find_part(files, line.part_number);
      job.figures[i].history_code = last;
    }
    std::set<int64_t> slots;
    for (const FoundPart& f : found)
      if (f.found()) slots.insert(f.slot);
    RecordFile& inventory = ctx.files[file_no::inventory];
    for (int64_t slot : slots) {
      StepLock lock(inventory, steps, file_no::inventory, tag::inventory_lock, slot);
      InventoryRecord rec;
      steps.run(file_no::inventory, tag::inventory_lock,
                [&] { inventory.read(slot, rec.bytes()); });
      job.part_locks.push_back(lock.take());
      parts[slot] = rec;
    }
    bool moved = false;
    for (const FoundPart& f : found)
      if (f.found() && (parts[f.slot].part_number() != f.record.part_number() || parts[f.slot].is_deleted()))
        moved = true;
    if (moved) continue;
    for (size_t i = 0; i < found.size(); ++i) {
      if (!found[i].found()) continue;
      found[i].record = parts[found[i].slot];
      refresh_line(job.order.lines[i], found[i]);
      job.figures[i].slot = found[i].slot;
      job.figures[i].history_code = found[i].record.history_code();
    }
    return;
  }
}

// The journal's entries with their accounts: the posting table and the account file are
// read once, whole. An entry whose category is past the table, or whose account is blank
// or not in the account file, is dropped; an account is never invented.
void find_journal_accounts(StationContext& ctx, InvoiceJob& job) {
  job.journal.clear();
  job.deposit_account.clear();
  if (!job.settings.post_to_journal) return;
  StationSteps steps(ctx);
  RecordFile& table_file = file_when_used(ctx, file_no::gl_table);
  RecordFile& gl = ctx.files[file_no::gl];
  std::vector<uint8_t> table, accounts;
  int64_t table_records = 0, gl_records = 0;
  // Each in one request that says how much of it the file holds: a file server is not
  // asked for the lengths apart. The table up to the highest category a sale posts to;
  // the accounts the account file's record 1 counts (a count past a few thousand, a
  // damaged one, is first held against the file's length).
  namespace g = gl_category;
  constexpr int64_t kTableRead = std::max({g::kGrossSale, g::kFreightOut, g::kLabor, g::kSalesTax,
                                           g::kSubLabor, g::kSalesTaxable, g::kSalesResale,
                                           g::kCostOfGoods, g::kInventory, g::kSalesOutOfState});
  steps.run(file_no::gl_table, tag::journal_entry, [&] {
    table.assign(size_t(kTableRead) * GlTableRecord::kLength, 0);
    table_records = table_file.read_some(1, kTableRead, table);
    table.resize(size_t(table_records) * GlTableRecord::kLength);
  });
  steps.run(file_no::gl, tag::journal_entry, [&] {
    int64_t wanted = std::max<int64_t>(0, ctx.startup.gl_account_count - 2);
    if (wanted > 4096) wanted = std::min<int64_t>(wanted, std::max<int64_t>(0, gl.record_count() - 1));
    accounts.assign(size_t(wanted) * GlAccountRecord::kLength, 0);
    if (wanted > 0) gl_records = gl.read_some(2, wanted, accounts);
    accounts.resize(size_t(gl_records) * GlAccountRecord::kLength);
  });
  const size_t account_count = accounts.size() / GlAccountRecord::kLength;
  for (const JournalEntry& e : journal_entries(booked_sale(job))) {
    if (e.category < 1 || e.category > table_records) continue;
    const GlTableRecord entry(ConstBytes(table).subspan(size_t(e.category - 1) * GlTableRecord::kLength,
                                                       GlTableRecord::kLength));
    const std::string account = entry.account_number();
    job.deposit_account = account;
    if (!names_an_account(account)) continue;
    bool known = false;
    for (size_t a = 0; a < account_count && !known; ++a)
      known = GlAccountRecord(ConstBytes(accounts).subspan(a * GlAccountRecord::kLength,
                                                           GlAccountRecord::kLength))
                  .account_number() == account;
    if (known) job.journal.push_back({account, e.description, e.debit, e.credit});
  }
}

// Whether every file the sale appends to can take its records, checked before the sale
// takes a number (a file full, or a counter past the file's end, stops it on the error
// screen with that file's step, and its number is still free). Record 1 is read without
// a lock: a counter only grows, and the sale's write checks it again under its lock.
// The lengths found of the station's own files go into the job, for the write to start
// from (WritePlan::known_length).
void check_room(StationContext& ctx, InvoiceJob& job) {
  StationSteps steps(ctx);
  job.lengths_before_lock.clear();
  auto check = [&](RecordFile& f, int fno, std::string_view tag, const FieldSpec& counter,
                   int64_t count, int own_number) {
    if (count < 1) return;
    steps.run(fno, tag, [&] {
      std::vector<uint8_t> header(size_t(f.record_length()));
      f.read(1, header);
      int64_t n = read_next_record(header, counter);
      try {
        int64_t held = 0;
        try {
          held = check_append_room(f, counter, n);
        } catch (const BasicError& e) {
          if (e.code() != err::kDamagedFile) throw;
          // Another station's sale writes record 1 before the records it appends (and
          // holds record 1 locked until both are on disk): read without the lock, the
          // counter may run ahead of the file for that moment. Only a counter past the
          // end once that sale is written, seen under a lock of record 1, is damage.
          RecordLock settled(f, 1, 1, RecordLock::Kind::shared);
          f.read(1, header);
          n = read_next_record(header, counter);
          held = check_append_room(f, counter, n);
        }
        if (own_number == 0) job.lengths_before_lock[fno] = held;
        if (counter.enc == Enc::int16 && n + count > 32767)
          throw BasicError(kFileFull, "the file's record counter is full", kFileFullNote);
      } catch (BasicError& e) {
        if (own_number) e.about_file(own_number);
        throw;
      }
    });
  };
  int64_t lines = 0, serials = 0;
  for (const LineFigures& f : job.figures) {
    if (f.skipped || f.sales_tax) continue;
    ++lines;
    if (f.serial) ++serials;
  }
  const bool customer = job.state.customer_record >= 1;
  check(ctx.files[file_no::aging], file_no::aging, tag::aging_header, AgingHeader::F::next_record,
        customer ? 1 : 0, 0);
  check(ctx.files[file_no::invoice_report], file_no::invoice_report, tag::report_record,
        InvoiceReportHeader::F::next_record, 1, 0);
  check(ctx.files[file_no::history], file_no::history, tag::history_line,
        HistoryHeader::F::next_record, lines + 1, 0);
  check(ctx.files[file_no::journal], file_no::journal, tag::journal_entry,
        JournalHeader::F::next_record, int64_t(job.journal.size()), 0);
  // The files opened for the check alone are opened in its step, so that one that
  // cannot be opened is told of there.
  std::unique_ptr<RecordFile> opened;
  const std::string serial_path = ctx.data_path(kSerialFileName);
  if (serials > 0 && ctx.fs.exists(serial_path)) {
    steps.run(file_no::sales_order, tag::serial_record,
              [&] { opened = ctx.fs.open_records(serial_path, SerialHeader::kLength); });
    check(*opened, file_no::sales_order, tag::serial_record, SerialHeader::F::next_record, serials,
          file_no::serial);
  }
  const std::string deposit_path = ctx.data_path(job.settings.deposit_file);
  if (!job.state.card_type.empty() && job.settings.record_card_sales && job.totals.total != 0 &&
      ctx.fs.exists(deposit_path)) {
    steps.run(file_no::employee, tag::deposit_append,
              [&] { opened = ctx.fs.open_records(deposit_path, DepositHeader::kLength); });
    check(*opened, file_no::employee, tag::deposit_append, DepositHeader::F::next_record, 1,
          file_no::deposit);
  }
}

}  // namespace

void work_out_sale(StationContext& ctx, InvoiceJob& job, std::map<int64_t, InventoryRecord>& parts) {
  const ProgramConfig& c = ctx.config;
  job.state = ctx.state;
  job.facts = SaleFacts{c.business_date, c.current_period, sale_is_in_state(job, ctx.state, c)};
  job.settings = PostingSettings{c.post_to_journal, c.record_card_sales,
                                 deposit_file_name(c.drawer_suffix), c.allow_negative_stock,
                                 c.period_tracking};
  look_up_parts(ctx, job, parts);
  figure_sale(job);
  find_journal_accounts(ctx, job);
  check_room(ctx, job);
}

// This switch is the one list of posted files: posted_file_number searches it as well, so a new
// case works in both directions, provided its number is not above invoice_report, where that
// search ends.
const char* posted_file_name(int n) {
  switch (n) {
    case file_no::program_data:
      return "#PGM.DAT";
    case file_no::customer:
      return "I-CUST.DAT";
    case file_no::inventory:
      return "#INV.DAT";
    case file_no::sales:
      return "SALES.DAT";
    case file_no::aging:
      return "I-AGING.DAT";
    case file_no::history:
      return "HISTORY.DAT";
    case file_no::journal:
      return "JOURNAL.DAT";
    case file_no::invoice_report:
      return "INVOIRPT.DAT";
    default:
      return nullptr;
  }
}

// Searches upwards from 1, so 0 is free to mean a name that is not in the switch;
// StationRedoTarget::file then opens such a file by name.
int posted_file_number(std::string_view name) {
  for (int n = 1; n <= file_no::invoice_report; ++n) {
    const char* known = posted_file_name(n);
    // Numbers without a posted file give nullptr, which must not reach the comparison with a
    // string_view.
    if (known && name == known) return n;
  }
  return 0;
}

RecordFile& posted_file(StationContext& ctx, int n) {
  const char* name = posted_file_name(n);
  if (!name) throw BasicError(err::kInvalidArgument, "file " + std::to_string(n) + " is not posted to");
  if (!ctx.files.is_open(n)) {
    const int length = n == file_no::customer ? kCustomerRecordLength
                       : n == file_no::inventory ? InventoryRecord::kLength
                                                 : 128;
    ctx.files.open(n, ctx.fs, ctx.data_path(name), length);
  }
  return ctx.files[n];
}

RecordFile& StationBooks::file(int n) {
  RecordFile& f = plan_.over(posted_file(ctx_, n), posted_file_name(n), n);
  if (own_.lengths && seeded_.insert(n).second) {
    if (auto it = own_.lengths->find(n); it != own_.lengths->end()) plan_.known_length(f, it->second);
  }
  return f;
}

RecordFile& StationBooks::open_for_sale(int slot, const std::string& name, int file_number,
                                        int length) {
  if (!ctx_.files.is_open(slot) && ctx_.files.open_made(slot, ctx_.fs, ctx_.data_path(name), length))
    made_a_file_ = true;
  return plan_.over(ctx_.files[slot], name, file_number);
}

RecordFile& StationBooks::serial_file() {
  return open_for_sale(file_slot::serial, std::string(kSerialFileName), file_no::sales_order,
                       SerialHeader::kLength);
}

RecordFile& StationBooks::deposit_file(const std::string& name) {
  return open_for_sale(file_slot::deposit, name, file_no::employee, DepositHeader::kLength);
}

CustomerRecord StationBooks::customer(int record) {
  if (own_.customer && own_.customer_record == record) return *own_.customer;
  RecordFile& f = file(file_no::customer);
  f.lock(record);
  plan_.keep_locked(f, record);
  std::array<uint8_t, kCustomerRecordLength> bytes{};
  f.read(record, bytes);
  return decode_customer(bytes);
}

InventoryRecord StationBooks::part(int64_t slot) {
  if (own_.parts) {
    auto it = own_.parts->find(slot);
    if (it != own_.parts->end()) return it->second;
  }
  RecordFile& f = file(file_no::inventory);
  f.lock(slot);
  plan_.keep_locked(f, slot);
  InventoryRecord rec;
  f.read(slot, rec.bytes());
  return rec;
}

void StationBooks::remove_when_written(const std::string& name) {
  plan_.remove_when_applied(ctx_.data_path(name), name);
}

}  // namespace till::station
