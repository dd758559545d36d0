// Where the station's front end hands over to invoicing (order_load.cpp) and to the
// invoice credit (credit_lookup.cpp): the start-up branch and the menu call these, and
// know nothing else of those rooms.
#pragma once

#include "station/station_context.h"

namespace till::station {

// Caller "SOLD": load the station order file, print the invoice and post it; ends by
// finish_invoice (throws ChainTo).
void run_sold_order(StationContext& ctx);

// The invoice credit (menu "N", or "TURNPIKE" from WICKET), entered with the main screen
// drawn and caller_id "TURNPIKE"; ends by restarting the station (throws ChainTo). When
// it returns, the menu is shown again.
void run_invoice_credit(StationContext& ctx);

}  // namespace till::station
