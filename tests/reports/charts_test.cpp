// The fixed charts and the country line of the surcharge chart.
#include <gtest/gtest.h>

#include "reports/charts.h"

namespace till::reports {
namespace {

std::string b(int n) { return std::string(static_cast<size_t>(n), ' '); }

TEST(Charts, StateChartColumns) {
  const auto states = state_chart();
  ASSERT_EQ(states.size(), 52u);
  int first = 0, second = 0, third = 0;
  for (const ChartEntry& e : states) {
    EXPECT_EQ(e.abbreviation.size(), 2u);
    (e.col == 1 ? first : e.col == 33 ? second : third) += 1;
  }
  EXPECT_EQ(first, 19);
  EXPECT_EQ(second, 19);
  EXPECT_EQ(third, 14);
  EXPECT_EQ(states[13].text, " Illinois              (E)");
  EXPECT_EQ(province_chart().size(), 13u);
  EXPECT_EQ(province_chart()[11].abbreviation, "SK ");
}

TEST(Charts, CountryLine) {
  // Name 20, express 12, west 14, east 5, then three blanks and the surcharge (19).
  EXPECT_EQ(country_fields({"DE", "GERMANY", "3-5 DAYS", "7 DAYS", "6 DY", "1"}),
            "GERMANY" + b(13) + " 3-5 DAYS" + b(4) + " 7 DAYS" + b(8) + " 6 DY " + "   Possible Surcharge ");
  EXPECT_EQ(country_fields({"XX", "A COUNTRY NAME OF 25 CHAR", "", "", "", "0"}),
            "A COUNTRY NAME OF 25" + b(1 + 12 + 1 + 14 + 1 + 5 + 3) + "0" + b(18));
}

}  // namespace
}  // namespace till::reports
