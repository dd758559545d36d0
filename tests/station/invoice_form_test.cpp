// The printer set-up and the drawn form, byte for byte as the PCL commands are listed
// for the form: every command is ESC and its text, nothing between them.
#include "station/invoice_form.h"

#include <gtest/gtest.h>

#include "station/invoice_bytes_fixture.h"

namespace till::station {
namespace {

using namespace testing;

// Checks the printer set-up and the drawn form by capturing each in memory and comparing it with a
// string put together here. setup_bytes and form_bytes run the two steps alone, and expected_form
// rebuilds the form from literal commands, with only the order captions left to the caller. The
// last test prints whole copies and uses the length of the set-up to find where the form or the
// page header must begin. Since the comparison is exact, the order of commands matters as much as
// their values.
std::string setup_bytes(int top_offset) {
  ProgramConfig c = test_config();
  c.top_offset = top_offset;
  MemorySink sink;
  PrintStream out(sink);
  printer_setup(out, c);
  return sink.data;
}

TEST(PrinterSetup, TopOffsetAsANumberItem) {
  const std::string head = E("E") + E("(8U") + E("&l2A") + E("&l0L") + E("(s6T") + E("(s12H") +
                           E("(s10V") + E("(s3B") + E("&a1L") + E("&a200M") + E("&l2E");
  // The offset is printed as a BASIC number, with a blank on each side, so 0 gives " 0 " between
  // the command's start and its closing Z.
  EXPECT_EQ(setup_bytes(0), head + E("&l") + " 0 Z" + E("*c12G"));
  // The stored digit 3 is 30 decipoints.
  EXPECT_EQ(setup_bytes(30), head + E("&l") + " 30 Z" + E("*c12G"));
}

// The form as the list of its steps, written out anew here.
std::string expected_form(const std::string& order_captions) {
  std::string f;
  // Solid black first, then a smaller white area inside it. Black covers 1700 to 2300 across and
  // white 1715 to 2295, which leaves 15 dots at the left and 5 at the right; down the page it
  // leaves 5 at the top and 15 at the bottom.
  f += E("*p10Y") + E("*p1700X") + E("*c600A") + E("*c220B") + E("*c0P");
  f += E("*p15Y") + E("*p1715X") + E("*c580A") + E("*c200B") + E("*c1P") + E("*c2P");
  // White patches cut the upper left and lower right corners, so the thicker edges look like a
  // shadow.
  f += E("*p10Y") + E("*p1700X") + E("*c10A") + E("*c20B") + E("*c1P");
  f += E("*p220Y") + E("*p2280X") + E("*c20A") + E("*c20B") + E("*c1P");
  f += E("*p100Y") + E("*p1750X") + P17 + "INVOICE NUMBER:";
  f += E("*p150Y") + E("*p1780X") + P17 + "        DATE:";
  f += E("*p340Y") + E("*p1800X") + P105 + P5 + "INVOICE";
  f += E("*p730Y") + E("*p5X") + E("*c2385A") + E("*c2350B") + E("*c0P");
  f += E("*p733Y") + E("*p28X") + E("*c2359A") + E("*c73B") + E("*c1P") + E("*c2P");
  // No X command: a rectangle fill leaves the cursor where it was, so this row and the next three
  // still start at 28.
  f += E("*p811Y") + E("*c2359A") + E("*c66B") + E("*c1P");
  f += E("*p883Y") + E("*c2359A") + E("*c73B") + E("*c1P");
  f += E("*p961Y") + E("*c2359A") + E("*c66B") + E("*c1P");
  f += E("*p1033Y") + E("*c2359A") + E("*c75B") + E("*c1P") + E("*c2P");
  f += P105 + E("*p780Y") + P17 + order_captions + CRLF;
  // This fill sets neither size nor place. It takes the 2359 by 75 last set for the row at 1033
  // and lands where the line ends have moved the cursor, so changing that row or the line ends
  // changes it too.
  f += CRLF + E("*c2P") + CRLF;
  f += "                   CREDIT-CARD EXPIRATION     WEIGHT      AUTHORIZATION-NUMBER"
       "                     CREDIT-CARD NUMBER" +
       CRLF;
  f += CRLF + CRLF;
  f += P17 + " ORDERED     SHIPPED     B.O.      ITEM-NUMBER      DESCRIPTION" + B(39) +
       "UNIT        PRICE         EXTENDED" + CRLF;
  // A tick is 80 dots high and the rows are 70 or 80 apart, so ticks in the same column join up:
  // 730 reaches 810, past the next start at 800.
  auto tick = [&](const char* row, const char* col) {
    f += E(std::string("*p") + row + "Y") + E(std::string("*p") + col + "X") + E("*c4A") +
         E("*c80B") + E("*c0P");
  };
  for (const char* col : {"305", "765", "1410", "1716", "1955", "2245"}) tick("730", col);
  for (const char* col : {"305", "765", "1410", "1716", "1955", "2245"}) tick("800", col);
  for (const char* col : {"305", "765", "950", "1410"}) tick("880", col);
  for (const char* col : {"305", "765", "950", "1410"}) tick("950", col);
  for (const char* col : {"190", "393", "606", "1735", "1857", "2070"}) tick("1030", col);
  f += E("*p920Y") + E("*p2375X") + E("*c50A") + E("*c4B") + E("*c0P");
  // White columns over the black box leave the dividing lines. The first runs from 28 to 190 and
  // the next starts at 193, so 3 black dots remain. Y is set only here and holds for all seven.
  f += E("*p1110Y") + E("*p28X") + E("*c162A") + E("*c1629B") + E("*c1P");
  f += E("*p193X") + E("*c200A") + E("*c1629B") + E("*c1P");
  f += E("*p396X") + E("*c210A") + E("*c1629B") + E("*c1P");
  f += E("*p609X") + E("*c1126A") + E("*c1629B") + E("*c1P");
  f += E("*p1738X") + E("*c120A") + E("*c1629B") + E("*c1P");
  f += E("*p1860X") + E("*c210A") + E("*c1629B") + E("*c1P");
  f += E("*p2073X") + E("*c314A") + E("*c1629B") + E("*c1P");
  f += E("*p2740Y") + E("*p28X") + E("*c2360A") + E("*c320B") + E("*c1P") + E("*c2P");
  f += E("*p730Y") + E("*p5X") + E("*c20A") + E("*c30B") + E("*c1P");
  f += E("*p3064Y") + E("*p2360X") + E("*c40A") + E("*c20B") + E("*c1P");
  // The form ends by moving the cursor back near the top left, where later output starts.
  f += E("*p50Y") + E("*p5X");
  return f;
}

const std::string kShipping =
    "  PO NUMBER            PAYMENT-TERMS                    SHIPPED-VIA                "
    "CUSTOMER-NUMBER     ORDER-#      #-of-PARCELS     S.P.";
// The event date and time replace the shipping caption, and blanks replace the parcels caption.
const std::string kSpecial =
    "  PO#:                 PAYMENT-TERMS            EVENT-DATE         EVENT-TIME      "
    "CUSTOMER-NUMBER     ORDER-#                       S.P.";

std::string form_bytes(const std::string& company) {
  MemorySink sink;
  PrintStream out(sink);
  draw_form(out, test_config(), company);
  return sink.data;
}

TEST(InvoiceForm, EveryRectangleCaptionAndTick) {
  EXPECT_EQ(form_bytes("ACME PARTS"), expected_form(kShipping));
}

TEST(InvoiceForm, SpecialAtCharacters13To19SelectsTheEventCaptions) {
  // Twelve letters come first, so the S of SPECIAL is character 13.
  EXPECT_EQ(form_bytes("ABCDEFGHIJKLSPECIAL EVENTS"), expected_form(kSpecial));
  // One place off is not the special name.
  EXPECT_EQ(form_bytes("ABCDEFGHIJKSPECIAL EVENTS"), expected_form(kShipping));
}

TEST(InvoiceForm, PrePrintedFormsGetNoRectangles) {
  for (int mode : {1, 2}) {
    ProgramConfig c = test_config();
    c.invoice_form_style = mode;
    // Made anew for each mode because printing takes the job by a reference it can change.
    InvoiceJob job = cash_job();
    CountingEffects fx;
    const std::string copy = print_copies(job, c, cash_state(), fx)[0];
    // Only the pattern choice of the set-up; the page header follows the set-up at once.
    EXPECT_EQ(count_of(copy, E("*c")), 1u) << mode;
    // The set-up has the same length here as in setup_bytes(0), as both use top offset 0, so the
    // two bytes after it are the first of the page.
    EXPECT_EQ(copy.substr(setup_bytes(0).size(), 2), CRLF) << mode;
  }
  ProgramConfig c = test_config();
  InvoiceJob job = cash_job();
  CountingEffects fx;
  const std::string copy = print_copies(job, c, cash_state(), fx)[0];
  // Only the start of the copy is compared; the invoice text after the form is left out.
  EXPECT_EQ(copy.substr(0, setup_bytes(0).size() + expected_form(kShipping).size()),
            setup_bytes(0) + expected_form(kShipping));
}

}  // namespace
}  // namespace till::station
