// The state-file hold: an open-file-description lock on STATE.lock, handed on through
// exec. Notes on the hazards next to the code that keeps clear of them.
#include "platform/state_hold.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/error.h"

namespace till {
namespace {

constexpr const char* kHoldVariable = "TILL_STATE_HOLD";

// Whole-file write lock. An open-file-description lock belongs to the open file, not to
// the process: it survives the exec of the next program (which keeps the descriptor)
// and is not lost when some other descriptor of the same file is closed, as a classic
// process lock would be.
bool lock_whole(int fd) {
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = 0;
  fl.l_len = 0;
  return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

struct Identity {
  dev_t dev = 0;
  ino_t ino = 0;
};

std::string hold_text(int fd, const Identity& id) {
  return std::to_string(fd) + ":" + std::to_string(id.dev) + ":" + std::to_string(id.ino);
}

// The descriptor TILL_STATE_HOLD names, when it is still open on the lock file it names
// (a number inherited from somewhere else, or a file replaced since, is not ours); -1
// otherwise. With `want`, only when that is the very file.
int named_hold(const Identity* want) {
  const char* text = std::getenv(kHoldVariable);
  if (!text || !*text) return -1;
  std::string_view s(text);
  long long parts[3] = {-1, -1, -1};
  for (long long& part : parts) {
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), part);
    if (ec != std::errc()) return -1;
    s.remove_prefix(size_t(end - s.data()));
    if (!s.empty() && s.front() == ':') s.remove_prefix(1);
  }
  const int fd = int(parts[0]);
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0) return -1;
  if (parts[1] != static_cast<long long>(st.st_dev) || parts[2] != static_cast<long long>(st.st_ino))
    return -1;
  if (want && (st.st_dev != want->dev || st.st_ino != want->ino)) return -1;
  return fd;
}

class PosixStateHold : public StateHold {
 public:
  PosixStateHold(int fd, std::string lock_path) : fd_(fd), lock_path_(std::move(lock_path)) {}
  // A program lets go when it ends; one that starts the next program does so from
  // inside main, while the hold still lives, so the lock passes through the exec.
  ~PosixStateHold() override {
    ::unsetenv(kHoldVariable);
    ::close(fd_);
  }
  PosixStateHold(const PosixStateHold&) = delete;
  PosixStateHold& operator=(const PosixStateHold&) = delete;
  const std::string& lock_path() const override { return lock_path_; }

 private:
  int fd_;
  std::string lock_path_;
};

}  // namespace

std::unique_ptr<StateHold> take_state_hold(const std::string& state_path) {
  const std::string lock_path = state_path + ".lock";
  // Close-on-exec, so that no program started later gets it unless it is the next
  // program of the chain.
  int fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    const int e = errno;
    throw BasicError(error_code_from_errno(e), "cannot open " + lock_path + ": " + strerror(e));
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int e = errno;
    ::close(fd);
    throw BasicError(error_code_from_errno(e), "cannot stat " + lock_path + ": " + strerror(e));
  }
  const Identity id{st.st_dev, st.st_ino};
  // Handed over by the program before in this chain: that open file holds the lock
  // already, and locking it again through its own descriptor succeeds. The one just
  // opened must not try: two open files conflict even within one process.
  if (const int inherited = named_hold(&id); inherited >= 0) {
    ::close(fd);
    if (!lock_whole(inherited)) {
      throw BasicError(err::kAccessDenied, lock_path + " is held by another running program");
    }
    // It came through the exec without close-on-exec; no other child may get it.
    const int flags = ::fcntl(inherited, F_GETFD);
    if (flags >= 0) ::fcntl(inherited, F_SETFD, flags | FD_CLOEXEC);
    return std::make_unique<PosixStateHold>(inherited, lock_path);
  }
  if (!lock_whole(fd)) {
    const int e = errno;
    ::close(fd);
    if (e == EAGAIN || e == EACCES) {
      throw BasicError(err::kAccessDenied, lock_path + " is held by another running program");
    }
    throw BasicError(error_code_from_errno(e), "cannot lock " + lock_path + ": " + strerror(e));
  }
  // Named for the next program of the chain. The descriptor stays close-on-exec: a
  // print command or a card client started meanwhile must not get it, or one that
  // outlives this program (the station killed while it prints) would keep the file
  // held and the station could not be started again until it ended. Only the exec of
  // the next program keeps it (keep_state_hold_through_exec).
  ::setenv(kHoldVariable, hold_text(fd, id).c_str(), 1);
  return std::make_unique<PosixStateHold>(fd, lock_path);
}

bool keep_state_hold_through_exec(bool keep) {
  const int fd = named_hold(nullptr);
  if (fd < 0) return false;
  const int flags = ::fcntl(fd, F_GETFD);
  if (flags < 0) return false;
  return ::fcntl(fd, F_SETFD, keep ? flags & ~FD_CLOEXEC : flags | FD_CLOEXEC) == 0;
}

}  // namespace till
