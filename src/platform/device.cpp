// Printer and serial devices: the old device name is mapped to a file that is appended
// to, a device node (a serial line set up with termios), or a command fed through a
// pipe. Bytes are queued and sent in large pieces.
#include "platform/device.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/error.h"
#include "platform/record_file.h"

extern char** environ;

namespace till {
namespace {

// Queued bytes are sent once this much has gathered: a printed page is a few KiB,
// so a whole invoice usually goes out in one write.
constexpr size_t kSendThreshold = 64 * 1024;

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

struct DeviceName {
  std::string base;  // "LPT1", "COM3"
  bool serial = false;
  std::string settings;  // what follows the colon
};

// "LPT1".."LPT3" and "COM1".."COM4", with or without a colon; anything else is not a
// device.
std::optional<DeviceName> parse_device_name(const std::string& name) {
  if (name.size() < 4) return std::nullopt;
  std::string base = upper(name.substr(0, 4));
  bool lpt = base.starts_with("LPT") && base[3] >= '1' && base[3] <= '3';
  bool com = base.starts_with("COM") && base[3] >= '1' && base[3] <= '4';
  if (!lpt && !com) return std::nullopt;
  if (name.size() > 4 && name[4] != ':') return std::nullopt;
  DeviceName d;
  d.base = base;
  d.serial = com;
  if (name.size() > 5) d.settings = name.substr(5);
  return d;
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
  throw BasicError(err::kBadFileName, "device " + name + ": " + why);
}

SerialSettings parse_serial_settings(const std::string& name, const std::string& text) {
  static const struct {
    int baud;
    speed_t speed;
  } kSpeeds[] = {{75, B75},       {110, B110},     {150, B150},     {300, B300},      {600, B600},
                 {1200, B1200},   {1800, B1800},   {2400, B2400},   {4800, B4800},    {9600, B9600},
                 {19200, B19200}, {38400, B38400}, {57600, B57600}, {115200, B115200}};
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    size_t comma = text.find(',', start);
    fields.push_back(upper(trim(std::string_view(text).substr(start, comma - start))));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  auto number = [&](const std::string& f) {
    if (f.empty() || f.size() > 6 || f.find_first_not_of("0123456789") != std::string::npos)
      bad_settings(name, "\"" + f + "\" is not a number");
    return std::stoi(f);
  };
  SerialSettings s;
  if (fields.size() > 0 && !fields[0].empty()) {
    int baud = number(fields[0]);
    for (const auto& k : kSpeeds)
      if (k.baud == baud) s.speed = k.speed;
    if (!s.speed) bad_settings(name, "unsupported speed " + fields[0]);
  }
  if (fields.size() > 1 && !fields[1].empty()) {
    if (fields[1].size() != 1 || std::string_view("NEOMS").find(fields[1][0]) == std::string::npos)
      bad_settings(name, "parity \"" + fields[1] + "\"");
    s.parity = fields[1][0];
  }
  if (fields.size() > 2 && !fields[2].empty()) {
    s.data_bits = number(fields[2]);
    if (*s.data_bits < 5 || *s.data_bits > 8) bad_settings(name, "data bits " + fields[2]);
  }
  if (fields.size() > 3 && !fields[3].empty()) {
    s.stop_bits = number(fields[3]);
    if (*s.stop_bits < 1 || *s.stop_bits > 2) bad_settings(name, "stop bits " + fields[3]);
  }
  for (size_t i = 4; i < fields.size(); ++i) {
    const std::string& f = fields[i];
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
  return s;
}

// A raw line with the requested framing and no flow control: no translation of the
// bytes in either direction, no XON/XOFF (the printer's binary data would contain
// those codes), no RTS/CTS, and modem lines ignored so a missing carrier cannot block
// the output.
void set_up_serial_line(int fd, const std::string& name, const SerialSettings& s) {
  termios t;
  if (::tcgetattr(fd, &t) != 0)
    throw BasicError(error_code_from_errno(errno), "serial line " + name + ": " + strerror(errno));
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
    throw BasicError(error_code_from_errno(errno), "serial line " + name + ": " + strerror(errno));
  if (s.rts_off) {
    // Request-to-send is not used: drop the line. Not every serial driver (nor a
    // pseudo-terminal) has modem lines, and the output works without it.
    int bits = TIOCM_RTS;
    ::ioctl(fd, TIOCMBIC, &bits);
  }
}

enum class Target { kFile, kDevice, kCommand };

// A command that has ended, or a pipe whose reader has gone, makes write() raise
// SIGPIPE, which would kill the whole program mid-invoice. For the writes of one flush
// the signal is blocked, and a SIGPIPE they caused is taken off the pending set, so only
// EPIPE is seen. Not only a failed write raises it: when the reader goes away in the
// middle of a long write, the kernel returns the part written *and* raises SIGPIPE.
// Ignoring SIGPIPE for the process instead would carry over into every program started
// later, which would then not die of a closed pipe as they expect. Once per flush, not
// per write: the four signal calls cost more than a short write itself.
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

// Sends bytes to one descriptor. Once a write fails, the bytes not yet sent stay
// queued: the error trap's retry (printer switched on, a key pressed) calls write or
// flush again and printing goes on exactly where it stopped, nothing lost or doubled.
class FdSink : public ByteSink {
 public:
  FdSink(int fd, Target target, std::string describe, pid_t child = -1)
      : fd_(fd), target_(target), describe_(std::move(describe)), child_(child) {}

  ~FdSink() override {
    try {
      close();
    } catch (const std::exception& e) {
      // Nothing can be thrown from here; say what was lost instead of hiding it.
      std::fprintf(stderr, "%s; the rest of the output is lost\n", e.what());
      release();
    }
  }

  void write(std::string_view bytes) override {
    // Send what is queued *before* queuing these bytes, so that a failure leaves
    // them out of the queue and the retried write adds them once.
    if (!queue_.empty() && queue_.size() + bytes.size() > kSendThreshold) flush();
    queue_.append(bytes);
  }

  void flush() override {
    if (fd_ < 0) throw BasicError(err::kDeviceIO, describe_ + " is closed");
    if (queue_.empty()) return;
    const SigpipeGuard guard;
    size_t sent = 0;
    while (sent < queue_.size()) {
      ssize_t n = ::write(fd_, queue_.data() + sent, queue_.size() - sent);
      if (n < 0) {
        int e = errno;
        if (e == EINTR) continue;
        queue_.erase(0, sent);
        throw BasicError(write_error_code(e), "writing to " + describe_ + ": " + strerror(e));
      }
      sent += static_cast<size_t>(n);
    }
    queue_.clear();
  }

  void close() override {
    if (fd_ < 0) return;
    flush();
    int fd = fd_;
    fd_ = -1;
    int close_error = ::close(fd) == 0 ? 0 : errno;
    if (child_ > 0) {
      pid_t child = child_;
      child_ = -1;
      int status = wait_for(child);
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw BasicError(err::kDeviceIO, describe_ + " " + how_it_ended(status));
    }
    if (close_error != 0 && close_error != EINTR)
      throw BasicError(write_error_code(close_error),
                       "closing " + describe_ + ": " + strerror(close_error));
  }

 private:
  // Gives up the descriptor and the command without sending the rest.
  void release() noexcept {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (child_ > 0) wait_for(child_);
    child_ = -1;
  }

  static int wait_for(pid_t child) noexcept {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
      if (errno != EINTR) return 0;
    }
    return status;
  }

  static std::string how_it_ended(int status) {
    if (WIFSIGNALED(status)) return "was killed by signal " + std::to_string(WTERMSIG(status));
    return "failed with exit status " + std::to_string(WEXITSTATUS(status));
  }

  // A device that stops taking bytes (printer off line, a command that died) is a
  // device fault, which the programs answer with their "printer is not ready" retry
  // line; a file fails as files do (disk full and the like).
  int write_error_code(int e) const {
    if (e == EPIPE) return err::kDeviceFault;
    if (target_ != Target::kFile && (e == EIO || e == EAGAIN)) return err::kDeviceFault;
    return error_code_from_errno(e);
  }

  int fd_;
  Target target_;
  std::string describe_;
  pid_t child_;
  std::string queue_;
};

// Starts `/bin/sh -c command` with its standard input reading from a pipe. Its
// standard output goes to /dev/null, so a spooler's "request id is ..." does not land
// on the station's screen; its standard error stays, for real trouble.
std::unique_ptr<ByteSink> open_command(const std::string& device, const std::string& command) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0)
    throw BasicError(error_code_from_errno(errno), "pipe for " + device + ": " + strerror(errno));
  int null_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // dup2 leaves the copies without close-on-exec; the originals close at exec.
  posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
  if (null_fd >= 0) posix_spawn_file_actions_adddup2(&actions, null_fd, 1);
  std::string sh = "sh", dash_c = "-c", cmd = command;
  char* argv[] = {sh.data(), dash_c.data(), cmd.data(), nullptr};
  pid_t pid = -1;
  int rc = posix_spawn(&pid, "/bin/sh", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[0]);
  if (null_fd >= 0) ::close(null_fd);
  if (rc != 0) {
    ::close(fds[1]);
    throw BasicError(err::kDeviceUnavailable,
                     "starting printer command for " + device + ": " + strerror(rc));
  }
  return std::make_unique<FdSink>(fds[1], Target::kCommand,
                                  "printer command \"" + command + "\" (" + device + ")", pid);
}

