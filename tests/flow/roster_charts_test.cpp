// The reference charts and the area-code look-up, started by their caller identifiers.
#include <gtest/gtest.h>

#include "flow/roster_harness.h"

namespace till::roster_flow {
namespace {

std::string b(int n) { return std::string(static_cast<size_t>(n), ' '); }

class RosterCharts : public ::testing::Test {
 protected:
  void SetUp() {
    data.settings({});
    data.customers({customer("ONE")});
  }
  RosterData data;
};

TEST_F(RosterCharts, StateChartAndEscAfterIt) {
  data.caller("STATE");
  const RunResult r = data.roster("{Esc}");
  EXPECT_EQ(r.next_program, "PATRONS");
  EXPECT_EQ(r.state.caller_id, "DUM");
  // Only the state chart was shown (the last dump is the one at the exit).
  ASSERT_EQ(r.log.size(), 2u);
  const Dump& d = r.log[0];
  EXPECT_EQ(d.row(2), b(29) + "STATE ABBREVIATIONS" + b(32));
  EXPECT_EQ(d.cells(4, 4, 77), "The Country is Divided into East and West Indicated by the Trailing Letter");
  EXPECT_EQ(d.cells(5, 1, 28), "AL Alabama               (E)");
  EXPECT_EQ(d.cells(23, 1, 28), "LA Louisiana             (W)");
  EXPECT_EQ(d.cells(14, 33, 54), "NV Neveda          (W)");
  EXPECT_EQ(d.cells(18, 60, 80), "WY Wyoming        (W)");
  EXPECT_EQ(d.cells(25, 32, 45), "Press Any Key ");
}

TEST_F(RosterCharts, ProvincesThenCountriesPagedBy19) {
  std::string countries;
  for (int i = 1; i <= 40; ++i) {
    const std::string n = (i < 10 ? "0" : "") + std::to_string(i);
    countries += n + ",COUNTRY " + n + ",2 DAYS,\"3, OR 4 DAYS\",4 DY," + (i == 1 ? "1" : "0") + "\r\n";
  }
  // A code wider than its column is cut at the screen edge instead of scrolling the page.
  countries.replace(countries.find("05,"), 3, "005,");
  spit(data.dir / "COUNTRY.DAT", countries);
  data.caller("STATE");
  const RunResult r = data.roster(enters(5));
  EXPECT_EQ(r.next_program, "PATRONS");
  // State chart, provinces, three pages of countries, then the program leaves.
  ASSERT_EQ(r.log.size(), 6u);
  EXPECT_EQ(r.log[1].cells(2, 28, 50), "CANADIAN PROVINCE CHART");
  EXPECT_EQ(r.log[1].cells(5, 5, 14), "AB Alberta");
  EXPECT_EQ(r.log[1].cells(17, 5, 22), "YT Yukon Territory");

  const Dump& first = r.log[2];
  EXPECT_EQ(first.cells(2, 3, 63), "Surcharge is $20.00 or 20-cents per lb., Whichever is Greater");
  EXPECT_EQ(first.cells(4, 1, 16), "CC  COUNTRY     ");
  EXPECT_EQ(first.row(5), "01  COUNTRY 01" + b(10) + " 2 DAYS" + b(6) + " 3, OR 4 DAYS" + b(2) + " 4 DY " +
                              "   Possible Surcharge ");
  EXPECT_EQ(first.row(9), "005  COUNTRY 05" + b(10) + " 2 DAYS" + b(6) + " 3, OR 4 DAYS" + b(2) + " 4 DY " +
                              "   0" + b(17));
  EXPECT_EQ(first.cells(23, 1, 14), "19  COUNTRY 19");
  EXPECT_EQ(first.cells(24, 1, 80), b(80));
  EXPECT_EQ(r.log[3].cells(5, 1, 14), "20  COUNTRY 20");
  EXPECT_EQ(r.log[3].cells(23, 1, 14), "38  COUNTRY 38");
  const Dump& last = r.log[4];
  EXPECT_EQ(last.cells(5, 1, 14), "39  COUNTRY 39");
  EXPECT_EQ(last.cells(6, 1, 14), "40  COUNTRY 40");
  EXPECT_EQ(last.row(6).substr(61), "0" + b(18));
  EXPECT_EQ(last.row(7), b(80));
  EXPECT_EQ(last.cells(25, 32, 45), "Press Any Key ");
}

TEST_F(RosterCharts, AreaCodes) {
  const std::string cities =
      "CLEVELAND, EUCLID, LAKEWOOD, PARMA, SHAKER HEIGHTS, CLEVELAND HEIGHTS, STRONGSVILLE, WESTLAKE, SOLON";
  ASSERT_EQ(cities.size(), 100u);
  spit(data.dir / "AREACODE.TXT", "0216,OH,E,\"" + cities + "\"\r\n517,MI,E,\"LANSING, JACKSON\"\r\n");
  data.caller("553");
  const RunResult r = data.roster("216{Enter}{Enter}21{Enter}999{Enter}{Enter}{Esc}");
  EXPECT_EQ(r.next_program, "PATRONS");
  EXPECT_EQ(r.state.caller_id, "DUM");
  // Every key of a field is a wait of its own: find the dumps by what they show.
  std::vector<const Dump*> prompts, results;
  for (const Dump& d : r.log) {
    if (d.cursor == "cursor 6,36 visible") prompts.push_back(&d);
    if (d.cells(25, 33, 46) == "Press Any Key ") results.push_back(&d);
  }
  // The prompt for 216, for 21, asked again after 21, before Esc, and at the exit.
  ASSERT_EQ(prompts.size(), 5u);
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(prompts[0]->cells(2, 34, 43), "AREA CODES");
  EXPECT_EQ(prompts[0]->cells(6, 5, 35), "Enter AREA-CODE or ◄─┘ for All ");
  // 0216 in the file is the code 216: 72 characters on row 8, the other 28 on row 9.
  EXPECT_EQ(results[0]->cells(8, 2, 79), "0216  " + cities.substr(0, 72));
  EXPECT_EQ(results[0]->cells(9, 2, 34), b(5) + cities.substr(72));
  // Two digits: the prompt again, nothing looked up; then 999 is not on file.
  EXPECT_EQ(prompts[2]->row(8), b(80));
  EXPECT_EQ(prompts[2]->row(9), b(80));
  EXPECT_EQ(results[1]->cells(9, 21, 59), "No Cities Available for that Area Code ");
}

}  // namespace
}  // namespace till::roster_flow
