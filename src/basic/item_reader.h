// Items of a sequential text file in the comma-separated syntax the suite's text files
// are written in (the card exchange files, the reference charts): blanks before an item
// are skipped, an item ends at a comma or a line end, an item that begins with a double
// quote runs to the closing quote and may hold commas.
#pragma once

#include <string>
#include <utility>

namespace till {

class ItemReader {
 public:
  explicit ItemReader(std::string content) : data_(std::move(content)) {}
  // The next item; reading past the end of the file: BasicError 62.
  std::string next();
  // True when no item is left: only blanks and line ends remain, and the last item
  // did not end with a comma (a comma always promises one more, perhaps empty, item).
  bool at_end() const;

 private:
  std::string data_;
  size_t pos_ = 0;
  bool after_comma_ = false;
};

}  // namespace till
