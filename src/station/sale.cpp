// The sale's figures, worked out once in the order copy 1 of the invoice counts them, and
// the sale's bytes in the station's side file.
#include "station/sale.h"

#include <bit>
#include <cstring>
#include <stdexcept>

#include "basic/fields.h"
#include "basic/money.h"

namespace till::station {

namespace {

int first_code(std::string_view s) {
  return s.empty() ? 0 : static_cast<unsigned char>(s[0]);
}

// The line's amount: quantity times price, the price alone where that is 0, turned round
// for a returned quantity or a credit invoice (and back again for a returned quantity of
// a station credit). A negative price of a positive quantity is made positive; the
// amount keeps the price as loaded once labour, sublet or freight has been counted.
float line_amount(const Sale& sale, OrderLine& ln) {
  const InvoiceTotals& t = sale.totals;
  const float q = ln.quantity;
  float e = q * ln.unit_price;
  if (ln.unit_price < 0 && q > 0) ln.unit_price = -ln.unit_price;
  if (t.labor + t.sublet + t.freight == 0) e = q * ln.unit_price;
  if (e == 0) e = ln.unit_price;
  if (q < 0 || sale.state.credit_invoice) e = -e;
  if (sale.credit.station_credit && q < 0) e = -e;
  return e;
}

// Every printed line counts into the totals.
void add_to_totals(InvoiceTotals& t, const OrderLine& ln, float e) {
  const float q = ln.quantity;
  t.all_lines += e;
  if (ln.part_number.starts_with("DISCOUNT")) {
    t.discount += ln.unit_price;  // every discount line counts, not only the last
    return;
  }
  if (ln.is_stock_line()) t.taxable += e;
  if (ln.is_labor()) t.labor_block += e;
  if (ln.is_sublet()) t.labor_block += e;
  if (ln.taxable_mark == 0) t.nontaxable += e;
  t.cost += ln.unit_cost * (q == 0 ? 1.0f : q);
}

void figure_line(Sale& sale, OrderLine& ln, LineFigures& f) {
  const SharedState& state = sale.state;
  InvoiceTotals& t = sale.totals;
  if (skipped_line(ln)) {
    f.skipped = true;
    return;
  }
  float e = line_amount(sale, ln);
  // A "SALES-TAX" line is never printed or counted. The one a credit memo loads from the
  // history's summary carries the freight mark when the invoice had shipping without a
  // freight line; as a freight line it would book the tax as freight and take back a row
  // that was never counted, pushing the totals of copy 1 off the form.
  f.sales_tax = ln.description.starts_with("SALES-TAX");
  if (state.caller_id == "SOLD") {
    if (ln.is_labor()) t.labor += e;
    if (ln.is_sublet()) t.sublet += e;
  }
  if (ln.is_freight() && !f.sales_tax) {
    t.freight += e;
    f.gives_back_row = true;
  }
  if (f.sales_tax) return;

  if (ln.is_labor() || ln.is_sublet()) {
    // A fixed amount of labour (no quantity, a price) is the line's amount.
    if (ln.quantity == 0 && ln.unit_price > 0) e = state.credit_invoice ? -ln.unit_price : ln.unit_price;
  } else if (ln.is_freight() && sale.order.header.shipping != 0) {
    // The shipping amount stands in the totals; the freight line only keeps its row.
    f.held_by_shipping = true;
  } else if (!rtrim(ln.description).empty() && !ln.is_freight() && ln.quantity == 0) {
    // A comment line at column 50.
  } else {
    f.serial = !ln.serial_number.empty() && first_code(ln.serial_number) > 32 &&
               !state.credit_invoice;
  }
  f.amount = e;
  if (!f.held_by_shipping) add_to_totals(t, ln, e);
}

// ---- the side file's form of a sale ----

class Writer {
 public:
  void u(uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(v >> (8 * i)));
  }
  void f(float v) { u(std::bit_cast<uint32_t>(v), 4); }
  void b(bool v) { u(v ? 1 : 0, 1); }
  void s(std::string_view v) {
    u(v.size(), 4);
    out.insert(out.end(), v.begin(), v.end());
  }
  std::vector<uint8_t> out;
};

class Reader {
 public:
  explicit Reader(std::span<const uint8_t> in) : in_(in) {}
  uint64_t u(int bytes) {
    need(size_t(bytes));
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= uint64_t(in_[at_ + size_t(i)]) << (8 * i);
    at_ += size_t(bytes);
    return v;
  }
  float f() { return std::bit_cast<float>(uint32_t(u(4))); }
  bool b() { return u(1) != 0; }
  int i() { return int(int32_t(uint32_t(u(4)))); }
  std::string s() {
    const size_t n = size_t(u(4));
    need(n);
    std::string v(reinterpret_cast<const char*>(in_.data() + at_), n);
    at_ += n;
    return v;
  }
  bool done() const { return at_ == in_.size(); }

