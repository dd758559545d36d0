// Terminal tests drive a real binary on a real terminal: a detached tmux session on a
// private socket, keys sent with send-keys and the pane read back with capture-pane.
// Each session has its own tmux server, so tests may run side by side.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace till::testing {

// What a shell command writes on its standard output.
inline std::string shell_output(const std::string& cmd) {
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (p == nullptr) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

// The lines of a text, without their line ends.
inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) out.push_back(line);
  return out;
}

inline bool have_tmux() {
  return std::system("command -v tmux >/dev/null 2>&1") == 0;
}

// A terminal test on a machine without tmux is skipped, not failed.
#define TILL_SKIP_WITHOUT_TMUX() \
  if (!::till::testing::have_tmux()) GTEST_SKIP() << "tmux is not installed"

// One detached session running a shell command (in single quotes, so the command may
// hold double quotes but no single ones); the server goes with it.
class TmuxSession {
 public:
  explicit TmuxSession(const std::string& command, int cols = 80, int rows = 25) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // A fresh name for every session: a server just told to go may still hold its
    // socket for a moment.
    static int sessions = 0;
    std::string socket = std::string("till-") + (info ? info->name() : "test") + "-" +
                         std::to_string(getpid()) + "-" + std::to_string(++sessions);
    for (char& c : socket)
      if (!std::isalnum(static_cast<unsigned char>(c))) c = '-';
    // -u and the locale: the pane is read back as UTF-8 whatever the caller's locale.
    tmux_ = "LC_ALL=C.UTF-8 tmux -u -L " + socket + " -f /dev/null ";
    shell_output(tmux_ + "new-session -d -s t -x " + std::to_string(cols) + " -y " +
                 std::to_string(rows) + " '" + command + "' 2>&1");
  }
  ~TmuxSession() { shell_output(tmux_ + "kill-server 2>/dev/null"); }
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // flags: "" for the text, "-e" with colour escapes, "-J" with wrapped lines joined.
  std::string capture(const std::string& flags = "") {
    return shell_output(tmux_ + "capture-pane -p " + flags + " -t t");
  }
  std::string pane() { return capture(); }
  std::vector<std::string> rows() { return lines_of(capture()); }
  // send-keys arguments: key names ("Enter", "C-z") and words, as tmux takes them.
  void send(const std::string& keys) { shell_output(tmux_ + "send-keys -t t " + keys); }
  // Makes the window (and so the terminal of the program in it) cols x rows.
  void resize(int cols, int rows) {
    shell_output(tmux_ + "resize-window -t t -x " + std::to_string(cols) + " -y " +
                 std::to_string(rows));
  }
  // The terminal device of the pane, for writing on it from outside as another program
  // would.
  std::string tty() {
    std::string t = shell_output(tmux_ + "display-message -p -t t '#{pane_tty}'");
    while (!t.empty() && (t.back() == '\n' || t.back() == ' ')) t.pop_back();
    return t;
  }

  // Polls the pane until `done` holds for its text; false after ten seconds (a program
  // started for the first time may still be making its data set).
  bool wait_until(const std::function<bool(const std::string&)>& done,
                  std::chrono::seconds limit = std::chrono::seconds(10)) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
      if (done(pane())) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  bool wait_for(const std::string& text) {
    return wait_until([&](const std::string& p) { return p.find(text) != std::string::npos; });
  }
  // Waits until every text of `all` is on the pane and none of `none`.
  bool wait_for_all(const std::vector<std::string>& all,
                    const std::vector<std::string>& none = {}) {
    return wait_until([&](const std::string& p) {
      for (const auto& s : all)
        if (p.find(s) == std::string::npos) return false;
      for (const auto& s : none)
        if (p.find(s) != std::string::npos) return false;
      return true;
    });
  }
  // Waits until the pane shows one of the texts; that pane, or empty when none came.
  std::string wait_for_any(const std::vector<std::string>& texts) {
    std::string shown;
    wait_until([&](const std::string& p) {
      for (const std::string& t : texts) {
        if (p.find(t) != std::string::npos) {
          shown = p;
          return true;
        }
      }
      return false;
    });
    return shown;
  }

 private:
  std::string tmux_;
};

}  // namespace till::testing
