// The station's side of a sale's way to the files: the shop-wide lock held for short steps
// only, the register of stations, the side files, and the sales stopped stations left.
#include "station/sale_commit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <set>

#include "foundation/chain.h"
#include "foundation/config.h"
#include "foundation/printer_channel.h"
#include "records/day_files.h"
#include "records/file_replacement.h"
#include "records/sales.h"
#include "records/station_files.h"
#include "records/void_log.h"
#include "station/locations.h"
#include "station/posting.h"
#include "station/sale_plan.h"
#include "station/station_steps.h"

namespace till::station {

namespace {

// An intent whose number lies further than this behind the counter is not one of this
// point of the data set's history: every station completes a stopped station's sale the
// next time it takes daily sales record 1, so a pending number is never far behind.
constexpr int kPendingWindow = 1000;

// The records of the sale in hand that this station holds: written by a replay without
// locking them again, and then read again for the sale in hand.
struct HeldRecords {
  int customer = 0;                                     // record above 1, 0: none
  CustomerRecord* customer_copy = nullptr;
  std::map<int64_t, InventoryRecord>* parts = nullptr;  // by slot
};

// The station's own open files where it has them; any other file a plan names (the
// serial file, a deposit file) opened for the moment by name.
class StationRedoTarget final : public RedoTarget {
 public:
  StationRedoTarget(StationContext& ctx, const HeldRecords& held) : ctx_(ctx), held_(held) {}

  RecordFile& file(const std::string& name, int record_length) override {
    const int n = posted_file_number(name);
    if (n != 0) {
      RecordFile& f = posted_file(ctx_, n);
      if (f.record_length() != record_length)
        throw BasicError(err::kBadRecordNumber, "a record of " + std::to_string(record_length) +
                                                    " bytes for " + name);
      return f;
    }
    std::unique_ptr<RecordFile>& f = opened_[name];
    if (!f) f = ctx_.fs.open_records(ctx_.data_path(name), record_length);
    return *f;
  }

  int file_number(const std::string& name) override {
    if (const int n = posted_file_number(name)) return n;
    if (name == kSerialFileName) return file_no::sales_order;
    return file_no::employee;  // a card deposit file
  }

  bool holds(const std::string& name, int64_t record) override {
    if (name == kSalesFileName) return record == 1;
    const bool held = (held_.customer > 1 && name == posted_file_name(file_no::customer) &&
                       record == held_.customer) ||
                      (held_.parts && name == posted_file_name(file_no::inventory) &&
                       held_.parts->count(record));
    if (held) written_.insert({name, record});
    return held;
  }

  void remove(const std::string& name) override {
    const std::string path = ctx_.data_path(name);
    if (ctx_.fs.exists(path)) ctx_.fs.remove_file(path);
  }

  void sync_directory() override { ctx_.fs.sync_directory(ctx_.data_dir); }

  int redo_file_number() override { return file_no::redo; }

  // The held records a replay wrote, read again into the sale in hand.
  void read_written_again() {
    for (const auto& [name, record] : written_) {
      if (name == posted_file_name(file_no::customer) && held_.customer_copy)
        *held_.customer_copy = ctx_.files.customers->read(int(record));
      if (name == posted_file_name(file_no::inventory) && held_.parts)
        ctx_.files[file_no::inventory].read(record, (*held_.parts)[record].bytes());
    }
    written_.clear();
  }

