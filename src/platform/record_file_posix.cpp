// The real record files: pread/pwrite on one descriptor per open file, and record
// locks that are open-file-description locks. The locking hazards are explained next to
// the code that deals with them.
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/descriptor.h"
#include "platform/error.h"
#include "platform/record_file.h"

namespace till {
namespace {

// No data file of the suite comes near this; a record number that reaches past it is
// a garbage value (an uninitialised field, a negative number read as unsigned), and
// taking it at face value would make a sparse file of terabytes.
constexpr int64_t kMaxFileBytes = int64_t{1} << 40;

[[noreturn]] void throw_errno(int errnum, const std::string& what, const std::string& path) {
  throw BasicError(error_code_from_errno(errnum), what + " " + path + ": " + std::strerror(errnum))
      .on_path(path);
}

std::string directory_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

void write_all(int fd, const uint8_t* data, size_t size, off_t offset, const std::string& path) {
  while (size > 0) {
    ssize_t n = ::pwrite(fd, data, size, offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw_errno(errno, "write", path);
    }
    // A regular file does not accept zero bytes without an error; treat it as the
    // disk being full rather than looping for ever.
    if (n == 0) throw_errno(ENOSPC, "write", path);
    data += n;
    size -= static_cast<size_t>(n);
    offset += n;
  }
}

// A file just made in its folder takes the folder's access: read and write for the group
// when the folder is group-writable and `mode` lets the group write (a folder everyone
// may write, /tmp, is no group's folder: nothing is added there). open() has applied
// the umask already; the group's bits are put back here, since a user of the usual umask
// (022) would otherwise make files that the shop's other users cannot write, and the
// next station run by one of them would stop at its first write. A file system that
// keeps no modes of its own (a share whose server decides them) may refuse the change;
// the file then has what the server gives it, which is no error of ours.
void take_folder_access(int fd, const std::string& path, unsigned mode) {
  if ((mode & S_IWGRP) == 0) return;
  struct stat dir, st;
  if (::stat(directory_of(path).c_str(), &dir) != 0 || (dir.st_mode & S_IWGRP) == 0 ||
      (dir.st_mode & S_IWOTH) != 0)
    return;
  if (::fstat(fd, &st) != 0) return;
  const mode_t want = (st.st_mode & 07777) | S_IRGRP | S_IWGRP;
  if (want != (st.st_mode & 07777) && ::fchmod(fd, want) != 0) {
    // Left as the file system made it (above).
  }
}

// Opens `path` with `flags`, creating it with `mode` (less the umask, then the folder's
// access) when it is not there. A file that is there is opened at once: one request to
// a file server, not an exclusive create refused first. Only a file this call made is
// given an access: the mode of a file someone else made is never touched.
int open_or_create(const std::string& path, int flags, unsigned mode, bool* made = nullptr) {
  if (made) *made = false;
  for (int round = 0; round < 3; ++round) {
    int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd >= 0 || (errno != ENOENT && errno != EINTR)) return fd;
    fd = ::open(path.c_str(), flags | O_CREAT | O_EXCL | O_CLOEXEC, mode & 0777);
    if (fd >= 0) {
      take_folder_access(fd, path, mode);
      if (made) *made = true;
      return fd;
    }
    if (errno != EEXIST && errno != EINTR) return -1;
    // Made by someone else between the two calls, or a link that leads nowhere: once
    // more.
  }
  // A link to a missing file: created where it leads, as a plain open does.
  if (made) *made = true;
  return ::open(path.c_str(), flags | O_CREAT | O_CLOEXEC, mode & 0777);
}

// 64 bits from the kernel's random source. (std::random_device asks the processor what
// it can do first, which in a virtual machine costs more than the rest of a start.)
uint64_t random_bits() {
  uint64_t r = 0;
  if (::getrandom(&r, sizeof r, GRND_NONBLOCK) != ssize_t(sizeof r)) {
    // Not yet seeded at boot, or no such call: the clock and the address of a local
    // differ between any two programs making a name at once well enough for a name.
    struct timespec ts;
    ::clock_gettime(CLOCK_REALTIME, &ts);
    r = (uint64_t(ts.tv_sec) << 32) ^ uint64_t(ts.tv_nsec) ^ uint64_t(reinterpret_cast<uintptr_t>(&ts)) ^
        (uint64_t(::getpid()) << 16);
  }
  return r;
}

// A new file beside `path` under a name of its own (`temp`), created with `mode` less
// the umask. No one else's file is reused: the name is taken only when nothing stands
// there.
int create_beside(const std::string& path, unsigned mode, std::string& temp) {
  static constexpr char kLetters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  for (int tries = 0; tries < 100; ++tries) {
    uint64_t r = random_bits();
    temp = path + ".";
    for (int i = 0; i < 6; ++i, r /= 62) temp += kLetters[r % 62];
    const int fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          mode & 0777);
    if (fd >= 0 || (errno != EEXIST && errno != EINTR)) return fd;
  }
  errno = EEXIST;
  return -1;
}

