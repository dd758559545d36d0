// The point-of-sale main screen: the two framed panels with their labels, and the
// warning that the invoice report file is almost full.
#pragma once

#include "station/station_context.h"

namespace till::station {

void draw_main_screen(StationContext& ctx);

// Shown at each start that reaches the main screen while the invoice report file's next
// record is above this.
inline constexpr int kInvoiceReportAlmostFull = 32000;
void show_file_full_warning(StationContext& ctx);

}  // namespace till::station
