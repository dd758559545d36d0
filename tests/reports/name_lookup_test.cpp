// The name look-up's search in the alphabetic index, on a list of entries: the first of
// the names that begin with the letters, and how far stepping forward and back goes.
#include <gtest/gtest.h>

#include <vector>

#include "reports/name_lookup.h"

namespace till::reports {
namespace {

// Entries 2 to 7 in name order, as the index stores them: 30 characters, padded.
struct Index {
  std::vector<std::string> names{"ACME", "BAKER FARM", "BAKER TOOLS", "BAKERY", "CARSON", "ZETA"};
  int reads = 0;

  int bound() const { return static_cast<int>(names.size()) + 1; }
  IndexEntryReader reader() {
    return [this](int n, const char*) -> std::optional<IndexEntry> {
      ++reads;
      if (n < 2 || n - 2 >= static_cast<int>(names.size())) return std::nullopt;
      std::string key = names[static_cast<size_t>(n - 2)];
      key.resize(30, ' ');
      return IndexEntry{key, 100 + n};
    };
  }
};

TEST(NameLookupSearch, FindsTheFirstEntryThatBeginsWithTheLetters) {
  struct Case {
    const char* letters;
    int first;  // 0: not on file
  };
  const Case cases[] = {
      {"BAKER", 3},   // three names begin so; the halving lands on the second
      {"B", 3},       //
      {"BAKERY", 5},  // the longer name alone
      {"ACME", 2},    // the first entry of the index
      {"ZETA", 7},    // the last
      {"BAKERS", 0},  // between two names
      {"AAA", 0},     // before every name
      {"ZZ", 0},      // after every name
  };
  for (const Case& c : cases) {
    Index index;
    const IndexSearch s = search_alphabetic_index(index.reader(), index.bound(), c.letters);
    EXPECT_EQ(s.first, c.first) << c.letters;
    EXPECT_LE(index.reads, 8) << c.letters << ": a halving, not a walk";
  }
}

TEST(NameLookupSearch, SteppingStaysWithinTheNamesOfTheLetters) {
  Index index;
  const IndexEntryReader read = index.reader();
  const IndexSearch s = search_alphabetic_index(read, index.bound(), "BAKER");
  ASSERT_EQ(s.first, 3);
  EXPECT_TRUE(still_within_letters(read(4, ""), 4, s, "BAKER"));
  EXPECT_TRUE(still_within_letters(read(5, ""), 5, s, "BAKER"));
  EXPECT_FALSE(still_within_letters(read(6, ""), 6, s, "BAKER"));  // CARSON
  EXPECT_FALSE(still_within_letters(read(9, ""), 9, s, "BAKER"));  // past the end

  const IndexSearch last = search_alphabetic_index(read, index.bound(), "ZETA");
  EXPECT_FALSE(still_within_letters(read(8, ""), 8, last, "ZETA"));
}

}  // namespace
}  // namespace till::reports
