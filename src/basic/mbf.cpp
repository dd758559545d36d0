#include "basic/mbf.h"

#include <bit>
#include <cmath>

#include "platform/error.h"

namespace till {

// MBF keeps the exponent in its own byte with bias 128 and the mantissa as 0.1mmm...;
// IEEE's 1.mmm... with bias 127 (1023 for doubles) is one binary place away, so the
// MBF exponent byte is the IEEE exponent + 2 (single) or - 894 (double). The sign sits
// in the top bit of the byte below the exponent.

std::array<uint8_t, 4> to_mbf_single(float value) {
  const uint32_t bits = std::bit_cast<uint32_t>(value);
  const uint32_t ieee_exp = (bits >> 23) & 0xFF;
  if (ieee_exp == 0xFF) throw BasicError(err::kOverflow, "no MBF form for infinity or NaN");
  // Zero and subnormals: MBF has no subnormal form and no stored amount is that small;
  // they are stored as zero.
  if (ieee_exp == 0) return {0, 0, 0, 0};
  const uint32_t mbf_exp = ieee_exp + 2;
  if (mbf_exp > 0xFF) throw BasicError(err::kOverflow, "single too large for MBF");
  const uint32_t mantissa = bits & 0x7FFFFF;
  const uint32_t sign = bits >> 31;
  return {static_cast<uint8_t>(mantissa), static_cast<uint8_t>(mantissa >> 8),
          static_cast<uint8_t>((sign << 7) | (mantissa >> 16)), static_cast<uint8_t>(mbf_exp)};
}

float from_mbf_single(const uint8_t* bytes) {
  const uint32_t mbf_exp = bytes[3];
  // An exponent byte of 0 is zero whatever the other bytes hold.
  if (mbf_exp == 0) return 0.0f;
  const uint32_t sign = bytes[2] >> 7;
  const uint32_t mantissa = (uint32_t{bytes[2]} & 0x7F) << 16 | uint32_t{bytes[1]} << 8 | bytes[0];
  if (mbf_exp <= 2) {
    // Below the smallest normal float: only a rounded subnormal can stand for it.
    const double v = std::ldexp(static_cast<double>(mantissa | 0x800000), static_cast<int>(mbf_exp) - 152);
    return static_cast<float>(sign ? -v : v);
  }
  return std::bit_cast<float>(sign << 31 | (mbf_exp - 2) << 23 | mantissa);
}

std::array<uint8_t, 8> to_mbf_double(double value) {
  const uint64_t bits = std::bit_cast<uint64_t>(value);
  const int ieee_exp = static_cast<int>((bits >> 52) & 0x7FF);
  if (ieee_exp == 0x7FF) throw BasicError(err::kOverflow, "no MBF form for infinity or NaN");
  const int mbf_exp = ieee_exp - 894;
  // Zero, and magnitudes below MBF's smallest (2^-128), are stored as zero.
  if (ieee_exp == 0 || mbf_exp < 1) return {0, 0, 0, 0, 0, 0, 0, 0};
  if (mbf_exp > 0xFF) throw BasicError(err::kOverflow, "double too large for MBF");
  // IEEE's 52 mantissa bits fit MBF's 55 exactly.
  const uint64_t mantissa = (bits & 0xFFFFFFFFFFFFFull) << 3;
  const uint64_t sign = bits >> 63;
  const uint64_t low = mantissa | sign << 55;
  std::array<uint8_t, 8> out{};
  for (int i = 0; i < 7; ++i) out[i] = static_cast<uint8_t>(low >> (8 * i));
  out[7] = static_cast<uint8_t>(mbf_exp);
  return out;
}

double from_mbf_double(const uint8_t* bytes) {
  const int mbf_exp = bytes[7];
  if (mbf_exp == 0) return 0.0;
  uint64_t low = 0;
  for (int i = 0; i < 7; ++i) low |= uint64_t{bytes[i]} << (8 * i);
  const uint64_t sign = low >> 55;
  // 56 bits with the hidden one, narrowed to IEEE's 53 to the nearest, ties to even.
  const uint64_t full = (low & ((uint64_t{1} << 55) - 1)) | uint64_t{1} << 55;
  uint64_t q = full >> 3;
  const uint64_t rest = full & 7;
  if (rest > 4 || (rest == 4 && (q & 1))) ++q;
  uint64_t ieee_exp = static_cast<uint64_t>(mbf_exp + 894);
  if (q >> 53) {  // rounded up to the next power of two
    q >>= 1;
    ++ieee_exp;
  }
  return std::bit_cast<double>(sign << 63 | ieee_exp << 52 | (q & 0xFFFFFFFFFFFFFull));
}

}  // namespace till
