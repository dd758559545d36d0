// The ways the station hands control away. Every screen may call them; they call no
// screen. Each only sets the shared state and throws ChainTo: they may be reached from
// deep inside a sale (the error trap, Ctrl+Z at a retry line) with locks on the stack, so
// the files are closed by main once the stack has unwound.
#pragma once

#include "foundation/error_trap.h"
#include "station/station_context.h"

namespace till::station {

// COUNTER, or WICKET when WICKET asked for control back.
[[noreturn]] void go_to_order_entry(StationContext& ctx);
// The station again (operator forgotten), or WICKET when it asked for control back.
[[noreturn]] void restart_station(StationContext& ctx);
// The suite's main menu (operator forgotten).
[[noreturn]] void leave_to_main_menu(StationContext& ctx);
// Printer reset on LPT1:, caller "NONE", then restart_station.
[[noreturn]] void finish_invoice(StationContext& ctx);

// Another program of the suite, told who called it.
[[noreturn]] void start_with(StationContext& ctx, const char* caller, const char* program);

// Carries out what the error trap asks for (set as the trap's leave routine).
[[noreturn]] void leave_for_trap(StationContext& ctx, LeaveWay way);

}  // namespace till::station