 private:
  StationContext& ctx_;
  HeldRecords held_;
  std::map<std::string, std::unique_ptr<RecordFile>> opened_;
  std::set<std::pair<std::string, int64_t>> written_;
};

// The invoice counter moved past n where it stands at n or short of it (a power cut that
// lost the counter's move after the register said the sale was pending): n is never
// given again. Returns whether it moved.
bool move_counter_past(StationContext& ctx, int n) {
  RecordFile& sales = posted_file(ctx, file_no::sales);
  SalesHeader header;
  sales.read(1, header.bytes());
  const int counter = std::max<int>(1, header.next_invoice_number());
  if (invoice_numbers_ahead(counter, n) >= kPendingWindow) return false;
  header.set_next_invoice_number(invoice_number_after(n));
  sales.write(1, header.bytes());
  return true;
}

std::string own_id(const StationContext& ctx) {
  return effective_station_id(ctx.state.station_id);
}

// The business date in force, for the void log: the day whose X and Z reports list the
// number. Empty at a start that has not read the program data yet: the log then goes by
// the day of the void's time.
std::string business_date(const StationContext& ctx) {
  return rtrim(ctx.config.business_date);
}

StationRegister station_register(StationContext& ctx) {
  return StationRegister(*ctx.startup.register_file);
}

// The register's record of this station as it stands (read under the lock).
StationEntry own_entry(StationContext& ctx, const std::vector<StationEntry>& all) {
  for (const StationEntry& e : all)
    if (e.record == ctx.startup.register_record && !e.damaged) return e;
  StationEntry e;
  e.record = ctx.startup.register_record;
  e.station_id = own_id(ctx);
  return e;
}

// A station's record with nothing on its way: no sale, no number, nothing held (what it
// says of its last sale written stays). Written and flushed.
void write_idle(StationRegister& reg, StationEntry& entry) {
  entry.state = StationState::idle;
  entry.plan_id = 0;
  entry.invoice_number = 0;
  entry.amount = 0;
  entry.held_customer = entry.held_invoice = 0;
  reg.write(entry);
  reg.flush();
}

void log_line(StationContext& ctx, const std::string& station, const std::string& text) {
  append_printer_log(ctx.fs, ctx.data_path(kPrinterLogName), ctx.clock.now(), station, text);
}

// One stopped station's record, taken care of. Its running lock is held by the caller.
class Completion {
 public:
  Completion(StationContext& ctx, StepLog& log, uint64_t data_set, bool at_start, HeldRecords held)
      : ctx_(ctx), log_(log), data_set_(data_set), at_start_(at_start), held_(held) {}

  // True when a sale was written.
  bool take_care_of(StationEntry entry, int counter) {
    StationRegister reg = station_register(ctx_);
    // Its number is used (by the sale, or void): the counter is past it before anything
    // of it is written (the sale's images then carry the counter as it stands).
    if (entry.state == StationState::intended || entry.state == StationState::voided) {
      if (move_counter_past(ctx_, entry.invoice_number) && entry.state == StationState::voided)
        posted_file(ctx_, file_no::sales).sync();
    }
    switch (entry.state) {
      case StationState::idle:
        return false;
      case StationState::voided:
        append_void(ctx_.fs, ctx_.data_dir,
                    VoidEntry{day_file_time(ctx_.clock.now()), entry.station_id, entry.invoice_number,
                              "printout given up at the printer", business_date(ctx_)});
        write_idle(reg, entry);
        return false;
      case StationState::card_exchange:
        if (!at_start_) return false;
        log_line(ctx_, entry.station_id,
                 "credit memo of invoice " + std::to_string(entry.held_invoice) +
                     ": its station stopped during the card " +
                     (entry.amount > 0 ? "charge of " : "refund of ") +
                     format_amount(std::fabs(entry.amount)) + ": whether the card was " +
                     (entry.amount > 0 ? "charged" : "refunded") +
                     " is not known, check it at the card terminal");
        ctx_.startup.unknown_refunds.emplace_back(entry.held_invoice, entry.amount);
        write_idle(reg, entry);
        return false;
      case StationState::intended:
        return complete(reg, entry, counter);
    }
    return false;
  }

 private:
  static std::string format_amount(float amount) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", double(amount));
    return text;
  }

  // A sale that cannot be completed from its side file is refused, once, with a line
  // naming the file; its number is void, never given again.
  void refuse(StationRegister& reg, StationEntry& entry, const std::string& file,
              const std::string& why) {
    posted_file(ctx_, file_no::sales).sync();
    log_line(ctx_, entry.station_id,
             "invoice " + std::to_string(entry.invoice_number) + " not completed: " + file + " " + why);
    append_void(ctx_.fs, ctx_.data_dir,
                VoidEntry{day_file_time(ctx_.clock.now()), entry.station_id, entry.invoice_number,
                          "not completed: " + file + " " + why, business_date(ctx_)});
    write_idle(reg, entry);
  }

