// Putting a sale on file for good, with the shop-wide lock (daily sales record 1) held
// only for short steps that never wait: the sale's intent written into the station's
// side file; under the lock, its invoice number taken and the register saying it is
// pending; the printout sent with no shop-wide lock held; under the lock again, the sale
// written (its record images first into the side file, then into the data files). A sale
// a stopped station left pending is completed by the next station that takes the lock;
// a printout given up leaves its number void. docs/sale-durability.md tells the whole.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "records/inventory.h"
#include "records/redo_file.h"
#include "records/station_register.h"
#include "station/invoice_job.h"
#include "station/order_load.h"

namespace till::station {

// The token of a sold order's hand-over: what the shared state hands over (hand_over_text,
// kept at start-up) and the order file's records.
std::string hand_over_text(const SharedState& state);
uint64_t sale_token(const StationContext& ctx, const Order& order);

// At start-up, before anything of the data set is opened: MissingDataFile, with nothing
// made, when the data folder has no daily sales file. A new one made by the station would
// number the invoices from 1 again; tilldata init --missing makes it with the numbers
// going on after the latest on file.
void require_daily_sales_file(FileSystem& fs, const std::string& data_dir);

// At start-up, with the data files open: the station's running lock taken (its record in
// the register made when it has none; a replacement of files by tilldata under way or
// stopped half-way then refuses the start: FilesBeingReplaced, with nothing written),
// and, under daily sales record 1, every sale a
// stopped station left pending completed (this station's own last run included; each
// logged as perhaps not printed, and kept in ctx.startup.unprinted_invoices for the main
// screen), every card exchange a stopped station left unfinished logged and kept in
// ctx.startup.unknown_refunds, and what the register says of the station's last sale
// kept in ctx.startup. True when a sale was completed.
bool recover_sales_at_start(StationContext& ctx);

// One sale on its way to the files.
class SaleCommit {
 public:
  // `parts`: the records of the sale's parts as read under their locks (work_out_sale).
  SaleCommit(StationContext& ctx, InvoiceJob& job, std::map<int64_t, InventoryRecord>& parts)
      : ctx_(ctx), job_(job), parts_(parts) {}

  // The sale's intent into the station's side file, flushed. No shop-wide lock.
  void write_intent();
  // Under daily sales record 1, for a moment: the invoice number taken into the job, the
  // register saying this station's sale of that number is pending (flushed), the counter
  // moved on. From here on the sale will be on file, by this station or the next.
  void take_number();
  // Under daily sales record 1: the sale written. Its record images go into the side
  // file (flushed), then into the data files (flushed); then a sold order's hand-over is
  // used up (the shared-state file says "NONE") and the register says the sale is
  // written. The sale's own locks are let go after.
  void write();
  // The printout given up after some of it may have reached the printer: the number is
  // void for good (the register says so, flushed; a line in VOIDS.LOG, flushed; the
  // register idle again), and nothing of the sale is posted.
  void void_number(const std::string& reason);

 private:
  StationContext& ctx_;
  InvoiceJob& job_;
  std::map<int64_t, InventoryRecord>& parts_;
  uint64_t intent_id_ = 0;
  int64_t intent_blocks_ = 0;  // of the side file, as written
  std::optional<RedoPlan> written_;  // the sale's images, once they are on disk
};

// A credit memo's card exchange, said in the register before the card client runs
// (credited invoice, amount; flushed), so that a station stopped during it is told of at
// the next start; and cleared when the client declined or gave no answer.
void mark_card_exchange(StationContext& ctx, int credited_invoice, float amount);
void clear_card_exchange(StationContext& ctx);

// A sale found on file when its hand-over comes again: the hand-over is used up (the
// shared-state file and the register's token say so) so that it is never taken for a
// new sale.
void forget_hand_over(StationContext& ctx);

// The hand-over of a sale on file used up: the shared-state file stops saying "SOLD".
void use_up_hand_over(StationContext& ctx);

}  // namespace till::station
