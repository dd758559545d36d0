// Customer selection: every test of the options against one customer, and the walk over
// the customer file in number, alphabetic or zip order.
#include "reports/selection.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "basic/money.h"
#include "basic/numtext.h"
#include "reports/customer_texts.h"
#include "reports/labels.h"
#include "reports/letters.h"
#include "reports/locations.h"
#include "reports/report_lines.h"
#include "reports/screen_rows.h"

namespace till::reports {

namespace {

// A name range, a filter code or a zip prefix is met by the leading characters of the
// stored text, as many as the typed text has.
std::string leading(std::string_view s, size_t n) { return part(s, 0, n); }

}  // namespace

bool passes_selection(const ReportOptions& o, const CustomerRecord& c) {
  const std::string& name = c.company_name;
  if (o.order == ScanOrder::alphabetic && !o.alpha_from.empty()) {
    if (leading(name, o.alpha_from.size()) < o.alpha_from) return false;
    if (leading(name, o.alpha_to.size()) > o.alpha_to) return false;
  }
  if (!o.filter_code.empty() && leading(c.filter_code, o.filter_code.size()) != o.filter_code)
    return false;
  if (!o.last_sale_year.empty()) {
    // "1997" and "97" are the same year: only the last two characters typed count.
    const std::string& y = o.last_sale_year;
    const std::string typed = y.size() > 2 ? y.substr(y.size() - 2) : y;
    if (val(typed) != val(part(c.last_sale_date, 4, 2))) return false;
  }
  if (o.state.size() == 2 && part(c.state_zip, 0, 2) != o.state) return false;

  const float ytd = c.ytd_sales, last = c.last_year_sales;
  const float both = ytd + last;
  if (o.minimum_text == "0") {
    switch (o.activity_period) {
      case Period::this_year: if (ytd != 0) return false; break;
      case Period::last_year: if (last != 0) return false; break;
      case Period::both: if (both != 0) return false; break;
      case Period::none: break;
    }
  }
  // A minimum that rounds to 0 tests nothing; the sales are single precision, the
  // comparison is made in double precision as typed.
  if (o.minimum_sales != 0 && round_half_even(o.minimum_sales) != 0) {
    switch (o.activity_period) {
      case Period::this_year: if (double(ytd) < o.minimum_sales) return false; break;
      case Period::last_year: if (double(last) < o.minimum_sales) return false; break;
      case Period::both: if (double(both) < o.minimum_sales) return false; break;
      case Period::none: break;
    }
  }
  if (o.sales_code && c.salesperson != *o.sales_code) return false;
  if (o.email_only && first_code(c.message_line) < 33) return false;
  if (o.credit_check) {
    // Within 10% of the limit: the balance (stored negated) plus a tenth of it, in
    // single precision, then negated in double precision.
    const float tenth = c.account_balance * 0.1f;
    const float x = tenth + c.account_balance;
    if (!(double(c.credit_limit) < -double(x))) return false;
  }
  if (o.price_level != ' ' && !o.letter_mode && leading(c.price_level, 1) != std::string(1, o.price_level))
    return false;
  if (o.order != ScanOrder::numeric && name.starts_with("(DELE")) return false;
  if (o.order == ScanOrder::zip && leading(part(c.state_zip, 2, 11), o.zip_prefix.size()) != o.zip_prefix)
    return false;
  return true;
}

namespace {

// Field numbers as customer_fields() has them.
enum CustomerField : int {
  company_name = 0,
  contact_name = 1,
  street_address = 2,
  city = 3,
  state_zip = 4,
  phone = 9,
  message_line = 11,
  ytd_sales = 12,
  last_year_sales = 13,
  credit_limit = 14,
  account_balance = 15,
  start_date = 19,
  price_level = 24,
  salesperson = 25,
  filter_code = 29,
  last_sale_date = 30
};

CustomerFieldSet field_set(std::initializer_list<int> fields) {
  CustomerFieldSet set = 0;
  for (int f : fields) set |= customer_field_bit(f);
  return set;
}

}  // namespace

CustomerFieldSet abbreviated_report_fields(const ReportOptions& o) {
  // Every line: the number, name, contact or address, city, state and zip.
  CustomerFieldSet set = field_set({company_name, contact_name, street_address, city, state_zip});
  if (o.phone_email) set |= field_set({phone, message_line, start_date, last_sale_date});
  if (o.minimum_sales > 0) set |= field_set({ytd_sales, last_year_sales});
  return set | selection_fields(o);
}

CustomerFieldSet selection_fields(const ReportOptions& o) {
  // The tests of passes_selection(), in its order.
  CustomerFieldSet set = 0;
  if (o.order != ScanOrder::numeric) set |= field_set({company_name});
  if (o.order == ScanOrder::zip || o.state.size() == 2) set |= field_set({state_zip});
  if (!o.filter_code.empty()) set |= field_set({filter_code});
  if (!o.last_sale_year.empty()) set |= field_set({last_sale_date});
  if (o.activity_period != Period::none) set |= field_set({ytd_sales, last_year_sales});
  if (o.sales_code) set |= field_set({salesperson});
  if (o.email_only) set |= field_set({message_line});
  if (o.credit_check) set |= field_set({credit_limit, account_balance});
  if (o.price_level != ' ') set |= field_set({price_level});
  return set;
}

bool in_number_range(const ReportOptions& o, int record) {
  if (record < 2 || record > o.last_record) return false;
  const int number = customer_number_of_record(record);
  const int first = o.start_entry >= 2 ? kFirstCustomerNumber : o.first_number;
  return number >= first && number <= o.last_number;
}

// ---------------------------------------------------------------------------------------

void close_index(RosterContext& ctx) { ctx.index.reset(); }

void open_index(RosterContext& ctx, ScanOrder order) {
  close_index(ctx);
  const bool alpha = order == ScanOrder::alphabetic;
  const std::string& name = alpha ? ctx.data_set.alphabetic_index : ctx.data_set.zip_index;
  ctx.step(file_no::index, tag::scan_index);
  ctx.trap.attempt(loc::scan_open_index, [&] {
    ctx.index = ctx.fs.open_records(ctx.data_path(name),
                                    alpha ? kAlphabeticIndexRecordLength : kZipIndexRecordLength);
  });
  ctx.index_order = order;
  ctx.next_index_record = 2;
}

// ---------------------------------------------------------------------------------------

namespace {

constexpr int kBlockRecords = 128;            // 64 KiB of customers
constexpr int64_t kIndexBlockRecords = 1024;  // 32 KiB of alphabetic entries
constexpr int64_t kPrefetchAhead = 8;         // customers between a prefetch and its use

// Customer records a block at a time: block b holds records b * kBlockRecords + 1 on,
// read in one call when the scan first needs one of them. The scan reads without locks,
// so a block is as current as reading each record at its turn would be. In
// number order only the block at hand is kept. In index order the customers come in any
// order, so every block read is kept for the rest of the run and each is read once; of
// each record only the bytes of the fields the run decodes are kept, since fresh memory
// costs more to touch than the read itself (the first 125 bytes of a record for an
// address report: 4 MiB where the file has 16). A key wait (the screen pause, a letter's
// envelope question) drops them all, so that what is shown after the wait is read after it.
class CustomerBlocks {
 public:
  explicit CustomerBlocks(CustomerFieldSet fields)
      : runs_(kept_runs(fields)), io_(new uint8_t[kBlockBytes]) {
    for (const Run& r : runs_) kept_size_ += r.length;
  }

