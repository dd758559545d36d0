// Where the station's front end hands over to the invoicing and credit rooms. The
// stand-in definitions in hooks.cpp keep the station whole until those rooms land; the
// room that defines one of these deletes its stand-in from hooks.cpp in the same commit.
#pragma once

#include "station/station_context.h"

namespace till::station {

// Caller "SOLD": load the station order file, print the invoice and post it; ends by
// finish_invoice (throws ChainTo). Stand-in: returns, and the start-up goes on to
// the main screen and the menu.
void run_sold_order(StationContext& ctx);

// The invoice credit (menu "N", or "TURNPIKE" from WICKET), entered with the main screen
// drawn and caller_id "TURNPIKE"; ends by restarting the station (throws ChainTo).
// Stand-in: returns, and the menu is shown.
void run_invoice_credit(StationContext& ctx);

}  // namespace till::station
