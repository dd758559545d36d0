// The error locations of both programs: every number names one step, so no two steps
// (and no step and a program data record) share a number, none is 0, and every tag of
// invoicing has a number of its own. The step tags likewise: each text is in its
// program's list once, and no source writes one as a literal of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "reports/locations.h"
#include "station/locations.h"

namespace till {
namespace {

// Every pair of neighbours in number order: the later one starts after the earlier ends.
void expect_no_two_alike(std::span<const LocationEntry> list, const char* program) {
  std::vector<LocationEntry> spans(list.begin(), list.end());
  std::sort(spans.begin(), spans.end(),
            [](const LocationEntry& a, const LocationEntry& b) { return a.first < b.first; });
  ASSERT_FALSE(spans.empty());
  EXPECT_GT(spans.front().first, 0) << program << ": " << spans.front().step;
  for (const LocationEntry& s : spans) EXPECT_LE(s.first, s.last) << program << ": " << s.step;
  for (size_t i = 1; i < spans.size(); ++i)
    EXPECT_GT(spans[i].first, spans[i - 1].last)
        << program << ": " << spans[i].first << " \"" << spans[i].step << "\" and \""
        << spans[i - 1].step << "\"";
}

TEST(ErrorLocations, NoTwoStepsShareANumber) {
  expect_no_two_alike(station::kStationLocations, "station");
  expect_no_two_alike(reports::kRosterLocations, "report program");
}

TEST(ErrorLocations, ProgramDataRecordsFallInTheirRange) {
  EXPECT_EQ(station::loc::program_data_record(1), 101);
  EXPECT_EQ(station::loc::program_data_record(78), 178);
  EXPECT_EQ(reports::loc::program_data_record(30), 5130);
}

TEST(ErrorLocations, EveryInvoicingTagHasANumberOfItsOwn) {
  std::set<std::string_view> tags;
  std::set<int> numbers;
  for (const station::TaggedLocation& t : station::kInvoicingTagLocations) {
    EXPECT_TRUE(tags.insert(t.tag).second) << t.tag;
    EXPECT_TRUE(numbers.insert(t.location).second) << t.tag;
    EXPECT_NE(t.location, station::loc::untagged_file_step) << t.tag;
  }
}

// Each text once, under one name, and each a tag as the screens show it: braces around
// letters and digits, a letter first.
void expect_each_tag_once(std::span<const TagEntry> list, const char* program) {
  static const std::regex shape(R"(\{[A-Za-z][A-Za-z0-9]*\})");
  std::map<std::string_view, std::string_view> names;
  for (const TagEntry& t : list) {
    EXPECT_TRUE(std::regex_match(t.text.begin(), t.text.end(), shape)) << program << ": " << t.name;
    const auto [at, first] = names.emplace(t.text, t.name);
    EXPECT_TRUE(first) << program << ": " << t.text << " is both " << at->second << " and "
                       << t.name;
  }
}

TEST(StepTags, EachTagIsWrittenOnceInItsList) {
  expect_each_tag_once(station::kStationTags, "station");
  expect_each_tag_once(reports::kRosterTags, "report program");
}

// A string literal that starts with a tag, anywhere in the programs' sources but the two
// lists: a step tag written where it is used rather than by its name.
TEST(StepTags, NoSourceWritesATagOfItsOwn) {
  namespace fs = std::filesystem;
  static const std::regex literal(R"re("\{[A-Za-z][A-Za-z0-9]*\})re");
  const fs::path src = TILL_SOURCE_DIR;
  const std::set<fs::path> lists = {src / "station" / "locations.h",
                                    src / "reports" / "locations.h"};
  int files = 0;
  for (const char* folder : {"station", "reports", "foundation", "records"}) {
    for (const fs::directory_entry& e : fs::directory_iterator(src / folder)) {
      const fs::path& p = e.path();
      if ((p.extension() != ".h" && p.extension() != ".cpp") || lists.count(p)) continue;
      ++files;
      std::ifstream in(p);
      std::string line;
      for (int n = 1; std::getline(in, line); ++n)
        EXPECT_FALSE(std::regex_search(line, literal)) << p.string() << ":" << n << ": " << line;
    }
  }
  EXPECT_GT(files, 20);
}

}  // namespace
}  // namespace till
