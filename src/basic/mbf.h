// Microsoft Binary Format singles (4 bytes) and doubles (8 bytes), as every data file
// stores its numbers, to and from IEEE values. Bytes are in file order.
#pragma once

#include <array>
#include <cstdint>

namespace till {

// Exact: every finite float that MBF can hold maps to the same value back. Zero (and
// values too small for MBF) give four zero bytes; a value too large: BasicError 6.
std::array<uint8_t, 4> to_mbf_single(float value);
float from_mbf_single(const uint8_t* bytes);

// IEEE doubles fit MBF's 55-bit mantissa exactly; reading narrows MBF's 55 bits to
// IEEE's 52, to the nearest (ties to even). Values below 2^-128 give zero bytes; a
// value of 2^127 or more: BasicError 6.
std::array<uint8_t, 8> to_mbf_double(double value);
double from_mbf_double(const uint8_t* bytes);

}  // namespace till
