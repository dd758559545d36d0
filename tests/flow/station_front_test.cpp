// The station's front end run headless: the main screen, log-in, the customer prompt's
// dispatch, the start-up branch, the almost-full warning and the calendar. Expected rows
// are built from the screen's layout (code page 437 codes), not taken from a run.
#include <gtest/gtest.h>

#include <cstring>

#include "flow/station_harness.h"

namespace till::station_flow {
namespace {

// Runs the station with scripted keys on a small data directory, then checks screen cells,
// colours, cursor, next program and the shared state handed on. The fixture writes the settings,
// employees, customer header and state first; a test changes some of them, runs, and reads the
// result back. Rows and columns count from 1, and a full row is spelled out to 80 cells with the
// line-drawing characters named here. Files stay in the directory between runs, so one run can
// feed the next.
constexpr char kBlock = char(219), kDV = char(186), kSV = char(179), kSH = char(196),
               kDH = char(205), kDUL = char(201), kSDUR = char(184), kDSLL = char(211),
               kSLR = char(217), kSLL = char(192), kSTT = char(194), kSBT = char(193),
               kSRT = char(180), kCross = char(197);

// Triangle, line and corner draw the Enter key's arrow. It takes three cells, which row 11 counts
// on: 1 + 1 + 23 + 3 + 23 + 4 + 1 + 23 + 1 = 80.
const std::string kEnterGlyph = {char(17), char(196), char(217)};

// Log-in is off and no almost-full file is written, so a run reaches the customer prompt at once
// unless a test changes something.
class StationFront : public ::testing::Test {
 protected:
  void SetUp() override {
    data.program_data(settings);
    data.employees({{"ABC", "JANE DOE", "E000001"}, {"XQZ", "SAM ROE", "E000002"}});
    // Only the header is written, no customer records. A customer's record is the number less 999:
    // 1001 is record 2 and 1008 is record 9, the last before the next free record 10.
    data.customer_file_end(10);  // customers 1001 to 1008
    SharedState s;
    s.station_id = "1";
    data.state(s);
  }
  // Must be called before the run it is meant for. The whole program data file is written again
  // from settings, so anything a test changed there earlier is kept.
  void login_on() {
    settings.require_login = true;
    data.program_data(settings);
  }
  ProgramData settings;
  DataSet data;
};

TEST_F(StationFront, MainScreenFrameLabelsAndColours) {
  RunResult r = data.run("tillmain", "");
  // With no keys the program is left waiting at its prompt, which goes with status 3; a hand-over
  // to another program goes with 0. The test stops here on failure because row() throws when the
  // dump is short of rows.
  ASSERT_EQ(r.status, 3) << r.err;
  const Dump& d = r.screen;
  EXPECT_EQ(d.row(1), u(kDUL + rep(kDH, 30) + " POINT-OF-SALE " + rep(kDH, 33) + kSDUR));
  EXPECT_EQ(d.row(2), u(kDV + std::string("SOLD-TO:") + rep(kBlock, 30) + kSV + kBlock +
                        "SHIP-TO:" + rep(kBlock, 30) + kSV));
  // The tee at column 40 (1 + 30 + 1 + 7 + 1) closes the divider between SOLD-TO and SHIP-TO; the
  // one at column 32 opens the divider that rows 6 to 8 carry on.
  EXPECT_EQ(d.row(5), u(kDV + rep(kSH, 30) + kSTT + rep(kSH, 7) + kSBT + rep(kSH, 39) + kSRT));
  // The order number's leading blank lies under the colon of "ORD#:".
  EXPECT_EQ(d.row(6),
            u(kDV + std::string("PO#:") + rep(kBlock, 15) + "ORD#:42 " + rep(kBlock, 3) + kSV +
              kBlock + "Credit-Lmt:" + rep(kBlock, 10) + "Avail-Credit:" + rep(kBlock, 12) + kSV));
  EXPECT_EQ(d.row(7), u(kDV + rep(kSH, 30) + kCross + rep(kSH, 47) + kSRT));
  EXPECT_EQ(d.row(8), u(kDV + rep(kBlock, 30) + kSV + kBlock + "YTD:" + rep(kBlock, 11) +
                        "Discount:" + rep(kBlock, 4) + "Terms:" + rep(kBlock, 12) + kSV));
  // The corner at column 32 ends that divider, and the tee at column 56 starts the one before
  // "Sales Tax:", which ends in row 11's corner.
  EXPECT_EQ(d.row(9),
            u(kDV + rep(' ', 29) + kBlock + kSLL + rep(kSH, 23) + kSTT + rep(kSH, 23) + kSRT));
  EXPECT_EQ(d.row(10),
            u(kDV + rep(kBlock, 54) + kSV + kBlock + "Sales Tax:" + rep(kBlock, 12) + kSV));
  EXPECT_EQ(d.row(11), u(kDV + std::string(1, kBlock) + "Cust-Number, Alpha, or " + kEnterGlyph +
                         rep(' ', 23) + rep(kBlock, 4) + kSLL + rep(kSH, 23) + kSLR));
  EXPECT_EQ(d.row(12), u(kDSLL + rep(kSH, 78) + kSLR));
  EXPECT_EQ(d.row(23), u(kDUL + rep(kDH, 78) + kSDUR));
  EXPECT_EQ(d.row(24), u(kDV + rep(kBlock, 2) + "STATION 1" + rep(kBlock, 67) + kSV));
  EXPECT_EQ(d.row(25), u(kDSLL + rep(kSH, 78) + kSLR));

  // Raised frame: dark top and left, magenta inner lines, white bottom edge.
  struct Cell {
    // Row 11's text starts in column 3, so columns 8 to 13 are "Number" and 26 is the first cell
    // of the Enter arrow. Those have foreground 1, the plain text around them 0.
    int row, col;
    const char* attr;
  } cells[] = {
      {1, 1, "07"},   {2, 1, "07"},   {12, 1, "07"},  {1, 80, "57"},  {2, 80, "57"}, {12, 2, "F7"},
      {12, 80, "F7"}, {1, 33, "17"},  {5, 2, "57"},   {6, 32, "57"},  {6, 27, "17"}, {6, 21, "87"},
      {6, 34, "87"},  {10, 58, "87"}, {2, 2, "87"},   {3, 5, "77"},   {23, 1, "07"}, {24, 1, "07"},
      {25, 1, "07"},  {23, 80, "F7"}, {24, 80, "F7"}, {25, 2, "F7"},  {24, 4, "87"}, {11, 3, "07"},
      {11, 8, "17"},  {11, 13, "17"}, {11, 14, "07"}, {11, 26, "17"},
  };
  for (const Cell& c : cells) EXPECT_EQ(d.attr(c.row, c.col), c.attr) << c.row << "," << c.col;
}

// The boxes start at columns 4, 27 and 50 and are 18 cells wide, which places the hot letters: B
// after four blanks at 4 + 4 = 8, the N of "INvoice" at 27 + 3 = 30.
TEST_F(StationFront, MenuBoxesWithHotLettersAndShadows) {
  RunResult r = data.run("tillmain", "");
  const Dump& d = r.screen;
  const std::string lower(1, char(220));
  EXPECT_EQ(d.row(17),
            u("   " + std::string("    Backorders    ") + lower + "    " + "  INvoice-Credit  " +
              lower + "    " + " Retrieve Orders  " + lower + rep(' ', 12)));
  // The shadow lies one column to the right of its box: cells 4 to 21 throw it on 5 to 22. Column
  // 4 therefore keeps the background colour, as checked below.
  EXPECT_EQ(d.row(18), u(rep(' ', 4) + rep(char(223), 18) + rep(' ', 5) + rep(char(223), 18) +
                         rep(' ', 5) + rep(char(223), 18) + rep(' ', 12)));
  // The 19-character label of box 8 loses its last blank to the shadow.
  EXPECT_EQ(d.cells(19, 50, 68), u(" Open Order Report" + lower));
  EXPECT_EQ(d.cells(21, 4, 22), u("     Calendar     " + lower));
  EXPECT_EQ(d.attr(17, 4), "E5");
  EXPECT_EQ(d.attr(17, 8), "B5");   // B
  EXPECT_EQ(d.attr(21, 11), "B5");  // l
  EXPECT_EQ(d.attr(17, 30), "B5");  // N
  EXPECT_EQ(d.attr(21, 59), "B5");  // M
  EXPECT_EQ(d.attr(17, 9), "E5");
  EXPECT_EQ(d.attr(17, 22), "01");
  EXPECT_EQ(d.attr(18, 5), "01");
  EXPECT_EQ(d.attr(18, 4), "F1");
}

// The limit itself does not warn. The counter is a signed 16-bit number that ends at 32767, so at
// 32001 there are 766 values left.
TEST_F(StationFront, AlmostFullWarningAbove32000Only) {
  data.invoice_report_next(32001);
  RunResult r = data.run("tillmain", "");
  EXPECT_EQ(r.screen.cells(14, 14, 60), "Warning! Proceed to the INVOICE REPORT Program.");
  EXPECT_EQ(r.screen.cells(15, 14, 61), "Delete Older Invoices, Your File is Almost Full.");
  EXPECT_EQ(r.screen.cells(17, 33, 46), "Press Any Key ");
  EXPECT_EQ(r.screen.attr(14, 14), "K1");  // blinking red on blue
  // Column 23 is the first cell after "Warning! " (14 + 9), where the blinking colour has ended.
  EXPECT_EQ(r.screen.attr(14, 23), "F1");
  EXPECT_EQ(r.screen.attr(17, 33), "E1");
  EXPECT_EQ(r.screen.cursor, "cursor 17,47 visible");

  data.invoice_report_next(32000);
  r = data.run("tillmain", "");
  EXPECT_EQ(r.screen.row(14), rep(' ', 80));
  // A blank row 14 alone could also come from a run that stopped early; the prompt shows that the
  // main screen was reached.
  EXPECT_EQ(r.screen.cells(11, 3, 13), "Cust-Number");
}

TEST_F(StationFront, EverySixteenBitFileTheStationAppendsToWarnsTheSameWay) {
  struct Case {
    const char* file;
    int record_length, offset;  // of its counter in record 1
    const char* program;
    const char* remedy;
  };
  for (const Case& k : {Case{"I-AGING.DAT", 128, 0, "Proceed to the ACCOUNTS RECEIVABLE Program.",
                             "Delete Paid Invoices, Your A/R File is Almost Full."},
                        Case{"SERIAL.DAT", 128, 0, "Proceed to the SERIAL NUMBER Program.",
                             "Delete Older Serial Numbers, Your File is Almost Full."},
                        Case{"DEPOSIT.DAT", 64, 8, "Proceed to the CARD DEPOSIT Program.",
                             "Delete Older Deposits, Your File is Almost Full."}}) {
    // Each file gets a data set of its own, so that the counter of one cannot raise a warning
    // while another is tested.
    DataSet d;
    d.program_data(ProgramData{});
    SharedState s;
    s.station_id = "1";
    d.state(s);
    auto f = d.file_system->open_records((d.dir / k.file).string(), k.record_length);
    // Everything but the counter stays blank. Two blanks read as a 16-bit number are 8224, below
    // the limit, so a counter looked for in a blank part of the header gives no warning and the
    // test fails.
    std::vector<uint8_t> header(size_t(k.record_length), ' ');
    put_int16(header, size_t(k.offset), 32001);
    f->write(1, header);
    RunResult r = d.run("tillmain", "");
    // "Warning! " has 9 characters, so the text ends in column 14 + 9 + length - 1 = 22 + length.
    // The remedy has no such prefix and ends at 13 + length.
    EXPECT_EQ(r.screen.cells(14, 14, 22 + int(strlen(k.program))),
              std::string("Warning! ") + k.program)
        << k.file;
    EXPECT_EQ(r.screen.cells(15, 14, 13 + int(strlen(k.remedy))), k.remedy) << k.file;
    EXPECT_EQ(r.screen.attr(14, 14), "K1") << k.file;

    // Only the counter changes between the two runs, so nothing else can account for the missing
    // warning.
    put_int16(header, size_t(k.offset), 32000);
    f->write(1, header);
    r = d.run("tillmain", "");
    EXPECT_EQ(r.screen.row(14), rep(' ', 80)) << k.file;
    EXPECT_EQ(r.screen.cells(11, 3, 13), "Cust-Number") << k.file;
  }
}

TEST_F(StationFront, TwoAlmostFullFilesAreWarnedOfOneAfterTheOtherEachInItsOwnWords) {
  data.invoice_report_next(32001);
  auto serial = data.file_system->open_records((data.dir / "SERIAL.DAT").string(), 128);
  std::vector<uint8_t> header(128, ' ');
  put_int16(header, 0, 32001);
  serial->write(1, header);
  // The x answers the first warning and leaves the program waiting at the second, which is the
  // log's entry 1.
  RunResult r = data.run("tillmain", "x");
  ASSERT_GE(r.log.size(), 2u);
  const Dump& second = r.log[1];
  const std::string program = "Warning! Proceed to the SERIAL NUMBER Program.";
  const std::string remedy = "Delete Older Serial Numbers, Your File is Almost Full.";
  // Compared up to column 80 to catch remains of the first warning: its line has 47 characters and
  // this one 46, so without clearing an old full stop would stand in column 60.
  EXPECT_EQ(second.cells(14, 14, 80), program + rep(' ', 67 - program.size()));
  EXPECT_EQ(second.cells(15, 14, 80), remedy + rep(' ', 67 - remedy.size()));
  // Column 47 is where the cursor waits for the key; the blank there shows that the x was not left
  // on the screen.
  EXPECT_EQ(second.cells(17, 33, 47), "Press Any Key  ");
}

TEST_F(StationFront, LogInWithGoodInitialsTypedSmall) {
  login_on();
  RunResult r = data.run("tillmain", "abc{Enter}1001{Enter}");
  EXPECT_EQ(r.next_program, "COUNTER");
  // The initials are handed on in capitals however they were typed, and serve as the salesperson
  // code too; the employee code comes from the matching employee record.
  EXPECT_EQ(r.state.operator_initials, "ABC");
  EXPECT_EQ(r.state.salesperson_code, "ABC");
  EXPECT_EQ(r.state.employee_code, "E000001");
  EXPECT_EQ(r.state.customer_record, 2);
  // The name is shown at the full 28 characters of its field: 21 for the phrase, 8 for the name
  // and 20 blanks reach column 73, then six blocks and the frame.
  EXPECT_EQ(r.screen.cells(24, 25, 80),
            u("You Are Logged in as JANE DOE" + rep(' ', 20) + rep(kBlock, 6) + kSV));
}

TEST_F(StationFront, ShortAndUnknownInitialsAreRefused) {
  login_on();
  struct Case {
    const char* keys;
    const char* message;
  } cases[] = {{"AB{Enter}", " Must Be 3 Digits "}, {"XYZ{Enter}", " Invalid Initials "}};
  // XYZ has the right length and fails only because no employee has it, so the two cases reach
  // different checks.
  for (const Case& c : cases) {
    RunResult r = data.run("tillmain", c.keys);
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.screen.cells(11, 3, 20), c.message) << c.keys;
    EXPECT_EQ(r.screen.attr(11, 3), "V1");
  }
  // After the message a key asks again.
  RunResult r = data.run("tillmain", "AB{Enter}x");
  EXPECT_EQ(r.screen.cells(11, 3, 22), "Enter Your Initials ");
  EXPECT_EQ(r.screen.cursor, "cursor 11,23 visible");
}

TEST_F(StationFront, RememberedInitialsLogInWithoutAskingOrAreForgottenWhenGone) {
  login_on();
  SharedState s;
  s.station_id = "1";
  s.operator_initials = "XQZ";
  data.state(s);
  RunResult r = data.run("tillmain", "");
  EXPECT_EQ(r.screen.cells(24, 25, 52), "You Are Logged in as SAM ROE");
  EXPECT_EQ(r.screen.cells(11, 3, 13), "Cust-Number");

  s.operator_initials = "OLD";
  data.state(s);
  r = data.run("tillmain", "x");
  // Searched for in the log, because the x has already answered the message and the last screen
  // shows the prompt again.
  EXPECT_TRUE(
      any_dump(r, [](const Dump& d) { return d.cells(11, 3, 20) == " Invalid Initials "; }));
  EXPECT_EQ(r.screen.cells(11, 3, 22), "Enter Your Initials ");
}

TEST_F(StationFront, EscAtThePrompt) {
  // Log-in off: to the main menu.
  RunResult r = data.run("tillmain", "{Esc}");
  EXPECT_EQ(r.next_program, "MAINHUB");
  // Log-in on: the operator is logged out and asked again; Esc there leaves.
  login_on();
  r = data.run("tillmain", "ABC{Enter}{Esc}");
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.screen.cells(11, 3, 22), "Enter Your Initials ");
  r = data.run("tillmain", "ABC{Enter}{Esc}{Esc}");
  EXPECT_EQ(r.next_program, "MAINHUB");
  // Initials left in the state would log the next start in without asking, so leaving has to clear
  // them.
  EXPECT_EQ(r.state.operator_initials, "");
}

