// Print jobs delivered to the ports by their names: the default printer files,
// mapped paths and commands, serial lines on a pseudo-terminal, names that are no port,
// and the failures of each (a command that fails, stops reading or never ends; a device
// that stops taking bytes), each within its time limit.
#include "platform/device.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>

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
    bool big = false;
  } cases[] = {
      {"|cat > /dev/null; printf 'lp: Error -\\n  queue \"laser\" is not accepting jobs.\\n' >&2; "
       "exit 1",
       err::kDeviceFault, "lp: Error - queue \"laser\" is not accepting jobs.", "exit status 1"},
      {"|false", err::kDeviceFault, "the printer command failed with exit status 1",
       "exit status 1"},
      {"|no-such-printer-command", err::kDeviceUnavailable, "not found", "exit status 127"},
      // It stops reading and says it went well: the job did not reach the printer.
      {"|exit 0", err::kDeviceFault, "ended before it had read the whole job",
       "ended before it had read the whole job", true},
      {"|cat > /dev/null; kill -9 $$", err::kDeviceFault, "killed by signal 9",
       "killed by signal 9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    ScopedEnv lpt1("TILL_LPT1", c.command);
    const BasicError e = deliver("LPT1:", c.big ? big_job() : std::string("page"));
    EXPECT_EQ(e.code(), c.code);
    EXPECT_NE(e.note().find(c.note), std::string::npos) << e.note();
    EXPECT_NE(std::string(e.what()).find(c.detail), std::string::npos) << e.what();
    EXPECT_EQ(e.note().find('\n'), std::string::npos);
  }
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
    EXPECT_NE(e.note().find("no progress for 0.7 s"), std::string::npos) << e.note();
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

TEST(PrinterTimeout, TheSettingIsSecondsAboveZero) {
  for (const char* bad : {"abc", "0", "-1", "30s", "1e9"}) {
    SCOPED_TRACE(bad);
    ScopedEnv t("TILL_PRINTER_TIMEOUT", bad);
    EXPECT_THROW(make_printers_from_environment(), std::runtime_error);
  }
  for (const char* good : {"30", "0.5", ""}) {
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
