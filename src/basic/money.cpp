#include "basic/money.h"

#include <cmath>

namespace till {

// Each step is its own float statement so that no step is carried out in a wider
// type: the stored amounts were computed that way, and 0.285 only gives 0.29 when the
// product is rounded to a float before the half is added.

float round_cents(float x) {
  const float cents = x * 100.0f;
  const float shifted = cents + 0.5f;
  return std::floor(shifted) / 100.0f;
}

double round_cents_double(double x) {
  // The totals code's own constant, kept digit for digit: it sits just below one half,
  // so an exact half of a cent rounds down in the double totals (2.005 gives 2.00).
  return std::floor(x * 100.0 + 0.4999999888241291) / 100.0;
}

float round_tax(float x) {
  const float cents = x * 100.0f;
  const float shifted = cents + 0.5005f;
  return std::floor(shifted) / 100.0f;
}

double basic_int(double x) { return std::floor(x); }

double round_half_even(double x) {
  // Worked out by hand rather than with the current rounding mode, which a library
  // could have changed.
  const double low = std::floor(x);
  const double diff = x - low;
  if (diff > 0.5) return low + 1;
  if (diff < 0.5) return low;
  return std::fmod(low, 2.0) == 0 ? low : low + 1;
}

}  // namespace till
