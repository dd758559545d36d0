// The comma-separated item syntax of the sequential text files.
#include "basic/item_reader.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/error.h"

namespace till {
namespace {

std::vector<std::string> all_items(const std::string& content) {
  ItemReader r(content);
  std::vector<std::string> items;
  while (!r.at_end()) items.push_back(r.next());
  return items;
}

using Items = std::vector<std::string>;

TEST(ItemReader, Items) {
  struct Case {
    std::string content;
    Items items;
  };
  const Case cases[] = {
      {"a,,b", {"a", "", "b"}},
      {"  x  , y\r\nz\n", {"x", "y", "z"}},
      {"\tq", {"q"}},
      // quoted: commas inside, leading blanks kept, the rest up to the comma dropped
      {"\"A, B\"  junk,C", {"A, B", "C"}},
      {" \"  APPROVED 1\"\r\n", {"  APPROVED 1"}},
      // a comma promises one more item, empty at a line end or the end of the file
      {"a,\nb", {"a", "", "b"}},
      {"a,\r\nb,", {"a", "", "b", ""}},
      // empty lines between items are skipped
      {"a\n\n\r\n\nb", {"a", "b"}},
      // a quote left open ends at the line end
      {"\"abc\ndef", {"abc", "def"}},
      // Ctrl-Z is an end-of-file mark: nothing after it is data
      {"a\r\n\x1a", {"a"}},
      {"a,b\x1a,c", {"a", "b"}},
      {"216,x,y,\"Cleveland, Akron\"\r\n217,,,Springfield\r\n",
       {"216", "x", "y", "Cleveland, Akron", "217", "", "", "Springfield"}},
      {"", {}},
      {" \r\n \n", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(all_items(c.content), c.items) << c.content;
}

TEST(ItemReader, ReadingPastTheEndIsError62) {
  ItemReader r("one, two\r\n");
  EXPECT_EQ(r.next(), "one");
  EXPECT_FALSE(r.at_end());
  EXPECT_EQ(r.next(), "two");
  EXPECT_TRUE(r.at_end());
  try {
    r.next();
    FAIL() << "no error past the end";
  } catch (const BasicError& e) {
    EXPECT_EQ(e.code(), err::kInputPastEnd);
  }
}

}  // namespace
}  // namespace till
