// MBF numbers and record fields against bytes worked out from the formats: exponent
// byte = binary exponent + 128 for a mantissa 0.1mmm, sign in the top bit of the byte
// below it, bytes in file order (lowest mantissa byte first).
#include "basic/mbf.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "basic/fields.h"
#include "platform/error.h"

namespace till {
namespace {

using B4 = std::array<uint8_t, 4>;
using B8 = std::array<uint8_t, 8>;

template <typename F>
int error_code_of(F&& f) {
  try {
    f();
  } catch (const BasicError& e) {
    return e.code();
  }
  return 0;
}

TEST(MbfSingle, KnownBytesBothWays) {
  struct Case {
    float value;
    B4 bytes;
  };
  const Case cases[] = {
      {1.0f, {0x00, 0x00, 0x00, 0x81}},
      {-125.4f, {0xCD, 0xCC, 0xFA, 0x87}},
      {0.0f, {0x00, 0x00, 0x00, 0x00}},
      {10.0f, {0x00, 0x00, 0x20, 0x84}},
      {0.5f, {0x00, 0x00, 0x00, 0x80}},
      {-1.0f, {0x00, 0x00, 0x80, 0x81}},
      {0.1f, {0xCD, 0xCC, 0x4C, 0x7D}},
      // largest single: 2^127 x (1 - 2^-24)
      {std::ldexp(16777215.0f, 103), {0xFF, 0xFF, 0x7F, 0xFF}},
      // smallest normal float, 2^-126 = 0.1 x 2^-125
      {std::ldexp(1.0f, -126), {0x00, 0x00, 0x00, 0x03}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(to_mbf_single(c.value), c.bytes);
    EXPECT_EQ(from_mbf_single(c.bytes.data()), c.value);
  }
}

TEST(MbfSingle, ZeroTinyAndTooLarge) {
  EXPECT_EQ(to_mbf_single(-0.0f), (B4{0, 0, 0, 0}));
  EXPECT_EQ(to_mbf_single(1e-40f), (B4{0, 0, 0, 0}));  // subnormal: no MBF form
  // An exponent byte of 0 is zero whatever the mantissa bytes say.
  const B4 junk{0x12, 0x34, 0xD6, 0x00};
  EXPECT_EQ(from_mbf_single(junk.data()), 0.0f);
  // Exponent byte 2 lies below the normal floats; 2^-127 is still exact as a subnormal.
  const B4 low{0x00, 0x00, 0x00, 0x02};
  EXPECT_EQ(from_mbf_single(low.data()), std::ldexp(1.0f, -127));

  EXPECT_EQ(error_code_of([] { to_mbf_single(std::ldexp(1.0f, 127)); }), err::kOverflow);
  EXPECT_EQ(error_code_of([] { to_mbf_single(std::numeric_limits<float>::max()); }), err::kOverflow);
  EXPECT_EQ(error_code_of([] { to_mbf_single(-std::numeric_limits<float>::infinity()); }), err::kOverflow);
  EXPECT_EQ(error_code_of([] { to_mbf_single(std::numeric_limits<float>::quiet_NaN()); }), err::kOverflow);
}

TEST(MbfSingle, EveryRepresentableFloatComesBackExactly) {
  // A stride through all bit patterns of both signs with a normal exponent below 254.
  for (uint64_t b = 0; b < (uint64_t{1} << 32); b += 9973) {
    const auto bits = static_cast<uint32_t>(b);
    const uint32_t e = (bits >> 23) & 0xFF;
    if (e == 0 || e >= 254) continue;
    const float v = std::bit_cast<float>(bits);
    const B4 m = to_mbf_single(v);
    ASSERT_EQ(std::bit_cast<uint32_t>(from_mbf_single(m.data())), bits) << v;
  }
}

TEST(MbfDouble, KnownBytesBothWays) {
  struct Case {
    double value;
    B8 bytes;
  };
  const Case cases[] = {
      {0.1, {0xD0, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0x4C, 0x7D}},
      {1.0, {0, 0, 0, 0, 0, 0, 0x00, 0x81}},
      {-125.4, {0xD0, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xFA, 0x87}},
      {0.0, {0, 0, 0, 0, 0, 0, 0, 0}},
      {std::ldexp(1.0, -128), {0, 0, 0, 0, 0, 0, 0x00, 0x01}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(to_mbf_double(c.value), c.bytes);
    EXPECT_EQ(from_mbf_double(c.bytes.data()), c.value);
  }
}

TEST(MbfDouble, ReadingRoundsTheThreeExtraBitsToNearestEven) {
  // The 55-bit MBF mantissa: bit 3 is 2^-52 (IEEE's last place), bit 2 half of it.
  struct Case {
    uint8_t low_byte;
    double value;
  };
  const Case cases[] = {
      {0x04, 1.0},                               // exact half, even neighbour below
      {0x0C, 1.0 + std::ldexp(1.0, -51)},        // exact half, odd: up to even
      {0x05, 1.0 + std::ldexp(1.0, -52)},        // above the half
      {0x03, 1.0},                               // below the half
  };
  for (const Case& c : cases) {
    const B8 m{c.low_byte, 0, 0, 0, 0, 0, 0x00, 0x81};
    EXPECT_EQ(from_mbf_double(m.data()), c.value) << int{c.low_byte};
  }
  // All ones round up into the next power of two.
  const B8 ones{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0x81};
  EXPECT_EQ(from_mbf_double(ones.data()), 2.0);
}

TEST(MbfDouble, RangeAndRoundTrip) {
  EXPECT_EQ(to_mbf_double(1e-300), (B8{}));
  EXPECT_EQ(to_mbf_double(std::ldexp(1.0, -129)), (B8{}));
  EXPECT_EQ(to_mbf_double(-0.0), (B8{}));
  EXPECT_EQ(error_code_of([] { to_mbf_double(std::ldexp(1.0, 127)); }), err::kOverflow);
  EXPECT_EQ(error_code_of([] { to_mbf_double(1e300); }), err::kOverflow);
  EXPECT_EQ(error_code_of([] { to_mbf_double(std::numeric_limits<double>::infinity()); }), err::kOverflow);

  const double values[] = {1.0 / 3, -2.0 / 3, 12345678901234567.0, 0.01, -86.75,
                           std::ldexp(1.0, 126) * 1.9999999999999998, std::ldexp(1.0, -128)};
  for (double v : values) {
    const B8 m = to_mbf_double(v);
    EXPECT_EQ(from_mbf_double(m.data()), v) << v;
  }
}

TEST(Fields, IntegersLittleEndianTwosComplement) {
  struct Case {
    int16_t value;
    uint8_t lo, hi;
  };
  const Case cases[] = {{0, 0x00, 0x00}, {300, 0x2C, 0x01}, {-2, 0xFE, 0xFF},
                        {32767, 0xFF, 0x7F}, {-32768, 0x00, 0x80}};
  for (const Case& c : cases) {
    std::vector<uint8_t> rec(6, 0xAA);
    put_int16(rec, 3, c.value);
    EXPECT_EQ(rec, (std::vector<uint8_t>{0xAA, 0xAA, 0xAA, c.lo, c.hi, 0xAA})) << c.value;
    EXPECT_EQ(get_int16(rec, 3), c.value);
  }
}

TEST(Fields, NumbersAtTheirOffsetsOnly) {
  std::vector<uint8_t> rec(14, 0xAA);
  put_single(rec, 1, 10.0f);
  put_double(rec, 5, 0.1);
  EXPECT_EQ(rec, (std::vector<uint8_t>{0xAA, 0x00, 0x00, 0x20, 0x84, 0xD0, 0xCC, 0xCC, 0xCC, 0xCC,
                                       0xCC, 0x4C, 0x7D, 0xAA}));
  EXPECT_EQ(get_single(rec, 1), 10.0f);
  EXPECT_EQ(get_double(rec, 5), 0.1);

  // A number too large leaves the record as it was.
  const auto before = rec;
  EXPECT_EQ(error_code_of([&] { put_single(rec, 1, std::numeric_limits<float>::max()); }), err::kOverflow);
  EXPECT_EQ(rec, before);
}

TEST(Fields, TextsArePaddedOrCutAndReadAsStored) {
  std::vector<uint8_t> rec(10, '*');
  put_text(rec, 1, 4, "ABCDEFG");
  put_text(rec, 6, 3, "X");
  const std::string stored(rec.begin(), rec.end());
  EXPECT_EQ(stored, "*ABCD*X  *");
  EXPECT_EQ(get_text(rec, 6, 3), "X  ");

  EXPECT_EQ(pad("AB", 4), "AB  ");
  EXPECT_EQ(pad("ABCDE", 3), "ABC");
  EXPECT_EQ(rtrim("  a b  "), "  a b");
  EXPECT_EQ(ltrim("  a b  "), "a b  ");
  EXPECT_EQ(rtrim("   "), "");
  EXPECT_EQ(ltrim("   "), "");
}

TEST(Fields, FieldBeyondTheRecordIsRefused) {
  std::vector<uint8_t> rec(8);
  EXPECT_THROW(get_int16(rec, 7), std::out_of_range);
  EXPECT_THROW(put_double(rec, 1, 1.0), std::out_of_range);
  EXPECT_THROW(get_text(rec, 9, 0), std::out_of_range);
  EXPECT_NO_THROW(get_text(rec, 8, 0));
}

}  // namespace
}  // namespace till