TEST_F(StationFront, CustomerPromptDispatch) {
  SharedState s;
  // Any number but 1 will do: a station number lost on the way would otherwise look right. Only M
  // hands on 1 here.
  s.station_id = "7";
  data.state(s);
  // A letter has the value 0: the record handed on is 0 - 999.
  struct Case {
    // Letters act without Enter, and small ones count as capitals. Digits before a letter are
    // dropped: 12B hands on -999, not 12 - 999 = -987. A bare Enter has the value 0 as well but
    // goes to order entry as CASH.
    const char* keys;
    const char* program;
    const char* caller;
    int record;
    const char* station;
  } cases[] = {
      {"1001{Enter}", "COUNTER", "NONE", 2, "7"}, {"{Enter}", "COUNTER", "CASH", -999, "7"},
      {"R", "COUNTER", "RETRIEVE", -999, "7"},    {"A", "TURNSTIL", "ATILLMAIN", -999, "7"},
      {"O", "TURNSTIL", "HOLD", -999, "7"},       {"C", "PATRONS", "COUNTER", -999, "7"},
      {"I", "STOCKRM", "COUNTER", -999, "7"},     {"12B", "PENDING", "COUNTER", -999, "7"},
      {"H", "ARCHIVE", "TILLMAIN", -999, "7"},    {"m", "WICKET", "NOTICES", -999, "1"},
  };
  for (const Case& c : cases) {
    // Written again for each case, since the program before has left its own caller, record and
    // station in the state.
    data.state(s);
    SCOPED_TRACE(c.keys);
    RunResult r = data.run("tillmain", c.keys);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.next_program, c.program);
    EXPECT_EQ(r.state.caller_id, c.caller);
    EXPECT_EQ(r.state.customer_record, c.record);
    EXPECT_EQ(r.state.station_id, c.station);
  }
}

