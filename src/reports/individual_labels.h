// Labels for one customer at a time: named by number or by name, bill-to or ship-to, in
// a chosen quantity, until Esc at the customer prompt.
#pragma once

#include "reports/roster_context.h"

namespace till::reports {

// Returns when Esc is pressed at the customer prompt.
void individual_labels(RosterContext& ctx);

}  // namespace till::reports
