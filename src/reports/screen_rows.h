// The few row helpers every screen of the report program draws with, and the rows of a
// report's customers, drawn when the screen is next shown.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "foundation/screen.h"

namespace till::reports {

// Prints a line of at most 80 characters and goes to the next row (a line of exactly 80
// characters already ends there).
void print_screen_line(Screen& screen, std::string_view text);
// Prints a default answer and puts the cursor back on its first character.
void show_default(Screen& screen, int row, int col, std::string_view text);
// Clears a row from a column (colour unchanged).
void clear_row(Screen& screen, int row, int col = 1);
// Clears from a row to the end of the screen.
void clear_from(Screen& screen, int row, int col = 1);

// The customers' rows of a report run, each a line printed and then colour code 7, kept
// until the screen is next shown. A printed run clears its rows every 19 customers
// without waiting, mostly long before the screen is shown again, so that most rows are
// never drawn at all; what the screen holds whenever it is shown or waits for a key is
// what drawing every row at once gives. Whoever shows the screen, waits for a key or
// draws anything else first calls draw(); a row that cannot wait (one that would scroll,
// does not start at column 1, or holds a code the screen acts on) is drawn at once, after
// those before it.
class PendingRows {
 public:
  // The row of one customer, as print_screen_line() and code 7 would draw it now.
  void add(Screen& screen, std::string_view text);
  // Draws the rows kept, in their order.
  void draw(Screen& screen);
  // clear_from(screen, row), the rows kept forgotten when the clear takes them all: the
  // screen, cursor and colours end as drawing them and then clearing would leave them.
  void clear_from(Screen& screen, int row);
  bool empty() const { return count_ == 0; }

 private:
  static constexpr int kLastRow = 23;  // a line end below it would scroll
  struct Row {
    std::array<char, kCols> text;
    uint8_t length;
    uint8_t fg, bg;  // the colours it is drawn in
  };
  std::array<Row, kLastRow> rows_{};
  int count_ = 0;
  int first_row_ = 0;  // where the first row kept goes
};

}  // namespace till::reports