 private:
  void need(size_t n) const {
    if (at_ + n > in_.size()) throw std::invalid_argument("a sale cut short");
  }
  std::span<const uint8_t> in_;
  size_t at_ = 0;
};

constexpr uint32_t kSaleFormat = 1;

void put_line(Writer& w, const OrderLine& l) {
  for (const std::string* s : {&l.part_number, &l.description, &l.serial_number,
                               &l.superseded_from, &l.unit, &l.line_code, &l.line_ref,
                               &l.salesperson, &l.order_code})
    w.s(*s);
  for (float v : {l.quantity, l.unit_price, l.unit_cost, l.list_price, l.base_price,
                  l.order_value, l.line_value})
    w.f(v);
  for (int v : {l.reprice_flag, l.labor_mark, l.sublet_mark, l.freight_mark, l.nonstock_mark,
                l.taxable_mark})
    w.u(uint32_t(v), 4);
}

OrderLine get_line(Reader& r) {
  OrderLine l;
  for (std::string* s : {&l.part_number, &l.description, &l.serial_number, &l.superseded_from,
                         &l.unit, &l.line_code, &l.line_ref, &l.salesperson, &l.order_code})
    *s = r.s();
  for (float* v : {&l.quantity, &l.unit_price, &l.unit_cost, &l.list_price, &l.base_price,
                   &l.order_value, &l.line_value})
    *v = r.f();
  for (int* v : {&l.reprice_flag, &l.labor_mark, &l.sublet_mark, &l.freight_mark,
                 &l.nonstock_mark, &l.taxable_mark})
    *v = r.i();
  return l;
}

void put_figures(Writer& w, const LineFigures& f) {
  w.f(f.amount);
  for (bool v : {f.skipped, f.sales_tax, f.held_by_shipping, f.gives_back_row, f.serial}) w.b(v);
  w.u(f.history_code[0], 1);
  w.u(f.history_code[1], 1);
  w.u(uint64_t(f.slot), 8);
}

LineFigures get_figures(Reader& r) {
  LineFigures f;
  f.amount = r.f();
  for (bool* v : {&f.skipped, &f.sales_tax, &f.held_by_shipping, &f.gives_back_row, &f.serial})
    *v = r.b();
  f.history_code[0] = uint8_t(r.u(1));
  f.history_code[1] = uint8_t(r.u(1));
  f.slot = int64_t(r.u(8));
  return f;
}

float* total_fields(InvoiceTotals& t, size_t i) {
  float* fields[] = {&t.labor,    &t.sublet,      &t.freight,  &t.all_lines,
                     &t.nontaxable, &t.cost,      &t.taxable,  &t.labor_block,
                     &t.discount, &t.total,       &t.taxable_rounded};
  return i < std::size(fields) ? fields[i] : nullptr;
}

}  // namespace

float held_shipping(const Sale& sale) {
  const float s = sale.order.header.shipping;
  return sale.state.credit_invoice ? s : -s;
}

bool skipped_line(const OrderLine& line) {
  return !line.description.starts_with("CORE-CHARGE") &&
         rtrim(line.part_number).starts_with("DELETED");
}

void figure_sale(Sale& sale) {
  // A credit memo's labour and sublet sums are the credited invoice's, given with it;
  // only a sold order gathers them from its lines.
  const InvoiceTotals given = sale.totals;
  sale.totals = InvoiceTotals{};
  if (sale.state.caller_id != "SOLD") {
    sale.totals.labor = given.labor;
    sale.totals.sublet = given.sublet;
  }
  sale.figures.resize(sale.order.lines.size());
  for (size_t i = 0; i < sale.order.lines.size(); ++i) {
    LineFigures& f = sale.figures[i];
    const LineFigures looked_up = f;
    f = LineFigures{};
    f.history_code = looked_up.history_code;
    f.slot = looked_up.slot;
    figure_line(sale, sale.order.lines[i], f);
  }
  total_sale(sale);
}

void total_sale(Sale& sale) {
  InvoiceTotals& t = sale.totals;
  float& tax = sale.order.header.tax;
  t.taxable_rounded = round_cents(t.taxable);
  if (tax != 0 && sale.state.tax_recompute && sale.state.caller_id == "COUNTER")
    tax = round_tax(t.taxable_rounded * sale.state.tax_rate);
  const float held = held_shipping(sale);
  float total = t.taxable + t.labor_block;
  total = total + tax;
  total = total - held;
  total = total + t.discount;
  t.total = total;
}

