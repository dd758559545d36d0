// A private print scheduler for the tests with a real print queue: the system's CUPS
// daemon started on configuration, spool and log folders of its own in a temporary
// folder, listening only on a socket there, with raw queues whose device is a small
// backend of the test's own that appends each job to a file. Stopped and removed at
// the end. Clients reach it through CUPS_SERVER, which start() sets for this process and
// so for every program the test starts.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "support/tmux_session.h"

namespace till::queue_test {

namespace fs = std::filesystem;
using till::testing::shell_output;

// The backend: with no arguments it names its device class, as CUPS asks at start;
// with a job it appends the job's file (or its standard input) to the file the device
// URI names. Installed as "tillfile", and as "tillslow", a printer that takes two
// seconds before it prints.
inline constexpr const char* kBackend = R"(#!/bin/sh
scheme="${0##*/}"
if [ $# -eq 0 ]; then echo "direct $scheme \"Till\" \"Appends each job to a file\""; exit 0; fi
out="${DEVICE_URI#$scheme:}"
if [ "$scheme" = tillslow ]; then sleep 2; fi
if [ $# -ge 6 ]; then cat "$6" >> "$out"; else cat >> "$out"; fi
)";

class PrintScheduler {
 public:
  PrintScheduler()
      : root_(fs::temp_directory_path() / ("till-cups-" + std::to_string(::getpid()))) {}
  ~PrintScheduler() { stop(); }
  PrintScheduler(const PrintScheduler&) = delete;
  PrintScheduler& operator=(const PrintScheduler&) = delete;

  // Starts the scheduler; false (with why()) when it cannot run on this machine.
  bool start() {
    if (!fs::exists(kDaemon)) return refuse(std::string(kDaemon) + " is not installed");
    if (std::system("command -v lp >/dev/null 2>&1 && command -v lpadmin >/dev/null 2>&1") != 0)
      return refuse("the CUPS clients (lp, lpadmin) are not installed");
    fs::remove_all(root_);
    for (const char* d : {"etc", "spool", "tmp", "cache", "state", "log", "bin/backend", "out"})
      fs::create_directories(root_ / d);
    // cupsd runs its backends through its own helpers; only the backend folder is ours.
    for (const char* d : {"daemon", "notifier", "filter"})
      if (fs::exists(fs::path("/usr/lib/cups") / d))
        fs::create_directory_symlink(fs::path("/usr/lib/cups") / d, root_ / "bin" / d);
    for (const char* scheme : {"tillfile", "tillslow"}) {
      const fs::path backend = root_ / "bin/backend" / scheme;
      std::ofstream(backend) << kBackend;
      // Mode 0700: CUPS runs such a backend as root, so it can write the test's folder.
      fs::permissions(backend, fs::perms::owner_all);
    }
    socket_ = (root_ / "cups.sock").string();
    std::ofstream(root_ / "etc/cupsd.conf")
        << "Listen " << socket_ << "\n"
        << "LogLevel warn\nBrowsing No\nWebInterface No\nDefaultAuthType None\n"
        << "<Location />\nOrder allow,deny\nAllow all\n</Location>\n";
    std::ofstream(root_ / "etc/cups-files.conf")
        << "RequestRoot " << (root_ / "spool").string() << "\n"
        << "TempDir " << (root_ / "tmp").string() << "\n"
        << "CacheDir " << (root_ / "cache").string() << "\n"
        << "StateDir " << (root_ / "state").string() << "\n"
        << "ServerBin " << (root_ / "bin").string() << "\n"
        << "ErrorLog " << (root_ / "log/error_log").string() << "\n"
        << "AccessLog " << (root_ / "log/access_log").string() << "\n"
        << "PageLog " << (root_ / "log/page_log").string() << "\n"
        << "Printcap " << (root_ / "printcap").string() << "\n";

    pid_ = ::fork();
    if (pid_ == 0) {
      const int null_fd = ::open("/dev/null", O_RDWR);
      ::dup2(null_fd, 0);
      ::dup2(null_fd, 1);
      ::dup2(null_fd, 2);
      const std::string conf = (root_ / "etc/cupsd.conf").string();
      const std::string files = (root_ / "etc/cups-files.conf").string();
      ::execl(kDaemon, kDaemon, "-f", "-c", conf.c_str(), "-s", files.c_str(),
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::setenv("CUPS_SERVER", socket_.c_str(), 1);
    for (int i = 0; i < 250; ++i) {
      if (shell_output("lpstat -r 2>&1").find("scheduler is running") == 0) return true;
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return refuse("cupsd ended at start: " + log());
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return refuse("cupsd did not answer on " + socket_ + ": " + log());
  }
  const std::string& why() const { return why_; }

  // A raw queue whose device appends every job to out/NAME.bin (`slow`: two seconds
  // after the job reaches it).
  void add_queue(const std::string& name, bool slow = false) {
    const std::string out = (root_ / "out" / (name + ".bin")).string();
    const std::string r = shell_output("lpadmin -p " + name + " -E -v " +
                                       (slow ? "tillslow:" : "tillfile:") + out +
                                       " 2>&1; cupsenable " + name + " 2>&1; cupsaccept " + name +
                                       " 2>&1");
    ASSERT_EQ(r, "") << r;
  }
  // What the queue's device has printed, every job in order.
  std::string printed(const std::string& name) const {
    std::ifstream in(root_ / "out" / (name + ".bin"), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  int completed_jobs(const std::string& name) const { return count("-W completed", name); }
  int pending_jobs(const std::string& name) const { return count("", name); }
  // Waits until the queue has completed `n` jobs and holds none; false after `limit`.
  bool wait_completed(const std::string& name, int n,
                      std::chrono::milliseconds limit = std::chrono::seconds(10)) const {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
      if (completed_jobs(name) == n && pending_jobs(name) == 0) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  void refuse_jobs(const std::string& name) { shell_output("cupsreject " + name); }
  void accept_jobs(const std::string& name) { shell_output("cupsaccept " + name); }
  // The scheduler stops answering (as a print server that hangs) and answers again.
  void freeze() { ::kill(pid_, SIGSTOP); }
  void thaw() { ::kill(pid_, SIGCONT); }

  void stop() {
    if (pid_ > 0) {
      ::kill(pid_, SIGCONT);
      ::kill(pid_, SIGTERM);
      int status = 0;
      ::waitpid(pid_, &status, 0);
      pid_ = -1;
    }
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

 private:
  static constexpr const char* kDaemon = "/usr/sbin/cupsd";

  bool refuse(const std::string& why) {
    why_ = why;
    return false;
  }
  std::string log() const {
    std::ifstream in(root_ / "log/error_log");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  int count(const std::string& which, const std::string& name) const {
    const std::string out = shell_output("lpstat " + which + " -o " + name + " 2>/dev/null");
    return int(std::count(out.begin(), out.end(), '\n'));
  }

  fs::path root_;
  std::string socket_;
  std::string why_;
  pid_t pid_ = -1;
};

// Where the scheduler cannot start the tests are skipped with the reason, except where
// TILL_REQUIRE_PRINT_QUEUE=1 (CI sets it): there a skipped print queue test is a failure.
#define TILL_START_SCHEDULER_OR_SKIP(scheduler)                                          \
  do {                                                                                   \
    if (!(scheduler).start()) {                                                          \
      const char* required = std::getenv("TILL_REQUIRE_PRINT_QUEUE");                    \
      if (required && std::string(required) == "1")                                      \
        FAIL() << "the print scheduler must run here: " << (scheduler).why();            \
      GTEST_SKIP() << "no print scheduler on this machine: " << (scheduler).why();       \
    }                                                                                    \
  } while (0)

}  // namespace till::queue_test