  // The bytes of `record` (in index order those of its decoded fields, the others
  // zero); empty when its block could not be read, whose records are then read one by
  // one, each failing (or not) as it does. `last`: the last record of a number-order
  // scan, 0 in index order.
  ConstBytes find(RecordFile& file, int record, int last) {
    const auto b = static_cast<size_t>((record - 1) / kBlockRecords);
    const auto at = static_cast<size_t>((record - 1) % kBlockRecords) * kRecordBytes;
    if (last > 0) {
      if (b != io_block_) {
        const int first = static_cast<int>(b) * kBlockRecords + 1;
        io_block_ = b;
        io_read_ = read_block(file, first, std::min(kBlockRecords, last - first + 1));
      }
      if (!io_read_) return {};
      return ConstBytes(io_.get() + at, kRecordBytes);
    }
    if (b >= kept_.size()) kept_.resize(b + 1);
    Kept& kept = kept_[b];
    if (!kept.tried) {
      kept.tried = true;
      io_block_ = kNone;
      if (read_block(file, static_cast<int>(b) * kBlockRecords + 1, kBlockRecords)) {
        // Not zeroed first: every byte is written here.
        kept.bytes.reset(new uint8_t[kBlockRecords * kept_size_]);
        uint8_t* out = kept.bytes.get();
        for (int i = 0; i < kBlockRecords; ++i) {
          const uint8_t* rec = io_.get() + static_cast<size_t>(i) * kRecordBytes;
          for (const Run& r : runs_) out = std::copy_n(rec + r.offset, r.length, out);
        }
      }
    }
    if (!kept.bytes) return {};
    const uint8_t* in = kept.bytes.get() + at / kRecordBytes * kept_size_;
    for (const Run& r : runs_) {
      std::copy_n(in, r.length, record_.begin() + static_cast<std::ptrdiff_t>(r.offset));
      in += r.length;
    }
    return record_;
  }

