// The invoice credit look-up and the credit memo's way from the number prompt to the
// printed and posted credit invoice.
//
// The history is read backwards from its next free record to find the newest record of
// the number (so a number used again after the counter wrapped finds its latest use),
// then forwards from a window before it to load the first run of records with that
// number. Records are read a batch at a time, in one read under one shared lock of their
// range: a writer holds its exclusive lock on the record it writes (another station
// appending, a posting marking a summary credited), so the range cannot be locked while
// a record in it is half written, and a scan through a long history takes one lock and
// one read per batch instead of one per record. No lock is held while a key is awaited.
#include "station/credit_lookup.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "basic/fields.h"
#include "basic/money.h"
#include "basic/picture.h"
#include "station/leaving.h"
#include "station/locations.h"
#include "station/main_screen.h"
#include "station/payment.h"
#include "station/posting.h"
#include "station/sale_commit.h"

namespace till::station {

namespace {

// 4,096 records are 512 KB: one read, and a lock short enough to keep another station's
// append waiting only for a moment. Smaller reads, stepping back through the file, copy
// at about half the speed of reading it forwards, and smaller batches lock more often.
// Esc is looked for once per batch, and a batch takes well under a millisecond, so Esc
// still stops the scan at once.
constexpr int64_t kBatch = 4096;
constexpr size_t kRecordLength = HistoryRecord::kLength;

// What the number prompt gave.
enum class Prompted { number, again, leave };

class CreditLookup {
 public:
  CreditLookup(StationContext& ctx, CreditLookupCarry& carry)
      : ctx_(ctx), s_(ctx.screen), in_(ctx.input), carry_(carry) {}

  std::optional<LoadedCredit> run() {
    for (;;) {
      reset();
      const Prompted p = prompt();
      if (p == Prompted::leave) return std::nullopt;
      if (p == Prompted::again) continue;
      read_next_free();
      if (!backward_scan()) continue;
      lock_invoice();
      if (!forward_scan()) continue;
      if (credited_meanwhile()) continue;
      display();
      if (confirmed()) return std::move(credit_);
      release_customer();
      credit_.invoice_lock.release();
    }
  }

 private:
  // The invoice's own lock, waited for at its retry line while another station credits the
  // same invoice (which posts, or gives it up): the flag is read again under it.
  void lock_invoice() {
    RecordFile& history = ctx_.files[file_no::history];
    ctx_.step(file_no::history, tag::credit_recheck);
    ctx_.trap.attempt(loc::credit_recheck, [&] {
      credit_.invoice_lock = RecordLock(history, credit_lock_record(number_));
    });
  }

  void reset() {
    credit_ = LoadedCredit{};
    load_ = CreditLoadState{};
    customer_read_ = false;
    // The tax-line mark lives in the shared state, where printing looks for it.
    ctx_.state.tax_recompute = false;
  }

  Prompted prompt() {
    s_.screen_function(7);
    s_.move_cursor(5, 1);
    s_.screen_function(3);
    s_.at(5, 1, 8, std::string(1, char(200)) + std::string(78, char(205)) + char(190));
    s_.at(7, 26, 6, "Enter ");
    s_.screen_function(7);
    s_.print("Invoice Number ");
    s_.screen_function(6);
    s_.print("to Credit ");
    s_.screen_function(7);
    in_.line(CharClass::digits, 5);
    if (in_.last_key == keycode::kEsc || in_.last_key == keycode::kExtended)
      return Prompted::leave;
    if (in_.entry_value < 1) return Prompted::again;
    number_ = int(in_.entry_value);
    credit_.invoice.invoice_number = number_;
    s_.at(7, 1, 10, "Please Stand By... ");
    s_.screen_function(7);
    return Prompted::number;
  }

