// Which console a run gets: the key script of TILL_KEYS, or the terminal; TILL_SCREEN
// adds the screen dumps to either.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/console.h"
#include "platform/console_ncurses.h"
#include "platform/script_console.h"

namespace till {
namespace {

// The terminal console with the screen dumps of the headless one, so that a run on a
// real terminal (the tmux tests, a user reporting a fault) leaves the same record of
// its screens.
class DumpingConsole : public Console {
 public:
  DumpingConsole(std::unique_ptr<Console> inner, std::string path)
      : inner_(std::move(inner)), path_(std::move(path)) {}

  void present(const ScreenImage& image) override {
    image_ = image;
    inner_->present(image);
  }
  Key wait_key() override {
    dump();
    return inner_->wait_key();
  }
  std::optional<Key> wait_key_for(int ms) override {
    dump();
    return inner_->wait_key_for(ms);
  }
  std::optional<Key> poll_key() override { return inner_->poll_key(); }
  void tone(int frequency_hz, int duration_ms) override {
    ++tones_;
    inner_->tone(frequency_hz, duration_ms);
  }
  void finish(const ScreenImage& image) override {
    // The terminal first: should the dump fail, its message lands on a usable terminal.
    inner_->finish(image);
    if (finished_) return;
    finished_ = true;
    image_ = image;
    dump();
  }
  void suspend() override { inner_->suspend(); }
  void resume() override { inner_->resume(); }
  void invalidate() override { inner_->invalidate(); }

 private:
  void dump() { write_screen_dump(path_, image_, tones_, ++waits_); }

  std::unique_ptr<Console> inner_;
  std::string path_;
  ScreenImage image_;
  int tones_ = 0;
  int waits_ = 0;
  bool finished_ = false;
};

std::string read_key_script(const std::string& path) {
  auto fail = [&](int errnum) {
    return std::runtime_error("Cannot read the key script " + path + ": " +
                              std::strerror(errnum));
  };
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw fail(errno);
  std::string text;
  char buf[4096];
  for (;;) {
    ssize_t n = ::pread(fd, buf, sizeof buf, off_t(text.size()));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int e = errno;
      ::close(fd);
      throw fail(e);
    }
    if (n == 0) break;
    text.append(buf, size_t(n));
  }
  ::close(fd);
  return text;
}

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

}  // namespace

bool standard_error_is_terminal() { return ::isatty(STDERR_FILENO) == 1; }

std::unique_ptr<Console> make_console_from_environment() {
  const std::string keys = env("TILL_KEYS");
  const std::string screen = env("TILL_SCREEN");
  if (!keys.empty()) {
    std::vector<ScriptKey> parsed;
    try {
      parsed = parse_key_script(read_key_script(keys));
    } catch (const std::invalid_argument& e) {
      throw std::runtime_error(keys + ": " + e.what());
    }
    return std::make_unique<ScriptConsole>(std::move(parsed), screen);
  }
  std::unique_ptr<Console> terminal = std::make_unique<NcursesConsole>();
  if (screen.empty()) return terminal;
  return std::make_unique<DumpingConsole>(std::move(terminal), screen);
}

}  // namespace till
