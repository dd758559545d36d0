// The record-file seam: files of fixed-length records shared by every station, read and
// written with pread/pwrite, records locked with open-file-description locks so that
// each open file keeps its own locks. Also the few whole-file operations the programs
// need (text files read at once, small text files written, files removed).
//
// Errors (BasicError): a record or range locked by another open file 70; a missing file
// 53; a record number below 1 (or absurdly large) 63; a bad name 64; other I/O 57 or 75.
// A failure of the real file system names the file it failed on (BasicError::path()).
//
// Files the programs create take their access from their folder, so that the stations
// of a shop can be run by several users of one group on one data folder. A file of the
// shop's (kSharedFileMode, the default of every call below) is readable and writable by
// the folder's group when the folder is group-writable, whatever the umask of the user
// who made it (and belongs to the folder's group when the folder has the setgid bit);
// in any other folder it gets 0666 less the umask. A file made with kOwnerOnlyMode (the
// shared state, the card exchange) is read and written by its owner alone, wherever it
// is. A file replaced whole keeps the mode and the group it had.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace till {

inline constexpr unsigned kSharedFileMode = 0666;
inline constexpr unsigned kOwnerOnlyMode = 0600;

class RecordLock;

class RecordFile {
 public:
  virtual ~RecordFile() = default;

  virtual int record_length() const = 0;

  // Reads record n (from 1) into out (record_length() bytes). A record past the end of
  // the file, or its missing part, reads as zero bytes.
  virtual void read(int64_t n, std::span<uint8_t> out) = 0;

  // Reads records n .. n+count-1 into out (count * record_length() bytes) in one go,
  // zero bytes past the end as read() gives them. Scans use it under one short shared
  // lock of the range; the default reads record by record.
  virtual void read_range(int64_t n, int64_t count, std::span<uint8_t> out) {
    const auto len = static_cast<size_t>(record_length());
    for (int64_t i = 0; i < count; ++i)
      read(n + i, out.subspan(static_cast<size_t>(i) * len, len));
  }

  // Reads records n .. n+count-1 into out as read_range() does, in one request, and
  // returns how many of them the file holds (those after them read as zero bytes): the
  // length comes with the data, where asking for it would be a request of its own. The
  // default asks for the length.
  virtual int64_t read_some(int64_t n, int64_t count, std::span<uint8_t> out) {
    const int64_t held = record_count();
    read_range(n, count, out);
    return std::clamp<int64_t>(held - (n - 1), 0, count);
  }

  // Writes record n; writing past the end extends the file.
  virtual void write(int64_t n, std::span<const uint8_t> data) = 0;

  // Writes records n .. n+count-1 from data (count * record_length() bytes) in one go.
  // The default writes record by record.
  virtual void write_range(int64_t n, int64_t count, std::span<const uint8_t> data) {
    const auto len = static_cast<size_t>(record_length());
    for (int64_t i = 0; i < count; ++i)
      write(n + i, data.subspan(static_cast<size_t>(i) * len, len));
  }

  // Makes every write made to this file so far durable: when it returns, the records
  // are on the disk and survive a power cut. Until then a power cut may lose any of
  // them, in any order. A failure is an I/O error (57) or a full disk (61).
  virtual void sync() = 0;
  // Starts writing this file's changes to the disk without waiting for them, so that the
  // flushes of several files that follow (sync() of each) wait for writes already under
  // way together, not one file's after another's. Only a hint: nothing is durable until
  // sync() returns, and a failure is reported there.
  virtual void start_sync() {}

  // The locking primitives of the seam. The programs take their locks as RecordLock
  // values, never by hand: a RecordLock is released on every way out, and the file
  // tables refuse to close a file while one is out on it.
  //
  // Exclusive lock of records n .. n+count-1, without waiting. Held by another open
  // file (this process or another): BasicError 70. Locking a range this file already
  // holds succeeds.
  virtual void lock(int64_t n, int64_t count = 1) = 0;

  // Shared lock of a range, for reading several records at once while no writer is in
  // the middle of one of them. Conflicts only with exclusive locks: 70.
  virtual void lock_shared(int64_t n, int64_t count = 1) = 0;

  // Releases the locks this file holds on the range (none held: no error).
  virtual void unlock(int64_t n, int64_t count = 1) = 0;

  // The number of whole records in the file now.
  virtual int64_t record_count() = 0;
  // The same, or any number of at least `wanted` when the file is known to hold that
  // many without asking (a file whose length was asked before, and which only grows):
  // for a check that needs only to know there are `wanted`. By default it asks.
  virtual int64_t record_count_at_least(int64_t wanted) {
    (void)wanted;
    return record_count();
  }

  // RecordLock values held on this file now. A file with one out is kept open by the
  // programs' file tables: the lock is the file's until it goes.
  int locks_out() const { return locks_out_; }

