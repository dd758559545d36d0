// Screen primitives over the cell model. The clears fill cells directly with the current
// colours, which is what printing the blanks did, and keep their own working values.
#include "foundation/screen.h"

#include <algorithm>

#include "basic/numtext.h"

namespace till {

namespace {
constexpr int kToneTicksMs = 220;  // 4 clock ticks of 1/18.2 s
}

Screen::Screen(Console& console, ProgramKind kind) : console_(&console), kind_(kind) {}

void Screen::move_cursor(int row, int col) {
  image_.cursor_row = std::clamp(row, 1, kRows);
  image_.cursor_col = std::clamp(col, 1, kCols);
}

void Screen::set_colour(int fg, int bg) {
  fg_ = fg & 31;
  bg_ = bg & 7;
}

void Screen::screen_function(int code) {
  const bool station = kind_ == ProgramKind::Station;
  const ColourSettings& c = colours_;
  switch (code) {
    case 1:
      for (Cell& cell : image_.cells) cell = Cell{' ', uint8_t(fg_), uint8_t(bg_)};
      move_cursor(1, 1);
      break;
    case 2: clear_to_end_of_line(); break;
    case 3: clear_to_end_of_screen(); break;
    case 4: set_colour(8, 7); break;
    case 5: set_colour(1, 7); break;
    case 6: set_colour(c.primary, c.background); break;
    case 7: set_colour(c.secondary, c.background); break;
    case 8: station ? set_colour(0, 7) : set_colour(c.primary, 7); break;
    case 9: station ? set_colour(1, 7) : set_colour(c.background, 7); break;
    case 10: set_colour(c.secondary + 16, c.background); break;
    case 11:
      station ? set_colour(c.primary + 16, 7) : set_colour(c.primary + 16, c.background);
      break;
    case 12:
      if (station) set_colour(11, 5);
      break;
    case 13:
      if (station) set_colour(14, 5);
      break;
    default: break;
  }
}

void Screen::clear_to_end_of_line() {
  const int r = image_.cursor_row, c = image_.cursor_col;
  for (int col = c; col <= kCols; ++col) image_.at(r, col) = Cell{' ', uint8_t(fg_), uint8_t(bg_)};
}

void Screen::clear_to_end_of_screen() {
  const int r = image_.cursor_row;
  clear_to_end_of_line();
  for (int row = r + 1; row <= kRows; ++row)
    for (int col = 1; col <= kCols; ++col) image_.at(row, col) = Cell{' ', uint8_t(fg_), uint8_t(bg_)};
}

void Screen::scroll_up() {
  // Rows 1-24 scroll; row 25 is left alone, as on the old console.
  for (int row = 1; row < kRows - 1; ++row)
    for (int col = 1; col <= kCols; ++col) image_.at(row, col) = image_.at(row + 1, col);
  for (int col = 1; col <= kCols; ++col)
    image_.at(kRows - 1, col) = Cell{' ', uint8_t(fg_), uint8_t(bg_)};
}

void Screen::line_end() {
  if (image_.cursor_row >= kRows - 1) {
    scroll_up();
    image_.cursor_row = kRows - 1;
  } else {
    ++image_.cursor_row;
  }
  image_.cursor_col = 1;
}

void Screen::put_char(uint8_t ch) {
  image_.at(image_.cursor_row, image_.cursor_col) = Cell{ch, uint8_t(fg_), uint8_t(bg_)};
  if (image_.cursor_col < kCols) {
    ++image_.cursor_col;
  } else if (image_.cursor_row < kRows) {
    // Past column 80 the text goes on at column 1 of the next row; the last cell of
    // row 25 leaves the cursor where it is, so it never scrolls.
    ++image_.cursor_row;
    image_.cursor_col = 1;
  }
}

void Screen::print(std::string_view text) {
  for (char raw : text) {
    const auto ch = static_cast<uint8_t>(raw);
    if (ch == 7) {
      console_->tone(colours_.tone_frequency, kToneTicksMs);
    } else if (ch == 13 || ch == 10) {
      line_end();
    } else {
      put_char(ch);
    }
  }
}

void Screen::print_number(double v) { print(print_form_single(static_cast<float>(v))); }

void Screen::at(int row, int col, int colour_code, std::string_view text) {
  move_cursor(row, col);
  screen_function(colour_code);
  print(text);
}

void Screen::at(int row, int col, std::string_view text) {
  move_cursor(row, col);
  print(text);
}

void Screen::error_tone() { console_->tone(colours_.tone_frequency, kToneTicksMs); }

void Screen::cursor_left() {
  if (image_.cursor_col > 1) --image_.cursor_col;
}

void Screen::cursor_left_erase() {
  cursor_left();
  const int r = image_.cursor_row, c = image_.cursor_col;
  image_.at(r, c) = Cell{' ', uint8_t(fg_), uint8_t(bg_)};
}

void Screen::show_cursor(bool visible) { image_.cursor_visible = visible; }
void Screen::set_cursor_shape(int start_line) { image_.cursor_shape_start = start_line; }

const std::string& Screen::enter_glyph() {
  static const std::string glyph{char(17), char(196), char(217)};
  return glyph;
}

void Screen::present() { console_->present(image_); }
void Screen::suspend() { console_->suspend(); }
void Screen::resume() { console_->resume(); }
void Screen::invalidate() { console_->invalidate(); }

Key Screen::wait_key() {
  present();
  return console_->wait_key();
}

std::optional<Key> Screen::wait_key_for(int ms) {
  present();
  return console_->wait_key_for(ms);
}

std::optional<Key> Screen::poll_key() {
  present();
  return console_->poll_key();
}

Screen::Row Screen::row_cells(int row) const {
  Row cells;
  for (int c = 1; c <= kCols; ++c) cells[size_t(c - 1)] = image_.at(row, c);
  return cells;
}

void Screen::put_back_row(int row, const Row& cells) {
  for (int c = 1; c <= kCols; ++c) image_.at(row, c) = cells[size_t(c - 1)];
}

}  // namespace till
