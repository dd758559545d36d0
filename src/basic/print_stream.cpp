#include "basic/print_stream.h"

#include "basic/numtext.h"

namespace till {

// The counter is the device column: it knows nothing of what the bytes mean, so escape
// sequences and line feeds move it like any text, and only the line end of a statement
// (or of a tab that wraps) sets it back to 1. The printed layouts place their tabs by
// this counting, escape sequences included, so it must not learn what the bytes mean.

void PrintStream::put(std::string_view bytes) {
  sink_->write(bytes);
  column_ += static_cast<int>(bytes.size());
}

PrintStream& PrintStream::text(std::string_view s) {
  put(s);
  return *this;
}

PrintStream& PrintStream::tab(int n) {
  if (n < 1) n = 1;
  if (column_ > n) {
    end();
    put(std::string(static_cast<size_t>(n - 1), ' '));
  } else if (column_ < n) {
    put(std::string(static_cast<size_t>(n - column_), ' '));
  }
  return *this;
}

PrintStream& PrintStream::number(float v) {
  put(print_form_single(v));
  return *this;
}

PrintStream& PrintStream::number_double(double v) {
  put(print_form_double(v));
  return *this;
}

PrintStream& PrintStream::lf(int n) {
  if (n > 0) put(std::string(static_cast<size_t>(n), '\n'));
  return *this;
}

PrintStream& PrintStream::picture(std::string_view pic, std::initializer_list<PictureValue> values) {
  put(format_using(pic, values));
  return *this;
}

PrintStream& PrintStream::end() {
  sink_->write("\r\n");
  column_ = 1;
  return *this;
}

}  // namespace till
