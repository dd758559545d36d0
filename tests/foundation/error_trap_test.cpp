// The error trap of both programs: which case each error meets, the row-25 lines and the
// error screen as drawn (texts and colours from the layout), and what becomes of the step.
#include "foundation/error_trap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <optional>

#include "foundation/chain.h"
#include "support/fake_console.h"

namespace till {
namespace {

using testing::FakeConsole;
using testing::row_text;

// Thrown by the fixture's leave routine in place of really leaving. It travels out through
// ErrorTrap::attempt to left_by, which reads the way from it.
struct Left {
  LeaveWay way;
};

// A step that fails with `code` for its first `failures` runs.
struct FailingStep {
  // Pass it with std::ref: a copy would do the counting in the copy, and the test would still read
  // runs as 0.
  int code;
  int failures;
  int runs = 0;
  void operator()() {
    // The count goes up on every call, failing or not. With failures = 1 the first call throws,
    // the second succeeds, and runs ends at 2.
    if (runs++ < failures) throw BasicError(code);
  }
};

// The cells under `expected`, from row, col on.
std::string text_at(const ScreenImage& img, int row, int col, const std::string& expected) {
  // row_text takes an inclusive last column, hence the - 1.
  return row_text(img, row, col, col + int(expected.size()) - 1);
}

// A macro, so that a failure is reported at the line of the test that used it. The text argument
// is evaluated twice and should have no side effects.
#define EXPECT_TEXT_AT(img, row, col, text) EXPECT_EQ(text_at(img, row, col, text), text)

// Attribute digits of a cell: fg as 0-9A-V, bg 0-7.
std::string attr(const ScreenImage& img, int row, int col) {
  const Cell& c = img.at(row, col);
  // 32 digits for foregrounds 0 to 31. V is 31, which is 15 + 16: in BASIC's text colours, adding
  // 16 makes the character blink. So V1 is blinking 15 on background 1.
  const char* digits = "0123456789ABCDEFGHIJKLMNOPQRSTUV";
  return std::string{digits[c.fg], char('0' + c.bg)};
}

class TrapTest : public ::testing::Test {
 protected:
  // The default argument lets the test framework build the fixture without arguments, while
  // RosterTrapTest passes its own kind.
  explicit TrapTest(ProgramKind kind = ProgramKind::Station)
      : screen(console, kind), input(screen), trap(kind, screen, input, state) {
    // Primary 14, secondary 15, background 1: these are the E1 and F1 that the attribute checks
    // below expect.
    screen.set_colour_settings(ColourSettings{14, 15, 1, 800});
    trap.set_leave_routine([](LeaveWay way) { throw Left{way}; });
    // A position away from row 25, so that the tests can tell whether the trap puts the cursor
    // back after drawing its line.
    screen.move_cursor(10, 20);
  }
  // Runs a step that keeps failing and returns the way by which the trap gave up. A key has to be
  // queued first, since the error lines and screens wait for one.
  LeaveWay left_by(int code, StepKind kind = StepKind::ordinary) {
    FailingStep step{code, 1000};
    try {
      // The step number 7 is what the error screens below show after the word ERROR.
      trap.attempt(7, kind, std::ref(step));
    } catch (const Left& l) {
      return l.way;
    }
    // FAIL() returns without a value and cannot be used in a function that returns one, so the
    // failure is recorded here and a dummy way returned.
    ADD_FAILURE() << "did not leave";
    return LeaveWay::report_exit;
  }
  FakeConsole console;
  Screen screen;
  Input input;
  SharedState state;
  ErrorTrap trap;
};

class RosterTrapTest : public TrapTest {
 protected:
  RosterTrapTest() : TrapTest(ProgramKind::Roster) {}
};

// The outcome depends on both the error code and the kind of step, and the two programs differ.
// Error 53 is skipped by the station when it deletes a hold file, shown on the error screen for an
// ordinary step, and never skipped in the report program's rows here. These are the plain lookups;
// the tests further down run the cases through attempt().
TEST(TrapTables, EachErrorMeetsTheFirstCaseThatFits) {
  using K = StepKind;
  using C = TrapCase;
  struct Case {
    int code;
    K step;
    C station, roster;
  } cases[] = {
      {6, K::line_entry_conversion, C::skip_step, C::skip_step},
      {6, K::receivable_fill, C::skip_step, C::skip_step},
      {6, K::ordinary, C::error_screen, C::skip_step},
      {11, K::inventory_hash, C::inventory_repair, C::error_screen},
      {11, K::ordinary, C::error_screen, C::error_screen},
      {53, K::card_reply_read, C::continue_payment_entry, C::error_screen},
      {53, K::hold_file_delete, C::skip_step, C::error_screen},
      {53, K::ordinary, C::error_screen, C::error_screen},
      {63, K::inventory_write_back, C::skip_step, C::skip_step},
      {63, K::ordinary, C::error_screen, C::skip_step},
      {5, K::serial_lines_print, C::skip_step, C::error_screen},
      {5, K::config_tail_read, C::error_screen, C::skip_step},
      {5, K::ordinary, C::error_screen, C::error_screen},
      {24, K::ordinary, C::device_retry_line, C::skip_step},
      {24, K::printer_job, C::device_retry_line, C::device_retry_line},
      {25, K::ordinary, C::device_retry_line, C::device_retry_line},
      {27, K::ordinary, C::device_retry_line, C::device_retry_line},
      {68, K::ordinary, C::device_retry_line, C::device_retry_line},
      {71, K::ordinary, C::device_retry_line, C::device_retry_line},
      {70, K::ordinary, C::file_retry_line, C::file_retry_line},
      {75, K::hold_file_delete, C::file_retry_line, C::file_retry_line},
      {64, K::ordinary, C::error_screen, C::bad_file_name},
      {57, K::ordinary, C::error_screen, C::drive_malfunction},
      {62, K::ordinary, C::error_screen, C::error_screen},
  };
  for (const Case& c : cases) {
    // The code and step kind are printed on failure, because the loop gives every row the same
    // line number.
    EXPECT_EQ(station_case(c.code, c.step), c.station) << c.code << " " << int(c.step);
    EXPECT_EQ(roster_case(c.code, c.step), c.roster) << c.code << " " << int(c.step);
  }
}

TEST(TrapTables, FileLabels) {
  EXPECT_EQ(file_label(ProgramKind::Station, 0), "");
  EXPECT_EQ(file_label(ProgramKind::Station, 1), "(PROGRAM DATA)");
  EXPECT_EQ(file_label(ProgramKind::Station, 9), "(SALES-ORDER)");
  EXPECT_EQ(file_label(ProgramKind::Station, 15), "(SUPERSEDE)");
  EXPECT_EQ(file_label(ProgramKind::Station, 17), "(REQUEST.TXT)");
  EXPECT_EQ(file_label(ProgramKind::Station, 19), "(DEPOSIT)");
  EXPECT_EQ(file_label(ProgramKind::Station, 20), "(TENDERS)");
  EXPECT_EQ(file_label(ProgramKind::Station, 21), "(DAYBOOK)");
  EXPECT_EQ(file_label(ProgramKind::Station, 22), "");
  EXPECT_EQ(file_label(ProgramKind::Roster, 0), "(PROGRAM-DATA)");
  EXPECT_EQ(file_label(ProgramKind::Roster, 3), "(Alpha-CUST)");
  EXPECT_EQ(file_label(ProgramKind::Roster, 4), "(Zip-CUST)");
  EXPECT_EQ(file_label(ProgramKind::Roster, 5), "");
}

TEST_F(TrapTest, SkipsAndNamedPoints) {
  FailingStep step{53, 1};
  // False means that the step was given up and the caller goes on without its result; true means
  // that it ran to completion. A skipped step is not run again, so runs stays at 1.
  EXPECT_FALSE(trap.attempt(1, StepKind::hold_file_delete, std::ref(step)));
  EXPECT_EQ(step.runs, 1);
  FailingStep ok{53, 0};
  EXPECT_TRUE(trap.attempt(1, std::ref(ok)));
  FailingStep reply{53, 1};
  try {
    // Neither a skip nor a retry: the trap throws ContinueAt, and the flow that catches it resumes
    // at the point it names.
    trap.attempt(1, StepKind::card_reply_read, std::ref(reply));
    ADD_FAILURE();
  } catch (const ContinueAt& c) {
    EXPECT_EQ(c.point, ContinuePoint::payment_type_entry);
  }
  EXPECT_EQ(console.tones, 0);
}

TEST_F(TrapTest, PathErrorLineThenRetryAfterAKey) {
  trap.record_file_step(10, "{T}");
  console.type("x");
  FailingStep step{75, 1};
  EXPECT_TRUE(trap.attempt(1, std::ref(step)));
  EXPECT_EQ(step.runs, 2);
  // What the operator saw while the key was awaited.
  const ScreenImage& seen = console.last;
  const std::string text = "{T} (INVOIRPT)  File Path Error Press any key to Retry ";
  EXPECT_EQ(row_text(seen, 25, 12, 11 + int(text.size())), text);
  // The line starts in column 12; the ten columns before it are cleared in their own colours (1 on
  // 7).
  EXPECT_EQ(row_text(seen, 25, 2, 11), std::string(10, ' '));
  EXPECT_EQ(attr(seen, 25, 2), "17");
  EXPECT_EQ(attr(seen, 25, 12), "87");
  // The file part is 14 characters, columns 12 to 25. The blinking message takes over at column 26
  // and the key prompt at column 44.
  EXPECT_EQ(attr(seen, 25, 26), "V1");
  EXPECT_EQ(attr(seen, 25, 44), "87");
  EXPECT_EQ(seen.cursor_row, 25);
  // The text is 55 characters long, so the cursor waits at column 12 + 55 = 67.
  EXPECT_EQ(seen.cursor_col, 12 + int(text.size()));
  // Afterwards the line is blank again and the cursor back where the flow left it.
  EXPECT_EQ(row_text(screen.image(), 25, 2, 79), std::string(78, ' '));
  EXPECT_EQ(screen.row(), 10);
  EXPECT_EQ(screen.col(), 20);
  EXPECT_EQ(console.tones, 0);
}

TEST_F(TrapTest, FileWithoutALabelKeepsThePreviousOne) {
  trap.record_file_step(7, "{X}");
  console.type("xx");
  FailingStep first{75, 1};
  trap.attempt(1, std::ref(first));
  // File 0 has no label in the station's table. The second argument is replaced all the same, so
  // the line combines the new {Y} with the label of file 7.
  trap.record_file_step(0, "{Y}");
  FailingStep second{75, 1};
  trap.attempt(1, std::ref(second));
  EXPECT_TEXT_AT(console.last, 25, 12, "{Y} (HISTORY)");
}

// Five failures in a row are over well within the quiet period, so the step completes on its sixth
// run. The operator sees no line, and the queued key is left for whoever reads next.
TEST_F(TrapTest, RecordInUseIsTriedAgainQuietlyFirst) {
  console.type("x");
  FailingStep step{70, 5};
  EXPECT_TRUE(trap.attempt(1, std::ref(step)));
  EXPECT_EQ(step.runs, 6);
  EXPECT_EQ(console.keys.size(), 1u);  // no key was asked for
  EXPECT_EQ(row_text(console.last, 25, 1, 80), std::string(80, ' '));
}

TEST_F(TrapTest, RecordInUseLineRetriesByItselfUntilReleased) {
  trap.record_file_step(4, "{DD}");
  // Longer than the quiet half second: the line shows, and the step goes on being tried
  // while no key comes.
  FailingStep step{70, 1000000};
  const auto start = std::chrono::steady_clock::now();
  // Plays another station that releases the record after 700 ms: setting failures to 0 makes the
  // next run succeed. No key is queued, so the trap has to repeat the step on its own for the test
  // to end.
  auto released = [&] {
    if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(700))
      step.failures = 0;
    step();
  };
  EXPECT_TRUE(trap.attempt(1, released));
  const std::string text = "{DD} (SALES)  File is in Use  Press any key to Retry ";
  EXPECT_EQ(row_text(console.last, 25, 12, 11 + int(text.size())), text);
  EXPECT_EQ(row_text(screen.image(), 25, 2, 79), std::string(78, ' '));
  EXPECT_EQ(screen.row(), 10);
}

// A time of the test's own, in which a wait of a minute takes no time: the trap's pauses
// and the console's timed waits move it on, and keys come at the moments they are typed.
struct TestTime : WaitClock {
  int64_t now = 0;  // milliseconds
  int64_t now_us() override { return now * 1000; }
  void pause_ms(int ms) override { now += std::max(ms, 0); }
};

class TimedConsole : public FakeConsole {
 public:
  explicit TimedConsole(TestTime& time) : time_(time) {}
  void type_at(int64_t ms, int code) { typed_.push_back({ms, Key{false, code}}); }
  std::optional<Key> wait_key_for(int ms) override {
    if (!typed_.empty() && typed_.front().first <= time_.now + ms) {
      time_.now = std::max(time_.now, typed_.front().first);
      const Key k = typed_.front().second;
      typed_.pop_front();
      return k;
    }
    time_.now += ms;
    return std::nullopt;
  }

