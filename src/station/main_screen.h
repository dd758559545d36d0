// The point-of-sale main screen: the two framed panels with their labels, and the
// start-up's warnings: a file whose record counter is a 16-bit integer almost full, an
// invoice posted for a station that stopped before its printout was sure.
#pragma once

#include <string>

#include "station/station_context.h"

namespace till::station {

void draw_main_screen(StationContext& ctx);

// The files the station appends to whose next-record counter is a 16-bit integer, which
// cannot pass 32767. Each one's warning is shown at each start that reaches the main
// screen while its next record is above this.
inline constexpr int kFileAlmostFull = 32000;
enum class CountedFile { invoice_report, aging, serial, deposit };
void show_file_full_warning(StationContext& ctx, CountedFile file);

// The same warning for an invoice the start-up completed for a station that stopped
// while it printed it: the customer may have paid by card and have no invoice. Its third
// line says how to print it again.
void show_unprinted_invoice_warning(StationContext& ctx, int invoice_number);

// The same for a credit memo's card refund whose station stopped during the card
// exchange: whether the card was refunded is not known.
void show_unknown_refund_warning(StationContext& ctx, int credited_invoice, float amount);
// A start-up warning in the form of the almost-full ones: "Warning! " and the first line
// on row 14, the second on row 15, a third (when there is one) on row 16, and a key.
void show_start_up_warning(StationContext& ctx, const std::string& first,
                           const std::string& second, const std::string& third = {});

}  // namespace till::station