class PosixRecordFile : public RecordFile {
 public:
  PosixRecordFile(int fd, std::string path, int record_length)
      : fd_(fd), path_(std::move(path)), record_length_(record_length) {}

  // Closing the descriptor releases this open file's locks and no one else's.
  ~PosixRecordFile() override { ::close(fd_); }

  int record_length() const override { return record_length_; }

  void read(int64_t n, std::span<uint8_t> out) override {
    check_size(out.size());
    read_bytes(byte_offset(n, 1), out);
  }

  void read_range(int64_t n, int64_t count, std::span<uint8_t> out) override {
    if (count < 1 || out.size() != static_cast<size_t>(count) * static_cast<size_t>(record_length_))
      throw BasicError(err::kInvalidArgument, "range buffer of " + std::to_string(out.size()) +
                                                  " bytes for " + std::to_string(count) +
                                                  " records of " + path_);
    read_bytes(byte_offset(n, count), out);
  }

  int64_t read_some(int64_t n, int64_t count, std::span<uint8_t> out) override {
    if (count < 1 || out.size() != static_cast<size_t>(count) * static_cast<size_t>(record_length_))
      throw BasicError(err::kInvalidArgument, "range buffer of " + std::to_string(out.size()) +
                                                  " bytes for " + std::to_string(count) +
                                                  " records of " + path_);
    return int64_t(read_bytes(byte_offset(n, count), out)) / record_length_;
  }

  void write(int64_t n, std::span<const uint8_t> data) override {
    check_size(data.size());
    write_all(fd_, data.data(), data.size(), byte_offset(n, 1), path_);
  }

  void write_range(int64_t n, int64_t count, std::span<const uint8_t> data) override {
    if (count < 1 ||
        data.size() != static_cast<size_t>(count) * static_cast<size_t>(record_length_))
      throw BasicError(err::kInvalidArgument, "range buffer of " + std::to_string(data.size()) +
                                                  " bytes for " + std::to_string(count) +
                                                  " records of " + path_);
    write_all(fd_, data.data(), data.size(), byte_offset(n, count), path_);
  }

  // fdatasync is enough: it also flushes the file's size when a write has extended it,
  // which is all of the metadata a record file needs to read its records back.
  void start_sync() override {
    // The flush that follows reports what fails; a file system without the call has
    // nothing to start.
    (void)::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
  }

  void sync() override {
    while (::fdatasync(fd_) != 0) {
      if (errno == EINTR) continue;
      throw_errno(errno, "sync", path_);
    }
  }

  void lock(int64_t n, int64_t count) override { set_lock(F_WRLCK, n, count); }
  void lock_shared(int64_t n, int64_t count) override { set_lock(F_RDLCK, n, count); }
  void unlock(int64_t n, int64_t count) override { set_lock(F_UNLCK, n, count); }

  int64_t record_count() override {
    struct stat st;
    if (::fstat(fd_, &st) != 0) throw_errno(errno, "stat", path_);
    return st.st_size / record_length_;
  }

 private:
  // The bytes the file held there (the rest of `out` is zero).
  size_t read_bytes(off_t offset, std::span<uint8_t> out) {
    ssize_t got;
    while ((got = ::pread(fd_, out.data(), out.size(), offset)) < 0) {
      if (errno != EINTR) throw_errno(errno, "read", path_);
    }
    // A regular file gives fewer bytes than asked only where it ends (a signal does not
    // cut a read of one short), so one read is enough: asking again would only hear the
    // end once more, a request to a file server for nothing. What lies past the end
    // reads as zero bytes, so that a counter in a record never written reads as 0: the
    // stored files rely on it for their empty headers.
    const size_t done = static_cast<size_t>(got);
    std::memset(out.data() + done, 0, out.size() - done);
    return done;
  }

