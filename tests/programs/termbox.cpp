// A test program for the console seam alone: draws a fixed picture of box pieces,
// shades and colours, then shows every key it gets, so that the terminal tests can
// prove drawing and key decoding on a real terminal. Enter twice in a row ends it.
//
// The picture (rows and columns from 1):
//   rows 2-12, columns 10-70: a double frame, yellow (14) on blue (1), filled blue;
//     row 3 column 12 "TERMINAL CHECK" in white (15) on blue
//   rows 5-9, columns 13-38: a single frame, black (0) on light grey (7);
//     row 7 column 15 "Press keys"
//   row 5 column 42: the shades 176 177 178 and the full block 219, light grey on blue
//   row 7 column 42: "BLINK", blinking red (20) on blue
//   row 9 column 42: the Enter glyph (17 196 217) in yellow on blue, then " twice to end"
//     in light grey on blue
//   row 14: "Keys:" and each key so far, "K:<code>" or "X:<code>" for an extended key
//   row 15: "Key <n>: <the last key>", the cursor after it
// Exit status: 0 after Enter twice, 1 when the console cannot be used, 3 when a key
// script ran out.

#include <cstdio>
#include <deque>
#include <exception>
#include <memory>
#include <string>

#include "platform/console.h"

namespace {

using till::Cell;
using till::ScreenImage;

void put(ScreenImage& img, int row, int col, int fg, int bg, const std::string& cp437) {
  for (unsigned char ch : cp437) {
    if (col > till::kCols) break;
    img.at(row, col++) = Cell{ch, uint8_t(fg), uint8_t(bg)};
  }
}

void frame(ScreenImage& img, int top, int left, int bottom, int right, int fg, int bg,
           const unsigned char (&pieces)[6]) {
  // pieces: top left, horizontal, top right, vertical, bottom left, bottom right
  const int inner = right - left - 1;
  put(img, top, left, fg, bg,
      std::string(1, char(pieces[0])) + std::string(size_t(inner), char(pieces[1])) +
          std::string(1, char(pieces[2])));
  for (int r = top + 1; r < bottom; ++r) {
    put(img, r, left, fg, bg,
        std::string(1, char(pieces[3])) + std::string(size_t(inner), ' ') +
            std::string(1, char(pieces[3])));
  }
  put(img, bottom, left, fg, bg,
      std::string(1, char(pieces[4])) + std::string(size_t(inner), char(pieces[1])) +
          std::string(1, char(pieces[5])));
}

ScreenImage picture() {
  static constexpr unsigned char kDouble[6] = {201, 205, 187, 186, 200, 188};
  static constexpr unsigned char kSingle[6] = {218, 196, 191, 179, 192, 217};
  ScreenImage img;
  frame(img, 2, 10, 12, 70, 14, 1, kDouble);
  put(img, 3, 12, 15, 1, "TERMINAL CHECK");
  frame(img, 5, 13, 9, 38, 0, 7, kSingle);
  put(img, 7, 15, 0, 7, "Press keys");
  put(img, 5, 42, 7, 1, "\xB0\xB1\xB2\xDB");
  put(img, 7, 42, 20, 1, "BLINK");
  put(img, 9, 42, 14, 1, "\x11\xC4\xD9");
  put(img, 9, 45, 7, 1, " twice to end");
  put(img, 14, 1, 7, 0, "Keys:");
  img.cursor_row = 15;
  img.cursor_col = 1;
  return img;
}

void show_keys(ScreenImage& img, std::deque<std::string>& seen, int count) {
  std::string row = "Keys:";
  // Oldest keys scroll off the left so that the newest always show.
  auto width = [&] {
    size_t w = 5;
    for (const auto& s : seen) w += 1 + s.size();
    return w;
  };
  while (width() > size_t(till::kCols)) seen.pop_front();
  for (const auto& s : seen) row += " " + s;
  put(img, 14, 1, 7, 0, row + std::string(size_t(till::kCols) - row.size(), ' '));
  std::string last = "Key " + std::to_string(count) + ": " + seen.back();
  put(img, 15, 1, 7, 0, last + std::string(size_t(till::kCols) - last.size(), ' '));
  img.cursor_col = int(last.size()) + 1;
}

}  // namespace

int main() {
  std::unique_ptr<till::Console> console;
  try {
    console = till::make_console_from_environment();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  ScreenImage img = picture();
  try {
    console->present(img);
    std::deque<std::string> seen;
    int count = 0;
    int enters = 0;
    while (enters < 2) {
      till::Key k = console->wait_key();
      seen.push_back((k.extended ? "X:" : "K:") + std::to_string(k.code));
      show_keys(img, seen, ++count);
      console->present(img);
      enters = (!k.extended && k.code == 13) ? enters + 1 : 0;
    }
    console->finish(img);
    return 0;
  } catch (const till::ScriptExhausted&) {
    console->finish(img);
    return 3;
  } catch (const std::exception& e) {
    console.reset();  // the terminal back first, so the message can be read
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}
