#include "basic/picture.h"

#include <cmath>
#include <vector>

#include "basic/numtext.h"
#include "platform/error.h"

namespace till {

namespace {

// The run-time error number for a value of the wrong kind for its field (a text in a
// number field or the other way round).
constexpr int kTypeMismatch = 13;

struct Segment {
  enum Kind { literal, number, text, one_char } kind = literal;
  std::string literal_text;
  // number field
  bool dollar = false;
  bool commas = false;
  int positions = 0;  // everything left of the point: "#", ",", and "$$" as two
  bool point = false;
  int decimals = 0;
  // text field
  size_t width = 0;
};

bool is_field(const Segment& s) { return s.kind != Segment::literal; }

// Splits the picture into literal runs and fields: a number field begins with "#",
// "$$" or a "." directly before a "#"; a single "$" and a "-" are ordinary characters.
std::vector<Segment> parse(std::string_view pic) {
  std::vector<Segment> out;
  auto add_literal = [&out](char c) {
    if (out.empty() || out.back().kind != Segment::literal) out.push_back({});
    out.back().literal_text += c;
  };
  size_t i = 0;
  while (i < pic.size()) {
    const char c = pic[i];
    const bool starts_number = c == '#' || (c == '$' && i + 1 < pic.size() && pic[i + 1] == '$') ||
                               (c == '.' && i + 1 < pic.size() && pic[i + 1] == '#');
    if (starts_number) {
      Segment f;
      f.kind = Segment::number;
      if (c == '$') {
        f.dollar = true;
        f.positions = 2;
        i += 2;
      }
      while (i < pic.size() && (pic[i] == '#' || pic[i] == ',')) {
        if (pic[i] == ',') f.commas = true;
        ++f.positions;
        ++i;
      }
      if (i < pic.size() && pic[i] == '.') {
        f.point = true;
        ++i;
        while (i < pic.size() && pic[i] == '#') {
          ++f.decimals;
          ++i;
        }
      }
      out.push_back(f);
    } else if (c == '!') {
      Segment f;
      f.kind = Segment::one_char;
      out.push_back(f);
      ++i;
    } else if (c == '\\') {
      size_t j = i + 1;
      while (j < pic.size() && pic[j] == ' ') ++j;
      if (j < pic.size() && pic[j] == '\\') {
        Segment f;
        f.kind = Segment::text;
        f.width = j - i + 1;
        out.push_back(f);
        i = j + 1;
      } else {
        add_literal(c);
        ++i;
      }
    } else {
      add_literal(c);
      ++i;
    }
  }
  return out;
}

std::string with_commas(const std::string& digits) {
  std::string out;
  const size_t n = digits.size();
  for (size_t k = 0; k < n; ++k) {
    if (k > 0 && (n - k) % 3 == 0) out += ',';
    out += digits[k];
  }
  return out;
}

std::string format_number(const Segment& f, double value) {
  if (!std::isfinite(value)) throw BasicError(err::kOverflow, "number field given no finite value");
  // Rounded half away from zero from the exact binary value: the single 2.675 is a
  // little below the half and prints 2.67, 1234567.875 is a true half and prints .88.
  const DecimalDigits exact = exact_decimal(value);
  const DecimalDigits d = round_digits(exact, exact.exponent + f.decimals);
  std::string int_digits, frac;
  for (int k = 0; k < d.exponent; ++k)
    int_digits += k < static_cast<int>(d.digits.size()) ? d.digits[static_cast<size_t>(k)] : '0';
  if (int_digits.empty()) int_digits = "0";
  for (int k = d.exponent; k < d.exponent + f.decimals; ++k)
    frac += k >= 0 && k < static_cast<int>(d.digits.size()) ? d.digits[static_cast<size_t>(k)] : '0';

  // The sign follows the value, not the rounded digits: -.004 prints as "-0.00".
  const std::string lead = std::string(value < 0 ? "-" : "") + (f.dollar ? "$" : "");
  const std::string whole = f.commas ? with_commas(int_digits) : int_digits;
  const std::string tail = f.point ? "." + frac : "";
  std::string left = lead + whole;
  // A zero before the point is written only where there is room for it ("-.50" in
  // "#.##").
  if (static_cast<int>(left.size()) > f.positions && int_digits == "0" && f.point &&
      static_cast<int>(lead.size()) <= f.positions) {
    left = lead;
  }
  if (static_cast<int>(left.size()) > f.positions) return "%" + lead + whole + tail;
  return std::string(static_cast<size_t>(f.positions) - left.size(), ' ') + left + tail;
}

std::string format_field(const Segment& f, const PictureValue& v) {
  if (f.kind == Segment::number) {
    if (!std::holds_alternative<double>(v)) throw BasicError(kTypeMismatch, "text for a number field");
    return format_number(f, std::get<double>(v));
  }
  if (!std::holds_alternative<std::string>(v)) throw BasicError(kTypeMismatch, "number for a text field");
  const std::string& s = std::get<std::string>(v);
  const size_t width = f.kind == Segment::one_char ? 1 : f.width;
  std::string out = s.substr(0, width);
  out.resize(width, ' ');
  return out;
}

}  // namespace

std::string format_using(std::string_view picture, std::initializer_list<PictureValue> values) {
  const std::vector<Segment> segs = parse(picture);
  bool has_field = false;
  for (const Segment& s : segs) has_field = has_field || is_field(s);
  if (values.size() > 0 && !has_field) throw BasicError(err::kInvalidArgument, "picture without a field");

  // Fields take the values in order; the picture starts again from its beginning
  // while values remain. Output stops at the first field left without a value, or at
  // the end of the picture once the values are used up.
  std::string out;
  auto next = values.begin();
  size_t k = 0;
  while (true) {
    if (k == segs.size()) {
      if (next == values.end()) break;
      k = 0;
    }
    const Segment& s = segs[k++];
    if (!is_field(s)) {
      out += s.literal_text;
      continue;
    }
    if (next == values.end()) break;
    out += format_field(s, *next++);
  }
  return out;
}

}  // namespace till
