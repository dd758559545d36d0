// The main screen, drawn in the order of its layout: the upper panel (frame, inner
// lines, order number, labels), then the lower panel with the station line.
#include "station/main_screen.h"

#include <cmath>
#include <cstdio>

#include <algorithm>
#include <string>
#include <string_view>

#include "station/shop_day.h"

namespace till::station {

namespace {

// Code page 437 pieces of the frames.
constexpr char kSingleVertical = char(179), kSingleRightTee = char(180),
               kSingleDoubleUpperRight = char(184), kDoubleVertical = char(186),
               kSingleLowerLeft = char(192), kSingleBottomTee = char(193),
               kSingleTopTee = char(194), kSingleHorizontal = char(196), kSingleCross = char(197),
               kDoubleUpperLeft = char(201), kDoubleHorizontal = char(205),
               kDoubleSingleLowerLeft = char(211), kSingleLowerRight = char(217),
               kFullBlock = char(219);

std::string run(char ch, int n) {
  return std::string(size_t(n), ch);
}

void fg(Screen& s, int colour) {
  s.set_colour(colour, s.bg());
}

void upper_panel_frame(Screen& s) {
  s.set_colour(7, 7);
  for (int row = 1; row <= 12; ++row) s.at(row, 1, run(kFullBlock, 79));
  fg(s, 0);
  for (int row = 2; row <= 11; ++row) s.at(row, 1, std::string(1, kDoubleVertical));
  fg(s, 5);
  for (int row = 2; row <= 11; ++row) s.at(row, 80, std::string(1, kSingleVertical));
  fg(s, 0);
  s.at(1, 1, kDoubleUpperLeft + run(kDoubleHorizontal, 78));
  s.at(12, 1, std::string(1, kDoubleSingleLowerLeft));
  fg(s, 5);
  s.at(1, 80, std::string(1, kSingleDoubleUpperRight));
  fg(s, 15);
  s.at(12, 2, run(kSingleHorizontal, 78) + kSingleLowerRight);
  fg(s, 5);
}

void title(Screen& s) {
  for (int row = 1; row <= 5; ++row) s.at(row, 40, std::string(1, kSingleVertical));
  s.at(1, 40, std::string(1, kSingleTopTee));
  fg(s, 1);
  s.at(1, 32, " POINT-OF-SALE ");
  fg(s, 5);
}

void inner_lines(Screen& s) {
  const std::string v(1, kSingleVertical);
  s.at(5, 2, run(kSingleHorizontal, 78) + kSingleRightTee);
  s.at(5, 32, std::string(1, kSingleTopTee));
  s.at(5, 40, std::string(1, kSingleBottomTee));
  s.at(6, 32, v);
  s.at(7, 2, run(kSingleHorizontal, 78) + kSingleRightTee);
  s.at(7, 32, std::string(1, kSingleCross));
  s.at(8, 32, v);
  s.at(9, 32, kSingleLowerLeft + run(kSingleHorizontal, 47) + kSingleRightTee);
  s.at(9, 56, std::string(1, kSingleTopTee));
  s.at(10, 56, v);
  s.at(10, 80, v);
  s.at(11, 56, kSingleLowerLeft + run(kSingleHorizontal, 23) + kSingleLowerRight);
}

void upper_labels(Screen& s) {
  s.at(6, 34, 4, "Credit-Lmt:");
  s.at(6, 55, "Avail-Credit:");
  s.at(8, 34, "YTD:");
  s.at(8, 49, "Discount:");
  s.at(8, 62, "Terms:");
  s.at(10, 58, "Sales Tax:");
}

void lower_panel(Screen& s) {
  s.set_colour(7, 7);
  s.at(24, 1, run(kFullBlock, 79));
  s.set_colour(0, 7);
  s.at(23, 1, kDoubleUpperLeft + run(kDoubleHorizontal, 78));
  s.at(24, 1, std::string(1, kDoubleVertical));
  s.at(25, 1, std::string(1, kDoubleSingleLowerLeft));
  s.set_colour(15, 7);
  s.at(23, 80, std::string(1, kSingleDoubleUpperRight));
  s.at(24, 80, std::string(1, kSingleVertical));
  s.at(25, 2, run(kSingleHorizontal, 78) + kSingleLowerRight);
}

}  // namespace

void draw_main_screen(StationContext& ctx) {
  Screen& s = ctx.screen;
  s.screen_function(1);
  upper_panel_frame(s);
  title(s);
  inner_lines(s);
  s.move_cursor(6, 25);
  s.screen_function(9);
  s.print_number(ctx.state.order_number);
  upper_labels(s);
  lower_panel(s);
  s.at(24, 4, 4, "STATION " + ctx.state.station_id);
  s.at(2, 2, "SOLD-TO:");
  s.at(2, 42, "SHIP-TO:");
  s.at(6, 2, "PO#:");
  s.at(6, 21, "ORD#:");
}

namespace {

// Where to go and what to delete: the words of the invoice report file's warning, and
// the same form for the other files.
struct Words {
  const char* program;
  const char* remedy;
};
constexpr Words kFullFileWords[] = {
    {"Proceed to the INVOICE REPORT Program.", "Delete Older Invoices, Your File is Almost Full."},
    {"Proceed to the ACCOUNTS RECEIVABLE Program.",
     "Delete Paid Invoices, Your A/R File is Almost Full."},
    {"Proceed to the SERIAL NUMBER Program.",
     "Delete Older Serial Numbers, Your File is Almost Full."},
    {"Proceed to the CARD DEPOSIT Program.", "Delete Older Deposits, Your File is Almost Full."},
};

}  // namespace

// Several warnings can come at one start: each is written over the one before, so its
// lines are padded with blanks to the frame's right edge, and the key echoed after the
// last "Press Any Key " is blanked.
void show_start_up_warning(StationContext& ctx, const std::string& first,
                           const std::string& second, const std::string& third) {
  auto to_edge = [](std::string text, int column) {
    text.resize(std::max(size_t(81 - column), text.size()), ' ');
    return text;
  };
  Screen& s = ctx.screen;
  s.set_colour(20, 1);
  s.error_tone();
  s.at(14, 14, "Warning! ");
  s.screen_function(7);
  s.print(to_edge(first, 23));
  s.at(15, 14, to_edge(second, 14));
  s.at(16, 14, to_edge(third, 14));
  s.at(17, 47, " ");
  s.at(17, 33, 6, "Press Any Key ");
  s.screen_function(7);
  ctx.input.read_key();
}

void show_file_full_warning(StationContext& ctx, CountedFile file) {
  const Words& w = kFullFileWords[static_cast<int>(file)];
  show_start_up_warning(ctx, w.program, w.remedy);
}

void show_unprinted_invoice_warning(StationContext& ctx, int invoice_number) {
  show_start_up_warning(ctx,
                        "Invoice " + std::to_string(invoice_number) + " Posted, Its Station Stopped.",
                        "The Printout May Be Missing, Check With the Customer.",
                        reprint_advice(invoice_number));
}

void show_unknown_refund_warning(StationContext& ctx, int credited_invoice, float amount) {
  // The memo's amount is below 0 for a sale credited back (a refund to the card) and
  // above it for a credited credit memo (a charge): the words say which, the figure is
  // what the card terminal shows.
  char text[64];
  std::snprintf(text, sizeof text, "%s of %.2f for Invoice %d Not Known Done.",
                amount > 0 ? "Charge" : "Refund", std::fabs(double(amount)), credited_invoice);
  show_start_up_warning(ctx, text, "Its Station Stopped: Check It at the Card Terminal.");
}

}  // namespace till::station