  void drop() {
    kept_.clear();
    io_block_ = kNone;
  }

  // Whether find() has the block of `record` at hand without reading.
  bool at_hand(int record, int last) const {
    const auto b = static_cast<size_t>((record - 1) / kBlockRecords);
    if (last > 0) return b == io_block_;
    return b < kept_.size() && kept_[b].tried;
  }

  // Index order: the kept bytes of `record`, wanted a few customers from now, asked of
  // the processor ahead of their use. The customers of an index come from anywhere in the
  // file, so each one's bytes are far from the last one's and would be waited for.
  // (noipa: GCC takes a function of prefetches alone for one without effect and drops
  // every call of it.)
  [[gnu::noipa]] void prefetch(int record) const {
    const auto b = static_cast<size_t>((record - 1) / kBlockRecords);
    if (record < 1 || b >= kept_.size() || !kept_[b].bytes) return;
    const uint8_t* in =
        kept_[b].bytes.get() + static_cast<size_t>((record - 1) % kBlockRecords) * kept_size_;
    for (size_t i = 0; i < kept_size_; i += 64) __builtin_prefetch(in + i);
    __builtin_prefetch(in + kept_size_ - 1);
  }

 private:
  static constexpr size_t kRecordBytes = kCustomerRecordLength;
  static constexpr size_t kBlockBytes = kBlockRecords * kRecordBytes;
  static constexpr size_t kNone = static_cast<size_t>(-1);

  // Bytes offset .. offset + length - 1 of a record.
  struct Run {
    size_t offset, length;
  };
  // The bytes the decoding of `fields` reads, adjacent fields in one run; the whole
  // record when every field is decoded (the record is then kept as it was read).
  static std::vector<Run> kept_runs(CustomerFieldSet fields) {
    if (fields == kAllCustomerFields) return {{0, kRecordBytes}};
    std::vector<Run> runs;
    for (const CustomerFieldInfo& f : customer_fields()) {
      if ((fields & customer_field_bit(f.number)) == 0) continue;
      const auto offset = static_cast<size_t>(f.offset);
      // A number is decoded from the first bytes of its field.
      const size_t length = f.kind == CustomerFieldKind::single    ? 4
                            : f.kind == CustomerFieldKind::integer ? 2
                                                                   : static_cast<size_t>(f.width);
      if (!runs.empty() && runs.back().offset + runs.back().length == offset)
        runs.back().length += length;
      else
        runs.push_back({offset, length});
    }
    return runs;
  }

