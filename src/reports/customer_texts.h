// The texts the report lines, letters and labels show for one customer, made from the
// stored fields: the state and zip apart, the phone and fax written out, the dates with
// their slashes, and the city without its padding.
#pragma once

#include <string>
#include <string_view>

#include "foundation/customer.h"

namespace till::reports {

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
