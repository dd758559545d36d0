// The station's menu: the nine boxes, the operator's log-in, the customer prompt and its
// dispatch to the other programs and rooms (the ways out are in station/leaving.h).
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

}  // namespace till::station