  bool complete(StationRegister& reg, StationEntry& entry, int counter) {
    const std::string name = redo_file_name(entry.station_id);
    std::unique_ptr<RecordFile> file;
    try {
      file = ctx_.fs.open_records(ctx_.data_path(name), kRedoBlockLength);
    } catch (const BasicError&) {
      refuse(reg, entry, name, "cannot be opened");
      return false;
    }
    RedoFile redo(*file);
    std::optional<RedoIntent> intent = redo.read_intent(entry.plan_id);
    if (!intent) {
      refuse(reg, entry, name, "holds no whole sale of the one the register names");
      return false;
    }
    if (intent->data_set != data_set_) {
      refuse(reg, entry, name, "was made for another data set");
      return false;
    }
    if (invoice_numbers_ahead(entry.invoice_number, counter) > kPendingWindow) {
      refuse(reg, entry, name, "is not of this point of the sales file's history");
      return false;
    }
    Sale sale;
    try {
      sale = decode_sale(intent->sale);
    } catch (const std::exception&) {
      refuse(reg, entry, name, "holds a sale this station cannot read");
      return false;
    }
    sale.invoice_number = entry.invoice_number;
    StationRedoTarget target(ctx_, held_);
    if (std::optional<RedoPlan> images = redo.read_plan(entry.plan_id)) {
      // Its station stopped while it wrote the sale: its images are whole, and since it
      // held daily sales record 1 then, nothing has changed the files since. Written
      // again they leave the files as that station would have left them.
      if (images->data_set != data_set_ || !before_fits(*images)) {
        refuse(reg, entry, name, "holds record images not made for these files");
        return false;
      }
      replay_plan(*images, target, log_, tag::redo_replay);
      target.read_written_again();
      entry.last_token = sale.token;
      entry.last_invoice = sale.invoice_number;
      write_idle(reg, entry);
    } else {
      // Its station stopped before it wrote the sale. The sale's own records must all be
      // had at once, without waiting; one this station or another holds leaves it
      // pending for now (its turn comes at a later taking of the lock).
      if (touches_held(sale)) return false;
      try {
        write_sale(ctx_, log_, reg, entry, redo, sale, OwnRecords{}, target, data_set_,
                   entry.plan_id);
      } catch (const BasicError& e) {
        if (e.code() == err::kAccessDenied) return false;
        throw;
      }
    }
    redo.clear();
    note_done(sale);
    return true;
  }

  bool touches_held(const Sale& sale) const {
    if (held_.customer > 1 && sale.state.customer_record == held_.customer) return true;
    if (held_.parts)
      for (const LineFigures& f : sale.figures)
        if (f.slot && held_.parts->count(f.slot)) return true;
    return false;
  }

  // Daily sales record 1 as the images were made from it, or as they leave it (its
  // invoice counter aside, which numbers taken since move on).
  bool before_fits(const RedoPlan& images) {
    if (images.before.file.empty()) return true;
    std::vector<uint8_t> now(images.before.bytes.size());
    posted_file(ctx_, file_no::sales).read(1, now);
    const FieldSpec& counter = SalesHeader::F::next_invoice_number;
    auto same = [&](const std::vector<uint8_t>& a) {
      if (a.size() != now.size()) return false;
      for (size_t i = 0; i < a.size(); ++i)
        if ((i < counter.offset || i >= counter.offset + counter.width) && a[i] != now[i])
          return false;
      return true;
    };
    if (same(images.before.bytes)) return true;
    for (const RedoPlan::Write& w : images.writes)
      if (w.file == kSalesFileName && w.record == 1 && same(w.bytes)) return true;
    return false;
  }

  void note_done(const Sale& sale) {
    const std::string station = sale.state.station_id.empty() ? "?" : sale.state.station_id;
    const std::string by = own_id(ctx_);
    std::string text =
        "invoice " + std::to_string(sale.invoice_number) + "  posted after its station stopped";
    if (effective_station_id(station) != by) text += " (completed by station " + by + ")";
    log_line(ctx_, effective_station_id(station), text + ": its printout may be missing");
    if (at_start_) ctx_.startup.unprinted_invoices.push_back(sale.invoice_number);
  }