 private:
  friend class RecordLock;
  int locks_out_ = 0;
  // Lives exactly as long as the file. Closing a file releases its locks, so a lock
  // value that goes after its file (a table destroyed first) has nothing left to
  // release; it sees this gone and touches nothing, instead of a file that is no more.
  std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
};

// A record lock held for the lifetime of the value (or until release()). Moving hands
// the lock on; an empty value holds nothing.
class RecordLock {
 public:
  enum class Kind { exclusive, shared };

  RecordLock() = default;
  // Takes the lock (BasicError 70 when another open file holds the range; nothing is
  // held then).
  RecordLock(RecordFile& file, int64_t n, int64_t count = 1, Kind kind = Kind::exclusive)
      : n_(n), count_(count) {
    if (kind == Kind::shared)
      file.lock_shared(n, count);
    else
      file.lock(n, count);
    file_ = &file;
    alive_ = file.alive_;
    ++file.locks_out_;
  }
  // A value for a lock this open file holds already (the write plan takes over the
  // locks of the records it will write when their first holders let go of them); it is
  // released as any other.
  static RecordLock adopt(RecordFile& file, int64_t n, int64_t count = 1) {
    RecordLock lock;
    lock.file_ = &file;
    lock.alive_ = file.alive_;
    lock.n_ = n;
    lock.count_ = count;
    ++file.locks_out_;
    return lock;
  }
  RecordLock(const RecordLock&) = delete;
  RecordLock& operator=(const RecordLock&) = delete;
  RecordLock(RecordLock&& o) noexcept
      : file_(o.file_), alive_(std::move(o.alive_)), n_(o.n_), count_(o.count_) {
    o.file_ = nullptr;
  }
  RecordLock& operator=(RecordLock&& o) noexcept {
    if (this != &o) {
      release();
      file_ = o.file_;
      alive_ = std::move(o.alive_);
      n_ = o.n_;
      count_ = o.count_;
      o.file_ = nullptr;
    }
    return *this;
  }
  ~RecordLock() { release(); }

  bool held() const { return file_ != nullptr && !alive_.expired(); }

  // Lets go of every lock of `locks` (left empty), with one unlock per file for all of
  // its locks in the list when they are all the locks out on that file: then the range
  // from the first to the last holds no other lock of this open file's (the locks of
  // other open files, other stations, are not touched by an unlock), and one request to
  // a file server does what one per record would. Otherwise one by one.
  static void release_together(std::vector<RecordLock>& locks) noexcept;
  void release() noexcept {
    if (file_ && !alive_.expired()) {
      --file_->locks_out_;
      try {
        file_->unlock(n_, count_);
      } catch (...) {
      }
    }
    file_ = nullptr;
    alive_.reset();
  }

