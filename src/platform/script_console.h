// The headless console: keys typed from a key script, the screen dumped as text.
//
// Script syntax: characters are typed in order, line ends are ignored; named keys in
// braces: {Enter} {Tab} {Esc} {Bksp} {Ctrl+Bksp} {Ctrl+Z} {Up} {Down} {Left} {Right}
// {Home} {End} {PgUp} {PgDn} {Ins} {Del} {F1} ... {F10}; "{{}" is a literal "{". A key
// written with "!" before the closing brace ({Esc!}, {x!}) is already waiting at the next
// non-blocking poll; other keys are seen only by waiting reads.
//
// Dump (when a dump path is set): before every waiting read and at finish(), the path is
// rewritten with 25 rows of 80 Unicode characters, a line "cursor ROW,COL visible" (or
// "hidden") and a line "tones N"; path.attr gets 25 lines of 160 characters (foreground
// as one digit of 0-9A-V, background 0-7, per cell); every dump is appended to path.log
// after a line "--- wait N ---".
#pragma once

#include <string>
#include <vector>

#include "platform/console.h"

namespace till {

struct ScriptKey {
  Key key;
  bool waiting = false;  // written with "!": seen by polls
};

// Parses a key script; an unknown name in braces throws std::invalid_argument naming it.
std::vector<ScriptKey> parse_key_script(const std::string& script);

// Writes one dump of `image`: `path` and `path`.attr rewritten, the screen text appended
// to `path`.log after the line "--- wait `wait_number` ---". Throws std::runtime_error
// naming the file when one cannot be written. Shared with the terminal console, which
// dumps the same way when TILL_SCREEN is set.
void write_screen_dump(const std::string& path, const ScreenImage& image, int tones,
                       int wait_number);

class ScriptConsole : public Console {
 public:
  // dump_path empty: no dumps.
  ScriptConsole(std::vector<ScriptKey> keys, std::string dump_path);
  ScriptConsole(const std::string& script, std::string dump_path = {})
      : ScriptConsole(parse_key_script(script), std::move(dump_path)) {}

  void present(const ScreenImage& image) override;
  Key wait_key() override;
  std::optional<Key> wait_key_for(int ms) override;
  std::optional<Key> poll_key() override;
  void tone(int frequency_hz, int duration_ms) override;
  void finish(const ScreenImage& image) override;

  int tones() const { return tones_; }
  size_t keys_left() const { return keys_.size() - next_; }
  const ScreenImage& last_image() const { return image_; }

  // The dump text of an image as written to the dump file (also used by tests).
  static std::string screen_text(const ScreenImage& image, int tones);
  static std::string attr_text(const ScreenImage& image);

 private:
  void dump();
  std::vector<ScriptKey> keys_;
  size_t next_ = 0;
  std::string dump_path_;
  ScreenImage image_;
  int tones_ = 0;
  int waits_ = 0;
  bool finished_ = false;
};

}  // namespace till