 public:
  // The sale written: its images into the side file, flushed; then into the data files,
  // flushed; then the register says the station's sale is written. Shared by a station
  // writing its own sale and one completing another's. `written` keeps the images once
  // they are on disk: a step tried again after that writes them again, and never works
  // the sale out anew from files it may have reached in part.
  static void write_sale(StationContext& ctx, StepLog& log, StationRegister& reg,
                         StationEntry& entry, RedoFile& redo, const Sale& sale, OwnRecords own,
                         StationRedoTarget& target, uint64_t data_set, uint64_t intent_id,
                         std::optional<RedoPlan>* written = nullptr,
                         const std::function<void()>& use_up_hand_over = {},
                         const SalesHeader* read_under_lock = nullptr, int64_t intent_blocks = 0) {
    if (written && *written) {
      replay_plan(**written, target, log, tag::sale_apply);
    } else {
      WritePlan plan;
      StationBooks books(ctx, plan, own);
      // Daily sales record 1 as the shop-wide lock's step read it: not asked again.
      if (read_under_lock) plan.read_under_lock(books.file(file_no::sales), 1, read_under_lock->bytes());
      std::vector<uint8_t> before;
      plan_sale_writes(sale, books, log, &before);
      RedoPlan images = redo_plan_of(plan, sale.invoice_number);
      images.data_set = data_set;
      images.intent = intent_id;
      images.before = RedoPlan::Write{std::string(kSalesFileName), 1, before};
      log.at(file_no::redo, tag::sale_apply);
      redo.write_plan(images, intent_blocks);
      if (written) *written = images;
      apply_plan(plan, target, log, tag::sale_apply, books.made_a_file());
      plan.release_locks();
    }
    entry.last_token = sale.token;
    entry.last_invoice = sale.invoice_number;
    // The station writing its own sale says its hand-over is used up (the shared-state
    // file), and then needs no token to know it again.
    if (use_up_hand_over && sale.token != 0) {
      use_up_hand_over();
      entry.last_token = 0;
    }
    write_idle(reg, entry);
  }

