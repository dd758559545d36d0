// The headless console: key scripts, polling, timed waits and the screen dump.
#include "platform/script_console.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace till {
namespace {

// Checks the scripted console from key script to screen dump. The first tests turn script text
// into keys and their waiting marks, the next ones draw those keys through poll_key(), wait_key()
// and wait_key_for(), and the last compare the text, attribute and log files written along the
// way. A dump shows the image last given to present(), so each test presents an image before the
// read whose dump it checks.
Key ch(int code) { return Key{false, code}; }
Key ext(int code) { return Key{true, code}; }

// Drops the waiting mark and keeps the keys, so the tables below compare key codes alone.
std::vector<Key> keys_of(const std::string& script) {
  std::vector<Key> out;
  for (const ScriptKey& k : parse_key_script(script)) out.push_back(k.key);
  return out;
}

TEST(KeyScript, NamedKeysAndCharacters) {
  struct Case {
    const char* script;
    std::vector<Key> keys;
  };
  // The flag in ext() keeps the two code ranges apart: ext(71) is Home, while ch(71) would be the
  // letter G. Line ends are skipped even inside a name, so a brace group split over two lines
  // still gives Enter.
  const Case cases[] = {
      {"aZ 1", {ch('a'), ch('Z'), ch(' '), ch('1')}},
      {"{Enter}{Tab}{Esc}{Bksp}{Ctrl+Bksp}{Ctrl+Z}",
       {ch(13), ch(9), ch(27), ch(8), ch(127), ch(26)}},
      {"{Home}{Up}{PgUp}{Left}{Right}{End}{Down}{PgDn}{Ins}{Del}",
       {ext(71), ext(72), ext(73), ext(75), ext(77), ext(79), ext(80), ext(81), ext(82),
        ext(83)}},
      {"{F1}{F2}{F3}{F4}{F5}{F6}{F7}{F8}{F9}{F10}",
       {ext(59), ext(60), ext(61), ext(62), ext(63), ext(64), ext(65), ext(66), ext(67),
        ext(68)}},
      {"{{}x{}}", {ch('{'), ch('x'), ch('}')}},
      {"}!", {ch('}'), ch('!')}},
      {"ab\r\ncd\n{En\nter}\n", {ch('a'), ch('b'), ch('c'), ch('d'), ch(13)}},
      {"{enter}{f10}", {ch(13), ext(68)}},
      {"caf\xC3\xA9", {ch('c'), ch('a'), ch('f'), ch(130)}},  // UTF-8 é
      {"\x82", {ch(130)}},  // a code page 437 byte as itself
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(keys_of(c.script), c.keys) << c.script;
}

TEST(KeyScript, WaitingMarker) {
  // The mark is a final exclamation mark after a key. Alone in braces it is the key itself,
  // unmarked, so it takes two to get a marked one.
  auto keys = parse_key_script("{Esc!}{x!}{!}{!!}{F3!}y");
  ASSERT_EQ(keys.size(), 6u);
  const std::pair<Key, bool> expected[] = {{ch(27), true}, {ch('x'), true}, {ch('!'), false},
                                           {ch('!'), true}, {ext(61), true}, {ch('y'), false}};
  for (size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(keys[i].key, expected[i].first) << i;
    EXPECT_EQ(keys[i].waiting, expected[i].second) << i;
  }
}

TEST(KeyScript, BadScripts) {
  // The last script is the euro sign in UTF-8, a character code page 437 does not have.
  for (const char* bad : {"{Foo}", "{F11}", "{Enter", "ab{", "{}", "{Ctrl+Q}", "{Esc!!}",
                          "\xE2\x82\xAC"}) {
    EXPECT_THROW(parse_key_script(bad), std::invalid_argument) << bad;
  }
  try {
    parse_key_script("ok{Entr}");
    FAIL();
  } catch (const std::invalid_argument& e) {
    // The message has to quote the unknown name, so that the mistake can be found in a long
    // script.
    EXPECT_NE(std::string(e.what()).find("Entr"), std::string::npos) << e.what();
  }
}

TEST(ScriptConsole, PollSeesOnlyKeysTypedAhead) {
  ScriptConsole console("a{b!}{c!}d");
  EXPECT_EQ(console.poll_key(), std::nullopt);  // "a" is not waiting yet ...
  EXPECT_EQ(console.keys_left(), 4u);           // ... and stays for the next read
  EXPECT_EQ(console.wait_key(), ch('a'));
  EXPECT_EQ(console.poll_key(), ch('b'));
  EXPECT_EQ(console.wait_key(), ch('c'));  // a waiting read takes marked keys too
  // The unmarked d now heads the script, so the poll finds nothing although a key is left.
  EXPECT_EQ(console.poll_key(), std::nullopt);
  EXPECT_EQ(console.wait_key(), ch('d'));
  EXPECT_EQ(console.poll_key(), std::nullopt);
  EXPECT_THROW(console.wait_key(), ScriptExhausted);
  // Asking again after the end throws again; the exhausted state stays.
  EXPECT_THROW(console.wait_key(), ScriptExhausted);
}

TEST(ScriptConsole, TimedWaitTakesTheNextKeyOrRunsOut) {
  using Clock = std::chrono::steady_clock;
  ScriptConsole console("x");
  auto start = Clock::now();
  EXPECT_EQ(console.wait_key_for(5000), ch('x'));  // at once, not after the time limit
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));

  start = Clock::now();
  // With the script used up, the wait lasts its full time, which the lower bound below checks.
  EXPECT_EQ(console.wait_key_for(60), std::nullopt);  // runs out, no ScriptExhausted
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(60));
  EXPECT_THROW(console.wait_key(), ScriptExhausted);
}