  void check_size(size_t size) const {
    if (size != static_cast<size_t>(record_length_))
      throw BasicError(err::kInvalidArgument, "record buffer of " + std::to_string(size) +
                                                  " bytes for " + path_ + " (records of " +
                                                  std::to_string(record_length_) + ")");
  }

  // Byte offset of record n, after checking that records n .. n+count-1 lie inside
  // the largest file we accept.
  off_t byte_offset(int64_t n, int64_t count) const {
    if (n < 1 || count < 1 || n > kMaxFileBytes / record_length_ ||
        count > kMaxFileBytes / record_length_ || (n - 1 + count) * record_length_ > kMaxFileBytes)
      throw BasicError(err::kBadRecordNumber, "record " + std::to_string(n) + " (count " +
                                                  std::to_string(count) + ") of " + path_);
    return static_cast<off_t>((n - 1) * record_length_);
  }

  // Locking hazards, and how this code meets them:
  //
  // - Classic POSIX record locks (F_SETLK) belong to the process, not to the open
  //   file. Closing *any* descriptor of the file drops *all* the process's locks on
  //   it, so a routine that opens a file briefly (to count its records, say) would
  //   silently free the customer record another part of the program holds. And two
  //   descriptors of one process never conflict, so a program that has one file open
  //   twice would lock the same record twice and both "win". Open-file-description
  //   locks (F_OFD_SETLK) belong to the open file: each open_records() result keeps
  //   its own locks, closing it drops only those, and two opens in one process
  //   conflict exactly as two stations do. That is the behaviour the programs assume.
  // - The lock belongs to the open file description, which fork() shares: a child
  //   that did not exec would keep our locks alive after we close. Every descriptor
  //   is close-on-exec and every child we make execs at once, so a started program
  //   never holds a lock of ours.
  // - F_OFD_SETLK requires l_pid to be 0 (EINVAL otherwise); an old kernel without
  //   OFD locks also gives EINVAL. Both are reported as 57 with the reason in the
  //   detail, never as a bad name.
  // - A conflict is EAGAIN or EACCES depending on the system: both mean "in use by
  //   another open file", error 70. We never wait (F_OFD_SETLKW): the programs show
  //   their retry line and let the operator decide, and waiting while holding
  //   another lock could deadlock two stations.
  // - Relocking a range this file already holds replaces the lock type (shared to
  //   exclusive and back). When the upgrade conflicts it fails and leaves the
  //   existing lock as it was, so a failed upgrade loses nothing.
  // - Locks are byte ranges: two programs agree on a record only when they agree on
  //   the record length. Ranges past the end of the file are fine, which is what an
  //   append needs (the new record is locked before it exists).
  // - Locks are advisory: they keep out only those who lock. Every writer of the
  //   shared files locks the record first.
  void set_lock(short type, int64_t n, int64_t count) {
    struct flock fl;
    std::memset(&fl, 0, sizeof fl);
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = byte_offset(n, count);
    fl.l_len = static_cast<off_t>(count * record_length_);
    fl.l_pid = 0;
    while (::fcntl(fd_, F_OFD_SETLK, &fl) != 0) {
      int e = errno;
      if (e == EINTR) continue;
      std::string what =
          "record " + std::to_string(n) + " (count " + std::to_string(count) + ") of " + path_;
      if (e == EAGAIN || e == EACCES)
        throw BasicError(err::kAccessDenied, what + " is locked by another open file")
            .on_path(path_);
      throw BasicError(e == EINVAL ? err::kDeviceIO : error_code_from_errno(e),
                       "lock " + what + ": " + std::strerror(e))
          .on_path(path_);
    }
  }

  int fd_;
  std::string path_;
  int record_length_;
};

// A record file of `record_length` on the descriptor `open` gives (-1 with errno set when
// it fails); a length below 1 is refused before anything is opened.
template <class Open>
std::unique_ptr<RecordFile> record_file_on(const std::string& path, int record_length,
                                           const Open& open) {
  if (record_length < 1)
    throw BasicError(err::kInvalidArgument,
                     "record length " + std::to_string(record_length) + " for " + path);
  const int fd = open();
  if (fd < 0) throw_errno(errno, "open", path);
  return std::make_unique<PosixRecordFile>(fd, path, record_length);
}