 private:
  StationContext& ctx_;
  StepLog& log_;
  uint64_t data_set_;
  bool at_start_;
  HeldRecords held_;
};

// Every other station's record that says something, taken care of when that station is
// not running (its running lock taken without waiting, for the while). `own_too`: this
// station's record as well (its last run, at start-up). A stopped station whose images
// cannot be written at once (a record in use) stops the caller too: its records must
// reach the files before anything else changes them; the error goes to the caller, which
// lets go of the lock and tries again.
bool complete_stopped_sales(StationContext& ctx, StepLog& log, std::vector<StationEntry>& all,
                            uint64_t data_set, int counter, bool own_too, HeldRecords held) {
  bool completed = false;
  RecordFile& reg_file = *ctx.startup.register_file;
  Completion completion(ctx, log, data_set, own_too, held);
  for (StationEntry& e : all) {
    const bool own = e.record == ctx.startup.register_record;
    if (own && !own_too) continue;
    if (e.damaged) {
      // Said once, then the record is made free: it is never read as a pending sale.
      RecordLock probe;
      try {
        probe = RecordLock(reg_file, e.record);
      } catch (const BasicError&) {
        continue;  // its station runs, and will write its record again
      }
      log_line(ctx, "?", "the station register's record " + std::to_string(e.record) +
                             " is damaged: it is taken as no sale and cleared");
      reg_file.write(e.record, std::vector<uint8_t>(kRegisterRecordLength, 0));
      reg_file.sync();
      continue;
    }
    if (e.state == StationState::idle) continue;
    RecordLock running;
    if (!own) {
      try {
        running = RecordLock(reg_file, e.record);
      } catch (const BasicError& err) {
        if (err.code() == err::kAccessDenied) continue;  // it runs: its sale is its own
        throw;
      }
    }
    completed = completion.take_care_of(e, counter) || completed;
  }
  return completed;
}

// Runs `work` holding daily sales record 1, after completing what stopped stations left.
// Nothing inside waits: a record in use anywhere is error 70 at once, and every lock,
// daily sales record 1 included, is let go before the trap shows anything; the trap then
// tries the whole again (at the retry line of the record in use, every half second and at
// a key), or shows the error screen.
// `work` is given the register's records and daily sales record 1 as read under the
// lock (after any completion), and the invoice counter it says (1 at least).
using ShopWork =
    std::function<void(StepLog&, std::vector<StationEntry>&, int, const SalesHeader&)>;
bool under_shop_lock(StationContext& ctx, std::string_view tag, bool complete_first,
                     HeldRecords held, const ShopWork& work, bool* completed = nullptr) {
  return run_noted(ctx, [&](StepLog& log) {
    RecordLock shop = lock_step(posted_file(ctx, file_no::sales), log, file_no::sales, tag, 1);
    log.at(file_no::redo, tag::redo_replay);
    StationRegister reg = station_register(ctx);
    uint64_t data_set = 0;
    std::vector<StationEntry> all = reg.read_all(&data_set);
    if (data_set != 0) ctx.startup.data_set = data_set;
    SalesHeader header;
    posted_file(ctx, file_no::sales).read(1, header.bytes());
    int counter = std::max<int>(1, header.next_invoice_number());
    if (complete_first &&
        complete_stopped_sales(ctx, log, all, ctx.startup.data_set, counter, false, held)) {
      if (completed) *completed = true;
      all = reg.read_all();
      // A completed sale may have moved the counter past its number.
      posted_file(ctx, file_no::sales).read(1, header.bytes());
      counter = std::max<int>(1, header.next_invoice_number());
    }
    log.at(file_no::sales, tag);
    work(log, all, counter, header);
  });
}

HeldRecords held_by(InvoiceJob& job, std::map<int64_t, InventoryRecord>& parts) {
  HeldRecords h;
  if (job.customer_lock.held()) {
    h.customer = job.state.customer_record;
    h.customer_copy = &job.customer;
  }
  h.parts = &parts;
  return h;
}

// The shared-state file as it stands, flushed (written again whole).
void make_state_file_durable(StationContext& ctx) {
  if (ctx.fs.exists(ctx.state_path))
    ctx.fs.replace_file(ctx.state_path, ctx.fs.read_file(ctx.state_path), 0600);
}

RedoFile own_side_file(StationContext& ctx) {
  if (!ctx.startup.side_file) {
    const std::string path = ctx.data_path(redo_file_name(own_id(ctx)));
    bool made = false;
    ctx.startup.side_file = ctx.fs.open_records_made(path, kRedoBlockLength, made);
    // A new file's directory entry is made durable at once: an intent flushed into a file
    // that a power cut could take away again would not be on disk.
    if (made) ctx.fs.sync_directory(ctx.data_dir);
  }
  return RedoFile(*ctx.startup.side_file);
}

}  // namespace

std::string hand_over_text(const SharedState& state) {
  // What the station itself changes in the state it was handed (the caller, the order
  // number it takes from the program data, the operator, the station number made
  // effective) is left out: the state file it saves when it leaves must give the same
  // token as the hand-over did.
  SharedState h = state;
  h.caller_id.clear();
  h.order_number = 0;
  h.operator_initials.clear();
  h.employee_code.clear();
  h.station_id = effective_station_id(h.station_id);
  return encode_shared_state(h);
}

uint64_t sale_token(const StationContext& ctx, const Order& order) {
  Checksum c;
  c.add(ctx.startup.handed_over_state);
  std::array<uint8_t, 8> digest{};
  for (size_t i = 0; i < digest.size(); ++i) digest[i] = uint8_t(order.digest >> (8 * i));
  c.add(digest);
  return c.value();
}

