// Stand-ins for the hand-over points of hooks.h, until the invoicing and credit rooms
// provide them.
#include "station/hooks.h"

namespace till::station {

void run_sold_order(StationContext&) {}

void run_invoice_credit(StationContext&) {}

}  // namespace till::station
