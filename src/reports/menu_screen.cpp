// The report menu's picture, as a table of rows.
#include "reports/menu_screen.h"

#include <string_view>

namespace till::reports {

namespace {

constexpr std::string_view kEnterGlyph = "\x11\xC4\xD9";

// One piece of a screen row: a colour code and its text.
struct Piece {
  int code;
  std::string_view text;
};
struct ScreenRow {
  int row, col;
  Piece pieces[6];  // unused pieces have code 0
};

void draw_row(Screen& s, const ScreenRow& r) {
  s.move_cursor(r.row, r.col);
  for (const Piece& p : r.pieces) {
    if (p.code == 0) break;
    s.screen_function(p.code);
    s.print(p.text);
  }
}

// The report menu as the operator sees it; the answers are typed left of each question.
const ScreenRow kMenuRows[] = {
    {2, 30, {{4, "  CUSTOMER REPORTS                              "}}},
    {5, 28, {{6, "Print Labels "}, {7, "(Y/N) "}}},
    {7, 28, {{6, "Print By State "}, {7, "(Y/N) "}}},
    {9, 28, {{7, "A"}, {6, "bbreviated, "}, {7, "C"}, {6, "omplete, or "}, {7, "D"}, {6, "eleted"}}},
    {11, 28, {{6, "Price Level "}, {7, "A-D"}, {6, " or "}, {7, "\x11\xC4\xD9 "}, {6, "for All "}}},
    {12, 28, {{6, "Minimum $YTD Sales to Report or "}, {7, kEnterGlyph}}},
    {13, 28, {{7, "N"}, {6, "umerically,"}, {7, " A"}, {6, "lphabetically or"}, {7, " Z"}, {6, "ip"}}},
    {15, 25, {{6, "Approaching Credit Limit Within 10% (Y/N)"}}},
    {16, 25, {{6, "Enter "}, {7, "Sales-Code Initials "}, {6, "or "}, {7, kEnterGlyph}, {6, " for All"}}},
    {17, 25, {{6, "Enter "}, {7, "STARTING "}, {6, "Customer Number, "}, {7, "A"}, {6, "lpha or "},
              {6, kEnterGlyph}}},
    {18, 25, {{6, "Enter  "}, {7, "ENDING  "}, {6, "Customer Number or "}, {6, kEnterGlyph}}},
    {19, 25, {{6, "Enter Customer "}, {7, "Filter-Code "}, {6, "or "}, {6, kEnterGlyph}}},
    {20, 25, {{6, "Enter Customer's "}, {7, "Last-Sale "}, {6, "Year or "}, {6, kEnterGlyph}}},
    {21, 25, {{6, "Print Customers with eMail Address Only (Y/N)"}}},
    {25, 26, {{6, "Enter an "}, {7, "\x18"}, {6, " for Previous Entry"}}},
};

}  // namespace

void draw_menu(RosterContext& ctx) {
  Screen& s = ctx.screen;
  s.move_cursor(4, 1);
  s.screen_function(7);
  s.screen_function(3);
  for (const ScreenRow& r : kMenuRows) draw_row(s, r);
  s.screen_function(7);
}

void draw_customer_range_prompts(RosterContext& ctx) {
  draw_row(ctx.screen, kMenuRows[9]);
  draw_row(ctx.screen, kMenuRows[10]);
  ctx.screen.screen_function(7);
}

}  // namespace till::reports
