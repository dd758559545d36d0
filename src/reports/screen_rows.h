// The few row helpers every screen of the report program draws with.
#pragma once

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

}  // namespace till::reports
