// The report menu: one pass after another, each from fresh answers through the menu's
// questions (the options dialog) to the report, label or letter run they ask for.
#pragma once

#include "reports/roster_context.h"

namespace till::reports {

// Never returns: Esc at the first question, and every other way out, leave the program.
[[noreturn]] void report_menu(RosterContext& ctx);

}  // namespace till::reports
