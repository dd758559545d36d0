// The "SOLD" branch of the start-up: the order order entry sold, invoiced and posted.
#pragma once

#include "station/station_context.h"

namespace till::station {

// A sold order paid by card: a card type says a card paid, and order entry charges it
// before the order is handed over. Such a sale must reach the files.
bool sold_by_card(const SharedState& state);

// Load the station order file, print the invoice and post it (or, for a hand-over already
// on file, show its total and take the cash again); then the reprint prompt. Ends by
// finish_invoice (throws ChainTo).
[[noreturn]] void run_sold_order(StationContext& ctx);

}  // namespace till::station