// The file that replaces `old`: its mode (within `mode`), its group and, when we are root
// (an administrator's tilldata on a shop's folder), its owner, so that a file rewritten
// whole is as usable by the shop's users as it was. A group we may not give (not one of
// ours) is left as the folder gave it.
void keep_access_of(int fd, const struct stat& old, unsigned mode, const std::string& temp) {
  struct stat st;
  if (::fstat(fd, &st) != 0) throw_errno(errno, "stat", temp);
  const uid_t owner = ::geteuid() == 0 ? old.st_uid : uid_t(-1);
  if ((owner != uid_t(-1) && owner != st.st_uid) || old.st_gid != st.st_gid) {
    if (::fchown(fd, owner, old.st_gid) != 0) {
      // Kept as it is (above).
    }
  }
  if (::fchmod(fd, old.st_mode & mode & 0777) != 0) throw_errno(errno, "chmod", temp);
}

// The content into a new file beside `path` (flushed when `flush`); returns its name. A
// name of its own for every writer, so that two programs saving the same file at once
// each rename a whole file of theirs; the last rename wins.
std::string write_beside(const std::string& path, const std::string& content, unsigned mode,
                         bool flush) {
  struct stat old;
  const bool replacing = ::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode);
  std::string temp;
  Descriptor fd(create_beside(path, replacing ? 0600 : mode, temp));
  if (fd.get() < 0) throw_errno(errno, "create", path + ".*");
  try {
    if (replacing)
      keep_access_of(fd.get(), old, mode, temp);
    else
      take_folder_access(fd.get(), path, mode);
    write_all(fd.get(), reinterpret_cast<const uint8_t*>(content.data()), content.size(), 0,
              temp);
    if (flush && ::fdatasync(fd.get()) != 0) throw_errno(errno, "sync", temp);
    if (int e = fd.close_now(); e != 0) throw_errno(e, "close", temp);
  } catch (...) {
    ::unlink(temp.c_str());
    throw;
  }
  return temp;
}

void rename_over(const std::string& temp, const std::string& path) {
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    const int e = errno;
    ::unlink(temp.c_str());
    throw_errno(e, "rename", path);
  }
}

// The content into a new file beside `path`, renamed over it.
void write_and_rename(const std::string& path, const std::string& content, unsigned mode,
                      bool flush) {
  rename_over(write_beside(path, content, mode, flush), path);
}

// The content as the whole of the file at `path`, made when missing. `truncate` cuts the
// file to nothing before the content goes in; without it the content goes over the old
// bytes and the file is cut to the content's length before it (never to nothing).
void write_whole(const std::string& path, const std::string& content, unsigned mode,
                 bool truncate) {
  Descriptor fd(open_or_create(path, truncate ? O_WRONLY | O_TRUNC : O_WRONLY, mode));
  if (fd.get() < 0) throw_errno(errno, "open", path);
  // The mode of open() applies only when the file is new. A file that already
  // exists with wider permissions is narrowed before the content goes in, so a
  // secret is never written into a file others can read.
  struct stat st;
  if (::fstat(fd.get(), &st) != 0) throw_errno(errno, "stat", path);
  if ((st.st_mode & 0777 & ~mode) != 0 && ::fchmod(fd.get(), st.st_mode & mode & 0777) != 0)
    throw_errno(errno, "chmod", path);
  if (!truncate && st.st_size > static_cast<off_t>(content.size()) &&
      ::ftruncate(fd.get(), static_cast<off_t>(content.size())) != 0)
    throw_errno(errno, "truncate", path);
  write_all(fd.get(), reinterpret_cast<const uint8_t*>(content.data()), content.size(), 0, path);
  if (int e = fd.close_now(); e != 0) throw_errno(e, "close", path);
}

