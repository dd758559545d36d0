// The error locations of both programs: every number names one step, so no two steps
// (and no step and a program data record) share a number, none is 0, and every tag of
// invoicing has a number of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <span>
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

}  // namespace
}  // namespace till
