// The screen primitives both programs draw with: the cursor, the numbered screen
// functions (clears and colour schemes), printing at the cursor (code 7 sounds the tone,
// codes 10 and 13 end the line, other codes are glyphs, column 80 goes on at the next
// row, rows 1-24 scroll), the error tone and the one-column steps left. The cell model
// is the truth; the console only paints it.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/program.h"
#include "platform/console.h"

namespace till {

// The colour numbers and tone pitch of the program data file (record 28 and 29).
struct ColourSettings {
  int primary = 14;
  int secondary = 15;
  int background = 1;
  int tone_frequency = 800;
};

class Screen {
 public:
  Screen(Console& console, ProgramKind kind);

  ProgramKind kind() const { return kind_; }
  void set_colour_settings(const ColourSettings& c) { colours_ = c; }
  const ColourSettings& colour_settings() const { return colours_; }

  // Places the cursor (1-based row and column). No output.
  void move_cursor(int row, int col);
  // The numbered screen functions: 1 clear screen, 2 clear to end of line, 3 clear to
  // end of screen, 4-13 colour schemes (the table of the program's kind).
  void screen_function(int code);
  // Sets the colours directly.
  void set_colour(int fg, int bg);
  int fg() const { return fg_; }
  int bg() const { return bg_; }

  // Prints code page 437 text at the cursor: each character into the cell under the
  // cursor, the cursor moves on; past column 80 to column 1 of the next row; the last
  // cell of row 25 never scrolls.
  void print(std::string_view text);
  // A line end: column 1 of the next row; on rows 24 and 25 rows 1-24 scroll up.
  void line_end();
  // A number as a print statement writes it (" 12.5 ").
  void print_number(double v);

  // Convenience for screens: position, colour code, text.
  void at(int row, int col, int colour_code, std::string_view text);
  void at(int row, int col, std::string_view text);

  void error_tone();
  void cursor_left_erase();
  void cursor_left();
  void show_cursor(bool visible);
  void set_cursor_shape(int start_line);

  int row() const { return image_.cursor_row; }
  int col() const { return image_.cursor_col; }

  // The Enter-key glyph (characters 17, 196, 217).
  static const std::string& enter_glyph();

  // Keyboard, after painting the screen.
  Key wait_key();
  std::optional<Key> wait_key_for(int ms);
  std::optional<Key> poll_key();

  const ScreenImage& image() const { return image_; }
  // A row's cells, kept while a message stands on it and put back after it; putting
  // them back leaves the cursor and the colours as they are.
  using Row = std::array<Cell, kCols>;
  Row row_cells(int row) const;
  void put_back_row(int row, const Row& cells);
  Console& console() { return *console_; }
  // Paints the screen now.
  void present();
  // Around a program that uses the terminal itself (the card client): the terminal is
  // handed over, taken back, and, since that program may have written anywhere, painted
  // whole at the next present.
  void suspend();
  void resume();
  void invalidate();

 private:
  void put_char(uint8_t ch);
  void scroll_up();
  void clear_to_end_of_line();
  void clear_to_end_of_screen();

  Console* console_;
  ProgramKind kind_;
  ColourSettings colours_;
  ScreenImage image_;
  int fg_ = 7;
  int bg_ = 0;
};

}  // namespace till
