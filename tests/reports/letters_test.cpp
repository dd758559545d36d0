// Form letters and envelopes, byte for byte: the letterhead or the room left for a
// printed one, the date, the address block, the Dear line, the body and the foot.
#include <gtest/gtest.h>

#include "reports/letters.h"

namespace till::reports {
namespace {

std::string b(int n) { return std::string(static_cast<size_t>(n), ' '); }
std::string lines(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "\r\n";
  return s;
}

CustomerRecord stored(CustomerRecord c) {
  std::array<uint8_t, kCustomerRecordLength> rec{};
  encode_customer(c, rec);
  return decode_customer(rec);
}

CustomerRecord customer(const std::string& contact, const std::string& level = "A") {
  CustomerRecord c;
  c.company_name = "ACME TOOL & DIE";
  c.contact_name = contact;
  c.street_address = "2200 MILL ST";
  c.city = "LANSING";
  c.state_zip = "MI48906";
  c.price_level = level;
  return stored(c);
}

LetterTexts texts(const std::string& alternate = b(30)) {
  LetterTexts t;
  t.company_name = "TEST PARTS CO";
  t.alternate_company_name = alternate;
  t.company_street = "1 MAIN STREET ";
  t.company_city = "SPRINGFIELD ";
  t.company_state_zip = "IL 62701 ";
  t.company_phone = "217-555-0100" + b(3);
  t.company_fax = "217-555-0199" + b(3);
  t.date_banner = "  MARCH 15, 2024  ";
  t.letter_name = "LETTER01";
  t.body.assign(20, b(75));
  t.body[0] = "Thank you for your business." + b(47);
  return t;
}

// Portrait, letter paper, proportional, medium, italic.
const std::string kStart = "\x1b&l0O\x1b&l2A\x1b(s1P\x1b(s0B\x1b(s1S";
const std::string kFoot = "\x1b(s0P\x1b(s17.5HLETTER01\x1b(s10H\n\f";

// From the date to the end of the body, for a contact "JOHN SMITH".
std::string middle(bool dear) {
  std::string s = "\x1b(s0S\r\n" + b(7) + "MARCH 15, 2024  \r\n" + lines(2) + b(7) + "JOHN SMITH" + b(18) +
                  "\r\n" + b(7) + "ACME TOOL & DIE" + b(13) + "\r\n" + b(7) + "2200 MILL ST" + b(16) +
                  "\r\n" + b(7) + "LANSING MI 48906" + b(6) + "\r\n" + lines(2);
  if (dear) s += b(7) + "Dear JOHN:\r\n";
  s += "\r\n" + b(7) + "Thank you for your business." + b(47) + "\r\n";
  for (int i = 1; i < 20; ++i) s += b(7) + b(75) + "\r\n";
  return s;
}

std::string letter(const LetterTexts& t, const CustomerRecord& c, int spaces_down) {
  MemorySink sink;
  PrintStream out(sink);
  print_letter(out, t, c, spaces_down);
  return sink.data;
}

TEST(Letters, LetterheadPaperLeavesRoom) {
  // Start line 7: no letterhead, two empty lines, 7 before the date, 18 after the body.
  EXPECT_EQ(letter(texts(), customer("JOHN SMITH"), 7),
            kStart + lines(2) + lines(7) + middle(true) + lines(18) + kFoot);
}

TEST(Letters, PlainPaperGetsTheCompanyLetterhead) {
  const std::string head = "\x1b(s10H1 MAIN STREET SPRINGFIELD IL 62701 \r\n217-555-0100    FAX#:217-555-0199   \r\n" +
                           std::string(100, '_') + "\r\n";
  // No alternate name: the company name on its own line, in the current pitch.
  EXPECT_EQ(letter(texts(), customer("JOHN SMITH"), 1),
            kStart + "TEST PARTS CO\r\n" + head + lines(1) + middle(true) + lines(24) + kFoot);
  // With one: level B customers get it in large print, the others the company name.
  const LetterTexts alt = texts("TESTCO WHOLESALE" + b(14));
  EXPECT_EQ(letter(alt, customer("JOHN SMITH", "B"), 1),
            kStart + "\x1b(s8.5HTESTCO WHOLESALE" + b(14) + "\r\n" + head + lines(1) + middle(true) +
                lines(24) + kFoot);
  EXPECT_EQ(letter(alt, customer("JOHN SMITH", "C"), 1),
            kStart + "\x1b(s8.5HTEST PARTS CO\r\n" + head + lines(1) + middle(true) + lines(24) + kFoot);
}

TEST(Letters, DearLine) {
  EXPECT_EQ(first_name("JOHN SMITH" + b(18)), "JOHN");
  EXPECT_EQ(first_name("J SMITH" + b(21)), "J");
  EXPECT_EQ(first_name(b(28)), " ");
  EXPECT_EQ(first_name("CHRISTOPHER"), "CHRISTOPHER");

  const std::string with_initial = letter(texts(), customer("J SMITH"), 7);
  EXPECT_EQ(with_initial.find("Dear"), std::string::npos);
  const std::string without_contact = letter(texts(), customer(""), 7);
  EXPECT_EQ(without_contact.find("Dear"), std::string::npos);
  EXPECT_NE(letter(texts(), customer("MARY JONES"), 7).find(b(7) + "Dear MARY:\r\n"), std::string::npos);
}

TEST(Letters, EnvelopeAndCityLine) {
  MemorySink sink;
  PrintStream out(sink);
  print_envelope(out, customer("JOHN SMITH"));
  EXPECT_EQ(sink.data, "\x1b(s1S\x1b&l1O\x1b&l81A\x1b*p400Y\r\n" + b(34) + "JOHN SMITH" + b(18) + "\r\n" +
                           b(34) + "ACME TOOL & DIE" + b(13) + "\r\n" + b(34) + "2200 MILL ST" + b(16) +
                           "\r\n" + b(34) + "LANSING MI 48906" + b(6) + "\r\n\x1b(s10H\n\f");

  CustomerRecord full = customer("JOHN SMITH");
  full.city = "A CITY THAT FILLS ALL 28 CHS";
  // The whole city, not an empty one, when it has no double blank, and a blank before the
  // state all the same.
  EXPECT_EQ(letter_city_line(full), "A CITY THAT FILLS ALL 28 CHS MI 48906" + b(6));
  full.city = "A CITY OF TWENTY-SEVEN CHS ";
  EXPECT_EQ(letter_city_line(full), "A CITY OF TWENTY-SEVEN CHS MI 48906" + b(6));
}

}  // namespace
}  // namespace till::reports