 private:
  TestTime& time_;
  std::deque<std::pair<int64_t, Key>> typed_;
};

// A station or the report program waiting for a record that another holds until
// `released_at`: when each try came, and whether the retry line stood then.
struct RecordWait {
  explicit RecordWait(ProgramKind kind)
      : kind(kind),
        console(time),
        screen(console, kind),
        input(screen),
        trap(kind, screen, input, state) {
    trap.set_wait_clock(time);
    trap.set_leave_routine([](LeaveWay way) { throw Left{way}; });
    trap.record_file_step(kind == ProgramKind::Station ? 4 : 1, "{DD}");
    state.station_id = "3";
    trap.set_wait_log([this](const std::string& line) { log += line; });
  }
  // Runs the step; the way out when it left instead.
  std::optional<LeaveWay> run(int64_t released_at) {
    auto step = [&] {
      tries.push_back(time.now);
      line_at_try.push_back(row_text(screen.image(), 25).find("File is in Use") !=
                            std::string::npos);
      if (time.now < released_at)
        throw BasicError(err::kAccessDenied, "record 1 of X.DAT is locked");
    };
    try {
      EXPECT_TRUE(trap.attempt(1, step));
    } catch (const Left& l) {
      return l.way;
    }
    return std::nullopt;
  }
  // Tries in [from, to).
  int tries_between(int64_t from, int64_t to) const {
    return int(
        std::count_if(tries.begin(), tries.end(), [&](int64_t t) { return t >= from && t < to; }));
  }

