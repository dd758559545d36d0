// The screen primitives: clears, scrolling, colour schemes of both programs.
#include "foundation/screen.h"

#include <gtest/gtest.h>

#include "support/fake_console.h"

namespace till {
namespace {

using testing::FakeConsole;
using testing::row_text;

class ScreenTest : public ::testing::Test {
 protected:
  FakeConsole console;
  // Built from console, which must therefore be declared first.
  Screen screen{console, ProgramKind::Station};

  void fill(char ch) {
    // Writes the characters straight into the cells behind the const image, so the cursor and
    // colours stay as they are and nothing scrolls, as it might if the rows were printed.
    for (Cell& c : const_cast<ScreenImage&>(screen.image()).cells) c.ch = uint8_t(ch);
  }
};

TEST_F(ScreenTest, ClearToEndOfLineFromColumnOneAndEighty) {
  fill('x');
  screen.move_cursor(3, 1);
  // Function 2 clears from the cursor's own cell to the end of the row and leaves the cursor where
  // it was.
  screen.screen_function(2);
  EXPECT_EQ(row_text(screen.image(), 3), std::string(80, ' '));
  EXPECT_EQ(screen.row(), 3);
  EXPECT_EQ(screen.col(), 1);

  // At column 80 just one cell is cleared. The untouched row 5 shows that the clear does not run
  // on into the next row.
  screen.move_cursor(4, 80);
  screen.screen_function(2);
  EXPECT_EQ(row_text(screen.image(), 4), std::string(79, 'x') + " ");
  EXPECT_EQ(screen.col(), 80);
  EXPECT_EQ(row_text(screen.image(), 5), std::string(80, 'x'));
}

TEST_F(ScreenTest, ClearToEndOfScreenFromRow25AndFromTopLeft) {
  fill('x');
  // From column 41 the 40 cells to the right are cleared, and the 40 to the left and the row above
  // stay.
  screen.move_cursor(25, 41);
  screen.screen_function(3);
  EXPECT_EQ(row_text(screen.image(), 25), std::string(40, 'x') + std::string(40, ' '));
  EXPECT_EQ(row_text(screen.image(), 24), std::string(80, 'x'));

  screen.move_cursor(1, 1);
  screen.screen_function(3);
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(row_text(screen.image(), r), std::string(80, ' '));
  EXPECT_EQ(screen.row(), 1);
  EXPECT_EQ(screen.col(), 1);
}

TEST_F(ScreenTest, LastCellOfRow25NeverScrolls) {
  screen.at(1, 1, "top");
  // The c lands in column 80 of row 25, where a wrap would have to scroll. The text still standing
  // in row 1 shows that nothing moved.
  screen.at(25, 78, "abc");
  EXPECT_EQ(row_text(screen.image(), 1, 1, 3), "top");
  EXPECT_EQ(row_text(screen.image(), 25, 78, 80), "abc");
  EXPECT_EQ(screen.row(), 25);
}

TEST_F(ScreenTest, WrapsPastColumn80AndLineEndScrollsRowsOneTo24) {
  screen.at(2, 79, "abc");
  EXPECT_EQ(row_text(screen.image(), 2, 79, 80), "ab");
  EXPECT_EQ(row_text(screen.image(), 3, 1, 1), "c");

  screen.at(1, 1, "first");
  screen.at(25, 1, "status");
  // Printed last so that the cursor is on row 24 when the line ends, which is what makes rows 1 to
  // 24 move up. Row 25 takes no part in it, and the cursor comes to the start of the emptied row
  // 24.
  screen.at(24, 1, "bottom");
  screen.line_end();
  EXPECT_EQ(row_text(screen.image(), 23, 1, 6), "bottom");
  EXPECT_EQ(row_text(screen.image(), 1, 1, 5), std::string(5, ' '));  // "first" scrolled off
  EXPECT_EQ(row_text(screen.image(), 25, 1, 6), "status");
  EXPECT_EQ(screen.row(), 24);
  EXPECT_EQ(screen.col(), 1);
}

TEST_F(ScreenTest, CursorLeftEraseThenCharacterReplacesIt) {
  screen.at(5, 10, "AB");
  // After "AB" the cursor is in column 12. The call steps back to 11 and blanks it, so the next
  // character takes the B's place.
  screen.cursor_left_erase();
  EXPECT_EQ(row_text(screen.image(), 5, 10, 11), "A ");
  EXPECT_EQ(screen.col(), 11);
  screen.print("C");
  EXPECT_EQ(row_text(screen.image(), 5, 10, 11), "AC");
}

// Printing puts each character into the cell under the cursor in the current colours;
// the tone and the line ends act where they stand, wherever that is in a long text, and
// the other codes below 32 are glyphs like any character.
struct PrintCase {
  const char* name;
  int col;  // where the text starts on row 10
  std::string text;
  // An empty row11 means that row is not compared.
  std::string row10, row11;  // what rows 10 and 11 then hold from `from` / column 1
  int from;                  // first column of row10
  // The row and column are where the cursor must stand after the text.
  int tones, end_row, end_col;
};

TEST_F(ScreenTest, PrintKeepsEveryCharacterColourAndControlOfALongText) {
  // In the last case columns 70 to 80 take the eleven letters A to K; the nine left, L to T, go to
  // row 11 and the cursor ends in column 10. Some literals are split where a letter after an
  // escape would be read as a hexadecimal digit.
  const PrintCase cases[] = {
      {"tone in the middle", 1, "ABCDEFGHIJ\aKLMNOPQRSTUVWXYZ", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "", 1, 1,
       10, 27},
      {"tone early in a long text", 1, "AB\aCDEFGHIJKLMNOPQRSTUVWX", "ABCDEFGHIJKLMNOPQRSTUVWX", "", 1, 1,
       10, 25},
      {"tone first and last", 5, "\aABCDEFGHIJKLMNOP\a", "ABCDEFGHIJKLMNOP", "", 5, 2, 10, 21},
      {"line end after eight", 1, "ABCDEFGHI\rJKL", "ABCDEFGHI", "JKL", 1, 0, 11, 4},
      {"line feed as a line end", 3, "ABCDEFGHIJKLMNOPQ\nR", "ABCDEFGHIJKLMNOPQ", "R", 3, 0, 11, 2},
      {"glyphs below 32", 1, "AB\x02" "CD\x09" "EFGHIJ\x12" "KLMNOP",
       "AB\x02" "CD\x09" "EFGHIJ\x12" "KLMNOP", "", 1, 0, 10, 20},
      {"past column 80", 70, "ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJK", "LMNOPQRST", 70, 0, 11, 10},
  };
  for (const PrintCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The fill wipes out the case before and makes every cell that the text did not write
    // recognisable.
    fill('x');
    // The console is shared by all the cases, so the count has to start again for each.
    console.tones = 0;
    screen.set_colour(14, 1);
    screen.at(10, c.col, c.text);
    EXPECT_EQ(row_text(screen.image(), 10, c.from, c.from + int(c.row10.size()) - 1), c.row10);
    const int after = c.from + int(c.row10.size());
    // The cell behind the text must still hold the x, which shows that a tone takes up no cell.
    // Text that reaches column 80 has no such cell: 70 + 11 is 81.
    if (after <= kCols) {
      EXPECT_EQ(row_text(screen.image(), 10, after, after), "x");
    }
    if (!c.row11.empty()) {
      EXPECT_EQ(row_text(screen.image(), 11, 1, int(c.row11.size())), c.row11);
    }
    for (int col = c.from; col < c.from + int(c.row10.size()); ++col) {
      EXPECT_EQ(screen.image().at(10, col).fg, 14) << "column " << col;
      EXPECT_EQ(screen.image().at(10, col).bg, 1) << "column " << col;
    }
    EXPECT_EQ(row_text(screen.image(), 9), std::string(80, 'x'));
    EXPECT_EQ(console.tones, c.tones);
    EXPECT_EQ(screen.row(), c.end_row);
    EXPECT_EQ(screen.col(), c.end_col);
  }
}

struct SchemeCase {
  ProgramKind kind;
  int code;
  int fg, bg;
};

// The programs differ in code 8, black against the primary colour on 7, and in code 11, background
// 7 against 1. The foregrounds 31 and 30 are 16 above the secondary 15 and the primary 14.
TEST(ScreenSchemes, ColourTablesOfBothPrograms) {
  // primary 14, secondary 15, background 1
  const SchemeCase cases[] = {
      {ProgramKind::Station, 4, 8, 7},   {ProgramKind::Station, 5, 1, 7},
      {ProgramKind::Station, 6, 14, 1},  {ProgramKind::Station, 7, 15, 1},
      {ProgramKind::Station, 8, 0, 7},   {ProgramKind::Station, 9, 1, 7},
      {ProgramKind::Station, 10, 31, 1}, {ProgramKind::Station, 11, 30, 7},
      {ProgramKind::Station, 12, 11, 5}, {ProgramKind::Station, 13, 14, 5},
      {ProgramKind::Roster, 8, 14, 7},   {ProgramKind::Roster, 9, 1, 7},
      {ProgramKind::Roster, 10, 31, 1},  {ProgramKind::Roster, 11, 30, 1},
  };
  for (const auto& c : cases) {
    // A new screen for each case keeps the colours of one code from passing for the result of the
    // next.
    FakeConsole console;
    Screen s(console, c.kind);
    s.set_colour_settings({14, 15, 1, 800});
    s.screen_function(c.code);
    EXPECT_EQ(s.fg(), c.fg) << "code " << c.code;
    EXPECT_EQ(s.bg(), c.bg) << "code " << c.code;
  }
  // The report program has no codes 12 and 13: the colours stay.
  FakeConsole console;
  Screen r(console, ProgramKind::Roster);
  // The pair 3 on 2 differs from what codes 12 and 13 set in the other program, so a change would
  // show.
  r.set_colour(3, 2);
  r.screen_function(12);
  r.screen_function(13);
  EXPECT_EQ(r.fg(), 3);
  EXPECT_EQ(r.bg(), 2);
}

TEST(ScreenSchemes, RosterCode9UsesBackgroundNumberAsForeground) {
  FakeConsole console;
  Screen s(console, ProgramKind::Roster);
  // With background 1, as in the table above, a fixed foreground of 1 would pass as well; 3 shows
  // that the number is taken from the settings.
  s.set_colour_settings({14, 15, 3, 800});
  s.screen_function(9);
  EXPECT_EQ(s.fg(), 3);
  EXPECT_EQ(s.bg(), 7);
}

TEST(ScreenGlyph, EnterGlyphIsTriangleLineCorner) {
  // These are codes of code page 437, one byte for each cell, so the glyph takes three columns.
  EXPECT_EQ(Screen::enter_glyph(), std::string("\x11\xC4\xD9"));
}

}  // namespace
}  // namespace till
