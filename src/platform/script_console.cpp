// The headless console: key scripts parsed into key presses, and the screen dump that
// flow tests read back.

#include "platform/script_console.h"

#include <fcntl.h>
#include <unistd.h>

#include <strings.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace till {
namespace {

struct NamedKey {
  const char* name;
  Key key;
};

constexpr NamedKey kNamedKeys[] = {
    {"Enter", {false, 13}},        {"Tab", {false, 9}},          {"Esc", {false, 27}},
    {"Bksp", {false, 8}},          {"Ctrl+Bksp", {false, 127}},  {"Ctrl+Z", {false, 26}},
    {"Up", {true, keys::kUp}},     {"Down", {true, keys::kDown}}, {"Left", {true, keys::kLeft}},
    {"Right", {true, keys::kRight}}, {"Home", {true, keys::kHome}}, {"End", {true, keys::kEnd}},
    {"PgUp", {true, keys::kPgUp}}, {"PgDn", {true, keys::kPgDn}}, {"Ins", {true, keys::kIns}},
    {"Del", {true, keys::kDel}},   {"F1", {true, 59}},           {"F2", {true, 60}},
    {"F3", {true, 61}},            {"F4", {true, 62}},           {"F5", {true, 63}},
    {"F6", {true, 64}},            {"F7", {true, 65}},           {"F8", {true, 66}},
    {"F9", {true, 67}},            {"F10", {true, 68}},
};

// One character of the script at `i`, advancing `i`. Scripts are normally ASCII; a
// UTF-8 sequence is typed as its code page 437 character, so that a script can type
// "é" as a terminal would. Bytes that are not valid UTF-8 are taken as code page 437
// codes themselves.
Key next_character(const std::string& s, size_t& i) {
  const size_t start = i;
  if (static_cast<unsigned char>(s[i]) >= 0x80) {
    if (const std::optional<char32_t> c = next_utf8(s, i)) {
      auto code = unicode_to_cp437(*c);
      if (!code) {
        throw std::invalid_argument("key script: no code page 437 character for \"" +
                                    s.substr(start, i - start) + "\"");
      }
      return Key{false, *code};
    }
    i = start;
  }
  ++i;
  return Key{false, static_cast<unsigned char>(s[start])};
}

// The key named between braces, "!" already removed.
Key named_key(const std::string& name) {
  if (name.size() == 1) return Key{false, static_cast<unsigned char>(name[0])};
  for (const NamedKey& k : kNamedKeys) {
    if (strcasecmp(k.name, name.c_str()) == 0) return k.key;
  }
  size_t pos = 0;
  Key single = next_character(name, pos);
  if (pos == name.size()) return single;  // one UTF-8 character in braces
  throw std::invalid_argument("key script: unknown key {" + name + "}");
}

std::string error_text(const std::string& what, const std::string& path, int errnum) {
  return "cannot " + what + " " + path + ": " + std::strerror(errnum);
}

void rewrite_file(const std::string& path, const std::string& text) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw std::runtime_error(error_text("write the screen dump", path, errno));
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::pwrite(fd, text.data() + done, text.size() - done, off_t(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      int e = errno;
      ::close(fd);
      throw std::runtime_error(error_text("write the screen dump", path, e));
    }
    done += size_t(n);
  }
  ::close(fd);
}

void append_file(const std::string& path, const std::string& text) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) throw std::runtime_error(error_text("append to the screen log", path, errno));
  // One write per entry, so that the entries of two programs of a chain run one after
  // the other never interleave; a short write is finished by further writes.
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      int e = errno;
      ::close(fd);
      throw std::runtime_error(error_text("append to the screen log", path, e));
    }
    done += size_t(n);
  }
  ::close(fd);
}

}  // namespace

