// Screen primitives over the cell model. The clears fill cells directly with the current
// colours, which is what printing the blanks did, and keep their own working values.
#include "foundation/screen.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "basic/numtext.h"

namespace till {

namespace {

constexpr int kToneTicksMs = 220;  // 4 clock ticks of 1/18.2 s

// The characters print() does not put in a cell: the tone (7) and the line ends (10, 13).
bool is_control(uint8_t ch) {
  constexpr uint32_t kControls = (1u << 7) | (1u << 10) | (1u << 13);
  return ch <= 13 && ((kControls >> ch) & 1u) != 0;
}

// Cells written eight at a time: eight three-byte cells are three 64-bit words, the
// characters in their places between the colours. A screen of a report is rewritten for
// every customer, and a loop over the cells stores byte by byte.
class CellRun {
 public:
  CellRun(uint8_t fg, uint8_t bg)
      : colour_{fg, bg},
        words_{(b(fg) << 8) | (b(bg) << 16) | (b(fg) << 32) | (b(bg) << 40) | (b(fg) << 56),
               b(bg) | (b(fg) << 16) | (b(bg) << 24) | (b(fg) << 40) | (b(bg) << 48),
               b(fg) | (b(bg) << 8) | (b(fg) << 24) | (b(bg) << 32) | (b(fg) << 48) | (b(bg) << 56)} {}

  // The characters chars[0..n) into the cells from `out` on; returns how many were
  // written, which stops short of n at the first control character.
  size_t put(Cell* out, const char* chars, size_t n) const {
    size_t done = 0;
    if constexpr (std::endian::native == std::endian::little) {
      for (; n - done >= 8; done += 8) {
        uint64_t x;
        std::memcpy(&x, chars + done, 8);
        if (may_hold_control(x)) break;
        put8(out + done, x);
      }
      // The last few as the last eight, some of them written twice.
      if (done < n && n - done < 8 && n >= 8) {
        uint64_t x;
        std::memcpy(&x, chars + n - 8, 8);
        if (!may_hold_control(x)) {
          put8(out + n - 8, x);
          return n;
        }
      }
    }
    for (; done < n; ++done) {
      const auto ch = static_cast<uint8_t>(chars[done]);
      if (is_control(ch)) break;
      out[done] = Cell{ch, colour_[0], colour_[1]};
    }
    return done;
  }

  // Cells from..to made blanks.
  void blank(Cell* from, Cell* to) const {
    if constexpr (std::endian::native == std::endian::little) {
      const uint64_t w0 = word0(kOnes * ' '), w1 = word1(kOnes * ' '), w2 = word2(kOnes * ' ');
      for (; to - from >= 8; from += 8) store(from, w0, w1, w2);
    }
    std::fill(from, to, Cell{' ', colour_[0], colour_[1]});
  }

 private:
  static constexpr uint64_t kOnes = 0x0101010101010101ull;
  static constexpr uint64_t b(uint8_t v) { return v; }
  // Some byte of x is below 14, the first code that can be no control character.
  static bool may_hold_control(uint64_t x) { return ((x - kOnes * 14) & ~x & (kOnes * 0x80)) != 0; }

  // x holds characters c0 (lowest byte) to c7; the cells are c0 fg bg c1 fg bg ... .
  uint64_t word0(uint64_t x) const {
    return words_[0] | (x & 0xFF) | ((x & 0xFF00) << 16) | ((x & 0xFF0000) << 32);
  }
  uint64_t word1(uint64_t x) const {
    return words_[1] | ((x & 0xFF000000) >> 16) | (x & 0xFF00000000) | ((x & 0xFF0000000000) << 16);
  }
  uint64_t word2(uint64_t x) const {
    return words_[2] | ((x & 0xFF000000000000) >> 32) | ((x & 0xFF00000000000000) >> 16);
  }
  static void store(Cell* out, uint64_t w0, uint64_t w1, uint64_t w2) {
    static_assert(sizeof(Cell) == 3, "eight cells are three words");
    auto* bytes = reinterpret_cast<unsigned char*>(out);
    std::memcpy(bytes, &w0, 8);
    std::memcpy(bytes + 8, &w1, 8);
    std::memcpy(bytes + 16, &w2, 8);
  }
  void put8(Cell* out, uint64_t x) const { store(out, word0(x), word1(x), word2(x)); }

  uint8_t colour_[2];
  uint64_t words_[3];  // the colours of eight cells, the characters' places zero
};

}  // namespace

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
      CellRun(uint8_t(fg_), uint8_t(bg_)).blank(image_.cells.data(), image_.cells.data() + image_.cells.size());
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
  Cell* row = image_.cells.data() + (image_.cursor_row - 1) * kCols;
  CellRun(uint8_t(fg_), uint8_t(bg_)).blank(row + image_.cursor_col - 1, row + kCols);
}

void Screen::clear_to_end_of_screen() {
  Cell* row = image_.cells.data() + (image_.cursor_row - 1) * kCols;
  CellRun(uint8_t(fg_), uint8_t(bg_)).blank(row + image_.cursor_col - 1, image_.cells.data() + image_.cells.size());
}

void Screen::scroll_up() {
  // Rows 1-24 scroll; row 25 stays as it is, so what a screen keeps there (key help,
  // the printer line) survives a scroll.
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
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p < end) {
    const auto ch = static_cast<uint8_t>(*p);
    if (is_control(ch)) {
      if (ch == 7)
        console_->tone(colours_.tone_frequency, kToneTicksMs);
      else
        line_end();
      ++p;
    } else if (image_.cursor_col == kCols) {
      put_char(ch);
      ++p;
    } else {
      // The ordinary characters short of column 80 go into their cells in one stretch
      // (a report prints a row per customer); the one that reaches column 80 goes through
      // put_char, which knows where the cursor goes from there.
      const size_t room = std::min<size_t>(size_t(kCols - image_.cursor_col), size_t(end - p));
      const size_t n = CellRun(uint8_t(fg_), uint8_t(bg_))
                           .put(&image_.at(image_.cursor_row, image_.cursor_col), p, room);
      image_.cursor_col += static_cast<int>(n);
      p += n;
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
