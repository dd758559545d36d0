// Printer and serial devices: a port name is mapped to a file that is appended
// to, a device node (a serial line set up with termios), or a command started for each
// job. Every wait on a device is bounded: descriptors are non-blocking and polled, so a
// device that stops taking bytes, or a command that neither reads nor ends, is given up
// after the time limit instead of holding the program (and its locks) for ever.
#include "platform/device.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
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
#include <stdexcept>
#include <vector>

#include "platform/error.h"
#include "platform/record_file.h"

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

// A command that has ended, or a pipe whose reader has gone, makes write() raise
// SIGPIPE, which would kill the whole program mid-invoice. For the writes of one delivery
// the signal is blocked, and a SIGPIPE they caused is taken off the pending set, so only
// EPIPE is seen. Not only a failed write raises it: when the reader goes away in the
// middle of a long write, the kernel returns the part written *and* raises SIGPIPE.
// Ignoring SIGPIPE for the process instead would carry over into every program started
// later, which would then not die of a closed pipe as they expect. Once per delivery,
// not per write: the four signal calls cost more than a short write itself.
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

// Watches one delivery: the time since the device last made progress, the notice while
// it waits, and the limit.
class Progress {
 public:
  Progress(milliseconds limit, const WaitNotice& notice) : limit_(limit), notice_(notice) {}
  void made() { last_ = SteadyClock::now(); }
  milliseconds waited() const {
    return std::chrono::duration_cast<milliseconds>(SteadyClock::now() - last_);
  }
  bool expired() const { return waited() >= limit_; }
  // After a step without progress.
  void tick() const {
    if (notice_) notice_(JobWait{waited(), limit_});
  }
  milliseconds limit() const { return limit_; }
  // Milliseconds to wait in the next step: a tick, or what is left of the limit.
  int step_ms() const {
    const auto left = (limit_ - waited()).count();
    return static_cast<int>(std::clamp<long long>(left, 1, kTickMs));
  }

 private:
  milliseconds limit_;
  const WaitNotice& notice_;
  SteadyClock::time_point last_ = SteadyClock::now();
};

std::string seconds_text(milliseconds ms) {
  const double s = ms.count() / 1000.0;
  char buf[32];
  std::snprintf(buf, sizeof buf, s == std::floor(s) ? "%.0f s" : "%.1f s", s);
  return buf;
}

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

class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() { reset(); }
  int get() const { return fd_; }
  // Closes now; the close's errno, 0 when it went well.
  int reset() {
    if (fd_ < 0) return 0;
    const int rc = ::close(fd_);
    fd_ = -1;
    return rc == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

void set_non_blocking(int fd) {
  const int fl = ::fcntl(fd, F_GETFL);
  if (fl >= 0) ::fcntl(fd, F_SETFL, fl | O_NONBLOCK);
}

// ---- Files and device nodes ----------------------------------------------------------

void deliver_to_path(const std::string& path, const PortName& port, const std::string& device,
                     PrintJob& job, Progress& progress) {
  // Opened without waiting: a serial line would wait for its carrier at open, a FIFO
  // for its reader; either is a device that is not there rather than a hang.
  struct stat st;
  const bool char_device = ::stat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
  Descriptor fd(::open(path.c_str(),
                       O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0644));
  if (fd.get() < 0) {
    const std::string why = strerror(errno);
    throw BasicError(err::kDeviceUnavailable, "opening " + path + " for " + device + ": " + why,
                     "cannot open " + path + ": " + why);
  }
  if (char_device && port.serial && !port.settings.empty() && ::isatty(fd.get()))
    set_up_serial_line(fd.get(), device, parse_serial_settings(device, port.settings));

  const SigpipeGuard guard;
  while (job.delivered < job.bytes.size()) {
    const size_t n = std::min(kPiece, job.bytes.size() - job.delivered);
    const ssize_t w = ::write(fd.get(), job.bytes.data() + job.delivered, n);
    if (w > 0) {
      job.delivered += static_cast<size_t>(w);
      progress.made();
      continue;
    }
    const int e = w < 0 ? errno : EIO;
    if (e == EINTR) continue;
    if (e == EAGAIN) {
      pollfd p{fd.get(), POLLOUT, 0};
      if (::poll(&p, 1, progress.step_ms()) == 0) {
        if (progress.expired())
          throw BasicError(
              err::kDeviceTimeout,
              path + " (" + device + ") took nothing for " + seconds_text(progress.limit()),
              "took nothing for " + seconds_text(progress.limit()));
        progress.tick();
      }
      continue;
    }
    throw BasicError(err::kDeviceFault, "writing to " + path + " (" + device + "): " + strerror(e),
                     path + ": " + strerror(e));
  }
  if (const int e = fd.reset(); e != 0 && e != EINTR)
    throw BasicError(err::kDeviceFault, "closing " + path + " (" + device + "): " + strerror(e),
                     path + ": " + strerror(e));
}

// ---- Commands ------------------------------------------------------------------------

// True when the child has ended (its status set); never waits.
bool reaped(pid_t pid, int& status) {
  for (;;) {
    const pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid) return true;
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {
      status = 0;
      return true;  // not ours to wait for any more
    }
    return false;
  }
}

