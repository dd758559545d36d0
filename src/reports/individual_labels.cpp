// Labels for one customer at a time: named by number or by name, bill-to or ship-to, in
// a chosen quantity, until Esc at the customer prompt.
#include "reports/individual_labels.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "reports/customer_display.h"
#include "reports/customer_texts.h"
#include "reports/labels.h"
#include "reports/locations.h"
#include "reports/name_lookup.h"
#include "reports/report_lines.h"
#include "reports/screen_rows.h"

namespace till::reports {

namespace {

constexpr int kMostLabels = 300;

// Every step but the customer prompt leads back to the start of a pass.
enum class Pass { again, leave };

void show_pass_heading(RosterContext& ctx) {
  Screen& s = ctx.screen;
  open_label_device(ctx);
  s.screen_function(7);
  clear_from(s, 4);
  if (ctx.config.default_label_type == 3) s.at(25, 22, 6, "Default Label 3.5 x 15/16 Laser");
  if (ctx.config.default_label_type == 4) s.at(25, 22, 6, "Default Label 4 x 1 1/4 Laser");
  s.screen_function(7);
}

// The customer by name (through the look-up) or by number, asked until one from the
// first customer number on is given; nothing at Esc.
std::optional<int> ask_customer_number(RosterContext& ctx) {
  Screen& s = ctx.screen;
  Input& in = ctx.input;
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
    if (in.last_key == keycode::kEsc) return std::nullopt;
    int number = 0;
    if (first_code(in.entry_text) > 64) {
      const std::optional<LookedUp> found = name_lookup(ctx, in.entry_text);
      if (!found) continue;
      number = customer_number_of_record(found->record);
    } else {
      // Twenty figures can spell a number no integer holds; such a number is simply
      // beyond the file.
      number = static_cast<int>(std::clamp(in.entry_value, -1e9, 1e9));
    }
    if (number >= kFirstCustomerNumber) return number;
  }
}

struct Chosen {
  int record;
  CustomerRecord customer;
};

// The customer's record, read and shown; nothing for a number past the file (said on
// the screen), a failed read or a deleted customer.
std::optional<Chosen> read_chosen_customer(RosterContext& ctx, int number) {
  const int record = record_of_customer_number(number);
  if (record > ctx.header.next_record - 1) {
    ctx.screen.print("Invalid Customer Number ");
    return std::nullopt;
  }
  CustomerRecord c;
  ctx.step(file_no::customer, tag::customer_read);
  if (!ctx.trap.attempt(loc::individual_customer, [&] { c = ctx.customers->read(record); }))
    return std::nullopt;
  if (c.company_name.substr(0, 4) == "(DEL") return std::nullopt;
  customer_display(ctx, c, record);
  return Chosen{record, c};
}

enum class Address { bill_chosen, as_on_file, back };

// Bill-to or ship-to, asked only of a customer with a ship-to name.
Address ask_bill_or_ship(RosterContext& ctx, const CustomerRecord& c) {
  if (first_code(c.ship_name) < 40) return Address::as_on_file;
  Screen& s = ctx.screen;
  Input& in = ctx.input;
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
    if (in.last_key == keycode::kExtended || in.last_key == keycode::kEsc) return Address::back;
    const char k = in.entry_text.empty() ? 'B' : in.entry_text[0];
    if (k == 'B') return Address::bill_chosen;
    if (k == 'S') return Address::as_on_file;
  }
}

// 1 to kMostLabels labels (nothing or 0 is 1); nothing at Esc or a function key.
std::optional<int> ask_quantity(RosterContext& ctx) {
  Screen& s = ctx.screen;
  Input& in = ctx.input;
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
    if (in.last_key == keycode::kExtended || in.last_key == keycode::kEsc) return std::nullopt;
    const int quantity = static_cast<int>(in.entry_value);
    if (quantity > kMostLabels) continue;
    if (quantity < 1) {
      s.at(9, 53, "1");
      return 1;
    }
    return quantity;
  }
}

// False at Esc; function keys are not an answer.
bool printer_ready(RosterContext& ctx) {
  Input& in = ctx.input;
  for (;;) {
    ctx.screen.at(13, 22, 6, "Ready Printer with Labels, ");
    ctx.screen.screen_function(7);
    ctx.screen.print("Press any key ");
    in.read_key();
    if (in.last_key == keycode::kExtended) continue;
    return in.last_key != keycode::kEsc;
  }
}

void print_labels(RosterContext& ctx, const Chosen& chosen, bool bill_chosen, int quantity) {
  const bool ship_to = first_code(chosen.customer.ship_name) > 32 && !bill_chosen;
  if (ship_to || ctx.options.labels) open_label_device(ctx);
  print_individual_labels(ctx.label_device.out(), chosen.customer, chosen.record, ship_to,
                          quantity, ctx.config.label_customer_number);
  ctx.step(file_no::label_device, tag::label_device);
  ctx.label_device.end_job(loc::individual_printer, "individual labels");
  completion_message(ctx);
}

Pass one_customer(RosterContext& ctx) {
  show_pass_heading(ctx);
  const std::optional<int> number = ask_customer_number(ctx);
  if (!number) {
    ctx.options.labels = false;
    clear_from(ctx.screen, 5);
    return Pass::leave;
  }
  const std::optional<Chosen> chosen = read_chosen_customer(ctx, *number);
  if (!chosen) return Pass::again;
  const Address address = ask_bill_or_ship(ctx, chosen->customer);
  if (address == Address::back) return Pass::again;
  const std::optional<int> quantity = ask_quantity(ctx);
  if (!quantity || !printer_ready(ctx)) return Pass::again;
  print_labels(ctx, *chosen, address == Address::bill_chosen, *quantity);
  return Pass::again;
}

}  // namespace

void individual_labels(RosterContext& ctx) {
  while (one_customer(ctx) == Pass::again) {
  }
  ctx.label_device.close();
}

}  // namespace till::reports
