// Labels for one customer at a time: named by number or by name, bill-to or ship-to, in
// a chosen quantity, until Esc at the customer prompt.
#include "reports/individual_labels.h"

#include <algorithm>
#include <cstdint>

#include "reports/customer_display.h"
#include "reports/labels.h"
#include "reports/locations.h"
#include "reports/name_lookup.h"
#include "reports/report_lines.h"
#include "reports/screen_rows.h"

namespace till::reports {

namespace {

constexpr int kMostLabels = 300;

uint8_t first_code(std::string_view s) { return s.empty() ? 0 : static_cast<uint8_t>(s[0]); }

// Every step but the customer prompt leads back to the start of a pass.
enum class Pass { again, leave };

Pass one_customer(RosterContext& ctx) {
  Screen& s = ctx.screen;
  Input& in = ctx.input;
  open_label_device(ctx);
  s.screen_function(7);
  clear_from(s, 4);
  if (ctx.config.default_label_type == 3) s.at(25, 22, 6, "Default Label 3.5 x 15/16 Laser");
  if (ctx.config.default_label_type == 4) s.at(25, 22, 6, "Default Label 4 x 1 1/4 Laser");
  s.screen_function(7);

  int number = 0;
  for (;;) {
    clear_from(s, 5);
    s.at(5, 2, 6, "Enter Customer's ");
    s.screen_function(7);
    s.print("Name ");
    s.screen_function(6);
    s.print("or ");
    s.screen_function(7);
    s.print("Number");
    s.screen_function(6);
    s.print(":");
    s.screen_function(7);
    in.line(CharClass::any_printable, 20, true);
    clear_row(s, 5);
    if (in.last_key == keycode::kEsc) {
      ctx.options.labels = false;
      clear_from(s, 5);
      return Pass::leave;
    }
    if (first_code(in.entry_text) > 64) {
      const std::optional<LookedUp> found = name_lookup(ctx, in.entry_text);
      if (!found) continue;
      number = customer_number_of_record(found->record);
    } else {
      // Twenty figures can spell a number no integer holds; such a number is simply
      // beyond the file.
      number = static_cast<int>(std::clamp(in.entry_value, -1e9, 1e9));
    }
    if (number >= kFirstCustomerNumber) break;
  }

  const int record = record_of_customer_number(number);
  if (record > ctx.header.next_record - 1) {
    s.print("Invalid Customer Number ");
    return Pass::again;
  }
  CustomerRecord c;
  ctx.step(file_no::customer, "{V}");
  if (!ctx.trap.attempt(loc::individual_customer, [&] { c = ctx.customers->read(record); }))
    return Pass::again;
  if (c.company_name.substr(0, 4) == "(DEL") return Pass::again;
  customer_display(ctx, c, record);

  bool bill_chosen = false;
  if (first_code(c.ship_name) >= 40) {
    for (;;) {
      s.at(7, 28, 7, "B");
      s.screen_function(6);
      s.print("ill-To or ");
      s.screen_function(7);
      s.print("S");
      s.screen_function(6);
      s.print("hip-to Labels ");
      s.screen_function(7);
      s.print("B");
      s.cursor_left();
      in.read_key();
      if (in.last_key == keycode::kExtended || in.last_key == keycode::kEsc) return Pass::again;
      const char k = in.entry_text.empty() ? 'B' : in.entry_text[0];
      if (k == 'B') {
        bill_chosen = true;
        break;
      }
      if (k == 'S') break;
    }
  }

  int quantity = 1;
  for (;;) {
    s.at(9, 53, "   ");
    s.at(9, 28, 6, "Enter ");
    s.screen_function(7);
    s.print("Quantity ");
    s.screen_function(6);
    s.print("of Labels ");
    s.screen_function(7);
    show_default(s, 9, 53, "1");
    in.line(CharClass::digits, 3);
    if (in.last_key == keycode::kExtended || in.last_key == keycode::kEsc) return Pass::again;
    quantity = static_cast<int>(in.entry_value);
    if (quantity > kMostLabels) continue;
    if (quantity < 1) {
      quantity = 1;
      s.at(9, 53, "1");
    }
    break;
  }

  for (;;) {
    s.at(13, 22, 6, "Ready Printer with Labels, ");
    s.screen_function(7);
    s.print("Press any key ");
    in.read_key();
    if (in.last_key == keycode::kExtended) continue;
    if (in.last_key == keycode::kEsc) return Pass::again;
    break;
  }

  const bool ship_to = first_code(c.ship_name) > 32 && !bill_chosen;
  if (ship_to || ctx.options.labels) open_label_device(ctx);
  print_individual_labels(ctx.label_device.out(), c, record, ship_to, quantity,
                          ctx.config.label_customer_number);
  ctx.step(file_no::label_device, "{E}");
  ctx.label_device.end_job(loc::individual_printer, "individual labels");
  completion_message(ctx);
  return Pass::again;
}

}  // namespace

void individual_labels(RosterContext& ctx) {
  while (one_customer(ctx) == Pass::again) {
  }
  ctx.label_device.close();
}

}  // namespace till::reports
