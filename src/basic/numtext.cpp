#include "basic/numtext.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <system_error>

#include "platform/error.h"

namespace till {

DecimalDigits exact_decimal(double value) {
  DecimalDigits d;
  if (value == 0 || !std::isfinite(value)) return d;
  // The value is m x 2^k with m odd, so its expansion ends k places after the point
  // (k < 0) and holds at most the integer digits plus those places: asking to_chars for
  // that many digits rounds nothing, and costs far less than asking for the 767 a
  // double can need at most (every number printed goes through here). to_chars, unlike
  // printf, ignores the locale's decimal point.
  int exp2 = 0;
  const double fraction = std::frexp(std::fabs(value), &exp2);
  const auto mantissa = static_cast<uint64_t>(std::ldexp(fraction, 53));
  const int k = exp2 - 53 + std::countr_zero(mantissa);
  const int integer_digits = exp2 > 0 ? exp2 * 30103 / 100000 + 2 : 0;  // log10(2) = .30103
  const int precision = std::min(1100, integer_digits + std::max(0, -k));
  char buf[1200];
  const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, precision);
  const std::string_view text(buf, static_cast<size_t>(res.ptr - buf));
  const size_t e = text.find('e');
  d.digits.reserve(e);
  for (size_t i = 0; i < e; ++i)
    if (text[i] != '.') d.digits.push_back(text[i]);
  int exp10 = 0;
  const char* first = text.data() + e + 1;
  if (*first == '+') ++first;
  std::from_chars(first, text.data() + text.size(), exp10);
  d.exponent = exp10 + 1;
  d.digits.erase(d.digits.find_last_not_of('0') + 1);
  return d;
}

DecimalDigits round_digits(DecimalDigits d, int keep) {
  if (keep >= static_cast<int>(d.digits.size())) return d;
  if (keep < 0) return {};
  const bool up = d.digits[static_cast<size_t>(keep)] >= '5';
  d.digits.resize(static_cast<size_t>(keep));
  if (up) {
    int i = keep - 1;
    while (i >= 0 && d.digits[static_cast<size_t>(i)] == '9') d.digits[static_cast<size_t>(i--)] = '0';
    if (i >= 0) {
      ++d.digits[static_cast<size_t>(i)];
    } else {  // 999 became 1000 (or nothing kept was rounded up to one unit)
      d.digits.insert(d.digits.begin(), '1');
      ++d.exponent;
    }
  }
  d.digits.erase(d.digits.find_last_not_of('0') + 1);
  if (d.digits.empty()) d.exponent = 0;
  return d;
}

namespace {

// The number form of STR$ and of printed numbers: plain decimal from .01 up to the
// largest number of `precision` integer digits, an exponent form outside that range
// (" 1E+07", " 5E-03"); "D" marks the exponent of a double.
std::string str_form(double value, int precision, char exp_letter) {
  const DecimalDigits d = round_digits(exact_decimal(value), precision);
  if (d.digits.empty()) return " 0";
  std::string out = value < 0 ? "-" : " ";
  const int x = d.exponent;
  const int n = static_cast<int>(d.digits.size());
  if (x > precision || x < -1) {
    out += d.digits[0];
    if (n > 1) out += "." + d.digits.substr(1);
    char exp[16];
    std::snprintf(exp, sizeof exp, "%c%c%02d", exp_letter, x - 1 < 0 ? '-' : '+', std::abs(x - 1));
    out += exp;
  } else if (x <= 0) {
    out += "." + std::string(static_cast<size_t>(-x), '0') + d.digits;
  } else if (n <= x) {
    out += d.digits + std::string(static_cast<size_t>(x - n), '0');
  } else {
    out += d.digits.substr(0, static_cast<size_t>(x)) + "." + d.digits.substr(static_cast<size_t>(x));
  }
  return out;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string str_single(float value) { return str_form(value, 7, 'E'); }

std::string str_double(double value) { return str_form(value, 16, 'D'); }

double val(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::string number;
  bool point = false, any_digit = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (is_digit(c)) {
      any_digit = true;
      number += c;
    } else if (c == '.' && !point) {
      point = true;
      number += c;
    } else {
      break;
    }
  }
  if (!any_digit) return 0;
  // An exponent counts only with at least one digit: "1E" and "1E+" are just 1.
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    size_t j = i + 1;
    std::string exp = "e";
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) exp += text[j++];
    const size_t digits_from = j;
    while (j < text.size() && is_digit(text[j])) exp += text[j++];
    if (j > digits_from) number += exp;
  }
  double v = 0;
  const auto res = std::from_chars(number.data(), number.data() + number.size(), v);
  if (res.ec == std::errc::result_out_of_range) {
    // Out of range either way; only the large side is an error, a tiny value is 0.
    // The magnitude's side shows in the mantissa's first digit and the exponent.
    const size_t lead = number.find_first_of("123456789");
    const size_t dot = number.find('.');
    const size_t epos = number.find('e');
    const long int_digits = static_cast<long>(std::min(dot, epos)) - static_cast<long>(lead);
    long exp10 = 0;
    if (epos != std::string::npos) {
      const char* f = number.data() + epos + 1;
      if (*f == '+') ++f;
      if (std::from_chars(f, number.data() + number.size(), exp10).ec != std::errc{}) {
        exp10 = f[0] == '-' ? -1000000 : 1000000;  // an exponent beyond a long
      }
    }
    if (int_digits + exp10 > 0) throw BasicError(err::kOverflow, "number too large: " + std::string(text));
    return 0;
  }
  return negative ? -v : v;
}

}  // namespace till
