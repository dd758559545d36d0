// The station's menu: the nine boxes, the operator's log-in, the customer prompt and its
// dispatch, and the ways the station hands control away (each sets the shared state and
// throws ChainTo; main closes the files after the unwind and starts the program).
#pragma once

#include "station/station_context.h"

namespace till::station {

// The menu, log-in and customer prompt; ends by handing control away.
[[noreturn]] void main_menu(StationContext& ctx);
void draw_menu_boxes(StationContext& ctx);
// Log-in (or the log-in-off employee code); returns when an operator is logged in.
void operator_login(StationContext& ctx);
// One answer to the prompt; returns when the station stays: the menu is shown again, or
// the operator logged out and log-in asks again.
enum class PromptOutcome { show_menu, log_in_again };
PromptOutcome customer_prompt(StationContext& ctx);
// The name look-up came back with a customer.
[[noreturn]] void lookup_return(StationContext& ctx);

// COUNTER, or WICKET when WICKET asked for control back.
[[noreturn]] void go_to_order_entry(StationContext& ctx);
// The station again (operator forgotten), or WICKET when it asked for control back.
[[noreturn]] void restart_station(StationContext& ctx);
// The suite's main menu (operator forgotten).
[[noreturn]] void leave_to_main_menu(StationContext& ctx);
// Printer reset on LPT1:, caller "NONE", then restart_station.
[[noreturn]] void finish_invoice(StationContext& ctx);

// Carries out what the error trap asks for (set as the trap's leave routine).
[[noreturn]] void leave_for_trap(StationContext& ctx, LeaveWay way);

}  // namespace till::station
