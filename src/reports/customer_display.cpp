// The bill-to and ship-to blocks of one customer under the menu's questions.
#include "reports/customer_display.h"

#include <string>

#include "reports/customer_texts.h"
#include "reports/screen_rows.h"

namespace till::reports {

// Clears the screen from row 20 down and draws the addresses from the record passed in, reading no
// file; the record number serves only to work out the customer number.
void customer_display(RosterContext& ctx, const CustomerRecord& c, int record) {
  Screen& s = ctx.screen;
  auto city_line = [](std::string_view city, std::string_view state_zip) {
    const std::string zip = part(state_zip, 2, 11);
    return city_part(city) + " " + (first_code(state_zip) < 33 ? zip : part(state_zip, 0, 2) + " " + zip);
  };
  clear_from(s, 20);
  s.at(20, 2, 6, "Bill To:");
  s.print_number(customer_number_of_record(record));
  s.screen_function(7);
  s.at(21, 2, c.company_name);
  s.at(22, 2, c.contact_name);
  s.at(23, 2, c.street_address);
  clear_row(s, 24, 2);
  // With a blank state only the zip follows the city; otherwise "TX75201" is shown as "TX 75201".
  s.print(city_line(c.city, c.state_zip));
  s.at(20, 35, 6, "Ship To:");
  s.screen_function(7);
  s.at(21, 35, c.ship_name);
  s.at(23, 35, c.ship_address);
  s.at(24, 35, city_line(c.ship_city, c.ship_state_zip));
}

}  // namespace till::reports
