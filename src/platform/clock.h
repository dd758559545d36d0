// The clock seam: the system clock, or a fixed time from TILL_NOW (MM-DD-YYYY HH:MM:SS);
// and the monotonic time of a wait, with the pause between two tries.
#pragma once

#include <cstdint>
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

// The days of `month` (1 to 12) in `year`, February's 29 in a leap year of the Gregorian
// calendar.
int days_in_month(int month, int year);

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

// The time a program waits in (for a record another station holds): never set back, so
// a wait is measured the same whatever happens to the time of day, and a pause of it.
// Tests put a time of their own in its place.
class WaitClock {
 public:
  virtual ~WaitClock() = default;
  // Microseconds since a fixed point of no meaning, the same for every program of the
  // machine (the system's monotonic clock); it never goes back.
  virtual int64_t now_us() = 0;
  // Returns after `ms` milliseconds (at once for 0 or less).
  virtual void pause_ms(int ms) = 0;
};

// The system's steady clock and a real sleep. It keeps nothing, so one serves everyone.
WaitClock& system_wait_clock();

}  // namespace till
