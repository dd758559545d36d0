// Putting a sale on file for good: the plan written to the station's redo file and
// flushed, applied to the data files and flushed, marked applied; and the sales other
// stations (or this one) left pending when they stopped, applied by whoever takes daily
// sales record 1 next. docs/sale-durability.md tells the whole of it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "records/redo_file.h"
#include "station/order_load.h"
#include "station/sale_plan.h"

namespace till::station {

// The token of a sold order's hand-over: what the shared state hands over (hand_over_text,
// kept at start-up) and the order file's records.
std::string hand_over_text(const SharedState& state);
uint64_t sale_token(const StationContext& ctx, const Order& order);

// Under the lock of daily sales record 1 (which the caller holds): every pending plan of
// the data directory applied. `held_customer` is the customer record the caller has
// locked (0: none); a plan's image of it is written without locking it again, and the
// caller reads it again when this returns true. A completed sale whose plan was on disk
// before its print job went out (paid by card) may never have been printed: each one is
// logged in the printer log.
bool replay_pending_sales(StationContext& ctx, FileSteps& steps, int held_customer);

// At start-up, before the program data file is read (a plan an older station left may
// still set its order counter) and under the lock of daily sales record 1: every pending plan applied (logged as
// above, and the invoice numbers of those perhaps not printed kept in
// ctx.startup.unprinted_invoices for the main screen's warning), and what the station's
// own redo file says of its last sale kept in ctx.startup.
void recover_sales_at_start(StationContext& ctx, FileSteps& steps);

// The sale on file, in two halves that a sale whose money has already moved takes apart
// (its plan made durable before the printer is tried, the rest after).
class SaleCommit {
 public:
  SaleCommit(StationContext& ctx, SalePlan& sale, uint64_t token, int invoice_number)
      : ctx_(ctx), sale_(sale), token_(token), invoice_number_(invoice_number) {}

  // The plan written to the station's redo file and flushed: from here on the sale will
  // be on file, by this station or, should it stop, by the next station that takes daily
  // sales record 1 or the next start. A failure leaves no plan (the files untouched).
  // Done once; a second call does nothing. Called before the sale's print job is sent:
  // the plan says so, and whoever completes it in place of this station tells that the
  // invoice may not have been printed.
  void make_durable();
  // The plan made durable (unless it is), applied to the data files (flushed too),
  // marked applied, and every lock of the plan let go. A failure after the plan is in
  // the redo file leaves the sale pending for the next station to complete.
  void complete();

 private:
  void write_plan(bool before_print);

  StationContext& ctx_;
  SalePlan& sale_;
  uint64_t token_;
  int invoice_number_;
  std::unique_ptr<RecordFile> file_;
  std::optional<RedoFile> redo_;
};

// The whole commit at once: SaleCommit::complete.
void commit_sale(StationContext& ctx, SalePlan& sale, uint64_t token, int invoice_number);

// A sale found on file when its hand-over comes again: the hand-over is used up (the
// shared-state file and the redo file's token say so) so that it is never taken for a
// new sale.
void forget_hand_over(StationContext& ctx);

}  // namespace till::station
