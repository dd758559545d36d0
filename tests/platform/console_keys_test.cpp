// Curses key reports turned into PC key codes, without a terminal.
#include <gtest/gtest.h>

#include "platform/console_ncurses.h"

#include <curses.h>  // the KEY_ codes only; last, for its macros

namespace till {
namespace {

TEST(CursesKeys, FunctionAndCursorKeys) {
  struct Case {
    int curses;
    std::optional<Key> key;
  };
  const Case cases[] = {
      {KEY_F(1), Key{true, 59}},  {KEY_F(5), Key{true, 63}},    {KEY_F(10), Key{true, 68}},
      {KEY_HOME, Key{true, 71}},  {KEY_UP, Key{true, 72}},      {KEY_PPAGE, Key{true, 73}},
      {KEY_LEFT, Key{true, 75}},  {KEY_RIGHT, Key{true, 77}},   {KEY_END, Key{true, 79}},
      {KEY_DOWN, Key{true, 80}},  {KEY_NPAGE, Key{true, 81}},   {KEY_IC, Key{true, 82}},
      {KEY_DC, Key{true, 83}},    {KEY_FIND, Key{true, 71}},    {KEY_SELECT, Key{true, 79}},
      {KEY_A1, Key{true, 71}},    {KEY_C3, Key{true, 81}},      {KEY_BTAB, Key{true, 15}},
      {KEY_BACKSPACE, Key{false, 8}}, {KEY_ENTER, Key{false, 13}},
      {KEY_F(11), std::nullopt},  {KEY_RESIZE, std::nullopt},  {KEY_MOUSE, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(key_from_curses(true, uint32_t(c.curses)), c.key) << "curses key " << c.curses;
  }
}

TEST(CursesKeys, Characters) {
  struct Case {
    uint32_t ch;
    std::optional<Key> key;
  };
  const Case cases[] = {
      {127, Key{false, 8}},        // Backspace on xterm, tmux, the Linux console
      {8, Key{false, 127}},        // Ctrl+Backspace there
      {13, Key{false, 13}},        {9, Key{false, 9}},       {27, Key{false, 27}},
      {26, Key{false, 26}},        {3, Key{false, 3}},       {'A', Key{false, 65}},
      {'z', Key{false, 122}},      {0xE9, Key{false, 130}},  // é
      {0x2591, Key{false, 176}},   {0x20AC, std::nullopt},   // the euro sign has no code
  };
  for (const Case& c : cases) {
    EXPECT_EQ(key_from_curses(false, c.ch), c.key) << "character " << c.ch;
  }
}

}  // namespace
}  // namespace till
