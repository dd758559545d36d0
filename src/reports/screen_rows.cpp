// The row helpers of the report program's screens.
#include "reports/screen_rows.h"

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

}  // namespace till::reports
