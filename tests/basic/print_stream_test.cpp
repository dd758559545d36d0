// Print statements onto a byte stream: the bytes written and the column counter.
#include "basic/print_stream.h"

#include <gtest/gtest.h>

namespace till {
namespace {

struct Rig {
  MemorySink sink;
  PrintStream out{sink};
};

TEST(PrintStream, ItemsOfOneStatement) {
  Rig r;
  r.out.text("A").tab(10).text("B").number(1).number(-2).number(3.5f).end();
  EXPECT_EQ(r.sink.data, "A        B 1 -2  3.5 \r\n");
  EXPECT_EQ(r.out.column(), 1);

  Rig d;
  d.out.number_double(1.0 / 3).number(12.5f);
  EXPECT_EQ(d.sink.data, " .3333333333333333  12.5 ");
  EXPECT_EQ(d.out.column(), 26);
}

TEST(PrintStream, EmptyStatementIsABlankLine) {
  Rig r;
  r.out.end().end();
  EXPECT_EQ(r.sink.data, "\r\n\r\n");
}

TEST(PrintStream, TabPadsStaysOrWraps) {
  Rig r;
  r.out.text("ABC").tab(4);  // already at column 4: nothing
  EXPECT_EQ(r.sink.data, "ABC");
  r.out.tab(2);  // beyond: a new line, then one blank
  EXPECT_EQ(r.sink.data, "ABC\r\n ");
  EXPECT_EQ(r.out.column(), 2);
  r.out.tab(1).tab(0);  // behind the counter but no column to go back to
  EXPECT_EQ(r.sink.data, "ABC\r\n \r\n");
  EXPECT_EQ(r.out.column(), 1);
}

TEST(PrintStream, EscapeAndLineFeedBytesMoveTheCounter) {
  Rig r;
  // The pitch string is six bytes, so a tab to 10 adds only three blanks.
  r.out.text("\x1b(s12H").tab(10).text("X");
  EXPECT_EQ(r.sink.data, "\x1b(s12H   X");
  EXPECT_EQ(r.out.column(), 11);

  Rig f;
  // Line feeds advance the paper but the counter goes on: 3 + 2 = column 5.
  f.out.text("AB").lf(2).tab(6).text("C");
  EXPECT_EQ(f.sink.data, "AB\n\n C");
  EXPECT_EQ(f.out.column(), 7);
  // A tab behind the counter after line feeds wraps with a real line end.
  f.out.lf(1).tab(3);
  EXPECT_EQ(f.sink.data, "AB\n\n C\n\r\n  ");
}

TEST(PrintStream, PictureItemCountsItsBytes) {
  Rig r;
  r.out.text("X").picture("##.##", {1.5}).tab(10).picture("\\  \\!", {"ABCDEFG", "yes"});
  EXPECT_EQ(r.sink.data, "X 1.50   ABCDy");
  EXPECT_EQ(r.out.column(), 15);
}

}  // namespace
}  // namespace till
