// Start-up of the report program after its context is built.
#pragma once

#include "reports/roster_context.h"

namespace till::reports {

// The configuration, the customer file, the branch on the caller identifier (STATE or
// 553: the charts; LETTERnn: letter mode), and the report menu. Never returns to main:
// leaving throws ChainTo.
[[noreturn]] void run_roster(RosterContext& ctx);

}  // namespace till::reports
