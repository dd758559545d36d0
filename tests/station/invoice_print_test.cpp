// Invoice bytes worked out by hand. The column counter counts escape bytes: pitch_17 is
// 9 bytes, pitch_12_5 and pitch_10_5 are 8, pitch_7 and the italic switches 5, so a tab
// after them lands where the counting puts it (TAB(5) after pitch_12_5 starts a new
// line).
#include <gtest/gtest.h>

#include "station/invoice_bytes_fixture.h"

namespace till::station {
namespace {

using namespace testing;

std::string header_bytes(const InvoiceJob& printed, const ProgramConfig& c, const SharedState& s) {
  InvoiceJob job;
  static_cast<Sale&>(job) = printed;
  job.company_name = printed.company_name;
  job.time_field = printed.time_field;
  job.state = s;
  MemorySink sink;
  PrintStream out(sink);
  print_page_header(out, job, c);
  return sink.data;
}

// With no letterhead the invoice number, date and time are placed by tabs alone, so a change in
// the byte length of a pitch or italic switch changes the number of blanks expected here.
TEST(InvoiceHeader, CashSaleWithoutNameAndWithoutLetterhead) {
  const std::string bytes = header_bytes(cash_job(), test_config(), cash_state());
  std::string x;
  x += CRLF;
  x += ITON + P7 + B(44) + " 42 " + CRLF;  // column 11, tab to 55
  x += P125 + B(80) + "03-15-24" + CRLF;   // column 9, tab to 89
  x += P125 + B(81) + " " + CRLF;          // no time: one blank at 90
  x += ITOFF + LF(2) + CRLF;
  // The pitch switch leaves the counter at 9, already beyond 5, so the tab to 5 ends this line at
  // once and the name follows on the next one after 4 blanks.
  x += P125 + CRLF;
  x += B(4) + "Cash Transactions" + CRLF;
  x += B(4) + padded("1 MAIN ST", 28) + CRLF;
  x += B(4) + B(28) + CRLF;
  x += LF(1) + CRLF;
  x += ITOFF + LF(2) + CRLF;
  // PO from column 11, terms at 28, customer 999 at 95, order number, parcels at 125,
  // initials at 143.
  x += P17 + " " + padded("PO-5", 15) + B(2) + "CASH-SALE" + " " + B(57) + " 999 " + B(11) +
       " 17 " + B(10) + "2    " + B(13) + "JQP" + CRLF;
  x += LF(4) + CRLF;
  EXPECT_EQ(bytes, x);
}

// The full form of the header: letterhead, separate bill-to and ship-to addresses, and a card
// line. The blanks differ from those of the cash sale because each tab is reckoned from the end of
// the text before it.
TEST(InvoiceHeader, LetterheadCustomerSaleAndCardWithPrivacyLine) {
  ProgramConfig c = test_config();
  c.print_company_heading = true;
  c.print_privacy_line = true;
  SharedState s = cash_state();
  // A customer record other than the cash one makes the header take its names and addresses from
  // job.customer. Record 5 is expected in print as customer number 1004.
  s.customer_record = 5;
  s.payment_type = "VISA-CARD";
  s.card_type = "VISA-CARD";
  s.card_number = "4111111111111234";
  s.card_expiry = "0526";
  s.authorization_reply = "APPROVED 123456";
  InvoiceJob job = cash_job();
  job.time_field = "9:30am ";
  CustomerRecord& cu = job.customer;
  cu.company_name = padded("BAKER & SONS", 28);
  cu.ship_name = padded("BAKER WAREHOUSE", 28);
  cu.contact_name = padded("JANE BAKER", 28);
  cu.street_address = padded("9 ELM RD", 28);
  cu.ship_address = padded("40 DOCK WAY", 28);
  cu.city = padded("OAKTON", 28);
  cu.state_zip = padded("IL60601", 13);
  cu.ship_city = padded("RIVERDALE", 28);
  cu.ship_state_zip = padded("IL60827", 13);
  job.order.header.contact = padded("ASK FOR JANE", 19);

  std::string x;
  // The line break puts the counter back to 1, so the 10 letters of the company name end at column
  // 11 and 36 blanks bring the invoice number to 47.
  x += ITON + P7 + CRLF + "ACME PARTS" + B(36) + " 42 " + CRLF;
  x += P125 + "12 HIGH ST" + B(73) + "03-15-24" + CRLF;
  x += "SPRINGFIELD " + std::string("IL 62701") + B(66) + "9:30am " + CRLF;
  x += "217-555-0100" + CRLF;
  x += "Parts & Service" + ITOFF + LF(1) + CRLF;
  // The ship-to block starts at column 58: 4 blanks and a 28-character name reach 33, and 25 more
  // blanks reach 58. The city text below is only 20 characters long and ends at 25, so it needs 33
  // blanks to reach the same column.
  x += P125 + CRLF + B(4) + padded("BAKER & SONS", 28) + B(25) + padded("BAKER WAREHOUSE", 28) +
       CRLF;
  x += B(4) + padded("JANE BAKER", 28) + CRLF;
  x += B(4) + padded("9 ELM RD", 28) + B(25) + padded("40 DOCK WAY", 28) + CRLF;
  // The city up to its first blank, the state, a blank, the zip padded to 10.
  x += B(4) + "OAKTON IL 60601     " + B(33) + "RIVERDALE IL 60827     " + CRLF;
  x += B(4) + padded("ASK FOR JANE", 19) + CRLF;
  x += ITOFF + LF(2) + CRLF;
  // The customer number has one digit more than the 999 of the cash sale, which pushes the order
  // number one column right. The tab to 125 takes that up with 9 blanks instead of 10, so the
  // parcels and the initials stay in their columns.
  x += P17 + " " + padded("PO-5", 15) + B(2) + "VISA-CARD" + " " + B(57) + " 1004 " + B(11) +
       " 17 " + B(9) + "2    " + B(13) + "JQP" + CRLF;
  // The stored expiry "0526" gets its slash here, and only the last four digits of the card number
  // are printed. By the column count the expiry starts at 27, the authorization at 62 and the
  // privacy text at 99.
  x += CRLF + CRLF + B(26) + "05/26" + B(30) + "APPROVED 123456" + B(22) + "    Privacy: 1234" +
       CRLF + LF(1) + CRLF;
  EXPECT_EQ(header_bytes(job, c, s), x);

  // Without the masked-card flag the card line ends after the authorization.
  c.print_privacy_line = false;
  const std::string plain = header_bytes(job, c, s);
  EXPECT_NE(plain.find("APPROVED 123456" + CRLF + LF(1) + CRLF), std::string::npos);
  EXPECT_EQ(plain.find("Privacy"), std::string::npos);
}

// Single blanks belong to the card number and must not end it; two together do. "XX" after the
// double blank is therefore dropped, and the last four characters are "0004", not "  XX".
TEST(InvoiceHeader, PrivacyTextStopsAtTheFirstDoubleBlank) {
  ProgramConfig c = test_config();
  c.print_privacy_line = true;
  SharedState s = cash_state();
  s.card_type = "MASTER-CARD";
  s.card_number = "5500 0000 0000 0004  XX";
  s.card_expiry = "1299";
  const std::string bytes = header_bytes(cash_job(), c, s);
  EXPECT_NE(bytes.find("    Privacy: 0004" + CRLF), std::string::npos);
}

// The line picture: quantity, 29 blanks, part (16), description (26), serial (23),
// unit (4), price and extended.
std::string line_bytes(const std::string& qty, const std::string& part, const std::string& desc,
                       const std::string& price, const std::string& extended) {
  // Fits only lines whose unit is "EA" and whose serial number is blank. The quantity must come in
  // already padded to 6 characters, the price and the extended amount to 11, since nothing is
  // padded here for them.
  return P17 + qty + B(29) + padded(part, 16) + " " + padded(desc, 26) + " " + B(23) + " " +
         "EA  " + " " + price + B(6) + extended + CRLF;
}

// The same line, -2 at 5.00, extends to 10.00 on an ordinary invoice and to -10.00 on a station
// credit. The quantity keeps its minus sign in both; only the extended amount depends on the flag.
TEST(InvoiceLines, ReturnedLineAndStationCredit) {
  ProgramConfig c = test_config();
  InvoiceJob job = cash_job();
  job.order.lines = {stock_line("BOLT-10", "HEX BOLT", -2, 5)};
  CountingEffects fx;
  const std::string copy = print_copies(job, c, cash_state(), fx)[0];
  EXPECT_NE(copy.find(line_bytes("    -2", "BOLT-10", "HEX BOLT", "       5.00", "      10.00")),
            std::string::npos);

  InvoiceJob credit = cash_job();
  credit.credit.station_credit = true;
  credit.order.lines = {stock_line("BOLT-10", "HEX BOLT", -2, 5)};
  const std::string copy2 = print_copies(credit, c, cash_state(), fx)[0];
  EXPECT_NE(copy2.find(line_bytes("    -2", "BOLT-10", "HEX BOLT", "       5.00", "     -10.00")),
            std::string::npos);
}

// Three lines of quantity 0 that print differently. Labor with a price shows 45.00 as both price
// and extended amount and adds 45 to the labor total, although 0 x 45 is 0. Labor without a price
// prints its description alone, and so does the unmarked line, whose price of 3 does not appear.
TEST(InvoiceLines, LaborQuantityZeroPrintsThePriceTwice) {
  ProgramConfig c = test_config();
  InvoiceJob job = cash_job();
  OrderLine labor = stock_line("LABOR", "LABOR BRAKES", 0, 45);
  labor.labor_mark = -1;
  OrderLine comment = stock_line("LABOR", "NOTE ONLY", 0, 0);
  comment.labor_mark = -1;
  OrderLine text = stock_line("MISC", "SEE ATTACHED", 0, 3);
  job.order.lines = {labor, comment, text};
  CountingEffects fx;
  const std::string copy = print_copies(job, c, cash_state(), fx)[0];
  EXPECT_NE(
      copy.find(P17 + B(35) + padded("LABOR BRAKES", 75) + "    45.00" + B(8) + "    45.00" + CRLF),
      std::string::npos);
  EXPECT_NE(copy.find(P17 + B(35) + padded("NOTE ONLY", 76) + CRLF), std::string::npos);
  // pitch_17 leaves the column at 10: 40 blanks to column 50.
  EXPECT_NE(copy.find(P17 + B(40) + padded("SEE ATTACHED", 70) + CRLF), std::string::npos);
  EXPECT_EQ(job.totals.labor, 45.0f);
  EXPECT_EQ(job.totals.labor_block, 45.0f);
}

// The header's shipping amount prints in the totals block, so the freight line must not print its
// own text as well. The copies differ in the rows used: one on copy 1, two on copy 2, which leaves
// 27 and 26 of the 28 line feeds.
TEST(InvoiceLines, FreightWithShippingKeepsNoRowOnCopyOneAndABlankLineAfter) {
  ProgramConfig c = test_config();
  c.invoice_copies = 2;
  c.invoice_form_style = 1;
  InvoiceJob job = cash_job();
  job.order.header.shipping = 7.5f;
  OrderLine freight = stock_line("FREIGHT", "UPS GROUND", 1, 7.5f);
  freight.freight_mark = -1;
  job.order.lines = {stock_line("BOLT-10", "HEX BOLT", 1, 5), freight};
  CountingEffects fx;
  const std::vector<std::string> copies = print_copies(job, c, cash_state(), fx);
  // Both searches start with this line and end with the pitch switch of the totals, so the number
  // of line feeds between them has to match exactly.
  const std::string line =
      line_bytes("     1", "BOLT-10", "HEX BOLT", "       5.00", "       5.00");
  // Copy 1: nothing for the freight line, which gives its row back: 28 - 1 line feeds.
  EXPECT_NE(copies[0].find(line + LF(27) + CRLF + P125), std::string::npos);
  // Copy 2: a blank line, and the row counts.
  EXPECT_NE(copies[1].find(line + CRLF + LF(26) + CRLF + P125), std::string::npos);
  for (const std::string& copy : copies) {
    EXPECT_NE(copy.find("Shipping  " + std::string("        7.50")), std::string::npos);
    EXPECT_EQ(copy.find("UPS GROUND"), std::string::npos);
  }
  EXPECT_EQ(job.totals.freight, 7.5f);
  EXPECT_EQ(job.totals.all_lines, 5.0f);  // the freight line stays out of the line sums
  EXPECT_EQ(fx.history.size(), 2u);       // both lines go to history on copy 1
}

TEST(InvoiceTotals, TotalsBlockStationLineAndLabel) {
  ProgramConfig c = test_config();
  InvoiceJob job = cash_job();
  job.copy = 1;
  job.rows = 1;
  job.totals.taxable = 10;
  job.order.header.tax = 0.7f;
  job.state = cash_state();
  total_sale(job);
  MemorySink sink;
  PrintStream out(sink);
  print_totals(out, job, 1, c);
  std::string x;
  x += LF(27) + CRLF;
  x += P125 + B(25) + "MSG ONE" + CRLF + CRLF;
  x += P125 + B(25) + "MSG TWO" + CRLF + CRLF;
  x += P17 + " F1" + B(110) + "  Taxable  " + "       10.00" + CRLF;
  x += P17 + " F2" + B(110) + "    Labor  " + "        0.00" + CRLF;
  x += P17 + " F3" + B(110) + "Sales-Tax  " + "        0.70" + CRLF;
  x += P17 + " F4" + B(111) + "Shipping  " + "        0.00" + CRLF;
  x += CRLF;  // no discount
  x += P17 + ITON + " " + ITOFF + P17 + B(113) + "TOTAL  " + "       10.70" + CRLF;
  x += E("*p") + " 3135Y" + P17 + "  Station:1     (P.O.S)" + B(36) + "  (ORIGINAL)" + B(48) +
       ITON + P105 + "THANK YOU!";
  // Column 161 is past 126: the tab starts a new line.
  x += P17 + "F4" + CRLF + B(125) + P17 + "       10.70" + CRLF;
  x += P105 + LF(3) + CRLF;
  EXPECT_EQ(sink.data, x);
  EXPECT_EQ(job.totals.total, 10.7f);
  EXPECT_EQ(job.totals.taxable_rounded, 10.0f);
}

TEST(InvoiceTotals, TopOffsetMovesTheStationLineAndModeTwoMovesTheTotal) {
  ProgramConfig c = test_config();
  c.top_offset = 30;
  c.invoice_form_style = 2;
  InvoiceJob job = cash_job();
  job.totals.taxable = 1;
  job.totals.discount = -0.5f;
  job.state = cash_state();
  total_sale(job);
  MemorySink sink;
  PrintStream out(sink);
  print_totals(out, job, 1, c);
  EXPECT_NE(sink.data.find(E("*p") + " 3120Y"), std::string::npos);
  EXPECT_NE(sink.data.find(P17 + B(114) + "Discount  " + "       -0.50" + CRLF), std::string::npos);
  // Column 30 after the italic blank: 120 blanks to 150, no "TOTAL".
  EXPECT_NE(sink.data.find(ITOFF + P17 + B(120) + "        0.50" + CRLF), std::string::npos);
  EXPECT_EQ(sink.data.find("TOTAL"), std::string::npos);
}

// Both amounts lose their cents before they are compared. 100.99 against 101.00 is 100 against 101
// and warns over a single cent, while 100.01 against 100.99 is 100 against 100 and does not.
// Rounding instead of cutting would reverse both results.
TEST(InvoiceTotals, CardWarningComparesWholeUnits) {
  struct Case {
    float card, price;
    bool warned;
  };
  for (const Case& k : {Case{100.99f, 101.00f, true}, Case{100.01f, 100.99f, false}}) {
    ProgramConfig c = test_config();
    SharedState s = cash_state();
    s.card_type = "VISA-CARD";
    InvoiceJob job = cash_job();
    job.credit.card_amount = k.card;
    job.order.lines = {stock_line("BOLT-10", "HEX BOLT", 1, k.price)};
    CountingEffects fx;
    print_copies(job, c, s, fx);
    EXPECT_EQ(fx.warnings.size(), k.warned ? 1u : 0u) << k.card;
  }
}

// A long invoice: lines of one row each, form mode 1 to keep the bytes short.
std::vector<std::string> long_invoice(int lines, bool with_note, InvoiceJob& job) {
  // The caller's job is replaced, not added to, so one job can serve several calls. Parts are
  // numbered from P0, which makes P25 the last of 26 lines.
  ProgramConfig c = test_config();
  c.invoice_form_style = 1;
  job = cash_job();
  for (int i = 0; i < lines; ++i)
    job.order.lines.push_back(stock_line("P" + std::to_string(i), "ITEM", 1, 1));
  // A superseded part number makes the first line print an additional note row, so the rows used
  // no longer equal the number of lines.
  if (with_note) job.order.lines[0].superseded_from = padded("OLD-1", 15);
  CountingEffects fx;
  return print_copies(job, c, cash_state(), fx);
}

// Each page header without letterhead prints this line once, so counting it in a copy counts the
// pages.
const std::string kInvoiceNumberLine = ITON + P7 + B(44) + " 42 " + CRLF;

TEST(InvoicePages, TwentySixLinesStartAPageTwoWithOnlyTheTotals) {
  InvoiceJob job;
  const std::string copy = long_invoice(26, false, job)[0];
  EXPECT_EQ(count_of(copy, kInvoiceNumberLine), 2u);
  const size_t last_line = copy.find("P25");
  // The search takes in the feeds that end page 1 as well as the next header's number line, so it
  // cannot match the header of page 1. If it found nothing, the search below would start at npos
  // and fail too.
  const size_t page_two = copy.find(LF(17) + CRLF + CRLF + kInvoiceNumberLine);
  EXPECT_GT(page_two, last_line);
  // Page 2: the header, then 28 line feeds and the totals.
  EXPECT_NE(copy.find(LF(4) + CRLF + LF(28) + CRLF + P125, page_two), std::string::npos);
}

TEST(InvoicePages, TwentyFiveLinesWithOneNoteStayOnPageOne) {
  InvoiceJob job;
  const std::string copy = long_invoice(25, true, job)[0];
  EXPECT_EQ(count_of(copy, kInvoiceNumberLine), 1u);
  EXPECT_NE(
      copy.find(P17 + B(34) + padded("OLD-1", 15) + "  Superseded to> " + padded("P0", 15) + CRLF),
      std::string::npos);
  EXPECT_NE(copy.find(LF(2) + CRLF + P125 + B(25) + "MSG ONE"), std::string::npos);
  // Twenty-five lines without a note end two rows higher.
  const std::string plain = long_invoice(25, false, job)[0];
  EXPECT_EQ(count_of(plain, kInvoiceNumberLine), 1u);
  // 25 rows used leave 28 - 25 = 3 line feeds before the messages.
  EXPECT_NE(plain.find(LF(3) + CRLF + P125 + B(25) + "MSG ONE"), std::string::npos);
}

// The sixth copy still prints, only without a label. Its 96 blanks are the 36 before the label,
// the 12 characters of "  (ORIGINAL)" and the 48 after it, so "THANK YOU!" stays in its column.
TEST(InvoiceCopies, SixCopiesLabelOnlyTheFirstFive) {
  ProgramConfig c = test_config();
  c.invoice_copies = 6;
  InvoiceJob job = cash_job();
  job.order.lines = {stock_line("BOLT-10", "HEX BOLT", 1, 5)};
  CountingEffects fx;
  const std::vector<std::string> copies = print_copies(job, c, cash_state(), fx);
  const char* labels[] = {"  (ORIGINAL)", "(CUSTOMER COPY)", " (FILE COPY)", "(PACKING LIST)",
                          " (AUXILLIARY)"};
  for (int k = 0; k < 5; ++k) {
    EXPECT_NE(copies[size_t(k)].find("     (P.O.S)" + B(36) + labels[k]), std::string::npos) << k;
  }
  EXPECT_NE(copies[5].find("     (P.O.S)" + B(96) + ITON + P105 + "THANK YOU!"), std::string::npos);
  // Copy 1 of a new invoice alone touches the files.
  EXPECT_EQ(fx.applied.size(), 1u);
  EXPECT_EQ(fx.history.size(), 1u);
  EXPECT_EQ(job.totals.all_lines, 5.0f);  // the sums are gathered once
}

TEST(InvoiceCopies, ReprintBooksNothingAndPrintsTheSaleItsTotals) {
  ProgramConfig c = test_config();
  InvoiceJob job = cash_job();
  job.reprint = true;
  OrderLine serial = stock_line("SAW-1", "SAW", 1, 99);
  serial.serial_number = padded("SN123", 23);
  job.order.lines = {serial};
  CountingEffects fx;
  print_copies(job, c, cash_state(), fx);
  EXPECT_TRUE(fx.applied.empty());
  EXPECT_TRUE(fx.serials.empty());
  EXPECT_TRUE(fx.history.empty());
  EXPECT_EQ(job.totals.total, 99.0f);

  InvoiceJob fresh = cash_job();
  fresh.order.lines = {serial};
  c.invoice_copies = 3;
  print_copies(fresh, c, cash_state(), fx);
  EXPECT_EQ(fx.serials.size(), 1u);
}

// Of four lines, three are applied, all but the deleted one, and two reach history, the bolt and
// the discount. Neither the deleted 50 nor the tax line's 3 enters the total: 10 + 2 = 12. The
// discount takes its sign from the price, not from the quantity of -1.
TEST(InvoiceLines, DeletedSalesTaxAndDiscountLines) {
  ProgramConfig c = test_config();
  InvoiceJob job = cash_job();
  OrderLine discount = stock_line("DISCOUNT", "DISCOUNT", -1, 2);
  job.order.lines = {stock_line("DELETED", "GONE", 1, 50), stock_line("TAXLINE", "SALES-TAX", 1, 3),
                     stock_line("BOLT-10", "HEX BOLT", 1, 10), discount};
  CountingEffects fx;
  const std::string copy = print_copies(job, c, cash_state(), fx)[0];
  EXPECT_EQ(copy.find("GONE"), std::string::npos);
  EXPECT_EQ(copy.find("SALES-TAX"), std::string::npos);
  EXPECT_EQ(fx.applied.size(), 3u);  // the deleted part is never looked up
  EXPECT_EQ(fx.history.size(), 2u);  // nor is the tax line kept in history
  EXPECT_EQ(job.totals.discount, 2.0f);
  EXPECT_EQ(job.totals.taxable, 10.0f);
  EXPECT_NE(copy.find("Discount  " + std::string("        2.00")), std::string::npos);
  EXPECT_EQ(job.totals.total, 12.0f);
}

// Discounts add up from line to line; a later one must not replace an earlier one. -5 and -3 give
// -8.00, and 100 - 8 gives the total of 92.00.
TEST(InvoiceTotals, EveryDiscountLineCountsInTheDiscountAndTheTotal) {
  // Two discounts as the order loads them: quantity -1 and the amount as a negative price.
  ProgramConfig c = test_config();
  InvoiceJob job = cash_job();
  job.order.lines = {stock_line("BOLT-10", "HEX BOLT", 1, 100),
                     stock_line("DISCOUNT", "DISCOUNT", -1, -5),
                     stock_line("DISCOUNT", "DISCOUNT", -1, -3)};
  CountingEffects fx;
  const std::string copy = print_copies(job, c, cash_state(), fx)[0];
  EXPECT_NE(copy.find("Discount  " + std::string("       -8.00")), std::string::npos);
  EXPECT_NE(copy.find("TOTAL  " + std::string("       92.00")), std::string::npos);
  EXPECT_EQ(job.totals.discount, -8.0f);
}

}  // namespace
}  // namespace till::station
