// The clock: a fixed TILL_NOW read exactly, malformed values refused by name, and the
// system's local time otherwise.
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <ctime>

#include "platform_test_support.h"

namespace till {
namespace {

using test::ScopedEnv;

// Each test sets or clears TILL_NOW through a ScopedEnv, builds a clock with
// make_clock_from_environment and checks the result. The variable has to be in place before the
// clock is made, because a bad value is refused by that call and not later by now(). Times are
// compared through same(), field by field from the year down to the second.
bool same(const DateTime& a, const DateTime& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour &&
         a.minute == b.minute && a.second == b.second;
}

TEST(Clock, FixedTimeFromTheEnvironment) {
  struct Case {
    const char* text;
    // The text puts the month first but DateTime the year, so 03-07-2024 is March 7 and becomes
    // {2024, 3, 7, ...}.
    DateTime want;
  } cases[] = {{"03-07-2024 14:05:09", {2024, 3, 7, 14, 5, 9}},
               {"02-29-2024 00:00:00", {2024, 2, 29, 0, 0, 0}},
               {"12-31-1999 23:59:59", {1999, 12, 31, 23, 59, 59}},
               {"02-29-2000 12:00:00", {2000, 2, 29, 12, 0, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ScopedEnv now("TILL_NOW", c.text);
    auto clock = make_clock_from_environment();
    EXPECT_TRUE(same(clock->now(), c.want));
    EXPECT_TRUE(same(clock->now(), c.want)) << "a fixed clock does not move";
  }
}

TEST(Clock, MalformedFixedTimeNamesTheSettingAndValue) {
  // 1900 divides by 100 but not by 400, so it has no February 29, while 2000 in the test above has
  // one.
  for (const char* bad :
       {"3-07-2024 14:05:09", "03/07/2024 14:05:09", "03-07-24 14:05:09", "13-01-2024 00:00:00",
        "00-10-2024 00:00:00", "02-30-2024 10:00:00", "02-29-2023 10:00:00", "02-29-1900 10:00:00",
        "04-31-2024 10:00:00", "01-00-2024 10:00:00", "01-01-2024 24:00:00", "01-01-2024 12:60:00",
        "01-01-2024 12:00:60", "01-01-2024 12:00:00 ", "01-01-2024", "01-01-2024T12:00:00",
        "+1-01-2024 12:00:00"}) {
    SCOPED_TRACE(bad);
    ScopedEnv now("TILL_NOW", bad);
    try {
      make_clock_from_environment();
      // Reached only when the value raised no exception.
      ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
      std::string what = e.what();
      EXPECT_NE(what.find("TILL_NOW"), std::string::npos) << what;
      EXPECT_NE(what.find(bad), std::string::npos) << what;
    }
  }
}

TEST(Clock, SystemLocalTimeWhenUnset) {
  ScopedEnv now("TILL_NOW", nullptr);
  auto clock = make_clock_from_environment();
  // Retried in case the second turns between the two readings.
  bool matched = false;
  for (int attempt = 0; attempt < 3 && !matched; ++attempt) {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    ::localtime_r(&t, &tm);
    // tm_year counts from 1900 and tm_mon from 0, so March 2024 arrives as 124 and 2.
    matched = same(clock->now(), {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                                  tm.tm_min, tm.tm_sec});
  }
  EXPECT_TRUE(matched);
}

}  // namespace
}  // namespace till
