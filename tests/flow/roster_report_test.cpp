// Customer reports run headless end to end: the answers of the options dialog, the
// selection in each order, the screen pause and the printed report byte for byte.
#include <gtest/gtest.h>

#include "flow/roster_harness.h"

namespace till::roster_flow {
namespace {

std::string b(int n) { return std::string(static_cast<size_t>(n), ' '); }

const std::string kCp = "\x1b(s17.5H";
const std::string kPageEnd = "\x1b(s10H\n\f";

// The dump at the closing "* * *  Escape  * * * " of a screen report.
const Dump* run_end_dump(const RunResult& r) {
  for (const Dump& d : r.log)
    if (d.row(25).find("* * *  Escape  * * *") != std::string::npos) return &d;
  return nullptr;
}

std::vector<int> screen_report(RosterData& data, const ReportKeys& k) {
  const RunResult r = data.roster(k.keys() + "{Esc}{Esc}");
  EXPECT_EQ(r.next_program, "PATRONS") << r.err;
  const Dump* end = run_end_dump(r);
  if (!end) {
    ADD_FAILURE() << "no run end: " << r.screen.row(25);
    return {};
  }
  return listed_numbers(*end, 5, 23);
}

class RosterReport : public ::testing::Test {
 protected:
  void SetUp() override {
    data.settings({});
    data.caller("NONE");
  }
  RosterData data;
};

TEST_F(RosterReport, EnterEverywhereGivesTheDefaults) {
  std::vector<CustomerRecord> list = {customer("ZETA SUPPLY"), customer("(DELETED) OLD CO"),
                                      customer("ALPHA PARTS"), customer("MIDWAY GARAGE")};
  list[2].price_level = "D";
  list[2].salesperson = "QQ ";
  list[3].message_line = "";
  data.customers(list);
  const RunResult r = data.roster(ReportKeys{}.keys() + "{Esc}{Esc}");
  EXPECT_EQ(r.next_program, "PATRONS");
  EXPECT_EQ(r.state.caller_id, "DUM");
  // A screen report prints nothing; leaving resets the printer all the same.
  EXPECT_EQ(data.printer(), "\x1b" "E");

  // The last question on screen, with every earlier answer shown at its place.
  const Dump* asked = nullptr;
  for (const Dump& d : r.log)
    if (d.cursor == "cursor 23,29 visible") asked = &d;
  ASSERT_NE(asked, nullptr);
  EXPECT_EQ(asked->cells(5, 25, 25), "N");
  EXPECT_EQ(asked->cells(7, 25, 25), "N");
  EXPECT_EQ(asked->cells(9, 25, 25), "A");
  EXPECT_EQ(asked->cells(13, 28, 63), "Enter STARTING Alpha Letters or All ");
  EXPECT_EQ(asked->cells(15, 23, 23), "N");
  EXPECT_EQ(asked->cells(16, 25, 68), "Substitute Phone & Email for Address (Y/N) N");
  EXPECT_EQ(asked->cells(17, 18, 23), " 1001 ");
  EXPECT_EQ(asked->cells(18, 18, 23), " 1005 ");
  EXPECT_EQ(asked->cells(23, 29, 47), "S Printer or Screen");

  // Alphabetic order, every level and salesperson, deleted names left out, the address
  // layout.
  const Dump* end = run_end_dump(r);
  ASSERT_NE(end, nullptr);
  EXPECT_EQ(end->row(4), " CUST COMPANY-NAME          ADDRESS                CITY       STATE   ZIP-CODE  ");
  EXPECT_EQ(listed_numbers(*end, 5, 23), (std::vector<int>{1003, 1004, 1001}));
  EXPECT_EQ(end->row(5), " 1003 ALPHA PARTS" + b(11) + "100 MAIN ST" + b(12) + "LANSING" + b(7) +
                             "MI   48906" + b(5));
}

TEST_F(RosterReport, PrintedReportBreaksAfter53AndCounts) {
  std::vector<CustomerRecord> list;
  for (int i = 1; i <= 60; ++i) {
    const std::string n = (i < 10 ? "0" : "") + std::to_string(i);
    list.push_back(customer("CUSTOMER " + n));
  }
  data.customers(list);
  ReportKeys k;
  k.order = "N";
  k.output = "P{Enter}";
  const RunResult r = data.roster(k.keys() + "{Esc}{Esc}");
  EXPECT_EQ(r.next_program, "PATRONS");

  const std::string rule(135, '=');
  const std::string setup =
      "\x1b" "E\x1b(8U\r\n\x1b&l2A\x1b&l0L\x1b(s6T\x1b(s3B\x1b(s17.5H\x1b&l2E\x1b&a5L\x1b&l2E";
  // Heading text 32 wide, the name at column 66 - 13; the title tabs to 38 and 104.
  const std::string heading = kCp + rule + "\r\n" + "CUSTOMER LIST" + b(19) + b(20) +
                              "\x1b(s8HTEST PARTS CO" + kCp + "\r\n" + "CUSTOMER REPORT (Numerically)" +
                              b(8) + b(66) + "2:05pm    " + "  MARCH 15, 2024  " + "\r\n" + rule + "\r\n";
  const std::string columns = kCp + " CUST COMPANY-NAME" + b(19) + "CONTACT   " + b(20) + "ADDRESS   " +
                              b(20) + "CITY               STATE  ZIP-CODE\r\n";
  auto line = [&](int i) {
    const std::string n = (i < 10 ? "0" : "") + std::to_string(i);
    return kCp + " " + std::to_string(1000 + i) + " CUSTOMER " + n + b(19) + " JOHN SMITH" + b(19) +
           " 100 MAIN ST" + b(18) + " LANSING" + b(14) + " MI " + " 48906" + b(5) + "\r\n";
  };
  std::string expected = setup + heading + columns;
  for (int i = 1; i <= 53; ++i) expected += line(i);
  expected += "\r\n" + b(62) + "Pg - 1 \r\n" + kPageEnd + columns;
  for (int i = 54; i <= 60; ++i) expected += line(i);
  // Page 2 holds 7 + 7 lines: 49 line feeds bring the count line down to 63.
  expected += "\r\nNumber of Customers 60 \r\n" + std::string(49, '\n') + "\r\n" + b(62) + "Pg - 2 \r\n" +
              kPageEnd + "\x1b" "E";
  EXPECT_EQ(data.printer(), expected);

  // The completion message waits for Esc on row 25.
  EXPECT_TRUE(any_dump(r, [](const Dump& d) {
    return d.cells(25, 25, 57) == " Printing Complete! Press Escape ";
  }));
}

// In number order a full page is closed at once unless its last customer is the last
// record of the file, whatever follows; when that customer is the record before the
// last, the next page gets no column heading.
TEST_F(RosterReport, NumericPageBreakGoesByTheRecordNumber) {
  const std::string rule(135, '=');
  const std::string setup =
      "\x1b" "E\x1b(8U\r\n\x1b&l2A\x1b&l0L\x1b(s6T\x1b(s3B\x1b(s17.5H\x1b&l2E\x1b&a5L\x1b&l2E";
  const std::string heading = kCp + rule + "\r\n" + "CUSTOMER LIST" + b(19) + b(20) +
                              "\x1b(s8HTEST PARTS CO" + kCp + "\r\n" + "CUSTOMER REPORT (Numerically)" +
                              b(8) + b(66) + "2:05pm    " + "  MARCH 15, 2024  " + "\r\n" + rule + "\r\n";
  const std::string columns = kCp + " CUST COMPANY-NAME" + b(19) + "CONTACT   " + b(20) + "ADDRESS   " +
                              b(20) + "CITY               STATE  ZIP-CODE\r\n";
  auto line = [&](int i) {
    const std::string n = (i < 10 ? "0" : "") + std::to_string(i);
    return kCp + " " + std::to_string(1000 + i) + " CUSTOMER " + n + b(19) + " JOHN SMITH" + b(19) +
           " 100 MAIN ST" + b(18) + " LANSING" + b(14) + " MI " + " 48906" + b(5) + "\r\n";
  };
  auto page_number = [&](int page) {
    return "\r\n" + b(62) + "Pg - " + std::to_string(page) + " \r\n" + kPageEnd;
  };
  auto run = [&](int customers, int salespeople_js) {
    std::vector<CustomerRecord> list;
    for (int i = 1; i <= customers; ++i) {
      const std::string n = (i < 10 ? "0" : "") + std::to_string(i);
      list.push_back(customer("CUSTOMER " + n));
      if (i > salespeople_js) list.back().salesperson = "XX ";
    }
    data.customers(list);
    ReportKeys k;
    k.order = "N";
    k.sales_code = "JS {Enter}";
    k.output = "P{Enter}";
    EXPECT_EQ(data.roster(k.keys() + "{Esc}{Esc}").next_program, "PATRONS");
    return data.printer();
  };
  std::string page1 = setup + heading + columns;
  for (int i = 1; i <= 53; ++i) page1 += line(i);

  // 60 customers, the last 7 of another salesperson: page 1 is closed after customer
  // 1053 and the count stands alone on page 2 (line count 7, fed down to 63).
  EXPECT_EQ(run(60, 53), page1 + page_number(1) + columns + "\r\nNumber of Customers 53 \r\n" +
                             std::string(56, '\n') + "\r\n" + page_number(2).substr(2) + "\x1b" "E");
  // 54 customers: 1053 is the record before the last, so page 2 starts without the
  // column heading and holds 1054 alone.
  EXPECT_EQ(run(54, 54), page1 + page_number(1) + line(54) + "\r\nNumber of Customers 54 \r\n" +
                             std::string(55, '\n') + "\r\n" + page_number(2).substr(2) + "\x1b" "E");
}

TEST_F(RosterReport, CompleteLayoutNinePerPage) {
  std::vector<CustomerRecord> list;
  for (int i = 1; i <= 10; ++i) list.push_back(customer("CUSTOMER " + std::to_string(i)));
  data.customers(list);
  ReportKeys k;
  k.layout = "C";
  k.order = "N";
  k.output = "3";  // copies; the complete layout always prints
  data.roster(k.keys() + "{Esc}{Esc}");
  const std::string out = data.printer();
  EXPECT_NE(out.find("\x1b&l2E\x1b&l3X"), std::string::npos);
  const size_t first_end = out.find("Pg - 1 \r\n" + kPageEnd);
  ASSERT_NE(first_end, std::string::npos);
  // Nine blocks of six lines on page 1; page 2 starts with the page and plain headings.
  const std::string page2 = out.substr(first_end + 9 + kPageEnd.size());
  EXPECT_EQ(page2.substr(0, kCp.size() + 135), kCp + std::string(135, '='));
  EXPECT_NE(page2.find(kCp + " CUST COMPANY-NAME"), std::string::npos);
  EXPECT_NE(page2.find(" 1010 CUSTOMER 10"), std::string::npos);
  EXPECT_GT(out.find(" 1010 CUSTOMER 10"), first_end);
  EXPECT_NE(out.find("Message Line:"), std::string::npos);
  EXPECT_NE(out.find("\r\nNumber of Customers 10 \r\n"), std::string::npos);
}

TEST_F(RosterReport, MinimumWithEachPeriod) {
  // Year-to-date and last-year sales of customers 1001 ... 1009.
  const std::pair<float, float> sales[] = {{0, 0},   {-5, 5},       {0, 100},      {100, 0}, {250, 0},
                                           {0, 250}, {249.99f, 0}, {0, 249.99f}, {125, 125}};
  std::vector<CustomerRecord> list;
  for (const auto& [ytd, last] : sales) {
    CustomerRecord c = customer("CUSTOMER");
    c.ytd_sales = ytd;
    c.last_year_sales = last;
    list.push_back(c);
  }
  data.customers(list);
  struct Case {
    std::string minimum;
    std::vector<int> listed;
  };
  const Case cases[] = {
      {"0{Enter}T", {1001, 1003, 1006, 1008}},
      {"0{Enter}L", {1001, 1004, 1005, 1007}},
      {"0{Enter}B", {1001, 1002}},
      {"0{Enter}{Enter}", {1001, 1002}},
      {"250{Enter}T", {1005}},
      {"250{Enter}L", {1006}},
      {"250{Enter}B", {1005, 1006, 1009}},
  };
  for (const Case& c : cases) {
    ReportKeys k;
    k.minimum = c.minimum;
    k.order = "N";
    EXPECT_EQ(screen_report(data, k), c.listed) << c.minimum;
  }
}

TEST_F(RosterReport, SalesCodeCreditAndDeleted) {
  std::vector<CustomerRecord> list = {customer("ONE"), customer("(DELETED) TWO"), customer("THREE"),
                                      customer("(DELETED) FOUR")};
  list[0].salesperson = "AB ";
  list[2].salesperson = "ABC";
  // Owes 200 with limits 210 (within 10%) and 220.
  list[0].account_balance = -200;
  list[0].credit_limit = 210;
  list[2].account_balance = -200;
  list[2].credit_limit = 220;
  data.customers(list);

  ReportKeys k;
  k.order = "N";
  k.sales_code = "AB{Enter}";
  EXPECT_EQ(screen_report(data, k), std::vector<int>{});
  k.sales_code = "AB {Enter}";
  EXPECT_EQ(screen_report(data, k), std::vector<int>{1001});

  k = ReportKeys{};
  k.order = "N";
  k.credit = "Y";
  EXPECT_EQ(screen_report(data, k), std::vector<int>{1001});
  k.credit = "N";
  EXPECT_EQ(screen_report(data, k), (std::vector<int>{1001, 1002, 1003, 1004}));

  // Deleted layout: number order, no order question, phone and e-mail, deleted only.
  k = ReportKeys{};
  k.layout = "D";
  k.order = "";
  k.phone = "";
  const RunResult r = data.roster(k.keys() + "{Esc}{Esc}");
  const Dump* end = run_end_dump(r);
  ASSERT_NE(end, nullptr);
  EXPECT_EQ(listed_numbers(*end, 4, 23), (std::vector<int>{1002, 1004}));
  EXPECT_EQ(end->cells(5, 1, 50), " 1002 (DELETED) TWO   JOHN SMITH    (517) 555-0100");
}

TEST_F(RosterReport, ZipOrderWithKnownPrefix) {
  data.customers({customer("A", "MI49201"), customer("B", "MI48906"), customer("C", "OH48812"),
                  customer("(DELETED) D", "MI48800"), customer("E", "MI48850")});
  ReportKeys k;
  k.order = "Z488{Enter}";
  EXPECT_EQ(screen_report(data, k), (std::vector<int>{1003, 1005}));
  k.order = "Z{Enter}";
  EXPECT_EQ(screen_report(data, k), (std::vector<int>{1003, 1005, 1002, 1001}));
  // "L" is taken as zip too.
  k.order = "L49{Enter}";
  EXPECT_EQ(screen_report(data, k), std::vector<int>{1001});
}

TEST_F(RosterReport, StartingNumberInAlphabeticOrderFiltersByNumber) {
  data.customers({customer("DELTA"), customer("CHARLIE"), customer("BRAVO"), customer("ALPHA")});
  ReportKeys k;
  k.first = "1002{Enter}";
  k.last = "1003{Enter}";
  // Customers 1002 and 1003, in alphabetic order; the index is read from its start.
  EXPECT_EQ(screen_report(data, k), (std::vector<int>{1003, 1002}));
  k.order = "{Enter}B{Enter}{Enter}";
  k.first = "{Enter}";
  k.last = "{Enter}";
  EXPECT_EQ(screen_report(data, k), (std::vector<int>{1003, 1002, 1001}));
}

// Every order stops at the file's last customer: the ending number the prompt offers is
// the record after it, and an index entry left over for that record lists nothing.
TEST_F(RosterReport, NoOrderListsAPhantomCustomerPastTheFile) {
  data.customers({customer("DELTA"), customer("CHARLIE"), customer("BRAVO")});  // next 5
  auto alpha = data.file_system->open_records((data.dir / "A-CUST.DAT").string(), 32);
  std::array<uint8_t, 32> stale{};
  encode_alphabetic_entry({pad("ZULU", 30), 5}, stale);
  alpha->write(5, stale);
  ReportKeys k;
  k.order = "N";
  k.last = "1004{Enter}";
  EXPECT_EQ(screen_report(data, k), (std::vector<int>{1001, 1002, 1003}));
  k.order = "{Enter}{Enter}";
  k.last = "{Enter}";
  EXPECT_EQ(screen_report(data, k), (std::vector<int>{1003, 1002, 1001}));
  k.order = "N";
  k.output = "P{Enter}";
  data.roster(k.keys() + "{Esc}{Esc}");
  EXPECT_NE(data.printer().find("Number of Customers 3 "), std::string::npos);
}

// A header below 2 is taken as 2: no customer, in any order, and the ending number can be
// answered.
TEST_F(RosterReport, AHeaderBelowTwoHasNoCustomers) {
  for (int next : {0, 1, -3}) {
    SCOPED_TRACE(next);
    data.customers({customer("ALPHA")});
    CustomerFileHeader h;
    h.next_record = next;
    std::array<uint8_t, kCustomerRecordLength> rec{};
    encode_customer_header(h, rec);
    data.file_system->open_records((data.dir / "I-CUST.DAT").string(), kCustomerRecordLength)
        ->write(1, rec);
    for (const char* order : {"N", "{Enter}{Enter}"}) {
      ReportKeys k;
      k.order = order;
      EXPECT_EQ(screen_report(data, k), std::vector<int>{});
    }
  }
}

TEST_F(RosterReport, NameLookUpFillsTheStartingNumber) {
  data.customers({customer("DELTA"), customer("BAKER TWO"), customer("ALPHA A"), customer("BAKER THREE"),
                  customer("CHARLIE"), customer("BAKER ONE")});
  ReportKeys k;
  // "A" at the starting number asks for letters; the first match is shown, then forward
  // twice, back once, and accepted.
  k.first = "ABAKER{Enter}NN{Up}Y";
  const RunResult r = data.roster(k.keys() + "{Esc}{Esc}");
  std::vector<std::string> shown;
  for (const Dump& d : r.log)
    if (d.cells(25, 40, 54) == "is this Correct") shown.push_back(d.cells(21, 2, 12));
  EXPECT_EQ(shown, (std::vector<std::string>{"BAKER ONE  ", "BAKER THREE", "BAKER TWO  ", "BAKER THREE"}));
  EXPECT_TRUE(any_dump(r, [](const Dump& d) { return d.cells(17, 18, 23) == " 1004 "; }));
  // The run starts at the customer found and goes on in alphabetic order, whatever the
  // numbers of the customers after it.
  const Dump* end = run_end_dump(r);
  ASSERT_NE(end, nullptr);
  EXPECT_EQ(listed_numbers(*end, 5, 23), (std::vector<int>{1004, 1002, 1005, 1001}));
  // In number order the customer found is where the numbers start.
  k.order = "N";
  const RunResult by_number = data.roster(k.keys() + "{Esc}{Esc}");
  const Dump* numeric = run_end_dump(by_number);
  ASSERT_NE(numeric, nullptr);
  EXPECT_EQ(listed_numbers(*numeric, 5, 23), (std::vector<int>{1004, 1005, 1006}));

  // Letters on no key: the message, shown again with the letters after a key, until Esc,
  // and the field keeps 1001.
  k.first = "AZZZ{Enter}{Enter}{Esc}";
  const RunResult none = data.roster(k.keys() + "{Esc}{Esc}");
  int messages = 0;
  for (const Dump& d : none.log) {
    if (d.row(25).find("Is Not on File") == std::string::npos) continue;
    ++messages;
    EXPECT_EQ(d.cells(25, 1, 40), b(15) + "ZZZ Is Not on File " + b(6));
  }
  EXPECT_EQ(messages, 2);
  const Dump* all = run_end_dump(none);
  ASSERT_NE(all, nullptr);
  EXPECT_EQ(listed_numbers(*all, 5, 23).size(), 6u);
}

TEST_F(RosterReport, EscAtTheCopiesQuestionSendsTheSetUpAgain) {
  data.customers({customer("ONE")});
  ReportKeys k;
  k.order = "N";
  k.output = "P{Esc}2";
  data.roster(k.keys() + "{Esc}{Esc}");
  const std::string setup =
      "\x1b" "E\x1b(8U\r\n\x1b&l2A\x1b&l0L\x1b(s6T\x1b(s3B\x1b(s17.5H\x1b&l2E\x1b&a5L\x1b&l2E";
  EXPECT_EQ(data.printer().substr(0, 2 * setup.size() + 5), setup + setup + "\x1b&l2X");
}

// An answer changed by stepping back takes back what the earlier answer set: labels
// answered "Y", then the previous-entry key at 1a and "N", is a report, not a label run;
// a state typed, then back to question 2 and "N", filters no state.
TEST_F(RosterReport, AnAnswerChangedByGoingBackTakesBackTheEarlierOne) {
  data.customers({customer("ONE", "MI48906"), customer("TWO", "WI53703")});
  ReportKeys k;
  k.labels = "Y{Up}N";
  k.order = "N";
  RunResult r = data.roster(k.keys() + "{Esc}{Esc}");
  const Dump* end = run_end_dump(r);
  EXPECT_NE(end, nullptr);
  if (end) {
    EXPECT_EQ(listed_numbers(*end, 5, 23), (std::vector<int>{1001, 1002}));
  }
  EXPECT_EQ(data.labels(), "");
  // Question 1 each time it is asked, after 1a too: 1a's default is gone from row 5.
  int asked = 0;
  for (const Dump& d : r.log) {
    if (d.cursor != "cursor 5,25 visible") continue;
    ++asked;
    EXPECT_EQ(d.cells(5, 20, 46), "     N  Print Labels (Y/N) ");
  }
  EXPECT_GE(asked, 2);

  k = ReportKeys{};
  k.state = "YWI{Enter}{Up}N";  // back from the layout question to question 2
  k.order = "N";
  k.output = "P{Enter}";
  r = data.roster(k.keys() + "{Esc}{Esc}");
  EXPECT_NE(data.printer().find(" 1001 ONE"), std::string::npos);
  EXPECT_NE(data.printer().find(" 1002 TWO"), std::string::npos);
  EXPECT_EQ(data.printer().find("State:"), std::string::npos);
}

TEST_F(RosterReport, PreviousEntryKeyGoesBack) {
  data.customers({customer("ONE"), customer("TWO")});
  ReportKeys k;
  // At the price level, back to the layout; "D" there; then the dialog goes on with the
  // deleted layout (no order question, no phone question).
  k.level = "{Up}D{Enter}";
  k.order = "";
  k.phone = "";
  const RunResult r = data.roster(k.keys() + "{Esc}{Esc}");
  const Dump* end = run_end_dump(r);
  ASSERT_NE(end, nullptr);
  EXPECT_EQ(listed_numbers(*end, 4, 23), std::vector<int>{});
  // Esc in the middle of the dialog starts the menu pass again.
  const RunResult again = data.roster("{Enter}{Enter}{Enter}{Esc}{Esc}");
  EXPECT_EQ(again.next_program, "PATRONS");
  EXPECT_EQ(again.log.back().cells(5, 28, 46), "Print Labels (Y/N) ");
}

TEST_F(RosterReport, EscDuringAPrintedRunAbortsIt) {
  data.customers({customer("ONE"), customer("TWO")});
  ReportKeys k;
  k.order = "N";
  k.output = "P{Enter}";
  // The Esc is already waiting when the scan looks at the keyboard before customer 1001.
  const RunResult r = data.roster(k.keys() + "{Esc!}{Esc}");
  EXPECT_EQ(r.next_program, "PATRONS");
  const std::string out = data.printer();
  const std::string tail = "\r\n Aborted Report...\r\n" + kPageEnd + "\x1b" "E";
  ASSERT_GE(out.size(), tail.size());
  EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
  EXPECT_EQ(out.find(" 1001 ONE"), std::string::npos);
  EXPECT_EQ(out.find("Number of Customers"), std::string::npos);
}

TEST_F(RosterReport, EscAtTheScreenPauseStopsTheRun) {
  std::vector<CustomerRecord> list;
  for (int i = 1; i <= 25; ++i) list.push_back(customer("CUSTOMER"));
  data.customers(list);
  ReportKeys k;
  k.order = "N";
  const RunResult r = data.roster(k.keys() + "{Esc}{Esc}");
  EXPECT_EQ(r.next_program, "PATRONS");
  const Dump* pause = nullptr;
  size_t at = 0;
  for (size_t i = 0; i < r.log.size(); ++i)
    if (r.log[i].cells(25, 34, 47) == "Press any key ") pause = &r.log[(at = i)];
  ASSERT_NE(pause, nullptr);
  std::vector<int> first19;
  for (int i = 1001; i <= 1019; ++i) first19.push_back(i);
  EXPECT_EQ(listed_numbers(*pause, 5, 23), first19);
  // The next wait is the menu again: customer 1020 was never shown.
  ASSERT_LT(at + 1, r.log.size());
  EXPECT_EQ(r.log[at + 1].cursor, "cursor 5,25 visible");
  EXPECT_FALSE(any_dump(r, [](const Dump& d) {
    for (int row = 4; row <= 23; ++row)
      if (d.row(row).rfind(" 1020 ", 0) == 0) return true;
    return false;
  }));
}

}  // namespace
}  // namespace till::roster_flow