std::unique_ptr<ByteSink> open_path(const std::string& path, const std::optional<DeviceName>& dev,
                                    const std::string& old_name) {
  // A serial line may wait for its carrier at open; opening it non-blocking and
  // setting CLOCAL afterwards avoids hanging there. Not for other files: a FIFO opened
  // that way fails at once when nobody reads it yet.
  struct stat st;
  bool char_device = ::stat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
  int flags = O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | (char_device ? O_NONBLOCK : 0);
  int fd = ::open(path.c_str(), flags, 0644);
  if (fd < 0)
    throw BasicError(error_code_from_errno(errno),
                     "opening " + path + " for " + old_name + ": " + strerror(errno));
  auto sink = std::make_unique<FdSink>(fd, char_device ? Target::kDevice : Target::kFile,
                                       path + " (" + old_name + ")");
  if (char_device) {
    if (dev && dev->serial && !dev->settings.empty() && ::isatty(fd))
      set_up_serial_line(fd, old_name, parse_serial_settings(old_name, dev->settings));
    int fl = ::fcntl(fd, F_GETFL);
    if (fl >= 0) ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
  }
  return sink;
}

}  // namespace

std::unique_ptr<ByteSink> open_device(const std::string& old_name) {
  // Names come from fixed-width fields, padded with blanks.
  std::string name = old_name.substr(0, old_name.find_last_not_of(' ') + 1);
  std::optional<DeviceName> dev = parse_device_name(name);
  if (!dev) return open_path(path_in("", name), std::nullopt, name);

  // Bad settings are a bad name wherever the device is mapped.
  if (dev->serial && !dev->settings.empty()) parse_serial_settings(name, dev->settings);

  const char* mapped = std::getenv(("TILL_" + dev->base).c_str());
  if (!mapped || !*mapped) return open_path(dev->base + ".PRN", dev, name);
  if (mapped[0] == '|') return open_command(name, mapped + 1);
  return open_path(mapped, dev, name);
}

}  // namespace till