class PosixFileSystem : public FileSystem {
  // A replacement's new file on the disk, waiting for its rename.
  class Prepared final : public Replacement {
   public:
    Prepared(PosixFileSystem& fs, std::string path, std::string temp)
        : fs_(fs), path_(std::move(path)), temp_(std::move(temp)) {}
    ~Prepared() override {
      if (!temp_.empty()) ::unlink(temp_.c_str());
    }
    void commit() override {
      if (!temp_.empty()) {
        rename_over(temp_, path_);
        temp_.clear();
      }
      if (!synced_) {
        fs_.sync_directory(directory_of(path_));
        synced_ = true;
      }
    }

   private:
    PosixFileSystem& fs_;
    std::string path_, temp_;
    bool synced_ = false;
  };

 public:
  std::unique_ptr<RecordFile> open_records(const std::string& path, int record_length) override {
    // The folder is not created: a missing data folder is a set-up mistake to report,
    // not something to paper over with a new empty folder.
    return record_file_on(path, record_length,
                          [&] { return open_or_create(path, O_RDWR, kSharedFileMode); });
  }

  bool exists(const std::string& path) override {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
  }

  std::string read_file(const std::string& path) override {
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) throw_errno(errno, "open", path);
    // Read straight into the string, sized from the file (the files read so, the shared
    // state and a key script, are small; a large buffer on the stack would cost every
    // start a page fault for each of its pages).
    // One byte more than the file holds is asked for, so that a short read says the end
    // has been reached (a file that grew meanwhile is read on).
    struct stat st;
    size_t room = ::fstat(fd.get(), &st) == 0 && st.st_size > 0 ? size_t(st.st_size) + 1 : 4096;
    std::string content;
    for (;;) {
      const size_t at = content.size();
      content.resize(at + room);
      ssize_t got = ::pread(fd.get(), content.data() + at, room, static_cast<off_t>(at));
      if (got < 0) {
        content.resize(at);
        if (errno == EINTR) continue;
        throw_errno(errno, "read", path);
      }
      content.resize(at + static_cast<size_t>(got));
      if (static_cast<size_t>(got) < room) return content;
      room = std::max<size_t>(room, 4096);
    }
  }

  void write_file(const std::string& path, const std::string& content, unsigned mode) override {
    write_whole(path, content, mode, true);
  }

  void write_file_in_place(const std::string& path, const std::string& content,
                           unsigned mode) override {
    write_whole(path, content, mode, false);
  }

  void create_file(const std::string& path, const std::string& content, unsigned mode) override {
    // O_EXCL refuses any name that stands already, a dangling link included, and
    // O_NOFOLLOW makes sure no link is ever written through.
    Descriptor fd(
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode & 0777));
    if (fd.get() < 0) throw_errno(errno, "create", path);
    take_folder_access(fd.get(), path, mode);
    write_all(fd.get(), reinterpret_cast<const uint8_t*>(content.data()), content.size(), 0, path);
    if (int e = fd.close_now(); e != 0) throw_errno(e, "close", path);
  }

  void replace_file(const std::string& path, const std::string& content, unsigned mode) override {
    write_and_rename(path, content, mode, true);
    sync_directory(directory_of(path));
  }

  void replace_file_unflushed(const std::string& path, const std::string& content,
                              unsigned mode) override {
    write_and_rename(path, content, mode, false);
  }

  std::unique_ptr<Replacement> prepare_replacement(const std::string& path,
                                                   const std::string& content,
                                                   unsigned mode) override {
    return std::make_unique<Prepared>(*this, path, write_beside(path, content, mode, true));
  }

  void remove_file(const std::string& path) override {
    if (::unlink(path.c_str()) != 0) throw_errno(errno, "remove", path);
  }

  void append_file(const std::string& path, const std::string& text) override {
    Descriptor fd(open_or_create(path, O_WRONLY | O_APPEND, kSharedFileMode));
    if (fd.get() < 0) throw_errno(errno, "open", path);
    // O_APPEND places each write at the end, whatever offset pwrite names.
    write_all(fd.get(), reinterpret_cast<const uint8_t*>(text.data()), text.size(), 0, path);
    if (int e = fd.close_now(); e != 0) throw_errno(e, "close", path);
  }

  std::vector<std::string> list_directory(const std::string& dir) override {
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) throw_errno(errno, "list", dir);
    std::vector<std::string> names;
    errno = 0;
    while (const dirent* e = ::readdir(d)) {
      const std::string name = e->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    const int e = errno;
    ::closedir(d);
    if (e != 0) throw_errno(e, "list", dir);
    return names;
  }

  void sync_directory(const std::string& dir) override {
    Descriptor fd(::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0) throw_errno(errno, "open", dir);
    while (::fsync(fd.get()) != 0) {
      if (errno == EINTR) continue;
      throw_errno(errno, "sync", dir);
    }
  }

  std::unique_ptr<RecordFile> open_records_made(const std::string& path, int record_length,
                                                bool& made) override {
    return record_file_on(path, record_length,
                          [&] { return open_or_create(path, O_RDWR, kSharedFileMode, &made); });
  }

  std::unique_ptr<RecordFile> open_existing_records(const std::string& path,
                                                    int record_length) override {
    return record_file_on(path, record_length,
                          [&] { return ::open(path.c_str(), O_RDWR | O_CLOEXEC); });
  }

  std::unique_ptr<RecordFile> open_records_for_reading(const std::string& path,
                                                       int record_length) override {
    return record_file_on(path, record_length,
                          [&] { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC); });
  }

  void rename_file(const std::string& from, const std::string& to) override {
    if (::rename(from.c_str(), to.c_str()) != 0) throw_errno(errno, "rename", from + " to");
  }

  void copy_access(const std::string& model, const std::string& path) override {
    struct stat st;
    if (::stat(model.c_str(), &st) != 0) throw_errno(errno, "stat", model);
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() < 0) throw_errno(errno, "open", path);
    // The group first: giving a file away to a group may clear its set-group-ID bit,
    // which the mode then sets back. Owner stays: only root may give a file away, and
    // the shop's access lies in the group and the mode.
    struct stat now;
    if (::fstat(fd.get(), &now) != 0) throw_errno(errno, "stat", path);
    if (now.st_gid != st.st_gid && ::fchown(fd.get(), static_cast<uid_t>(-1), st.st_gid) != 0)
      throw_errno(errno, "give the group of " + model + " to", path);
    if (::fchmod(fd.get(), st.st_mode & 07777) != 0) throw_errno(errno, "chmod", path);
    // fdatasync would leave the new mode in the cache; a power cut could then bring the
    // file back with the access it was created with.
    while (::fsync(fd.get()) != 0) {
      if (errno == EINTR) continue;
      throw_errno(errno, "sync", path);
    }
  }

  SharedFolder share_with_group(const std::string& dir, const std::string& group) override {
    const gid_t gid = group_id(group);
    Descriptor folder(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0) throw_errno(errno, "open", dir);
    struct stat st;
    if (::fchown(folder.get(), uid_t(-1), gid) != 0) throw_errno(errno, "give to " + group, dir);
    if (::fstat(folder.get(), &st) != 0) throw_errno(errno, "stat", dir);
    const mode_t folder_mode = (st.st_mode & 07777) | S_IRWXG | S_ISGID;
    if (::fchmod(folder.get(), folder_mode) != 0) throw_errno(errno, "chmod", dir);
    SharedFolder shared{unsigned(folder_mode), 0};
    for (const std::string& name : list_directory(dir)) {
      // Only the folder's own files, each opened without following a link, so that a
      // link planted in the folder cannot hand a file elsewhere to the group.
      const std::string path = dir + "/" + name;
      Descriptor fd(::openat(folder.get(), name.c_str(),
                             O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
      if (fd.get() < 0) {
        if (errno == ELOOP || errno == ENOENT) continue;
        throw_errno(errno, "open", path);
      }
      if (::fstat(fd.get(), &st) != 0) throw_errno(errno, "stat", path);
      if (!S_ISREG(st.st_mode)) continue;
      if (::fchown(fd.get(), uid_t(-1), gid) != 0) throw_errno(errno, "give to " + group, path);
      if (::fchmod(fd.get(), (st.st_mode & 07777) | S_IRGRP | S_IWGRP) != 0)
        throw_errno(errno, "chmod", path);
      ++shared.files;
    }
    return shared;
  }

 private:
  // A group by its name, or else by its number.
  static gid_t group_id(const std::string& group) {
    std::vector<char> buffer(16384);
    struct group entry, *found = nullptr;
    int e;
    while ((e = ::getgrnam_r(group.c_str(), &entry, buffer.data(), buffer.size(), &found)) ==
           ERANGE)
      buffer.resize(buffer.size() * 2);
    if (e != 0) throw_errno(e, "look up the group", group);
    if (found) return found->gr_gid;
    unsigned number = 0;
    const char* end = group.data() + group.size();
    if (!group.empty() && std::from_chars(group.data(), end, number).ptr == end)
      return gid_t(number);
    throw BasicError(err::kBadFileName, "there is no group named " + group);
  }
};

}  // namespace

