// The terminal console. The cell model is the truth; this file only paints what changed
// since the last picture and decodes keys. Curses is confined to this file.

#include "platform/console_ncurses.h"

#include <langinfo.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <stdexcept>
#include <string>

// Last: curses defines macros (timeout, move, refresh ...) that must not reach the
// standard headers.
#include <curses.h>

namespace till {
namespace {

// The one piece of process-wide state: a signal handler can reach nothing else. It
// says whether a terminal is taken over, so that a SIGTERM or SIGHUP leaves the user's
// terminal usable rather than raw and without echo.
std::atomic<bool> g_terminal_taken{false};

constexpr int kRestoredSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
struct sigaction g_previous[sizeof kRestoredSignals / sizeof kRestoredSignals[0]];

extern "C" void restore_terminal_and_die(int sig) {
  if (g_terminal_taken.exchange(false)) endwin();
  // Die of the same signal, so that whoever waits for us sees why. The handler was
  // installed to reset itself and not to block the signal, so this raise is final.
  std::raise(sig);
  _exit(128 + sig);
}

void install_signal_handlers() {
  struct sigaction sa {};
  sa.sa_handler = restore_terminal_and_die;
  sa.sa_flags = SA_RESETHAND | SA_NODEFER;
  sigemptyset(&sa.sa_mask);
  for (size_t i = 0; i < std::size(kRestoredSignals); ++i) {
    sigaction(kRestoredSignals[i], &sa, &g_previous[i]);
  }
}

// While the terminal is handed over to another program, Ctrl+C and Ctrl+\ are that
// program's keys, but the terminal sends their signals to the whole foreground group,
// this program included, which must live on to take the terminal back (a card the
// client has charged is still to be printed and posted). So they are caught by a
// handler that does nothing; not ignored, since an ignored signal would stay ignored in
// the program started, where a caught one is reset by the exec.
extern "C" void let_signal_pass(int) {}

void hand_over_interrupts(bool handed_over) {
  struct sigaction sa {};
  sa.sa_handler = handed_over ? let_signal_pass : restore_terminal_and_die;
  sa.sa_flags = handed_over ? SA_RESTART : SA_RESETHAND | SA_NODEFER;
  sigemptyset(&sa.sa_mask);
  for (int sig : {SIGINT, SIGQUIT}) sigaction(sig, &sa, nullptr);
}

void remove_signal_handlers() {
  for (size_t i = 0; i < std::size(kRestoredSignals); ++i) {
    sigaction(kRestoredSignals[i], &g_previous[i], nullptr);
  }
}

// PC colour numbers in the order of the PC palette (blue is 1, red 4) to the ANSI order
// (red is 1, blue 4).
constexpr short kAnsiOfPc[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// Box pieces and arrows need a UTF-8 terminal. A session without any locale set comes
// up as plain ASCII although every terminal of a modern system speaks UTF-8, so in that
// one case UTF-8 is assumed; a locale with another character set is respected.
void choose_locale() {
  std::setlocale(LC_ALL, "");
  const char* codeset = nl_langinfo(CODESET);
  if (codeset != nullptr && std::strcmp(codeset, "ANSI_X3.4-1968") == 0) {
    if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) std::setlocale(LC_CTYPE, "C.utf8");
  }
}

// Ctrl+L: repaint the whole picture, as in most full-screen programs. No screen of the
// suite takes it as a key.
constexpr wint_t kRepaintKey = 12;

}  // namespace

std::optional<Key> key_from_curses(bool function_key, uint32_t code) {
  if (function_key) {
    const int k = int(code);
    if (k >= KEY_F(1) && k <= KEY_F(10)) return Key{true, keys::kF1 + (k - KEY_F(1))};
    switch (k) {
      case KEY_HOME:
      case KEY_A1:
      case KEY_FIND:
        return Key{true, keys::kHome};
      case KEY_UP:
        return Key{true, keys::kUp};
      case KEY_PPAGE:
      case KEY_A3:
        return Key{true, keys::kPgUp};
      case KEY_LEFT:
        return Key{true, keys::kLeft};
      case KEY_RIGHT:
        return Key{true, keys::kRight};
      case KEY_END:
      case KEY_C1:
      case KEY_SELECT:
        return Key{true, keys::kEnd};
      case KEY_DOWN:
        return Key{true, keys::kDown};
      case KEY_NPAGE:
      case KEY_C3:
        return Key{true, keys::kPgDn};
      case KEY_IC:
        return Key{true, keys::kIns};
      case KEY_DC:
        return Key{true, keys::kDel};
      case KEY_BTAB:
        return Key{true, 15};  // Shift+Tab, as the PC reported it
      case KEY_BACKSPACE:
        return Key{false, 8};
      case KEY_ENTER:
        return Key{false, 13};
      default:
        return std::nullopt;  // KEY_RESIZE, F11 and up, mouse ...
    }
  }
  if (code == 127) return Key{false, 8};
  if (code == 8) return Key{false, 127};
  auto cp = unicode_to_cp437(char32_t(code));
  if (!cp) return std::nullopt;
  return Key{false, *cp};
}

NcursesConsole::NcursesConsole() {
  choose_locale();
  // newterm, unlike initscr, reports a missing or unknown terminal instead of exiting.
  screen_ = newterm(nullptr, stdout, stdin);
  if (screen_ == nullptr) {
    const char* term = std::getenv("TERM");
    throw std::runtime_error(std::string("This program needs a terminal; TERM=") +
                             (term ? term : "(unset)") + " cannot be used.");
  }
  set_term(screen_);
  active_ = true;
  g_terminal_taken = true;
  install_signal_handlers();

  if (COLS < kCols || LINES < kRows) {
    std::string size = std::to_string(COLS) + "x" + std::to_string(LINES);
    restore();
    throw std::runtime_error(
        "This program needs a terminal of at least 80 columns and 25 rows; this one has " + size +
        ".");
  }

  // Raw, not cbreak: Ctrl+Z, Ctrl+C and Ctrl+S are keys of the programs, not signals
  // or flow control.
  raw();
  noecho();
  nonl();  // Enter arrives as 13
  keypad(stdscr, TRUE);
  // Esc alone is a key the programs wait for; a quarter second of doubt whether an
  // escape sequence follows would make every Esc feel sluggish.
  set_escdelay(25);
  scrollok(stdscr, FALSE);
  if (has_colors() && start_color() == OK) {
    colours_ = COLORS;
    colour_pairs_ = COLOR_PAIRS;
  }
}

NcursesConsole::~NcursesConsole() {
  restore();
}

void NcursesConsole::restore() {
  if (!active_) return;
  active_ = false;
  g_terminal_taken = false;
  // Handed over, the terminal is in its ordinary state already.
  if (!suspended_) endwin();
  suspended_ = false;
  remove_signal_handlers();
  delscreen(screen_);
  screen_ = nullptr;
}

short NcursesConsole::colour_pair(int fg, int bg) {
  short& pair = pairs_[size_t(fg * 8 + bg)];
  // Pairs are made on first use: an 8-colour terminal has only 63 to give.
  if (pair == 0 && next_pair_ < colour_pairs_) {
    if (init_pair(next_pair_, short(fg), short(bg)) == OK) pair = next_pair_++;
  }
  return pair;  // 0, the terminal's default, when none was left
}

void NcursesConsole::paint_cell(int row, int col, const Cell& cell) {
  const int base = cell.fg & 15;
  const bool bright = base >= 8;
  attr_t attrs = (cell.fg & 16) ? A_BLINK : A_NORMAL;
  short pair = 0;
  if (colours_ >= 8) {
    short fg = kAnsiOfPc[base & 7];
    if (bright) {
      if (colours_ >= 16) {
        fg = short(fg + 8);
      } else {
        attrs |= A_BOLD;  // the classic way to get the bright half on 8 colours
      }
    }
    pair = colour_pair(fg, kAnsiOfPc[cell.bg & 7]);
  } else {
    // No colours: keep at least light panels and bright text apart from the rest.
    if (bright) attrs |= A_BOLD;
    if ((cell.bg & 7) != 0) attrs |= A_REVERSE;
  }
  wchar_t text[2] = {wchar_t(cp437_to_unicode(cell.ch)), L'\0'};
  cchar_t cc;
  setcchar(&cc, text, attrs, pair, nullptr);
  // add_wchnstr neither moves the cursor nor wraps, so the last cell of row 25 is
  // painted without scrolling the terminal.
  mvadd_wchnstr(row - 1, col - 1, &cc, 1);
}

void NcursesConsole::present(const ScreenImage& image) {
  shown_ = image;
  // Handed over, painting would take the terminal back from the other program; the
  // picture is painted whole once it is resumed. Too small, the message stays up until
  // the terminal is large enough again.
  if (!active_ || suspended_ || too_small_) return;
  for (int r = 1; r <= kRows; ++r) {
    for (int c = 1; c <= kCols; ++c) {
      const Cell& cell = image.at(r, c);
      if (painted_ && painted_->at(r, c) == cell) continue;
      paint_cell(r, c, cell);
    }
  }
  painted_ = image;
  int visibility = image.cursor_visible ? 1 : 0;
  if (visibility != cursor_visibility_) {
    curs_set(visibility);  // ERR on terminals that cannot hide it; nothing to do then
    cursor_visibility_ = visibility;
  }
  int row = std::clamp(image.cursor_row, 1, kRows);
  int col = std::clamp(image.cursor_col, 1, kCols);
  move(row - 1, col - 1);
  refresh();
}

void NcursesConsole::repaint() {
  too_small_ = COLS < kCols || LINES < kRows;
  // Whatever the terminal shows now (a picture cut off by a smaller window, another
  // program's output) is cleared and every cell sent again.
  erase();
  clearok(curscr, TRUE);
  painted_.reset();
  cursor_visibility_ = -1;
  if (too_small_) {
    show_size_message();
  } else if (shown_) {
    present(*shown_);
  } else {
    refresh();
  }
}

void NcursesConsole::show_size_message() {
  const std::string text =
      "This program needs a terminal of at least 80 columns and 25 rows; "
      "this one has " +
      std::to_string(COLS) + "x" + std::to_string(LINES) + ". Make it larger to go on.";
  // Word-wrapped to the width there is, from the top left, in the terminal's own colours.
  attrset(A_NORMAL);
  int row = 0;
  size_t at = 0;
  const size_t width = size_t(std::max(COLS, 1));
  while (at < text.size() && row < LINES) {
    size_t take = std::min(width, text.size() - at);
    if (at + take < text.size()) {
      const size_t blank = text.rfind(' ', at + take);
      if (blank != std::string::npos && blank > at) take = blank - at;
    }
    mvaddnstr(row++, 0, text.c_str() + at, int(take));
    at += take;
    while (at < text.size() && text[at] == ' ') ++at;
  }
  curs_set(0);
  refresh();
}

std::optional<Key> NcursesConsole::read_key(int timeout_ms) {
  if (!active_) return std::nullopt;
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(timeout_ms, 0));
  for (;;) {
    int wait = -1;
    if (timeout_ms >= 0) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      wait = int(std::max<long long>(left.count(), 0));
    }
    timeout(wait);
    wint_t ch = 0;
    int status = get_wch(&ch);
    if (status == ERR) {
      if (timeout_ms >= 0) return std::nullopt;  // the time ran out
      // A blocking read fails when it was interrupted or when the terminal is gone;
      // in the second case waiting on would spin forever.
      struct pollfd pfd {
        STDIN_FILENO, POLLIN, 0
      };
      if (::poll(&pfd, 1, 0) > 0 && (pfd.revents & (POLLHUP | POLLERR | POLLNVAL))) {
        throw std::runtime_error("The terminal has gone away.");
      }
      continue;
    }
    const bool function_key = status == KEY_CODE_YES;
    if ((function_key && ch == KEY_RESIZE) || (!function_key && ch == kRepaintKey)) {
      // The terminal changed size (or the user asks for a clean picture with Ctrl+L):
      // the whole picture again, or the message while it is too small.
      repaint();
    } else if (too_small_) {
      // Keys typed at a picture that cannot be seen are dropped.
    } else if (auto key = key_from_curses(function_key, uint32_t(ch))) {
      return key;
    }
    // Keys without a PC code are passed over; keep waiting out the rest.
    if (timeout_ms >= 0 && Clock::now() >= deadline) return std::nullopt;
  }
}