// A command started for one job, in a process group of its own so that a command given
// up stops with whatever it started.
class JobCommand {
 public:
  JobCommand(const std::string& command, const std::string& device) : device_(device) {
    int in[2], err[2];
    if (::pipe2(in, O_CLOEXEC) != 0) fail_to_start(strerror(errno));
    if (::pipe2(err, O_CLOEXEC) != 0) {
      const std::string why = strerror(errno);
      ::close(in[0]);
      ::close(in[1]);
      fail_to_start(why);
    }
    Descriptor child_in(in[0]), child_err(err[1]);
    input_ = std::make_unique<Descriptor>(in[1]);
    errors_ = std::make_unique<Descriptor>(err[0]);
    Descriptor null_fd(::open("/dev/null", O_WRONLY | O_CLOEXEC));

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 leaves the copies without close-on-exec; the originals close at exec.
    posix_spawn_file_actions_adddup2(&actions, child_in.get(), 0);
    if (null_fd.get() >= 0) posix_spawn_file_actions_adddup2(&actions, null_fd.get(), 1);
    posix_spawn_file_actions_adddup2(&actions, child_err.get(), 2);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // Its own process group, and the signals as a shell expects them: nothing blocked,
    // a broken pipe ending it as it would end any pipeline, and the file-size signal
    // that this program ignores (record_file.h) back as every program starts.
    sigset_t none, pipe_set;
    sigemptyset(&none);
    sigemptyset(&pipe_set);
    sigaddset(&pipe_set, SIGPIPE);
    sigaddset(&pipe_set, SIGXFSZ);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &pipe_set);
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(
        &attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    std::string sh = "sh", dash_c = "-c", cmd = command;
    char* argv[] = {sh.data(), dash_c.data(), cmd.data(), nullptr};
    const int rc = posix_spawn(&pid_, "/bin/sh", &actions, &attr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) {
      pid_ = -1;
      fail_to_start(strerror(rc));
    }
    set_non_blocking(input_->get());
    set_non_blocking(errors_->get());
  }
  JobCommand(const JobCommand&) = delete;
  JobCommand& operator=(const JobCommand&) = delete;
  // A command left behind by a failure is stopped, never waited for without limit.
  ~JobCommand() {
    if (pid_ > 0) stop();
  }