std::string read_all(const std::filesystem::path& p) {
  // Binary mode keeps the bytes as written. A file that is missing reads as an empty string, which
  // matches no dump.
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class ScreenDumpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp() writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/till-dump-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    path = (dir / "screen").string();
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // Row 1: a double top-left corner and line in yellow on blue, a face in blinking
  // red on light grey at column 80; row 25 column 80 holds code 0.
  static ScreenImage sample() {
    ScreenImage img;
    img.at(1, 1) = Cell{201, 14, 1};
    // A cell is character code, foreground, background. Blinking adds 16 to the foreground, so the
    // red 4 becomes 20 in the cell at column 80.
    img.at(1, 2) = Cell{205, 14, 1};
    img.at(1, 80) = Cell{2, 20, 7};
    img.at(2, 1) = Cell{'H', 31, 0};
    img.at(2, 2) = Cell{'i', 15, 1};
    img.at(25, 80) = Cell{0, 0, 7};
    img.cursor_row = 3;
    img.cursor_col = 14;
    img.cursor_visible = false;
    return img;
  }

  std::filesystem::path dir;
  std::string path;
};

TEST_F(ScreenDumpTest, ScreenTextAndAttributes) {
  std::string blank_row(80, ' ');
  std::string expected = "╔═" + std::string(77, ' ') + "☻\n" + "Hi" + std::string(78, ' ') +
                         "\n";
  // The code 0 in the last cell prints as a space, so row 25 looks as blank as the others.
  for (int r = 3; r <= 25; ++r) expected += blank_row + "\n";
  expected += "cursor 3,14 hidden\ntones 4\n";
  EXPECT_EQ(ScriptConsole::screen_text(sample(), 4), expected);

  std::string grey_row;
  for (int c = 0; c < 80; ++c) grey_row += "70";
  // Each cell takes two characters, foreground then background, with digits running on past 9 into
  // letters: 14 is E, 20 is K, 31 is V. Row 1 is two set cells, 77 untouched ones (154 characters)
  // and the blinking one, 80 in all.
  std::string attrs = "E1E1" + grey_row.substr(0, 154) + "K7\n" + "V0F1" +
                      grey_row.substr(0, 156) + "\n";
  for (int r = 3; r <= 24; ++r) attrs += grey_row + "\n";
  attrs += grey_row.substr(0, 158) + "07\n";
  EXPECT_EQ(ScriptConsole::attr_text(sample()), attrs);

  ScreenImage plain;
  std::string tail = ScriptConsole::screen_text(plain, 0);
  EXPECT_TRUE(tail.ends_with(blank_row + "\ncursor 1,1 visible\ntones 0\n")) << tail;
}

TEST_F(ScreenDumpTest, DumpBeforeEveryWaitingReadAndOnceAtFinish) {
  ScriptConsole console("{a!}b", path);
  ScreenImage first;
  first.at(1, 1).ch = 'A';
  console.present(first);
  EXPECT_EQ(console.poll_key(), ch('a'));
  EXPECT_FALSE(std::filesystem::exists(path)) << "a poll is not a waiting read";
  EXPECT_EQ(console.wait_key(), ch('b'));
  const std::string first_text = ScriptConsole::screen_text(first, 0);
  EXPECT_EQ(read_all(path), first_text);
  EXPECT_EQ(read_all(path + ".attr"), ScriptConsole::attr_text(first));

  ScreenImage second = first;
  second.at(1, 2).ch = 'B';
  console.present(second);
  console.tone(800, 220);
  // The script is empty by now, so this wait times out, yet it still counts as wait 2 in the log.
  // The tone before it raises the count in the dump to 1.
  EXPECT_EQ(console.wait_key_for(1), std::nullopt);  // a timed wait dumps too
  const std::string second_text = ScriptConsole::screen_text(second, 1);
  EXPECT_EQ(read_all(path), second_text);

  ScreenImage last = second;
  last.at(1, 3).ch = 'C';
  console.finish(last);
  // The second call must add nothing: the log below ends with wait 3.
  console.finish(last);
  const std::string last_text = ScriptConsole::screen_text(last, 1);
  EXPECT_EQ(read_all(path), last_text);
  // The screen file holds just the latest dump, while the log gathers them all in order under
  // numbered headings.
  EXPECT_EQ(read_all(path + ".log"), "--- wait 1 ---\n" + first_text + "--- wait 2 ---\n" +
                                         second_text + "--- wait 3 ---\n" + last_text);
}

TEST_F(ScreenDumpTest, ExhaustedScriptLeavesTheScreenItWaitedOn) {
  ScriptConsole console("", path);
  console.present(sample());
  // The dump is written before the script is found empty, so the screen that was waiting for a key
  // survives the exception.
  EXPECT_THROW(console.wait_key(), ScriptExhausted);
  EXPECT_EQ(read_all(path), ScriptConsole::screen_text(sample(), 0));
}

TEST_F(ScreenDumpTest, NoPathNoFilesAndAnUnwritablePathIsAnError) {
  ScriptConsole quiet("x");
  quiet.wait_key();
  quiet.finish(sample());
  EXPECT_TRUE(std::filesystem::is_empty(dir));

  ScriptConsole broken("x", (dir / "missing" / "screen").string());
  try {
    // A key is there to be read, but the dump comes first and its folder does not exist, so the
    // read throws with the path in its message.
    broken.wait_key();
    FAIL() << "a dump that cannot be written must not pass silently";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("missing/screen"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace till