void RecordLock::release_together(std::vector<RecordLock>& locks) noexcept {
  std::vector<RecordFile*> files;
  for (const RecordLock& l : locks)
    if (l.held() && std::find(files.begin(), files.end(), l.file_) == files.end())
      files.push_back(l.file_);
  for (RecordFile* f : files) {
    int in_list = 0;
    int64_t first = 0, end = 0;
    for (const RecordLock& l : locks) {
      if (!l.held() || l.file_ != f) continue;
      first = in_list == 0 ? l.n_ : std::min(first, l.n_);
      end = in_list == 0 ? l.n_ + l.count_ : std::max(end, l.n_ + l.count_);
      ++in_list;
    }
    if (in_list < 2 || in_list != f->locks_out()) continue;
    for (RecordLock& l : locks) {
      if (!l.held() || l.file_ != f) continue;
      l.file_ = nullptr;
      l.alive_.reset();
    }
    f->locks_out_ -= in_list;
    try {
      f->unlock(first, end - first);
    } catch (...) {
    }
  }
  // Whatever is left, one by one, last taken first.
  while (!locks.empty()) locks.pop_back();
}

namespace {
// The default: the content kept, replaced whole at the commit.
class ReplaceAtCommit final : public FileSystem::Replacement {
 public:
  ReplaceAtCommit(FileSystem& fs, std::string path, std::string content, unsigned mode)
      : fs_(fs), path_(std::move(path)), content_(std::move(content)), mode_(mode) {}
  void commit() override {
    if (done_) return;
    fs_.replace_file(path_, content_, mode_);
    done_ = true;
  }