  // Gives the command the job, closes its input and waits for its end.
  void run(const std::string& bytes, Progress& progress) {
    size_t sent = 0;
    bool broken = false;  // it stopped reading before the end of the job
    {
      const SigpipeGuard guard;
      while (input_->get() >= 0) {
        if (sent == bytes.size()) {
          input_->reset();
          progress.made();
          break;
        }
        const ssize_t w =
            ::write(input_->get(), bytes.data() + sent, std::min(kPiece, bytes.size() - sent));
        if (w > 0) {
          sent += static_cast<size_t>(w);
          progress.made();
          continue;
        }
        const int e = w < 0 ? errno : EIO;
        if (e == EINTR) continue;
        if (e != EAGAIN) {
          broken = true;
          input_->reset();
          break;
        }
        wait_step(progress, POLLOUT);
      }
    }
    int status = 0;
    while (!reaped(pid_, status)) wait_step(progress, 0);
    pid_ = -1;
    read_errors();
    const std::string said = one_line(error_text_);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
      if (!broken) return;
      fail(err::kDeviceFault, "ended before it had read the whole job", said);
    }
    if (WIFSIGNALED(status))
      fail(err::kDeviceFault, "was killed by signal " + std::to_string(WTERMSIG(status)), said);
    const int code = WEXITSTATUS(status);
    // The shell's "not found" and "cannot run": there is no such printer command.
    fail(code == 126 || code == 127 ? err::kDeviceUnavailable : err::kDeviceFault,
         "failed with exit status " + std::to_string(code), said);
  }

 private:
  [[noreturn]] void fail_to_start(const std::string& why) {
    throw BasicError(err::kDeviceUnavailable,
                     "starting the printer command of " + device_ + ": " + why,
                     "cannot start the printer command: " + why);
  }
  [[noreturn]] void fail(int code, const std::string& how, const std::string& said) {
    throw BasicError(
        code, "printer command of " + device_ + " " + how + (said.empty() ? "" : ": " + said),
        said.empty() ? "the printer command " + how : said);
  }

  // One step of waiting: for the input to take bytes (POLLOUT) or only for the command
  // to end, reading what it says meanwhile. Gives the command up at the limit.
  void wait_step(Progress& progress, short input_events) {
    pollfd fds[2];
    nfds_t n = 0;
    if (input_events != 0 && input_->get() >= 0) fds[n++] = pollfd{input_->get(), input_events, 0};
    const bool listening = errors_->get() >= 0;
    if (listening) fds[n++] = pollfd{errors_->get(), POLLIN, 0};
    // Without a descriptor to tell it, the end of the command is looked for in short
    // steps.
    const int ms = input_events == 0 ? std::min(progress.step_ms(), 10) : progress.step_ms();
    const int r = ::poll(fds, n, ms);
    if (r > 0 && listening && (fds[n - 1].revents & (POLLIN | POLLHUP | POLLERR))) read_errors();
    if (r > 0 && input_events != 0) return;
    if (progress.expired()) {
      stop();
      read_errors();
      const std::string said = one_line(error_text_);
      throw BasicError(err::kDeviceTimeout,
                       "printer command of " + device_ + " made no progress for " +
                           seconds_text(progress.limit()) + (said.empty() ? "" : ": " + said),
                       said.empty() ? "no progress for " + seconds_text(progress.limit()) : said);
    }
    if (r == 0 && ms >= kTickMs) progress.tick();
    if (input_events == 0) tick_while_ending(progress);
  }

  // While only the end of the command is awaited the steps are short; the notice still
  // comes about as often as elsewhere.
  void tick_while_ending(Progress& progress) {
    const auto now = SteadyClock::now();
    if (now - last_notice_ >= milliseconds(kTickMs)) {
      last_notice_ = now;
      progress.tick();
    }
  }

  void read_errors() {
    char buf[4096];
    while (errors_->get() >= 0) {
      const ssize_t r = ::read(errors_->get(), buf, sizeof buf);
      if (r > 0) {
        error_text_.append(buf, static_cast<size_t>(r));
        if (error_text_.size() > kErrorTextKept)
          error_text_.erase(0, error_text_.size() - kErrorTextKept);
        continue;
      }
      if (r < 0 && errno == EINTR) continue;
      if (r < 0 && errno == EAGAIN) return;
      errors_->reset();  // the end of its standard error
    }
  }

  // Ends the command and whatever it started: asked first, then made to.
  void stop() noexcept {
    ::kill(-pid_, SIGTERM);
    int status = 0;
    const auto until = SteadyClock::now() + milliseconds(500);
    while (!reaped(pid_, status)) {
      if (SteadyClock::now() >= until) {
        ::kill(-pid_, SIGKILL);
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        break;
      }
      ::poll(nullptr, 0, 10);
    }
    pid_ = -1;
  }

  std::string device_;
  pid_t pid_ = -1;
  std::unique_ptr<Descriptor> input_, errors_;
  std::string error_text_;
  SteadyClock::time_point last_notice_ = SteadyClock::now();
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
    if (end == text || *end != '\0' || !std::isfinite(seconds) || seconds <= 0 || seconds > 86400)
      throw std::runtime_error(std::string("TILL_PRINTER_TIMEOUT \"") + text +
                               "\" is not a number of seconds (above 0, at most 86400)");
    limit = milliseconds(static_cast<long long>(std::ceil(seconds * 1000)));
  }
  return make_environment_printers(limit);
}

}  // namespace till
