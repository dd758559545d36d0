// The station's side of the redo file: its own data files as the places a plan is
// written to, the commit of a sale, and the replay of sales left pending.
#include "station/sale_commit.h"

#include <array>
#include <map>
#include <memory>

#include "foundation/chain.h"
#include "records/sales.h"
#include "records/station_files.h"
#include "station/locations.h"
#include "station/station_steps.h"

namespace till::station {

namespace {

// The tags of the steps: writing the plan into the redo file, applying it to the data
// files, marking it applied, and completing the plans stations left pending.
constexpr std::string_view kPlanTag = "{Y1}";
constexpr std::string_view kApplyTag = "{Y}";
constexpr std::string_view kMarkTag = "{Y2}";
constexpr std::string_view kReplayTag = "{Y3}";

// The station's own open files where it has them; any other file a plan names (the
// serial file, a deposit file) opened for the moment by name.
class StationRedoTarget final : public RedoTarget {
 public:
  StationRedoTarget(StationContext& ctx, int held_customer)
      : ctx_(ctx), held_customer_(held_customer) {}

  RecordFile& file(const std::string& name, int record_length) override {
    const int n = posted_file_number(name);
    if (n != 0 && ctx_.files.is_open(n)) {
      RecordFile& f = ctx_.files[n];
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
    return held_customer_ > 1 && name == posted_file_name(file_no::customer) &&
           record == held_customer_;
  }

  void remove(const std::string& name) override {
    const std::string path = ctx_.data_path(name);
    if (ctx_.fs.exists(path)) ctx_.fs.remove_file(path);
  }

  void sync_directory() override { ctx_.fs.sync_directory(ctx_.data_dir); }

  int redo_file_number() override { return file_no::redo; }

 private:
  StationContext& ctx_;
  int held_customer_;
  std::map<std::string, std::unique_ptr<RecordFile>> opened_;
};

// The station's redo file, made when it has none. A new file's directory entry is made
// durable at once: a plan flushed into a file that a power cut could take away again
// would not be a plan on file.
std::unique_ptr<RecordFile> open_own_redo_file(StationContext& ctx, FileSteps& steps) {
  std::unique_ptr<RecordFile> file;
  steps.run(file_no::redo, kPlanTag, [&] {
    const std::string path =
        ctx.data_path(redo_file_name(effective_station_id(ctx.state.station_id)));
    const bool existed = ctx.fs.exists(path);
    file = ctx.fs.open_records(path, kRedoBlockLength);
    if (!existed) ctx.fs.sync_directory(ctx.data_dir);
  });
  if (!file) throw BasicError(err::kDeviceIO, "the station's redo file was not opened");
  return file;
}

// The hand-over is used up: the shared-state file stops saying "SOLD" (the run goes on
// with the state it has in memory). A station stopped before this is started again with
// the hand-over, and the token in the redo file tells it that the sale is on file; once
// this is done the token is not needed any more.
void use_up_hand_over(StationContext& ctx, FileSteps& steps) {
  SharedState used = ctx.state;
  used.caller_id = "NONE";
  steps.run(file_no::sales, kMarkTag, [&] { save_shared_state(ctx.fs, ctx.state_path, used); });
}

// The shared-state file as it stands, flushed (written again whole).
void make_state_file_durable(StationContext& ctx) {
  if (ctx.fs.exists(ctx.state_path))
    ctx.fs.replace_file(ctx.state_path, ctx.fs.read_file(ctx.state_path), 0600);
}

// Completes every pending plan of the data directory; each one made durable before its
// print job was sent is logged: its station stopped after the plan was on disk, perhaps
// before the printer had the invoice, and nothing else will say that it may be missing.
std::vector<ReplayedPlan> replay_and_log(StationContext& ctx, FileSteps& steps,
                                         int held_customer) {
  std::vector<std::string> names;
  steps.run(file_no::sales, kReplayTag, [&] { names = ctx.fs.list_directory(ctx.data_dir); });
  StationRedoTarget target(ctx, held_customer);
  std::vector<ReplayedPlan> replayed =
      replay_pending_plans(ctx.fs, ctx.data_dir, names, target, steps, kReplayTag);
  for (const ReplayedPlan& p : replayed) {
    if (!p.before_print) continue;
    std::string text = "invoice " + std::to_string(p.invoice_number) +
                       "  posted after its station stopped";
    const std::string own = effective_station_id(ctx.state.station_id);
    if (p.station_id != own) text += " (completed by station " + own + ")";
    append_printer_log(ctx.fs, ctx.data_path(kPrinterLogName), ctx.clock.now(), p.station_id,
                       text + ": its printout may be missing");
  }
  return replayed;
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

bool replay_pending_sales(StationContext& ctx, FileSteps& steps, int held_customer) {
  return !replay_and_log(ctx, steps, held_customer).empty();
}

void recover_sales_at_start(StationContext& ctx, FileSteps& steps) {
  // A data set where no sale was ever posted has nothing to complete.
  const std::string sales_path = ctx.data_path(kSalesFileName);
  if (!ctx.fs.exists(sales_path)) return;
  std::unique_ptr<RecordFile> sales;
  RecordLock hold;
  // Waiting for the record as the start-up does: the same line, the same step.
  ctx.step(file_no::sales, "{DD}");
  ctx.trap.attempt(loc::header_sales, [&] {
    if (!sales) sales = ctx.fs.open_records(sales_path, kSalesRecordLength);
    hold = RecordLock(*sales, 1);
  });
  if (!hold.held()) return;
  for (const ReplayedPlan& p : replay_and_log(ctx, steps, 0))
    if (p.before_print) ctx.startup.unprinted_invoices.push_back(p.invoice_number);
  const std::string own_path =
      ctx.data_path(redo_file_name(effective_station_id(ctx.state.station_id)));
  if (!ctx.fs.exists(own_path)) return;
  std::unique_ptr<RecordFile> file;
  RedoState state;
  steps.run(file_no::redo, kReplayTag, [&] {
    file = ctx.fs.open_records(own_path, kRedoBlockLength);
    state = RedoFile(*file).read();
  });
  if (!file) return;
  RedoFile own(*file);
  own.read();
  ctx.startup.last_sale_token = state.applied_token;
  ctx.startup.last_sale_invoice = state.applied_invoice;
  // A start with anything but a sold order means the last hand-over is behind us: its
  // token is forgotten, so that a new order just like it is never taken for it.
  if (state.applied_token != 0 && ctx.state.caller_id != "SOLD") {
    // The state file a fresh chain wrote at its start is not flushed: an old "SOLD" in
    // it must not come back after a power cut once the token is gone.
    steps.run(file_no::sales, kMarkTag, [&] { make_state_file_durable(ctx); });
    steps.run(file_no::redo, kMarkTag, [&] { own.mark_applied(0, state.applied_invoice); });
    ctx.startup.last_sale_token = 0;
  }
}

void SaleCommit::make_durable() { write_plan(true); }

void SaleCommit::write_plan(bool before_print) {
  if (redo_) return;
  StationSteps steps(ctx_);
  RedoPlan redo_plan = redo_plan_of(sale_.writes(), token_, invoice_number_);
  redo_plan.before_print = before_print;
  std::unique_ptr<RecordFile> file = open_own_redo_file(ctx_, steps);
  RedoFile redo(*file);
  try {
    steps.run(file_no::redo, kPlanTag, [&] { redo.write_plan(redo_plan); });
  } catch (const ChainTo&) {
    // The station leaves with the plan perhaps in part on disk: it is made no plan at all,
    // where the disk still lets us, so that the sale is absent for certain.
    redo.discard_plan();
    throw;
  }
  file_ = std::move(file);
  redo_.emplace(redo);
}

void SaleCommit::complete() {
  write_plan(false);
  // From here on the sale will be on file, by this station or the next.
  StationSteps steps(ctx_);
  WritePlan& plan = sale_.writes();
  try {
    StationRedoTarget target(ctx_, 0);
    apply_plan(plan, target, steps, kApplyTag);
    if (token_ != 0) use_up_hand_over(ctx_, steps);
    steps.run(file_no::redo, kMarkTag, [&] { redo_->mark_applied(0, invoice_number_); });
  } catch (const ChainTo&) {
    // Leaving for good with the sale pending: the hand-over goes with the shared state
    // as used up, since the next station completes the sale.
    if (token_ != 0) ctx_.state.caller_id = "NONE";
    throw;
  }
  plan.release_locks();
}

void commit_sale(StationContext& ctx, SalePlan& sale, uint64_t token, int invoice_number) {
  SaleCommit(ctx, sale, token, invoice_number).complete();
}

void forget_hand_over(StationContext& ctx) {
  StationSteps steps(ctx);
  use_up_hand_over(ctx, steps);
  std::unique_ptr<RecordFile> file = open_own_redo_file(ctx, steps);
  RedoFile redo(*file);
  steps.run(file_no::redo, kMarkTag, [&] {
    redo.read();
    redo.mark_applied(0, ctx.startup.last_sale_invoice);
  });
  ctx.startup.last_sale_token = 0;
}

}  // namespace till::station
