#include "basic/item_reader.h"

#include <algorithm>

#include "platform/error.h"

namespace till {

// Item syntax of the sequential text files (country chart, area codes, the card
// client's answer):
// - blanks and tabs before an item are skipped; so are line ends, except right after
//   a comma: a comma always promises one more item, which is empty when the line (or
//   the file) ends there ("a,,b" and "a,\nb" both give a, "", b);
// - an unquoted item runs to the next comma or line end, without its trailing blanks;
// - a quoted item runs to the closing quote (or the line end when that is missing, so
//   one stray quote cannot swallow the rest of the file); what follows it up to the
//   next comma or line end is dropped;
// - a line end is LF or CR LF (a lone CR counts too); a Ctrl-Z byte ends the data: it
//   is the end-of-file mark some text files carry, and nothing after it is data.

namespace {

constexpr char kCtrlZ = 26;

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_line_end(char c) { return c == '\r' || c == '\n'; }

}  // namespace

bool ItemReader::at_end() const {
  if (after_comma_) return false;
  for (size_t i = pos_; i < data_.size(); ++i) {
    const char c = data_[i];
    if (c == kCtrlZ) return true;
    if (!is_blank(c) && !is_line_end(c)) return false;
  }
  return true;
}

std::string ItemReader::next() {
  const size_t end = std::min(data_.find(kCtrlZ), data_.size());
  auto at = [&](size_t i) { return i < end ? data_[i] : '\0'; };
  auto done = [&](size_t i) { return i >= end; };

  const bool item_promised = after_comma_;
  after_comma_ = false;
  while (!done(pos_) && (is_blank(at(pos_)) || (!item_promised && is_line_end(at(pos_))))) ++pos_;
  if (done(pos_) && !item_promised) throw BasicError(err::kInputPastEnd, "input past end of file");

  // Consumes the delimiter at pos_ (comma or line end) if there is one.
  auto take_delimiter = [&] {
    if (done(pos_)) return;
    if (at(pos_) == ',') {
      after_comma_ = true;
      ++pos_;
    } else if (at(pos_) == '\r') {
      ++pos_;
      if (at(pos_) == '\n') ++pos_;
    } else if (at(pos_) == '\n') {
      ++pos_;
    }
  };

  std::string item;
  if (at(pos_) == '"') {
    ++pos_;
    while (!done(pos_) && at(pos_) != '"' && !is_line_end(at(pos_))) item += data_[pos_++];
    if (at(pos_) == '"') ++pos_;
    while (!done(pos_) && at(pos_) != ',' && !is_line_end(at(pos_))) ++pos_;
  } else {
    while (!done(pos_) && at(pos_) != ',' && !is_line_end(at(pos_))) item += data_[pos_++];
    while (!item.empty() && is_blank(item.back())) item.pop_back();
  }
  take_delimiter();
  return item;
}

}  // namespace till