  // Records first .. first + count - 1 into io_.
  bool read_block(RecordFile& file, int first, int count) {
    try {
      file.read_range(first, count,
                      std::span<uint8_t>(io_.get(), static_cast<size_t>(count) * kRecordBytes));
      return true;
    } catch (const BasicError&) {
      return false;
    }
  }

  struct Kept {
    bool tried = false;
    std::unique_ptr<uint8_t[]> bytes;  // the kept bytes of its records; none when unread
  };

  std::vector<Run> runs_;
  size_t kept_size_ = 0;           // kept bytes of one record
  std::unique_ptr<uint8_t[]> io_;  // one block as read
  size_t io_block_ = kNone;        // the block in io_ (number order)
  bool io_read_ = false;
  std::vector<Kept> kept_;                               // index order, by block number
  std::array<uint8_t, kCustomerRecordLength> record_{};  // a record put together again
};

// A run of abbreviated report lines (or the deleted names): only the fields and texts
// those lines show are made for each customer.
bool lean_layout(const ReportOptions& o) {
  return o.layout != Layout::complete && !o.labels && !o.letter_mode;
}

// What the scan keeps from one customer to the next: the record and its texts are
// decoded in place, and the records and index entries come a block at a time.
struct Scan {
  explicit Scan(const ReportOptions& o)
      : lean(lean_layout(o)),
        stored(stored_address_run(o)),
        kept(lean ? abbreviated_report_fields(o) : kAllCustomerFields),
        fields(stored ? selection_fields(o) : kept) {}

  bool lean;                // only the fields and texts the abbreviated lines need
  bool stored;              // address lines, made from the stored record
  CustomerFieldSet kept;    // what is read of each customer
  CustomerFieldSet fields;  // what is decoded of each customer
  CustomerRecord customer;
  DisplayTexts texts;
  int polls = 0;
  CustomerBlocks blocks{kept};
  std::array<uint8_t, kCustomerRecordLength> single{};  // a record read on its own
  // Index order: entries index_first .. index_first + index_count - 1.
  std::vector<uint8_t> index_block;
  int64_t index_first = 0;
  int64_t index_count = 0;

  void drop_blocks() {
    blocks.drop();
    index_count = 0;
  }

