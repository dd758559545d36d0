// Print jobs delivered to the ports by their names: the default printer files,
// mapped paths and commands, serial lines on a pseudo-terminal, names that are no port,
// and the failures of each (a command that fails, does not read the whole job, stops
// reading or never ends; a device that stops taking bytes), each within its time limit
// counted from the last byte taken, and a command given up stopped whole.
#include "platform/device.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/error.h"
#include "platform_test_support.h"

namespace till {
namespace {

using namespace std::chrono_literals;
using test::read_whole_file;
using test::ScopedEnv;

class DeviceTest : public ::testing::Test {
 protected:
  // Delivers `bytes` as one job; the error it ends with (0: none).
  BasicError deliver(const std::string& port, const std::string& bytes,
                     std::chrono::milliseconds limit = 5s) {
    PrintJob job{bytes, 0};
    return deliver(port, job, limit);
  }
  BasicError deliver(const std::string& port, PrintJob& job, std::chrono::milliseconds limit = 5s) {
    auto printers = make_environment_printers(limit);
    try {
      printers->deliver(port, job, [&](const JobWait& w) { waits.push_back(w); });
    } catch (const BasicError& e) {
      return e;
    }
    return BasicError(0);
  }

  test::TempDir dir;
  test::ScopedChdir in_dir{dir.path()};
  std::vector<JobWait> waits;
};

// Every byte value, more than a pipe holds, so that a command must read while the job
// is written.
std::string big_job() {
  std::string s;
  for (int i = 0; i < 300000; ++i) s.push_back(static_cast<char>(i * 7 % 256));
  return s;
}

TEST(PortNames, TheSuitesPortsInTheFormsTheyAreStored) {
  struct Case {
    const char* stored;
    const char* base;  // nullptr: no port
    const char* settings;
  } cases[] = {
      {"LPT1:", "LPT1", ""},
      {"lpt3", "LPT3", ""},
      {"COM4:", "COM4", ""},
      {"COM1:9600,N,8,1,LF", "COM1", "9600,N,8,1,LF"},
      // A name without its colon, padded to five characters, with the station's settings.
      {"COM1 9600,N,8,1,LF", "COM1", "9600,N,8,1,LF"},
      {"COM2 ", "COM2", ""},
      {"LPT4:", nullptr, ""},
      {"COM5", nullptr, ""},
      {"COM0:", nullptr, ""},
      {"LPT12", nullptr, ""},
      {"LPT1.PRN", nullptr, ""},
      {"     ", nullptr, ""},
      {"PRN", nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    const std::optional<PortName> p = parse_port_name(c.stored);
    if (!c.base) {
      EXPECT_FALSE(p);
      continue;
    }
    ASSERT_TRUE(p);
    EXPECT_EQ(p->base, c.base);
    EXPECT_EQ(p->serial, std::string(c.base).starts_with("COM"));
    EXPECT_EQ(p->settings, c.settings);
  }
}

TEST_F(DeviceTest, UnmappedPortsAppendToPrnFilesInTheWorkingDirectory) {
  ScopedEnv no_lpt1("TILL_LPT1", nullptr), no_com2("TILL_COM2", nullptr);
  EXPECT_EQ(deliver("LPT1:", "\x1b" "EAB\r\n").code(), 0);
  EXPECT_EQ(deliver("lpt1", std::string("C\0", 2)).code(), 0);
  EXPECT_EQ(read_whole_file("LPT1.PRN"), std::string("\x1b" "EAB\r\nC\0", 8));
  // The line settings mean nothing to a file.
  EXPECT_EQ(deliver("COM2:9600,N,8,1,RS,LF", "label\r\n").code(), 0);
  EXPECT_EQ(read_whole_file("COM2.PRN"), "label\r\n");
}

TEST_F(DeviceTest, MappedPathIsAppendedTo) {
  test::write_text_file(dir / "spool.bin", "old|");
  ScopedEnv lpt2("TILL_LPT2", (dir / "spool.bin").c_str());
  EXPECT_EQ(deliver("LPT2:", "new").code(), 0);
  EXPECT_EQ(read_whole_file(dir / "spool.bin"), "old|new");
  EXPECT_EQ(make_environment_printers(1s)->describe("LPT2:"), "LPT2: " + (dir / "spool.bin"));
}

TEST_F(DeviceTest, AFileOrADeviceTakesAPrintoutInPiecesACommandNever) {
  ScopedEnv lpt1("TILL_LPT1", "|lp -d laser -o raw"), lpt2("TILL_LPT2", "/dev/usb/lp0"),
      lpt3("TILL_LPT3", nullptr), com1("TILL_COM1", "/dev/ttyS0");
  const auto printers = make_environment_printers(1s);
  const struct {
    const char* port;
    bool pieces;
  } cases[] = {{"LPT1:", false}, {"LPT2:", true}, {"LPT3:", true},
               {"COM1:9600,N,8,1,LF", true}, {"LPT4:", false}, {"", false}};
  for (const auto& c : cases) EXPECT_EQ(printers->takes_pieces(c.port), c.pieces) << c.port;
}

TEST_F(DeviceTest, ANameThatIsNoPortIsAPrinterNotThereNeverAFile) {
  for (const char* bad : {"LPT4:", "COM9:", "COM9:9600,N,8,1,LF", "REPORT.TXT", "", "   "}) {
    SCOPED_TRACE(bad);
    const BasicError e = deliver(bad, "x");
    EXPECT_EQ(e.code(), err::kDeviceUnavailable);
    EXPECT_NE(e.note().find("is not a printer port (LPT1: to LPT3:, COM1: to COM4:)"),
              std::string::npos)
        << e.note();
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST_F(DeviceTest, LineSettingsThatMakeNoSenseAreAPrinterNotThere) {
  ScopedEnv no_com1("TILL_COM1", nullptr);
  for (const char* bad : {"COM1:9601,N,8,1", "COM1:9600,X,8,1", "COM1:9600,N,9,1",
                          "COM1:9600,N,8,3", "COM1:fast,N,8,1", "COM1:9600,N,8,1,ZZ"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(deliver(bad, "x").code(), err::kDeviceUnavailable);
  }
  EXPECT_EQ(deliver("COM1:9600,N,8,1,RS,CS0,DS0,LF", "x").code(), 0);
}

TEST_F(DeviceTest, ACommandGetsTheWholeJobAndHasEndedWhenTheDeliveryReturns) {
  // The command takes its time after reading: the delivery waits for its end.
  ScopedEnv lpt3("TILL_LPT3", "|cat > piped.tmp && sleep 0.2 && mv piped.tmp piped.out");
  const std::string job = big_job();
  EXPECT_EQ(deliver("LPT3:", job).code(), 0);
  EXPECT_EQ(read_whole_file("piped.out"), job);
  EXPECT_EQ(make_environment_printers(1s)->describe("LPT3:"),
            "LPT3: |cat > piped.tmp && sleep 0.2 && mv piped.tmp piped.out");
}

TEST_F(DeviceTest, ACommandThatFailsSaysWhyInOneLine) {
  struct Case {
    const char* command;
    int code;
    const char* note;    // part of the note for the operator
    const char* detail;  // part of the message for the log
  } cases[] = {
      {"|cat > /dev/null; printf 'lp: Error -\\n  queue \"laser\" is not accepting jobs.\\n' >&2; "
       "exit 1",
       err::kDeviceFault, "lp: Error - queue \"laser\" is not accepting jobs.", "exit status 1"},
      {"|false", err::kDeviceFault, "the print command failed with exit status 1",
       "exit status 1"},
      {"|no-such-printer-command", err::kDeviceUnavailable, "not found", "exit status 127"},
      {"|cat > /dev/null; kill -9 $$", err::kDeviceFault, "killed by signal 9",
       "killed by signal 9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    ScopedEnv lpt1("TILL_LPT1", c.command);
    const BasicError e = deliver("LPT1:", "page");
    EXPECT_EQ(e.code(), c.code);
    EXPECT_NE(e.note().find(c.note), std::string::npos) << e.note();
    EXPECT_NE(std::string(e.what()).find(c.detail), std::string::npos) << e.what();
    EXPECT_EQ(e.note().find('\n'), std::string::npos);
  }
}

// A job smaller than a pipe's buffer is written whole before the command has read a
// byte, so what counts is what the command read: every byte, and status 0.
TEST_F(DeviceTest, ACommandHasPrintedOnlyWhenItHasReadEveryByte) {
  const std::string small(8904, 'i');  // an invoice of two copies
  struct Case {
    const char* command;
    const char* small_note;  // "" when printed
    const char* big_note;
  } cases[] = {
      {"|true", "0 of 8,904 bytes", "0 of 300,000 bytes"},
      {"|exit 0", "0 of 8,904 bytes", "0 of 300,000 bytes"},
      {"|head -c 100 >/dev/null", "100 of 8,904 bytes", "100 of 300,000 bytes"},
      {"|head -c 8903 >/dev/null", "8,903 of 8,904 bytes", "8,903 of 300,000 bytes"},
      // Read to the end and thrown away: the program can only know what was taken.
      {"|cat >/dev/null", "", ""},
      {"|head -c 5 >/dev/null; cat >/dev/null", "", ""},
  };
  for (const Case& c : cases) {
    for (const bool big : {false, true}) {
      SCOPED_TRACE(std::string(c.command) + (big ? " big" : " small"));
      ScopedEnv lpt1("TILL_LPT1", c.command);
      PrintJob job{big ? big_job() : small, 0};
      const BasicError e = deliver("LPT1:", job);
      const std::string counts = big ? c.big_note : c.small_note;
      if (counts.empty()) {
        EXPECT_EQ(e.code(), 0) << e.what();
        EXPECT_EQ(job.delivered, job.bytes.size());
        continue;
      }
      EXPECT_EQ(e.code(), err::kDeviceFault);
      EXPECT_EQ(e.note(), "the print command ended without taking the job: " + counts);
      EXPECT_NE(std::string(e.what()).find("LPT1:"), std::string::npos) << e.what();
      EXPECT_EQ(job.delivered, 0u) << "a command gets the whole job again";
    }
  }
}

// The command's status comes only from waiting for it. Where SIGCHLD is ignored (the
// kernel then reaps children unseen) nothing can be known of it: never printed.
TEST_F(DeviceTest, ACommandThatCannotBeWaitedForHasNotPrinted) {
  for (const char* command : {"|cat >/dev/null; exit 1", "|cat >/dev/null"}) {
    SCOPED_TRACE(command);
    ScopedEnv lpt1("TILL_LPT1", command);
    const test::ChildResult r = test::run_in_child([&] {
      ::signal(SIGCHLD, SIG_IGN);
      std::printf("%d", deliver("LPT1:", "page").code());
      return 0;
    });
    EXPECT_EQ(r.out, std::to_string(err::kDeviceFault));
  }
}

// Whatever this program ignores or blocks, a print command starts as from a shell.
TEST_F(DeviceTest, ACommandStartsWithEverySignalAtItsDefaultAndNoneBlocked) {
  ScopedEnv lpt1("TILL_LPT1", "|cat >/dev/null; grep -E '^Sig(Blk|Ign)' /proc/self/status >sigs");
  const test::ChildResult r = test::run_in_child([&] {
    for (int sig : {SIGINT, SIGHUP, SIGTERM, SIGPIPE, SIGXFSZ}) ::signal(sig, SIG_IGN);
    sigset_t set;
    sigemptyset(&set);
    for (int sig : {SIGTERM, SIGUSR1, SIGALRM}) sigaddset(&set, sig);
    ::sigprocmask(SIG_BLOCK, &set, nullptr);
    return deliver("LPT1:", "page").code();
  });
  EXPECT_EQ(r.status, 0);
  // Bit N-1 stands for signal N. Only the standard signals, 1 to 31: the C library keeps
  // two real-time signals of its own ignored in every program it starts.
  unsigned long long blocked = ~0ull, ignored = ~0ull;
  ASSERT_EQ(std::sscanf(read_whole_file("sigs").c_str(), "SigBlk: %llx SigIgn: %llx", &blocked,
                        &ignored),
            2);
  EXPECT_EQ(blocked, 0u);
  EXPECT_EQ(ignored & 0x7fffffffu, 0u);
}

// The limit is the time without a byte taken: a printer slower than the limit allows
// for the whole job prints it whole, once, as long as it keeps reading.
TEST_F(DeviceTest, ASlowPrinterThatKeepsReadingIsWaitedForPastTheLimit) {
  // At most 3,000 bytes a second: 6,000 bytes take over twice the limit.
  ScopedEnv lpt1("TILL_LPT1",
                 "|while :; do head -c 300 >piece; [ -s piece ] || break; cat piece >>out; "
                 "sleep 0.1; done");
  std::string job;
  for (int i = 0; i < 6000; ++i) job.push_back(static_cast<char>('A' + i % 26));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(deliver("LPT1:", job, 800ms).code(), 0);
  EXPECT_GT(std::chrono::steady_clock::now() - start, 1600ms);
  EXPECT_EQ(read_whole_file("out"), job);
  // Said all along, the time waited counted from the last byte taken.
  ASSERT_GE(waits.size(), 5u);
  EXPECT_GT(waits.back().lasted, 1600ms);
  for (const JobWait& w : waits) EXPECT_LT(w.waited, 800ms);
}

TEST_F(DeviceTest, ACommandThatMakesNoProgressIsStoppedAtTheTimeLimit) {
  struct Case {
    const char* command;
    bool big;
  } cases[] = {
      {"|echo $$ > pid; sleep 30", true},                  // never reads
      {"|echo $$ > pid; cat > /dev/null; sleep 30", false},  // reads, never ends
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    ScopedEnv lpt1("TILL_LPT1", c.command);
    waits.clear();
    const auto start = std::chrono::steady_clock::now();
    const BasicError e = deliver("LPT1:", c.big ? big_job() : std::string("page"), 700ms);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(e.code(), err::kDeviceTimeout);
    EXPECT_EQ(e.note(), c.big ? "no progress for 0.7 s: 0 of 300,000 bytes taken"
                              : "no progress for 0.7 s: the job taken, the command not ended");
    EXPECT_GE(took, 700ms);
    EXPECT_LT(took, 3s);
    // It was said while it lasted, about every 200 ms, with the time waited growing.
    ASSERT_GE(waits.size(), 2u);
    EXPECT_EQ(waits.back().limit, 700ms);
    EXPECT_GT(waits.back().waited, waits.front().waited);
    // The command and what it started are gone.
    const int pid = std::stoi(read_whole_file("pid"));
    EXPECT_NE(::kill(pid, 0), 0);
  }
}

// A command given up is stopped whole, and nothing of it is left to print afterwards:
// neither a process that ignores SIGTERM, nor one that catches it and goes on, nor a
// later stage of its pipeline. Each would write the job to a file of its own (at once,
// or about a second on); the files are looked at once every one of them would have.
TEST_F(DeviceTest, ACommandGivenUpPrintsNothingAfterwards) {
  const struct {
    const char* command;
    const char* file;
    std::chrono::milliseconds prints_by;  // after the delivery began, were it left alone
  } cases[] = {
      {"|sleep 1; cat >later-stage", "later-stage", 1000ms},
      // Catches it and prints a while later.
      {"|trap 'sleep 1; cat >catches-later' TERM; sleep 30", "catches-later", 1300ms},
      // The shell ends at SIGTERM; a subshell that ignores it would go on.
      {"|(trap '' TERM; sleep 1; cat >ignores)", "ignores", 1000ms},
      // Catches it and prints what is left in the pipe at once.
      {"|trap 'cat >catches' TERM; sleep 30", "catches", 300ms},
  };
  auto all_would_have = std::chrono::steady_clock::now();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    ScopedEnv lpt1("TILL_LPT1", c.command);
    const auto given = std::chrono::steady_clock::now();
    EXPECT_EQ(deliver("LPT1:", "page", 300ms).code(), err::kDeviceTimeout);
    // The grace for SIGTERM, then SIGKILL, and waited for.
    EXPECT_LT(std::chrono::steady_clock::now() - given, 2s);
    all_would_have = std::max(all_would_have, given + c.prints_by + 500ms);
  }
  std::this_thread::sleep_until(all_would_have);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string got = read_whole_file(dir / c.file);
    EXPECT_TRUE(got == "<missing>" || got.empty()) << got;
  }
}

TEST_F(DeviceTest, ADeviceWhoseReaderGoesAwayMidJobIsAFailureNotASignal) {
  const std::string fifo = dir / "printer";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  ScopedEnv lpt1("TILL_LPT1", fifo.c_str());
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  // The printer takes 10,000 bytes and is switched off.
  std::thread printer([&] {
    char buf[10000];
    size_t got = 0;
    pollfd p{reader, POLLIN, 0};
    while (got < sizeof buf && ::poll(&p, 1, 3000) == 1) {
      const ssize_t n = ::read(reader, buf, sizeof buf - got);
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    ::close(reader);
  });
  PrintJob job{big_job(), 0};
  const BasicError e = deliver("LPT1:", job);
  printer.join();
  EXPECT_EQ(e.code(), err::kDeviceFault);
  EXPECT_NE(e.note().find("Broken pipe"), std::string::npos) << e.note();
  EXPECT_GE(job.delivered, 10000u);
  EXPECT_LT(job.delivered, job.bytes.size());
  sigset_t pending;
  sigpending(&pending);
  EXPECT_EQ(sigismember(&pending, SIGPIPE), 0) << "the write's SIGPIPE is taken, not left";
}

TEST_F(DeviceTest, ADeviceThatStopsTakingBytesTimesOutAndTheRetryGoesOnWhereItStopped) {
  // A FIFO stands in for a printer that takes part of the job and then stops.
  const std::string fifo = dir / "printer";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  ScopedEnv lpt1("TILL_LPT1", fifo.c_str());
  EXPECT_EQ(deliver("LPT1:", "x").code(), err::kDeviceUnavailable) << "no printer behind it";

  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  PrintJob job{big_job(), 0};
  EXPECT_EQ(deliver("LPT1:", job, 500ms).code(), err::kDeviceTimeout);
  EXPECT_GT(job.delivered, 0u);
  EXPECT_LT(job.delivered, job.bytes.size());

  // The printer takes bytes again: the rest of the job, no byte twice.
  std::string got;
  std::thread drain([&] {
    char buf[65536];
    pollfd p{reader, POLLIN, 0};
    while (got.size() < job.bytes.size() && ::poll(&p, 1, 3000) == 1) {
      const ssize_t n = ::read(reader, buf, sizeof buf);
      if (n <= 0) break;
      got.append(buf, static_cast<size_t>(n));
    }
  });
  EXPECT_EQ(deliver("LPT1:", job).code(), 0);
  drain.join();
  ::close(reader);
  EXPECT_EQ(job.delivered, job.bytes.size());
  EXPECT_TRUE(got == job.bytes) << got.size() << " bytes of " << job.bytes.size();
}

TEST(PrinterTimeout, TheSettingIsSecondsFromOne) {
  for (const char* bad : {"abc", "0", "-1", "0.5", "0.999", "30s", "1e9"}) {
    SCOPED_TRACE(bad);
    ScopedEnv t("TILL_PRINTER_TIMEOUT", bad);
    EXPECT_THROW(make_printers_from_environment(), std::runtime_error);
  }
  for (const char* good : {"30", "1", "1.5", "86400", ""}) {
    ScopedEnv t("TILL_PRINTER_TIMEOUT", good);
    EXPECT_NO_THROW(make_printers_from_environment());
  }
}

// A pseudo-terminal stands in for the serial line: its slave side is a terminal
// device like /dev/ttyS0, and what the program sends arrives at the master side.
class SerialLineTest : public DeviceTest {
 protected:
  void SetUp() override {
    master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    slave_path = ::ptsname(master);
    // Held open for the whole test, so the line and its settings outlive each job.
    slave = ::open(slave_path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(slave, 0);
  }
  void TearDown() override {
    ::close(slave);
    ::close(master);
  }
  std::string received(size_t want) {
    std::string got;
    char buf[256];
    pollfd pfd{master, POLLIN, 0};
    while (got.size() < want && ::poll(&pfd, 1, 2000) == 1) {
      ssize_t n = ::read(master, buf, sizeof buf);
      if (n <= 0) break;
      got.append(buf, static_cast<size_t>(n));
    }
    return got;
  }
  termios settings() {
    termios t{};
    ::tcgetattr(slave, &t);
    return t;
  }

  int master = -1, slave = -1;
  std::string slave_path;
};

TEST_F(SerialLineTest, NineSixHundredEightNoneOneRawWithoutAddedLineFeeds) {
  ScopedEnv com1("TILL_COM1", slave_path.c_str());
  // Each line already ends CR LF: it must arrive as it is, no LF added, no CR
  // translated. The XON byte (17) in the data must pass too.
  const std::string bytes = "N\r\nq\"A\"\r\n\x11\x13";
  EXPECT_EQ(deliver("COM1:9600,N,8,1,LF", bytes).code(), 0);
  termios t = settings();
  EXPECT_EQ(::cfgetospeed(&t), static_cast<speed_t>(B9600));
  EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
  EXPECT_NE(t.c_cflag & CLOCAL, 0u);
  EXPECT_EQ(t.c_iflag & (IXON | IXOFF), 0u);
  EXPECT_EQ(t.c_oflag & OPOST, 0u);
  EXPECT_EQ(received(bytes.size()), bytes);
}

// A pseudo-terminal keeps the speed and the stop bits it is given but always reports
// 8 data bits and no parity, so only those two can be seen here.
TEST_F(SerialLineTest, SpeedAndStopBitsAndFieldsLeftOut) {
  ScopedEnv com4("TILL_COM4", slave_path.c_str());
  EXPECT_EQ(deliver("COM4:1200,E,7,2", "").code(), 0);
  termios t = settings();
  EXPECT_EQ(::cfgetospeed(&t), static_cast<speed_t>(B1200));
  EXPECT_NE(t.c_cflag & CSTOPB, 0u);

  EXPECT_EQ(deliver("COM4:,,,1", "").code(), 0);  // only the stop bits change
  t = settings();
  EXPECT_EQ(::cfgetospeed(&t), static_cast<speed_t>(B1200));
  EXPECT_EQ(t.c_cflag & CSTOPB, 0u);

  EXPECT_EQ(deliver("COM4:", "").code(), 0);  // no settings: the line is left as it is
  t = settings();
  EXPECT_EQ(::cfgetospeed(&t), static_cast<speed_t>(B1200));
}

}  // namespace
}  // namespace till
