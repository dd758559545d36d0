// The real record files: pread/pwrite on one descriptor per open file, and record
// locks that are open-file-description locks. The locking hazards are explained next to
// the code that deals with them.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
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
  throw BasicError(error_code_from_errno(errnum), what + " " + path + ": " + std::strerror(errnum));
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
  void read_bytes(off_t offset, std::span<uint8_t> out) {
    size_t done = 0;
    while (done < out.size()) {
      ssize_t got = ::pread(fd_, out.data() + done, out.size() - done, offset + done);
      if (got < 0) {
        if (errno == EINTR) continue;
        throw_errno(errno, "read", path_);
      }
      if (got == 0) break;  // end of file
      done += static_cast<size_t>(got);
    }
    // What lies past the end reads as zero bytes, so that a counter in a record never
    // written reads as 0: the stored files rely on it for their empty headers.
    std::memset(out.data() + done, 0, out.size() - done);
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
        throw BasicError(err::kAccessDenied, what + " is locked by another open file");
      throw BasicError(e == EINVAL ? err::kDeviceIO : error_code_from_errno(e),
                       "lock " + what + ": " + std::strerror(e));
    }
  }

  int fd_;
  std::string path_;
  int record_length_;
};

// The content into a new file beside `path` (flushed when `flush`), renamed over it. A
// name of its own for every writer, so that two programs saving the same file at once
// each rename a whole file of theirs; the last rename wins.
void write_and_rename(const std::string& path, const std::string& content, unsigned mode,
                      bool flush) {
  std::string temp = path + ".XXXXXX";
  Descriptor fd(::mkostemp(temp.data(), O_CLOEXEC));
  if (fd.get() < 0) throw_errno(errno, "create", temp);
  try {
    if (::fchmod(fd.get(), mode & 07777) != 0) throw_errno(errno, "chmod", temp);
    write_all(fd.get(), reinterpret_cast<const uint8_t*>(content.data()), content.size(), 0,
              temp);
    if (flush && ::fdatasync(fd.get()) != 0) throw_errno(errno, "sync", temp);
    if (int e = fd.close_now(); e != 0) throw_errno(e, "close", temp);
    if (::rename(temp.c_str(), path.c_str()) != 0) throw_errno(errno, "rename", path);
  } catch (...) {
    ::unlink(temp.c_str());
    throw;
  }
}

class PosixFileSystem : public FileSystem {
 public:
  std::unique_ptr<RecordFile> open_records(const std::string& path, int record_length) override {
    if (record_length < 1)
      throw BasicError(err::kInvalidArgument,
                       "record length " + std::to_string(record_length) + " for " + path);
    // The folder is not created: a missing data folder is a set-up mistake to report,
    // not something to paper over with a new empty folder.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) throw_errno(errno, "open", path);
    return std::make_unique<PosixRecordFile>(fd, path, record_length);
  }

  bool exists(const std::string& path) override {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
  }

  std::string read_file(const std::string& path) override {
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) throw_errno(errno, "open", path);
    std::string content;
    char buffer[65536];
    for (;;) {
      ssize_t got = ::pread(fd.get(), buffer, sizeof buffer, static_cast<off_t>(content.size()));
      if (got < 0) {
        if (errno == EINTR) continue;
        throw_errno(errno, "read", path);
      }
      if (got == 0) return content;
      content.append(buffer, static_cast<size_t>(got));
    }
  }

  void write_file(const std::string& path, const std::string& content, unsigned mode) override {
    Descriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode));
    if (fd.get() < 0) throw_errno(errno, "open", path);
    // The mode of open() applies only when the file is new. A file that already
    // exists with wider permissions is narrowed before the content goes in, so a
    // secret is never written into a file others can read.
    struct stat st;
    if (::fstat(fd.get(), &st) != 0) throw_errno(errno, "stat", path);
    if ((st.st_mode & 07777 & ~mode) != 0 && ::fchmod(fd.get(), mode & 07777) != 0)
      throw_errno(errno, "chmod", path);
    write_all(fd.get(), reinterpret_cast<const uint8_t*>(content.data()), content.size(), 0, path);
    if (int e = fd.close_now(); e != 0) throw_errno(e, "close", path);
  }

  void create_file(const std::string& path, const std::string& content, unsigned mode) override {
    // O_EXCL refuses any name that stands already, a dangling link included, and
    // O_NOFOLLOW makes sure no link is ever written through.
    Descriptor fd(
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode & 07777));
    if (fd.get() < 0) throw_errno(errno, "create", path);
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

  void remove_file(const std::string& path) override {
    if (::unlink(path.c_str()) != 0) throw_errno(errno, "remove", path);
  }

  void append_file(const std::string& path, const std::string& text) override {
    Descriptor fd(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644));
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

  std::unique_ptr<RecordFile> open_records_for_reading(const std::string& path,
                                                       int record_length) override {
    if (record_length < 1)
      throw BasicError(err::kInvalidArgument,
                       "record length " + std::to_string(record_length) + " for " + path);
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw_errno(errno, "open", path);
    return std::make_unique<PosixRecordFile>(fd, path, record_length);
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

 private:
  static std::string directory_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
  }
};

}  // namespace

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

}  // namespace till
