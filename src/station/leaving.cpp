// The ways the station hands control away: the shared state set, then ChainTo.
#include "station/leaving.h"

#include "foundation/chain.h"
#include "station/locations.h"

namespace till::station {

namespace {

[[noreturn]] void chain_to(const char* program) {
  throw ChainTo{program};
}

}  // namespace

void go_to_order_entry(StationContext& ctx) {
  Screen& s = ctx.screen;
  s.screen_function(7);
  for (int row = 13; row <= 22; ++row) {
    s.move_cursor(row, 1);
    s.screen_function(2);
  }
  chain_to(ctx.state.return_program == "WICKET" ? "WICKET" : "COUNTER");
}

void restart_station(StationContext& ctx) {
  ctx.state.operator_initials.clear();
  if (ctx.state.return_program == "WICKET") chain_to("WICKET");
  ctx.state.return_program.clear();
  chain_to("TILLMAIN");
}

void leave_to_main_menu(StationContext& ctx) {
  ctx.state.operator_initials.clear();
  chain_to("MAINHUB");
}

void finish_invoice(StationContext& ctx) {
  // A job of its own, after the invoice's job has reached its printer.
  ctx.step(file_no::printer, tag::invoice_report_and_printer);
  ctx.lpt1.send_job(
      "\x1b"
      "E",
      loc::printer_reset, "printer reset after an invoice");
  ctx.state.caller_id = "NONE";
  restart_station(ctx);
}

void start_with(StationContext& ctx, const char* caller, const char* program) {
  ctx.state.caller_id = caller;
  chain_to(program);
}

void leave_for_trap(StationContext& ctx, LeaveWay way) {
  if (way == LeaveWay::restart_station) restart_station(ctx);
  leave_to_main_menu(ctx);
}

}  // namespace till::station
