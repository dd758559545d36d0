// The "SOLD" branch: the order order entry left is loaded, invoiced and posted, or, when
// this very hand-over is on file already, taken up where the station stopped.
#include "station/sold_order.h"

#include "station/invoice_print.h"
#include "station/leaving.h"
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

}  // namespace

void run_sold_order(StationContext& ctx) {
  LoadedOrder loaded = load_station_order(ctx);
  InvoiceJob job;
  job.order = std::move(loaded.order);
  job.customer = std::move(loaded.customer);
  job.customer_lock = std::move(loaded.customer_lock);
  job.token = sale_token(ctx, job.order);
  if (job.token != 0 && job.token == ctx.startup.last_sale_token)
    resume_posted_sale(ctx, job);
  else
    print_invoice(ctx, job);
  while (reprint_prompt(ctx, job)) {
    ctx.state.refund_warning = false;
    reset_for_reprint(job);
    print_invoice(ctx, job);
  }
  finish_invoice(ctx);
}

}  // namespace till::station
