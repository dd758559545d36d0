#include "tools/tilldata/beside_stations.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/error.h"

namespace till::tilldata {

namespace {

// A station at a "File is in Use" line tries again at most 20 times a second; so does
// the tool.
constexpr auto kPause = std::chrono::milliseconds(50);

// The wanted lock held by another program, named; empty when none is (taking it failed
// for another reason).
std::string held_by_another(const WantedLock& w) {
  if (!w.name) return w.whole;
  for (int64_t n = w.first; n < w.first + w.count; ++n) {
    try {
      RecordLock probe(*w.file, n);
    } catch (const BasicError& e) {
      if (e.code() == err::kAccessDenied) return w.name(n);
      throw;
    }
  }
  return w.whole.empty() ? w.name(w.first) : w.whole;
}

// One attempt: every lock, or none and the one that stopped it.
bool try_all(const std::vector<WantedLock>& wanted, HeldLocks& held, const WantedLock*& stopped) {
  HeldLocks taken;
  for (const WantedLock& w : wanted) {
    try {
      taken.add(RecordLock(*w.file, w.first, w.count));
    } catch (const BasicError& e) {
      if (e.code() != err::kAccessDenied) throw;
      stopped = &w;
      return false;
    }
  }
  held = std::move(taken);
  return true;
}

}  // namespace

HeldLocks take_locks(Tool& tool, const std::vector<WantedLock>& wanted) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(tool.lock_wait_ms);
  for (;;) {
    HeldLocks held;
    const WantedLock* stopped = nullptr;
    // Nothing is held while waiting: a station that waits for a record the tool took
    // goes on at its next try.
    if (try_all(wanted, held, stopped)) return held;
    if (std::chrono::steady_clock::now() >= deadline) {
      std::string what = held_by_another(*stopped);
      if (what.empty()) what = "a record";
      const int waited = tool.lock_wait_ms / 1000;
      throw ToolError(what + " is in use at a station" +
                      (tool.lock_wait_ms > 0 ? " (waited " + std::to_string(waited) + " s)" : "") +
                      "; nothing was written. Try again when its sale is done.");
    }
    std::this_thread::sleep_for(kPause);
  }
}

WantedLock whole_file(RecordFile& file, const std::string& name,
                      std::function<std::string(int64_t n)> record_name) {
  // Past the end too: a station appending locks the record it is about to write.
  const int64_t count = std::max<int64_t>(file.record_count() + 2, 32768);
  std::string whole = record_name ? "" : "a record of " + name;
  return WantedLock{&file, 1, count, std::move(record_name), std::move(whole)};
}

void check_no_sale_is_pending(Tool&) {}

void check_no_station_is_running(Tool&, const std::vector<std::string>&) {}

}  // namespace till::tilldata
