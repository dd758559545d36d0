// EPL2 label programs of mailing labels and individual labels, byte for byte.
#include <gtest/gtest.h>

#include "reports/labels.h"

namespace till::reports {
namespace {

std::string b(int n) { return std::string(static_cast<size_t>(n), ' '); }

CustomerRecord stored(CustomerRecord c) {
  std::array<uint8_t, kCustomerRecordLength> rec{};
  encode_customer(c, rec);
  return decode_customer(rec);
}

CustomerRecord acme(const std::string& ship_name = "ACME WAREHOUSE") {
  CustomerRecord c;
  c.company_name = "ACME TOOL & DIE";
  c.contact_name = "JOHN SMITH";
  c.street_address = "2200 MILL ST";
  c.city = "LANSING";
  c.state_zip = "MI48906";
  c.ship_name = ship_name;
  c.ship_address = "9 DOCK RD";
  c.ship_city = "HOLT";
  c.ship_state_zip = "MI48842";
  return stored(c);
}

const std::string kSetup = "\nN\r\nQ1218,24\r\nS4\r\nR23,1\r\nrN\r\nD12\r\nZT\r\n";
// The stored 28-character texts of the customer, quoted as the "A" commands send them.
const std::string kContact = "\"JOHN SMITH" + b(18) + "\"\r\n";
const std::string kCompany = "\"ACME TOOL & DIE" + b(13) + "\"\r\n";
const std::string kStreet = "\"2200 MILL ST" + b(16) + "\"\r\n";
const std::string kShipName = "\"ACME WAREHOUSE" + b(14) + "\"\r\n";
const std::string kShipStreet = "\"9 DOCK RD" + b(19) + "\"\r\n";
// City to its first double blank (one blank kept), a blank, state, a blank, the zip.
const std::string kCity = "LANSING  MI 48906" + b(6);
const std::string kShipCity = "HOLT  MI 48842" + b(6);

struct Printed {
  std::string bytes;
  int count = 0;
};

Printed label(const LabelSettings& s, const CustomerRecord& c) {
  MemorySink sink;
  PrintStream out(sink);
  Printed p;
  print_label(out, s, c, 2, p.count);
  p.bytes = sink.data;
  return p;
}

TEST(MailingLabels, BillToWithAndWithoutNumber) {
  const std::string body = "A40,80,0,4,1,1,N," + kContact + "A40,110,0,4,1,1,N," + kCompany +
                           "A40,140,0,4,1,1,N," + kStreet + "A40,170,0,4,1,1,N,\"" + kCity +
                           "\"\r\nP1\r\n";
  Printed with = label({true, true, 2, 1}, acme());
  EXPECT_EQ(with.bytes, kSetup + "A40,50,0,4,1,1,N,\" 1001\"\r\n" + kSetup + body + "\r\n\r\n");
  EXPECT_EQ(with.count, 0);

  Printed without = label({true, false, 0, 1}, acme());
  EXPECT_EQ(without.bytes, "\r\n" + kSetup + body);
  EXPECT_EQ(without.count, 0);
}

TEST(MailingLabels, ShipToWithNumber) {
  Printed p = label({false, true, 3, 1}, acme());
  // No gap lines after a ship-to label; the count rises for the end-of-run feed.
  EXPECT_EQ(p.bytes, kSetup + "A40,50,0,4,1,1,N,\" 1001\"\r\n" + kSetup + "A40,80,0,4,1,1,N," +
                         kShipName + "A40,110,0,4,1,1,N," + kShipStreet + "A40,140,0,4,1,1,N,\"" +
                         kShipCity + "\"\r\nP1\r\n");
  EXPECT_EQ(p.count, 1);
}

TEST(MailingLabels, ShipToWithoutNumberHasThePlainBlock) {
  Printed p = label({false, false, 3, 5}, acme());
  const std::string tab = b(4);
  EXPECT_EQ(p.bytes, "\r\n" + tab + "ACME WAREHOUSE" + b(14) + "\r\n" + tab + "9 DOCK RD" + b(19) +
                         "\r\n" + tab + kShipCity + "\r\n\r\n" + kSetup + "A40,80,0,4,1,1,N," +
                         kShipName + "A40,110,0,4,1,1,N," + kShipStreet + "A40,140,0,4,1,1,N,\"" +
                         kShipCity + "\"\r\nP1\r\n");
  EXPECT_EQ(p.count, 0);
}

TEST(MailingLabels, BlankShipNameGivesABillToLabel) {
  Printed p = label({false, false, 1, 1}, acme(""));
  EXPECT_EQ(p.bytes.substr(0, 2 + kSetup.size() + 17), "\r\n" + kSetup + "A40,80,0,4,1,1,N,");
  EXPECT_EQ(p.bytes.substr(p.bytes.size() - 6), "P1\r\n\r\n");
}

TEST(MailingLabels, CityWithoutDoubleBlankIsCutTo28) {
  EXPECT_EQ(label_city_line("A CITY THAT FILLS ALL 28 CHS", "OH44129" + b(6)),
            "A CITY THAT FILLS ALL 28 CHS OH 44129" + b(6));
}

// A quote or a backslash in a text would end the command's data early: each is escaped
// with a backslash, on mailing labels and individual labels alike.
TEST(Labels, QuotesAndBackslashesAreEscaped) {
  CustomerRecord c = acme("");
  c.company_name = pad("JOE'S \"BEST\" AUTO", 28);
  c.street_address = pad("UNIT 4\\B", 28);
  const std::string company = "A40,110,0,4,1,1,N,\"JOE'S \\\"BEST\\\" AUTO" + b(11) + "\"\r\n";
  const std::string street = "A40,140,0,4,1,1,N,\"UNIT 4\\\\B" + b(20) + "\"\r\n";
  const std::string mailing = label({true, false, 0, 1}, c).bytes;
  EXPECT_NE(mailing.find(company), std::string::npos) << mailing;
  EXPECT_NE(mailing.find(street), std::string::npos) << mailing;
  MemorySink sink;
  PrintStream out(sink);
  print_individual_labels(out, c, 2, false, 1, false);
  EXPECT_NE(sink.data.find(company), std::string::npos) << sink.data;
  EXPECT_NE(sink.data.find(street), std::string::npos) << sink.data;
}

TEST(IndividualLabels, CityLine) {
  EXPECT_EQ(individual_city_line("LANSING" + b(21), "MI48906" + b(6)), "LANSING MI 48906" + b(6));
  // A blank state leaves the zip right after the blank kept from the city.
  EXPECT_EQ(individual_city_line("LANSING" + b(21), "  48906" + b(6)), "LANSING 48906" + b(6));
  // A city that fills its 28 characters keeps a blank before the state.
  EXPECT_EQ(individual_city_line("NORTH SAINT CLAIR SHORES ZAB", "MI48906" + b(6)),
            "NORTH SAINT CLAIR SHORES ZAB MI 48906" + b(6));
}

TEST(IndividualLabels, BillToQuantity) {
  MemorySink sink;
  PrintStream out(sink);
  print_individual_labels(out, acme(), 2, false, 2, false);
  const std::string one = "A40,50,0,4,1,1,N,\"\"\r\nA40, 80,0,4,1,1,N," + kContact +
                          "A40,110,0,4,1,1,N," + kCompany + "A40,140,0,4,1,1,N," + kStreet +
                          "A40,170,0,4,1,1,N,\"LANSING MI 48906" + b(6) + "\"\r\nP1\r\n";
  EXPECT_EQ(sink.data, kSetup + one + one);
}

TEST(IndividualLabels, ShipToWithNumber) {
  MemorySink sink;
  PrintStream out(sink);
  print_individual_labels(out, acme(), 2, true, 1, true);
  EXPECT_EQ(sink.data, kSetup + "A40,50,0,4,1,1,N,\" 1001\"\r\n" + "\r\nACME WAREHOUSE" + b(14) +
                           "\r\n9 DOCK RD" + b(19) + "\r\nHOLT MI 48842" + b(6) +
                           "\r\n\r\n\r\n\r\n\r\n\r\n" + "A40,80,0,4,1,1,N," + kShipName +
                           "A40,110,0,4,1,1,N," + kShipStreet + "A40,140,0,4,1,1,N,\"HOLT MI 48842" +
                           b(6) + "\"\r\nP1\r\n");
}

}  // namespace
}  // namespace till::reports
