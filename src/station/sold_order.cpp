// The "SOLD" branch: the order order entry left is loaded, invoiced and posted, or, when
// this very hand-over is on file already, taken up where the station stopped.
#include "station/sold_order.h"

#include "station/invoice_print.h"
#include "station/leaving.h"
#include "station/main_screen.h"
#include "station/order_load.h"
#include "station/posting.h"
#include "station/sale_commit.h"

namespace till::station {

namespace {

// The station stopped after this very hand-over was on file (at the cash prompt, at the
// reprint prompt, or with the sale still pending, which the start-up has completed): it
// is not posted again. The station goes on where it stopped: the invoice total, the
// cash for a cash sale, and the reprint prompt.
void resume_posted_sale(StationContext& ctx, InvoiceJob& job) {
  job.customer_lock.release();
  forget_hand_over(ctx);
  job.invoice_number = ctx.startup.last_sale_invoice;
  reset_for_reprint(job);
  total_printed_invoice(ctx, job);
  show_invoice_total(ctx, job);
}

// A hand-over with no order behind it (no order file, or one without a line) is no sale:
// a 0.00 invoice printed and posted would take an invoice number and put an empty sale
// in the books. The clerk is told on the main screen, in the form of its warnings, and
// the station starts again for the next sale; the hand-over is used up, and the hold
// file, if any, stays for the order to be retrieved.
[[noreturn]] void refuse_empty_order(StationContext& ctx) {
  draw_main_screen(ctx);
  Screen& s = ctx.screen;
  s.set_colour(20, 1);
  s.error_tone();
  s.at(14, 14, "Warning! ");
  s.screen_function(7);
  s.print("There is No Order to Invoice at This Station.");
  s.at(15, 14, "Nothing Was Printed or Posted: Enter the Order Again.");
  s.at(17, 33, 6, "Press Any Key ");
  s.screen_function(7);
  ctx.input.read_key();
  ctx.state.caller_id = "NONE";
  restart_station(ctx);
}

}  // namespace

bool sold_by_card(const SharedState& state) {
  return state.caller_id == "SOLD" && !state.card_type.empty();
}

void run_sold_order(StationContext& ctx) {
  // Not left at a retry line until its sale is on disk: held since the start-up began.
  const bool card_charged = sold_by_card(ctx.state);
  ErrorTrap::LeaveHold hold = std::move(ctx.startup.card_hold);
  if (card_charged && !hold.held()) hold = ErrorTrap::LeaveHold(ctx.trap);
  LoadedOrder loaded = load_station_order(ctx);
  if (loaded.order.lines.empty()) refuse_empty_order(ctx);
  InvoiceJob job;
  job.order = std::move(loaded.order);
  job.customer = std::move(loaded.customer);
  job.customer_lock = std::move(loaded.customer_lock);
  job.token = sale_token(ctx, job.order);
  job.card_charged = card_charged;
  job.leave_hold = std::move(hold);
  if (job.token != 0 && job.token == ctx.startup.last_sale_token) {
    job.leave_hold.release();  // on file already
    resume_posted_sale(ctx, job);
  } else {
    print_invoice(ctx, job);
  }
  while (reprint_prompt(ctx, job)) {
    ctx.state.refund_warning = false;
    reset_for_reprint(job);
    print_invoice(ctx, job);
  }
  finish_invoice(ctx);
}

}  // namespace till::station