// 1000 would be record 1000 - 999 = 1, the file's header, so it is no customer.
TEST_F(StationFront, AnswersThatShowTheMenuAgain) {
  for (const char* keys : {"1000{Enter}", "D", "V", "Z{Enter}"}) {
    SCOPED_TRACE(keys);
    RunResult r = data.run("tillmain", keys);
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.next_program, "");
    EXPECT_EQ(r.screen.cells(11, 3, 13), "Cust-Number");
    EXPECT_EQ(r.screen.cells(17, 8, 17), "Backorders");
  }
}

TEST_F(StationFront, ACustomerNumberPastTheFileIsAskedAgain) {
  // 1009 is record 10, the file's next free record: no customer.
  RunResult r = data.run("tillmain", "1009{Enter}");
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.next_program, "");
  EXPECT_EQ(r.screen.cells(11, 3, 27), " Invalid Customer Number ");
  // 1499 would be record 500. The x answers the message, and 1008, the last customer, is then
  // accepted in the same run.
  r = data.run("tillmain", "1499{Enter}x1008{Enter}");
  EXPECT_EQ(r.next_program, "COUNTER");
  EXPECT_EQ(r.state.customer_record, 9);
}

// A set return_program replaces COUNTER as the place a customer number leads to, and the station
// passes it on unchanged.
TEST_F(StationFront, OrderEntryGoesToWicketWhenItAskedForControlBack) {
  SharedState s;
  s.station_id = "3";
  s.return_program = "WICKET";
  data.state(s);
  RunResult r = data.run("tillmain", "1005{Enter}");
  EXPECT_EQ(r.next_program, "WICKET");
  EXPECT_EQ(r.state.customer_record, 6);
  EXPECT_EQ(r.state.return_program, "WICKET");
}

