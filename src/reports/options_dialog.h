// The questions of the report menu, from "Print Labels" to "Printer or Screen", as a
// small state machine whose states are the question numbers: each question says where
// Enter, the previous-entry key and Esc lead, and its answer lands in ctx.options.
#pragma once

#include "reports/roster_context.h"

namespace till::reports {

// How the questions ended: answered to the end (run), sent back to the first question
// (restart), or turned to labels for one customer at a time.
enum class DialogEnd { run, restart, individual_labels };
DialogEnd options_dialog(RosterContext& ctx);

}  // namespace till::reports
