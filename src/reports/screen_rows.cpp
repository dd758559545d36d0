// The row helpers of the report program's screens.
#include "reports/screen_rows.h"

#include <algorithm>
#include <cstring>

namespace till::reports {

void print_screen_line(Screen& screen, std::string_view text) {
  if (text.size() > static_cast<size_t>(kCols)) text = text.substr(0, kCols);
  const int row = screen.row();
  screen.print(text);
  // Printing into the last column moves the cursor to the next row: a full row has
  // ended its line already.
  if (screen.row() == row || screen.col() != 1) screen.line_end();
}

void show_default(Screen& screen, int row, int col, std::string_view text) {
  screen.at(row, col, text);
  screen.move_cursor(row, col);
}

void clear_row(Screen& screen, int row, int col) {
  screen.move_cursor(row, col);
  screen.screen_function(2);
}

void clear_from(Screen& screen, int row, int col) {
  screen.move_cursor(row, col);
  screen.screen_function(3);
}

namespace {

// Codes the screen acts on instead of showing them: a tone, a line end. Looked for in
// every row of a report, so eight characters at a time: only a row with a code below 14
// in it is looked at closer.
bool holds_screen_codes(std::string_view text) {
  constexpr uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
  uint64_t low = 0;
  size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    uint64_t w;
    std::memcpy(&w, text.data() + i, 8);
    // A byte below 14 (and not above 127) sets its high bit here.
    low |= (w - 14 * kOnes) & ~w & kHigh;
  }
  for (; i < text.size(); ++i) low |= static_cast<uint8_t>(text[i]) < 14;
  if (low == 0) return false;
  return std::any_of(text.begin(), text.end(),
                     [](char ch) { return ch == 7 || ch == 10 || ch == 13; });
}

}  // namespace

void PendingRows::add(Screen& screen, std::string_view text) {
  if (text.size() > static_cast<size_t>(kCols)) text = text.substr(0, kCols);
  if (count_ == 0) first_row_ = screen.row();
  const bool waits = (count_ > 0 || screen.col() == 1) && first_row_ + count_ <= kLastRow &&
                     count_ < static_cast<int>(rows_.size()) && !holds_screen_codes(text);
  if (!waits) {
    draw(screen);
    print_screen_line(screen, text);
    screen.screen_function(7);
    return;
  }
  Row& r = rows_[static_cast<size_t>(count_++)];
  std::copy(text.begin(), text.end(), r.text.begin());
  r.length = static_cast<uint8_t>(text.size());
  r.fg = static_cast<uint8_t>(screen.fg());
  r.bg = static_cast<uint8_t>(screen.bg());
  // The colour the row leaves is the screen's from now on, drawn or not.
  screen.screen_function(7);
}

void PendingRows::draw(Screen& screen) {
  if (count_ == 0) return;
  const int fg = screen.fg(), bg = screen.bg();
  for (int i = 0; i < count_; ++i) {
    const Row& r = rows_[static_cast<size_t>(i)];
    screen.set_colour(r.fg, r.bg);
    print_screen_line(screen, std::string_view(r.text.data(), r.length));
  }
  count_ = 0;
  screen.set_colour(fg, bg);
}

void PendingRows::clear_from(Screen& screen, int row) {
  // Every kept row lies below the clear: drawn, each would be blanked again.
  if (row <= first_row_) count_ = 0;
  draw(screen);
  reports::clear_from(screen, row);
}

}  // namespace till::reports
