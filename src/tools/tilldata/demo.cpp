/*
 * Supplies the fixed contents of a demonstration data set: program settings, employees, customers,
 * ledger accounts and two lookup files in CSV form. The customers start as compact rows in a
 * constant table, which demo_customers expands into full CustomerRecord values, deriving several
 * fields from a row's position and contents. The other functions return or set literal values
 * directly. Nothing here reads a clock, a file or shared mutable state, so the functions can be
 * called in any order and give the same data each time. Some values must agree across functions,
 * such as the business date with the customers' sale dates, and the company name with the customer
 * heading.
 */
#include "tools/tilldata/demo.h"

#include "tools/tilldata/customers.h"

namespace till::tilldata {

namespace {

// One row of the customer table, holding just what differs from customer to customer. Rows are
// filled by position, so the member order is part of the table's format: a text put where a number
// belongs fails to compile, but two swapped texts, such as terms and price_level, compile and end
// up in the wrong fields. A new member belongs at the end with a default, or every row has to be
// edited.
struct DemoCustomer {
  const char* name;
  const char* contact;
  const char* street;
  const char* city;
  // No blank stands between state and zip, because the zip index reads the zip from the third
  // character on: "MI48906" gives 48906.
  const char* state_zip;  // state (2) and zip
  // Ten digits without punctuation. demo_customers keeps the first nine when it makes up a fax
  // number, so a formatted number would be cut in the wrong place.
  const char* phone;
  // Goes into the record's message_line; may be empty.
  const char* email;
  // Whole amounts in the table, such as 5000, may be written without a decimal point: braces
  // accept an integer constant that a float can hold exactly. Write owed as a positive amount,
  // since the sign is turned when the record is built.
  float ytd_sales, last_year_sales, credit_limit, owed;  // owed is stored negated
  const char* terms;
  const char* price_level;
  const char* salesperson;
  // "Y" or "N". It is copied to the record and also decides the tax code there.
  const char* resale;
  // May be empty but must not be null, as demo_customers looks at its first character to decide
  // whether the customer has an invoice number.
  const char* last_sale_date;  // MMDDYY
  const char* start_date;      // MMYY
  const char* filter_code;
  // Ship-to, when the customer has one.
  const char* ship_name = "";
  // The empty defaults let a row stop after filter_code. Without them the omitted pointers would
  // be null instead of pointing to an empty text.
  const char* ship_address = "";
  const char* ship_city = "";
  const char* ship_state_zip = "";
};

// Row order is record order, and per customers.h the first record is customer 1001. The first 26
// rows run from A to Z, leaving "(DELETED) " aside, and then the names start again at ALLIED
// CONTRACTORS, so name order and record order differ. Zip 48933 occurs twice, in the third row and
// at DOWNTOWN DELI, which gives the zip index a tie to settle by record order. A row inserted in
// the middle renumbers the later customers and changes their position-based fields; appending
// leaves them alone.
const DemoCustomer kCustomers[] = {
    {"ACME TOOL & DIE",
     "ROBERT HALE",
     "2200 MILL ST",
     "LANSING",
     "MI48906",
     "5175550142",
     "rhale@acmetool.example",
     18450.75f,
     21230.10f,
     5000,
     1250.00f,
     "NET-30",
     "B",
     "JRB",
     "N",
     "121826",
     "0398",
     "SHOP",
     "ACME TOOL - PLANT 2",
     "4100 DOCK RD",
     "LANSING",
     "MI48911"},
    {"BAKER FARM EQUIPMENT", "LINDA BAKER", "RR 2 BOX 118", "MASON", "MI48854", "5175550178", "",
     6210.40f, 5980.00f, 2500, 0, "NET-30", "A", "MKL", "N", "120926", "0601", "FARM"},
    {"(DELETED) CAPITOL PLUMBING", "", "410 KALAMAZOO ST", "LANSING", "MI48933", "5175550111", "",
     0, 1820.55f, 0, 0, "CASH", "A", "JRB", "N", "031524", "0892", ""},
    {"DELTA MARINE SERVICE", "SAM ORTEGA", "88 HARBOR DR", "PORT HURON", "MI48060", "8105550199",
     "service@deltamarine.example", 9320.00f, 7410.25f, 3000, 120.50f, "NET-15", "C", "TDS", "N",
     "122026", "0710", "MARINE"},
    {"EASTSIDE AUTO PARTS",
     "KEVIN PRICE",
     "15500 GRATIOT AVE",
     "DETROIT",
     "MI48205",
     "3135550123",
     "kprice@eastside.example",
     44210.30f,
     39870.00f,
     10000,
     3420.18f,
     "NET-30",
     "D",
     "MKL",
     "Y",
     "122126",
     "1188",
     "RESALE",
     "EASTSIDE AUTO - WAREHOUSE",
     "200 E 8 MILE RD",
     "DETROIT",
     "MI48203"},
    {"FRANKLIN HARDWARE", "MARY FRANKLIN", "301 MAIN ST", "FRANKFORT", "IN46041", "7655550167", "",
     12870.00f, 13400.45f, 4000, 0, "NET-30", "C", "TDS", "Y", "112926", "0599", "RESALE"},
    {"GREAT LAKES HVAC", "TOM BRANDT", "7700 W SAGINAW HWY", "LANSING", "MI48917", "5175550190",
     "tom@glhvac.example", 25600.00f, 22150.80f, 7500, 860.00f, "NET-30", "B", "JRB", "N", "121526",
     "0204", "HVAC"},
    {"HILLSIDE LANDSCAPING", "ANNA WEBER", "19 RIDGE RD", "OKEMOS", "MI48864", "5175550155", "",
     3410.25f, 2980.00f, 1500, 45.99f, "NET-10", "A", "MKL", "N", "100326", "0412", "LAWN"},
    {"INDUSTRIAL BEARING SUPPLY", "RAJ PATEL", "5600 PEARL RD", "CLEVELAND", "OH44129",
     "2165550133", "orders@ibsupply.example", 31200.00f, 28760.00f, 8000, 0, "NET-30", "D", "TDS",
     "Y", "121926", "0807", "RESALE"},
    {"JACKSON CITY SCHOOLS",
     "DALE MORGAN",
     "522 WILDWOOD AVE",
     "JACKSON",
     "MI49201",
     "5175550102",
     "dmorgan@jcs.example",
     8750.00f,
     9900.00f,
     5000,
     2200.00f,
     "NET-45",
     "B",
     "JRB",
     "Y",
     "120126",
     "0895",
     "SCHOOL",
     "JACKSON HIGH - MAINTENANCE",
     "544 WILDWOOD AVE",
     "JACKSON",
     "MI49201"},
    {"KENT COUNTY ROAD COMM", "PAUL VOSS", "1500 SCRIBNER AVE NW", "GRAND RAPIDS", "MI49504",
     "6165550188", "", 15300.00f, 14100.00f, 6000, 0, "NET-30", "B", "MKL", "Y", "110526", "0301",
     "GOVT"},
    {"LAKEVIEW MARINA", "JUDY SIMS", "3 LAKESHORE DR", "SANDUSKY", "OH44870", "4195550140",
     "judy@lakeview.example", 5620.00f, 6025.40f, 2000, 310.00f, "NET-15", "C", "TDS", "N",
     "091726", "0506", "MARINE"},
    {"MIDWEST MACHINE WORKS", "CARL JENSEN", "900 INDUSTRIAL DR", "ELGIN", "IL60120", "8475550170",
     "", 27400.60f, 30120.00f, 9000, 4100.00f, "NET-30", "D", "JRB", "N", "121226", "0793", "SHOP"},
    {"NORTHSTAR ELECTRIC", "JIM KOWALSKI", "44 CEDAR ST", "TRAVERSE CITY", "MI49684", "2315550126",
     "jk@northstar.example", 11980.00f, 10450.00f, 4000, 0, "NET-30", "B", "MKL", "N", "121726",
     "0109", "ELEC"},
    {"(DELETED) OAKWOOD CABINETS", "", "1200 OAK ST", "HOLT", "MI48842", "5175550164", "", 0, 0, 0,
     0, "", "A", "TDS", "N", "", "0215", ""},
    {"PIONEER IRRIGATION", "GARY LUND", "6 COUNTY RD 12", "BRYAN", "OH43506", "4195550181", "",
     7730.00f, 8120.00f, 3000, 975.25f, "NET-30", "C", "JRB", "N", "111826", "0404", "FARM"},
    {"QUALITY FASTENERS INC", "SUE CHANG", "2800 S CICERO AVE", "CICERO", "IL60804", "7085550137",
     "sue@qualityfast.example", 19840.00f, 17730.00f, 6000, 0, "NET-30", "D", "MKL", "Y", "122226",
     "1099", "RESALE"},
    {"RIVERSIDE MOTORS",
     "DAN FOLEY",
     "770 RIVER RD",
     "FLINT",
     "MI48503",
     "8105550115",
     "",
     13420.00f,
     15980.75f,
     5000,
     1880.40f,
     "NET-30",
     "B",
     "TDS",
     "N",
     "120526",
     "0697",
     "AUTO",
     "RIVERSIDE MOTORS - BODY SHOP",
     "780 RIVER RD",
     "FLINT",
     "MI48503"},
    {"SUNRISE BAKERY", "ELENA RUIZ", "12 FRONT ST", "ANN ARBOR", "MI48104", "7345550146",
     "elena@sunrisebakery.example", 1240.00f, 1410.00f, 500, 0, "CASH", "A", "JRB", "N", "081226",
     "0318", "FOOD"},
    {"TRI-COUNTY RENTAL", "MARK ELLIS", "3350 E MICHIGAN AVE", "KALAMAZOO", "MI49048", "2695550129",
     "", 9110.00f, 8800.00f, 4000, 640.00f, "NET-15", "C", "MKL", "N", "121126", "0512", "RENTAL"},
    {"UNIVERSITY FACILITIES", "KAREN HOLT", "1147 S SHAW LN", "EAST LANSING", "MI48824",
     "5175550105", "khdesk@univfac.example", 38200.00f, 41250.00f, 15000, 5200.00f, "NET-45", "B",
     "JRB", "Y", "121626", "0990", "SCHOOL"},
    {"VALLEY WELDING", "PETE NOVAK", "808 VALLEY DR", "SAGINAW", "MI48601", "9895550172", "",
     6640.00f, 5410.00f, 2500, 0, "NET-30", "C", "TDS", "N", "101426", "0708", "SHOP"},
    {"WESTGATE PROPERTY MGMT",
     "HELEN PARK",
     "5500 W MAIN ST",
     "KALAMAZOO",
     "MI49009",
     "2695550150",
     "hpark@westgate.example",
     4120.00f,
     3890.00f,
     2000,
     215.75f,
     "NET-30",
     "A",
     "MKL",
     "N",
     "112426",
     "0205",
     "PROP",
     "WESTGATE - BUILDING C",
     "5520 W MAIN ST",
     "KALAMAZOO",
     "MI49009"},
    {"XPRESS COURIER", "LEON BAILEY", "230 AIRPORT RD", "TOLEDO", "OH43615", "4195550118", "",
     2875.00f, 3320.00f, 1000, 0, "NET-10", "A", "TDS", "N", "092226", "0611", "FLEET"},
    {"YORK COUNTY PARKS", "BETH YORK", "1 PARK PL", "FORT WAYNE", "IN46802", "2605550191", "",
     5330.00f, 4780.00f, 3000, 0, "NET-45", "B", "JRB", "Y", "071526", "0403", "GOVT"},
    {"ZENITH AUTO GLASS", "OMAR HADDAD", "14001 W WARREN AVE", "DEARBORN", "MI48126", "3135550184",
     "omar@zenithglass.example", 16420.00f, 14990.00f, 5000, 730.00f, "NET-30", "D", "MKL", "Y",
     "122026", "0802", "RESALE"},
    {"ALLIED CONTRACTORS", "FRANK DOYLE", "640 CANAL ST", "MILWAUKEE", "WI53203", "4145550160", "",
     22150.00f, 19870.00f, 8000, 2950.00f, "NET-30", "C", "TDS", "N", "121026", "0993", "BUILD"},
    {"BRIGHTWAY CLEANING", "TINA MOORE", "77 STATE ST", "MADISON", "WI53703", "6085550144",
     "tina@brightway.example", 1980.00f, 2210.00f, 800, 0, "NET-10", "A", "JRB", "N", "110226",
     "0714", "SERV"},
    {"CENTRAL STATE DAIRY", "WALT GREEN", "9100 DAIRY LN", "ST JOHNS", "MI48879", "9895550108", "",
     10870.00f, 11300.00f, 4000, 410.60f, "NET-30", "B", "MKL", "N", "121426", "0206", "FARM"},
    {"DOWNTOWN DELI", "NICK PAPPAS", "105 S WASHINGTON SQ", "LANSING", "MI48933", "5175550193", "",
     860.00f, 1120.00f, 300, 0, "CASH", "A", "TDS", "N", "060826", "0520", "FOOD"},
    {"EVERGREEN NURSERY", "ROSE KIM", "4400 E GRAND RIVER", "HOWELL", "MI48843", "5175550124",
     "rose@evergreen.example", 7390.00f, 6920.00f, 2500, 0, "NET-30", "B", "JRB", "Y", "112026",
     "0317", "LAWN"},
    {"(DELETED) FOX RIVER PAPER", "", "20 MILL RD", "APPLETON", "WI54911", "9205550177", "", 0,
     540.00f, 0, 0, "", "B", "MKL", "N", "020325", "1194", ""},
    {"GATEWAY TRUCKING",
     "STAN WOJCIK",
     "1800 INTERSTATE DR",
     "TOLEDO",
     "OH43612",
     "4195550153",
     "dispatch@gateway.example",
     29870.00f,
     27600.00f,
     9000,
     6120.00f,
     "NET-30",
     "D",
     "TDS",
     "N",
     "121826",
     "0188",
     "FLEET",
     "GATEWAY TRUCKING - TERMINAL 4",
     "2100 INTERSTATE DR",
     "TOLEDO",
     "OH43612"},
    {"HARBOR CITY MUNICIPAL", "GLORIA DIAZ", "100 CITY HALL PLZ", "MUSKEGON", "MI49440",
     "2315550139", "", 12300.00f, 12800.00f, 6000, 0, "NET-45", "B", "JRB", "Y", "120426", "0497",
     "GOVT"},
    {"IRONWOOD FABRICATION", "BRIAN KEMP", "3 FOUNDRY ST", "IRONWOOD", "MI49938", "9065550112", "",
     8840.00f, 9560.00f, 3500, 1100.00f, "NET-30", "C", "MKL", "N", "113026", "0810", "SHOP"},
    {"JOHNSON FAMILY FARMS", "ERIC JOHNSON", "8800 BASELINE RD", "CHARLOTTE", "MI48813",
     "5175550169", "", 4470.00f, 5010.00f, 2000, 88.15f, "NET-30", "A", "TDS", "N", "101926",
     "0615", "FARM"},
    {"KEYSTONE PLUMBING SUPPLY", "LOU RINALDI", "415 BROADWAY", "GARY", "IN46402", "2195550147",
     "lou@keystone.example", 17760.00f, 18320.00f, 6000, 0, "NET-30", "D", "JRB", "Y", "121926",
     "0901", "RESALE"},
    {"LIBERTY BOATWORKS", "ADA MARSH", "2 BOATYARD LN", "ST CLAIR SHORES", "MI48080", "5865550130",
     "ada@libertyboat.example", 6390.00f, 5870.00f, 2500, 0, "NET-15", "C", "MKL", "N", "091026",
     "0513", "MARINE"},
    {"METRO FLEET SERVICE", "RAY OKAFOR", "12500 E 9 MILE RD", "WARREN", "MI48089", "5865550196",
     "", 21430.00f, 20060.00f, 7000, 2375.30f, "NET-30", "B", "TDS", "N", "122126", "0305",
     "FLEET"},
    {"NORTHERN LUMBER YARD", "GUS LARSON", "600 N MAIN ST", "CADILLAC", "MI49601", "2315550107", "",
     14650.00f, 13220.00f, 5000, 0, "NET-30", "C", "JRB", "Y", "120826", "0291", "BUILD"},
};

}  // namespace

// Fills in the settings by field name, chaining calls on what set returns. Numbers and switches
// are passed as text like everything else. Fields not named here are left untouched by this
// function, so the image passed in decides what they hold.
void set_demo_program_data(ProgramDataImage& pgm) {
  // Both fields spell the same day and must be changed together. It is also the upper limit for
  // the customers' last_sale_date values: the latest one, 122226, falls on this very day, so an
  // earlier business date would leave sales in the future.
  pgm.set("business_date", "12-22-26").set("date_banner", "December 22, 2026");
  // The company's state and zip are written with a blank between them, and its phone numbers with
  // punctuation, unlike the compact forms in the customer table. demo_customer_heading repeats the
  // company name as its own literal, so a new name has to be entered there too.
  pgm.set("company_name", "CORNER SUPPLY CO.")
      .set("company_street", "1450 INDUSTRIAL PKWY")
      .set("company_fax", "(517) 555-0199")
      .set("company_city", "LANSING")
      .set("company_state_zip", "MI 48906")
      .set("company_phone", "(517) 555-0100");
  pgm.set("alternate_company_name", "CORNER SUPPLY WHOLESALE").set("letterhead_switch", "1");
  pgm.set("allow_negative_stock", "N")
      .set("print_company_heading", "Y")
      .set("invoice_form_style", "0")
      .set("period_tracking", "M")
      .set("require_login", "Y")
      .set("print_time_on_invoice", "Y")
      .set("record_card_sales", "Y")
      .set("cash_sales_only", "N")
      .set("card_authorization", "N")
      .set("card_reader_mode", "1");
  pgm.set("label_customer_number", "Y").set("default_label_type", "1").set("top_offset", "0");
  pgm.set("drawer_suffix", "1");
  // Period 12 matches the December business date set above.
  pgm.set("current_period", "12")
      .set("next_order_number", "1001")
      .set("highest_order_number", "1001");
  pgm.set("post_to_journal", "Y");
  pgm.set("tone_frequency", "800").set("primary_colour", "14").set("secondary_colour", "15");
  pgm.set("background_colour", "1");
  // These four fields all name the same device, so whatever is sent through any of them arrives in
  // one place; the label printer is set apart below.
  for (const char* port :
       {"printer_port_1", "printer_port_2", "printer_port_3", "invoice_printer"}) {
    pgm.set(port, "LPT1:");
  }
  // Labels go to their own device, so that on the demo their bytes land in LPT2.PRN and
  // not among the laser printer's.
  pgm.set("label_printer", "LPT2:");
  pgm.set("invoice_copies", "2").set("print_privacy_line", "Y");
  pgm.set("invoice_message_1", "Thank you for your business!")
      .set("invoice_message_2", "Open Mon-Fri 7:30-5:30, Sat 8-12");
  pgm.set("heading_line", "INDUSTRIAL - AUTOMOTIVE - FARM SUPPLIES");
  // Each pair prints as its first text (trailing blanks dropped) and then its second
  // as stored: the second begins with the blanks between them. The fourth pair is
  // printed again after "THANK YOU!" at the right edge of the form, where nothing more
  // fits, so the demo leaves it empty.
  pgm.set("footer_1a", "All returns within 30 days with this invoice.")
      .set("footer_1b", "  Special orders are not returnable.")
      .set("footer_2a", "A 15% restocking fee may apply.")
      .set("footer_2b", "  Past due accounts: 1.5% per month.")
      .set("footer_3a", "Received in good condition by:")
      .set("footer_3b", "  X______________________________")
      .set("footer_4a", "")
      .set("footer_4b", "");
}

// The values of each row follow the member order of DemoEmployee. The initials and the numbers,
// which are held as text, differ from row to row.
std::vector<DemoEmployee> demo_employees() {
  return {
      {"JMD", "JANE M. DOE", "1001"},
      {"RTK", "ROBERT T. KING", "1002"},
      {"ALS", "ANNA L. SMITH", "1003"},
  };
}

// The company name here is a copy of the company_name setting, not derived from it.
std::string demo_customer_heading() {
  return "CORNER SUPPLY CO. CUSTOMERS";
}

// Turns each table row into a full record, in table order. Most fields are copied; fax,
// cancel_back_orders, discount_code, invoice_code and the invoice number depend on the row's
// position, while the tax code and card depend on its contents. No customer number is set here,
// since the place in the returned vector determines it.
std::vector<CustomerRecord> demo_customers() {
  std::vector<CustomerRecord> out;
  // Zero-based row position, which drives the patterns below. The different divisors 2, 3, 4 and 5
  // make the fields vary independently, so the demo shows many combinations.
  int n = 0;
  for (const DemoCustomer& d : kCustomers) {
    // A fresh blank record for every row. Fields not assigned below stay blank or 0, and a card
    // number given to one customer cannot carry over to the next.
    CustomerRecord c = blank_customer();
    // A deleted customer is recognisable here just by the "(DELETED) " at the start of the name.
    // No other field is set to mark it, so the prefix must be copied unchanged.
    c.company_name = d.name;
    c.contact_name = d.contact;
    c.street_address = d.street;
    c.city = d.city;
    c.state_zip = d.state_zip;
    c.ship_name = d.ship_name;
    c.ship_address = d.ship_address;
    c.ship_city = d.ship_city;
    c.ship_state_zip = d.ship_state_zip;
    // The fax below is the phone number with its tenth digit replaced by 9: in row 0, 5175550142
    // becomes 5175550149. Rows 1 and 2 get an empty fax, and row 3 has one again.
    c.phone = d.phone;
    // Every third customer has a fax line next to the phone.
    c.fax = (n % 3 == 0) ? std::string(d.phone).substr(0, 9) + "9" : std::string();
    c.message_line = d.email;
    c.ytd_sales = d.ytd_sales;
    c.last_year_sales = d.last_year_sales;
    c.credit_limit = d.credit_limit;
    // Money owed by the customer is a negative balance: 1250.00 owed is stored as -1250.00.
    c.account_balance = -d.owed;
    c.terms = d.terms;
    c.start_date = d.start_date;
    c.resale = d.resale;
    // "Y" for rows 1, 5, 9 and so on.
    c.cancel_back_orders = (n % 4 == 1) ? "Y" : "N";
    // "1" for rows 2, 7, 12 and so on; the others are left empty.
    c.discount_code = (n % 5 == 2) ? "1" : "";
    c.price_level = d.price_level;
    c.salesperson = d.salesperson;
    // Resale customers are exempt and the others get code 6. The std::string is needed because
    // comparing the bare pointer with "Y" would compare addresses, not characters.
    c.tax_code = std::string(d.resale) == "Y" ? "EXMPT" : "6";
    c.filter_code = d.filter_code;
    c.last_sale_date = d.last_sale_date;
    c.invoice_code = (n % 2 == 0) ? "A" : "B";
    // Numbers rise by 7 per row, so they are distinct: row 0 gets 4000, row 3 gets 4021 and the
    // last row, 39, gets 4273. An empty sale date gives 0, but its row still counts, leaving a gap
    // in the series. The sum is an int, so the cast states the narrowing to 16 bits; the largest
    // value is far below the limit of 32767.
    c.last_invoice_number = static_cast<int16_t>(d.last_sale_date[0] ? 4000 + n * 7 : 0);
    // The big accounts keep a card on file.
    if (d.ytd_sales > 20000) {
      // The limit is exclusive and looks at this year's sales alone: EASTSIDE AUTO PARTS with
      // 44210.30 gets a card, QUALITY FASTENERS with 19840.00 does not. All these customers share
      // one widely used test number.
      c.card_number = "4111111111111111";
      c.card_expiry = "0829";
    }
    out.push_back(c);
    // Has to advance once for every row, after its last use. A row skipped without it would shift
    // the patterns and invoice numbers of those that follow.
    ++n;
  }
  return out;
}

// Each row carries its own leading number, so the list may have gaps: 16 is followed by 19. The
// position in the vector therefore says nothing about that number, and a lookup must compare the
// first value. The account numbers are text.
std::vector<DemoAccount> demo_accounts() {
  return {
      {16, "1100", "ACCOUNTS RECEIVABLE"}, {19, "4300", "FREIGHT INCOME"},
      {20, "4200", "LABOR INCOME"},        {21, "2300", "SALES TAX PAYABLE"},
      {22, "4250", "SUBLET LABOR INCOME"}, {23, "4000", "SALES - TAXABLE"},
      {24, "4010", "SALES - RESALE"},      {25, "5000", "COST OF GOODS SOLD"},
      {26, "1300", "INVENTORY"},           {27, "4020", "SALES - OUT OF STATE"},
  };
}

// Builds the whole file as one string from adjacent literals, with no header row. Each row must
// end in its own \r\n, or it would run into the next one. Rows are sorted by country name, not by
// code, which is why DE follows FR. Korea's name is quoted because it contains a comma; unquoted,
// the row would split into seven fields instead of six.
std::string demo_country_file() {
  // Code, name, express, expedite west, expedite east, surcharge mark ("1": possible).
  return "AR,ARGENTINA,3-5 DAYS,5-7 DAYS,6 DY,1\r\n"
         "AU,AUSTRALIA,3-4 DAYS,4-6 DAYS,5 DY,0\r\n"
         "AT,AUSTRIA,2-3 DAYS,3-5 DAYS,4 DY,0\r\n"
         "BE,BELGIUM,2-3 DAYS,3-5 DAYS,3 DY,0\r\n"
         "BR,BRAZIL,3-5 DAYS,5-7 DAYS,6 DY,1\r\n"
         "CA,CANADA,1-2 DAYS,2-3 DAYS,2 DY,0\r\n"
         "CL,CHILE,3-5 DAYS,5-7 DAYS,6 DY,1\r\n"
         "CN,CHINA,3-4 DAYS,4-6 DAYS,5 DY,0\r\n"
         "CO,COLOMBIA,3-5 DAYS,5-7 DAYS,6 DY,1\r\n"
         "CR,COSTA RICA,2-4 DAYS,4-6 DAYS,5 DY,1\r\n"
         "DK,DENMARK,2-3 DAYS,3-5 DAYS,4 DY,0\r\n"
         "DO,DOMINICAN REPUBLIC,2-4 DAYS,4-6 DAYS,4 DY,1\r\n"
         "EG,EGYPT,3-5 DAYS,5-8 DAYS,6 DY,1\r\n"
         "FI,FINLAND,2-3 DAYS,3-5 DAYS,4 DY,0\r\n"
         "FR,FRANCE,2-3 DAYS,3-5 DAYS,3 DY,0\r\n"
         "DE,GERMANY,2-3 DAYS,3-5 DAYS,3 DY,0\r\n"
         "GR,GREECE,2-4 DAYS,4-6 DAYS,5 DY,0\r\n"
         "GT,GUATEMALA,2-4 DAYS,4-6 DAYS,5 DY,1\r\n"
         "HK,HONG KONG,2-3 DAYS,3-5 DAYS,4 DY,0\r\n"
         "IN,INDIA,3-5 DAYS,5-7 DAYS,6 DY,1\r\n"
         "IE,IRELAND,2-3 DAYS,3-5 DAYS,3 DY,0\r\n"
         "IL,ISRAEL,2-4 DAYS,4-6 DAYS,5 DY,0\r\n"
         "IT,ITALY,2-3 DAYS,3-5 DAYS,4 DY,0\r\n"
         "JM,JAMAICA,2-4 DAYS,4-6 DAYS,4 DY,1\r\n"
         "JP,JAPAN,2-3 DAYS,3-5 DAYS,4 DY,0\r\n"
         "KR,\"KOREA, REPUBLIC OF\",2-3 DAYS,3-5 DAYS,4 DY,0\r\n"
         "MX,MEXICO,1-3 DAYS,3-5 DAYS,3 DY,0\r\n"
         "NL,NETHERLANDS,2-3 DAYS,3-5 DAYS,3 DY,0\r\n"
         "NZ,NEW ZEALAND,3-4 DAYS,4-6 DAYS,6 DY,0\r\n"
         "NO,NORWAY,2-3 DAYS,3-5 DAYS,4 DY,0\r\n"
         "PA,PANAMA,2-4 DAYS,4-6 DAYS,5 DY,1\r\n"
         "PE,PERU,3-5 DAYS,5-7 DAYS,6 DY,1\r\n"
         "PH,PHILIPPINES,3-4 DAYS,4-6 DAYS,5 DY,1\r\n"
         "PT,PORTUGAL,2-3 DAYS,3-5 DAYS,4 DY,0\r\n"
         "SA,SAUDI ARABIA,3-4 DAYS,4-6 DAYS,5 DY,1\r\n"
         "SG,SINGAPORE,2-3 DAYS,3-5 DAYS,4 DY,0\r\n"
         "ES,SPAIN,2-3 DAYS,3-5 DAYS,4 DY,0\r\n"
         "SE,SWEDEN,2-3 DAYS,3-5 DAYS,4 DY,0\r\n"
         "CH,SWITZERLAND,2-3 DAYS,3-5 DAYS,4 DY,0\r\n"
         "AE,UNITED ARAB EMIRATES (DUBAI),3-4 DAYS,4-6 DAYS,5 DY,1\r\n"
         "GB,UNITED KINGDOM,2-3 DAYS,3-5 DAYS,3 DY,0\r\n";
}

// One string of CSV rows without a header, in rising order of area code. The city list is a single
// quoted field, since its commas would otherwise start new fields. The 216 row is spread over two
// literals: the first ends in a blank and has no \r\n, so both halves form one row. Every area
// code in the demo customers' phone numbers has a row here that names the customer's city, for
// example 847 with Elgin; a new customer from elsewhere needs a matching entry to keep that true.
std::string demo_area_code_file() {
  // Area code, state, time zone (both read and ignored), and the cities served.
  return "201,NJ,E,\"Jersey City, Hackensack, Bayonne\"\r\n"
         "212,NY,E,\"New York City (Manhattan)\"\r\n"
         "216,OH,E,\"Cleveland, Lakewood, Parma, Euclid, Cleveland Heights, Shaker Heights, "
         "Garfield Heights, Maple Heights\"\r\n"
         "219,IN,C,\"Gary, Hammond, Merrillville, Valparaiso\"\r\n"
         "231,MI,E,\"Muskegon, Traverse City, Cadillac, Ludington\"\r\n"
         "248,MI,E,\"Troy, Southfield, Pontiac, Novi\"\r\n"
         "260,IN,E,\"Fort Wayne, Auburn, Huntington\"\r\n"
         "269,MI,E,\"Kalamazoo, Battle Creek, Benton Harbor\"\r\n"
         "313,MI,E,\"Detroit, Dearborn, Grosse Pointe\"\r\n"
         "317,IN,E,\"Indianapolis, Carmel, Greenwood\"\r\n"
         "330,OH,E,\"Akron, Canton, Youngstown\"\r\n"
         "414,WI,C,\"Milwaukee, Wauwatosa, West Allis\"\r\n"
         "419,OH,E,\"Toledo, Sandusky, Lima, Bryan\"\r\n"
         "440,OH,E,\"Lorain, Elyria, Mentor\"\r\n"
         "517,MI,E,\"Lansing, East Lansing, Jackson, Okemos, Mason, Holt, Charlotte, Howell\"\r\n"
         "586,MI,E,\"Warren, Sterling Heights, St Clair Shores\"\r\n"
         "608,WI,C,\"Madison, La Crosse, Janesville\"\r\n"
         "614,OH,E,\"Columbus, Dublin, Westerville\"\r\n"
         "616,MI,E,\"Grand Rapids, Holland, Wyoming\"\r\n"
         "630,IL,C,\"Aurora, Naperville, Wheaton\"\r\n"
         "708,IL,C,\"Cicero, Oak Lawn, Orland Park\"\r\n"
         "734,MI,E,\"Ann Arbor, Ypsilanti, Monroe\"\r\n"
         "765,IN,E,\"Lafayette, Muncie, Frankfort\"\r\n"
         "773,IL,C,\"Chicago (outside the Loop)\"\r\n"
         "810,MI,E,\"Flint, Port Huron, Lapeer\"\r\n"
         "847,IL,C,\"Elgin, Evanston, Schaumburg\"\r\n"
         "906,MI,E,\"Marquette, Ironwood, Sault Ste Marie\"\r\n"
         "920,WI,C,\"Green Bay, Appleton, Oshkosh\"\r\n"
         "989,MI,E,\"Saginaw, Midland, St Johns, Bay City\"\r\n";
}

}  // namespace till::tilldata
