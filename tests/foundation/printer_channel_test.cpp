// The printer channel of both programs on a fake printer: a job goes out whole when it
// ends, a long printout to a file or device in pieces as it gathers; a printer that fails gets the printer line with what it said, and the retry
// delivers the job once; leaving drops it; a timeout in the report program is a printer
// line too; a wait is said on row 25; every failure is logged.
#include "foundation/printer_channel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/fake_console.h"
#include "support/fake_printers.h"

namespace till {
namespace {

using namespace std::chrono_literals;
using testing::FakePrinters;
using testing::row_text;

// Thrown by the leave routine in place of ending the program, so that a test can catch the leaving
// and then look at the channel.
struct Left {
  LeaveWay way;
};

// Keeps the screen as it stood at every key wait.
class WaitingConsole : public testing::FakeConsole {
 public:
  void present(const ScreenImage& image) override { last = image; }
  Key wait_key() override {
    // The picture is copied before the queued key is handed over, so it shows what the operator
    // would see while deciding. There is one entry for each wait, which lets the tests count the
    // waits as well.
    at_waits.push_back(last);
    return FakeConsole::wait_key();
  }
  std::vector<ScreenImage> at_waits;
};

class ChannelTest : public ::testing::TestWithParam<ProgramKind> {
 protected:
  // The process number and the counter give each test its own directory, so tests running side by
  // side do not share a log.
  ChannelTest()
      : dir(std::filesystem::temp_directory_path() /
            ("channel-" + std::to_string(::getpid()) + "-" + std::to_string(counter++))),
        screen(console, GetParam()),
        input(screen),
        trap(GetParam(), screen, input, state),
        fs(make_posix_file_system()),
        clock(DateTime{2026, 12, 22, 9, 5, 30}),
        channel(PrinterSeams{printers, trap, screen, clock, *fs, (dir / "PRINTER.LOG").string(),
                             state}) {
    std::filesystem::create_directories(dir);
    state.station_id = "3";
    // The routine does not return: the exception unwinds out of the channel call that met the
    // failure.
    trap.set_leave_routine([](LeaveWay way) { throw Left{way}; });
    screen.set_colour_settings(ColourSettings{14, 15, 1, 800});
    channel.set_port("LPT1:");
    // Known text on the two lowest rows and a known cursor place show later whether the printer
    // line put back what it covered.
    screen.at(24, 1, "row 24 of the screen below");
    screen.at(25, 1, "row 25 of the screen below");
    screen.move_cursor(12, 40);
  }
  ~ChannelTest() override { std::filesystem::remove_all(dir); }
  bool station() const { return GetParam() == ProgramKind::Station; }
  // Gives an empty string when the file was never created, so "nothing was logged" needs no
  // separate check.
  std::string log() {
    std::ifstream in(dir / "PRINTER.LOG");
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

  static inline int counter = 0;
  // The order of these members matters, because the trap is built from screen, input and state,
  // and the channel from nearly all of the others. The channel comes last and is therefore
  // destroyed first, while what it was given still exists.
  std::filesystem::path dir;
  WaitingConsole console;
  Screen screen;
  Input input;
  SharedState state;
  ErrorTrap trap;
  FakePrinters printers;
  std::unique_ptr<FileSystem> fs;
  FixedClock clock;
  PrinterChannel channel;
};

INSTANTIATE_TEST_SUITE_P(BothPrograms, ChannelTest,
                         ::testing::Values(ProgramKind::Station, ProgramKind::Roster));

TEST_P(ChannelTest, AJobGoesOutWholeWhenItEndsAndOnlyThen) {
  // The literal is split because E is a hexadecimal digit and would otherwise be read as part of
  // the escape.
  channel.out()
      .text(
          "\x1b"
          "E")
      .end();
  channel.out().text("PAGE 1").end();
  EXPECT_EQ(printers.deliveries, 0);
  EXPECT_TRUE(channel.has_pending());
  channel.end_job(7, "customer report");
  channel.end_job(7, "nothing");  // nothing built: nothing sent
  // A job sent directly goes out exactly as given, without the line end that end() adds to the
  // built lines.
  channel.send_job(
      "\x1b"
      "E",
      8, "printer reset");
  const std::vector<std::string> expected = {
      "\x1b"
      "E\r\nPAGE 1\r\n",
      "\x1b"
      "E"};
  EXPECT_EQ(printers.jobs["LPT1:"], expected);
  EXPECT_EQ(printers.deliveries, 2);
  EXPECT_FALSE(channel.has_pending());
  EXPECT_EQ(log(), "");
}

TEST_P(ChannelTest, AFailingPrinterGetsThePrinterLineWithWhatItSaidAndARetryPrintsOnce) {
  // Outcomes are used up one per delivery. The first attempt fails with error 25, and the second
  // finds none left and succeeds, which makes two deliveries but one printed job.
  printers.outcomes = {{25, "lp: Error - queue \"laser\" is not accepting jobs."}};
  console.type("x");
  channel.send_job("INVOICE", 480, "invoice 17");
  EXPECT_EQ(printers.jobs["LPT1:"], std::vector<std::string>{"INVOICE"});
  EXPECT_EQ(printers.deliveries, 2);

  ASSERT_EQ(console.at_waits.size(), 1u);
  const ScreenImage& line = console.at_waits[0];
  const int col = station() ? 11 : 5;
  EXPECT_EQ(row_text(line, 25, col, col + 38), "Device Error 25  Printer is Not Ready  ");
  std::string note_row =
      std::string(size_t(col - 1), ' ') + "lp: Error - queue \"laser\" is not accepting jobs.";
  // Padding to the full width makes the comparison cover all 80 columns, so any rest of the old
  // row 24 beside the message would be noticed.
  note_row.resize(kCols, ' ');
  EXPECT_EQ(row_text(line, 24), note_row);
  // Afterwards the row below is as it was, the cursor too.
  EXPECT_EQ(row_text(screen.image(), 24, 1, 26), "row 24 of the screen below");
  EXPECT_EQ(screen.row(), 12);
  EXPECT_EQ(screen.col(), 40);

  // The failure is logged once, even though the retry then succeeds.
  EXPECT_EQ(log(),
            "12-22-2026 09:05:30  station 3  LPT1: (fake)  invoice 17  error 25: fake printer "
            "LPT1:: lp: Error - queue \"laser\" is not accepting jobs.\n");
}

TEST_P(ChannelTest, AFailureTheLogCannotTakeIsSaidOnThePrinterLine) {
  // Something that is no file stands where the log goes (a user of another group made
  // the log, for one): the printer line says so beside the printer's words.
  std::filesystem::create_directory(dir / "PRINTER.LOG");
  const std::string unlogged = "PRINTER.LOG not written: Is a directory";
  const std::string words_40(40, 'w'), words_60(60, 'w');
  struct Case {
    std::string said, shown;
  } cases[] = {
      {"not ready", "not ready; " + unlogged},
      {"", unlogged},
      // Too long for the row (69 cells from column 11): the reason goes first, then as
      // much of the printer's words as leaves "PRINTER.LOG not written" whole.
      {words_40, words_40 + "; PRINTER.LOG not written"},
      {words_60, words_60.substr(0, 69 - 25 - 3) + "...; PRINTER.LOG not written"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.said);
    console.at_waits.clear();
    printers.outcomes = {{25, c.said}};
    console.type("x");
    channel.send_job("INVOICE", 480, "invoice 17");
    ASSERT_EQ(console.at_waits.size(), 1u);
    const int col = station() ? 11 : 5;
    EXPECT_EQ(row_text(console.at_waits[0], 24, col, kCols).substr(0, c.shown.size()), c.shown);
  }
}

TEST_P(ChannelTest, LeavingAtThePrinterLineDropsTheJob) {
  printers.outcomes = {{25, "not ready"}};
  console.key(station() ? 26 : 27);  // Ctrl+Z, Esc
  channel.out().text("INVOICE").end();
  EXPECT_THROW(channel.end_job(480, "invoice 17"), Left);
  EXPECT_FALSE(channel.has_pending());
  // Closing must not send what was dropped; the count of deliveries stays at the one failed
  // attempt.
  channel.close();
  EXPECT_EQ(printers.deliveries, 1);
  EXPECT_TRUE(printers.jobs.empty());
}

TEST_P(ChannelTest, AJobThatTimesOutGetsThePrinterLineInBothPrograms) {
  // The report program skips other timeouts without a word; a printout it must not.
  printers.outcomes = {{24, "no progress for 30 s"}, {24, "no progress for 30 s"}};
  // One key for each of the two failures; the third delivery then succeeds.
  console.type("ab");
  channel.send_job("LABELS", 5702, "labels");
  EXPECT_EQ(printers.deliveries, 3);
  ASSERT_EQ(console.at_waits.size(), 2u);
  const int col = station() ? 11 : 5;
  EXPECT_EQ(row_text(console.at_waits[1], 25, col, col + 14), "Device Error 24");
  EXPECT_EQ(printers.jobs["LPT1:"], std::vector<std::string>{"LABELS"});
}

TEST_P(ChannelTest, APrinterThatKeepsTheProgramWaitingIsSaidToOnRow25) {
  channel.set_port("COM1:9600,N,8,1,LF");
  // Stalled 2.4 s; a short wait; a slow printer 5 s into a job, its last byte just taken.
  printers.outcomes = {{0, "", 2400ms}, {0, "", 400ms}, {0, "", 0ms, 5000ms}};
  std::vector<std::string> seen;
  printers.while_waiting = [&] { seen.push_back(row_text(console.last, 25)); };
  channel.send_job("x", 1, "stalled");
  channel.send_job("y", 1, "quick");
  channel.send_job("z", 1, "slow");
  const int col = station() ? 11 : 5;
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].substr(size_t(col - 1), 39), "Waiting for Printer COM1:  2 of 30 sec.");
  EXPECT_EQ(seen[1].substr(0, 26), "row 25 of the screen below") << "a short wait is not said";
  EXPECT_EQ(seen[2].substr(size_t(col - 1), 39), "Waiting for Printer COM1:  0 of 30 sec.");
  EXPECT_EQ(row_text(console.last, 25, 1, 26), "row 25 of the screen below");
}

// A long printout, built in `n` parts of half a piece each ("aaa...", "bbb..."), sent as
// it gathers.
std::vector<std::string> halves(int n) {
  std::vector<std::string> parts;
  for (int i = 0; i < n; ++i)
    parts.emplace_back(PrinterChannel::kPieceBytes / 2, static_cast<char>('a' + i));
  return parts;
}

TEST_P(ChannelTest, APrintoutGoesToAFileOrDeviceInPiecesAndToACommandAsOneJob) {
  const std::vector<std::string> parts = halves(3);
  for (const bool pieces : {true, false}) {
    SCOPED_TRACE(pieces ? "a file or device" : "a command");
    printers.jobs.clear();
    printers.pieces = pieces;
    std::vector<size_t> sent_after_part;
    for (const std::string& part : parts) {
      channel.out().text(part);
      channel.send_gathered(5501, "customer report");
      sent_after_part.push_back(printers.jobs["LPT1:"].size());
    }
    channel.end_job(5501, "customer report");
    if (pieces) {
      // Nothing before a whole piece has gathered; then all of it; the rest at the end.
      EXPECT_EQ(sent_after_part, (std::vector<size_t>{0, 1, 1}));
      EXPECT_EQ(printers.jobs["LPT1:"],
                (std::vector<std::string>{parts[0] + parts[1], parts[2]}));
    } else {
      EXPECT_EQ(sent_after_part, (std::vector<size_t>{0, 0, 0}));
      EXPECT_EQ(printers.jobs["LPT1:"],
                (std::vector<std::string>{parts[0] + parts[1] + parts[2]}));
    }
    EXPECT_FALSE(channel.has_pending());
  }
  EXPECT_EQ(log(), "");
}

TEST_P(ChannelTest, ADeviceThatFailsMidPrintoutGoesOnWhereItStoppedOnceAKeyIsPressed) {
  printers.pieces = true;
  // The first piece goes through; the device takes 1,000 bytes of the second and fails.
  printers.outcomes = {{}, {25, "out of paper", 0ms, 0ms, 1000}};
  int drawn = 0;
  channel.set_before_showing([&] {
    ++drawn;
    screen.at(5, 1, "the rows of the run");
  });
  console.type("x");
  const std::vector<std::string> parts = halves(5);
  for (const std::string& part : parts) {
    channel.out().text(part);
    channel.send_gathered(5501, "customer report");
  }
  channel.end_job(5501, "customer report");

  // Every byte once, in order: the device went on from the 1,001st byte of the piece.
  const std::string second = parts[2] + parts[3];
  EXPECT_EQ(printers.jobs["LPT1:"],
            (std::vector<std::string>{parts[0] + parts[1], second.substr(0, 1000),
                                      second.substr(1000), parts[4]}));
  // The program's rows were drawn before the printer line showed.
  EXPECT_EQ(drawn, 1);
  ASSERT_EQ(console.at_waits.size(), 1u);
  EXPECT_EQ(row_text(console.at_waits[0], 5, 1, 19), "the rows of the run");
  const int col = station() ? 11 : 5;
  EXPECT_EQ(row_text(console.at_waits[0], 25, col, col + 14), "Device Error 25");
  EXPECT_EQ(log(),
            "12-22-2026 09:05:30  station 3  LPT1: (fake)  customer report after 262,144 bytes  "
            "error 25: fake printer LPT1:: out of paper\n");
}

TEST_P(ChannelTest, LeavingAtThePrinterLineMidPrintoutEndsIt) {
  printers.pieces = true;
  printers.outcomes = {{25, "not ready", 0ms, 0ms, 70000}};
  console.key(station() ? 26 : 27);  // Ctrl+Z, Esc
  const std::vector<std::string> parts = halves(2);
  channel.out().text(parts[0]).text(parts[1]);
  EXPECT_THROW(channel.send_gathered(5501, "customer report"), Left);
  // What the device took stays printed; the rest of the piece is dropped, and the
  // printout goes on from nothing.
  EXPECT_FALSE(channel.has_pending());
  channel.out().text("\x1b" "E");
  channel.end_job(5201, "printer reset");
  EXPECT_EQ(printers.jobs["LPT1:"],
            (std::vector<std::string>{parts[0].substr(0, 70000), "\x1b" "E"}));
  EXPECT_NE(log().find("customer report  error 25"), std::string::npos) << log();
}

TEST_P(ChannelTest, TheWayOutAfterTheErrorScreenTriesOnceAndOnlyLogs) {
  printers.outcomes = {{68, "cannot open /dev/usb/lp0: No such device"}};
  // The text has no line end, yet it counts as pending and is sent.
  channel.out().text(
      "\x1b"
      "E");
  channel.end_job_once("printer reset");
  EXPECT_EQ(printers.deliveries, 1);
  // No key is queued here, and none may be asked for: the call tries once, logs the failure and
  // returns.
  EXPECT_TRUE(console.at_waits.empty());
  EXPECT_NE(log().find("printer reset  error 68"), std::string::npos) << log();
}

}  // namespace
}  // namespace till
