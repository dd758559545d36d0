// Number-to-text forms against the reference table and hand-made cases for the ranges
// the table leaves out; VAL on the texts the programs meet.
#include "basic/numtext.h"

#include <gtest/gtest.h>

#include <cfloat>

#include "platform/error.h"
#include "tsv.h"

namespace till {
namespace {

// "1/3" and "2/3" in the table are divisions in the value's own precision.
template <typename T>
T parse_value(const std::string& s) {
  const size_t slash = s.find('/');
  if (slash != std::string::npos) {
    // Both sides are cast to T before dividing, so for float "1/3" is 1.0f / 3.0f, a quotient in
    // single precision and not a double third.
    return static_cast<T>(std::stod(s.substr(0, slash))) / static_cast<T>(std::stod(s.substr(slash + 1)));
  }
  // stof rounds the text straight to single; going through a double could round twice.
  if constexpr (std::is_same_v<T, float>) return std::stof(s);
  return std::stod(s);
}

TEST(StrForm, ReferenceTable) {
  const auto rows = testing::read_tsv("str.tsv");
  // Without a minimum row count, an empty or cut-off table would pass with nothing compared.
  ASSERT_GE(rows.size(), 30u);
  for (const auto& r : rows) {
    ASSERT_EQ(r.size(), 3u);
    // The quotes keep the leading sign blank visible in the table. The field must hold at least
    // the two quotes, since size() - 2 is unsigned and would wrap.
    const std::string expected = r[2].substr(1, r[2].size() - 2);  // without the quotes
    const std::string got = r[0] == "S" ? str_single(parse_value<float>(r[1])) : str_double(parse_value<double>(r[1]));
    EXPECT_EQ(got, expected) << r[0] << " " << r[1];
  }
}

TEST(StrForm, SmallValuesAndExponents) {
  struct Single {
    float v;
    const char* text;
  };
  // A blank stands where a minus would go. Below .01 the form changes to an exponent, even for the
  // few digits of .00999.
  const Single singles[] = {
      {0.01f, " .01"},  // 0.00999999977... rounds to seven digits as .01
      {0.0123456f, " .0123456"},
      {-0.05f, "-.05"},
      {0.001f, " 1E-03"},
      {0.00999f, " 9.99E-03"},
      {-1.5e-5f, "-1.5E-05"},
      {FLT_MAX, " 3.402823E+38"},
      {9999999.5f, " 1E+07"},  // rounding carries into an eighth digit
      {-0.0f, " 0"},
  };
  for (const Single& c : singles) EXPECT_EQ(str_single(c.v), c.text) << c.v;

  struct Double {
    double v;
    const char* text;
  };
  const Double doubles[] = {
      {0.001, " 1D-03"},
      {-2.5e-10, "-2.5D-10"},
      {1e100, " 1D+100"},
      {0.01, " .01"},
      {-1234.5, "-1234.5"},
  };
  for (const Double& c : doubles) EXPECT_EQ(str_double(c.v), c.text) << c.v;

  // The print form is the same text with one blank after it.
  EXPECT_EQ(print_form_single(12.5f), " 12.5 ");
  EXPECT_EQ(print_form_single(-2.0f), "-2 ");
  EXPECT_EQ(print_form_double(1e16), " 1D+16 ");
}

TEST(Val, LeadingNumberOfTheText) {
  struct Case {
    const char* text;
    double value;
  };
  // Reading stops at the first character that cannot continue the number: "12-05-24" gives 12, and
  // "1E+" gives 1 because an exponent without digits is dropped. Values too small for a double
  // become 0 without an error.
  const Case cases[] = {
      {" 12.5", 12.5}, {"-.75", -0.75}, {"+7x", 7},      {"\t 3", 3},       {"1E3", 1000},
      {"1.5d2", 150},  {"2e-2", 0.02},  {"1E", 1},       {"1E+", 1},        {"5.", 5},
      {".5", 0.5},     {"12-05-24", 12}, {"0216", 216},  {"1,000", 1},      {"1.2.3", 1.2},
      {"", 0},         {"abc", 0},      {".", 0},        {"-", 0},          {"E5", 0},
      {"1E-999", 0},   {"1e-99999999999999999999", 0},  {"1.7976931348623157E308", DBL_MAX},
  };
  for (const Case& c : cases) EXPECT_EQ(val(c.text), c.value) << '"' << c.text << '"';
}

TEST(Val, BeyondTheRangeOfADoubleIsOverflow) {
  // The last text is 1E309 once its leading zeros are counted, still past DBL_MAX.
  for (const char* text : {"1E999", "-1E999", "1D400", "1e99999999999999999999", "0.000001E315"}) {
    try {
      val(text);
      ADD_FAILURE() << text << " gave no error";
    } catch (const BasicError& e) {
      EXPECT_EQ(e.code(), err::kOverflow) << text;
    }
  }
  // A zero mantissa stays zero whatever the exponent, so this is no overflow.
  EXPECT_EQ(val("0E999"), 0);
}

TEST(ExactDecimal, RoundsFromTheBinaryValue) {
  // The single 2.675 is 2.6749999523162841796875.
  const DecimalDigits d = exact_decimal(2.675f);
  EXPECT_EQ(d.digits, "26749999523162841796875");
  // The digits read as a fraction times ten to the exponent: 0.26749... x 10^1.
  EXPECT_EQ(d.exponent, 1);
  EXPECT_EQ(round_digits(d, 3).digits, "267");
  EXPECT_EQ(round_digits(exact_decimal(0.5), 0).digits, "1");  // .5 to whole units: 1
  EXPECT_EQ(round_digits(exact_decimal(0.5), 0).exponent, 1);
  // 99.96 cut to three digits carries 999 into 1000; the trailing zeros go, leaving 0.1 x 10^3 =
  // 100.
  const DecimalDigits nines = round_digits(exact_decimal(99.96), 3);
  EXPECT_EQ(nines.digits, "1");
  EXPECT_EQ(nines.exponent, 3);
  // 0.004 is 0.4 x 10^-2, so a count of -1 rounds to tenths; zero is left, shown as no digits.
  EXPECT_TRUE(round_digits(exact_decimal(0.004), -1).digits.empty());
}

}  // namespace
}  // namespace till
