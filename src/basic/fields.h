// Fields of fixed-layout records, encoded one by one at their offsets: 2-byte
// little-endian integers, MBF singles and doubles, blank-padded texts.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace till {

using Bytes = std::span<uint8_t>;
using ConstBytes = std::span<const uint8_t>;

int16_t get_int16(ConstBytes rec, size_t offset);
void put_int16(Bytes rec, size_t offset, int16_t value);

float get_single(ConstBytes rec, size_t offset);
void put_single(Bytes rec, size_t offset, float value);  // BasicError 6 when too large

double get_double(ConstBytes rec, size_t offset);
void put_double(Bytes rec, size_t offset, double value);

// The stored bytes of a text field as they are (blanks included).
std::string get_text(ConstBytes rec, size_t offset, size_t width);
// Writes `text` left-aligned, cut to `width` or padded with blanks.
void put_text(Bytes rec, size_t offset, size_t width, std::string_view text);

// A text cut to `width` or padded on the right with blanks.
std::string pad(std::string_view text, size_t width);
// The text without trailing blanks.
std::string rtrim(std::string_view text);
// The text without leading blanks.
std::string ltrim(std::string_view text);

}  // namespace till
