// Data files replaced whole (tilldata's customer import and init) beside the programs
// that keep data files open for their whole run. Such a program would go on reading and
// writing the old file after the new one took its name, so files are replaced only while
// none of them runs, and none of them starts while files are being replaced:
//
// - a run of tilldata that replaces files first makes TILLDATA.NEW in the data folder and
//   locks it for as long as it replaces them (a record left there unlocked is a
//   replacement that a run stopped in the middle of: the next tilldata command there
//   completes or undoes it);
// - then it looks for the programs that keep files open, each by a lock the program holds
//   for its whole run in the register of stations (STATIONS.DAT, never replaced): a
//   station's running lock (its own record), and for each program that keeps what it
//   read of the customer file through its run (the customer reports, order entry, the
//   name look-up, customer maintenance) a shared lock of a record of its own past the
//   stations' records. Any of them found: the run refuses;
// - a program starting takes its lock first, then looks for TILLDATA.NEW, and refuses
//   to start while there is one.
// Whichever comes first, the program's lock or the record, the other side sees it.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/record_file.h"

namespace till {

inline constexpr std::string_view kReplacementRecordName = "TILLDATA.NEW";
// The lock of the record: its first byte on, far enough for any record of names.
inline constexpr int64_t kReplacementLockBytes = int64_t{1} << 20;

// A program other than the station that keeps what it read of the customer file (a
// record number handed on, the file itself) through its run.
struct CustomerReader {
  std::string_view program;  // its file name: "roster"
  std::string_view what;     // what a shop calls it: "the customer reports"
  int record;                // its record in the register of stations
};

// The program of that name, or nullptr for one that is none of them.
const CustomerReader* customer_reader(std::string_view program);

// What a program holds for its run so that a replacement sees it: its shared lock of its
// record in the register. Empty when the register cannot be opened (a user who may not
// write the data folder): the program is then not seen.
class RunHold {
 public:
  RunHold() = default;
  RunHold(RunHold&&) = default;
  RunHold& operator=(RunHold&&) = default;
  ~RunHold() { lock_.release(); }
  bool held() const { return lock_.held(); }

 private:
  friend RunHold hold_for_run(FileSystem&, const std::string&, const CustomerReader&);
  std::unique_ptr<RecordFile> file_;
  RecordLock lock_;
};

RunHold hold_for_run(FileSystem& fs, const std::string& data_dir, const CustomerReader& reader);

// The customer readers running on the data set now (their locks tried for a moment).
std::vector<const CustomerReader*> customer_readers_running(FileSystem& fs,
                                                            const std::string& data_dir);

enum class Replacement {
  none,
  under_way,  // a run of tilldata is replacing files right now
  stopped,    // a run stopped in the middle of one: some files may be old, some new
};
Replacement replacement_in(FileSystem& fs, const std::string& data_dir);

// Thrown by a program that refuses to start beside a replacement: the line to show.
class FilesBeingReplaced : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Called by a program once its lock is held (a station's running lock, a reader's run
// hold), before it reads anything of the files a replacement may change: a replacement
// under way or stopped half-way refuses the start with a line naming TILLDATA.NEW and
// what to do.
void refuse_while_files_are_replaced(FileSystem& fs, const std::string& data_dir);

}  // namespace till
