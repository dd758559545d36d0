// The report menu's picture: drawn whole at the start of every menu pass, and its
// customer-number rows again by the options dialog when it comes to them.
#pragma once

#include "reports/roster_context.h"

namespace till::reports {

void draw_menu(RosterContext& ctx);
// Rows 17 and 18 of the menu (the customer-number prompts).
void draw_customer_range_prompts(RosterContext& ctx);

}  // namespace till::reports