namespace {

// A start with nothing to do under the shop-wide lock: the register, read without it,
// says every station's record is whole and idle and holds this station's, which need not
// change (no token of a hand-over to forget). Then nothing is completed or written, and
// daily sales record 1 is not taken:
// the station's running lock is taken (once, without waiting) and its record read again
// under it, for a process of the same station that stopped between the two reads may
// have left a sale. Anything else, or any doubt (a record torn by a write under way, the
// running lock held), is left to the start under the lock. True when the start is done.
bool quiet_start(StationContext& ctx) {
  RecordFile& reg_file = *ctx.startup.register_file;
  StationRegister reg(reg_file);
  std::vector<StationEntry> all;
  uint64_t data_set = 0;
  ctx.step(file_no::redo, std::string(tag::redo_replay));
  ctx.trap.attempt(loc::redo_replay, [&] { all = reg.read_all(&data_set); });
  if (data_set == 0) return false;
  const std::string id = own_id(ctx);
  std::optional<StationEntry> own;
  for (const StationEntry& e : all) {
    if (e.damaged || e.state != StationState::idle) return false;
    if (e.station_id == id) own = e;
  }
  auto forgets_a_token = [&](const StationEntry& e) {
    return e.last_token != 0 && ctx.state.caller_id != "SOLD";
  };
  if (!own || forgets_a_token(*own)) return false;
  RecordLock running;
  std::vector<uint8_t> bytes(kRegisterRecordLength);
  try {
    running = RecordLock(reg_file, own->record);
    reg_file.read(own->record, bytes);
  } catch (const BasicError&) {
    return false;
  }
  const StationEntry now = decode_station_entry(bytes, own->record);
  if (now.damaged || now.state != StationState::idle || now.station_id != id ||
      forgets_a_token(now))
    return false;
  // From here on no tilldata replaces a file while the station runs; one under way or
  // stopped half-way refuses the start before anything is written.
  refuse_while_files_are_replaced(ctx.fs, ctx.data_dir);
  ctx.startup.data_set = data_set;
  ctx.startup.running_lock = std::move(running);
  ctx.startup.register_record = now.record;
  ctx.startup.last_sale_token = now.last_token;
  ctx.startup.last_sale_invoice = now.last_invoice;
  return true;
}

}  // namespace

void require_daily_sales_file(FileSystem& fs, const std::string& data_dir) {
  const std::string path = path_in(data_dir, std::string(kSalesFileName));
  if (fs.exists(path)) return;
  throw MissingDataFile("the daily sales file " + std::string(kSalesFileName) +
                            " is missing from " + data_folder_text(data_dir) +
                            "; a new one would number the invoices from 1 again. Make it "
                            "again, its numbers going on after the latest on file, with every "
                            "station stopped: tilldata init " + data_dir + " --missing",
                        path);
}

bool recover_sales_at_start(StationContext& ctx) {
  ctx.step(file_no::redo, std::string(tag::redo_replay));
  ctx.trap.attempt(loc::redo_replay, [&] {
    if (ctx.startup.register_file) return;
    const std::string path = ctx.data_path(kStationRegisterName);
    try {
      ctx.startup.register_file = ctx.fs.open_existing_records(path, kRegisterRecordLength);
    } catch (const BasicError& e) {
      if (e.code() != err::kFileNotFound) throw;
      // No register yet: the data set's first start of a station, or a folder that holds
      // no data set at all (a mistyped TILL_DATA), which is said before anything, the
      // register and the daily sales file of the completions among it, is made there.
      require_program_data(ctx.fs, ctx.data_dir);
      ctx.startup.register_file = ctx.fs.open_records(path, kRegisterRecordLength);
    }
  });
  if (quiet_start(ctx)) return false;
  // Completing a sale appends to the daily sales file, which would make it here anew.
  require_daily_sales_file(ctx.fs, ctx.data_dir);
  bool completed = false;
  // Waited for as the start-up waits for the record: the same line, the same step.
  under_shop_lock(
      ctx, tag::sales_at_start, false, HeldRecords{},
      [&](StepLog& log, std::vector<StationEntry>& all, int counter, const SalesHeader&) {
        StationRegister reg = station_register(ctx);
        if (ctx.startup.data_set == 0) ctx.startup.data_set = reg.make_data_set_id();
        StationEntry own = StationRegister::place_of(all, own_id(ctx));
        // The running lock: held until the program ends. Another process holding it runs
        // as this very station: the step is tried again until it stops.
        if (!ctx.startup.running_lock.held()) {
          ctx.startup.running_lock =
              lock_step(reg.file(), log, file_no::redo, tag::redo_replay, own.record);
          ctx.startup.register_record = own.record;
        }
        // From here on no tilldata replaces a file while the station runs; one under way or
        // stopped half-way refuses the start before anything is written.
        refuse_while_files_are_replaced(ctx.fs, ctx.data_dir);
        bool known = false;
        for (const StationEntry& e : all) known = known || e.record == own.record;
        if (!known) {
          reg.write(own);
          reg.flush();
          all.push_back(own);
        }
        const size_t told_before = ctx.startup.unknown_refunds.size();
        const auto exchanges = std::count_if(all.begin(), all.end(), [](const StationEntry& e) {
          return e.state == StationState::card_exchange;
        });
        if (complete_stopped_sales(ctx, log, all, ctx.startup.data_set, counter, true,
                                   HeldRecords{})) {
          completed = true;
          all = reg.read_all();
        }
        // Every exchange the register named was a stopped station's, told of just now.
        ctx.startup.card_exchange_may_run =
            ctx.startup.unknown_refunds.size() - told_before != size_t(exchanges);
        own = own_entry(ctx, all);
        ctx.startup.last_sale_token = own.last_token;
        ctx.startup.last_sale_invoice = own.last_invoice;
        // A start with anything but a sold order means the last hand-over is behind us:
        // its token is forgotten, so that a new order just like it is never taken for it.
        if (own.last_token != 0 && ctx.state.caller_id != "SOLD") {
          // The state file a fresh chain wrote at its start is not flushed: an old "SOLD"
          // in it must not come back after a power cut once the token is gone.
          make_state_file_durable(ctx);
          own.last_token = 0;
          reg.write(own);
          reg.flush();
          ctx.startup.last_sale_token = 0;
        }
      },
      &completed);
  return completed;
}

