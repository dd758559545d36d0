// The texts the report lines, letters and labels show for one customer, made from the
// stored fields: the state and zip apart, the phone and fax written out, the dates with
// their slashes, and the city without its padding.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/customer.h"

namespace till::reports {

// Characters from..from+len of a stored text (counted from 0), short when it is short,
// as a view into it...
inline std::string_view sub(std::string_view s, size_t from,
                            size_t len = std::string_view::npos) {
  if (from >= s.size()) return {};
  return s.substr(from, len);
}
// ...and as a text of its own.
inline std::string part(std::string_view s, size_t from, size_t len = std::string_view::npos) {
  return std::string(sub(s, from, len));
}
// The code of a text's first character, 0 for an empty text: a field whose first code
// is below 33 counts as blank.
inline uint8_t first_code(std::string_view s) {
  return s.empty() ? 0 : static_cast<uint8_t>(s[0]);
}

struct DisplayTexts {
  std::string state;      // characters 1-2 of state_zip
  std::string zip;        // characters 3-13 of state_zip
  std::string contact;    // contact_name, or " " when empty
  std::string address;    // street_address, or " " when empty
  std::string phone;      // "(AAA) EEE-NNNN..."
  std::string fax;
  std::string start;      // "MM/YY", "00/00" when empty
  std::string last_sale;  // "MM/DD/YY", blanks and slashes when empty
};
DisplayTexts display_texts(const CustomerRecord& c);
// The same into `t`, reusing its storage (the scan fills one per customer).
void fill_display_texts(const CustomerRecord& c, DisplayTexts& t);
// Only the texts the abbreviated lines show: state, zip, contact and address, and with
// `phone_email` the phone and last sale too; the others are not touched.
void fill_abbreviated_texts(const CustomerRecord& c, DisplayTexts& t, bool phone_email);

// The city of an address: up to and including the first blank of its first double blank,
// the whole field when it has none.
std::string city_part(std::string_view city);

}  // namespace till::reports