std::vector<ScriptKey> parse_key_script(const std::string& script) {
  // Line ends only lay a script out; Enter is written {Enter}.
  std::string s;
  s.reserve(script.size());
  for (char c : script) {
    if (c != '\n' && c != '\r') s.push_back(c);
  }

  std::vector<ScriptKey> out;
  size_t i = 0;
  while (i < s.size()) {
    if (s[i] != '{') {
      out.push_back(ScriptKey{next_character(s, i), false});
      continue;
    }
    // The name runs to the first "}" after at least one character, so that "{{}" is a
    // "{" and "{}}" a "}".
    size_t close = s.find('}', i + 2);
    if (close == std::string::npos) {
      throw std::invalid_argument("key script: \"{\" without \"}\": " + s.substr(i, 20));
    }
    std::string name = s.substr(i + 1, close - i - 1);
    bool waiting = false;
    if (name.size() > 1 && name.back() == '!') {
      waiting = true;
      name.pop_back();
    }
    out.push_back(ScriptKey{named_key(name), waiting});
    i = close + 1;
  }
  return out;
}

ScriptConsole::ScriptConsole(std::vector<ScriptKey> keys, std::string dump_path)
    : keys_(std::move(keys)), dump_path_(std::move(dump_path)) {}

void ScriptConsole::present(const ScreenImage& image) { image_ = image; }

Key ScriptConsole::wait_key() {
  dump();
  if (next_ >= keys_.size()) throw ScriptExhausted{};
  return keys_[next_++].key;
}

std::optional<Key> ScriptConsole::wait_key_for(int ms) {
  dump();
  if (next_ < keys_.size()) return keys_[next_++].key;
  // A timed wait runs out as it would at a terminal where nobody types: the program
  // retrying a record in use must see real time pass.
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  return std::nullopt;
}

std::optional<Key> ScriptConsole::poll_key() {
  // A poll sees only a key marked as typed ahead; any other key waits, unconsumed, for
  // the next waiting read.
  if (next_ < keys_.size() && keys_[next_].waiting) return keys_[next_++].key;
  return std::nullopt;
}

void ScriptConsole::tone(int, int) { ++tones_; }

void ScriptConsole::finish(const ScreenImage& image) {
  if (finished_) return;
  finished_ = true;
  image_ = image;
  dump();
}

void ScriptConsole::dump() {
  ++waits_;
  if (dump_path_.empty()) return;
  write_screen_dump(dump_path_, image_, tones_, waits_);
}

std::string ScriptConsole::screen_text(const ScreenImage& image, int tones) {
  std::string out;
  out.reserve(kRows * (kCols * 3 + 1) + 40);
  for (int r = 1; r <= kRows; ++r) {
    std::string row;
    for (int c = 1; c <= kCols; ++c) row.push_back(char(image.at(r, c).ch));
    out += cp437_to_utf8(row);
    out += '\n';
  }
  out += "cursor " + std::to_string(image.cursor_row) + "," + std::to_string(image.cursor_col) +
         (image.cursor_visible ? " visible\n" : " hidden\n");
  out += "tones " + std::to_string(tones) + "\n";
  return out;
}

std::string ScriptConsole::attr_text(const ScreenImage& image) {
  static constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUV";
  std::string out;
  out.reserve(kRows * (2 * kCols + 1));
  for (int r = 1; r <= kRows; ++r) {
    for (int c = 1; c <= kCols; ++c) {
      const Cell& cell = image.at(r, c);
      out.push_back(kDigits[cell.fg & 31]);
      out.push_back(char('0' + (cell.bg & 7)));
    }
    out += '\n';
  }
  return out;
}

void write_screen_dump(const std::string& path, const ScreenImage& image, int tones,
                       int wait_number) {
  std::string screen = ScriptConsole::screen_text(image, tones);
  rewrite_file(path, screen);
  rewrite_file(path + ".attr", ScriptConsole::attr_text(image));
  append_file(path + ".log", "--- wait " + std::to_string(wait_number) + " ---\n" + screen);
}

}  // namespace till
