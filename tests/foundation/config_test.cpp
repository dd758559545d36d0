// The program data file: values derived from hand-made records, the repairs written
// back (and only those bytes), and the station's later single-field writes.
#include "foundation/config.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "platform/error.h"
#include "support/fake_console.h"

namespace till {
namespace {

using testing::FakeConsole;
using testing::row_text;

using Rec = std::array<uint8_t, 128>;

// MBF singles worked out by hand (bytes in file order).
const std::string kMbf1("\x00\x00\x00\x81", 4);
const std::string kMbf2("\x00\x00\x00\x82", 4);
const std::string kMbf5("\x00\x00\x20\x83", 4);
const std::string kMbf6("\x00\x00\x40\x83", 4);
const std::string kMbf9("\x00\x00\x10\x84", 4);
const std::string kMbf10("\x00\x00\x20\x84", 4);
const std::string kMbf99998("\x00\x4F\x43\x91", 4);
const std::string kMbf99999("\x80\x4F\x43\x91", 4);

// A #PGM.DAT of 80 blank records in a temporary directory, with a usable company name.
class PgmFile {
 public:
  PgmFile() {
    // Process id plus counter keeps the directories apart, both between test processes running
    // side by side and between several PgmFile objects in one test.
    dir = std::filesystem::temp_directory_path() /
          ("pgm-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(dir);
    for (int n = 1; n <= 80; ++n) records[n].fill(' ');
    set(2, 0, "CORNER SUPPLY CO.");
  }
  ~PgmFile() { std::filesystem::remove_all(dir); }

  // Overwrites bytes in the in-memory record; nothing reaches the disk until write(). There is no
  // bounds check, so offset plus length must stay within 128 and the record number within 1 to 80.
  // Returning *this allows the chained calls.
  PgmFile& set(int record, size_t offset, const std::string& bytes) {
    std::copy(bytes.begin(), bytes.end(), records[record].begin() + offset);
    return *this;
  }

  void write() {
    std::string content;
    // The map iterates in key order, so record n lands at byte (n - 1) * 128 without any seeking.
    for (auto& [n, rec] : records) content.append(rec.begin(), rec.end());
    fs->write_file(path(), content);
  }
  std::string path() const { return (dir / "#PGM.DAT").string(); }

  // The stored bytes of a record after the program ran.
  std::string stored(int record, size_t offset, size_t width) {
    const std::string all = fs->read_file(path());
    // Record numbers start at 1: record 16, offset 11 is byte 15 * 128 + 11 = 1931 of the file.
    return all.substr(static_cast<size_t>(record - 1) * 128 + offset, width);
  }

  ProgramDataLoad load(ProgramKind kind, OrderCounter counter = OrderCounter::look) {
    write();
    return load_program_config(kind, *fs, dir.string(), screen, input, {}, counter);
  }

  std::unique_ptr<FileSystem> fs = make_posix_file_system();
  std::filesystem::path dir;
  std::map<int, Rec> records;
  FakeConsole console;
  // Stays a station screen whichever program kind is loaded. Members are built in declaration
  // order, and the screen needs the console, the input needs the screen, so these three must keep
  // their order.
  Screen screen{console, ProgramKind::Station};
  Input input{screen};
  static inline int counter = 0;
};

// A station's start looks at the counter (a sold order that brings its number) or takes
// the next number as its own and moves the counter past it.
TEST(ProgramConfigOrderNumbers, CheckedTakenAndWrittenBack) {
  struct Case {
    OrderCounter counter;
    std::string next, highest;
    float want_next, want_highest;
    std::string stored_next, stored_highest;
    bool notice;
  };
  const Case cases[] = {
      {OrderCounter::look, kMbf99998, kMbf99998, 99998, 99998, kMbf99998, kMbf99998, false},
      {OrderCounter::look, kMbf99999, std::string(4, '\0'), 1, 1, kMbf1, kMbf1, true},
      {OrderCounter::look, kMbf9, kMbf5, 9, 9, kMbf9, kMbf9, false},
      // Taken: 99998 is the last number, and the next start begins again at 1.
      {OrderCounter::take, kMbf99998, kMbf99998, 99998, 99999, kMbf99999, kMbf99999, false},
      {OrderCounter::take, kMbf99999, kMbf99999, 1, 2, kMbf2, kMbf2, true},
      {OrderCounter::take, kMbf9, kMbf5, 9, 10, kMbf10, kMbf10, false},
      {OrderCounter::take, kMbf5, kMbf9, 5, 9, kMbf6, kMbf9, false},  // the highest stays
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(int(c.counter)) + " " + std::to_string(c.want_next));
    PgmFile f;
    f.set(16, 0, std::string("\x07\x00", 2)).set(16, 11, c.next).set(16, 16, c.highest);
    f.set(16, 30, "KEEP");
    f.console.type("x");
    const ProgramDataLoad load = f.load(ProgramKind::Station, c.counter);

    EXPECT_EQ(load.config.next_order_number, c.want_next);
    EXPECT_EQ(load.config.highest_order_number, c.want_highest);
    EXPECT_EQ(load.config.current_period, 7);
    EXPECT_EQ(f.stored(16, 11, 4), c.stored_next);
    EXPECT_EQ(f.stored(16, 16, 4), c.stored_highest);
    EXPECT_EQ(f.stored(16, 30, 4), "KEEP");  // bytes nobody reads stay as stored
    const std::string notice = "Notice! Your Beginning Order Number Is Being Reset to 1 ";
    if (c.notice) {
      EXPECT_EQ(row_text(f.screen.image(), 20, 14, 13 + static_cast<int>(notice.size())), notice);
      EXPECT_EQ(f.screen.image().at(20, 14 + static_cast<int>(notice.size())).ch, 'X');  // echoed
      EXPECT_EQ(f.console.tones, 1);                                                     // the bell
      EXPECT_TRUE(f.console.keys.empty());
    } else {
      EXPECT_EQ(row_text(f.screen.image(), 20), std::string(80, ' '));
      EXPECT_EQ(f.console.tones, 0);
      EXPECT_EQ(f.console.keys.size(), 1u);
    }
  }
}

// Another station is taking its number: the step fails as a record in use, with the
// counter as it was, so that the trap can run it again; and the reset notice waits for
// its key only once the record is free again.
TEST(ProgramConfigOrderNumbers, UnderTheRecordsLock) {
  PgmFile f;
  f.set(16, 11, kMbf99999).set(16, 16, kMbf99999);
  f.write();
  auto other = f.fs->open_records(f.path(), 128);
  other->lock(16);
  try {
    load_program_config(ProgramKind::Station, *f.fs, f.dir.string(), f.screen, f.input, {},
                        OrderCounter::take);
    ADD_FAILURE() << "no error";
  } catch (const BasicError& e) {
    EXPECT_EQ(e.code(), err::kAccessDenied);
  }
  EXPECT_EQ(f.stored(16, 11, 4), kMbf99999);
  other->unlock(16);

  // The key of the notice is read with the record unlocked: another open file can take
  // it then.
  struct LockingConsole : FakeConsole {
    RecordFile* other = nullptr;
    bool free_at_key = false;
    Key wait_key() override {
      try {
        RecordLock probe(*other, 16);
        free_at_key = true;
      } catch (const BasicError&) {
      }
      return FakeConsole::wait_key();
    }
  } console;
  console.other = other.get();
  console.type("x");
  Screen screen{console, ProgramKind::Station};
  Input input{screen};
  const ProgramDataLoad load = load_program_config(ProgramKind::Station, *f.fs, f.dir.string(),
                                                   screen, input, {}, OrderCounter::take);
  EXPECT_EQ(load.config.next_order_number, 1);
  EXPECT_TRUE(console.free_at_key);
}

// The same stored fields come out differently per program. Both end the name at the full stop, but
// the station completes this one to SOLUTIONS. The report program cuts street and state/zip at the
// first double blank, where the station keeps their full width.
TEST(ProgramConfigCompany, NameAndAddressCutting) {
  PgmFile f;
  f.set(2, 0, "BAY AREA SOL.   ");
  f.set(2, 30, "12 HARBOR RD  SUITE 4         ");
  f.set(2, 80, "LANSING            ");
  f.set(2, 99, "MI 48910   ");
  const ProgramConfig station = f.load(ProgramKind::Station).config;
  const ProgramConfig roster = f.load(ProgramKind::Roster).config;

  EXPECT_EQ(station.company_name, "BAY AREA SOLUTIONS");
  EXPECT_EQ(roster.company_name, "BAY AREA SOL");
  EXPECT_EQ(station.company_street, "12 HARBOR RD  SUITE 4         ");  // kept whole
  EXPECT_EQ(roster.company_street, "12 HARBOR RD ");
  EXPECT_EQ(station.company_city, "LANSING ");
  EXPECT_EQ(roster.company_city, "LANSING ");
  EXPECT_EQ(station.company_state_zip, "MI 48910   ");
  EXPECT_EQ(roster.company_state_zip, "MI 48910 ");
}

// The first of the two blanks is kept, so LANSING comes back with one trailing blank. Whatever
// follows the double blank is dropped, even text: the X after ST JOHNS is lost.
TEST(ProgramConfigCompany, CutAtDoubleBlank) {
  const std::pair<std::string, std::string> cases[] = {
      {"LANSING            ", "LANSING "},
      {"SAULT STE MARIE MIC", "SAULT STE MARIE MIC"},  // all 19 used, no double blank
      {"ST JOHNS  X", "ST JOHNS "},
      {"", ""},
  };
  for (const auto& [field, want] : cases) EXPECT_EQ(cut_at_double_blank(field), want) << field;
}

TEST(ProgramConfigCompany, NameNeedsAFullStopWithinTheFieldThatIsRead) {
  PgmFile f;
  f.set(2, 0, "NO STOP IN THIS NAME          ");
  try {
    f.load(ProgramKind::Station);
    // Reached when the load did not throw, so a name without a full stop cannot pass unnoticed.
    FAIL() << "no error";
  } catch (const BasicError& e) {
    EXPECT_EQ(e.code(), err::kInvalidArgument);
  }
  // A full stop in the 30th character: the station sees it, the report program (29
  // characters) does not.
  PgmFile g;
  g.set(2, 0, "ABCDEFGHIJKLMNOPQRSTUVWXYZABC.");
  EXPECT_EQ(g.load(ProgramKind::Station).config.company_name, "ABCDEFGHIJKLMNOPQRSTUVWXYZABC");
  EXPECT_THROW(g.load(ProgramKind::Roster), BasicError);
}

TEST(ProgramConfigPorts, RepairedNamesWrittenBackByEachProgram) {
  PgmFile f;
  // Five-character slots: blank, COM2:, a lone 1, LPT2:, blank. The report program replaces the
  // first and third with LPT1:, keeps the two proper names and leaves bytes 20 to 29 blank, as the
  // stored string below shows.
  f.set(30, 0, "     COM2:1    LPT2:     ");
  f.set(30, 40, "3");
  const ProgramConfig roster = f.load(ProgramKind::Roster).config;
  EXPECT_EQ(f.stored(30, 0, 30), "LPT1:COM2:LPT1:LPT2:          ");
  EXPECT_EQ(roster.label_printer, "LPT2:");
  EXPECT_EQ(roster.printer_ports[0], "LPT1:");
  EXPECT_EQ(roster.printer_ports[1], "COM2:");

  PgmFile g;
  g.set(30, 0, "                         ");  // the station checks offset 25 only
  g.set(30, 40, "2");
  const ProgramConfig station = g.load(ProgramKind::Station).config;
  EXPECT_EQ(station.invoice_printer, "LPT1:");
  EXPECT_EQ(station.invoice_copies, 2);
  EXPECT_EQ(g.stored(30, 0, 30), std::string(25, ' ') + "LPT1:");

  // A proper port name at offset 25 is taken as it stands and is not overwritten by the default.
  PgmFile h;
  h.set(30, 25, "COM1:");
  EXPECT_EQ(h.load(ProgramKind::Station).config.invoice_printer, "COM1:");
  EXPECT_EQ(h.stored(30, 25, 5), "COM1:");
}

TEST(ProgramConfigDigits, ColoursToneAndSmallNumbers) {
  PgmFile f;
  // Record 29 holds three two-character numbers side by side: two blanks, 15, and a blank followed
  // by 1.
  f.set(28, 0, "800").set(29, 0, "  15 1");
  f.set(14, 13, "0").set(14, 19, "4").set(15, 17, "1");
  const ProgramConfig c = f.load(ProgramKind::Station).config;
  EXPECT_EQ(c.tone_frequency, 800);
  EXPECT_EQ(c.primary_colour, 0);  // "  " reads as 0
  EXPECT_EQ(c.secondary_colour, 15);
  EXPECT_EQ(c.background_colour, 1);
  // Not each digit is passed through as written: with 0 and 4 set in record 14, the label type is
  // 1 and the top offset 40. The drawer digit 1 likewise becomes an empty suffix.
  EXPECT_EQ(c.default_label_type, 1);
  EXPECT_EQ(c.top_offset, 40);
  EXPECT_EQ(c.drawer_suffix, "");
  const ColourSettings s = c.colour_settings();
  EXPECT_EQ(s.secondary, 15);
  EXPECT_EQ(s.tone_frequency, 800);

  // Characters up to 1 give no suffix, higher ones are used as they are. The last entry guards the
  // comparison: C7 hex must count as 199, since as a signed char it would be -57 and fall below 1.
  const std::pair<char, std::string> suffixes[] = {
      {' ', ""}, {'0', ""}, {'1', ""}, {'2', "2"}, {'\xC7', "\xC7"}};  // 199 is above "1"
  for (const auto& [stored, want] : suffixes) {
    PgmFile g;
    g.set(15, 17, std::string(1, stored));
    EXPECT_EQ(g.load(ProgramKind::Station).config.drawer_suffix, want) << stored;
  }
}

TEST(ProgramConfigSwitches, OnlyTheExactLetterSwitchesOn) {
  PgmFile f;
  // The letter that switches on is not Y everywhere: offset 28 holds M and still turns its switch
  // on. The lower-case y at offset 9 must not count.
  f.set(8, 0, "Y").set(8, 9, "y").set(8, 28, "M").set(8, 29, "Y").set(8, 107, "Y");
  f.set(8, 116, "2").set(8, 17, "1").set(22, 4, "Y").set(31, 0, "N");
  const ProgramConfig c = f.load(ProgramKind::Station).config;
  EXPECT_TRUE(c.allow_negative_stock);
  EXPECT_FALSE(c.print_company_heading);  // lower case is off
  EXPECT_TRUE(c.period_tracking);
  EXPECT_TRUE(c.require_login);
  EXPECT_TRUE(c.card_authorization);
  EXPECT_EQ(c.card_reader_mode, 2);
  EXPECT_EQ(c.invoice_form_style, 1);
  EXPECT_TRUE(c.post_to_journal);
  EXPECT_FALSE(c.print_privacy_line);
}

TEST(ProgramConfigLetterhead, EmptySwitchRepairedByTheReportProgramOnly) {
  PgmFile f;
  f.set(4, 0, "CORNER SUPPLY WHOLESALE");
  EXPECT_EQ(f.load(ProgramKind::Station).config.letterhead_switch, 0);
  EXPECT_EQ(f.stored(4, 38, 1), " ");
  // load() writes the blank switch back first, so this result does not depend on the station run
  // before it.
  const ProgramConfig roster = f.load(ProgramKind::Roster).config;
  EXPECT_EQ(roster.letterhead_switch, 1);
  EXPECT_EQ(f.stored(4, 38, 1), "1");
  EXPECT_EQ(f.stored(4, 0, 23), "CORNER SUPPLY WHOLESALE");
}

TEST(ProgramConfigTexts, FootersMessagesAndHeading) {
  PgmFile f;
  // The 01 byte ends the first footer, so it and the blanks after it are dropped. The second
  // footer has no such byte and keeps its full 48 characters, trailing blanks included; a footer
  // left entirely blank comes back empty.
  f.set(75, 0, std::string("THANK YOU\x01  ", 12)).set(75, 50, "ALL RETURNS WITHIN 30 DAYS");
  // Record 34 is split into two messages of 64 characters, at offsets 0 and 64.
  f.set(34, 0, "MESSAGE ONE").set(34, 64, "MESSAGE TWO").set(38, 0, "PARTS AND SERVICE");
  const ProgramConfig c = f.load(ProgramKind::Station).config;
  EXPECT_EQ(c.footer_1a, "THANK YOU");
  EXPECT_EQ(c.footer_1b, "ALL RETURNS WITHIN 30 DAYS" + std::string(22, ' '));
  EXPECT_EQ(c.footer_2a, "");
  EXPECT_EQ(c.invoice_message_1, "MESSAGE ONE" + std::string(53, ' '));
  EXPECT_EQ(c.invoice_message_2, "MESSAGE TWO" + std::string(53, ' '));
  EXPECT_EQ(c.heading_line, "PARTS AND SERVICE" + std::string(43, ' '));
}

TEST(ProgramConfigFormats, LineFormatsHaveTheirWidths) {
  ProgramConfig c;
  set_station_print_strings(c);
  EXPECT_EQ(c.invoice_line_format.size(), 136u);
  EXPECT_EQ(c.hours_line_format.size(), 136u);
  EXPECT_EQ(c.amount_line_format.size(), 136u);
  EXPECT_EQ(c.comment_line_format, std::string(35, ' ') + "\\" + std::string(74, ' ') + "\\");
  // A pair of backslashes in a BASIC print picture marks a text field as wide as the whole span,
  // backslashes included: here 1 + 14 + 1 = 16 characters, then a blank and the start of the next
  // field. The comment line above is 35 + 1 + 74 + 1 = 111 wide, not 136.
  EXPECT_EQ(c.invoice_line_format.substr(35, 18), "\\              \\ \\");
  EXPECT_EQ(c.pitch_17, "\x1b(s17.15H");
  EXPECT_EQ(c.italic_off, "\x1b(s0S");
  EXPECT_EQ(text_field_picture(4), "\\  \\");
}

TEST(ProgramConfigFile, MissingFileIsReportedAndNotCreated) {
  // A folder that is there without a data set, and one that is not there (a mistyped
  // TILL_DATA): each says so, and how to point TILL_DATA at the shop's folder before it
  // offers to make a new data set.
  PgmFile f;
  struct Case {
    std::string dir, says;
  } cases[] = {{f.dir.string(), "no data set in " + f.dir.string() + " (TILL_DATA)"},
               {(f.dir / "typo").string(),
                "the data folder " + (f.dir / "typo").string() + " (TILL_DATA) does not exist"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dir);
    try {
      load_program_config(ProgramKind::Station, *f.fs, c.dir, f.screen, f.input);
      ADD_FAILURE() << "no error";
    } catch (const MissingProgramData& e) {
      const std::string what = e.what();
      EXPECT_EQ(what.find(c.says), 0u) << what;
      const size_t point = what.find("set TILL_DATA to the shop's data folder");
      EXPECT_NE(point, std::string::npos) << what;
      const size_t init = what.find("tilldata init " + c.dir);
      EXPECT_TRUE(init != std::string::npos && init > point) << what;
      EXPECT_EQ(what.find('\n'), std::string::npos);
    }
  }
  EXPECT_FALSE(std::filesystem::exists(f.path()));
  EXPECT_FALSE(std::filesystem::exists(f.dir / "typo"));
}

TEST(ProgramConfigFile, StationKeepsTheFileForItsLaterWrites) {
  PgmFile f;
  f.set(12, 60, "ABCDEFGH N  ").set(16, 11, kMbf9);
  ProgramDataLoad load = f.load(ProgramKind::Station);
  ASSERT_TRUE(load.file);
  write_card_activity(*load.file);
  store_letterhead_switch(*load.file, 7);
  EXPECT_EQ(f.stored(12, 60, 12), "ABCDEFGHYN  ");
  EXPECT_EQ(f.stored(4, 38, 1), "7");
  EXPECT_FALSE(f.load(ProgramKind::Roster).file);
}

TEST(ProgramConfigFile, StepRunnerSeesEveryRecordInStartUpOrder) {
  PgmFile f;
  f.write();
  std::vector<int> seen;
  // The runner is handed the record number and the work for it, and has to call the step itself; a
  // runner that did not would leave that record unprocessed.
  const ConfigStepRunner runner = [&](int record, const std::function<void()>& step) {
    seen.push_back(record);
    step();
  };
  load_program_config(ProgramKind::Roster, *f.fs, f.dir.string(), f.screen, f.input, runner);
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 4, 5, 14, 28, 29, 30}));
  seen.clear();
  load_program_config(ProgramKind::Station, *f.fs, f.dir.string(), f.screen, f.input, runner);
  // The order is not ascending: record 34 comes before 28 to 31. Record 12 is absent, although
  // write_card_activity later writes to it.
  EXPECT_EQ(seen, (std::vector<int>{1,  2,  3,  4,  5,  8,  14, 15, 16, 22,
                                    34, 28, 29, 30, 31, 38, 75, 76, 77, 78}));
}

}  // namespace
}  // namespace till
