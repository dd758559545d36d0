// A FileSystem for tests that wraps another and makes chosen operations fail, so that
// error traps, retries and postings cut off half-way are exercised, not hoped for. It
// can also stop the program outright after a chosen change: killed as kill -9 kills
// (everything the system had taken stays), or by a power cut (what was not flushed yet
// is lost).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/record_file.h"

namespace till {

class FaultyFileSystem : public FileSystem {
 public:
  // Record operations, as counted by fail_nth(). Unlocks are passed through uncounted:
  // they cannot fail on a real system, and counting them would shift every "Nth lock".
  enum class Op { kRead, kWrite, kLock, kAny };

  // `base` does the real work and must outlive this object and the files it opens.
  explicit FaultyFileSystem(FileSystem& base);

  // The `nth` (from 1) record operation of `kind` from now on, counted across all
  // files opened through this object, throws BasicError `code` and does nothing;
  // so do the `times` - 1 operations of that kind after it. Several faults may be
  // armed at once; each counts on its own. A range write counts as one write.
  void fail_nth(Op kind, int nth, int code, int times = 1);
  // The same, counting only the operations on the files named `file_name` (the last part
  // of the path, "HISTORY.DAT"), so that a test can name the step it breaks.
  void fail_nth_on(const std::string& file_name, Op kind, int nth, int code, int times = 1);

  // After `k` more successful changes, every change throws BasicError 57 and leaves
  // the disk as it was, as if the machine stopped there. Changes are record writes,
  // write_file, create_file and remove_file; reads and locks go on working.
  void stop_writing_after(int k);

  // Record operations of `kind` seen so far (failed ones included).
  int64_t count(Op kind) const;

  // How the program is stopped after a chosen change point.
  enum class Stop {
    kill,       // as kill -9: every change made so far stays
    power_cut,  // every change not flushed since is lost (with a seed: each by chance)
  };
  // Right after the `point`-th change point from now (1 for the first), the program is
  // stopped. Change points are record writes and range writes, flushes of a file or a
  // directory, and files written, created, replaced or removed. For a power cut, what
  // a record file held at its last flush comes back for every record written since
  // (with a non-zero `seed`, each such record is kept or lost by chance, as a disk that
  // had written some of its cache would leave it), a file created since the last flush
  // of its directory is gone again and a file removed since is there again. Then
  // `stop_now` runs: by default the process kills itself with SIGKILL.
  void stop_after(int64_t point, Stop how, unsigned seed = 0,
                  std::function<void()> stop_now = {});
  // Change points seen so far.
  int64_t changes() const;

  std::unique_ptr<RecordFile> open_records(const std::string& path, int record_length) override;
  bool exists(const std::string& path) override;
  std::string read_file(const std::string& path) override;
  void write_file(const std::string& path, const std::string& content,
                  unsigned mode = kSharedFileMode) override;
  void create_file(const std::string& path, const std::string& content, unsigned mode) override;
  void replace_file(const std::string& path, const std::string& content,
                    unsigned mode = kSharedFileMode) override;
  void remove_file(const std::string& path) override;
  void append_file(const std::string& path, const std::string& text) override;
  std::vector<std::string> list_directory(const std::string& dir) override;
  void sync_directory(const std::string& dir) override;
  std::unique_ptr<RecordFile> open_records_for_reading(const std::string& path,
                                                       int record_length) override;
  // A change point. For a power cut, a rename not yet flushed by its directory's
  // flush is undone: both names come back as they were.
  void rename_file(const std::string& from, const std::string& to) override;
  // A change (it can be stopped by stop_writing_after), no change point.
  void copy_access(const std::string& model, const std::string& path) override;

  // Shared by the files opened through this object; public only for them.
  struct Faults {
    struct Armed {
      Op kind;
      int64_t remaining;  // operations of `kind` until the first failure
      int code;
      int times;
      std::string file;  // empty: every file
    };
    std::vector<Armed> armed;
    int64_t counts[4] = {0, 0, 0, 0};
    int64_t writes_left = -1;  // -1: never stop

    // What a power cut would take back: per record file (by path), each record written
    // since the file's last flush with what it held then (nothing: it lay past the end),
    // and the file's length then; files created or removed since their directory's
    // last flush.
    struct Unflushed {
      int record_length = 0;
      int64_t flushed_records = 0;
      std::map<int64_t, std::optional<std::vector<uint8_t>>> before;
    };
    std::map<std::string, Unflushed> unflushed;
    std::set<std::string> created;
    std::map<std::string, std::string> removed;  // path -> content
    int64_t changes = 0;
    int64_t stop_point = -1;
    Stop how = Stop::kill;
    unsigned seed = 0;
    std::function<void()> stop_now;
    FileSystem* base = nullptr;

    // Counts one operation on the file at `path` (kind is never kAny); throws when an
    // armed fault or the stop point says so.
    void before(Op kind, const std::string& path);
    // One change point passed; stops the program when it is the chosen one.
    void changed();
    void cut_power();
  };

 private:
  FileSystem& base_;
  std::shared_ptr<Faults> faults_;
};

}  // namespace till
