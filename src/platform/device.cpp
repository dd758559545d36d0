// Printer and serial devices: a port name is mapped to a file that is appended
// to, a device node (a serial line set up with termios), or a command started for each
// job. Every wait on a device is bounded: descriptors are non-blocking and polled, so a
// device that stops taking bytes, or a command that neither reads nor ends, is given up
// after the time limit instead of holding the program (and its locks) for ever.
#include "platform/device.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <vector>

#include "platform/descriptor.h"
#include "platform/error.h"
#include "platform/programs.h"

extern char** environ;

namespace till {
namespace {

using SteadyClock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A device is watched in steps of this length: the notice of a wait comes this often.
constexpr int kTickMs = 200;
// Bytes handed to one write() call.
constexpr size_t kPiece = 64 * 1024;
// What is kept of a command's standard error: its last lines are what it says last.
constexpr size_t kErrorTextKept = 16 * 1024;

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string trim(std::string_view s) {
  size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  size_t e = s.find_last_not_of(' ');
  return std::string(s.substr(b, e - b + 1));
}

// Line settings "speed,parity,data,stop[,option...]". A field left empty keeps what
// the line is set to now.
struct SerialSettings {
  std::optional<speed_t> speed;
  std::optional<char> parity;  // N E O M S
  std::optional<int> data_bits;
  std::optional<int> stop_bits;
  bool rts_off = false;
};

[[noreturn]] void bad_settings(const std::string& name, const std::string& why) {
  throw BasicError(err::kDeviceUnavailable, "device " + name + ": " + why,
                   name + ": line settings: " + why);
}

// The comma-separated fields of the settings, blanks trimmed, in capitals.
std::vector<std::string> settings_fields(const std::string& text) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    size_t comma = text.find(',', start);
    fields.push_back(upper(trim(std::string_view(text).substr(start, comma - start))));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return fields;
}

int settings_number(const std::string& name, const std::string& f) {
  if (f.empty() || f.size() > 6 || f.find_first_not_of("0123456789") != std::string::npos)
    bad_settings(name, "\"" + f + "\" is not a number");
  return std::stoi(f);
}

speed_t line_speed(const std::string& name, const std::string& f) {
  static const struct {
    int baud;
    speed_t speed;
  } kSpeeds[] = {{75, B75},       {110, B110},     {150, B150},     {300, B300},      {600, B600},
                 {1200, B1200},   {1800, B1800},   {2400, B2400},   {4800, B4800},    {9600, B9600},
                 {19200, B19200}, {38400, B38400}, {57600, B57600}, {115200, B115200}};
  const int baud = settings_number(name, f);
  for (const auto& k : kSpeeds)
    if (k.baud == baud) return k.speed;
  bad_settings(name, "unsupported speed " + f);
}

// One option after the stop bits.
void take_line_option(const std::string& name, const std::string& f, SerialSettings& s) {
  if (f == "RS") {
    s.rts_off = true;
  } else if (f == "LF" || f == "ASC" || f == "BIN" || f == "PE") {
    // "LF" asks for a line feed after each carriage return. Our print streams
    // already end every line with CR LF, on every device, so the bytes are sent
    // as they are: adding another line feed would double-space every label.
  } else {
    // Handshake time-outs and buffer sizes (CS1000, DS0, RB512 ...) have no
    // meaning for a line without flow control; accept and ignore them.
    static const char* kTimed[] = {"CS", "DS", "CD", "OP", "RB", "TB"};
    bool known = false;
    for (const char* t : kTimed)
      if (f.starts_with(t) && f.find_first_not_of("0123456789", 2) == std::string::npos)
        known = true;
    if (!known) bad_settings(name, "option \"" + f + "\"");
  }
}

SerialSettings parse_serial_settings(const std::string& name, const std::string& text) {
  const std::vector<std::string> fields = settings_fields(text);
  SerialSettings s;
  if (fields.size() > 0 && !fields[0].empty()) s.speed = line_speed(name, fields[0]);
  if (fields.size() > 1 && !fields[1].empty()) {
    if (fields[1].size() != 1 || std::string_view("NEOMS").find(fields[1][0]) == std::string::npos)
      bad_settings(name, "parity \"" + fields[1] + "\"");
    s.parity = fields[1][0];
  }
  if (fields.size() > 2 && !fields[2].empty()) {
    s.data_bits = settings_number(name, fields[2]);
    if (*s.data_bits < 5 || *s.data_bits > 8) bad_settings(name, "data bits " + fields[2]);
  }
  if (fields.size() > 3 && !fields[3].empty()) {
    s.stop_bits = settings_number(name, fields[3]);
    if (*s.stop_bits < 1 || *s.stop_bits > 2) bad_settings(name, "stop bits " + fields[3]);
  }
  for (size_t i = 4; i < fields.size(); ++i) take_line_option(name, fields[i], s);
  return s;
}

// A raw line with the requested framing and no flow control: no translation of the
// bytes in either direction, no XON/XOFF (the printer's binary data would contain
// those codes), no RTS/CTS, and modem lines ignored so a missing carrier cannot block
// the output.
void set_up_serial_line(int fd, const std::string& name, const SerialSettings& s) {
  termios t;
  if (::tcgetattr(fd, &t) != 0)
    throw BasicError(err::kDeviceUnavailable, "serial line " + name + ": " + strerror(errno),
                     "serial line: " + std::string(strerror(errno)));
  const tcflag_t old_cflag = t.c_cflag;
  const speed_t old_speed = ::cfgetospeed(&t);
  ::cfmakeraw(&t);  // also forces 8 bits, no parity: put back what the settings leave open
  t.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
  t.c_cflag |= CLOCAL | CREAD;
  t.c_iflag &= ~(IXON | IXOFF | IXANY);
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;

  static const tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
  t.c_cflag |= s.data_bits ? kSizes[*s.data_bits - 5] : (old_cflag & CSIZE);
  if (!s.parity) {
    t.c_cflag |= old_cflag & (PARENB | PARODD | CMSPAR);
  } else if (*s.parity != 'N') {
    t.c_cflag |= PARENB;
    if (*s.parity == 'O' || *s.parity == 'M') t.c_cflag |= PARODD;
    if (*s.parity == 'M' || *s.parity == 'S') t.c_cflag |= CMSPAR;
  }
  if (s.stop_bits ? *s.stop_bits == 2 : (old_cflag & CSTOPB) != 0) t.c_cflag |= CSTOPB;
  speed_t speed = s.speed.value_or(old_speed);
  ::cfsetospeed(&t, speed);
  ::cfsetispeed(&t, speed);
  if (::tcsetattr(fd, TCSANOW, &t) != 0)
    throw BasicError(err::kDeviceUnavailable, "serial line " + name + ": " + strerror(errno),
                     "serial line: " + std::string(strerror(errno)));
  if (s.rts_off) {
    // Request-to-send is not used: drop the line. Not every serial driver (nor a
    // pseudo-terminal) has modem lines, and the output works without it.
    int bits = TIOCM_RTS;
    ::ioctl(fd, TIOCMBIC, &bits);
  }
}

// A FIFO or a device node whose reader has gone makes write() raise SIGPIPE, which would
// kill the whole program mid-invoice. For the writes of one delivery the signal is
// blocked, and a SIGPIPE they caused is taken off the pending set, so only EPIPE is
// seen. Not only a failed write raises it: when the reader goes away in the middle of a
// long write, the kernel returns the part written *and* raises SIGPIPE. Ignoring
// SIGPIPE for the process instead would carry over into every program started later,
// which would then not die of a closed pipe as they expect. Once per delivery, not per
// write: the four signal calls cost more than a short write itself. (A command's pipe
// never raises it: its reading end stays open here, see JobCommand.)
class SigpipeGuard {
 public:
  SigpipeGuard() {
    sigemptyset(&pipe_set_);
    sigaddset(&pipe_set_, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    was_pending_ = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipe_set_, &old_mask_);
  }
  SigpipeGuard(const SigpipeGuard&) = delete;
  SigpipeGuard& operator=(const SigpipeGuard&) = delete;
  // Also on the way out of a failed write, with errno kept for its message.
  ~SigpipeGuard() {
    const int e = errno;
    sigset_t pending;
    sigpending(&pending);
    if (!was_pending_ && sigismember(&pending, SIGPIPE) == 1) {
      timespec zero{};
      while (sigtimedwait(&pipe_set_, nullptr, &zero) < 0 && errno == EINTR) {
      }
    }
    pthread_sigmask(SIG_SETMASK, &old_mask_, nullptr);
    errno = e;
  }