  // The history's next free record, read afresh for every look-up, so that an invoice
  // another station posted since this one started is found; but never past the records
  // the file holds: a damaged counter (a single that reads as 1.7e9, say) would
  // otherwise send the scans through records that are not there.
  void read_next_free() {
    HistoryHeader header;
    // A read the trap skips bounds the scans by the counter of the start-up alone.
    int64_t held = std::numeric_limits<int64_t>::max() - 1;
    RecordFile& history = ctx_.files[file_no::history];
    ctx_.step(file_no::history, tag::credit_history);
    const bool read = ctx_.trap.attempt(loc::credit_history_header, [&] {
      RecordLock lock(history, 1, 1, RecordLock::Kind::shared);
      history.read(1, header.bytes());
      held = history.record_count();
    });
    const int64_t counter = read ? read_next_record(header.bytes(), HistoryHeader::F::next_record)
                                 : ctx_.startup.history_next_record;
    next_free_ = std::clamp<int64_t>(counter, 2, std::max<int64_t>(held + 1, 2));
  }
  int64_t next_free() const { return next_free_; }

  // The invoice's summary record read again once the run is loaded: the customer lock
  // may have been waited for while another station credited the same invoice, and that
  // is said before the invoice is shown. (The look under the daily sales lock before
  // printing stays, for a crediting that is still being posted.)
  bool credited_meanwhile() {
    const int64_t summary = credit_.invoice.summary_record();
    read_batch(summary, summary);
    if (HistoryRecord(batch_record(summary)).credited_flag() != "Y") return false;
    release_customer();
    credit_.invoice_lock.release();
    show_already_credited(ctx_);
    return true;
  }

  // Reads records lo..hi (lo <= hi, at most kBatch of them) of the history into batch_
  // under one shared lock of their range, released before anything else happens: a
  // range that a writer has locked is the trap's record in use (70), tried again.
  void read_batch(int64_t lo, int64_t hi) {
    const int64_t count = hi - lo + 1;
    batch_lo_ = lo;
    batch_.resize(size_t(count) * kRecordLength);
    RecordFile& history = ctx_.files[file_no::history];
    ctx_.step(file_no::history, tag::credit_history);
    const bool read = ctx_.trap.attempt(loc::credit_history_batch, [&] {
      RecordLock range(history, lo, count, RecordLock::Kind::shared);
      history.read_range(lo, count, batch_);
    });
    // A read the trap skips leaves empty records, never those of the batch before, which
    // would be taken for records lo..hi.
    if (!read) std::fill(batch_.begin(), batch_.end(), uint8_t{0});
  }

  // Record r of the batch last read, as stored.
  ConstBytes batch_record(int64_t r) const {
    return ConstBytes(batch_).subspan(size_t(r - batch_lo_) * kRecordLength, kRecordLength);
  }
  // Only the invoice number is looked at in every record; the record itself is decoded
  // for the few that have the number wanted.
  bool has_number(int64_t r) const {
    // The 16-bit field read in place (little-endian), once for every record of a scan.
    const uint8_t* b = batch_.data() + size_t(r - batch_lo_) * kRecordLength +
                       HistoryRecord::F::invoice_number.offset;
    return int16_t(uint16_t(b[0] | (b[1] << 8))) == number_;
  }

  // True when the forward scan is to follow; false back to the prompt.
  bool backward_scan() {
    const int64_t n = next_free();
    for (int64_t hi = n; hi >= 2; hi -= kBatch) {
      if (auto key = s_.poll_key(); key && !key->extended && key->code == keycode::kEsc)
        return false;
      const int64_t lo = std::max<int64_t>(2, hi - kBatch + 1);
      read_batch(lo, hi);
      for (int64_t r = hi; r >= lo; --r) {
        if (!has_number(r)) continue;
        carry_.forward_start = r - kForwardWindow;
        if (HistoryRecord(batch_record(r)).credited_flag() == "Y") {
          show_already_credited(ctx_);
          return false;
        }
        return true;
      }
    }
    return true;
  }

