// Line entry and single-key reads of both programs, driven by key sequences.
#include "foundation/input.h"

#include <gtest/gtest.h>

#include "support/fake_console.h"

namespace till {
namespace {

using testing::FakeConsole;
using testing::row_text;

constexpr int kEnter = 13, kEsc = 27, kBs = 8;

// Members are built in the order they are declared, so console must stay above screen and screen
// above input, since each is constructed from the one before. The cursor starts at row 9, column
// 9; a test that needs another place moves it before the read.
struct Rig {
  explicit Rig(ProgramKind kind) : screen(console, kind), input(screen) {
    screen.move_cursor(9, 9);
  }
  FakeConsole console;
  Screen screen;
  Input input;
};

// A key outside the character class is refused with one tone and the read goes on. So "12.5x" as
// figures ends as "12.5" with one tone, and "1/2" as digits closes up to 12. A number that is not
// taken keeps its text and only its value becomes 0.
TEST(StationLine, ValueLimitAndClasses) {
  struct Case {
    std::string typed;
    CharClass cls;
    std::string text;
    double value;
    int tones;
  };
  const Case cases[] = {
      {"30000", CharClass::any_printable, "30000", 30000, 0},
      {"40000", CharClass::any_printable, "40000", 0, 0},  // 32001 and above are not taken
      {"32000.5", CharClass::any_printable, "32000.5", 32000.5, 0},
      {"1E999", CharClass::any_printable, "1E999", 0, 0},  // overflow leaves 0
      {"12.5x", CharClass::figures, "12.5", 12.5, 1},      // x refused with a tone
      {"-3", CharClass::figures, "3", 3, 1},
      {"1/2", CharClass::digits, "12", 12, 1},
      {"-1.5", CharClass::signed_figures, "-1.5", -1.5, 0},
  };
  for (const auto& c : cases) {
    Rig rig(ProgramKind::Station);
    // The keys are queued before the read starts, and Enter comes last because it ends the line.
    rig.console.type(c.typed).key(kEnter);
    // The limit of 10 is longer than any text in the table, so every tone counted here comes from
    // the character class and none from the length.
    rig.input.read_line(c.cls, {.max_length = 10});
    EXPECT_EQ(rig.input.entry_text, c.text) << c.typed;
    EXPECT_DOUBLE_EQ(rig.input.entry_value, c.value) << c.typed;
    EXPECT_EQ(rig.input.last_key, kEnter);
    EXPECT_EQ(rig.console.tones, c.tones) << c.typed;
  }
}

// The two leading backspaces find nothing to erase and must neither move the cursor nor sound a
// tone. Had they moved it, the A would have gone to column 7 and the cursor would end there
// instead of on column 9.
TEST(StationLine, BackspaceOnEmptyAndOnlyCharacter) {
  Rig rig(ProgramKind::Station);
  rig.console.key(kBs).key(kBs).type("A").key(kBs).key(kEnter);
  rig.input.read_line(CharClass::any_printable, {.max_length = 5});
  EXPECT_EQ(rig.input.entry_text, "");
  EXPECT_EQ(row_text(rig.screen.image(), 9, 8, 10), "   ");
  EXPECT_EQ(rig.screen.col(), 9);  // on the erased character's cell
  EXPECT_EQ(rig.console.tones, 0);
}

TEST(StationLine, LengthLimitSoundsToneButEnterEscAndBackspaceWork) {
  Rig rig(ProgramKind::Station);
  // ABC fills the three places, D is refused with the tone, the backspace takes the C away again,
  // and X fits in its place.
  rig.console.type("ABCD").key(kBs).type("X").key(kEnter);
  rig.input.read_line(CharClass::any_printable, {.max_length = 3});
  EXPECT_EQ(rig.input.entry_text, "ABX");
  EXPECT_EQ(rig.console.tones, 1);

  Rig esc(ProgramKind::Station);
  // The entry is full after "12", so the 3 is refused, yet Esc still ends the read. In this
  // program Esc leaves the value at 0 although digits were typed; the report program keeps it.
  esc.console.type("12").type("3").key(kEsc);
  esc.input.read_line(CharClass::digits, {.max_length = 2});
  EXPECT_EQ(esc.input.last_key, kEsc);
  EXPECT_EQ(esc.input.entry_value, 0);
}

TEST(StationLine, AutoSlashExpiry) {
  Rig rig(ProgramKind::Station);
  rig.screen.move_cursor(9, 69);
  rig.console.type("1234").key(kEnter);
  rig.input.read_line(CharClass::digits, {.max_length = 4, .auto_slash = true});
  // The slash exists only on the screen. Four digits fill the five cells 69 to 73, and the text
  // handed back holds the digits alone.
  EXPECT_EQ(rig.input.entry_text, "1234");
  EXPECT_EQ(row_text(rig.screen.image(), 9, 69, 73), "12/34");

  // Backspaces: down to one digit the slash stays and the cursor stands between.
  Rig back(ProgramKind::Station);
  back.screen.move_cursor(9, 69);
  // Three backspaces take off 4, 3 and 2. The slash in column 71 stays, and the cursor ends in
  // column 70, where the 2 stood.
  back.console.type("1234").key(kBs).key(kBs);
  back.console.key(kBs).key(kEnter);
  back.input.read_line(CharClass::digits, {.max_length = 4, .auto_slash = true});
  EXPECT_EQ(back.input.entry_text, "1");
  EXPECT_EQ(row_text(back.screen.image(), 9, 69, 73), "1 /  ");
  EXPECT_EQ(back.screen.col(), 70);
}

TEST(StationLine, PaymentShortcuts) {
  // The payment screen's terms field: its letters answer at once, N starts "NET-".
  const LineOptions terms{.max_length = 7,
                          .capitals = true,
                          .first_key_answers = "ACDHMOV",
                          .abbreviation_key = 'N',
                          .abbreviation = "NET-",
                          .abbreviation_blanks = 10};
  Rig net(ProgramKind::Station);
  // The small n is made a capital first and then matches the abbreviation key, which puts "NET-"
  // in its place. With the two figures the entry is six characters long, within the limit of
  // seven.
  net.console.type("n30").key(kEnter);
  net.input.read_line(CharClass::any_printable, terms);
  EXPECT_EQ(net.input.entry_text, "NET-30");
  EXPECT_EQ(row_text(net.screen.image(), 9, 9, 14), "NET-30");

  Rig cash(ProgramKind::Station);
  // No Enter is queued: the read has to return on the letter itself, and last_key then holds the
  // capital C instead of 13.
  cash.console.type("c");
  cash.input.read_line(CharClass::any_printable, terms);
  EXPECT_EQ(cash.input.entry_text, "C");
  EXPECT_EQ(cash.input.last_key, 'C');

  // Only as the first key: later a C is an ordinary character.
  Rig later(ProgramKind::Station);
  LineOptions small_letters = terms;
  small_letters.capitals = false;
  later.console.type("PRE").key(kEnter);
  later.input.read_line(CharClass::any_printable, small_letters);
  EXPECT_EQ(later.input.entry_text, "PRE");
}

TEST(StationLine, LetterCommandsEndTheEntryAtOnce) {
  Rig rig(ProgramKind::Station);
  // The b is made a capital, matches a command key and ends the read without Enter. It replaces
  // what was typed, so the 10 is gone from the text.
  rig.console.type("10b");
  rig.input.read_line(CharClass::any_printable,
                      {.max_length = 5, .capitals = true, .command_keys = "ABCDHILMNROV"});
  EXPECT_EQ(rig.input.entry_text, "B");
  EXPECT_EQ(rig.input.last_key, 'B');
}

TEST(StationLine, FunctionAndCursorKeys) {
  Rig f1(ProgramKind::Station);
  // F1 ends the line with last_key 0. The digits typed so far stay in the text, but they are not
  // turned into a value.
  f1.console.type("12").ext(keys::kF1);
  f1.input.read_line(CharClass::digits, {.max_length = 5});
  EXPECT_EQ(f1.input.last_key, 0);
  EXPECT_EQ(f1.input.entry_text, "12");
  EXPECT_EQ(f1.input.entry_value, 0);

  Rig up(ProgramKind::Station);
  up.console.ext(keys::kDown);
  up.input.read_line(CharClass::digits, {.max_length = 5});
  EXPECT_EQ(up.input.last_key, 11);
}

TEST(StationLine, ClearOnFirstKeyBlanksOldValue) {
  Rig rig(ProgramKind::Station);
  rig.screen.at(9, 9, "CASH-SALE");
  // Printing the old value left the cursor behind it, so it goes back to the start of the field.
  // Without the blanking, typing 45 over it would leave "45SH-SALE".
  rig.screen.move_cursor(9, 9);
  rig.console.type("45").key(kEnter);
  rig.input.read_line(CharClass::any_printable, {.max_length = 7, .blanks_behind_first = 12});
  EXPECT_EQ(rig.input.entry_text, "45");
  EXPECT_EQ(row_text(rig.screen.image(), 9, 9, 18), "45        ");
}

TEST(StationKey, CapitalsEchoAndControlKeys) {
  // The field echoed is checked through the cursor: an echoed character moves it from column 9 to
  // 10, any other key leaves it at 9.
  struct Case {
    Key key;
    int last_key;
    std::string text;
    bool echoed;
  };
  // Space, "!" and "(" are returned in the text but not shown, while ")" is the first code above
  // them that the table expects to be echoed. Enter and the extended key leave the text empty.
  const Case cases[] = {
      {{false, 'y'}, 'Y', "Y", true},  {{false, ' '}, ' ', " ", false},
      {{false, '!'}, '!', "!", false}, {{false, '('}, '(', "(", false},
      {{false, ')'}, ')', ")", true},  {{false, 13}, 13, "", false},
      {{true, 72}, 11, "", false},     {{false, '7'}, '7', "7", true},
  };
  for (const auto& c : cases) {
    Rig rig(ProgramKind::Station);
    rig.console.keys.push_back(c.key);
    rig.input.read_key();
    EXPECT_EQ(rig.input.last_key, c.last_key);
    EXPECT_EQ(rig.input.entry_text, c.text);
    EXPECT_EQ(rig.screen.col(), c.echoed ? 10 : 9) << c.last_key;
  }
  Rig digit(ProgramKind::Station);
  digit.console.type("7");
  digit.input.read_key();
  EXPECT_EQ(digit.input.entry_value, 7);
}

TEST(RosterKey, F1IsHelpOtherKeysAreExtended) {
  Rig rig(ProgramKind::Roster);
  // Four keys are queued and each read_key below takes one. The flag for help must be cleared by
  // the next read, or the Down key would still look like a request for help.
  rig.console.ext(keys::kF1).ext(keys::kDown).type("\"#");
  rig.input.read_key();
  EXPECT_TRUE(rig.input.help_pressed);
  EXPECT_EQ(rig.input.last_key, 0);
  rig.input.read_key();
  EXPECT_FALSE(rig.input.help_pressed);
  EXPECT_EQ(rig.input.last_key, 11);
  EXPECT_EQ(rig.input.extended_code, 80);
  rig.input.read_key();  // code 34 is not echoed
  EXPECT_EQ(rig.screen.col(), 9);
  rig.input.read_key();  // code 35 is
  EXPECT_EQ(rig.screen.col(), 10);
}

TEST(RosterLine, OnlyUpArrowEndsAndValuesHaveNoLimit) {
  Rig rig(ProgramKind::Roster);
  // Down, F1 and Del in the middle of the number are passed over without a tone and without ending
  // the line. The value 40000, which the other program turns into 0, is kept here.
  rig.console.type("4").ext(keys::kDown).ext(keys::kF1).ext(keys::kDel).type("0000").key(kEnter);
  rig.input.read_line(CharClass::digits, {.max_length = 6});
  EXPECT_EQ(rig.input.entry_text, "40000");
  EXPECT_EQ(rig.input.entry_value, 40000);
  EXPECT_EQ(rig.console.tones, 0);

  Rig up(ProgramKind::Roster);
  // Up ends the line by itself, so no Enter is queued behind it.
  up.console.type("12").ext(keys::kUp);
  up.input.read_line(CharClass::digits, {.max_length = 6});
  EXPECT_EQ(up.input.last_key, 11);

  Rig esc(ProgramKind::Roster);
  esc.console.type("12").key(kEsc);
  esc.input.read_line(CharClass::digits, {.max_length = 6});
  EXPECT_EQ(esc.input.last_key, kEsc);
  EXPECT_EQ(esc.input.entry_value, 12);
}

TEST(RosterLine, CapitalsAndNameLookupKeys) {
  Rig rig(ProgramKind::Roster);
  // One letter is enough: the read returns without Enter, with the lookup flag set and 1001 as
  // both text and value.
  rig.console.type("z");
  rig.input.read_line(CharClass::any_printable,
                      {.max_length = 5, .capitals = true, .name_lookup_keys = true});
  EXPECT_TRUE(rig.input.lookup_requested);
  EXPECT_EQ(rig.input.entry_text, "1001");
  EXPECT_EQ(rig.input.entry_value, 1001);

  Rig caps(ProgramKind::Roster);
  // Capitals lower the code by 32, as from a (97) to A (65), and the brace is caught by the same
  // step. Without name_lookup_keys the letters are ordinary text and the flag stays false.
  caps.console.type("ab{").key(kEnter);  // { (123) becomes [ (91)
  caps.input.read_line(CharClass::any_printable, {.max_length = 5, .capitals = true});
  EXPECT_EQ(caps.input.entry_text, "AB[");
  EXPECT_FALSE(caps.input.lookup_requested);
}

TEST(YesNo, DefaultShownUnderCursorAndAnswers) {
  struct Case {
    Key key;
    char answer;
  };
  // Enter gives the default, and Esc or an extended key gives 0. Any other letter comes back as a
  // capital, even Q, so a caller cannot take an answer other than Y to mean N.
  const Case cases[] = {{{false, 13}, 'N'}, {{false, 'y'}, 'Y'}, {{false, 27}, 0},
                        {{true, 72}, 0},    {{false, 'q'}, 'Q'}};
  for (const auto& c : cases) {
    Rig rig(ProgramKind::Station);
    rig.screen.move_cursor(14, 20);
    rig.console.keys.push_back(c.key);
    EXPECT_EQ(rig.input.yes_no('N'), c.answer);
    // The seven cells of the prompt run from column 20 to 26, which puts the cursor on the default
    // letter in the last of them.
    EXPECT_EQ(row_text(rig.console.last, 14, 20, 26), "(Y/N) N");
    EXPECT_EQ(rig.console.last.cursor_col, 26);
  }
}

}  // namespace
}  // namespace till
