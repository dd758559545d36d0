// The ways out of the report program.
#include "reports/leaving.h"

#include "foundation/chain.h"
#include "reports/locations.h"

namespace till::reports {

void leave_roster(RosterContext& ctx) {
  ctx.state.caller_id = "DUM";
  // The reset is a job of its own, after whatever was printed has reached the printer.
  ctx.printer.end_job(loc::leave_printout, "printout");
  ctx.printer.send_job("\x1b" "E", loc::printer_reset, "printer reset");
  throw ChainTo{"PATRONS"};
}

void leave_after_trap(RosterContext& ctx, LeaveWay way) {
  switch (way) {
    case LeaveWay::report_exit: leave_roster(ctx);
    case LeaveWay::after_error_screen:
      // The printer may be what failed: its reset is only queued, and main's closing
      // sends it once, whatever happens to it then, so the way to the main menu stays
      // open.
      ctx.printer.out().text("\x1b" "E");
      throw ChainTo{"MAINHUB"};
    case LeaveWay::main_menu:
    case LeaveWay::restart_station:
      ctx.state.caller_id = "DUM";
      throw ChainTo{"MAINHUB"};
  }
  throw ChainTo{"MAINHUB"};
}

}  // namespace till::reports
