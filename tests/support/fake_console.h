// A console for unit tests: keys from a queue, tones counted, the last image kept.
#pragma once

#include <deque>
#include <string>

#include "platform/console.h"

namespace till::testing {

class FakeConsole : public Console {
 public:
  // Characters typed in order.
  FakeConsole& type(const std::string& s) {
    for (unsigned char c : s) keys.push_back(Key{false, c});
    return *this;
  }
  FakeConsole& key(int code) {
    keys.push_back(Key{false, code});
    return *this;
  }
  FakeConsole& ext(int code) {
    keys.push_back(Key{true, code});
    return *this;
  }

  void present(const ScreenImage& image) override { last = image; }
  Key wait_key() override {
    if (keys.empty()) throw ScriptExhausted{};
    Key k = keys.front();
    keys.pop_front();
    return k;
  }
  std::optional<Key> wait_key_for(int) override {
    if (keys.empty()) return std::nullopt;
    return wait_key();
  }
  std::optional<Key> poll_key() override { return std::nullopt; }
  void tone(int, int) override { ++tones; }
  void finish(const ScreenImage& image) override { last = image; }

  std::deque<Key> keys;
  ScreenImage last;
  int tones = 0;
};

// The text of one screen row, columns from..to, as code page 437 bytes.
inline std::string row_text(const ScreenImage& img, int row, int from = 1, int to = kCols) {
  std::string s;
  for (int c = from; c <= to; ++c) s.push_back(char(img.at(row, c).ch));
  return s;
}

}  // namespace till::testing
