/*
 * Reads and writes single fields inside a caller's record bytes, with a bounds check before each
 * access. Numbers are converted through the MBF routines or byte shifts, and texts go through the
 * padding helper, so a write touches just its own field.
 */
#include "basic/fields.h"

#include <algorithm>
#include <stdexcept>

#include "basic/mbf.h"

namespace till {

namespace {

// A field reaching past its record is a layout mistake in the calling code, not a
// run-time condition of the data, so it is not a numbered error.
void check(size_t size, size_t offset, size_t width) {
  // Subtracting after the first test avoids the wrap that offset + width could suffer: size 10,
  // offset 8, width 4 fails as 4 > 2.
  if (offset > size || width > size - offset) throw std::out_of_range("field beyond the record");
}

}  // namespace

int16_t get_int16(ConstBytes rec, size_t offset) {
  check(rec.size(), offset, 2);
  // Bytes FE FF combine to 0xFFFE, which becomes -2.
  return static_cast<int16_t>(static_cast<uint16_t>(rec[offset] | rec[offset + 1] << 8));
}

void put_int16(Bytes rec, size_t offset, int16_t value) {
  check(rec.size(), offset, 2);
  const auto u = static_cast<uint16_t>(value);
  rec[offset] = static_cast<uint8_t>(u);
  rec[offset + 1] = static_cast<uint8_t>(u >> 8);
}

float get_single(ConstBytes rec, size_t offset) {
  check(rec.size(), offset, 4);
  return from_mbf_single(rec.data() + offset);
}

void put_single(Bytes rec, size_t offset, float value) {
  check(rec.size(), offset, 4);
  // Converted before the copy, so an overflow error leaves the record unchanged.
  const auto b = to_mbf_single(value);
  std::copy(b.begin(), b.end(), rec.begin() + static_cast<std::ptrdiff_t>(offset));
}

double get_double(ConstBytes rec, size_t offset) {
  check(rec.size(), offset, 8);
  // Narrowing can round the lowest mantissa bits, so writing the value back may change the stored
  // bytes.
  return from_mbf_double(rec.data() + offset);
}

void put_double(Bytes rec, size_t offset, double value) {
  check(rec.size(), offset, 8);
  const auto b = to_mbf_double(value);
  std::copy(b.begin(), b.end(), rec.begin() + static_cast<std::ptrdiff_t>(offset));
}

std::string get_text(ConstBytes rec, size_t offset, size_t width) {
  check(rec.size(), offset, width);
  return std::string(reinterpret_cast<const char*>(rec.data() + offset), width);
}

void put_text(Bytes rec, size_t offset, size_t width, std::string_view text) {
  check(rec.size(), offset, width);
  // Exactly `width` bytes, so blanks overwrite the tail of a longer old text.
  const std::string padded = pad(text, width);
  std::copy(padded.begin(), padded.end(), rec.begin() + static_cast<std::ptrdiff_t>(offset));
}

std::string pad(std::string_view text, size_t width) {
  std::string out(text.substr(0, width));
  out.resize(width, ' ');
  return out;
}

std::string rtrim(std::string_view text) {
  const size_t end = text.find_last_not_of(' ');
  return std::string(end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1));
}

std::string ltrim(std::string_view text) {
  const size_t begin = text.find_first_not_of(' ');
  // An all-blank text needs its own case, since substr(npos) would throw.
  return std::string(begin == std::string_view::npos ? std::string_view{} : text.substr(begin));
}

}  // namespace till
