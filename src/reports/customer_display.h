// The customer shown under the menu's questions: bill-to on the left, ship-to on the
// right, rows 20-24.
#pragma once

#include "foundation/customer.h"
#include "reports/roster_context.h"

namespace till::reports {

void customer_display(RosterContext& ctx, const CustomerRecord& c, int record);

}  // namespace till::reports