 private:
  sigset_t pipe_set_, old_mask_;
  bool was_pending_ = false;
};

// Watches one delivery: the time since the device last took a byte, the limit, and the
// notice about every tick for as long as the delivery lasts.
class Progress {
 public:
  Progress(milliseconds limit, const WaitNotice& notice) : limit_(limit), notice_(notice) {}
  // The device has taken bytes.
  void made() { last_ = SteadyClock::now(); }
  milliseconds waited() const { return since(last_); }
  bool expired() const { return waited() >= limit_; }
  milliseconds limit() const { return limit_; }
  // Tells the caller how the delivery stands, once a tick at most.
  void notice() {
    if (!notice_ || since(last_notice_) < milliseconds(kTickMs)) return;
    last_notice_ = SteadyClock::now();
    notice_(JobWait{waited(), limit_, since(start_)});
  }
  // Milliseconds to wait in the next step: at most `step`, and no longer than what is
  // left of the limit.
  int step_ms(int step = kTickMs) const {
    const auto left = (limit_ - waited()).count();
    return static_cast<int>(std::clamp<long long>(left, 1, step));
  }

 private:
  static milliseconds since(SteadyClock::time_point t) {
    return std::chrono::duration_cast<milliseconds>(SteadyClock::now() - t);
  }

  milliseconds limit_;
  const WaitNotice& notice_;
  const SteadyClock::time_point start_ = SteadyClock::now();
  SteadyClock::time_point last_ = start_;
  SteadyClock::time_point last_notice_ = start_;
};

std::string seconds_text(milliseconds ms) {
  const double s = ms.count() / 1000.0;
  char buf[32];
  std::snprintf(buf, sizeof buf, s == std::floor(s) ? "%.0f s" : "%.1f s", s);
  return buf;
}

}  // namespace

