// Number to text (STR$ and the print form) and text to number (VAL), in the forms the
// stored files, screens and printouts hold.
#pragma once

#include <string>
#include <string_view>

namespace till {

// STR$ of a single: a leading blank (or "-"), at most 7 significant digits, no zero
// before the point, no trailing zeros, "E+07"-style exponents outside the plain range
// (" 12.5", "-.75", " .3333333", " 1E+07", " 1.234568E+07").
std::string str_single(float value);
// STR$ of a double: 16 significant digits, "D" exponents (" 1D+16").
std::string str_double(double value);

// The form a print statement writes: STR$ followed by one blank.
inline std::string print_form_single(float v) { return str_single(v) + " "; }
inline std::string print_form_double(double v) { return str_double(v) + " "; }

// VAL: the leading number of the text (leading blanks skipped; sign, digits, point,
// exponent with E or D); 0 when there is none. A number beyond the range of a double
// raises BasicError 6.
double val(std::string_view text);

// The exact decimal expansion of a finite double's magnitude, for the text forms that
// must round from the binary value itself: magnitude = 0.`digits` x 10^`exponent`,
// `digits` without leading or trailing zeros (empty for zero).
struct DecimalDigits {
  std::string digits;
  int exponent = 0;
};
DecimalDigits exact_decimal(double value);
// Keeps the first `keep` digits (which may be zero or fewer: digits left of the first
// one), rounding half away from zero; the result again has no trailing zeros.
DecimalDigits round_digits(DecimalDigits d, int keep);

}  // namespace till