  ProgramKind kind;
  TestTime time;
  TimedConsole console;
  Screen screen;
  Input input;
  SharedState state;
  ErrorTrap trap;
  std::vector<int64_t> tries;
  std::vector<bool> line_at_try;
  std::string log;
};

// Both programs wait in the one loop of the trap: quick tries first, then fewer, and
// never more than 20 in any second once the wait has lasted half a second.
TEST(RecordWait, TriesQuicklyFirstThenBacksOff) {
  for (ProgramKind kind : {ProgramKind::Station, ProgramKind::Roster}) {
    SCOPED_TRACE(kind == ProgramKind::Station ? "station" : "report program");
    RecordWait w(kind);
    EXPECT_EQ(w.run(60000), std::nullopt);
    ASSERT_FALSE(w.tries.empty());
    EXPECT_GE(w.tries_between(1, 11), 10);  // a millisecond apart at first
    EXPECT_GE(w.tries_between(1, 500), 30);
    for (int64_t t : w.tries) {
      const int in_a_second = w.tries_between(t, t + 1000);
      EXPECT_LE(in_a_second, t >= 5000 ? 2 : t >= 500 ? 20 : 1000) << "from " << t << " ms";
    }
    // A minute's wait: what 840 tries a second made 50,000 of.
    EXPECT_LE(w.tries.size(), 200u);
    // The release is seen within the longest pause, and the line goes with it.
    EXPECT_GE(w.tries.back(), 60000);
    EXPECT_LE(w.tries.back(), 60000 + ErrorTrap::kLongestRetryPauseMs);
    EXPECT_EQ(row_text(w.screen.image(), 25).find("File is in Use"), std::string::npos);
    // The line says what it waits for from half a second on, and not before.
    for (size_t i = 0; i < w.tries.size(); ++i)
      EXPECT_EQ(w.line_at_try[i], w.tries[i] > 500) << "try at " << w.tries[i] << " ms";
    EXPECT_EQ(w.console.tones, 0);
    // What the wait log was told once the wait was over.
    const std::string file = kind == ProgramKind::Station ? "4" : "1";
    EXPECT_EQ(w.log, "wait station=3 file=" + file + " tag={DD} started_us=0 waited_us=" +
                         std::to_string(w.tries.back() * 1000) +
                         " tries=" + std::to_string(w.tries.size() - 1) +
                         " end=got what=record 1 of X.DAT is locked\n");
  }
}

TEST(RecordWait, AKeyAtTheLineIsAnsweredAtOnce) {
  for (ProgramKind kind : {ProgramKind::Station, ProgramKind::Roster}) {
    SCOPED_TRACE(kind == ProgramKind::Station ? "station" : "report program");
    const int leave_key = kind == ProgramKind::Station ? 26 : 27;
    RecordWait w(kind);
    w.console.type_at(20003, 'x');  // tries again there and then
    w.console.type_at(30007, leave_key);
    EXPECT_EQ(w.run(1000000),
              kind == ProgramKind::Station ? LeaveWay::main_menu : LeaveWay::report_exit);
    EXPECT_EQ(w.tries_between(20003, 20004), 1);
    EXPECT_EQ(w.time.now, 30007);      // left at the key,
    EXPECT_LT(w.tries.back(), 30007);  // with no try after it
    EXPECT_NE(w.log.find(" waited_us=30007000 tries=" + std::to_string(w.tries.size() - 1) +
                         " end=left "),
              std::string::npos)
        << w.log;
  }
}

TEST_F(TrapTest, AStationFileNamedByItselfIsShownByTheNameOfTheFailingFile) {
  // A station's redo file that another user made and this one may not open: the line
  // names that file, where the daily sales file's label would send the supervisor to
  // SALES.DAT. The next step's file has its label again.
  trap.record_file_step(kStationFileNamedByItself, "{Y3}");
  console.type("x");
  int runs = 0;
  EXPECT_TRUE(trap.attempt(1, [&] {
    if (runs++ == 0) throw BasicError(75, "open /srv/till/data/1.RDO: denied").on_path(
        "/srv/till/data/1.RDO");
  }));
  const std::string text = "{Y3} (1.RDO)  File Path Error Press any key to Retry ";
  EXPECT_EQ(row_text(console.last, 25, 12, 11 + int(text.size())), text);

  trap.record_file_step(4, "{DD}");
  console.type("x");
  FailingStep step{75, 1};
  EXPECT_TRUE(trap.attempt(1, std::ref(step)));
  EXPECT_EQ(row_text(console.last, 25, 12, 24), "{DD} (SALES) ");
}

TEST_F(TrapTest, CtrlZAtTheInUseLineLeavesToTheMainMenu) {
  // Key code 26 is Ctrl+Z. For error 70 it is read once the quiet tries are over and the line is
  // up.
  console.key(26);
  EXPECT_EQ(left_by(70), LeaveWay::main_menu);
  console.key(26);
  EXPECT_EQ(left_by(75), LeaveWay::main_menu);
}

// While a hold is out (moved from value to value as a flow hands it on), Ctrl+Z at a
// retry line retries like any key; once the last holder lets go it leaves again.
TEST_F(TrapTest, CtrlZRetriesWhileLeavingIsHeld) {
  ErrorTrap::LeaveHold first(trap);
  ErrorTrap::LeaveHold second = std::move(first);
  // One code for each kind of retry line: 75 draws the file line, 25 the device line.
  for (int code : {75, 25}) {
    console.key(26);
    FailingStep step{code, 1};
    EXPECT_TRUE(trap.attempt(1, std::ref(step))) << code;
    EXPECT_EQ(step.runs, 2) << code;
  }
  // The hold now belongs to second. If releasing the moved-from object ended it, the Ctrl+Z that
  // follows would leave and throw instead of retrying.
  first.release();  // already handed on: changes nothing
  console.key(26);
  FailingStep step{75, 1};
  EXPECT_TRUE(trap.attempt(1, std::ref(step)));
  second.release();
  console.key(26);
  EXPECT_EQ(left_by(75), LeaveWay::main_menu);
}

TEST_F(TrapTest, DeviceLineRetriesOrLeavesWithNothingPending) {
  console.type("x");
  FailingStep step{27, 1};
  EXPECT_TRUE(trap.attempt(1, std::ref(step)));
  // The device line rings the bell once, unlike the file lines, which stay silent.
  EXPECT_EQ(console.tones, 1);
  const std::string text = "Device Error 27  Printer is Not Ready  Press any key to Retry ";
  EXPECT_EQ(row_text(console.last, 25, 11, 10 + int(text.size())), text);
  EXPECT_EQ(attr(console.last, 25, 2), "F1");
  EXPECT_EQ(attr(console.last, 25, 11), "E1");
  // The error number stands in the secondary colour at column 24; the blinking message follows at
  // 26 and the prompt at 50.
  EXPECT_EQ(attr(console.last, 25, 24), "F1");
  EXPECT_EQ(attr(console.last, 25, 26), "V1");
  EXPECT_EQ(attr(console.last, 25, 50), "E1");
  EXPECT_EQ(row_text(screen.image(), 25, 2, 78), std::string(77, ' '));

  state.caller_id = "SOLD";
  console.key(26);
  EXPECT_EQ(left_by(25), LeaveWay::main_menu);
  // Leaving from the device line overwrites the caller, so the main menu finds nothing pending
  // from the interrupted sale.
  EXPECT_EQ(state.caller_id, "NONE");
}

// Error 13 has no case of its own for an ordinary step, so it ends on the error screen. One key
// dismisses the screen; the step is not tried again.
TEST_F(TrapTest, ErrorScreenThenOut) {
  console.type("x");
  EXPECT_EQ(left_by(13), LeaveWay::after_error_screen);
  const ScreenImage& img = console.last;
  EXPECT_TEXT_AT(img, 2, 30, " 13 < ERROR > 7 ");
  EXPECT_TEXT_AT(img, 4, 11, " Please Write Down These Numbers and Contact Your Supervisor ");
  EXPECT_TEXT_AT(img, 8, 30, "(PROGRAM - TILLMAIN)");
  EXPECT_TEXT_AT(img, 10, 33, "Version 6.0 ");
  EXPECT_EQ(row_text(img, 1, 1, 80), std::string(80, ' '));
}

// A damaged file is not retried or skipped in either program: the error screen says
// which file and what is wrong with it.
TEST_F(TrapTest, DamagedFileIsNamedOnTheErrorScreen) {
  console.type("x");
  // The label on the error screen comes from the file step recorded last, here file 7.
  trap.record_file_step(7, "{X}");
  EXPECT_EQ(left_by(err::kDamagedFile), LeaveWay::after_error_screen);
  EXPECT_TEXT_AT(console.last, 2, 30, " 72 < ERROR > 7 ");
  EXPECT_TEXT_AT(console.last, 6, 11,
                 "(HISTORY) File Is Damaged: Its Record Counter Is Past Its End");
}

TEST_F(RosterTrapTest, DamagedFileIsNotSkipped) {
  console.type("x");
  trap.record_file_step(1, "{S}");
  EXPECT_EQ(left_by(err::kDamagedFile), LeaveWay::after_error_screen);
  EXPECT_TEXT_AT(console.last, 6, 11, "(CUSTOMER) File Is Damaged");
}

TEST_F(TrapTest, InventoryRepairMessageThenRestart) {
  console.type("x");
  // Error 11 is a division by zero. It gets this message when the inventory hash is being worked
  // out; on an ordinary step it leads to the error screen.
  EXPECT_EQ(left_by(11, StepKind::inventory_hash), LeaveWay::restart_station);
  const ScreenImage& img = console.last;
  // Character 2 is the smiling face of the PC character set.
  EXPECT_EQ(img.at(8, 8).ch, 2);
  EXPECT_EQ(attr(img, 8, 8), "F1");
  EXPECT_TEXT_AT(img, 8, 9, " Your Inventory File Needs Repair. Please Contact Your Supervisor ");
  EXPECT_EQ(attr(img, 8, 9), "E1");
  EXPECT_EQ(console.tones, 1);
}

TEST_F(TrapTest, WithoutALeaveRoutineTheMainMenuIsNext) {
  // A second trap on the same screen and state, without the leave routine that the fixture sets.
  // Leaving then throws ChainTo with the program to start next.
  ErrorTrap bare(ProgramKind::Station, screen, input, state);
  console.type("x");
  FailingStep step{13, 1};
  try {
    bare.attempt(1, std::ref(step));
    ADD_FAILURE();
  } catch (const ChainTo& c) {
    EXPECT_EQ(c.program, "MAINHUB");
  }
}

TEST_F(RosterTrapTest, RosterLinesAndWaysOut) {
  // Device line: Esc leaves to the main menu with "DUM".
  console.key(27);
  // The way out depends on which line was showing: Esc at the device line goes to the main menu,
  // while at the file line below it ends the report.
  EXPECT_EQ(left_by(68), LeaveWay::main_menu);
  EXPECT_EQ(state.caller_id, "DUM");
  const std::string device =
      "Device Error 68  Printer is Not Ready  Press any key to Retry or Escape ";
  EXPECT_EQ(row_text(console.last, 25, 5, 4 + int(device.size())), device);
  EXPECT_EQ(attr(console.last, 25, 70), "F1");  // "Esc"
  EXPECT_EQ(attr(console.last, 25, 73), "E1");  // "ape "

  // The in-use line says "File is in Use" for both codes; Esc is the report's exit.
  trap.record_file_step(3, "{A}");
  console.key(27);
  EXPECT_EQ(left_by(75), LeaveWay::report_exit);
  const std::string file = "{A} (Alpha-CUST)  File is in Use  Press any key to Retry or Escape ";
  EXPECT_EQ(row_text(console.last, 25, 7, 6 + int(file.size())), file);
  EXPECT_EQ(attr(console.last, 25, 7), "E1");

  // A device timeout is passed over without a word.
  const int tones = console.tones;
  FailingStep timeout{24, 1};
  // No key is queued here: the step is skipped at once, and the unchanged bell count shows that
  // nothing was announced.
  EXPECT_FALSE(trap.attempt(1, std::ref(timeout)));
  EXPECT_EQ(console.tones, tones);
}

TEST_F(RosterTrapTest, BadFileNameAndDriveMalfunction) {
  // A value other than DUM, so that the check after leaving proves that the trap replaced it.
  state.caller_id = "LETTER01";
  console.type("x");
  EXPECT_EQ(left_by(64), LeaveWay::main_menu);
  EXPECT_EQ(state.caller_id, "DUM");
  EXPECT_TEXT_AT(console.last, 12, 24, "Bad File Name - Press Any Key ");

  console.type("x");
  // Unlike the bad file name, a drive malfunction takes the report's own exit and not the way to
  // the main menu.
  EXPECT_EQ(left_by(57), LeaveWay::report_exit);
  EXPECT_EQ(console.last.at(20, 10).ch, 2);
  EXPECT_TEXT_AT(console.last, 20, 11,
                 " I Have Detected a Drive Malfunction, Please Check Hardware ");
  EXPECT_EQ(row_text(console.last, 18, 1, 80), std::string(80, ' '));
}

// Same layout as the station's error screen, with the report program's name and the version text
// one column further right and without a trailing blank.
TEST_F(RosterTrapTest, ErrorScreenOfTheReportProgram) {
  console.type("x");
  EXPECT_EQ(left_by(61), LeaveWay::after_error_screen);
  EXPECT_TEXT_AT(console.last, 2, 30, " 61 < ERROR > 7 ");
  EXPECT_TEXT_AT(console.last, 8, 30, "(PROGRAM - ROSTER)");
  EXPECT_TEXT_AT(console.last, 10, 34, "Version 6.0");
}

}  // namespace
}  // namespace till