  bool forward_scan() {
    const int64_t n = next_free();
    const int64_t start = std::max<int64_t>(carry_.forward_start, 2);
    for (int64_t lo = start; lo <= n; lo += kBatch) {
      const int64_t hi = std::min(n, lo + kBatch - 1);
      read_batch(lo, hi);
      for (int64_t r = lo; r <= hi; ++r) {
        if (has_number(r)) {
          load_line(HistoryRecord(batch_record(r)));
        } else if (credit_.invoice.line_count > 0) {
          credit_.invoice.stop_record = r;
          return true;
        }
      }
    }
    release_all();
    s_.at(7, 1, std::string(20, ' '));
    s_.at(10, 31, 6, "Sorry, No ");
    s_.screen_function(7);
    s_.print_number(number_);
    s_.screen_function(6);
    s_.print(" On File ");
    s_.screen_function(7);
    in_.read_key();
    return false;
  }

  void load_line(const HistoryRecord& rec) {
    SharedState& st = ctx_.state;
    st.customer_record = rec.customer_number() - 999;
    if (!customer_read_ && st.customer_record > 1) {
      ctx_.step(file_no::customer, tag::credit_customer);
      ctx_.trap.attempt(loc::credit_customer, [&] {
        CustomerFile::Locked held = ctx_.files.customers->lock_and_read(st.customer_record);
        credit_.customer = std::move(held.customer);
        credit_.customer_lock = std::move(held.lock);
      });
      customer_read_ = true;
    }
    OrderLine line = credit_line_from_history(rec, credit_.invoice, load_, st);
    // A run longer than the line table can hold is not an invoice this station printed;
    // its extra records are not loaded.
    if (credit_.invoice.line_count >= kMaxCreditLines) return;
    credit_.order.lines.push_back(std::move(line));
    ++credit_.invoice.line_count;
  }

  void release_customer() { credit_.customer_lock.release(); }
  void release_all() {
    credit_.customer_lock.release();
    credit_.invoice_lock.release();
  }

  void display() {
    const CreditedInvoice& inv = credit_.invoice;
    const SharedState& st = ctx_.state;
    if (!credit_.customer_lock.held()) {
      // The customer file's first record, as the files' opening read it.
      credit_.customer = decode_customer(ctx_.startup.customer_header.raw);
    }
    credit_.order.header.tax = -inv.tax;
    // Printing holds the shipping of an order as its negative (H = -S) and adds -H to
    // the total; the credit memo's H is the credited invoice's shipping, so that its
    // total comes out as the credited total turned round.
    credit_.order.header.shipping = -inv.shipping;

    s_.at(7, 1, std::string(20, ' '));
    if (st.customer_record > 1) {
      s_.move_cursor(9, 26);
      s_.print_number(customer_number_of_record(st.customer_record));
      s_.screen_function(6);
      s_.print(inv.customer_name);
    }
    s_.at(10, 26, 6, "Terms:");
    s_.screen_function(7);
    s_.print(st.payment_type);
    s_.screen_function(6);
    const ProgramConfig& c = ctx_.config;
    const float subtotal = inv.total - inv.shipping - inv.tax;
    s_.at(12, 26, format_using(c.labor_format, {double(inv.labor_total + inv.sublet_total)}));
    s_.at(13, 26, format_using(c.subtotal_format, {double(subtotal)}));
    s_.at(14, 26, format_using(c.sales_tax_format, {double(inv.tax)}));
    s_.at(15, 26, format_using(c.shipping_format, {double(inv.shipping)}));
    // The credited invoice's discount lives in its "DISCOUNT" line, not in a total;
    // this row has never shown it.
    s_.at(16, 26, format_using(c.discount_format, {0.0}));
    s_.at(17, 26, 7, format_using(c.total_format, {double(inv.total)}));
  }

  bool confirmed() {
    for (;;) {
      s_.at(19, 24, 6, "Is this the Correct Invoice ");
      s_.screen_function(7);
      s_.print("(Y/N) ");
      in_.read_key();
      if (in_.last_key == keycode::kEsc) return false;
      if (in_.last_key < 75) continue;  // Enter, digits, "A" to "J", extended keys
      return in_.last_key == 'Y';
    }
  }

