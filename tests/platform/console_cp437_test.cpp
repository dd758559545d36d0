// Code page 437 to Unicode and back: the glyphs the screens are drawn with.
#include <gtest/gtest.h>

#include <string>

#include "platform/console.h"

namespace till {
namespace {

TEST(Cp437, GlyphsAsTheScreensShowThem) {
  struct Case {
    int code;
    const char* utf8;
  };
  const Case cases[] = {
      {0, " "},    {1, "☺"},   {2, "☻"},   {3, "♥"},   {16, "►"},  {17, "◄"},  {18, "↕"},
      {24, "↑"},   {25, "↓"},  {26, "→"},  {27, "←"},  {31, "▼"},  {32, " "},  {65, "A"},
      {126, "~"},  {127, "⌂"}, {128, "Ç"}, {130, "é"}, {154, "Ü"}, {158, "₧"}, {164, "ñ"},
      {176, "░"},  {177, "▒"}, {178, "▓"}, {179, "│"}, {180, "┤"}, {186, "║"}, {187, "╗"},
      {188, "╝"},  {191, "┐"}, {192, "└"}, {194, "┬"}, {196, "─"}, {197, "┼"}, {200, "╚"},
      {201, "╔"},  {205, "═"}, {206, "╬"}, {217, "┘"}, {218, "┌"}, {219, "█"}, {220, "▄"},
      {221, "▌"},  {222, "▐"}, {223, "▀"}, {224, "α"}, {225, "ß"}, {227, "π"}, {230, "µ"},
      {248, "°"},  {253, "²"}, {254, "■"}, {255, "\u00A0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cp437_to_utf8(std::string(1, char(c.code))), c.utf8) << "code " << c.code;
  }
  EXPECT_EQ(cp437_to_unicode(201), U'\u2554');
  EXPECT_EQ(cp437_to_utf8("A\xC9\xCD\xBB z"), "A╔═╗ z");
}

TEST(Cp437, EveryCodeComesBackFromItsGlyph) {
  // Also proves the table has no glyph twice (0 aside, which shows as a blank).
  for (int code = 1; code < 256; ++code) {
    auto back = unicode_to_cp437(cp437_to_unicode(uint8_t(code)));
    ASSERT_TRUE(back.has_value()) << "code " << code;
    EXPECT_EQ(*back, code);
  }
}

TEST(Cp437, TypedCharacters) {
  EXPECT_EQ(unicode_to_cp437(U' '), 32);
  EXPECT_EQ(unicode_to_cp437(U'\x1A'), 26);  // a control stays a control, not a glyph
  EXPECT_EQ(unicode_to_cp437(U'\u00E9'), 130);       // é
  EXPECT_EQ(unicode_to_cp437(U'\u03B2'), 225);       // beta for the sharp s
  EXPECT_EQ(unicode_to_cp437(U'\u20AC'), std::nullopt);  // the euro sign: none
  EXPECT_EQ(unicode_to_cp437(U'\U0001F600'), std::nullopt);
}

}  // namespace
}  // namespace till
