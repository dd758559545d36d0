#include "tools/tilldata/beside_stations.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "foundation/customer.h"
#include "platform/error.h"
#include "records/file_replacement.h"
#include "records/station_register.h"

namespace till::tilldata {

namespace {

// A station at a "File is in Use" line tries again at most 20 times a second; so does
// the tool.
constexpr auto kPause = std::chrono::milliseconds(50);

struct Held {
  std::string what;    // empty when none is held (taking it failed for another reason)
  int64_t record = 0;  // 0 when the range is named as a whole
};

// The wanted lock held by another program, named.
Held held_by_another(const WantedLock& w) {
  if (!w.name) return {w.whole};
  for (int64_t n = w.first; n < w.first + w.count; ++n) {
    try {
      RecordLock probe(*w.file, n);
    } catch (const BasicError& e) {
      if (e.code() == err::kAccessDenied) return {w.name(n), n};
      throw;
    }
  }
  return {w.whole.empty() ? w.name(w.first) : w.whole};
}

// "at station 2" when the register of stations says that station 2 holds the record for
// its sale, else "at a station".
std::string holder_of(Tool& tool, const WantedLock& w, int64_t record) {
  if (w.register_name.empty() || record < 1) return "at a station";
  try {
    if (auto station = station_holding(tool.fs, tool.data_dir, w.register_name, record))
      return "at station " + *station;
  } catch (const BasicError&) {
  }
  return "at a station";
}

std::string listed(const std::vector<std::string>& items) {
  std::string out;
  for (size_t i = 0; i < items.size(); ++i)
    out += (i == 0 ? "" : i + 1 == items.size() ? " and " : ", ") + items[i];
  return out;
}

std::vector<StationPresence> stations_of(Tool& tool) {
  try {
    return station_presence(tool.fs, tool.data_dir);
  } catch (const BasicError& e) {
    throw ToolError("cannot read the register of stations " +
                    path_in(tool.data_dir, std::string(kStationRegisterName)) + ": " + e.what() +
                    "; nothing was written");
  }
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
    if (try_all(wanted, held, stopped)) {
      // A station that stopped while it held one of these records left its sale for a
      // station to complete: writing them now would be undone, or added to, by that.
      check_no_sale_is_pending(tool);
      return held;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      const Held found = held_by_another(*stopped);
      const std::string what = found.what.empty() ? "a record" : found.what;
      const int waited = tool.lock_wait_ms / 1000;
      throw ToolError(what + " is in use " + holder_of(tool, *stopped, found.record) +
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

void check_no_sale_is_pending(Tool& tool) {
  std::vector<std::string> stopped;
  for (const StationPresence& p : stations_of(tool)) {
    if (p.pending && !p.running)
      stopped.push_back("station " + p.station_id + " stopped with invoice " +
                        std::to_string(p.invoice_number) + " on its way to the files");
  }
  if (stopped.empty()) return;
  std::string line;
  for (const std::string& s : stopped) line += (line.empty() ? "" : "; ") + s;
  throw ToolError(line + "; nothing was written. Start any station (it completes " +
                  (stopped.size() == 1 ? "that sale" : "those sales") +
                  " first), then run the command again");
}

void check_no_station_is_running(Tool& tool, const std::vector<std::string>& files) {
  std::vector<std::string> running;
  for (const StationPresence& p : stations_of(tool)) {
    if (!p.running) continue;
    std::string s = "station " + p.station_id + " is running";
    if (p.held_invoice != 0)
      s += " (crediting invoice " + std::to_string(p.held_invoice) + ")";
    else if (p.held_customer > 1)
      s += " (in a sale to customer " + std::to_string(customer_number_of_record(p.held_customer)) +
           ")";
    running.push_back(s);
  }
  try {
    for (const CustomerReader* r : customer_readers_running(tool.fs, tool.data_dir))
      running.push_back(std::string(r->program) + " (" + std::string(r->what) + ") is open");
  } catch (const BasicError& e) {
    throw ToolError("cannot look for the programs running on " + tool.data_dir + ": " + e.what() +
                    "; nothing was written");
  }
  if (running.empty()) return;
  const std::string replaced = files.size() <= 4 ? listed(files) : "the files of the data set";
  throw ToolError(listed(running) + ": replacing " + replaced + " now would leave " +
                  (running.size() == 1 ? "it" : "them") +
                  " with the old files; nothing was written. Leave each station for the main "
                  "menu (Esc at its menu) and close the other programs, then run the command "
                  "again");
}

}  // namespace till::tilldata