std::vector<uint8_t> encode_sale(const Sale& sale) {
  Writer w;
  w.u(kSaleFormat, 4);
  w.u(sale.order.lines.size(), 4);
  for (size_t i = 0; i < sale.order.lines.size(); ++i) {
    put_line(w, sale.order.lines[i]);
    put_figures(w, i < sale.figures.size() ? sale.figures[i] : LineFigures{});
  }
  const OrderHeader& h = sale.order.header;
  for (const std::string* s : {&h.name, &h.address_1, &h.address_2, &h.city, &h.contact,
                               &h.parcels, &h.po_number, &h.order_code})
    w.s(*s);
  w.f(h.tax);
  w.f(h.shipping);
  const OrderCosts& c = sale.order.costs;
  for (float v : {c.labor_cost, c.sublet_cost, c.inventory_cost, c.merchandise_amount}) w.f(v);
  w.u(sale.order.digest, 8);
  std::array<uint8_t, kCustomerRecordLength> customer{};
  encode_customer(sale.customer, customer);
  w.s(std::string_view(reinterpret_cast<const char*>(customer.data()), customer.size()));
  const CreditMemo& m = sale.credit;
  w.b(m.station_credit);
  w.u(uint32_t(m.credited_invoice_number), 4);
  for (float v : {m.card_amount, m.carried_tax, m.credited_total}) w.f(v);
  w.u(uint64_t(m.credited_summary_record), 8);
  InvoiceTotals totals = sale.totals;
  for (size_t i = 0; float* v = total_fields(totals, i); ++i) w.f(*v);
  SharedState state = sale.state;
  state.card_number.clear();  // a secret: never in a file of the data directory
  w.s(encode_shared_state(state));
  w.s(sale.facts.today);
  w.u(uint32_t(sale.facts.current_period), 4);
  w.b(sale.facts.in_state);
  const PostingSettings& p = sale.settings;
  w.b(p.post_to_journal);
  w.b(p.record_card_sales);
  w.s(p.deposit_file);
  w.b(p.allow_negative_stock);
  w.b(p.period_tracking);
  w.u(sale.journal.size(), 4);
  for (const BookedEntry& e : sale.journal) {
    w.s(e.account);
    w.s(e.description);
    w.f(e.debit);
    w.f(e.credit);
  }
  w.s(sale.deposit_account);
  w.u(sale.token, 8);
  w.b(sale.card_charged);
  w.u(uint32_t(sale.invoice_number), 4);
  return std::move(w.out);
}

Sale decode_sale(std::span<const uint8_t> bytes) {
  Reader r(bytes);
  if (r.u(4) != kSaleFormat) throw std::invalid_argument("not a sale of this station's form");
  Sale sale;
  const uint64_t lines = r.u(4);
  if (lines > 4 * kMaxOrderLines) throw std::invalid_argument("a sale of too many lines");
  for (uint64_t i = 0; i < lines; ++i) {
    sale.order.lines.push_back(get_line(r));
    sale.figures.push_back(get_figures(r));
  }
  OrderHeader& h = sale.order.header;
  for (std::string* s : {&h.name, &h.address_1, &h.address_2, &h.city, &h.contact, &h.parcels,
                         &h.po_number, &h.order_code})
    *s = r.s();
  h.tax = r.f();
  h.shipping = r.f();
  OrderCosts& c = sale.order.costs;
  for (float* v : {&c.labor_cost, &c.sublet_cost, &c.inventory_cost, &c.merchandise_amount})
    *v = r.f();
  sale.order.digest = r.u(8);
  const std::string customer = r.s();
  if (customer.size() != kCustomerRecordLength) throw std::invalid_argument("a customer cut short");
  sale.customer = decode_customer(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(customer.data()), customer.size()));
  CreditMemo& m = sale.credit;
  m.station_credit = r.b();
  m.credited_invoice_number = r.i();
  for (float* v : {&m.card_amount, &m.carried_tax, &m.credited_total}) *v = r.f();
  m.credited_summary_record = int64_t(r.u(8));
  for (size_t i = 0; float* v = total_fields(sale.totals, i); ++i) *v = r.f();
  sale.state = decode_shared_state(r.s());
  sale.facts.today = r.s();
  sale.facts.current_period = r.i();
  sale.facts.in_state = r.b();
  PostingSettings& p = sale.settings;
  p.post_to_journal = r.b();
  p.record_card_sales = r.b();
  p.deposit_file = r.s();
  p.allow_negative_stock = r.b();
  p.period_tracking = r.b();
  const uint64_t entries = r.u(4);
  if (entries > 64) throw std::invalid_argument("a sale of too many journal entries");
  for (uint64_t i = 0; i < entries; ++i) {
    BookedEntry e;
    e.account = r.s();
    e.description = r.s();
    e.debit = r.f();
    e.credit = r.f();
    sale.journal.push_back(std::move(e));
  }
  sale.deposit_account = r.s();
  sale.token = r.u(8);
  sale.card_charged = r.b();
  sale.invoice_number = r.i();
  if (!r.done()) throw std::invalid_argument("bytes after a sale");
  return sale;
}

}  // namespace till::station
