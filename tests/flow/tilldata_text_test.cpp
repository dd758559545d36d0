// Text between the data files (code page 437) and the files people read (UTF-8): the
// conversion of an input text with its refusals by line and column, a customer file
// that goes out and back in as the same bytes in either encoding, and JSON that holds
// the characters themselves. Stored bytes are the code page's: É 0x90, Ü 0x9A, ½ 0xAB,
// ╔ 0xC9, ═ 0xCD, ╗ 0xBB.
#include <gtest/gtest.h>

#include "flow/tilldata_harness.h"
#include "tools/tilldata/text_encoding.h"

namespace till {
namespace {

using namespace tilldata_flow;
using tilldata::Encoding;

TEST(TextIn, StoresCodePage437AndRefusesWhatItCannotHoldByLineAndColumn) {
  const struct {
    Encoding encoding;
    std::string in;
    std::string stored;  // empty: refused with `said`
    std::string said;
  } cases[] = {
      {Encoding::utf8, "CAFÉ,MÜLLER\r\n", "CAF\x90,M\x9A" "LLER\r\n", ""},
      {Encoding::utf8, "\xEF\xBB\xBF" "name\n½ ╔═╗\n", "name\n\xAB \xC9\xCD\xBB\n", ""},
      {Encoding::utf8, "\xC2\xA0", "\xFF", ""},  // the no-break space
      {Encoding::cp437, "CAF\x90\n", "CAF\x90\n", ""},
      {Encoding::utf8, "ok\nab←c", "", "x.csv:2:3: '←' (U+2190) is code 27 in code page 437, a "
                                       "control code, which a printout would obey"},
      {Encoding::utf8, "price €5", "", "x.csv:1:7: '€' (U+20AC) has no code page 437 form"},
      {Encoding::utf8, "a\tb", "", "x.csv:1:2: a control code (9) cannot be stored"},
      {Encoding::utf8, "⌂", "", "x.csv:1:1: '⌂' (U+2302) is code 127"},
      {Encoding::utf8, "CAF\x90", "", "x.csv:1:4: byte 0x90 is not UTF-8 (for a file in code "
                                      "page 437 give --encoding cp437)"},
      {Encoding::utf8, "\xE2\x82", "", "x.csv:1:1: byte 0xE2 is not UTF-8"},  // cut short
      {Encoding::utf8, "\xC0\xAF", "", "x.csv:1:1: byte 0xC0 is not UTF-8"},  // overlong
      {Encoding::cp437, "A\x1B" "B", "", "x.csv:1:2: a control code (27) cannot be stored"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    if (c.said.empty()) {
      EXPECT_EQ(tilldata::text_in(c.in, c.encoding, "x.csv"), c.stored);
      continue;
    }
    try {
      tilldata::text_in(c.in, c.encoding, "x.csv");
      ADD_FAILURE() << "not refused";
    } catch (const tilldata::ToolError& e) {
      EXPECT_NE(std::string(e.what()).find(c.said), std::string::npos) << e.what();
    }
  }
  EXPECT_EQ(tilldata::text_out("CAF\x90 \xAB \xC9\xCD\xBB", Encoding::utf8), "CAFÉ ½ ╔═╗");
  EXPECT_EQ(tilldata::text_out("CAF\x90", Encoding::cp437), "CAF\x90");
}

class TextFiles : public TilldataTest {};

// A customer file written by the tool, exported and imported again, is the same bytes,
// in UTF-8 (a spreadsheet's "CSV UTF-8" with its byte-order mark) and in code page 437.
TEST_F(TextFiles, ACustomerFileGoesOutAndBackAsTheSameBytes) {
  ASSERT_EQ(tilldata({"init", data.string()}).status, 0);
  spit(root / "in.csv",
       "\xEF\xBB\xBF" "company_name,contact_name,city\n"
       "CAFÉ MÜLLER,JOSÉ,½ MILE ╔═╗\n"
       "BAKER & SONS,PAT,SPRINGFIELD\n");
  const ToolRun imported = tilldata({"customers", "import", (root / "in.csv").string()});
  ASSERT_EQ(imported.status, 0) << imported.err;
  EXPECT_EQ(bytes_at("I-CUST.DAT", 512, 2, 0, 12), "CAF\x90 M\x9A" "LLER ");
  EXPECT_EQ(bytes_at("I-CUST.DAT", 512, 2, 28, 5), "JOS\x90 ");
  EXPECT_EQ(bytes_at("I-CUST.DAT", 512, 2, 84, 11), "\xAB MILE \xC9\xCD\xBB ");
  EXPECT_EQ(bytes_at("A-CUST.DAT", 32, 3, 0, 12), "CAF\x90 M\x9A" "LLER ");
  const std::string i = stored("I-CUST.DAT"), a = stored("A-CUST.DAT"), z = stored("Z-CUST.DAT");

  for (const char* encoding : {"utf8", "cp437"}) {
    SCOPED_TRACE(encoding);
    const fs::path out = root / (std::string(encoding) + ".csv");
    ASSERT_EQ(tilldata({"customers", "export", out.string(), "--encoding", encoding}).status, 0);
    const std::string text = slurp(out);
    EXPECT_NE(text.find(std::string(encoding) == "utf8" ? "CAFÉ MÜLLER,JOSÉ" : "CAF\x90 M\x9A" "LLER,JOS\x90"),
              std::string::npos)
        << text;
    const ToolRun again = tilldata(
        {"customers", "import", out.string(), "--replace", "--encoding", encoding});
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(stored("I-CUST.DAT"), i);
    EXPECT_EQ(stored("A-CUST.DAT"), a);
    EXPECT_EQ(stored("Z-CUST.DAT"), z);
  }

  // A character with no stored form: its line and column, nothing written.
  spit(root / "bad.csv", "company_name\nOK\nA → B\n");
  const ToolRun refused = tilldata({"customers", "import", (root / "bad.csv").string(), "--replace"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("bad.csv:3:3: '→' (U+2192) is code 26 in code page 437"),
            std::string::npos)
      << refused.err;
  EXPECT_EQ(stored("I-CUST.DAT"), i);
}

// JSON and CSV exports hold the characters, not numbers standing for their bytes.
TEST_F(TextFiles, ExportsWriteTheCharactersInUtf8OrTheBytesAsStored) {
  ASSERT_EQ(tilldata({"init", data.string()}).status, 0);
  auto file = make_posix_file_system()->open_records((data / "JOURNAL.DAT").string(), 128);
  std::string rec(128, ' ');
  rec.replace(0, 4, "1100");
  rec.replace(8, 11, "CAF\x90 M\x9A" "LLER");
  rec.replace(53, 2, " 1");
  rec.replace(63, 2, " 0");
  rec.replace(73, 8, "01-15-24");
  rec.replace(93, 2, " 3");
  file->write(2, std::span(reinterpret_cast<const uint8_t*>(rec.data()), 128));
  // The counter, 3 as an MBF single: 00 00 40 82.
  file->write(1, std::span(reinterpret_cast<const uint8_t*>(
                               (std::string("\x00\x00\x40\x82", 4) + std::string(124, ' ')).data()),
                           128));
  const ToolRun json = tilldata({"export", "journal", "--json"});
  ASSERT_EQ(json.status, 0) << json.err;
  EXPECT_NE(json.out.find("\"name\":\"CAFÉ MÜLLER\""), std::string::npos) << json.out;
  EXPECT_NE(json.out.find("\"invoice_number\":3,"), std::string::npos) << json.out;
  const ToolRun raw = tilldata({"export", "journal", "--encoding", "cp437"});
  EXPECT_NE(raw.out.find(",CAF\x90 M\x9A" "LLER,"), std::string::npos) << raw.out;
  EXPECT_EQ(tilldata({"export", "journal", "--encoding", "latin1"}).status, 2);
}

}  // namespace
}  // namespace till