 private:
  RecordFile* file_ = nullptr;
  std::weak_ptr<const bool> alive_;
  int64_t n_ = 0, count_ = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Opens a record file for shared read/write, creating it empty when missing (a file
  // no station has written yet reads as all zeros), with the access of a file of the
  // shop's. The descriptor is close-on-exec.
  virtual std::unique_ptr<RecordFile> open_records(const std::string& path, int record_length) = 0;

  // open_records(), saying in `made` whether this call made the file (a file made must
  // have its directory flushed before it counts as on disk): one request, where asking
  // whether it exists first would be two. By default it asks.
  virtual std::unique_ptr<RecordFile> open_records_made(const std::string& path,
                                                        int record_length, bool& made) {
    made = !exists(path);
    return open_records(path, record_length);
  }

  // The same for a file that must be there already: nothing is created (missing: 53).
  // One request where asking whether it exists first would be two. By default it asks.
  virtual std::unique_ptr<RecordFile> open_existing_records(const std::string& path,
                                                            int record_length);

  // True when the file exists.
  virtual bool exists(const std::string& path) = 0;

  // The whole content of a file opened for sequential input; missing: 53.
  virtual std::string read_file(const std::string& path) = 0;

  // Creates or replaces a file with `content`; `mode` is the access it may have
  // (kOwnerOnlyMode for a file that holds a secret: a file already there with more is
  // narrowed to it before the content goes in).
  virtual void write_file(const std::string& path, const std::string& content,
                          unsigned mode = kSharedFileMode) = 0;

  // write_file() without cutting a file that is there to nothing first: the content goes
  // over the old bytes and the file is then as long as the content. Cutting a file with
  // data on the disk to nothing makes this file system's close write it out and wait (a
  // guard for programs that truncate and write without flushing): 80 us against 9 here.
  // For a file whose content a crash may leave as it was (the empty state a chain starts
  // with). By default it is write_file().
  virtual void write_file_in_place(const std::string& path, const std::string& content,
                                   unsigned mode = kSharedFileMode) {
    write_file(path, content, mode);
  }

  // Creates a new file with `content` and the access `mode`. A file, a
  // directory or a symbolic link already standing at `path` is not reused or followed:
  // 58. For a file that others could otherwise plant or point elsewhere beforehand.
  virtual void create_file(const std::string& path, const std::string& content,
                           unsigned mode) = 0;

  // Replaces a file with `content` whole or not at all: the content goes into a new
  // file beside it, is flushed, and the new file is renamed over the old one, and the
  // rename is flushed too. A crash at any moment leaves the old file or the new one,
  // never a mix or an empty file. The new file has the mode (within `mode`), the group
  // and, for root, the owner of the one it replaces; a new name gets the access of a
  // file created with `mode`.
  virtual void replace_file(const std::string& path, const std::string& content,
                            unsigned mode = kSharedFileMode) = 0;
  // replace_file() in two steps, for a replacement whose moment matters (it must come
  // after some writes and before others) but whose content is known earlier: prepare
  // writes the content into a new file beside `path` and flushes it; commit() then only
  // renames it over `path` and flushes the directory, and returns when that is durable.
  // A replacement dropped uncommitted leaves `path` as it was (its file removed). A
  // failing commit throws; committed once, a further commit does nothing. By default
  // commit() is replace_file() of the content.
  class Replacement {
   public:
    virtual ~Replacement() = default;
    virtual void commit() = 0;
  };
  virtual std::unique_ptr<Replacement> prepare_replacement(const std::string& path,
                                                           const std::string& content,
                                                           unsigned mode = kSharedFileMode);

  // The same without the flushes, for content that an empty file stands for as well (the
  // empty state a chain starts with): a crash may leave the old file, the new one or an
  // empty one, never a mix of the two. By default it is replace_file.
  virtual void replace_file_unflushed(const std::string& path, const std::string& content,
                                      unsigned mode = kSharedFileMode) {
    replace_file(path, content, mode);
  }

  // Removes a file; missing: 53.
  virtual void remove_file(const std::string& path) = 0;

  // Adds `text` at the end of a file, creating it when missing (a log shared by the
  // stations). The real file system appends in one write, so that the lines of two
  // stations never mix; this default reads the file and writes it again.
  virtual void append_file(const std::string& path, const std::string& text) {
    write_file(path, (exists(path) ? read_file(path) : std::string()) + text);
  }

  // The names of the entries of a directory (not "." and ".."), in no set order.
  virtual std::vector<std::string> list_directory(const std::string& dir) = 0;

  // Makes the directory's entries durable: files created, renamed or removed in it
  // before the call survive a power cut once it returns.
  virtual void sync_directory(const std::string& dir) = 0;

  // Opens an existing record file for reading only, for a user who may read the data
  // files and not write them: nothing is created (missing: 53), writes fail (57), and
  // only shared locks can be taken. By default it is open_records.
  virtual std::unique_ptr<RecordFile> open_records_for_reading(const std::string& path,
                                                               int record_length) {
    return open_records(path, record_length);
  }

  // Renames `from` to `to` in one step, replacing a file at `to`: a reader sees the
  // old file or the new one, never neither. Durable once the directory is flushed
  // (sync_directory). This default copies and removes, for fakes only.
  virtual void rename_file(const std::string& from, const std::string& to) {
    write_file(to, read_file(from));
    remove_file(from);
  }

  // Gives the file at `path` the permission bits and the group of the file at `model`
  // (the file it is about to replace), durably, so that a file rewritten whole keeps
  // the access the shop gave it. A group that cannot be given: 75. By default nothing.
  virtual void copy_access(const std::string& model, const std::string& path) {
    (void)model;
    (void)path;
  }

  // Makes the folder `dir` one that the users of `group` (a group name or number) share:
  // the folder and every file in it (not what lies in its subfolders; no link is
  // followed) go to the group, the folder gets read, write and search for the group and
  // the setgid bit (files made in it later get its group), each file read and write for
  // the group; nothing else of their modes changes. Returns the folder's mode and the
  // number of files changed. An unknown group: 64; a group the user may not give files
  // to (not one of the user's groups, a file of someone else's): 75. By default the file
  // system cannot do it: 57.
  struct SharedFolder {
    unsigned mode = 0;
    int files = 0;
  };
  virtual SharedFolder share_with_group(const std::string& dir, const std::string& group);
};

// The real file system.
std::unique_ptr<FileSystem> make_posix_file_system();

// A write that would take a file past the process's file-size limit (ulimit -f) then
// fails with EFBIG, which the seams report as a full disk (61), instead of killing the
// program with SIGXFSZ in the middle of a step. Called once at start-up; programs that
// this one starts get the ordinary signal back (programs.h).
void report_oversized_writes_as_errors();

// Path of `name` inside directory `dir`. The name must be a plain file name: a "/", a
// "..", a control character or an empty name is a bad file name (BasicError 64).
std::string path_in(const std::string& dir, const std::string& name);

// `path` made absolute against the working folder, as std::filesystem::absolute gives it
// (nothing normalised), without the path library, whose first use costs a start about
// 25,000 instructions.
std::string absolute_path(const std::string& path);

}  // namespace till