  // The step the scan has come to, for the trap. A run of address lines has no use for
  // it but its reads, so it is recorded only before a read (and when the scan ends),
  // where recording it at every customer and entry would leave the same.
  struct Step {
    int file;
    std::string_view tag;
  };
  std::optional<Step> owed;
};

// The screen is shown at every key wait; during a scan every so many customers is
// enough, as no terminal shows thousands of lines a second. The rows of the customers
// are drawn only then (PendingRows), so that the fewer showings also draw fewer rows.
constexpr int kPresentEvery = 256;

// Polled once per customer without waiting: Esc stops the run, also an Esc given at the
// screen pause.
bool stop_requested(RosterContext& ctx, Scan& scan) {
  if (scan.polls++ % kPresentEvery == 0) {
    ctx.run.rows.draw(ctx.screen);
    ctx.screen.present();
  }
  if (std::optional<Key> k = ctx.screen.console().poll_key())
    ctx.input.last_key = k->extended ? keycode::kExtended : k->code;
  return ctx.input.last_key == keycode::kEsc;
}

// The step of a read recorded for the trap, as ctx.step() does; a scan records the same
// step for every customer, and most often it is the one recorded already.
void step_unless_recorded(RosterContext& ctx, int file, std::string_view tag) {
  if (ctx.trap.failing_file() == file && ctx.trap.location_tag() == tag) return;
  ctx.step(file, std::string(tag));
}

void scan_step(RosterContext& ctx, Scan& scan, int file, std::string_view tag) {
  if (scan.stored)
    scan.owed = Scan::Step{file, tag};
  else
    step_unless_recorded(ctx, file, tag);
}

void settle_step(RosterContext& ctx, Scan& scan) {
  if (!scan.owed) return;
  step_unless_recorded(ctx, scan.owed->file, scan.owed->tag);
  scan.owed.reset();
}

// A read of the scan, tried as it is. When it fails, the trap is handed the very error
// under the step recorded for the read, so its screen, the operator's choice and a
// retry that reads again are what they were.
template <class Read>
bool scan_read(RosterContext& ctx, int location, const Read& read) {
  std::optional<BasicError> failed;
  try {
    read();
    return true;
  } catch (const BasicError& e) {
    failed = e;
  }
  // The trap shows the screen: every row is on it first.
  ctx.run.rows.draw(ctx.screen);
  const int file = ctx.trap.failing_file();
  std::string tag = ctx.trap.location_tag();
  ctx.step(file, std::move(tag));
  return ctx.trap.attempt(location, [&] {
    if (failed) {
      const BasicError e = *failed;
      failed.reset();
      throw e;
    }
    read();
  });
}

// The stored bytes of customer `record`, decoded into scan.customer as far as the run
// needs; empty when it could not be read (the trap's answer was to skip it). `last` is
// the last record of a number-order scan, 0 in index order.
ConstBytes read_customer(RosterContext& ctx, Scan& scan, int record, int last) {
  RecordFile& file = ctx.customers->records();
  if (!scan.blocks.at_hand(record, last)) settle_step(ctx, scan);
  ConstBytes rec = scan.blocks.find(file, record, last);
  if (rec.empty()) {
    if (!scan_read(ctx, loc::scan_customers, [&] { file.read(record, scan.single); })) return {};
    rec = scan.single;
  }
  if (!scan.lean)
    decode_customer_into(rec, scan.customer);
  else if (scan.fields != 0)
    decode_customer_fields(rec, scan.customer, scan.fields);
  return rec;
}

// The record of index entry n when it is among the entries read already; 0 otherwise.
int read_index_record_ahead(RosterContext& ctx, const Scan& scan, int64_t n) {
  if (n < scan.index_first || n >= scan.index_first + scan.index_count) return 0;
  const bool alpha = ctx.options.order == ScanOrder::alphabetic;
  const auto len = static_cast<size_t>(ctx.index->record_length());
  const auto at = static_cast<size_t>(n - scan.index_first) * len;
  return get_int16(ConstBytes(scan.index_block).subspan(at, len), alpha ? 30 : 11);
}

// Entry n of the index the run reads; nullopt past its end.
std::optional<int> read_index_record(RosterContext& ctx, Scan& scan, int64_t n) {
  const bool alpha = ctx.options.order == ScanOrder::alphabetic;
  const size_t key_width = alpha ? 30 : 11;
  RecordFile& index = *ctx.index;
  const auto len = static_cast<size_t>(index.record_length());
  if (n < scan.index_first || n >= scan.index_first + scan.index_count) {
    settle_step(ctx, scan);
    scan.index_count = 0;
    bool ended = false;
    try {
      const int64_t count = index.record_count();
      if (n > count) {
        ended = true;
      } else {
        const int64_t take = std::min(kIndexBlockRecords, count - n + 1);
        scan.index_block.resize(static_cast<size_t>(take) * len);
        index.read_range(n, take, scan.index_block);
        scan.index_first = n;
        scan.index_count = take;
      }
    } catch (const BasicError&) {
      // Read as one entry below, under the trap.
    }
    if (ended) return std::nullopt;
  }
  if (scan.index_count > 0) {
    const auto at = static_cast<size_t>(n - scan.index_first) * len;
    return get_int16(ConstBytes(scan.index_block).subspan(at, len), key_width);
  }
  std::optional<IndexEntry> entry;
  scan_read(ctx, loc::scan_index,
            [&] { entry = alpha ? read_alphabetic_entry(index, n) : read_zip_entry(index, n); });
  if (!entry) return std::nullopt;
  return entry->record;
}

// `first_step`: the customer comes from the first step of the scan, the only one that
// announces a label run on the screen.
void hand_over(RosterContext& ctx, Scan& scan, int record, int last, bool first_step) {
  ReportOptions& o = ctx.options;
  scan_step(ctx, scan, file_no::customer, tag::scan_customers);
  const ConstBytes stored = read_customer(ctx, scan, record, last);
  if (stored.empty()) return;
  const CustomerRecord& c = scan.customer;
  if (!passes_selection(o, c)) return;
  if (scan.stored) {
    address_report_line(ctx, stored, record);
    if (screen_pause(ctx)) scan.drop_blocks();
    return;
  }
  if (scan.lean)
    fill_abbreviated_texts(c, scan.texts, o.phone_email);
  else
    fill_display_texts(c, scan.texts);
  const DisplayTexts& t = scan.texts;
  bool shown = true;
  // A letter asks about its envelope; records read before a key wait are read again.
  if (o.letter_mode) scan.drop_blocks();
  if (o.layout == Layout::complete) {
    complete_block(ctx, c, t, record);
  } else if (!o.labels && o.letter_mode) {
    letter_for_customer(ctx, c);
    ctx.printer.send_gathered(loc::letter_printer, "letters");
    ctx.input.last_key = 0;
    shown = false;
  } else if (!o.labels) {
    shown = report_line(ctx, c, t, record);
  } else {
    if (first_step) {
      clear_from(ctx.screen, 5);
      ctx.screen.at(4, 1, 10, "Label Printing in Progress... ");
      ctx.screen.screen_function(7);
    }
    if (c.company_name.starts_with("(DEL")) return;
    ctx.run.output = true;
    label_for_customer(ctx, c, record);
    if (ctx.label_device.piece_due()) {
      ctx.step(file_no::label_device, tag::label_device);
      ctx.label_device.send_gathered(loc::label_queued, "labels");
    }
    shown = false;
  }
  if (shown && screen_pause(ctx)) scan.drop_blocks();
}

}  // namespace

void run_report(RosterContext& ctx) {
  ReportOptions& o = ctx.options;
  ctx.run = RunState{};
  report_run_start(ctx);
  if (o.labels) open_label_device(ctx);
  ctx.run.customer_count = 0;
  Scan scan(o);

  if (o.order == ScanOrder::numeric) {
    const int last = o.scan_last;
    const int start = std::max(2, o.first_number - 999);
    for (int c = start; c <= last; ++c) {
      if (stop_requested(ctx, scan)) {
        settle_step(ctx, scan);
        return report_aborted(ctx);
      }
      if (!in_number_range(o, c)) continue;
      hand_over(ctx, scan, c, last, c == start);
    }
    settle_step(ctx, scan);
    if (o.letter_mode) return letter_run_end(ctx);
    return report_run_end(ctx);
  }

  // Index order: the whole index is read; the customer numbers typed filter it. Reading
  // every entry is what the counter over the entries does when it runs to its end, so
  // a letter run finishes as a letter run.
  if (!ctx.index || ctx.index_order != o.order) open_index(ctx, o.order);
  const int first_entry = o.start_entry >= 2 ? o.start_entry : 2;
  for (int n = first_entry; ctx.index; ++n) {
    if (stop_requested(ctx, scan)) {
      settle_step(ctx, scan);
      return report_aborted(ctx);
    }
    scan_step(ctx, scan, file_no::index, tag::scan_index);
    const std::optional<int> record = read_index_record(ctx, scan, n);
    if (!record) break;
    if (*record < 1) continue;
    if (!in_number_range(o, *record)) continue;
    scan.blocks.prefetch(read_index_record_ahead(ctx, scan, n + kPrefetchAhead));
    hand_over(ctx, scan, *record, 0, n == first_entry);
  }
  settle_step(ctx, scan);
  if (o.letter_mode) return letter_run_end(ctx);
  report_run_end(ctx);
}

}  // namespace till::reports