std::string count_text(size_t n) {
  std::string digits = std::to_string(n);
  for (size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
  return digits;
}

namespace {

// What a command wrote on its standard error, as one readable line: control characters
// and runs of blanks become one blank.
std::string one_line(std::string_view text) {
  std::string line;
  for (unsigned char c : text) {
    const bool blank = c < 32 || c == 127;
    if (blank || c == ' ') {
      if (!line.empty() && line.back() != ' ') line.push_back(' ');
    } else {
      line.push_back(static_cast<char>(c));
    }
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

void set_non_blocking(int fd) {
  const int fl = ::fcntl(fd, F_GETFL);
  if (fl >= 0) ::fcntl(fd, F_SETFL, fl | O_NONBLOCK);
}

// ---- Files and device nodes ----------------------------------------------------------

void deliver_to_path(const std::string& path, const PortName& port, const std::string& device,
                     PrintJob& job, Progress& progress) {
  // Opened without waiting: a serial line would wait for its carrier at open, a FIFO
  // for its reader; either is a device that is not there rather than a hang.
  Descriptor fd(::open(path.c_str(),
                       O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0644));
  if (!fd.open()) {
    const std::string why = strerror(errno);
    throw BasicError(err::kDeviceUnavailable, "opening " + path + " for " + device + ": " + why,
                     "cannot open " + path + ": " + why);
  }
  // What was opened, not what the name was a moment before.
  struct stat st;
  const bool known = ::fstat(fd.get(), &st) == 0;
  const bool char_device = known && S_ISCHR(st.st_mode);
  if (char_device && port.serial && !port.settings.empty() && ::isatty(fd.get()))
    set_up_serial_line(fd.get(), device, parse_serial_settings(device, port.settings));

  // A plain file takes the job in one write and has no reader to lose: no SIGPIPE to
  // guard against. A device or a FIFO gets it a piece at a time, each write what the
  // device takes at once.
  const bool plain_file = known && S_ISREG(st.st_mode);
  std::optional<SigpipeGuard> guard;
  if (!plain_file) guard.emplace();
  const size_t most = plain_file ? job.bytes.size() : kPiece;
  while (job.delivered < job.bytes.size()) {
    const size_t n = std::min(most, job.bytes.size() - job.delivered);
    const ssize_t w = ::write(fd.get(), job.bytes.data() + job.delivered, n);
    if (w > 0) {
      job.delivered += static_cast<size_t>(w);
      progress.made();
      progress.notice();
      continue;
    }
    const int e = w < 0 ? errno : EIO;
    if (e == EINTR) continue;
    if (e == EAGAIN) {
      pollfd p{fd.get(), POLLOUT, 0};
      if (::poll(&p, 1, progress.step_ms()) == 0 && progress.expired())
        throw BasicError(
            err::kDeviceTimeout,
            path + " (" + device + ") took nothing for " + seconds_text(progress.limit()),
            "took nothing for " + seconds_text(progress.limit()));
      progress.notice();
      continue;
    }
    throw BasicError(err::kDeviceFault, "writing to " + path + " (" + device + "): " + strerror(e),
                     path + ": " + strerror(e));
  }
  if (const int e = fd.close_now(); e != 0 && e != EINTR)
    throw BasicError(err::kDeviceFault, "closing " + path + " (" + device + "): " + strerror(e),
                     path + ": " + strerror(e));
}

// ---- Commands ------------------------------------------------------------------------

// How long a command given up has to end after SIGTERM before its processes are killed.
constexpr milliseconds kStopGrace{500};
// How long killed processes are waited for; a process cannot refuse SIGKILL, so only one
// that nobody reaps (a zombie under a container's init that never waits) outlasts this.
constexpr milliseconds kKillWait{2000};

// True while a process of group `pgid` that the kernel still knows has not ended. One
// that has ended but not been reaped yet counts as gone: it can print nothing more, and
// the command's own processes are reaped by whoever inherits them (init, which in some
// containers takes a second or more), not by this program. Read from /proc; where it
// cannot be read, every process the kernel knows counts as alive.
bool group_alive(pid_t pgid) {
  DIR* d = ::opendir("/proc");
  if (!d) return true;
  bool alive = false;
  while (const dirent* e = ::readdir(d)) {
    if (e->d_name[0] < '1' || e->d_name[0] > '9') continue;
    char stat[512];
    const std::string path = std::string("/proc/") + e->d_name + "/stat";
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    const ssize_t n = fd.open() ? ::read(fd.get(), stat, sizeof stat - 1) : -1;
    if (n <= 0) continue;  // ended meanwhile
    stat[n] = '\0';
    // "pid (name) state ppid pgrp ...": the name may hold blanks and parentheses.
    const char* after_name = std::strrchr(stat, ')');
    char state = 0;
    long ppid = 0, group = 0;
    if (after_name && std::sscanf(after_name + 1, " %c %ld %ld", &state, &ppid, &group) == 3 &&
        group == pgid && state != 'Z' && state != 'X') {
      alive = true;
      break;
    }
  }
  ::closedir(d);
  return alive;
}

// A command started for one job: "sh -c COMMAND" reading the job on its standard input,
// what it says on its standard error kept for the operator.
//
// What the command has taken is known exactly: this program keeps the pipe's reading end
// open beside the command's, never reads from it while the command runs, and asks the
// kernel how many bytes are still in the pipe (FIONREAD). Bytes written less bytes still
// in the pipe are the bytes the command has read. So a command that ends with status 0
// has printed only when the pipe is empty by then and the whole job went into it; a job
// smaller than the pipe's buffer goes in whole before the command even runs, which is why
// a written job says nothing of a taken one. Holding the reading end also means the pipe
// never breaks: a command that ends early is seen by its end, never by SIGPIPE.
//
// The command runs in a process group of its own, so that one given up is stopped with
// everything it started, and its end is watched through a pidfd where the kernel has
// them (in short steps where it has not).
class JobCommand {
 public:
  JobCommand(const std::string& command, const std::string& device) : device_(device) {
    int in[2], err[2];
    if (::pipe2(in, O_CLOEXEC) != 0) fail_to_start(strerror(errno));
    probe_ = Descriptor(in[0]);
    input_ = Descriptor(in[1]);
    if (::pipe2(err, O_CLOEXEC) != 0) fail_to_start(strerror(errno));
    errors_ = Descriptor(err[0]);
    Descriptor child_err(err[1]);
    Descriptor null_fd(::open("/dev/null", O_WRONLY | O_CLOEXEC));

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 leaves the copies without close-on-exec; the originals close at exec.
    posix_spawn_file_actions_adddup2(&actions, probe_.get(), 0);
    if (null_fd.open()) posix_spawn_file_actions_adddup2(&actions, null_fd.get(), 1);
    posix_spawn_file_actions_adddup2(&actions, child_err.get(), 2);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    set_up_child_signals(attr);
    posix_spawnattr_setpgroup(&attr, 0);
    short flags = 0;
    posix_spawnattr_getflags(&attr, &flags);
    posix_spawnattr_setflags(&attr, static_cast<short>(flags | POSIX_SPAWN_SETPGROUP));
    std::string sh = "sh", dash_c = "-c", cmd = command;
    char* argv[] = {sh.data(), dash_c.data(), cmd.data(), nullptr};
    const int rc = posix_spawn(&pid_, "/bin/sh", &actions, &attr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) {
      pid_ = -1;
      fail_to_start(strerror(rc));
    }
#ifdef SYS_pidfd_open
    pidfd_ = Descriptor(static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0)));
#endif
    set_non_blocking(input_.get());
    set_non_blocking(errors_.get());
  }
  JobCommand(const JobCommand&) = delete;
  JobCommand& operator=(const JobCommand&) = delete;
  // A command left behind by a failure is stopped, never waited for without limit.
  ~JobCommand() {
    if (!settled_) stop();
  }

  // Gives the command the job, closes its input and waits for its end. Returns when it
  // has read every byte and ended with status 0; otherwise stops it and whatever it
  // started, and throws.
  void run(const std::string& bytes, Progress& progress) {
    const size_t total = bytes.size();
    size_t sent = 0, taken = 0;
    for (;;) {
      while (input_.open() && sent < total) {
        const ssize_t w =
            ::write(input_.get(), bytes.data() + sent, std::min(kPiece, total - sent));
        if (w > 0) {
          sent += static_cast<size_t>(w);
        } else if (w < 0 && errno == EAGAIN) {
          break;
        } else if (w == 0 || errno != EINTR) {
          const std::string why = w == 0 ? "the pipe took nothing" : strerror(errno);
          give_up(err::kDeviceFault, "could not be given the job: " + why);
        }
      }
      if (input_.open() && sent == total) input_.close_now();  // the end of its input
      // Looked at after the end is seen, so that what it read before it ended counts.
      const bool over = ended();
      const size_t now_taken = sent - std::min(sent, unread());
      if (now_taken > taken) {
        taken = now_taken;
        progress.made();
      }
      if (over) break;
      if (progress.expired()) give_up_at_limit(progress, taken, total);
      wait_step(progress, input_.open());
      progress.notice();
    }
    read_errors();
    // Its status is lost: not known to have printed, so it has not.
    if (lost_) give_up(err::kDeviceFault, "could not be waited for (its status is lost)");
    if (WIFEXITED(status_) && WEXITSTATUS(status_) == 0) {
      if (taken == total) {
        settled_ = true;
        return;
      }
      give_up(err::kDeviceFault, "ended without taking the job: " + count_text(taken) + " of " +
                                     count_text(total) + " bytes");
    }
    if (WIFSIGNALED(status_))
      give_up(err::kDeviceFault, "was killed by signal " + std::to_string(WTERMSIG(status_)));
    const int code = WEXITSTATUS(status_);
    // The shell's "not found" and "cannot run": there is no such print command.
    give_up(code == 126 || code == 127 ? err::kDeviceUnavailable : err::kDeviceFault,
            "failed with exit status " + std::to_string(code));
  }

 private:
  [[noreturn]] void fail_to_start(const std::string& why) {
    settled_ = true;  // nothing started, nothing to stop
    throw BasicError(err::kDeviceUnavailable,
                     "starting the print command of " + device_ + ": " + why,
                     "cannot start the print command: " + why);
  }

  // Stops the command and all it started, then fails with what it said last, or else
  // with `how`.
  [[noreturn]] void give_up(int code, const std::string& how) {
    stop();
    read_errors();
    const std::string said = one_line(error_text_);
    throw BasicError(
        code, "print command of " + device_ + " " + how + (said.empty() ? "" : ": " + said),
        said.empty() ? "the print command " + how : said);
  }

  [[noreturn]] void give_up_at_limit(const Progress& progress, size_t taken, size_t total) {
    stop();
    read_errors();
    const std::string said = one_line(error_text_);
    const std::string limit = "no progress for " + seconds_text(progress.limit());
    const std::string how =
        taken == total ? "the job taken, the command not ended"
                       : count_text(taken) + " of " + count_text(total) + " bytes taken";
    throw BasicError(err::kDeviceTimeout,
                     "print command of " + device_ + " made " + limit + " (" + how + ")" +
                         (said.empty() ? "" : ": " + said),
                     said.empty() ? limit + ": " + how : said);
  }

  // The bytes in the pipe that the command has not read.
  size_t unread() const {
    int n = 0;
    // Never fails on a pipe; if it did, nothing would count as taken.
    if (::ioctl(probe_.get(), FIONREAD, &n) != 0) return std::numeric_limits<size_t>::max();
    return static_cast<size_t>(n);
  }

  // True once the shell has ended: its status is in status_, or lost_ when it cannot be
  // waited for (a SIGCHLD set to be ignored reaps children unseen). Never waits.
  bool ended() {
    if (reaped_ || lost_) return true;
    for (;;) {
      const pid_t r = ::waitpid(pid_, &status_, WNOHANG);
      if (r == pid_) return reaped_ = true;
      if (r == 0) return false;
      if (errno != EINTR) return lost_ = true;
    }
  }

  // One step of waiting, for the input to take more bytes (`feeding`), for the command
  // to end or to say something. Its reads are looked at every tick even when nothing
  // wakes the step: a slow printer takes a few bytes at a time, and the pipe says
  // nothing of that until a whole page of its buffer is free.
  void wait_step(const Progress& progress, bool feeding) {
    pollfd fds[3];
    nfds_t n = 0;
    if (feeding) fds[n++] = pollfd{input_.get(), POLLOUT, 0};
    const nfds_t errors_at = n;
    if (errors_.open()) fds[n++] = pollfd{errors_.get(), POLLIN, 0};
    if (pidfd_.open()) fds[n++] = pollfd{pidfd_.get(), POLLIN, 0};
    const int r = ::poll(fds, n, progress.step_ms(pidfd_.open() ? kTickMs : 10));
    if (r > 0 && errors_.open() && (fds[errors_at].revents & (POLLIN | POLLHUP | POLLERR)))
      read_errors();
  }

  void read_errors() {
    char buf[4096];
    while (errors_.open()) {
      const ssize_t r = ::read(errors_.get(), buf, sizeof buf);
      if (r > 0) {
        error_text_.append(buf, static_cast<size_t>(r));
        if (error_text_.size() > kErrorTextKept)
          error_text_.erase(0, error_text_.size() - kErrorTextKept);
        continue;
      }
      if (r < 0 && errno == EINTR) continue;
      if (r < 0 && errno == EAGAIN) return;
      errors_.close_now();  // the end of its standard error
    }
  }

  // Ends the command and whatever it started, and waits until none of its processes is
  // left, so that nothing given up can reach the printer after the program has said it
  // failed. The group is frozen first, the bytes it has not read are taken out of the
  // pipe, and only then asked to end (SIGTERM, with SIGCONT so that a frozen process can
  // hear it): a process that catches SIGTERM and goes on finds no job left to print. One
  // still there after the grace is killed.
  void stop() noexcept {
    settled_ = true;
    input_.close_now();
    if (signal_group(SIGSTOP)) {
      drain();
      signal_group(SIGTERM);
      signal_group(SIGCONT);
      if (!wait_for_group(kStopGrace)) {
        signal_group(SIGKILL);
        wait_for_group(kKillWait);
      }
    }
    probe_.close_now();
  }

  // Sends `sig` to the command's process group; false when the kernel knows none of it
  // any more (the shell counted only until it is reaped).
  bool signal_group(int sig) {
    ended();
    return ::kill(-pid_, sig) == 0 || errno != ESRCH;
  }

  // Waits up to `limit` until the shell has been reaped and no process of its group is
  // alive.
  bool wait_for_group(milliseconds limit) {
    const auto until = SteadyClock::now() + limit;
    for (;;) {
      if (ended() && (!signal_group(0) || !group_alive(pid_))) return true;
      if (SteadyClock::now() >= until) return false;
      ::poll(nullptr, 0, 5);
    }
  }

  // Empties the pipe: the job's bytes the command has not read go nowhere. The pipe is
  // made non-blocking for the command too, which is given up anyway.
  void drain() {
    set_non_blocking(probe_.get());
    char buf[65536];
    for (;;) {
      const ssize_t r = ::read(probe_.get(), buf, sizeof buf);
      if (r > 0) continue;
      if (r < 0 && errno == EINTR) continue;
      return;
    }
  }

  std::string device_;
  pid_t pid_ = -1;  // the shell, which leads the command's process group
  int status_ = 0;
  bool reaped_ = false, lost_ = false;
  bool settled_ = false;  // printed, or stopped and waited for
  Descriptor probe_;      // the pipe's reading end, kept to see what is left in it
  Descriptor input_;      // the pipe's writing end: the job's way in
  Descriptor errors_;     // the command's standard error
  Descriptor pidfd_;      // readable once the shell has ended; not open where unsupported
  std::string error_text_;
};

// ---- The environment's ports ---------------------------------------------------------

class EnvironmentPrinters final : public Printers {
 public:
  explicit EnvironmentPrinters(milliseconds limit) : limit_(limit) {}

  std::string describe(const std::string& old_name) const override {
    const std::optional<PortName> port = parse_port_name(old_name);
    if (!port) return "\"" + trim(old_name) + "\"";
    return port->base + ": " + target(*port);
  }

  bool takes_pieces(const std::string& old_name) const override {
    const std::optional<PortName> port = parse_port_name(old_name);
    return port && !target(*port).starts_with('|');
  }

  void deliver(const std::string& old_name, PrintJob& job, const WaitNotice& notice) override {
    const std::optional<PortName> port = parse_port_name(old_name);
    const std::string name = trim(old_name);
    if (!port) {
      // Never a file named after it: a printer that is not there is said to be so, by
      // the name as stored (without the line settings a program adds after its colon).
      const std::string stored = name.substr(0, name.find(':') + 1);
      const std::string shown = stored.empty() ? name : stored;
      throw BasicError(
          err::kDeviceUnavailable, "\"" + name + "\" is not a printer port",
          "\"" + shown + "\" is not a printer port (" + std::string(port_names_text()) + ")");
    }
    // Wrong line settings are wrong wherever the port is mapped.
    if (port->serial && !port->settings.empty()) parse_serial_settings(name, port->settings);
    Progress progress(limit_, notice);
    const std::string to = target(*port);
    if (to.starts_with('|')) {
      job.delivered = 0;
      JobCommand command(to.substr(1), port->base + ":");
      command.run(job.bytes, progress);
      job.delivered = job.bytes.size();
      return;
    }
    deliver_to_path(to, *port, name, job, progress);
  }

 private:
  static std::string target(const PortName& port) {
    const char* mapped = std::getenv(("TILL_" + port.base).c_str());
    if (!mapped || !*mapped) return port.base + ".PRN";
    return mapped;
  }

  milliseconds limit_;
};

}  // namespace

void MemorySink::make_room(size_t more) {
  // An invoice or a run of letters fits the first step; a long report takes the second
  // at once, which holds a report of every customer; past that the room doubles.
  constexpr size_t kFirstStep = size_t{1} << 20;
  constexpr size_t kSecondStep = size_t{64} << 20;
  const size_t have = data.capacity();
  const size_t step = have < kFirstStep ? kFirstStep : have < kSecondStep ? kSecondStep : 2 * have;
  data.reserve(std::max(step, data.size() + more));
}

std::optional<PortName> parse_port_name(std::string_view name) {
  const size_t end = name.find_last_not_of(' ');
  name = end == std::string_view::npos ? std::string_view{} : name.substr(0, end + 1);
  if (name.size() < 4) return std::nullopt;
  const std::string base = upper(std::string(name.substr(0, 4)));
  const bool lpt = base.starts_with("LPT") && base[3] >= '1' && base[3] <= '3';
  const bool com = base.starts_with("COM") && base[3] >= '1' && base[3] <= '4';
  if (!lpt && !com) return std::nullopt;
  PortName port{base, com, {}};
  if (name.size() == 4) return port;
  // The settings follow the colon, or the blanks a five-character field pads the
  // name with ("COM1 " and the station's "9600,N,8,1,LF").
  if (name[4] != ':' && name[4] != ' ') return std::nullopt;
  port.settings = trim(name.substr(5));
  return port;
}

std::string_view port_names_text() {
  return "LPT1: to LPT3:, COM1: to COM4:";
}

std::unique_ptr<Printers> make_environment_printers(milliseconds limit) {
  return std::make_unique<EnvironmentPrinters>(limit);
}

std::unique_ptr<Printers> make_printers_from_environment() {
  milliseconds limit = kDefaultPrinterTimeout;
  if (const char* text = std::getenv("TILL_PRINTER_TIMEOUT"); text && *text) {
    char* end = nullptr;
    const double seconds = std::strtod(text, &end);
    // Under a second a printer at work (one that takes its bytes in bursts, a spooler
    // that answers after a moment) would be given up while it prints.
    if (end == text || *end != '\0' || !std::isfinite(seconds) || seconds < 1 || seconds > 86400)
      throw std::runtime_error(std::string("TILL_PRINTER_TIMEOUT \"") + text +
                               "\" is not a number of seconds (at least 1, at most 86400)");
    limit = milliseconds(static_cast<long long>(std::ceil(seconds * 1000)));
  }
  return make_environment_printers(limit);
}

}  // namespace till