  StationContext& ctx_;
  Screen& s_;
  Input& in_;
  CreditLookupCarry& carry_;
  LoadedCredit credit_;
  CreditLoadState load_;
  bool customer_read_ = false;
  int number_ = 0;
  int64_t next_free_ = 2;
  // The records of the batch last read, from record batch_lo_ on.
  std::vector<uint8_t> batch_;
  int64_t batch_lo_ = 0;
};

}  // namespace

OrderLine credit_line_from_history(const HistoryRecord& rec, CreditedInvoice& invoice,
                                   CreditLoadState& load, SharedState& state) {
  OrderLine line;
  invoice.customer_name = rec.customer_name();
  line.salesperson = rec.salesperson();
  line.part_number = rec.part_number();
  line.description = rec.description();
  // An "ON-ACC" invoice's quantities are taken as they stand.
  const bool as_they_stand = rec.terms().starts_with("ON-ACC");
  line.quantity = as_they_stand ? rec.quantity() : -rec.quantity();
  line.unit_price = round_cents(rec.unit_price());
  // A line of quantity 0 (labour or sublet of a fixed amount) is charged its price,
  // which no turned quantity can take back: the memo takes it back by its price.
  if (!as_they_stand && rec.quantity() == 0 && line.unit_price != 0)
    line.unit_price = -line.unit_price;
  line.unit_cost = round_cents(rec.unit_cost());
  const bool summary = rec.invoice_total() != 0;
  if (!summary && rec.labor_total() != 0) line.labor_mark = 1;
  if (!summary && rec.sublet_total() != 0) line.sublet_mark = 1;
  if (rec.tax_mark() == -1.0f) line.taxable_mark = 1;
  if (line.description.starts_with("SALES-TAX")) {
    state.tax_recompute = true;
    invoice.tax = rec.tax_mark();
  }
  if (!summary && rec.freight_amount() != 0) {
    line.freight_mark = 1;
    load.freight_seen = true;
  }
  if (summary) {
    invoice.total = rec.invoice_total();
    invoice.labor_total = rec.labor_total();
    invoice.sublet_total = rec.sublet_total();
    invoice.shipping = rec.freight_amount();
    if (!load.freight_seen && rec.freight_amount() != 0) line.freight_mark = 1;
    state.payment_type = rec.terms();
  }
  return line;
}

std::optional<LoadedCredit> look_up_invoice(StationContext& ctx, CreditLookupCarry& carry) {
  return CreditLookup(ctx, carry).run();
}

InvoiceJob credit_memo_job(LoadedCredit& credit, float card_amount) {
  InvoiceJob job;
  job.customer_lock = std::move(credit.customer_lock);
  job.credited_invoice_lock = std::move(credit.invoice_lock);
  job.order = credit.order;
  job.customer = credit.customer;
  job.credit.station_credit = true;
  job.credit.credited_invoice_number = credit.invoice.invoice_number;
  job.credit.card_amount = card_amount;
  job.credit.carried_tax = credit.invoice.tax;
  job.credit.credited_total = credit.invoice.total;
  job.credit.credited_summary_record = credit.invoice.summary_record();
  // A credit memo's labour and sublet sums are the credited invoice's (its summary
  // record), not gathered from the lines, which only a sold order does; posting turns
  // their sign, so the history summary, the invoice report and the journal take them back.
  // History written before line records carried their labour and sublet totals marks no
  // line: its labour comes back on goods lines, and is booked with the goods, so that the
  // memo's books still add up to its total.
  const auto marked = [&](bool (OrderLine::*kind)() const) {
    return std::any_of(job.order.lines.begin(), job.order.lines.end(),
                       [&](const OrderLine& ln) { return (ln.*kind)(); });
  };
  job.totals.labor = marked(&OrderLine::is_labor) ? credit.invoice.labor_total : 0.0f;
  job.totals.sublet = marked(&OrderLine::is_sublet) ? credit.invoice.sublet_total : 0.0f;
  // The costs a sold order gathers when it is loaded, gathered from the memo's lines: its
  // quantities carry the memo's sign, so the cost of goods is taken back with them.
  OrderCosts& costs = job.order.costs;
  for (const OrderLine& ln : job.order.lines) {
    if (ln.description.starts_with("SALES-TAX")) continue;
    if (ln.is_labor()) costs.labor_cost += ln.unit_cost * ln.quantity;
    if (ln.is_sublet()) costs.sublet_cost += ln.unit_cost * ln.quantity;
    if (ln.is_stock_line()) {
      costs.inventory_cost += ln.unit_cost * ln.quantity;
      costs.merchandise_amount += ln.unit_price * ln.quantity;
    }
  }
  return job;
}

bool still_creditable(StationContext& ctx, const CreditedInvoice& invoice) {
  HistoryRecord summary;
  RecordFile& history = ctx.files[file_no::history];
  ctx.step(file_no::history, tag::credit_recheck);
  ctx.trap.attempt(loc::credit_recheck, [&] {
    RecordLock lock(history, invoice.summary_record(), 1, RecordLock::Kind::shared);
    history.read(invoice.summary_record(), summary.bytes());
  });
  return summary.credited_flag() != "Y";
}

void show_already_credited(StationContext& ctx) {
  Screen& s = ctx.screen;
  s.move_cursor(7, 1);
  s.screen_function(2);
  s.error_tone();
  s.at(7, 12, 6, "Sorry, This Invoice has Already been Credited, ");
  s.screen_function(7);
  s.print("Press Any Key ");
  ctx.input.read_key();
}

namespace {
// The payment screen has taken the whole screen: the main screen again, as the look-up
// found it, with its area cleared.
void back_to_lookup_screen(StationContext& ctx) {
  draw_main_screen(ctx);
  ctx.screen.screen_function(7);
  ctx.screen.move_cursor(5, 1);
  ctx.screen.screen_function(3);
}
}  // namespace

void run_invoice_credit(StationContext& ctx) {
  CreditLookupCarry carry;
  PaymentSession session;
  for (;;) {
    std::optional<LoadedCredit> credit = look_up_invoice(ctx, carry);
    if (!credit) restart_station(ctx);
    CreditToTender tender{credit->invoice.total, credit->invoice.customer_name};
    // Money moves when the card client runs: the register says so first (the credited
    // invoice and the amount), so that a station stopped during the exchange is told of.
    tender.hold_for_card = [&] {
      if (!still_creditable(ctx, credit->invoice)) return false;
      mark_card_exchange(ctx, credit->invoice.invoice_number, round_cents(-credit->invoice.total));
      return true;
    };
    tender.release_hold = [&] { clear_card_exchange(ctx); };
    PaymentResult paid = run_payment_screen(ctx, session, credit->customer, tender);
    if (paid.exit == PaymentExit::abandon) restart_station(ctx);

    if (paid.exit == PaymentExit::already_credited || !still_creditable(ctx, credit->invoice)) {
      // Another station credited it while this one was loading or tendering it.
      credit->customer_lock.release();
      credit->invoice_lock.release();
      back_to_lookup_screen(ctx);
      show_already_credited(ctx);
      continue;
    }
    InvoiceJob job = credit_memo_job(*credit, paid.credit_amount);
    job.card_charged = paid.card_charged;
    job.leave_hold = std::move(paid.leave_hold);
    print_invoice(ctx, job);
    while (reprint_prompt(ctx, job)) {
      ctx.state.refund_warning = false;
      reset_for_reprint(job);
      print_invoice(ctx, job);
    }
    // The payment screen leaves the refund label alone when it credits an ordinary
    // sale, so a label kept from this credit memo would be printed on the next one made
    // at this station and would keep its posting off the customer's balance.
    ctx.state.credit_label.clear();
    finish_invoice(ctx);
  }
}

}  // namespace till::station