Key NcursesConsole::wait_key() {
  if (!active_) throw std::runtime_error("The terminal has been given back.");
  return *read_key(-1);
}

std::optional<Key> NcursesConsole::wait_key_for(int ms) {
  return read_key(std::max(ms, 0));
}

std::optional<Key> NcursesConsole::poll_key() {
  return read_key(0);
}

void NcursesConsole::tone(int, int) {
  // A terminal has one bell, without pitch or length.
  if (active_) beep();
}

void NcursesConsole::suspend() {
  if (!active_ || suspended_) return;
  // The program's modes (raw, no echo, keypad) are kept for resume(); endwin gives the
  // terminal back as the shell had it, the cursor below the picture.
  def_prog_mode();
  endwin();
  suspended_ = true;
  // A signal that ends this program now must not undo the other program's terminal.
  g_terminal_taken = false;
  hand_over_interrupts(true);
}

void NcursesConsole::resume() {
  if (!active_ || !suspended_) return;
  hand_over_interrupts(false);
  reset_prog_mode();
  suspended_ = false;
  g_terminal_taken = true;
  // Back in curses' own mode (the alternate screen, the keypad's codes); what the
  // terminal shows is repainted from what curses last painted.
  refresh();
}

void NcursesConsole::invalidate() {
  if (!active_) return;
  too_small_ = COLS < kCols || LINES < kRows;
  // Curses believes the terminal shows what it last sent; clearok makes its next
  // refresh clear the terminal and send every cell. Forgetting the painted picture makes
  // present() hand every cell to curses again, and the cursor's visibility is sent anew
  // as well, since the other program may have left the cursor either way.
  clearok(curscr, TRUE);
  painted_.reset();
  cursor_visibility_ = -1;
}

void NcursesConsole::finish(const ScreenImage& image) {
  present(image);
  restore();
}

}  // namespace till
