// counter: stands in for the sales program's order entry, enough to ring up a sale on a
// demo data set. It takes the customer the station handed over (or a cash sale), lines
// by part number (looked up in the inventory for description and price, by the
// customer's price level), a labour, freight or discount line, the payment type and the
// tax rate; writes the station order file and starts the station with "SOLD".
#include <cmath>
#include <vector>

#include "basic/money.h"
#include "basic/picture.h"
#include "foundation/config.h"
#include "records/inventory.h"
#include "records/station_files.h"
#include "tools/standin.h"

using namespace till;

namespace {

constexpr int kFirstLineRow = 10;
constexpr int kVisibleLines = 8;
constexpr int kPromptRow = 19;
constexpr int kWidth = 71;

struct Entry {
  standin::Context& c;
  int record = 0;           // the customer's record, 0 for a cash sale
  CustomerRecord customer;  // blank for a cash sale
  std::string cash_name;
  std::vector<StationOrderRecord> lines;
  float shipping = 0;
};

std::string fit(std::string text) {
  text.resize(size_t(kWidth), ' ');
  return text;
}

std::string money_text(double v) {
  return format_using("######.##", {v});
}

constexpr int kMessageRow = 22;

// The question rows.
void clear_prompts(Screen& s) {
  for (int row = kPromptRow; row < kMessageRow; ++row) standin::say(s, row, fit(""));
}

// What was wrong, shown beside the question asked next.
void message(Entry& e, const std::string& text) {
  standin::say(e.c.screen, kMessageRow, fit(text), 12);
}

// Asks at `row`; false when the answer ended with Esc. Once the answer is in, the message
// row is blank again (a question asked on it too, as the labour's third is), so that no
// message or answer outstays the question it belongs to.
bool ask(Entry& e, int row, const std::string& question, CharClass cls, int length,
         bool capitals = true) {
  Screen& s = e.c.screen;
  standin::say(s, row, fit(question), 14);
  s.set_colour(15, 1);
  s.move_cursor(row, int(6 + question.size()));
  e.c.input.line(cls, length, capitals);
  message(e, "");
  return e.c.input.last_key != keycode::kEsc;
}

bool is_discount(const StationOrderRecord& r) {
  return r.part_number().starts_with("DISCOUNT");
}

// The line as the station invoices it: a stored negative price is a return, whose
// quantity the station takes with the opposite sign, and a discount is taken off.
float shown_quantity(const StationOrderRecord& r) {
  return r.unit_price() < 0 && !is_discount(r) ? -r.quantity() : r.quantity();
}
float extended(const StationOrderRecord& r) {
  const float amount = r.quantity() * r.unit_price();
  return is_discount(r) ? -amount : amount;
}

void show_lines(Entry& e) {
  Screen& s = e.c.screen;
  standin::say(s, kFirstLineRow - 1,
               fit("  #  PART            DESCRIPTION              QTY     PRICE  EXTENDED"), 11);
  const size_t first = e.lines.size() > kVisibleLines ? e.lines.size() - kVisibleLines : 0;
  float total = 0;
  for (const StationOrderRecord& r : e.lines) total += extended(r);
  for (int i = 0; i < kVisibleLines; ++i) {
    const size_t n = first + size_t(i);
    std::string text;
    if (n < e.lines.size()) {
      const StationOrderRecord& r = e.lines[n];
      text = format_using("###  \\              \\ \\                  \\",
                          {double(n + 1), rtrim(r.part_number()), rtrim(r.description())}) +
             format_using("#####.##", {double(shown_quantity(r))}) + " " +
             money_text(r.unit_price()) +
             " " + money_text(extended(r));
    }
    standin::say(s, kFirstLineRow + i, fit(text));
  }
  standin::say(s, kFirstLineRow + kVisibleLines,
               fit(std::string(49, ' ') + "Lines: " + money_text(total)), 11);
}

StationOrderRecord new_line(const std::string& part, const std::string& description) {
  StationOrderRecord r;
  r.raw.fill(' ');
  for (const FieldSpec& f : StationOrderRecord::kLayout) {
    if (f.enc == Enc::single) set_field_single(r.bytes(), f, 0);
    if (f.enc == Enc::int16) set_field_int16(r.bytes(), f, 0);
  }
  r.set_part_number(part);
  r.set_description(description);
  return r;
}

// A number typed at `row`; false on Esc.
bool ask_number(Entry& e, int row, const std::string& question, double& value) {
  if (!ask(e, row, question, CharClass::signed_figures, 9)) return false;
  value = e.c.input.entry_value;
  return true;
}

struct Tables {
  float inventory = 0;
  int supersede = 0;
};

Tables table_sizes(Entry& e) {
  auto pgm = e.c.fs.open_records(path_in(e.c.data_dir, std::string(kProgramDataFileName)),
                                 kProgramDataRecordLength);
  const ProgramDataField* n = find_program_data_field("inventory_table_size");
  const ProgramDataField* m = find_program_data_field("supersede_table_size");
  std::vector<uint8_t> rec(kProgramDataRecordLength);
  Tables t;
  pgm->read(n->record, rec);
  t.inventory = get_single(rec, size_t(n->offset));
  pgm->read(m->record, rec);
  t.supersede = get_int16(rec, size_t(m->offset));
  return t;
}

// One stock line: the part looked up, the quantity asked.
void add_part(Entry& e, const std::string& typed) {
  const Tables t = table_sizes(e);
  if (t.inventory < 2) {
    message(e, "The inventory table size is not set in #PGM.DAT.");
    return;
  }
  auto inv = e.c.fs.open_records(path_in(e.c.data_dir, std::string(kInventoryFileName)), 384);
  auto sup = e.c.fs.open_records(path_in(e.c.data_dir, std::string(kSupersedeFileName)), 30);
  const PartPlace p = locate_part(*inv, *sup, t.inventory, t.supersede, typed);
  if (p.slot == 0) {
    message(e, typed + " is not on file.");
    return;
  }
  const InventoryRecord& r = p.record;
  const float price = round_cents(float(r.price(e.customer.price_level)));
  standin::say(e.c.screen, kPromptRow + 1,
               fit(ltrim(p.part_number) + "  " + rtrim(r.description()) + "  at " +
                   ltrim(money_text(price)) + (p.superseded ? "  (replaces " + typed + ")" : "")),
               11);
  double qty = 0;
  if (!ask_number(e, kPromptRow + 2, "Quantity: ", qty) || qty == 0) return;
  StationOrderRecord line = new_line(ltrim(p.part_number), rtrim(r.description()));
  // A return (a negative quantity typed) is stored as the station reads one: the
  // quantity as a count and the price negative.
  line.set_quantity(float(std::fabs(qty)));
  line.set_unit_price(qty < 0 ? -price : price);
  line.set_list_price(float(r.price("A")));
  line.set_unit_cost(float(r.unit_cost()));
  line.set_unit(r.unit());
  if (rtrim(e.customer.resale) != "Y") line.set_taxable_mark(-1);
  e.lines.push_back(line);
}

void add_labour(Entry& e) {
  if (!ask(e, kPromptRow + 1, "Labour description: ", CharClass::any_printable, 40, false)) return;
  const std::string what = e.c.input.entry_text.empty() ? "LABOUR" : e.c.input.entry_text;
  double hours = 0, rate = 0;
  if (!ask_number(e, kPromptRow + 2, "Hours (0 for a fixed amount): ", hours)) return;
  if (!ask_number(e, kPromptRow + 3, hours == 0 ? "Amount: " : "Rate per hour: ", rate)) return;
  StationOrderRecord line = new_line("LABOR", what);
  line.set_quantity(float(hours));
  line.set_unit_price(round_cents(float(rate)));
  line.set_labor_mark(-1);
  line.set_nonstock_mark(-1);
  line.set_unit("HR ");
  e.lines.push_back(line);
}

void add_freight(Entry& e) {
  double amount = 0;
  if (!ask_number(e, kPromptRow + 1, "Freight amount: ", amount) || amount <= 0) return;
  StationOrderRecord line = new_line("FREIGHT", "FREIGHT");
  line.set_quantity(1);
  line.set_unit_price(round_cents(float(amount)));
  line.set_freight_mark(-1);
  line.set_nonstock_mark(-1);
  e.shipping += round_cents(float(amount));
  e.lines.push_back(line);
}

void add_discount(Entry& e) {
  double amount = 0;
  if (!ask_number(e, kPromptRow + 1, "Discount amount: ", amount) || amount <= 0) return;
  // The station takes a discount off the total when both quantity and price are
  // negative (it turns a discount's quantity round when it loads the order).
  StationOrderRecord line = new_line("DISCOUNT", "DISCOUNT");
  line.set_quantity(-1);
  line.set_unit_price(-round_cents(float(amount)));
  line.set_nonstock_mark(-1);
  e.lines.push_back(line);
}

// The payment type into the shared state; false on Esc.
bool take_payment(Entry& e) {
  SharedState& st = e.c.state;
  for (;;) {
    // Asked again: the card's questions of the try before are gone.
    clear_prompts(e.c.screen);
    const std::string q = e.record > 1 ? "Payment: C cash, H check, V/M/A/D card, N net-30: "
                                       : "Payment: C cash, H check, V/M/A/D card: ";
    if (!ask(e, kPromptRow, q, CharClass::any_printable, 1)) return false;
    const std::string k = e.c.input.entry_text;
    st.card_type.clear();
    st.card_number.clear();
    st.card_expiry.clear();
    st.authorization_reply.clear();
    st.paid_at_sale = true;
    if (k == "C") {
      st.payment_type = "CASH-SALE";
    } else if (k == "H") {
      if (!ask(e, kPromptRow + 1, "Check number: ", CharClass::any_printable, 15)) continue;
      st.payment_type = "CHECK " + e.c.input.entry_text;
    } else if (k == "N" && e.record > 1) {
      st.payment_type = "NET-30";
      st.paid_at_sale = false;
    } else if (!card_type_of_key(k).empty()) {
      st.card_type = std::string(card_type_of_key(k));
      st.payment_type = st.card_type;
      if (!ask(e, kPromptRow + 1, "Card number: ", CharClass::digits, 19)) continue;
      if (e.c.input.entry_text.size() < 12) {
        message(e, "A card number has at least 12 digits.");
        continue;
      }
      st.card_number = e.c.input.entry_text;
      if (!ask(e, kPromptRow + 2, "Expiry (MMYY): ", CharClass::digits, 4)) continue;
      if (e.c.input.entry_text.size() != 4) {
        message(e, "The expiry has four digits, MMYY.");
        continue;
      }
      st.card_expiry = e.c.input.entry_text;
    } else {
      continue;
    }
    return true;
  }
}

// The tax on the taxable lines (a return taken off), rounded as the station rounds an
// order's tax.
float order_tax(const Entry& e, float rate_percent) {
  float taxable = 0;
  for (const StationOrderRecord& r : e.lines) {
    if (r.taxable_mark() != 0) taxable += extended(r);
  }
  return round_tax(taxable * rate_percent / 100.0f);
}

void write_order(Entry& e, float tax) {
  SharedState& st = e.c.state;
  st.station_id = effective_station_id(st.station_id);
  const std::string initials =
      rtrim(st.operator_initials).empty() ? st.salesperson_code : st.operator_initials;
  for (StationOrderRecord& r : e.lines) {
    r.set_order_name(e.cash_name);
    r.set_order_tax(tax);
    r.set_order_shipping(e.shipping);
    r.set_salesperson(initials);
  }
  auto file = e.c.fs.open_records(path_in(e.c.data_dir, station_order_file_name(st.station_id)),
                                  kStationOrderRecordLength);
  write_station_order(*file, e.lines);
}

[[noreturn]] void back_to_station(Entry& e) {
  e.c.state.caller_id = "NONE";
  throw ChainTo{"TILLMAIN"};
}

// Says why no order is taken (in colour `fg`) and goes back to the station at a key.
[[noreturn]] void refuse(Entry& e, const std::string& why, int fg) {
  standin::say(e.c.screen, 8, why, fg);
  standin::say(e.c.screen, 20, "Press any key to go back to the station ", 14);
  e.c.input.read_key();
  back_to_station(e);
}

// The customer the station handed over, or a cash sale with the name for its invoice.
void take_customer(Entry& e) {
  standin::Context& c = e.c;
  Screen& s = c.screen;
  e.record = c.state.customer_record > 1 ? c.state.customer_record : 0;
  if (e.record > 1) {
    CustomerFile file = CustomerFile::open(c.fs, c.data_dir, customer_file_name(""));
    // A record past the last customer is no customer: no order is taken for it.
    if (e.record >= file.peek_header().next_record)
      refuse(e, "Customer " + std::to_string(e.record + 999) + " is not on file.", 12);
    e.customer = file.read(e.record);
    standin::say(
        s, 8, "Price level " + rtrim(e.customer.price_level) + ", terms " + rtrim(e.customer.terms),
        7);
    return;
  }
  standin::say(s, 8, "Cash sale", 7);
  if (!ask(e, kPromptRow, "Name for the invoice (Enter for none): ", CharClass::any_printable, 28))
    back_to_station(e);
  c.state.customer_record = 0;
  e.cash_name = c.input.entry_text;
  if (!e.cash_name.empty()) standin::say(s, 8, "Cash sale: " + e.cash_name, 7);
}

// Lines until Enter on an order that has at least one.
void take_lines(Entry& e) {
  for (;;) {
    show_lines(e);
    clear_prompts(e.c.screen);
    if (!ask(e, kPromptRow, "Part number (L labour, F freight, D discount, Enter: done): ",
             CharClass::any_printable, 15)) {
      back_to_station(e);
    }
    const std::string typed = e.c.input.entry_text;
    if (typed.empty()) {
      if (!e.lines.empty()) return;
      message(e, "The order has no lines yet (Esc leaves without a sale).");
      continue;
    }
    if (e.lines.size() >= size_t(kMaxOrderRecords - 1)) {
      message(e, "An order holds at most 179 lines.");
      continue;
    }
    if (typed == "L")
      add_labour(e);
    else if (typed == "F")
      add_freight(e);
    else if (typed == "D")
      add_discount(e);
    else
      add_part(e, typed);
  }
}

// The tax rate in per cent: 6, or 0 for a customer who buys for resale, unless typed.
double ask_tax_rate(Entry& e) {
  const bool exempt = rtrim(e.customer.resale) == "Y";
  if (!ask(e, kPromptRow,
           exempt ? "Tax rate % (resale: Enter for 0): " : "Tax rate % (Enter for 6): ",
           CharClass::figures, 6))
    back_to_station(e);
  if (!e.c.input.entry_text.empty()) return e.c.input.entry_value;
  return exempt ? 0 : 6;
}

[[noreturn]] void hand_sale_to_station(Entry& e, double rate) {
  SharedState& st = e.c.state;
  st.tax_rate = float(rate) / 100.0f;
  st.credit_invoice = false;
  st.credit_label.clear();
  st.hold_file_name.clear();
  st.entry_code = "CTR";
  st.caller_id = "SOLD";
  throw ChainTo{"TILLMAIN"};
}

void counter(standin::Context& c) {
  Screen& s = c.screen;
  standin::draw_frame(s, "ORDER ENTRY (COUNTER)");
  Entry e{c};
  if (c.state.caller_id == "RETRIEVE")
    refuse(e, "Held orders are not kept in this installation.", 15);
  standin::show_caller(c, 5);
  standin::show_customer(c, 7);
  take_customer(e);
  take_lines(e);
  clear_prompts(s);
  if (!take_payment(e)) back_to_station(e);
  clear_prompts(s);
  const double rate = ask_tax_rate(e);
  write_order(e, order_tax(e, float(rate)));
  hand_sale_to_station(e, rate);
}

}  // namespace

constexpr std::string_view kAbout =
    "Stands in for the suite's order entry: takes the order of the customer the\n"
    "station handed over (or a cash sale) part by part from the inventory, with labour,\n"
    "freight and discount lines, the payment and the tax rate, writes the station order\n"
    "file and hands the sale to the station to be invoiced.\n";

int main(int argc, char** argv) {
  return standin::run(argc, argv, ProgramKind::Station, {"counter", kAbout, "tillmain(1)"},
                      counter);
}
