// The text console seam: an 80x25 cell model that is the truth, and the keyboard.
// The real back end paints the model on a terminal; the headless one replays a key
// script and dumps the screen (TILL_KEYS, TILL_SCREEN).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace till {

constexpr int kRows = 25;
constexpr int kCols = 80;

// One screen cell: a code page 437 character, foreground 0-31 (16 added = blink)
// and background 0-7.
struct Cell {
  uint8_t ch = ' ';
  uint8_t fg = 7;
  uint8_t bg = 0;
  bool operator==(const Cell&) const = default;
};

struct ScreenImage {
  std::array<Cell, kRows * kCols> cells{};
  int cursor_row = 1;  // 1-25
  int cursor_col = 1;  // 1-80
  bool cursor_visible = true;
  int cursor_shape_start = 7;  // first scan line of the cursor block

  Cell& at(int row, int col) { return cells[(row - 1) * kCols + (col - 1)]; }
  const Cell& at(int row, int col) const { return cells[(row - 1) * kCols + (col - 1)]; }
};

// One key press: a character code (0-255: Enter 13, Tab 9, Esc 27, Backspace 8,
// Ctrl+Backspace 127, Ctrl+Z 26, printable characters as code page 437 codes), or an
// extended key with its PC second code (F1 59 ... F10 68, Home 71, Up 72, PgUp 73,
// Left 75, Right 77, End 79, Down 80, PgDn 81, Ins 82, Del 83).
struct Key {
  bool extended = false;
  int code = 0;
  bool operator==(const Key&) const = default;
};

namespace keys {
constexpr int kF1 = 59, kF10 = 68, kHome = 71, kUp = 72, kPgUp = 73, kLeft = 75, kRight = 77,
              kEnd = 79, kDown = 80, kPgDn = 81, kIns = 82, kDel = 83;
}  // namespace keys

// Thrown by a headless console when its key script is used up and the program waits
// for a key without a time limit. main() catches it and exits with status 3 (the
// final screen dump has been written by then).
struct ScriptExhausted {};

class Console {
 public:
  virtual ~Console() = default;

  // Makes the terminal show `image`. Only what changed since the last call needs
  // painting. Cheap to call often.
  virtual void present(const ScreenImage& image) = 0;

  // Waits for the next key. Headless: writes the screen dump of the last presented
  // image first; when the script is used up throws ScriptExhausted.
  virtual Key wait_key() = 0;

  // Waits at most `ms` milliseconds for a key; nullopt when none came. Headless: the
  // next script key when there is one, otherwise a real sleep of `ms` and nullopt.
  virtual std::optional<Key> wait_key_for(int ms) = 0;

  // A key that is already waiting, without waiting; nullopt when none.
  // Headless: only a script key marked with "!" is seen here.
  virtual std::optional<Key> poll_key() = 0;

  // Sounds the error tone (the terminal bell); the headless console counts tones.
  virtual void tone(int frequency_hz, int duration_ms) = 0;

  // The program ends: the last screen dump (headless) and the terminal restored.
  // Safe to call more than once.
  virtual void finish(const ScreenImage& image) = 0;

  // Another program (the card client) is about to use the terminal: it is handed over in
  // its ordinary state (echo, line editing, Ctrl+C to interrupt that program), while this
  // program keeps what it needs to take it back. Headless: nothing.
  virtual void suspend() {}
  // Takes the terminal back after suspend(). Headless: nothing.
  virtual void resume() {}
  // Someone else has written on the terminal: the next present() paints every cell, not
  // only those that changed since the last one. Headless: nothing.
  virtual void invalidate() {}
};

// The console the environment asks for: headless when TILL_KEYS names a key script,
// otherwise the terminal. TILL_SCREEN adds the screen dumps to either. Throws
// std::runtime_error with a message for the user when the terminal cannot be used
// (for example when it is smaller than 80x25).
std::unique_ptr<Console> make_console_from_environment();

// True when standard error goes to a terminal, where a line that says how far a long job
// has got can be kept up to date in place.
bool standard_error_is_terminal();

// Code page 437 to Unicode for all 256 codes (2 a face, 17 a left triangle, 24 an up
// arrow, 176-223 shades, blocks and box pieces ...).
char32_t cp437_to_unicode(uint8_t code);
// The reverse, for keys typed as Unicode characters; nullopt when there is none.
std::optional<uint8_t> unicode_to_cp437(char32_t ch);
// A code page 437 text as UTF-8.
std::string cp437_to_utf8(const std::string& text);
// The character of the UTF-8 sequence at `text[i]`, moving `i` past it; nullopt (and `i`
// one byte on) where the bytes are not UTF-8: a stray or missing continuation byte, an
// overlong form, a surrogate, a code past U+10FFFF, a sequence cut off by the end.
std::optional<char32_t> next_utf8(std::string_view text, size_t& i);

}  // namespace till