void SaleCommit::write_intent() {
  RedoIntent intent;
  intent.data_set = ctx_.startup.data_set;
  intent.sale = encode_sale(job_);
  run_noted(ctx_, [&](StepLog& log) {
    log.at(file_no::redo, tag::redo_write);
    intent_id_ = own_side_file(ctx_).write_intent(intent, &intent_blocks_);
  });
}

void SaleCommit::take_number() {
  under_shop_lock(ctx_, tag::invoice_number, true, held_by(job_, parts_),
                  [&](StepLog& log, std::vector<StationEntry>& all, int counter, const SalesHeader& header) {
                    // A number a pending sale holds is never given again, even where a power
                    // cut lost the counter's move past it.
                    int n = counter;
                    for (bool again = true; again;) {
                      again = false;
                      for (const StationEntry& e : all)
                        if (!e.damaged && e.state != StationState::idle && e.invoice_number == n) {
                          n = invoice_number_after(n);
                          again = true;
                        }
                    }
                    StationRegister reg = station_register(ctx_);
                    StationEntry own = own_entry(ctx_, all);
                    own.state = StationState::intended;
                    own.invoice_number = n;
                    own.plan_id = intent_id_;
                    own.held_customer = job_.customer_lock.held() ? job_.state.customer_record : 0;
                    own.held_invoice = job_.credit.credited_invoice_number;
                    log.at(file_no::redo, tag::invoice_number);
                    reg.write(own);
                    reg.flush();
                    log.at(file_no::sales, tag::invoice_number);
                    SalesHeader moved = header;
                    moved.set_next_invoice_number(invoice_number_after(n));
                    posted_file(ctx_, file_no::sales).write(1, moved.bytes());
                    job_.invoice_number = n;
                  });
}