 private:
  FileSystem& fs_;
  std::string path_, content_;
  unsigned mode_;
  bool done_ = false;
};
}  // namespace

std::unique_ptr<FileSystem::Replacement> FileSystem::prepare_replacement(const std::string& path,
                                                                         const std::string& content,
                                                                         unsigned mode) {
  return std::make_unique<ReplaceAtCommit>(*this, path, content, mode);
}

std::unique_ptr<RecordFile> FileSystem::open_existing_records(const std::string& path,
                                                              int record_length) {
  if (!exists(path)) throw BasicError(err::kFileNotFound, "open " + path + ": no such file").on_path(path);
  return open_records(path, record_length);
}

FileSystem::SharedFolder FileSystem::share_with_group(const std::string& dir,
                                                      const std::string& group) {
  throw BasicError(err::kDeviceIO, "this file system cannot give " + dir + " to " + group);
}

std::unique_ptr<FileSystem> make_posix_file_system() {
  return std::make_unique<PosixFileSystem>();
}

void report_oversized_writes_as_errors() {
  ::signal(SIGXFSZ, SIG_IGN);
}

std::string path_in(const std::string& dir, const std::string& name) {
  // The name comes from a data file or another program; it must stay a plain name
  // inside dir, whatever it contains.
  bool bad = name.empty() || name == "." || name.find('/') != std::string::npos ||
             name.find("..") != std::string::npos;
  for (unsigned char c : name)
    if (c < 32 || c == 127) bad = true;
  if (bad) throw BasicError(err::kBadFileName, "bad file name \"" + name + "\"");
  if (dir.empty()) return name;
  return dir.back() == '/' ? dir + name : dir + "/" + name;
}

std::string absolute_path(const std::string& path) {
  if (!path.empty() && path.front() == '/') return path;
  std::unique_ptr<char, decltype(&std::free)> cwd(::getcwd(nullptr, 0), &std::free);
  // A working folder that cannot be named is reported as the path library reports it.
  if (!cwd) return std::filesystem::absolute(path).string();
  std::string out(cwd.get());
  if (path.empty()) return out;
  if (out.back() != '/') out += '/';
  return out + path;
}

}  // namespace till
