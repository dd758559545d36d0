// The clock seam: local time from the system, or the fixed TILL_NOW that makes a run
// repeatable.
#include "platform/clock.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <stdexcept>
#include <string>
#include <thread>

namespace till {
namespace {

class SystemClock : public Clock {
 public:
  DateTime now() override {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    ::localtime_r(&t, &tm);
    return DateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
  }
};

class SteadyWaitClock : public WaitClock {
 public:
  int64_t now_us() override {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
  }
  void pause_ms(int ms) override {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
};

// "MM-DD-YYYY HH:MM:SS", exactly: a fixed clock that is silently misread would make
// every dated record of a test run wrong in a way that is hard to trace.
DateTime parse_fixed_time(const std::string& text) {
  auto fail = [&]() -> DateTime {
    throw std::runtime_error("TILL_NOW=\"" + text +
                             "\" is not a time of the form MM-DD-YYYY HH:MM:SS");
  };
  const std::string pattern = "99-99-9999 99:99:99";
  if (text.size() != pattern.size()) return fail();
  for (size_t i = 0; i < pattern.size(); ++i) {
    bool digit = text[i] >= '0' && text[i] <= '9';
    if (pattern[i] == '9' ? !digit : text[i] != pattern[i]) return fail();
  }
  auto field = [&](size_t pos, size_t len) { return std::stoi(text.substr(pos, len)); };
  DateTime t{field(6, 4), field(0, 2), field(3, 2), field(11, 2), field(14, 2), field(17, 2)};
  if (t.month < 1 || t.month > 12) return fail();
  if (t.day < 1 || t.day > days_in_month(t.month, t.year) || t.hour > 23 || t.minute > 59 || t.second > 59) return fail();
  return t;
}

}  // namespace

int days_in_month(int month, int year) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

std::unique_ptr<Clock> make_clock_from_environment() {
  const char* fixed = std::getenv("TILL_NOW");
  if (fixed && *fixed) return std::make_unique<FixedClock>(parse_fixed_time(fixed));
  return std::make_unique<SystemClock>();
}

WaitClock& system_wait_clock() {
  static SteadyWaitClock clock;
  return clock;
}

}  // namespace till
