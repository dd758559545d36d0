// Report lines, headings and the page heading, against texts worked out by hand from the
// layouts (field widths, pictures, separators).
#include <gtest/gtest.h>

#include "reports/customer_texts.h"
#include "reports/printer_setup.h"
#include "reports/report_lines.h"

namespace till::reports {
namespace {

// The blanks are counted apart from the text so that each expected string shows its padding as a
// number. n must not be negative: the cast would turn it into a huge size and the string
// constructor would throw.
std::string b(int n) { return std::string(static_cast<size_t>(n), ' '); }

// A customer as it comes back from the file: every text at its stored width.
CustomerRecord stored(CustomerRecord c) {
  // Encoding and decoding pads short texts the way the layouts meet them: "MI48906" comes back
  // with trailing blanks, which is why the zip is expected as "48906" and six more.
  std::array<uint8_t, kCustomerRecordLength> rec{};
  encode_customer(c, rec);
  return decode_customer(rec);
}

CustomerRecord acme() {
  CustomerRecord c;
  c.company_name = "ACME TOOL & DIE";
  c.contact_name = "JOHN SMITH";
  c.street_address = "2200 MILL ST";
  c.city = "LANSING";
  // State and zip share one field, the state in its first two characters; display_texts() takes
  // them apart.
  c.state_zip = "MI48906";
  c.ship_name = "ACME WAREHOUSE";
  c.ship_address = "9 DOCK RD";
  c.ship_city = "HOLT";
  c.ship_state_zip = "MI48842";
  c.phone = "5174561234";
  c.fax = "5174561299";
  c.message_line = "john@acme.example";
  // The amounts 1234.5, 987.25 and 120.5 are exact in binary floating point, so no rounding enters
  // the printed cents.
  c.ytd_sales = 1234.5f;
  c.last_year_sales = 987.25f;
  c.credit_limit = 5000;
  c.account_balance = -120.5f;
  c.terms = "NET-30";
  c.start_date = "0391";
  c.resale = "Y";
  c.cancel_back_orders = "N";
  c.discount_code = "2";
  c.price_level = "B";
  c.salesperson = "JS";
  c.tax_code = "MI6";
  c.last_sale_date = "021524";
  return stored(c);
}

// Printer command for 17.5 characters to the inch. It takes no room on paper, so column positions
// are counted after it.
const std::string kCp = "\x1b(s17.5H";

TEST(ReportLines, DisplayTexts) {
  const DisplayTexts t = display_texts(acme());
  EXPECT_EQ(t.state, "MI");
  EXPECT_EQ(t.zip, "48906" + b(6));
  EXPECT_EQ(t.phone, "(517) 456-1234" + b(10));
  EXPECT_EQ(t.fax, "(517) 456-1299" + b(10));
  EXPECT_EQ(t.start, "03/91");
  EXPECT_EQ(t.last_sale, "02/15/24");

  // The empty start date goes through the encoder and comes out as 00/00, whereas blanks assigned
  // after decoding stay blank, as in PhoneLineWithoutDates.
  CustomerRecord empty = stored(CustomerRecord{});
  const DisplayTexts e = display_texts(empty);
  EXPECT_EQ(e.contact, " ");
  EXPECT_EQ(e.address, " ");
  EXPECT_EQ(e.start, "00/00");
  EXPECT_EQ(e.last_sale, "  /  /  ");
}

TEST(ReportLines, ScreenLayouts) {
  const CustomerRecord c = acme();
  const DisplayTexts t = display_texts(c);
  // 5 + 1 + 21 + 1 + 22 + 1 + 13 + 1 + 4 + 1 + 10 = 80
  EXPECT_EQ(screen_line_a(1001, c, t), " 1001 ACME TOOL & DIE" + b(6) + " 2200 MILL ST" + b(10) +
                                           " LANSING" + b(6) + " MI  " + " 48906" + b(5));
  // This layout comes to 79 characters, not 80: 5 for the number, 1, 15 for the company, 1, 13 for
  // the contact, 1, 14 for the phone, 1 and 28 for the e-mail.
  EXPECT_EQ(screen_line_b(1001, c, t), " 1001 ACME TOOL & DIE " + std::string("JOHN SMITH") + b(3) +
                                           " (517) 456-1234 john@acme.example" + b(11));
  // 5 + 1 + 29 + 1 + 26 + 1 + 17 = 80; the company and address columns are wider than in layout A
  // because city, state and zip are left out.
  EXPECT_EQ(screen_line_c(1001, c, t), " 1001 ACME TOOL & DIE" + b(14) + " 2200 MILL ST" + b(14) +
                                           " (517) 456-1234" + b(3));
  EXPECT_EQ(screen_line_a(1001, c, t).size(), 80u);
  EXPECT_EQ(screen_line_c(1001, c, t).size(), 80u);
}

TEST(ReportLines, PrinterLayouts) {
  const CustomerRecord c = acme();
  const DisplayTexts t = display_texts(c);
  EXPECT_EQ(plain_line(1001, c, t), kCp + " 1001 ACME TOOL & DIE" + b(15) + " JOHN SMITH" + b(19) +
                                        " 2200 MILL ST" + b(17) + " LANSING" + b(14) + " MI " +
                                        " 48906" + b(5));
  EXPECT_EQ(amount_line(1001, c, t, Period::this_year),
            kCp + " 1001 ACME TOOL & DIE" + b(11) + " JOHN SMITH" + b(15) + " 2200 MILL ST" + b(13) +
                " LANSING" + b(12) + " MI " + " 48906" + "      $1,234.50");
  // The fields before the amount take 5 + 27 + 26 + 26 + 20 + 4 + 6 = 114 characters, so this
  // compares just the 15-character amount, which the period alone switches to last year's sales.
  EXPECT_EQ(amount_line(1001, c, t, Period::last_year).substr(kCp.size() + 114),
            "        $987.25");
  // No pitch command comes first here, unlike the plain and amount lines.
  EXPECT_EQ(phone_email_line(1001, c, t), " 1001 ACME TOOL & DIE" + b(12) + "  JOHN SMITH" + b(8) +
                                              " (517) 456-1234" + b(12) + " john@acme.example" +
                                              b(15) + " 03/91" + b(4) + "   02/15/24 ");
  // The ship-to texts stand under those of plain_line(): the name starts after 37 characters,
  // where the contact does, and address, city and state follow in the same columns.
  EXPECT_EQ(ship_to_line(c), kCp + "      Ship to:" + b(23) + "ACME WAREHOUSE" + b(15) + " 9 DOCK RD" +
                                 b(20) + " HOLT" + b(17) + " MI " + " 48842 ");
  // Both sales figures fill 11 places. The stored balance of -120.5 is expected without its minus
  // sign.
  EXPECT_EQ(money_line(c, t), "Phone:(517) 456-1234" + b(6) + " Fax:(517) 456-1299" + b(6) +
                                  " Ytd:   1,234.50 Prev-Ytd:     987.25 Cred-Lmt:   5000" +
                                  " Acct-Bal:" + b(6) + "$120.50");
  EXPECT_EQ(terms_line(c, t), "Terms:NET-30" + b(5) + " Level:B  S-Date:03/91" + b(3) +
                                  "  Res Y/N:Y  Cancel BO's:N   Discount:2  S-Person:JS  " +
                                  " S-Tax:MI6" + b(4) + "Last Sale:02/15/24 ");
}

TEST(ReportLines, PhoneLineWithoutDates) {
  // The dates are replaced after decoding, so the blanks reach display_texts() as they are. The
  // last 21 characters are the start date (5), a gap of 4, then 3, the last sale (8) and 1.
  CustomerRecord c = acme();
  c.start_date = "    ";
  c.last_sale_date = "        ";
  const std::string line = phone_email_line(1001, c, display_texts(c));
  // Start MM/YY keeps its slash; an empty last sale is one blank in its column.
  EXPECT_EQ(line.substr(line.size() - 21), "  /" + b(6) + b(3) + b(9));
}

TEST(ReportLines, ColumnHeadings) {
  EXPECT_EQ(screen_address_heading(),
            " CUST COMPANY-NAME          ADDRESS                CITY       STATE   ZIP-CODE");
  EXPECT_EQ(screen_phone_heading(), " CUST COMPANY-NAME    CONTACT           PHONE              EMAIL");
  EXPECT_EQ(plain_heading().size(), 18u + 19 + 10 + 20 + 10 + 20 + 34);
  EXPECT_EQ(year_to_date_heading().substr(year_to_date_heading().size() - 7), "VOL.YTD");
  EXPECT_EQ(last_year_heading().substr(last_year_heading().size() - 7), "LAST.YR");

  // One set of options is carried through, so phone_email stays on below: a minimum above zero
  // outranks it, Period::both shares the year-to-date heading, and a negative minimum gives no
  // heading at all.
  ReportOptions o;
  EXPECT_EQ(run_column_heading(o), plain_heading());
  o.phone_email = true;
  EXPECT_EQ(run_column_heading(o), phone_heading());
  o.minimum_sales = 1000;
  o.activity_period = Period::both;
  EXPECT_EQ(run_column_heading(o), year_to_date_heading());
  o.activity_period = Period::last_year;
  EXPECT_EQ(run_column_heading(o), last_year_heading());
  o.minimum_sales = -5;
  EXPECT_EQ(run_column_heading(o), std::nullopt);
}

TEST(ReportLines, SelectionText) {
  struct Case {
    std::string year, state, minimum_text;
    double minimum;
    Period period;
    char level;
    std::string expected;
  };
  // A minimum of 0 prints no MINIMUM but keeps the period, and Period::both adds no period text. A
  // blank level adds nothing.
  const Case cases[] = {
      {"", "", "", 0, Period::none, ' ', ""},
      {"1997", "", "", 0, Period::none, ' ', "Last-Sale DATE:1997"},
      // The state replaces the last-sale text.
      {"1997", "MI", "", 0, Period::none, ' ', "State:MI"},
      {"", "", "1000", 1000, Period::last_year, ' ', "  MINIMUM:1000   Last-Year"},
      {"", "", "0", 0, Period::this_year, 'C', "   This-Year  LEVEL-C"},
      {"", "OH", "500", 500, Period::both, ' ', "State:OH  MINIMUM:500"},
  };
  for (const Case& c : cases) {
    ReportOptions o;
    o.last_sale_year = c.year;
    o.state = c.state;
    o.minimum_text = c.minimum_text;
    o.minimum_sales = c.minimum;
    o.activity_period = c.period;
    o.price_level = c.level;
    EXPECT_EQ(selection_text(o), c.expected) << c.expected;
    // Built anew each time: a second heading says the same.
    EXPECT_EQ(selection_text(o), c.expected);
  }
}

TEST(ReportLines, PageHeading) {
  MemorySink sink;
  PrintStream out(sink);
  ReportOptions o;
  o.order = ScanOrder::alphabetic;
  o.minimum_text = "250";
  o.minimum_sales = 250;
  o.activity_period = Period::this_year;
  print_page_heading(out, {"CUSTOMER LIST" + b(19), "TEST PARTS CO", "  MARCH 15, 2024  ", "2:05pm "}, o);
  // Taking the whole name length from 66 centres the name: at 8 to the inch a letter covers about
  // 2.2 narrow columns, so 13 letters cover about 28 and have their middle near column 66.
  const std::string rule(135, '=');
  // Name column 66 - 13 = 53, after 32 characters of heading text; the title line tabs
  // to 38 after 28 characters and to 104 after the 25 characters of the selection.
  EXPECT_EQ(sink.data, kCp + rule + "\r\n" +
                           "CUSTOMER LIST" + b(19) + b(20) + "\x1b(s8HTEST PARTS CO" + kCp + "\r\n" +
                           "CUSTOMER REPORT (Alpha-Sort)" + b(9) + "  MINIMUM:250   This-Year" + b(41) +
                           "2:05pm " + "   " + "  MARCH 15, 2024  " + "\r\n" + rule + "\r\n");
}

TEST(ReportLines, PageNumberAndPageEnd) {
  MemorySink sink;
  PrintStream out(sink);
  out.text("x");
  // Ends the line first, since the page number's 62 blanks count from the left edge. The form feed
  // follows a return to 10 pitch, so the next page heading has to set its own pitch again.
  out.end();
  print_page_number(out, 2);
  EXPECT_EQ(sink.data, "x\r\n" + b(62) + "Pg - 2 \r\n\x1b(s10H\n\f");
}

TEST(ReportLines, PrinterSetupAndCopies) {
  MemorySink sink;
  PrintStream out(sink);
  print_printer_setup(out);
  // The literal is split after \x1b because E is a hex digit and would be read into the escape.
  // This reset comes first, as it would undo any setting sent before it.
  EXPECT_EQ(sink.data, "\x1b" "E\x1b(8U\r\n\x1b&l2A\x1b&l0L\x1b(s6T\x1b(s3B\x1b(s17.5H\x1b&l2E\x1b&a5L\x1b&l2E");
  EXPECT_EQ(copies_command('3'), "\x1b&l3X");
  EXPECT_EQ(copies_command('9'), "\x1b&l9X");
  // A single copy, Enter or a letter yields an empty string, so nothing is sent to the printer.
  EXPECT_EQ(copies_command('1'), "");
  EXPECT_EQ(copies_command('\r'), "");
  EXPECT_EQ(copies_command('X'), "");
}

}  // namespace
}  // namespace till::reports
