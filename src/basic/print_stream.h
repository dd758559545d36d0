// Print statements onto a byte stream (printer, label device, text file): items are
// written as they come, a statement ends with CR LF unless it ends with ";" (here: unless
// end() is not called), and a column counter counts every byte since the last line end,
// escape sequences included. No automatic line breaks.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "basic/picture.h"
#include "platform/device.h"

namespace till {

class PrintStream {
 public:
  explicit PrintStream(ByteSink& sink) : sink_(&sink) {}

  // A text item, written unchanged.
  PrintStream& text(std::string_view s);
  // TAB(n): blanks until the column is n; beyond n already: CR LF, then n - 1 blanks.
  PrintStream& tab(int n);
  // A number item: the print form (a blank or "-", the digits, one trailing blank).
  PrintStream& number(float v);
  PrintStream& number_double(double v);
  // LF(n): n line-feed bytes, the column is not reset.
  PrintStream& lf(int n);
  // A picture item.
  PrintStream& picture(std::string_view pic, std::initializer_list<PictureValue> values);
  // Ends the statement: CR LF, column 1.
  PrintStream& end();

  int column() const { return column_; }
  ByteSink& sink() { return *sink_; }

 private:
  void put(std::string_view bytes);
  ByteSink* sink_;
  int column_ = 1;
};

}  // namespace till