// The caller ATILLMAIN marks a return from the look-up. With a customer record the station goes
// straight on to order entry without a key; record 0 means that none was chosen.
TEST_F(StationFront, NameLookUpReturn) {
  SharedState s;
  s.station_id = "1";
  s.caller_id = "ATILLMAIN";
  s.customer_record = 5;
  data.state(s);
  RunResult r = data.run("tillmain", "");
  EXPECT_EQ(r.next_program, "COUNTER");
  EXPECT_EQ(r.state.caller_id, "4100A");
  EXPECT_EQ(r.state.customer_record, 5);

  // No customer chosen: the main screen, and nothing pending.
  s.customer_record = 0;
  data.state(s);
  r = data.run("tillmain", "{Esc}");
  EXPECT_EQ(r.next_program, "MAINHUB");
  EXPECT_EQ(r.state.caller_id, "NONE");
  ASSERT_FALSE(r.log.empty());
  EXPECT_EQ(r.log.back().cells(1, 32, 46), " POINT-OF-SALE ");
}

// The harness's clock and business date both lie in January 2024, so the month does not depend on
// the day the test is run.
TEST_F(StationFront, CalendarOfTheCurrentMonth) {
  RunResult r = data.run("tillmain", "L");
  const Dump& d = r.screen;
  EXPECT_EQ(d.row(6), u(rep(' ', 9) + kDUL + rep(kDH, 58) + kSDUR + rep(' ', 11)));
  EXPECT_EQ(d.cells(19, 10, 69), u(kDSLL + rep(kSH, 58) + kSLR));
  EXPECT_EQ(d.cells(7, 12, 23), "January 2024");
  EXPECT_EQ(d.attr(7, 12), "C7");
  EXPECT_EQ(d.cells(7, 36, 43), "CALENDAR");
  EXPECT_EQ(d.cells(9, 13, 65), "Week-1      Week-2      Week-3      Week-4     Week-5");
  struct Day {
    // Days run down from the 1st, not from a fixed weekday: day d is in row 10 + (d - 1) % 7 of
    // week (d - 1) / 7 + 1, so the 31st is in row 12 of week 5. In week 2 the two-digit days start
    // one column further left.
    int row, col;
    const char* text;
  } days[] = {
      {10, 12, "1st, Mon"},  {16, 12, "7th, Sun"},  {10, 24, "8th, Mon"},  {11, 24, "9th, Tue"},
      {12, 23, "10th, Wed"}, {13, 23, "11th, Thu"}, {15, 23, "13th, Sat"}, {10, 36, "15th, Mon"},
      {16, 36, "21st, Sun"}, {10, 48, "22nd, Mon"}, {11, 48, "23rd, Tue"}, {10, 59, "29th, Mon"},
      {12, 59, "31st, Wed"},
  };
  for (const Day& day : days)
    EXPECT_EQ(d.cells(day.row, day.col, day.col + int(std::string(day.text).size()) - 1), day.text)
        << day.text;
  EXPECT_EQ(d.attr(10, 12), "17");
  EXPECT_EQ(d.cells(18, 12, 36), "Enter Month-Year to View:");
  EXPECT_EQ(d.cells(18, 50, 66), "<01-2024 Example)");
  EXPECT_EQ(d.cursor, "cursor 18,37 visible");
}

