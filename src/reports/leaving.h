// The ways out of the report program. Every screen may call them; they call no screen.
// Each sets the shared state, queues what its exit sends and throws ChainTo; main closes
// the files and the devices (sending what is queued) once the flow has unwound.
#pragma once

#include "foundation/error_trap.h"
#include "reports/roster_context.h"

namespace till::reports {

// The report program's exit: caller "DUM", what was printed sent, then the printer
// reset as a job of its own, and PATRONS.
[[noreturn]] void leave_roster(RosterContext& ctx);
// The leave routine the error trap calls.
[[noreturn]] void leave_after_trap(RosterContext& ctx, LeaveWay way);

}  // namespace till::reports
