// The tool beside working stations: a command that changes records takes the record
// locks a station takes for them, all of them before it writes anything, waits a short
// time for a record a station holds, and otherwise refuses with one line naming it; and
// the checks every writing command makes before it starts.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/record_file.h"
#include "tools/tilldata/tool.h"

namespace till::tilldata {

// Records `first` .. `first` + `count` - 1 of an open file, to be locked exclusively.
struct WantedLock {
  RecordFile* file = nullptr;
  int64_t first = 1;
  int64_t count = 1;
  // What record n of the range is, for the refusal ("customer 1001 (record 2 of
  // I-CUST.DAT)"). For a range, the record held is looked for one by one; without a
  // name the range is named as a whole (`whole`).
  std::function<std::string(int64_t n)> name;
  std::string whole;
  // The file's name in the register of stations ("I-CUST.DAT", "HISTORY.DAT") when a
  // station says there which record of it it holds: the refusal names that station.
  std::string register_name;
};

// Every lock wanted, held together until the value goes.
class HeldLocks {
 public:
  HeldLocks() = default;
  HeldLocks(HeldLocks&&) = default;
  HeldLocks& operator=(HeldLocks&&) = default;
  void add(RecordLock lock) { locks_.push_back(std::move(lock)); }
  size_t size() const { return locks_.size(); }

 private:
  std::vector<RecordLock> locks_;
};

// Takes every lock of `wanted`, all or none: a record held by another program (a
// station in the middle of a sale) makes it let go of what it took, wait a little and
// try again, for at most the tool's lock wait (--wait). Still held then: a ToolError of
// one line naming the record (and the station holding it, where the register of stations
// says) and saying that nothing was written. Once every lock is held, no stopped
// station's sale may be pending (check_no_sale_is_pending): a station that stopped while
// it held one of these records refuses the command then.
HeldLocks take_locks(Tool& tool, const std::vector<WantedLock>& wanted);

// The lock of a whole record file: every record it may hold, so that no station holds
// one while the file is replaced.
WantedLock whole_file(RecordFile& file, const std::string& name,
                      std::function<std::string(int64_t n)> record_name = {});

// Called by every command that writes to the data set, before it changes anything (and
// again by take_locks once it holds its locks): a station that does not run and left a
// sale on its way to the files (its number taken, its intent or its images in its side
// file) refuses the command with one line naming the station and the invoice, and saying
// that starting a station completes it. The tool does not complete it itself: a station
// writes a stopped station's sale as it writes its own, and only a station does.
void check_no_sale_is_pending(Tool& tool);

// Called by every command that replaces whole files (`customers import`, `init`, every
// FileSet), before it changes anything and again once TILLDATA.NEW is there: a running
// station keeps its files open for its whole run and would go on writing to the old
// file, and the customer readers (the customer reports, order entry, the name look-up,
// customer maintenance) keep what they read of the customer file; while any of them
// runs the command refuses, naming them. `files` are the files it would replace.
void check_no_station_is_running(Tool& tool, const std::vector<std::string>& files);

}  // namespace till::tilldata
