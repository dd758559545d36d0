// A data set for the credit memo flows: the front end's program data with the card
// switches, a customer, and sales posted by running the station on sold orders, so that
// the history the credit looks up is the one invoicing wrote.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "basic/fields.h"
#include "flow/station_harness.h"
#include "foundation/customer.h"
#include "records/sales.h"
#include "records/station_files.h"

namespace till::credit_flow {

using station_flow::any_dump;
using station_flow::Dump;
using station_flow::RunResult;
using station_flow::slurp;
using station_flow::spit;
namespace fs = std::filesystem;

struct Item {
  std::string part;
  float quantity = 1;
  float price = 0;
  bool taxable = false;
  bool freight = false;
  bool labor = false;
};

// The customer of the account sales: record 5, customer number 1004.
inline constexpr int kAccount = 5;

class CreditData : public station_flow::DataSet {
 public:
  CreditData() {
    program_data(station_flow::ProgramData{});
    CustomerFileHeader h;
    h.next_record = kAccount + 1;
    std::array<uint8_t, kCustomerRecordLength> rec{};
    encode_customer_header(h, rec);
    file_system->open_records((dir / "I-CUST.DAT").string(), kCustomerRecordLength)->write(1, rec);
    CustomerRecord c;
    c.company_name = "ACME SUPPLY";
    c.street_address = "1234 MAIN STREET";
    c.city = "SPRINGFIELD";
    c.state_zip = "IL62701";
    c.terms = "NET-30";
    c.price_level = "A";
    put_customer(kAccount, c);
  }

  // One character of the program data file.
  void pgm_text(int record, int offset, const std::string& text) {
    auto f = file_system->open_records((dir / "#PGM.DAT").string(), 128);
    std::array<uint8_t, 128> r{};
    f->read(record, r);
    put_text(r, size_t(offset), text.size(), text);
    f->write(record, r);
  }
  void card_authorization_on() { pgm_text(8, 107, "Y"); }

  void put_customer(int record, const CustomerRecord& c) {
    std::array<uint8_t, kCustomerRecordLength> rec{};
    encode_customer(c, rec);
    file_system->open_records((dir / "I-CUST.DAT").string(), kCustomerRecordLength)
        ->write(record, rec);
  }
  CustomerRecord customer(int record) {
    std::array<uint8_t, kCustomerRecordLength> rec{};
    file_system->open_records((dir / "I-CUST.DAT").string(), kCustomerRecordLength)
        ->read(record, rec);
    return decode_customer(rec);
  }

  // The order file order entry leaves for station 1.
  void order(const std::vector<Item>& items, float tax, float shipping = 0) {
    auto f = file_system->open_records((dir / "1.DAT").string(), kStationOrderRecordLength);
    StationOrderHeader head;
    head.set_line_count(int16_t(items.size() + 1));
    f->write(1, head.bytes());
    int r = 2;
    for (const Item& it : items) {
      StationOrderRecord rec;
      // Order entry leaves blanks in the fields it does not fill.
      rec.raw.fill(' ');
      for (int16_t none : {0}) {
        rec.set_nonstock_mark(none);
        rec.set_labor_mark(none);
        rec.set_freight_mark(none);
        rec.set_sublet_mark(none);
        rec.set_reprice_flag(none);
      }
      rec.set_order_shipping(shipping);
      rec.set_freight_mark(it.freight ? -1 : 0);
      rec.set_labor_mark(it.labor ? -1 : 0);
      rec.set_part_number(it.part);
      rec.set_description(it.part + " PART");
      rec.set_unit_cost(it.price / 2);
      rec.set_list_price(it.price);
      rec.set_unit_price(it.price);
      rec.set_quantity(it.quantity);
      rec.set_taxable_mark(it.taxable ? -1 : 0);
      rec.set_order_tax(tax);
      rec.set_salesperson("JS");
      f->write(r++, rec.bytes());
    }
  }

  // Invoices a sold order: the station started by order entry with "SOLD".
  RunResult sell(const std::vector<Item>& items, float tax, SharedState s, const std::string& keys,
                 float shipping = 0) {
    order(items, tax, shipping);
    s.station_id = "1";
    s.caller_id = "SOLD";
    state(s);
    RunResult r = run("tillmain", keys);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.next_program, "TILLMAIN");
    return r;
  }
  RunResult cash_sale(const std::vector<Item>& items, float tax, float shipping = 0) {
    SharedState s;
    s.payment_type = "CASH-SALE";
    s.paid_at_sale = true;
    return sell(items, tax, s, "500{Enter}{Esc}", shipping);
  }
  RunResult account_sale(const std::vector<Item>& items, float tax) {
    SharedState s;
    s.customer_record = kAccount;
    s.payment_type = "NET-30";
    return sell(items, tax, s, "{Esc}");
  }

  // The station started by WICKET for a credit memo, typing `keys`.
  RunResult credit(const std::string& keys, const std::map<std::string, std::string>& env = {}) {
    state(station_flow::credit_memo_state("1"));
    return run("tillmain", keys, env);
  }

  int64_t history_next() {
    HistoryHeader h;
    file_system->open_records((dir / "HISTORY.DAT").string(), 128)->read(1, h.bytes());
    return read_next_record(h.bytes(), HistoryHeader::F::next_record);
  }
  HistoryRecord history(int64_t r) {
    auto f = file_system->open_records((dir / "HISTORY.DAT").string(), 128);
    return read_record<HistoryRecord>(*f, r);
  }
  // The summary records in the history, in their order.
  std::vector<HistoryRecord> summaries() {
    std::vector<HistoryRecord> out;
    for (int64_t r = 2; r < history_next(); ++r)
      if (HistoryRecord h = history(r); h.is_summary()) out.push_back(h);
    return out;
  }
  DailySalesRecord today() {
    auto f = file_system->open_records((dir / "SALES.DAT").string(), 128);
    SalesHeader h = read_record<SalesHeader>(*f, 1);
    return read_record<DailySalesRecord>(*f, std::max<int64_t>(2, std::llround(h.current_day_record())));
  }
  std::string printed() { return slurp(dir / "LPT1.PRN"); }
};

// True when some screen of the run shows `text` at row, column.
inline bool shown(const RunResult& r, int row, int col, const std::string& text) {
  return any_dump(r, [&](const Dump& d) {
    return d.cells(row, col, col + int(text.size()) - 1) == text;
  });
}

}  // namespace till::credit_flow
