// Starting the suite's programs: exec for the chain from program to program, spawn
// and wait for the card client. Programs are found in the suite directory by their
// lower-case names.
#include "platform/programs.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/error.h"
#include "platform/record_file.h"
#include "platform/state_hold.h"

extern char** environ;

namespace till {
namespace {

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// TILL_SUITE_DIR, or the folder the running program was started from (so a build
// folder or an installed folder works without settings).
std::string suite_dir() {
  if (const char* d = std::getenv("TILL_SUITE_DIR"); d && *d) return d;
  char buf[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  std::string exe(buf, static_cast<size_t>(n));
  size_t slash = exe.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : exe.substr(0, slash);
}

class PosixProgramStarter : public ProgramStarter {
 public:
  void start(const std::string& name) override {
    const std::string program = lower(name);
    // The name is checked even in stop mode, so a test sees the same bad-name error
    // a real chain would give.
    const std::string path = path_in(suite_dir(), program);
    if (const char* chain = std::getenv("TILL_CHAIN"); chain && std::strcmp(chain, "stop") == 0) {
      // The caller has saved the shared state; the harness reads this line to learn
      // where the chain would go next.
      std::fflush(stdout);
      std::printf("start %s\n", name.c_str());
      std::fflush(stdout);
      std::exit(0);
    }
    // Anything still buffered would be lost when the process image is replaced.
    std::fflush(nullptr);
    std::string arg0 = program;
    char* argv[] = {arg0.data(), nullptr};
    // The file-size signal is ignored here (record_file.h); the next program gets it
    // as every program starts, and sets up its own.
    auto* const before = ::signal(SIGXFSZ, SIG_DFL);
    // The shared-state file's hold goes on to the next program, and only to it.
    const bool hold_kept = keep_state_hold_through_exec(true);
    ::execv(path.c_str(), argv);
    int e = errno;
    if (hold_kept) keep_state_hold_through_exec(false);
    ::signal(SIGXFSZ, before);
    throw BasicError(err::kFileNotFound,
                     "cannot start " + name + " (" + path + "): " + strerror(e));
  }

  int run_and_wait(const std::vector<std::string>& args) override {
    if (args.empty()) return 127;
    std::vector<std::string> owned = args;
    std::string path;
    if (owned[0].find('/') != std::string::npos) {
      path = owned[0];
    } else {
      owned[0] = lower(owned[0]);
      try {
        path = path_in(suite_dir(), owned[0]);
      } catch (const BasicError&) {
        return 127;
      }
    }
    std::vector<char*> argv;
    for (auto& a : owned) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::fflush(nullptr);  // so the child's output follows ours, not precedes it
    pid_t pid = -1;
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    set_up_child_signals(attr);
    const int rc = posix_spawn(&pid, path.c_str(), nullptr, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) return 127;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
      // One that cannot be waited for has not been seen to succeed.
      if (errno != EINTR) return 127;
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // Killed by a signal: the shell's way of telling it, and never 0.
    return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  }
};

}  // namespace

std::unique_ptr<ProgramStarter> make_program_starter() {
  return std::make_unique<PosixProgramStarter>();
}

void take_own_view_of_children() {
  struct sigaction sa {};
  sa.sa_handler = SIG_DFL;
  sigemptyset(&sa.sa_mask);
  ::sigaction(SIGCHLD, &sa, nullptr);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
}

void set_up_child_signals(posix_spawnattr_t& attr) {
  sigset_t all, none;
  sigfillset(&all);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setsigmask(&attr, &none);
  short flags = 0;
  posix_spawnattr_getflags(&attr, &flags);
  posix_spawnattr_setflags(&attr,
                           static_cast<short>(flags | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK));
}

}  // namespace till
