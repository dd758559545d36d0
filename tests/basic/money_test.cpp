// The money roundings, with cases where the precision of the steps decides the cent.
#include "basic/money.h"

#include <gtest/gtest.h>

namespace till {
namespace {

TEST(Money, RoundCentsInFloatSteps) {
  struct Case {
    float x, cents;
  };
  const Case cases[] = {
      // 0.285f x 100 = 28.4999996..., which as a float is 28.5: up to .29 (double steps
      // would stay at 28.9999996 and give .28).
      {0.285f, 0.29f},
      // 2.675f x 100 = 267.4999952..., 4.8e-6 below 267.5 and so 267.5 as a float.
      {2.675f, 2.68f},
      {1.005f, 1.01f},
      {19.994f, 19.99f},
      {12.5f, 12.5f},
      // INT goes towards minus infinity: a negative half goes up.
      {-0.285f, -0.28f},
      {-1.234f, -1.23f},
      {0.0f, 0.0f},
  };
  for (const Case& c : cases) EXPECT_EQ(round_cents(c.x), c.cents) << c.x;
}

TEST(Money, DoubleTotalsRoundExactHalvesDown) {
  // The constant just below .5 decides: 2.005 x 100 is 200.5 in double, 0.125 x 100
  // is exactly 12.5; both round down.
  EXPECT_EQ(round_cents_double(2.005), 2.0);
  EXPECT_EQ(round_cents_double(0.125), 0.12);
  EXPECT_EQ(round_cents_double(0.12500002), 0.13);
  EXPECT_EQ(round_cents_double(12.344), 12.34);
  EXPECT_EQ(round_cents_double(-0.126), -0.13);
}

TEST(Money, TaxRoundsUpFromAFractionOfPoint4995) {
  // 1.124996 x 100 = 112.4996: the tax rounds it up, a plain amount does not.
  EXPECT_EQ(round_tax(1.124996f), 1.13f);
  EXPECT_EQ(round_cents(1.124996f), 1.12f);
  EXPECT_EQ(round_tax(1.1249f), 1.12f);
  EXPECT_EQ(round_tax(0.285f), 0.29f);
}

TEST(Money, IntAndHalfEven) {
  EXPECT_EQ(basic_int(2.99), 2);
  EXPECT_EQ(basic_int(-2.5), -3);
  EXPECT_EQ(basic_int(-0.1), -1);
  struct Case {
    double x, r;
  };
  const Case cases[] = {{0.5, 0},  {1.5, 2},   {2.5, 2},    {-2.5, -2},  {-3.5, -4},
                        {2.4999, 2}, {2.5001, 3}, {-1.2, -1}, {32767.5, 32768}};
  for (const Case& c : cases) EXPECT_EQ(round_half_even(c.x), c.r) << c.x;
}

}  // namespace
}  // namespace till
