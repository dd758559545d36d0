// Devices by their old names: the default printer files, mapped files and commands,
// serial lines on a pseudo-terminal, and the errors of each.
#include "platform/device.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>

#include "platform/error.h"
#include "platform_test_support.h"

namespace till {
namespace {

using test::error_code_of;
using test::read_whole_file;
using test::ScopedEnv;

class DeviceTest : public ::testing::Test {
 protected:
  test::TempDir dir;
  test::ScopedChdir in_dir{dir.path()};
};

TEST_F(DeviceTest, UnmappedDevicesAppendToPrnFilesInTheWorkingDirectory) {
  ScopedEnv no_lpt1("TILL_LPT1", nullptr), no_com2("TILL_COM2", nullptr);
  auto p = open_device("LPT1:");
  p->write(
      "\x1b"
      "E");
  p->write("AB\r\n");
  p->close();
  open_device("lpt1")->write(std::string("C\0", 2));  // sent by the destructor
  EXPECT_EQ(read_whole_file("LPT1.PRN"), std::string("\x1b"
                                                     "EAB\r\nC\0",
                                                     8));

  // The line settings mean nothing to a file.
  open_device("COM2:9600,N,8,1,RS,LF")->write("label\r\n");
  EXPECT_EQ(read_whole_file("COM2.PRN"), "label\r\n");
}

TEST_F(DeviceTest, MappedPathIsAppendedTo) {
  test::write_text_file(dir / "spool.bin", "old|");
  ScopedEnv lpt2("TILL_LPT2", (dir / "spool.bin").c_str());
  auto p = open_device("LPT2:");
  p->write("new");
  p->flush();
  EXPECT_EQ(read_whole_file(dir / "spool.bin"), "old|new");
}

TEST_F(DeviceTest, OtherNamesAreFilesInTheWorkingDirectory) {
  open_device("REPORT.TXT")->write("x");
  open_device("LPT4:")->write("y");  // no such port: a file like any other
  EXPECT_EQ(read_whole_file("REPORT.TXT"), "x");
  EXPECT_EQ(read_whole_file("LPT4:"), "y");
  for (const char* bad : {"../REPORT.TXT", "out/REPORT.TXT", "", "   "}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(error_code_of([&] { open_device(bad); }), err::kBadFileName);
  }
}

TEST_F(DeviceTest, CommandReceivesEveryByteInOrder) {
  ScopedEnv lpt3("TILL_LPT3", "|cat > piped.out");
  // More than the send threshold, in pieces of every size, with all byte values.
  std::string expected;
  {
    auto p = open_device("LPT3:");
    for (int i = 0; i < 3000; ++i) {
      std::string piece(static_cast<size_t>(i % 97) + 1, static_cast<char>(i % 256));
      p->write(piece);
      expected += piece;
    }
    ASSERT_GT(expected.size(), 128u * 1024);
    p->close();
  }
  EXPECT_EQ(read_whole_file("piped.out"), expected);

  // The destructor also waits for the command, so its output is complete after it.
  open_device("LPT3:")->write("tail");
  EXPECT_EQ(read_whole_file("piped.out"), "tail");
}

TEST_F(DeviceTest, FailingCommandIsReportedAtClose) {
  ScopedEnv lpt1("TILL_LPT1", "|cat > /dev/null; exit 3");
  auto p = open_device("LPT1:");
  p->write("page");
  p->flush();
  try {
    p->close();
    FAIL() << "no error for a command that failed";
  } catch (const BasicError& e) {
    EXPECT_EQ(e.code(), err::kDeviceIO);
    EXPECT_NE(std::string(e.what()).find("exit status 3"), std::string::npos) << e.what();
  }
}

TEST_F(DeviceTest, CommandThatStopsReadingIsADeviceFaultNotADeadProgram) {
  ScopedEnv lpt1("TILL_LPT1", "|exit 0");
  auto p = open_device("LPT1:");
  // More than a pipe holds, so the write must meet the command's end. Without the
  // SIGPIPE guard this test process would die here.
  std::string big(1 << 20, 'x');
  p->write(big);
  EXPECT_EQ(error_code_of([&] { p->flush(); }), err::kDeviceFault);
  EXPECT_EQ(error_code_of([&] { p->flush(); }), err::kDeviceFault) << "retry meets the same";
}

TEST_F(DeviceTest, BadSerialSettingsAreABadName) {
  ScopedEnv no_com1("TILL_COM1", nullptr);
  for (const char* bad : {"COM1:9601,N,8,1", "COM1:9600,X,8,1", "COM1:9600,N,9,1",
                          "COM1:9600,N,8,3", "COM1:fast,N,8,1", "COM1:9600,N,8,1,ZZ"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(error_code_of([&] { open_device(bad); }), err::kBadFileName);
  }
  EXPECT_EQ(error_code_of([&] { open_device("COM1:9600,N,8,1,RS,CS0,DS0,LF"); }), 0);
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
    // Held open for the whole test, so the line and its settings outlive the sink.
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
  auto p = open_device("COM1:9600,N,8,1,LF");
  termios t = settings();
  EXPECT_EQ(::cfgetospeed(&t), static_cast<speed_t>(B9600));
  EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
  EXPECT_NE(t.c_cflag & CLOCAL, 0u);
  EXPECT_EQ(t.c_iflag & (IXON | IXOFF), 0u);
  EXPECT_EQ(t.c_oflag & OPOST, 0u);

  // Each line already ends CR LF: it must arrive as it is, no LF added, no CR
  // translated. The XON byte (17) in the data must pass too.
  const std::string bytes = "N\r\nq\"A\"\r\n\x11\x13";
  p->write(bytes);
  p->flush();
  EXPECT_EQ(received(bytes.size()), bytes);
}

// A pseudo-terminal keeps the speed and the stop bits it is given but always reports
// 8 data bits and no parity, so only those two can be seen here.
TEST_F(SerialLineTest, SpeedAndStopBitsAndFieldsLeftOut) {
  ScopedEnv com4("TILL_COM4", slave_path.c_str());
  open_device("COM4:1200,E,7,2")->close();
  termios t = settings();
  EXPECT_EQ(::cfgetospeed(&t), static_cast<speed_t>(B1200));
  EXPECT_NE(t.c_cflag & CSTOPB, 0u);

  open_device("COM4:,,,1")->close();  // only the stop bits change
  t = settings();
  EXPECT_EQ(::cfgetospeed(&t), static_cast<speed_t>(B1200));
  EXPECT_EQ(t.c_cflag & CSTOPB, 0u);

  open_device("COM4:")->close();  // no settings: the line is left as it is
  EXPECT_EQ(::cfgetospeed(&t), static_cast<speed_t>(B1200));
}

}  // namespace
}  // namespace till
