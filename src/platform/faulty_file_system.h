// A FileSystem for tests that wraps another and makes chosen operations fail, so that
// error traps, retries and postings cut off half-way are exercised, not hoped for.
#pragma once

#include <cstdint>
#include <memory>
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
  // armed at once; each counts on its own.
  void fail_nth(Op kind, int nth, int code, int times = 1);

  // After `k` more successful changes, every change throws BasicError 57 and leaves
  // the disk as it was, as if the machine stopped there. Changes are record writes,
  // write_file, create_file and remove_file; reads and locks go on working.
  void stop_writing_after(int k);

  // Record operations of `kind` seen so far (failed ones included).
  int64_t count(Op kind) const;

  std::unique_ptr<RecordFile> open_records(const std::string& path, int record_length) override;
  bool exists(const std::string& path) override;
  std::string read_file(const std::string& path) override;
  void write_file(const std::string& path, const std::string& content,
                  unsigned mode = 0644) override;
  void create_file(const std::string& path, const std::string& content, unsigned mode) override;
  void replace_file(const std::string& path, const std::string& content,
                    unsigned mode = 0644) override;
  void remove_file(const std::string& path) override;
  std::vector<std::string> list_directory(const std::string& dir) override;
  void sync_directory(const std::string& dir) override;

  // Shared by the files opened through this object; public only for them.
  struct Faults {
    struct Armed {
      Op kind;
      int64_t remaining;  // operations of `kind` until the first failure
      int code;
      int times;
    };
    std::vector<Armed> armed;
    int64_t counts[4] = {0, 0, 0, 0};
    int64_t writes_left = -1;  // -1: never stop

    // Counts one operation (kind is never kAny); throws when an armed fault or the stop point says
    // so.
    void before(Op kind);
  };

 private:
  FileSystem& base_;
  std::shared_ptr<Faults> faults_;
};

}  // namespace till
