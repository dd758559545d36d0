// The terminal console: paints the 80x25 cell model on a real terminal through
// ncursesw and turns the terminal's keys into the PC key codes of console.h.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "platform/console.h"

struct screen;  // ncurses' SCREEN, kept out of this header with the rest of curses

namespace till {

// One key as curses reports it (`function_key`: get_wch said KEY_CODE_YES) turned into
// a key press; nullopt for what the programs have no use for (a resize, a character
// without a code page 437 form, function keys past F10).
//
// Backspace: xterm, tmux and the Linux console send DEL (127) for Backspace and BS (8)
// for Ctrl+Backspace, and terminfo's kbs usually names DEL, which curses reports as
// KEY_BACKSPACE. So KEY_BACKSPACE and 127 are Backspace (8) and a bare 8 is
// Ctrl+Backspace (127). On a terminal whose Backspace sends BS, curses reports that as
// KEY_BACKSPACE too and Ctrl+Backspace cannot be told apart; the programs treat both
// keys alike, so nothing is lost.
std::optional<Key> key_from_curses(bool function_key, uint32_t code);

// The picture follows the terminal: when it is made smaller than 80x25 a message says
// so and keys are dropped; as soon as it is large enough again the whole picture is
// painted anew, as it is on Ctrl+L.
class NcursesConsole : public Console {
 public:
  // Takes over the terminal on standard input and output (raw keys: Ctrl+Z and Ctrl+C
  // arrive as 26 and 3). Throws std::runtime_error, with the terminal restored, when
  // there is no usable terminal or when it is smaller than 80x25.
  NcursesConsole();
  ~NcursesConsole() override;
  NcursesConsole(const NcursesConsole&) = delete;
  NcursesConsole& operator=(const NcursesConsole&) = delete;

  void present(const ScreenImage& image) override;
  Key wait_key() override;
  std::optional<Key> wait_key_for(int ms) override;
  std::optional<Key> poll_key() override;
  void tone(int frequency_hz, int duration_ms) override;
  void finish(const ScreenImage& image) override;
  void suspend() override;
  void resume() override;
  void invalidate() override;

 private:
  // The next key within `timeout_ms` (-1: no limit); nullopt when the time ran out.
  std::optional<Key> read_key(int timeout_ms);
  void paint_cell(int row, int col, const Cell& cell);
  // Clears the terminal and paints the last picture whole, or says the terminal is too
  // small while it is.
  void repaint();
  void show_size_message();
  short colour_pair(int fg, int bg);
  void restore();

  ::screen* screen_ = nullptr;
  bool active_ = false;
  // Handed over to another program (suspend), until resume.
  bool suspended_ = false;
  int colours_ = 0;  // colours the terminal has; 0 without colour support
  int colour_pairs_ = 0;
  std::array<short, 16 * 8> pairs_{};  // terminal fg x bg -> pair, 0 until first used
  short next_pair_ = 1;
  std::optional<ScreenImage> painted_;  // what the terminal shows now
  std::optional<ScreenImage> shown_;    // the last picture asked for
  bool too_small_ = false;              // smaller than 80x25 since the last resize
  int cursor_visibility_ = -1;
};

}  // namespace till
