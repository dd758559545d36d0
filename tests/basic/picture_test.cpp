// PRINT USING pictures: the reference table of numeric pictures, and hand-worked cases
// for the pictures of the screens and printouts (literals, text fields, several values).
#include "basic/picture.h"

#include <gtest/gtest.h>

#include "platform/error.h"
#include "tsv.h"

namespace till {
namespace {

std::string blanks(size_t n) { return std::string(n, ' '); }

int error_code_of(std::string_view pic, std::initializer_list<PictureValue> values) {
  try {
    format_using(pic, values);
  } catch (const BasicError& e) {
    return e.code();
  }
  return 0;
}

TEST(Picture, ReferenceTableOfSingles) {
  const auto rows = testing::read_tsv("print-using.tsv");
  ASSERT_GE(rows.size(), 300u);
  for (const auto& r : rows) {
    ASSERT_EQ(r.size(), 3u);
    const float v = std::stof(r[1]);
    EXPECT_EQ(format_using(r[0], {double{v}}), r[2]) << r[0] << " " << r[1];
  }
}

TEST(Picture, NumberFields) {
  struct Case {
    const char* pic;
    double v;
    std::string printed;
  };
  const Case cases[] = {
      {"#,###,###.##", 1234.5, "    1,234.50"},
      {"$$######.##", 125.4, "    $125.40"},
      {"##.##", double{123.456f}, "%123.46"},
      {"SUB-Total:$$######.##", 125.4, "SUB-Total:    $125.40"},
      {"SUB-Total:$$######.##", -1234.5, "SUB-Total:  -$1234.50"},
      {"SUB-Total:$$######.##", 1234567, "SUB-Total:$1234567.00"},  // fills it exactly
      {"SUB-Total:$$######.##", -1234567, "SUB-Total:%-$1234567.00"},
      {"TOTAL:   $$###,###.##", 1234.5, "TOTAL:      $1,234.50"},
      {"TOTAL:   $$###,###.##", 0, "TOTAL:          $0.00"},
      {"TOTAL:   $$###,###.##", -999999.99, "TOTAL:   -$999,999.99"},
      {"TOTAL:   $$###,###.##", 1000000, "TOTAL:   %$1,000,000.00"},
      {"$$#,###,###.##", 12345678.9, "$12,345,678.90"},
      {"$$#,###,###.##", -12345678.9, "%-$12,345,678.90"},
      {"$$####,###.##", 9999999.99, "$9,999,999.99"},
      {"$$####,###.##", -5, "       -$5.00"},
      {"####,###.##", -1234567, "%-1,234,567.00"},
      {"####,###.##", 999.995, "   1,000.00"},  // the double 999.995 is just above the half
      {"#######", 9999999.5, "%10000000"},
      {"#######", -123, "   -123"},
      {"#####", 32767, "32767"},
      {"#####", -9999.5, "%-10000"},
      {"#####", 99999.4, "99999"},
      // no digit position before the point: the zero goes first, then "%"
      {".##", 0.5, ".50"},
      {".##", 1.5, "%1.50"},
      {"#.##", -0.5, "-.50"},
      // a single "$" and a "-" are ordinary characters
      {"Sales-Tax: $##", 7, "Sales-Tax: $ 7"},
      {"###.", 12.5, " 13."},
  };
  for (const Case& c : cases) EXPECT_EQ(format_using(c.pic, {c.v}), c.printed) << c.pic << " " << c.v;
}

TEST(Picture, TextFields) {
  EXPECT_EQ(format_using("\\  \\", {"ABCDEFG"}), "ABCD");
  EXPECT_EQ(format_using("\\  \\", {"AB"}), "AB  ");
  EXPECT_EQ(format_using("\\\\", {"ABC"}), "AB");
  EXPECT_EQ(format_using("[!]", {"YES"}), "[Y]");
  EXPECT_EQ(format_using("[!]", {""}), "[ ]");
  // A backslash that does not close a field is copied.
  EXPECT_EQ(format_using("a\\b ##", {5.0}), "a\\b  5");
}

TEST(Picture, SeveralValuesAndReuse) {
  EXPECT_EQ(format_using("## ", {1.0, 2.0, 3.0}), " 1  2  3 ");
  // Output stops at the first field left without a value...
  EXPECT_EQ(format_using("A## B##", {1.0}), "A 1 B");
  // ...and the picture starts again from the beginning while values remain.
  EXPECT_EQ(format_using("A## B##", {1.0, 2.0, 3.0}), "A 1 B 2A 3 B");
  EXPECT_EQ(format_using("$$######.##  $$######.##", {12.5, -3.0}), "     $12.50       -$3.00");
  EXPECT_EQ(format_using("\\   \\ $$##.##", {"Widget", 9.5}), "Widge   $9.50");
}

TEST(Picture, InvoiceLine) {
  const std::string pic = "######" + blanks(29) + "\\" + blanks(14) + "\\ \\" + blanks(24) + "\\ \\" +
                          blanks(21) + "\\ \\  \\ ####,###.##" + blanks(6) + "####,###.##";
  ASSERT_EQ(pic.size(), 136u);
  const std::string line = format_using(
      pic, {3.0, "ABC-123", "WIDGET, BLUE", "SOME VERY LONG TEXT THAT IS CUT", "EA", 12.5, 1234.5});
  const std::string expected = "     3" + blanks(29) + "ABC-123" + blanks(9) + " " + "WIDGET, BLUE" +
                               blanks(14) + " " + "SOME VERY LONG TEXT THA" + " " + "EA  " + " " +
                               "      12.50" + blanks(6) + "   1,234.50";
  EXPECT_EQ(line, expected);
}

TEST(Picture, WrongValuesAreErrors) {
  EXPECT_EQ(error_code_of("###", {"12"}), 13);         // text for a number: type mismatch
  EXPECT_EQ(error_code_of("\\  \\", {1.0}), 13);
  EXPECT_EQ(error_code_of("Total", {1.0}), err::kInvalidArgument);  // no field at all
  EXPECT_EQ(format_using("Total", {}), "Total");
}

}  // namespace
}  // namespace till
