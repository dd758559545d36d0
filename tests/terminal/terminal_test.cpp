// The terminal console on a real terminal: termbox runs in a detached tmux session,
// keys are sent with send-keys and the pane is read back with capture-pane. Each test
// has its own tmux server (a private socket), so tests may run side by side.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/tmux_session.h"

namespace {

namespace fs = std::filesystem;
using till::testing::lines_of;
using till::testing::TmuxSession;

std::string rtrim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// The shell command of a pane: termbox on the given terminal type (`how` may send it
// to the background), then its exit status and `then`; the pane stays open to be read.
std::string termbox_command(const std::string& term, const std::string& how = "",
                            const std::string& then = "") {
  return "env -u TILL_KEYS -u TILL_SCREEN TERM=" + term + " LC_ALL=C.UTF-8 \"" +
         std::string(TILL_BIN_DIR) + "/termbox\"" + how + "; echo \"[exit $?]\"; " + then +
         "sleep 600";
}

// The picture of termbox is up (its double frame is the first thing on row 2).
bool drawn(const std::string& pane) {
  const std::vector<std::string> rows = lines_of(pane);
  return rows.size() > 14 && rows[1].find("╔") != std::string::npos &&
         rows[13].rfind("Keys:", 0) == 0;
}

// The look of a cell as the SGR codes of capture-pane -e leave it.
struct Style {
  int fg = -1;  // a terminal colour number, -1 the default
  int bg = -1;
  bool bold = false;
  bool blink = false;
};

// Reads capture-pane -e output into rows of cells. tmux writes only the changes from
// one cell to the next, carried over line ends, so the codes are followed from the top.
std::vector<std::vector<Style>> styles_of(const std::string& text) {
  std::vector<std::vector<Style>> rows(1);
  Style st;
  for (size_t i = 0; i < text.size();) {
    unsigned char b = text[i];
    if (b == 0x1B && i + 1 < text.size() && text[i + 1] == '[') {
      size_t end = text.find_first_of("ABCDEFGHJKmsu", i + 2);
      if (end == std::string::npos) break;
      if (text[end] == 'm') {
        std::vector<int> p;
        std::stringstream ps(text.substr(i + 2, end - i - 2));
        std::string item;
        while (std::getline(ps, item, ';')) p.push_back(item.empty() ? 0 : std::stoi(item));
        if (p.empty()) p.push_back(0);
        for (size_t k = 0; k < p.size(); ++k) {
          int v = p[k];
          if (v == 0) st = Style{};
          else if (v == 1) st.bold = true;
          else if (v == 22) st.bold = false;
          else if (v == 5) st.blink = true;
          else if (v == 25) st.blink = false;
          else if (v >= 30 && v <= 37) st.fg = v - 30;
          else if (v == 39) st.fg = -1;
          else if (v >= 40 && v <= 47) st.bg = v - 40;
          else if (v == 49) st.bg = -1;
          else if (v >= 90 && v <= 97) st.fg = v - 90 + 8;
          else if (v >= 100 && v <= 107) st.bg = v - 100 + 8;
          else if ((v == 38 || v == 48) && k + 2 < p.size() && p[k + 1] == 5) {
            (v == 38 ? st.fg : st.bg) = p[k + 2];
            k += 2;
          }
        }
      }
      i = end + 1;
    } else if (b == '\n') {
      rows.emplace_back();
      ++i;
    } else {
      rows.back().push_back(st);
      i += b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
    }
  }
  return rows;
}

class TerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TILL_SKIP_WITHOUT_TMUX();
  }
  // The style of cell (row, col), both from 1.
  static Style style_at(const std::vector<std::vector<Style>>& s, int row, int col) {
    if (size_t(row) > s.size() || size_t(col) > s[size_t(row - 1)].size()) return Style{};
    return s[size_t(row - 1)][size_t(col - 1)];
  }
};

TEST_F(TerminalTest, DrawsBoxPiecesShadesAndTheEnterGlyph) {
  TmuxSession tmux(termbox_command("screen"));
  ASSERT_TRUE(tmux.wait_until(drawn)) << tmux.capture();
  auto rows = tmux.rows();
  const std::string pad(9, ' ');
  EXPECT_EQ(rtrim(rows[1]), pad + "╔" + repeat("═", 59) + "╗");
  EXPECT_EQ(rtrim(rows[2]), pad + "║ TERMINAL CHECK" + std::string(44, ' ') + "║");
  EXPECT_EQ(rtrim(rows[4]),
            pad + "║  ┌" + repeat("─", 24) + "┐   ░▒▓█" + std::string(24, ' ') + "║");
  EXPECT_EQ(rtrim(rows[5]), pad + "║  │" + std::string(24, ' ') + "│" +
                                std::string(31, ' ') + "║");
  EXPECT_EQ(rtrim(rows[8]), pad + "║  └" + repeat("─", 24) + "┘   ◄─┘ twice to end" +
                                std::string(12, ' ') + "║");
  EXPECT_EQ(rtrim(rows[11]), pad + "╚" + repeat("═", 59) + "╝");
}