// 2000 is a leap year and 2100 is not: a 29 February counted in 2100 would turn 29 March from
// Monday into Tuesday.
TEST_F(StationFront, CalendarOfTypedMonths) {
  struct Case {
    const char* keys;
    const char* title;
    // These cells hold the 29th to the 31st, so they show both the month's length and its
    // weekdays; a blank cell is a day the month lacks.
    std::vector<std::pair<int, std::string>> fifth_week;  // rows 10-12, columns 59-67
  } cases[] = {
      {"L02-2020{Enter}", "February 2020", {{10, "29th, Sat"}, {11, rep(' ', 9)}}},
      {"L02-2024{Enter}", "February 2024", {{10, "29th, Thu"}, {11, rep(' ', 9)}}},
      {"L02-2000{Enter}", "February 2000", {{10, "29th, Tue"}}},
      // Weekdays of four-digit years outside this century.
      {"L01-1999{Enter}", "January 1999", {{10, "29th, Fri"}, {12, "31st, Sun"}}},
      {"L03-2100{Enter}", "March 2100", {{10, "29th, Mon"}}},
      {"L04-2024{Enter}", "April 2024", {{10, "29th, Mon"}, {11, "30th, Tue"}, {12, rep(' ', 9)}}},
      // Months that do not exist, and short entries, are asked again.
      {"L13-2024{Enter}", "January 2024", {{12, "31st, Wed"}}},
      {"L00-2024{Enter}", "January 2024", {{12, "31st, Wed"}}},
      {"L02-24{Enter}", "January 2024", {{12, "31st, Wed"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    RunResult r = data.run("tillmain", c.keys);
    EXPECT_EQ(r.status, 3);
    // Padded to 20 cells so that a longer title before it cannot show through: "March 2100" has 10
    // characters, "January 2024" 12.
    EXPECT_EQ(r.screen.cells(7, 12, 31), c.title + rep(' ', 20 - std::string(c.title).size()));
    for (const auto& [row, text] : c.fifth_week) EXPECT_EQ(r.screen.cells(row, 59, 67), text);
  }
  // With 28 days the fifth week is empty, and the last day stands in row 10 + 27 % 7 = 16 of the
  // fourth.
  RunResult r = data.run("tillmain", "L02-2023{Enter}");
  EXPECT_EQ(r.screen.cells(16, 48, 56), "28th, Tue");
  EXPECT_EQ(r.screen.cells(10, 12, 19), "1st, Wed");
  // The fifth week's cells of the month before were blanked, the panel's blocks with them.
  EXPECT_EQ(r.screen.cells(10, 57, 67), rep(' ', 11));
}

TEST_F(StationFront, LeavingTheCalendarKeepsTheOperator) {
  login_on();
  RunResult r = data.run("tillmain", "ABC{Enter}L{Esc}");
  EXPECT_EQ(r.next_program, "TILLMAIN");
  EXPECT_EQ(r.state.operator_initials, "ABC");
  // No state is written in between: this run logs in from the initials the calendar's exit handed
  // on. Esc at the customer prompt would have cleared them.
  r = data.run("tillmain", "");
  EXPECT_EQ(r.screen.cells(24, 25, 53), "You Are Logged in as JANE DOE");
}

TEST_F(StationFront, MissingProgramDataSaysWhatToDo) {
  std::filesystem::remove(data.dir / "#PGM.DAT");
  RunResult r = data.run("tillmain", "");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find(data.dir.string()), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("tilldata init"), std::string::npos) << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  // The failed start must not create the file, or the next one would find program data that holds
  // nothing.
  EXPECT_FALSE(std::filesystem::exists(data.dir / "#PGM.DAT"));
}

}  // namespace
}  // namespace till::station_flow
