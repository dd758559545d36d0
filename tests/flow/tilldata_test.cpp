// The data-set tool run as a program: a demo data set that both programs can load, the
// customer CSV round trip, refused input that leaves the files alone, and single-field
// configuration writes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "flow/tilldata_harness.h"
#include "foundation/config.h"
#include "foundation/customer.h"
#include "records/accounting.h"
#include "records/sales.h"
#include "records/station_register.h"
#include "support/command_run.h"
#include "support/fake_console.h"

namespace till {
namespace {

using namespace tilldata_flow;

// Checks one demo data set three ways: raw bytes, the configuration loader used in this process
// for both program kinds, and the tool's own show command. A layout mistake shared by the tool's
// writer and reader would still be caught by the raw bytes.
TEST_F(TilldataTest, DemoDataSetIsReadByBothProgramsAndShown) {
  const ToolRun init = tilldata({"init", data.string(), "--demo"});
  ASSERT_EQ(init.status, 0) << init.err;

  // Bytes worked out by hand from the layouts.
  EXPECT_EQ(bytes_at("#PGM.DAT", 128, 1, 0, 8), "12-22-26");
  // The last byte is the exponent plus 128, and the bytes before it are the mantissa, low byte
  // first, with the sign in place of the leading 1 bit. Here 0x8A gives 2^10, and 0xFA4000 / 2^24
  // * 1024 = 1001.
  EXPECT_EQ(bytes_at("#PGM.DAT", 128, 16, 11, 4), std::string("\x00\x40\x7A\x8A", 4));  // 1001
  EXPECT_EQ(bytes_at("#PGM.DAT", 128, 29, 0, 6), "14151 ");
  EXPECT_EQ(bytes_at("#PGM.DAT", 128, 30, 25, 5), "LPT1:");
  EXPECT_GE(stored("#PGM.DAT").size(), 80u * 128);
  const std::string cust = stored("I-CUST.DAT");
  ASSERT_EQ(cust.size() % 512, 0u);
  // Record 1 is a header, so the customer count is one less than the number of 512-byte records.
  const size_t customers = cust.size() / 512 - 1;
  EXPECT_GE(customers, 35u);
  // The header starts with two 16-bit numbers, low byte first: the next free record, which is
  // customers + 2 because customers start at record 2, and 0x03E9 = 1001, the first customer
  // number. The one-char form needs customers + 2 to stay below 256.
  EXPECT_EQ(cust.substr(0, 4),
            std::string(1, char(customers + 2)) + std::string("\x00\xE9\x03", 3));

  testing::FakeConsole console;
  Screen screen(console, ProgramKind::Station);
  Input input(screen);
  auto files = make_posix_file_system();
  const ProgramDataLoad station =
      load_program_config(ProgramKind::Station, *files, data.string(), screen, input);
  // The loader drops the closing full stop that the file holds; the show command further down
  // prints the stored text with it.
  EXPECT_EQ(station.config.company_name, "CORNER SUPPLY CO");
  // Built from the stored date 12-22-26, not from the clock. The trailing blank is part of the
  // expected value.
  EXPECT_EQ(station.config.date_banner, "December 22, 2026 ");
  EXPECT_EQ(station.config.primary_colour, 14);
  EXPECT_EQ(station.config.background_colour, 1);
  EXPECT_EQ(station.config.invoice_copies, 2);
  // The table size is counted in 384-byte records, so size times 384 has to give the exact file
  // length.
  EXPECT_EQ(station.config.inventory_table_size * 384, float(stored("#INV.DAT").size()));
  const ProgramConfig roster =
      load_program_config(ProgramKind::Roster, *files, data.string(), screen, input).config;
  EXPECT_EQ(roster.label_printer, "LPT2:");
  // A tone during either load would mean the loader had found something to complain about.
  EXPECT_EQ(console.tones, 0);

  const ToolRun pgm = tilldata({"show", "#PGM.DAT"});
  ASSERT_EQ(pgm.status, 0) << pgm.err;
  EXPECT_NE(pgm.out.find("company_name            \"CORNER SUPPLY CO.\""), std::string::npos)
      << pgm.out;
  EXPECT_NE(pgm.out.find("next_order_number       1001"), std::string::npos);

  const ToolRun list = tilldata({"show", "I-CUST.DAT"});
  ASSERT_EQ(list.status, 0) << list.err;
  // This number agrees with the first two bytes of the header: the record after the last customer.
  EXPECT_NE(list.out.find("next_record " + std::to_string(customers + 2)), std::string::npos);
  EXPECT_NE(list.out.find(" 1001  "), std::string::npos);
  EXPECT_NE(list.out.find("(DELETED)"), std::string::npos);

  // Here the argument is a record number, not a customer number. Customer 1001 is in record 2, so
  // record 5 holds 1004.
  const ToolRun one = tilldata({"show", "I-CUST.DAT", "5", "--json"});
  ASSERT_EQ(one.status, 0) << one.err;
  EXPECT_NE(one.out.find("\"customer_number\":1004"), std::string::npos) << one.out;

  // Both index files cover every customer.
  EXPECT_EQ(stored("A-CUST.DAT").size(), 32 * (customers + 1));
  EXPECT_EQ(stored("Z-CUST.DAT").size(), 13 * (customers + 1));
  EXPECT_NE(stored("AREACODE.TXT").find("216,"), std::string::npos);
  EXPECT_NE(stored("COUNTRY.DAT").find("CA,CANADA"), std::string::npos);
}

// The round trip is compared byte for byte, so a field that the CSV lost or reformatted would show
// as a difference. Deleted customers have to survive it too, since the demo set contains some.
TEST_F(TilldataTest, ExportThenImportGivesTheSameFiles) {
  ASSERT_EQ(tilldata({"init", data.string(), "--demo"}).status, 0);
  const std::string i = stored("I-CUST.DAT"), a = stored("A-CUST.DAT"), z = stored("Z-CUST.DAT");
  const fs::path csv = root / "customers.csv";
  const ToolRun exported = tilldata({"customers", "export", csv.string()});
  ASSERT_EQ(exported.status, 0) << exported.err;
  // The customers on file are replaced only when asked, and kept first.
  const ToolRun refused = tilldata({"customers", "import", csv.string()});
  // The refusal has to state how many customers are at stake and name the option that allows the
  // replacement.
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("I-CUST.DAT holds " + std::to_string(i.size() / 512 - 1) +
                             " customers; importing"),
            std::string::npos)
      << refused.err;
  EXPECT_NE(refused.err.find("--replace"), std::string::npos);
  const ToolRun imported = tilldata({"customers", "import", csv.string(), "--replace"});
  ASSERT_EQ(imported.status, 0) << imported.err;
  for (const auto& [name, bytes] : {std::pair<std::string, std::string>{"I-CUST.DAT", i},
                                    {"A-CUST.DAT", a},
                                    {"Z-CUST.DAT", z}}) {
    // The old files are kept under the time of the run, which the fixed clock makes known in
    // advance.
    const std::string copy = name + ".2027-03-04-100000.bak";
    EXPECT_NE(imported.out.find("kept the old " + (data / name).string() + " as " +
                                (data / copy).string()),
              std::string::npos)
        << imported.out;
    EXPECT_EQ(stored(copy), bytes);
  }
  EXPECT_EQ(stored("I-CUST.DAT"), i);
  EXPECT_EQ(stored("A-CUST.DAT"), a);
  EXPECT_EQ(stored("Z-CUST.DAT"), z);
  // Without a file name the export goes to standard output, with the same bytes as the file.
  EXPECT_EQ(tilldata({"customers", "export"}).out, slurp(csv));
}

// Imports three small rows into an empty data set and checks the records and both indexes against
// bytes written out by hand. Rows go to records 2, 3 and 4 in CSV order, and the index entries
// point back to those numbers.
TEST_F(TilldataTest, ImportBuildsRecordsAndBothIndexes) {
  ASSERT_EQ(tilldata({"init", data.string()}).status, 0);
  const fs::path csv = root / "in.csv";
  // The input covers a comma inside quotes, CRLF line ends, a lower-case name, a blank line that
  // must not become a record, and empty cells at the end of a row.
  spit(csv,
       "company_name,city,state_zip,account_balance,price_level\r\n"
       "\"SMITH, JONES & CO\",LANSING,MI48906,-120.50,B\r\n"
       "apple orchard supply,HOLT,MI48842,0,A\r\n"
       "\r\n"
       "(DELETED) OLD SHOP,MASON,MI48854,,\r\n");
  const ToolRun r = tilldata({"customers", "import", csv.string()});
  ASSERT_EQ(r.status, 0) << r.err;

  const std::string cust = stored("I-CUST.DAT");
  // The header plus three customers; the blank line added nothing.
  ASSERT_EQ(cust.size(), 4u * 512);
  EXPECT_EQ(cust.substr(0, 4), std::string("\x05\x00\xE9\x03", 4));
  EXPECT_EQ(cust.substr(512, 28), "SMITH, JONES & CO           ");
  // The balance of -120.50: exponent 0x87 gives 2^7, and 0xF1 / 256 * 128 = 120.5. The top bit of
  // 0xF1 is set, which makes it negative; for a positive amount it would be 0x71.
  EXPECT_EQ(cust.substr(512 + 369, 10), std::string("\x00\x00\xF1\x87", 4) + "      ");
  EXPECT_EQ(cust.substr(512 + 422, 1), "B");
  // The second row is in record 3, which starts at byte 1024. Its text is padded with blanks to
  // the 28 bytes of the field.
  EXPECT_EQ(cust.substr(1024 + 84, 28), "HOLT" + std::string(24, ' '));

  // Names ordered by their upper-cased key ("(" sorts before letters); record 1 holds
  // the number of the last entry record.
  const std::string alpha = stored("A-CUST.DAT");
  ASSERT_EQ(alpha.size(), 4u * 32);
  EXPECT_EQ(alpha.substr(0, 2), std::string("\x04\x00", 2));
  // An entry is a 30-byte key and a 16-bit record number. This customer came last in the CSV, so
  // it points to record 4 although it sorts first.
  EXPECT_EQ(alpha.substr(32, 32), "(DELETED) OLD SHOP            " + std::string("\x04\x00", 2));
  // The key is upper case although the row was not. Sorted as typed, the lower-case name would
  // come after SMITH.
  EXPECT_EQ(alpha.substr(64, 32), "APPLE ORCHARD SUPPLY          " + std::string("\x03\x00", 2));
  EXPECT_EQ(alpha.substr(96, 32), "SMITH, JONES & CO             " + std::string("\x02\x00", 2));
  const std::string zip = stored("Z-CUST.DAT");
  ASSERT_EQ(zip.size(), 4u * 13);
  // An 11-byte key and a 16-bit record number. The key leaves out the state letters, so MI48842 is
  // filed as 48842.
  EXPECT_EQ(zip.substr(13, 13), "48842      " + std::string("\x03\x00", 2));
  EXPECT_EQ(zip.substr(26, 13), "48854      " + std::string("\x04\x00", 2));
  EXPECT_EQ(zip.substr(39, 13), "48906      " + std::string("\x02\x00", 2));
}

TEST_F(TilldataTest, BadRowsAreRefusedWithTheirLinesAndNothingIsWritten) {
  ASSERT_EQ(tilldata({"init", data.string(), "--demo"}).status, 0);
  const std::string before = stored("I-CUST.DAT"), alpha = stored("A-CUST.DAT");
  const fs::path csv = root / "bad.csv";
  spit(csv,
       "customer_number,company_name,price_level,resale,ytd_sales\n"
       "1001,GOOD CUSTOMER,A,Y,10\n"
       "1002,ANOTHER GOOD ONE,B,N,20.5\n"
       "1003,LEVEL E SHOP,E,N,0\n"
       "1004,\"A NAME THAT IS FAR TOO LONG FOR THE FIELD\",A,N,0\n"
       "1005,NOT A NUMBER,A,N,12x\n"
       "1007,SKIPPED NUMBER,A,MAYBE,0\n");
  // Run without --replace on a data set that has customers: the problems in the rows must still be
  // reported.
  const ToolRun r = tilldata({"customers", "import", csv.string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("bad.csv:4: price_level"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("bad.csv:5: company_name"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("bad.csv:6: ytd_sales"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("bad.csv:7: customer_number 1007 should be 1006"), std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("bad.csv:7: resale"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("bad.csv:2:"), std::string::npos);
  EXPECT_EQ(stored("I-CUST.DAT"), before);
  EXPECT_EQ(stored("A-CUST.DAT"), alpha);

  spit(csv, "company_name,colour\nX,1\n");
  const ToolRun unknown = tilldata({"customers", "import", csv.string()});
  EXPECT_EQ(unknown.status, 1);
  EXPECT_NE(unknown.err.find("bad.csv:1: unknown column 'colour'"), std::string::npos)
      << unknown.err;
}

// Compares the whole file before and after a write, so a change outside the field is noticed.
// Refused values must likewise leave the file byte for byte as it was.
TEST_F(TilldataTest, ConfigSetWritesOnlyThatField) {
  ASSERT_EQ(tilldata({"init", data.string()}).status, 0);
  EXPECT_EQ(tilldata({"config", "get", "business_date"}).out, "03-04-27\n");
  const std::string before = stored("#PGM.DAT");

  ASSERT_EQ(tilldata({"config", "set", "company_name", "HARBOR PARTS INC."}).status, 0);
  const std::string after = stored("#PGM.DAT");
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i) {
    // The company name fills the first 30 bytes of record 2, which are bytes 128 to 157 of the
    // file.
    const bool in_field = i >= 128 && i < 128 + 30;
    if (!in_field) {
      ASSERT_EQ(after[i], before[i]) << "byte " << i;
    }
  }
  EXPECT_EQ(after.substr(128, 30), "HARBOR PARTS INC." + std::string(13, ' '));
  EXPECT_EQ(tilldata({"config", "get", "company_name"}).out, "HARBOR PARTS INC.\n");

  ASSERT_EQ(tilldata({"config", "set", "next_order_number", "99998"}).status, 0);
  // 99998 in the same four-byte form: exponent 0x91 gives 2^17, and 0xC34F00 / 2^24 * 131072 =
  // 99998.
  EXPECT_EQ(bytes_at("#PGM.DAT", 128, 16, 11, 4), std::string("\x00\x4F\x43\x91", 4));

  const std::string good = stored("#PGM.DAT");
  // The fields exist but the values are not acceptable, so the status is 1 and the message names
  // the field. An unknown field is a wrong command and gives 2.
  const std::vector<std::vector<std::string>> refused = {
      {"config", "set", "company_name", "NO FULL STOP"},
      {"config", "set", "tone_frequency", "1200"},
      {"config", "set", "require_login", "maybe"},
      {"config", "set", "business_date", "13-01-26"},
      {"config", "set", "current_period", "40000"},
  };
  for (const auto& args : refused) {
    const ToolRun r = tilldata(args);
    EXPECT_EQ(r.status, 1) << args[2];
    EXPECT_NE(r.err.find(args[2]), std::string::npos) << r.err;
  }
  EXPECT_EQ(tilldata({"config", "set", "no_such_field", "1"}).status, 2);
  EXPECT_EQ(stored("#PGM.DAT"), good);
}

TEST_F(TilldataTest, PrinterFieldsTakeOnlyTheSuitesPorts) {
  ASSERT_EQ(tilldata({"init", data.string()}).status, 0);
  // Record 30: the label printer at offset 15, the invoice printer at 25.
  const struct {
    const char* field;
    const char* value;
    // Accepted values are stored in one form: "lpt2" becomes "LPT2:", in upper case and with the
    // colon added.
    const char* stored;  // nullptr: refused
  } cases[] = {
      {"invoice_printer", "COM4:", "COM4:"}, {"invoice_printer", "lpt2", "LPT2:"},
      {"label_printer", "COM1", "COM1:"},    {"invoice_printer", "LPT9:", nullptr},
      {"invoice_printer", "COM9:", nullptr}, {"label_printer", "COM1:9600", nullptr},
      {"label_printer", "PRN", nullptr},     {"invoice_printer", "", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + c.value);
    // Read afresh for each case, because the accepted cases before it have changed the file.
    const std::string before = stored("#PGM.DAT");
    const ToolRun r = tilldata({"config", "set", c.field, c.value});
    if (!c.stored) {
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.err, std::string("tilldata: ") + c.field + ": \"" + c.value +
                           "\" is not a printer port; say one of LPT1: to LPT3:, COM1: to COM4:\n");
      EXPECT_EQ(stored("#PGM.DAT"), before);
      continue;
    }
    EXPECT_EQ(r.status, 0) << r.err;
    const size_t offset = std::string(c.field) == "invoice_printer" ? 25 : 15;
    EXPECT_EQ(bytes_at("#PGM.DAT", 128, 30, offset, 5), c.stored);
  }
}

TEST_F(TilldataTest, InitKeepsAnExistingDataSetAndShowCreatesNothing) {
  ASSERT_EQ(tilldata({"init", data.string()}).status, 0);
  // An empty data set: no customers, both programs can start.
  EXPECT_EQ(bytes_at("I-CUST.DAT", 512, 1, 0, 4), std::string("\x02\x00\xE9\x03", 4));
  // The last entry record is the header itself, which marks an empty index.
  EXPECT_EQ(bytes_at("A-CUST.DAT", 32, 1, 0, 2), std::string("\x01\x00", 2));
  EXPECT_EQ(bytes_at("SALES.DAT", 128, 1, 8, 2), std::string("\x01\x00", 2));
  // The number 2 in four-byte form: 0x80 / 256 * 2^2.
  EXPECT_EQ(bytes_at("HISTORY.DAT", 128, 1, 0, 4), std::string("\x00\x00\x00\x82", 4));
  // Unused slots are filled with tildes. Looking at record 1000 also shows that the table is
  // created at full length, not grown as parts are added.
  EXPECT_EQ(bytes_at("#INV.DAT", 384, 1000, 0, 15), std::string(15, '~'));
  EXPECT_EQ(bytes_at("#USE.DAT", 30, 200, 0, 15), std::string(15, '~'));

  // A name that differs from the demo set's, so that an unwanted rewrite by the next init would be
  // seen.
  ASSERT_EQ(tilldata({"config", "set", "company_name", "KEEP ME CO."}).status, 0);
  const ToolRun again = tilldata({"init", data.string(), "--demo"});
  EXPECT_EQ(again.status, 1);
  EXPECT_NE(again.err.find("--force"), std::string::npos) << again.err;
  EXPECT_EQ(tilldata({"config", "get", "company_name"}).out, "KEEP ME CO.\n");
  EXPECT_EQ(tilldata({"init", data.string(), "--demo", "--force"}).status, 0);
  EXPECT_EQ(tilldata({"config", "get", "company_name"}).out, "CORNER SUPPLY CO.\n");

  const ToolRun missing = tilldata({"show", "I-CUST7.DAT"});
  EXPECT_EQ(missing.status, 1);
  // Looking at a file that is absent must not leave an empty one behind.
  EXPECT_FALSE(fs::exists(data / "I-CUST7.DAT"));
  EXPECT_EQ(tilldata({"show"}).status, 2);
  EXPECT_EQ(tilldata({"frobnicate"}).status, 2);
  const ToolRun help = tilldata({"customers", "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("usage: tilldata"), std::string::npos);
}

TEST_F(TilldataTest, InitRefusesAMissingParentUnlessAskedAndSaysWhatRemains) {
  // A mistyped folder (its parent missing) is refused and nothing is made; --parents
  // makes the folders.
  const fs::path deep = root / "srv" / "till" / "data";
  const ToolRun refused = tilldata({"init", deep.string()});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("--parents"), std::string::npos) << refused.err;
  EXPECT_FALSE(fs::exists(root / "srv"));

  const ToolRun made = tilldata({"init", deep.string(), "--parents"});
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_TRUE(fs::exists(deep / "#PGM.DAT"));
  // The steps that remain, each a command with the data folder named: those that need
  // nothing more of the shop's than what they say run as printed.
  std::istringstream lines(made.out);
  std::string line;
  std::vector<std::string> commands;
  while (std::getline(lines, line))
    if (line.starts_with("    tilldata ")) commands.push_back(line.substr(4));
  for (const char* step : {"config set company_name", "inventory import", "employees add",
                           "config set require_login Y", "config set invoice_printer",
                           "config set label_printer"}) {
    SCOPED_TRACE(step);
    auto it = std::find_if(commands.begin(), commands.end(),
                           [&](const std::string& c) { return c.find(step) != std::string::npos; });
    ASSERT_NE(it, commands.end()) << made.out;
    EXPECT_TRUE(it->starts_with("tilldata --data " + deep.string() + " ")) << *it;
    if (std::string(step).starts_with("config set")) {
      const testing::CommandRun run =
          testing::run_command("env -u TILL_DATA " + std::string(TILL_BIN_DIR) + "/" + *it);
      EXPECT_EQ(run.status, 0) << *it;
    }
  }
  EXPECT_EQ(tilldata({"--data", deep.string(), "config", "get", "require_login"}).out, "Y\n");
  EXPECT_EQ(tilldata({"--data", deep.string(), "config", "get", "label_printer"}).out, "LPT2:\n");
  // The demo has all of it already.
  EXPECT_EQ(tilldata({"init", data.string(), "--demo"}).out.find("What remains"),
            std::string::npos);
}

TEST_F(TilldataTest, InitWithAGroupMakesTheFolderTheGroups) {
  // Root may give any group; anyone their own.
  const gid_t gid = ::geteuid() == 0 ? 61237 : ::getegid();
  const ToolRun r = tilldata({"init", data.string(), "--group", std::to_string(gid)});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("to the group " + std::to_string(gid)), std::string::npos) << r.out;
  struct stat st;
  ASSERT_EQ(::stat(data.c_str(), &st), 0);
  EXPECT_EQ(st.st_gid, gid);
  EXPECT_EQ(st.st_mode & 02070, 02070u) << std::oct << st.st_mode;
  for (const char* name : {"#PGM.DAT", "I-CUST.DAT", "SALES.DAT", "EMP.DAT"}) {
    ASSERT_EQ(::stat((data / name).c_str(), &st), 0);
    EXPECT_EQ(st.st_gid, gid) << name;
    EXPECT_EQ(st.st_mode & 060, 060u) << name;
  }

  const fs::path other = root / "other";
  const ToolRun unknown = tilldata({"init", other.string(), "--group", "no-such-group-here"});
  EXPECT_EQ(unknown.status, 1);
  EXPECT_NE(unknown.err.find("no-such-group-here"), std::string::npos) << unknown.err;
  EXPECT_FALSE(fs::exists(other)) << "nothing is left of a refused init";
}

TEST_F(TilldataTest, DatesAreRealDatesInTheFormOfEachField) {
  ASSERT_EQ(tilldata({"init", data.string()}).status, 0);
  struct Case {
    const char* column;
    const char* value;
    bool good;
  };
  // The columns have different forms: last_sale_date is MMDDYY without dashes, start_date and
  // card_expiry are MMYY. An empty date is accepted; 022928 is good because 2028 is a leap year,
  // and 0025 is refused for month 0.
  const Case cases[] = {
      {"last_sale_date", "122226", true},  {"last_sale_date", "022928", true},  // leap year
      {"last_sale_date", "", true},        {"last_sale_date", "022926", false},
      {"last_sale_date", "023026", false}, {"last_sale_date", "120026", false},  // day 0
      {"last_sale_date", "133126", false}, {"last_sale_date", "12-22-26", false},
      {"start_date", "0398", true},        {"start_date", "1399", false},
      {"card_expiry", "1229", true},       {"card_expiry", "9999", false},
      {"card_expiry", "0025", false},
  };
  std::string csv = "company_name,last_sale_date,start_date,card_expiry\n";
  // One row per case, with the value in its own column and the other two date columns empty, so a
  // message can be traced to a single case.
  for (const Case& c : cases) {
    const std::string col = c.column;
    csv += std::string("X,") + (col == "last_sale_date" ? c.value : "") + "," +
           (col == "start_date" ? c.value : "") + "," + (col == "card_expiry" ? c.value : "") +
           "\n";
  }
  spit(root / "dates.csv", csv);
  const ToolRun r = tilldata({"customers", "import", (root / "dates.csv").string()});
  EXPECT_EQ(r.status, 1);
  int line = 1;
  for (const Case& c : cases) {
    const std::string at = "dates.csv:" + std::to_string(++line) + ": " + c.column;
    // A message must be absent for a good value and present for a bad one. One import can check
    // the whole table because the tool goes on past the first bad row.
    EXPECT_EQ(r.err.find(at) == std::string::npos, c.good) << c.column << " " << c.value;
  }
  EXPECT_EQ(stored("I-CUST.DAT").size(), 512u);  // nothing written

  // The business date of the program data file, MM-DD-YY.
  EXPECT_EQ(tilldata({"config", "set", "business_date", "02-29-28"}).status, 0);
  // Unlike a customer's last sale date, the business date may not be empty, and its year has two
  // digits.
  for (const char* bad : {"02-29-27", "04-31-27", "00-10-27", "12-22-2026", ""}) {
    const ToolRun b = tilldata({"config", "set", "business_date", bad});
    EXPECT_EQ(b.status, 1) << bad;
  }
  EXPECT_EQ(tilldata({"config", "get", "business_date"}).out, "02-29-28\n");
}

TEST_F(TilldataTest, EveryBadRowOfAnImportIsListedAndNothingWritten) {
  ASSERT_EQ(tilldata({"init", data.string(), "--demo"}).status, 0);
  const std::string inv = stored("#INV.DAT"), use = stored("#USE.DAT");
  spit(root / "parts.csv",
       "part_number,price,stock,last_sale_date\n"
       "NEW-1,1.00,3,\n"
       ",2,2,\n"
       "NEW-2,x,1,\n"
       "NEW-3,1,1,02-30-26\n"
       "A-PART-NUMBER-TOO-LONG,1,1,\n"
       "NEW-4,1,1\n"
       "NEW-5,1e999,2,\n");
  const ToolRun r = tilldata({"inventory", "import", (root / "parts.csv").string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("nothing was written; 6 problems:"), std::string::npos) << r.err;
  size_t at = 0;
  for (int line : {3, 4, 5, 6, 7, 8}) {
    const size_t next = r.err.find("parts.csv:" + std::to_string(line) + ": ", at);
    EXPECT_NE(next, std::string::npos) << "line " << line << "\n" << r.err;
    at = next == std::string::npos ? at : next;
  }
  EXPECT_EQ(r.err.find("parts.csv:2:"), std::string::npos);
  EXPECT_EQ(stored("#INV.DAT"), inv);

  spit(root / "use.csv", "old_part_number,new_part_number\nOLD-1,\n,NEW-1\nFLT-95,FLT-110\n");
  const ToolRun u = tilldata({"supersede", "import", (root / "use.csv").string()});
  EXPECT_EQ(u.status, 1);
  EXPECT_NE(u.err.find("use.csv:2: new no part number"), std::string::npos) << u.err;
  EXPECT_NE(u.err.find("use.csv:3: old no part number"), std::string::npos) << u.err;
  EXPECT_EQ(stored("#USE.DAT"), use);

  // Every fault of an order in one pass: a column, a short row, a value.
  spit(root / "order.csv", "part_number,quantity,colour\nA,1,2\nB,x\nC,many,3\n");
  const ToolRun o = tilldata({"order", "put", "1", (root / "order.csv").string()});
  EXPECT_EQ(o.status, 1);
  EXPECT_NE(o.err.find("nothing was written; 3 problems:"), std::string::npos) << o.err;
  EXPECT_NE(o.err.find("order.csv:1: unknown column 'colour'"), std::string::npos) << o.err;
  EXPECT_NE(o.err.find("order.csv:3: 2 cells where the header has 3"), std::string::npos) << o.err;
  EXPECT_NE(o.err.find("order.csv:4: quantity"), std::string::npos) << o.err;
  EXPECT_EQ(stored("1.DAT"), "");

  // A key given twice is a bad row, however it is padded.
  spit(root / "twice.csv", "part_number,price\nNEW-1,1\nNEW-2,2\n NEW-1 ,3\n");
  const ToolRun twice = tilldata({"inventory", "import", (root / "twice.csv").string()});
  EXPECT_EQ(twice.status, 1);
  EXPECT_NE(twice.err.find("twice.csv:4: part number NEW-1 is also on line 2"), std::string::npos)
      << twice.err;
  EXPECT_EQ(stored("#INV.DAT"), inv);
  spit(root / "twice.csv", "old_part_number,new_part_number\nOLD-1,NEW-1\nOLD-1,NEW-2\n");
  const ToolRun old_twice = tilldata({"supersede", "import", (root / "twice.csv").string()});
  EXPECT_EQ(old_twice.status, 1);
  EXPECT_NE(old_twice.err.find("twice.csv:3: old part number OLD-1 is also on line 2"),
            std::string::npos)
      << old_twice.err;
  EXPECT_EQ(stored("#USE.DAT"), use);
}

// An order put for station 2 lands in 2.DAT. A second one is refused while the first is there, and
// with --replace the first is kept as a dated copy.
TEST_F(TilldataTest, AnOrderWaitingAtAStationIsReplacedOnlyWhenAsked) {
  ASSERT_EQ(tilldata({"init", data.string(), "--demo"}).status, 0);
  spit(root / "order.csv", "part_number,quantity,unit_price\nFLT-100,1,6.95\n");
  const ToolRun first = tilldata({"order", "put", "2", (root / "order.csv").string()});
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_NE(first.out.find("wrote 1 order line to"), std::string::npos) << first.out;
  const std::string waiting = stored("2.DAT");
  const ToolRun again = tilldata({"order", "put", "2", (root / "order.csv").string()});
  EXPECT_EQ(again.status, 1);
  EXPECT_NE(again.err.find("2.DAT holds an order of 1 line"), std::string::npos) << again.err;
  const ToolRun replaced =
      tilldata({"order", "put", "2", (root / "order.csv").string(), "--replace"});
  ASSERT_EQ(replaced.status, 0) << replaced.err;
  EXPECT_EQ(stored("2.DAT.2027-03-04-100000.bak"), waiting);
}

TEST_F(TilldataTest, AMissingFileIsNamedWithAWayBackThatKeepsTheRest) {
  ASSERT_EQ(tilldata({"init", data.string(), "--demo"}).status, 0);
  fs::remove(data / "DEPOSIT.DAT");
  fs::remove(data / "A-CUST.DAT");
  const ToolRun shown = tilldata({"show", "DEPOSIT.DAT"});
  EXPECT_EQ(shown.status, 1);
  EXPECT_NE(
      shown.err.find("no file " + (data / "DEPOSIT.DAT").string() + ". The rest of the data set"),
      std::string::npos)
      << shown.err;
  // The message spells out the complete command that would repair the data set.
  EXPECT_NE(shown.err.find("'tilldata init " + data.string() + " --missing'"), std::string::npos);
  EXPECT_FALSE(fs::exists(data / "DEPOSIT.DAT"));

  // --missing makes those two and changes nothing else; the index comes from the
  // customers on file.
  std::map<std::string, std::string> before;
  // Taken after the two removals, so it holds just the files that --missing must leave alone.
  for (const auto& e : fs::directory_iterator(data)) before[e.path().filename()] = slurp(e.path());
  const ToolRun made = tilldata({"init", data.string(), "--missing"});
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_NE(made.out.find("A-CUST.DAT DEPOSIT.DAT"), std::string::npos) << made.out;
  for (const auto& [name, bytes] : before) EXPECT_EQ(stored(name), bytes) << name;
  EXPECT_EQ(stored("DEPOSIT.DAT").size(), 64u);
  ASSERT_EQ(tilldata({"init", root.string() + "/fresh", "--demo"}).status, 0);
  // The rebuilt index must equal the one from a fresh demo set, which has the same customers.
  EXPECT_EQ(stored("A-CUST.DAT"), slurp(root / "fresh" / "A-CUST.DAT"));
  EXPECT_EQ(tilldata({"init", data.string(), "--missing"}).out,
            "nothing is missing in " + data.string() + "\n");

  // The --data option takes precedence over the TILL_DATA folder that the helper sets.
  const ToolRun none = tilldata({"--data", (root / "nowhere").string(), "show", "SALES.DAT"});
  EXPECT_EQ(none.status, 1);
  EXPECT_NE(none.err.find("no data set in " + (root / "nowhere").string()), std::string::npos)
      << none.err;
  const ToolRun csv = tilldata({"customers", "import", (root / "absent.csv").string()});
  EXPECT_NE(
      csv.err.find("cannot read " + (root / "absent.csv").string() + ": there is no such file"),
      std::string::npos)
      << csv.err;
}

TEST_F(TilldataTest, PostingTableEntriesOnlyWhereTheStationPosts) {
  ASSERT_EQ(tilldata({"init", data.string(), "--demo"}).status, 0);
  const std::string table = stored("GLTABLE.DAT");
  for (const char* category : {"99", "1", "17", "28", "0", "23x"}) {
    const ToolRun r = tilldata({"gl", "set", category, "1000"});
    EXPECT_EQ(r.status, 2) << category;
    EXPECT_NE(r.err.find("16 and 19 to 27"), std::string::npos) << r.err;
  }
  EXPECT_EQ(stored("GLTABLE.DAT"), table);
  for (const char* category : {"16", "19", "27"})
    EXPECT_EQ(tilldata({"gl", "set", category, "1000", "--replace"}).status, 0) << category;
  EXPECT_EQ(stored("GLTABLE.DAT").size(), table.size());

  // Counts in words.
  spit(root / "one.csv", "company_name\nONE\n");
  const std::string one =
      tilldata({"customers", "import", (root / "one.csv").string(), "--replace"}).out;
  EXPECT_EQ(one.substr(one.rfind("imported")),
            "imported 1 customer into " + (data / "I-CUST.DAT").string() + "\n");
  EXPECT_NE(tilldata({"inventory", "find", "NOPE"}).out.find("(1 slot read)"), std::string::npos);
}

TEST_F(TilldataTest, ForceKeepsADatedCopyOfEveryFileItReplaces) {
  ASSERT_EQ(tilldata({"init", data.string(), "--demo"}).status, 0);
  const std::string customers = stored("I-CUST.DAT"), pgm = stored("#PGM.DAT");
  // Without --demo the new set is empty, so the copies differ clearly from the files that replaced
  // them.
  const ToolRun r = tilldata({"init", data.string(), "--force"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(stored("I-CUST.DAT.2027-03-04-100000.bak"), customers);
  EXPECT_EQ(stored("#PGM.DAT.2027-03-04-100000.bak"), pgm);
  EXPECT_NE(r.out.find("kept the old " + (data / "SALES.DAT").string()), std::string::npos);
  // A kept copy is shown as the file it copies.
  const ToolRun shown = tilldata({"show", "I-CUST.DAT.2027-03-04-100000.bak"});
  EXPECT_EQ(shown.status, 0) << shown.err;
  EXPECT_NE(shown.out.find("ACME TOOL & DIE"), std::string::npos) << shown.out;
  // A second --force in the same second keeps the first copies.
  ASSERT_EQ(tilldata({"init", data.string(), "--force"}).status, 0);
  // The second run had the empty set to copy. Had it reused the name, the demo customers would be
  // lost; it adds -2 to the name instead.
  EXPECT_EQ(stored("I-CUST.DAT.2027-03-04-100000.bak"), customers);
  EXPECT_TRUE(fs::exists(data / "I-CUST.DAT.2027-03-04-100000-2.bak"));
}

// Goes from order to paper: the tool writes an order, the station program sells it with scripted
// keys, and the tool's preview turns the printer file into text whose layout is checked.
TEST_F(TilldataTest, DemoInvoiceFootersReadApartAndStayInsideThePage) {
  ASSERT_EQ(tilldata({"init", data.string(), "--demo"}).status, 0);
  spit(root / "order.csv",
       "part_number,quantity,unit_price,taxable_mark,order_tax\n"
       "FLT-100,2,6.95,Y,0.83\n");
  ASSERT_EQ(tilldata({"order", "put", "1", (root / "order.csv").string()}).status, 0);
  spit(root / "STATE.TXT",
       "station_id=1\ncaller_id=SOLD\npayment_type=CASH-SALE\n"
       "paid_at_sale=-1\nsalesperson_code=JMD\noperator_initials=JMD\n");
  spit(root / "keys.txt", "20{Enter}{Esc}");
  // The station runs inside the scratch folder, where its printer output LPT1.PRN is picked up
  // afterwards. Both streams are joined so that the start message is found in either one.
  const till::testing::CommandRun sale = till::testing::run_command(
      "cd " + root.string() + " && env TILL_DATA=" + data.string() + " TILL_STATE=" +
      (root / "STATE.TXT").string() + " TILL_KEYS=" + (root / "keys.txt").string() +
      " TILL_CHAIN=stop TILL_NOW='12-22-2026 09:30:00' " + TILL_BIN_DIR + "/tillmain 2>&1");
  ASSERT_NE(sale.out.find("start TILLMAIN"), std::string::npos) << sale.out;
  const ToolRun shown = tilldata({"preview", (root / "LPT1.PRN").string()});
  ASSERT_EQ(shown.status, 0) << shown.err;
  // The footer pairs at the left of the totals, a blank or two between their texts.
  for (const char* pair : {" All returns within 30 days with this invoice.  Special orders",
                           " A 15% restocking fee may apply.  Past due accounts",
                           " Received in good condition by:  X___"}) {
    // The newline in front ties each pair to the left edge of its line, and the blanks inside the
    // text fix the gap between its two halves.
    EXPECT_NE(shown.out.find(std::string("\n") + pair), std::string::npos) << pair << shown.out;
  }
  // The fourth pair is printed after THANK YOU! at the right edge: nothing follows it.
  const size_t thanks = shown.out.find("THANK YOU!");
  ASSERT_NE(thanks, std::string::npos) << shown.out;
  // "THANK YOU!" is 10 characters long, so this is the character right after it.
  EXPECT_EQ(shown.out[thanks + 10], '\n') << shown.out.substr(thanks, 80);
}

// A range of dates is of real days; a typing error is a usage error, not an export
// of nothing.
TEST_F(TilldataTest, RangeDatesAreDaysOfTheCalendar) {
  ASSERT_EQ(tilldata({"init", data.string()}).status, 0);
  const struct {
    const char* date;
    int status;
  } cases[] = {{"2024-02-29", 0}, {"2000-02-29", 0}, {"2024-12-31", 0}, {"2024-02-30", 2},
               {"2023-02-29", 2}, {"1900-02-29", 2}, {"2024-13-01", 2}, {"2024-00-10", 2},
               {"2024-04-31", 2}, {"2024-1-01", 2},  {"24-01-01", 2}};
  for (const auto& c : cases) {
    for (const char* option : {"--from", "--to"}) {
      const ToolRun r = tilldata({"export", "invoices", option, c.date});
      EXPECT_EQ(r.status, c.status) << option << " " << c.date;
      if (c.status) {
        EXPECT_NE(r.err.find(std::string(option) + ": '" + c.date + "'"), std::string::npos)
            << r.err;
      }
    }
  }
}

// A category that posts to an account already is re-pointed only when asked, and the
// posting table is kept first; so is an account renamed. A station with no order
// waiting has just that said of it.
TEST_F(TilldataTest, ChangesToTheBooksOnFileAskForReplace) {
  ASSERT_EQ(tilldata({"init", data.string(), "--demo"}).status, 0);
  const std::string table = stored("GLTABLE.DAT"), gl = stored("GL.DAT");
  const ToolRun refused = tilldata({"gl", "set", "16", "9999", "SUSPENSE"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("category 16 posts to account 1100; setting it to 9999 would "
                             "re-point it. Nothing was written. Give --replace"),
            std::string::npos)
      << refused.err;
  EXPECT_EQ(stored("GLTABLE.DAT"), table);
  EXPECT_EQ(stored("GL.DAT"), gl);
  const ToolRun renamed = tilldata({"gl", "account", "1100", "CASH"});
  EXPECT_EQ(renamed.status, 1);
  EXPECT_NE(renamed.err.find("account 1100 is named ACCOUNTS RECEIVABLE"), std::string::npos)
      << renamed.err;
  EXPECT_EQ(stored("GL.DAT"), gl);

  const ToolRun replaced = tilldata({"gl", "set", "16", "9999", "SUSPENSE", "--replace"});
  ASSERT_EQ(replaced.status, 0) << replaced.err;
  EXPECT_EQ(stored("GLTABLE.DAT.2027-03-04-100000.bak"), table);
  EXPECT_EQ(bytes_at("GLTABLE.DAT", 32, 16, 17, 8), "9999    ");
  // Pointing a category at the account it has already, or naming an unnamed one, is
  // no change to a record on file.
  EXPECT_EQ(tilldata({"gl", "set", "16", "9999"}).status, 0);
  EXPECT_EQ(tilldata({"gl", "account", "7777", "NEW ACCOUNT"}).status, 0);

  const ToolRun none = tilldata({"order", "show", "7"});
  EXPECT_EQ(none.status, 0) << none.err;
  EXPECT_EQ(none.out, "no order is waiting for station 7 (" + (data / "7.DAT").string() +
                          " is not there)\n");
  EXPECT_FALSE(fs::exists(data / "7.DAT"));
}

// A new daily sales file goes on from the invoice posted last, found by record order in
// the invoice report, the history and the journal, the void log, and the register of
// stations (a sale on its way to the files), since the counter wraps after 30000 and the
// highest number need not be the latest; a new program data file goes on from the order
// number of the last receivable.
TEST_F(TilldataTest, InitMissingGoesOnWithTheNumbersOnFile) {
  const struct {
    std::vector<int> report;  // invoice numbers in record order
    int history, journal;     // the last of each; 0: none
    int next;
    int voided = 0;   // the last number of VOIDS.LOG
    int pending = 0;  // a sale pending in STATIONS.DAT
  } cases[] = {
      {{55, 56, 57}, 57, 57, 58},
      {{29999, 30000, 1, 2}, 2, 2, 3},
      {{119, 120}, 120, 95, 121},  // the journal switched off a while
      {{29999, 30000}, 30000, 30000, 1},
      {{}, 0, 0, 1},
      {{55, 56, 57}, 57, 57, 60, 59},       // given up at the printer after 57 and 58
      {{29999, 30000}, 30000, 30000, 2, 29990, 1},  // a sale of 1 on its way
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("next " + std::to_string(c.next));
    ASSERT_EQ(tilldata({"init", data.string(), "--force"}).status, 0);
    fs::remove(data / "VOIDS.LOG");
    fs::remove(data / "STATIONS.DAT");
    if (c.voided)
      spit(data / "VOIDS.LOG", "03-04-2027 09:00:00  station 2  invoice " +
                                   std::to_string(c.voided) + "  printout given up at the printer\n");
    auto files = make_posix_file_system();
    if (c.pending) {
      StationEntry e;
      e.record = 2;
      e.station_id = "2";
      e.state = StationState::intended;
      e.invoice_number = c.pending;
      files->open_records((data / "STATIONS.DAT").string(), kRegisterRecordLength)
          ->write(2, encode_station_entry(e));
    }
    auto rpt = files->open_records((data / "INVOIRPT.DAT").string(), 128);
    int64_t n = 2;
    for (int number : c.report) {
      InvoiceReportRecord r;
      r.raw.fill(' ');
      r.set_invoice_number(int16_t(number));
      rpt->write(n++, r.bytes());
    }
    InvoiceReportHeader h;
    put_int16(h.raw, 0, int16_t(n));
    rpt->write(1, h.bytes());
    if (c.history) {
      auto history = files->open_records((data / "HISTORY.DAT").string(), 128);
      HistoryRecord line;
      line.raw.fill(' ');
      line.set_invoice_number(int16_t(c.history));
      history->write(2, line.bytes());
      HistoryHeader hh;
      store_next_record(hh.bytes(), HistoryHeader::F::next_record, 3);
      history->write(1, hh.bytes());
    }
    if (c.journal) {
      auto journal = files->open_records((data / "JOURNAL.DAT").string(), 128);
      JournalRecord entry;
      entry.raw.fill(' ');
      entry.set_reference(" " + std::to_string(c.journal));
      journal->write(2, entry.bytes());
      JournalHeader jh;
      store_next_record(jh.bytes(), JournalHeader::F::next_record, 3);
      journal->write(1, jh.bytes());
    }
    auto aging = files->open_records((data / "I-AGING.DAT").string(), 128);
    AgingRecord receivable;
    receivable.raw.fill(' ');
    receivable.set_order_number("1042");
    aging->write(2, receivable.bytes());
    AgingHeader ah;
    put_int16(ah.raw, 0, 3);
    aging->write(1, ah.bytes());
    fs::remove(data / "SALES.DAT");
    fs::remove(data / "#PGM.DAT");

    const ToolRun r = tilldata({"init", data.string(), "--missing"});
    ASSERT_EQ(r.status, 0) << r.err;
    const int16_t next = int16_t(uint8_t(bytes_at("SALES.DAT", 128, 1, 8, 1)[0]) |
                                 uint8_t(bytes_at("SALES.DAT", 128, 1, 9, 1)[0]) << 8);
    EXPECT_EQ(next, c.next);
    if (!c.report.empty()) {
      EXPECT_NE(r.out.find("SALES.DAT: invoices go on from " + std::to_string(c.next) +
                           ", after invoice "),
                std::string::npos)
          << r.out;
    }
    EXPECT_NE(r.out.find("#PGM.DAT: orders go on from 1043, after order 1042 of I-AGING.DAT"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(tilldata({"config", "get", "next_order_number"}).out, "1043\n");
  }
}

// A user who may only read the data files can export and look at them.
TEST_F(TilldataTest, AUserWhoMayOnlyReadCanExport) {
  ASSERT_EQ(tilldata({"init", data.string(), "--demo"}).status, 0);
  for (const auto& e : fs::directory_iterator(data))
    fs::permissions(e.path(), fs::perms::owner_read | fs::perms::group_read |
                                  fs::perms::others_read);
  const std::vector<std::vector<std::string>> readers = {
      {"export", "journal"},     {"export", "invoices", "--json"}, {"customers", "export"},
      {"inventory", "find", "FLT-100"}, {"config", "get", "company_name"}, {"employees", "list"},
      {"order", "show", "1"},    {"gl", "list"},                 {"show", "SALES.DAT"},
      {"export", "journal", "--ledger"}};
  for (const auto& args : readers) {
    const ToolRun r = tilldata(args, true);
    EXPECT_EQ(r.status, 0) << args[0] << " " << args[1] << ": " << r.err;
  }
}

}  // namespace
}  // namespace till

namespace till {
namespace {

// The void invoice numbers, as the stations log them, listed for the bookkeeper: a line
// each (a reason with a comma quoted), in CSV or JSON, with the business date in force
// (a line that does not say it goes by the day of its time), within the business dates
// asked for.
TEST_F(TilldataTest, VoidInvoiceNumbersAreListed) {
  fs::create_directories(data);
  spit(data / "VOIDS.LOG",
       "01-15-2024 10:30:00  station 1  invoice 12  printout given up at the printer\n"
       "02-01-2024 00:05:00  station 2  invoice 39 of 01-31-24  printout given up at the "
       "printer\n"
       "02-01-2024 08:05:09  station 3  invoice 40 of 02-01-24  not completed: 3.RDO was made "
       "for another data set, or damaged\n");
  const ToolRun csv = tilldata({"export", "invoices", "--voids"});
  EXPECT_EQ(csv.status, 0) << csv.err;
  EXPECT_EQ(csv.out,
            "time,station,invoice,reason,business_date\n"
            "2024-01-15 10:30:00,1,12,printout given up at the printer,2024-01-15\n"
            "2024-02-01 00:05:00,2,39,printout given up at the printer,2024-01-31\n"
            "2024-02-01 08:05:09,3,40,\"not completed: 3.RDO was made for another data set, or "
            "damaged\",2024-02-01\n");
  const ToolRun json = tilldata({"export", "invoices", "--voids", "--json", "--from", "2024-02-01"});
  EXPECT_EQ(json.out,
            "[\n{\"time\":\"2024-02-01 08:05:09\",\"station\":\"3\",\"invoice\":40,"
            "\"reason\":\"not completed: 3.RDO was made for another data set, or damaged\","
            "\"business_date\":\"2024-02-01\"}\n]\n");
  EXPECT_NE(tilldata({"export", "daily", "--voids"}).status, 0);
}

// 64-bit FNV-1a, the register's checksum.
uint64_t fnv1a(const std::string& bytes) {
  uint64_t h = 14695981039346656037ull;
  for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
  return h;
}
std::string le(uint64_t v, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i) out += char(v >> (8 * i));
  return out;
}

// The register of stations shown field by field, from bytes laid out by hand: record 1
// the data set's number, then a station idle after invoice 4, one with invoice 5 pending
// for customer record 2, one whose checksum fails, and one never written.
TEST_F(TilldataTest, TheRegisterOfStationsIsShownFieldByField) {
  fs::create_directories(data);
  std::string head = "TILLSTNS" + le(0x0123456789abcdefull, 8);
  head += le(fnv1a(head), 8);
  head.resize(128, '\0');
  auto station = [](const std::string& id, int state, int invoice, uint64_t plan, uint64_t token,
                    int last, int customer) {
    std::string r = "STN1" + id + std::string(8 - id.size(), ' ') + char(state) +
                    std::string(3, '\0') + le(uint64_t(invoice), 4) + le(plan, 8) +
                    le(0, 4) + le(token, 8) + le(uint64_t(last), 4) + le(uint64_t(customer), 4) +
                    le(0, 4);
    r.resize(120, '\0');
    return r + le(fnv1a(r), 8);
  };
  std::string damaged = station("3", 1, 6, 9, 0, 0, 0);
  damaged[16] = 7;  // its invoice number changed after its checksum was made
  spit(data / "STATIONS.DAT", head + station("1", 0, 0, 0, 0x1122334455667788ull, 4, 0) +
                                  station("2", 1, 5, 0x0102030405060708ull, 0, 3, 2) + damaged +
                                  std::string(128, '\0'));
  const ToolRun all = tilldata({"show", "STATIONS.DAT"});
  EXPECT_EQ(all.status, 0) << all.err;
  EXPECT_EQ(all.out,
            "STATIONS.DAT: 5 records of 128 bytes\n"
            "record 1: data_set=0x0123456789abcdef\n"
            "record 2: station_id=\"1\"  state=0 (idle)  invoice_number=0  "
            "plan_id=0x0000000000000000  amount=0  last_token=0x1122334455667788  last_invoice=4  "
            "held_customer=0  held_invoice=0\n"
            "record 3: station_id=\"2\"  state=1 (sale pending)  invoice_number=5  "
            "plan_id=0x0102030405060708  amount=0  last_token=0x0000000000000000  last_invoice=3  "
            "held_customer=2  held_invoice=0\n"
            "record 4: damaged (it fails its checksum: it says nothing)\n"
            "record 5: blank\n");
  const ToolRun one = tilldata({"show", "STATIONS.DAT", "3", "--json"});
  EXPECT_EQ(one.out,
            "{\"file\":\"STATIONS.DAT\",\"record_length\":128,\"records\":5,\"rows\":[{\"record\":3,"
            "\"fields\":{\"station_id\":\"2\",\"state\":1,\"state_means\":\"sale pending\","
            "\"invoice_number\":5,\"plan_id\":\"0x0102030405060708\",\"amount\":0,"
            "\"last_token\":\"0x0000000000000000\",\"last_invoice\":3,\"held_customer\":2,"
            "\"held_invoice\":0}}]}\n");
  EXPECT_EQ(tilldata({"show", "STATIONS.DAT", "4", "--json"}).out,
            "{\"file\":\"STATIONS.DAT\",\"record_length\":128,\"records\":5,\"rows\":[{\"record\":4,"
            "\"damaged\":true}]}\n");
}

}  // namespace
}  // namespace till