// Yellow is PC 14: brown (ANSI 3) made bright; blue is PC 1, ANSI 4; red PC 4, ANSI 1;
// light grey PC 7, ANSI 7.
TEST_F(TerminalTest, ColoursOnAnEightColourTerminal) {
  TmuxSession tmux(termbox_command("screen"));
  ASSERT_TRUE(tmux.wait_until(drawn)) << tmux.capture();
  auto s = styles_of(tmux.capture("-e"));
  Style frame = style_at(s, 2, 10);  // the bright half by bold
  EXPECT_EQ(frame.fg, 3);
  EXPECT_TRUE(frame.bold);
  EXPECT_EQ(frame.bg, 4);
  Style title = style_at(s, 3, 12);  // white, PC 15
  EXPECT_EQ(title.fg, 7);
  EXPECT_TRUE(title.bold);
  Style blink = style_at(s, 7, 42);  // PC 20: red, blinking
  EXPECT_EQ(blink.fg, 1);
  EXPECT_TRUE(blink.blink);
  EXPECT_FALSE(blink.bold);
  EXPECT_EQ(blink.bg, 4);
  Style panel = style_at(s, 7, 15);  // black on light grey
  EXPECT_EQ(panel.fg, 0);
  EXPECT_EQ(panel.bg, 7);
  EXPECT_FALSE(panel.bold);
  EXPECT_FALSE(panel.blink);
}

TEST_F(TerminalTest, ColoursOnASixteenColourTerminal) {
  TmuxSession tmux(termbox_command("tmux-256color"));
  ASSERT_TRUE(tmux.wait_until(drawn)) << tmux.capture();
  auto s = styles_of(tmux.capture("-e"));
  Style frame = style_at(s, 2, 10);  // bright yellow as a colour of its own
  EXPECT_EQ(frame.fg, 11);
  EXPECT_FALSE(frame.bold);
  EXPECT_EQ(frame.bg, 4);
  EXPECT_EQ(style_at(s, 3, 12).fg, 15);
  Style blink = style_at(s, 7, 42);
  EXPECT_EQ(blink.fg, 1);
  EXPECT_TRUE(blink.blink);
  Style shade = style_at(s, 5, 42);
  EXPECT_EQ(shade.fg, 7);
  EXPECT_EQ(shade.bg, 4);
}

TEST_F(TerminalTest, KeysArriveWithTheirPcCodes) {
  TmuxSession tmux(termbox_command("screen"));
  ASSERT_TRUE(tmux.wait_until(drawn)) << tmux.capture();
  struct Case {
    const char* send;  // send-keys arguments
    const char* shown;
  };
  const Case cases[] = {
      {"F1", "X:59"},     {"F10", "X:68"},   {"Up", "X:72"},   {"Down", "X:80"},
      {"Left", "X:75"},   {"Right", "X:77"}, {"Home", "X:71"}, {"End", "X:79"},
      {"PPage", "X:73"},  {"NPage", "X:81"}, {"IC", "X:82"},   {"DC", "X:83"},
      {"Escape", "K:27"}, {"C-z", "K:26"},   {"C-c", "K:3"},   {"BSpace", "K:8"},
      {"Tab", "K:9"},     {"A", "K:65"},     {"a", "K:97"},    {"-l é", "K:130"},
      {"Enter", "K:13"},
  };
  int n = 0;
  for (const Case& c : cases) {
    tmux.send(c.send);
    const std::string want = "Key " + std::to_string(++n) + ": " + c.shown;
    EXPECT_TRUE(tmux.wait_until([&](const std::string& pane) {
      const std::vector<std::string> rows = lines_of(pane);
      return rows.size() > 14 && rtrim(rows[14]) == want;
    })) << c.send << ": wanted \"" << want << "\", row 15 is \"" << tmux.rows()[14] << "\"";
  }
  tmux.send("Enter");  // the second Enter in a row ends termbox
  EXPECT_TRUE(tmux.wait_for("[exit 0]")) << tmux.capture();
}

TEST_F(TerminalTest, TooSmallATerminalIsRefused) {
  TmuxSession tmux(termbox_command("screen"), 60, 20);
  ASSERT_TRUE(tmux.wait_for("[exit 1]")) << tmux.capture();
  EXPECT_NE(tmux.capture("-J").find("This program needs a terminal of at least 80 columns "
                                    "and 25 rows; this one has 60x20."),
            std::string::npos)
      << tmux.capture("-J");
}

TEST_F(TerminalTest, TerminationRestoresTheTerminal) {
  for (int sig : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE("signal " + std::to_string(sig));
    char tmpl[] = "/tmp/till-term-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const fs::path pid_file = fs::path(tmpl) / "pid";
    // In the background, so that the shell lives on to show the line settings
    // afterwards; with the terminal as its input, which a background job would
    // otherwise not get.
    TmuxSession tmux(termbox_command("screen",
                                     " </dev/tty & p=$!; echo $p >" + pid_file.string() +
                                         "; wait $p",
                                     "stty -a; "));
    ASSERT_TRUE(tmux.wait_until(drawn)) << tmux.capture();
    pid_t pid = 0;
    std::ifstream(pid_file) >> pid;
    fs::remove_all(tmpl);
    ASSERT_GT(pid, 0);
    ASSERT_EQ(kill(pid, sig), 0);
    // Died of the signal itself, as the shell reports it.
    ASSERT_TRUE(tmux.wait_for("[exit " + std::to_string(128 + sig) + "]"))
        << tmux.capture();
    ASSERT_TRUE(tmux.wait_for("speed")) << tmux.capture();
    // Raw mode undone: line editing, echo and the control characters are back.
    std::string settings = " " + tmux.capture("-J") + " ";
    for (char& c : settings) {
      if (c == '\n') c = ' ';
    }
    for (const char* flag : {" icanon ", " echo ", " isig ", " icrnl "}) {
      EXPECT_NE(settings.find(flag), std::string::npos) << flag << "\n" << settings;
    }
  }
}

}  // namespace