void SaleCommit::write() {
  HeldRecords held = held_by(job_, parts_);
  // A sold order's hand-over is used up under the lock, once the sale is in the files and
  // before the register says it is written: the shared state saying "NONE" is written and
  // flushed beside the state file now, so that under the lock it is only put in place.
  std::unique_ptr<FileSystem::Replacement> used_up;
  if (job_.token != 0) {
    SharedState used = ctx_.state;
    used.caller_id = "NONE";
    ctx_.step(file_no::sales, std::string(tag::redo_mark));
    ctx_.trap.attempt(loc::redo_mark,
                      [&] { used_up = prepare_shared_state_save(ctx_.fs, ctx_.state_path, used); });
  }
  under_shop_lock(ctx_, tag::sale_apply, true, held,
                  [&](StepLog& log, std::vector<StationEntry>& all, int, const SalesHeader& header) {
                    StationRegister reg = station_register(ctx_);
                    StationEntry own = own_entry(ctx_, all);
                    if (own.state != StationState::intended || own.invoice_number != job_.invoice_number)
                      return;  // written already (a retry after the register said so)
                    RedoFile redo = own_side_file(ctx_);
                    StationRedoTarget target(ctx_, held);
                    OwnRecords records{&job_.customer, job_.state.customer_record, &parts_,
                                       &job_.lengths_before_lock};
                    Completion::write_sale(ctx_, log, reg, own, redo, job_, records, target,
                                           ctx_.startup.data_set, intent_id_, &written_,
                                           [&] {
                                             if (!used_up) return use_up_hand_over(ctx_);
                                             ctx_.step(file_no::sales, std::string(tag::redo_mark));
                                             ctx_.trap.attempt(loc::redo_mark,
                                                               [&] { used_up->commit(); });
                                           },
                                           &header, intent_blocks_);
                  });
  // The sale is on file, its hand-over used up: whatever way the station leaves from here,
  // the shared state it leaves says so. Its own locks go before it waits for anything.
  if (job_.token != 0) ctx_.state.caller_id = "NONE";
  RecordLock::release_together(job_.part_locks);
  job_.customer_lock.release();
  job_.credited_invoice_lock.release();
  // The register says the sale is written; the side file is made to hold no sale either,
  // as a journal is committed.
  run_noted(ctx_, [&](StepLog& log) {
    log.at(file_no::redo, tag::redo_mark);
    own_side_file(ctx_).clear();
  });
}

void SaleCommit::void_number(const std::string& reason) {
  under_shop_lock(ctx_, tag::redo_mark, true, held_by(job_, parts_),
                  [&](StepLog& log, std::vector<StationEntry>& all, int, const SalesHeader&) {
                    StationRegister reg = station_register(ctx_);
                    StationEntry own = own_entry(ctx_, all);
                    log.at(file_no::redo, tag::redo_mark);
                    own.state = StationState::voided;
                    reg.write(own);
                    reg.flush();
                    append_void(ctx_.fs, ctx_.data_dir,
                                VoidEntry{day_file_time(ctx_.clock.now()), own_id(ctx_),
                                          job_.invoice_number, reason, business_date(ctx_)});
                    write_idle(reg, own);
                  });
}

void mark_card_exchange(StationContext& ctx, int credited_invoice, float amount) {
  under_shop_lock(ctx, tag::redo_replay, true, HeldRecords{},
                  [&](StepLog&, std::vector<StationEntry>& all, int, const SalesHeader&) {
                    StationRegister reg = station_register(ctx);
                    StationEntry own = own_entry(ctx, all);
                    own.state = StationState::card_exchange;
                    own.held_invoice = credited_invoice;
                    own.amount = amount;
                    reg.write(own);
                    reg.flush();
                  });
}

void clear_card_exchange(StationContext& ctx) {
  under_shop_lock(ctx, tag::redo_replay, false, HeldRecords{},
                  [&](StepLog&, std::vector<StationEntry>& all, int, const SalesHeader&) {
                    StationRegister reg = station_register(ctx);
                    StationEntry own = own_entry(ctx, all);
                    if (own.state == StationState::card_exchange) write_idle(reg, own);
                  });
}

void use_up_hand_over(StationContext& ctx) {
  SharedState used = ctx.state;
  used.caller_id = "NONE";
  ctx.step(file_no::sales, std::string(tag::redo_mark));
  ctx.trap.attempt(loc::redo_mark, [&] { save_shared_state(ctx.fs, ctx.state_path, used); });
}

void forget_hand_over(StationContext& ctx) {
  use_up_hand_over(ctx);
  under_shop_lock(ctx, tag::redo_replay, false, HeldRecords{},
                  [&](StepLog&, std::vector<StationEntry>& all, int, const SalesHeader&) {
                    StationRegister reg = station_register(ctx);
                    StationEntry own = own_entry(ctx, all);
                    own.last_token = 0;
                    reg.write(own);
                    reg.flush();
                  });
  ctx.startup.last_sale_token = 0;
}

}  // namespace till::station
