// The clock seam: the system clock, or a fixed time from TILL_NOW (MM-DD-YYYY HH:MM:SS).
#pragma once

#include <memory>

namespace till {

struct DateTime {
  int year = 2000, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual DateTime now() = 0;
};

// TILL_NOW when set (a malformed value throws std::runtime_error naming it),
// otherwise the system's local time.
std::unique_ptr<Clock> make_clock_from_environment();

class FixedClock : public Clock {
 public:
  explicit FixedClock(DateTime t) : t_(t) {}
  DateTime now() override { return t_; }
  void set(DateTime t) { t_ = t; }

 private:
  DateTime t_;
};

}  // namespace till
