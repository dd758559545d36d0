// A data set for the invoicing and posting flows: the front end's program data with the
// switches posting looks at, two account customers (one in the company's state, one
// out of it), an inventory placed by the part hash, a posting table with its accounts,
// and the order that order entry leaves for station 1. Every changed record is read
// back through the record layouts.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "basic/fields.h"
#include "flow/station_harness.h"
#include "foundation/customer.h"
#include "records/accounting.h"
#include "records/inventory.h"
#include "records/sales.h"
#include "records/station_files.h"

namespace till::posting_flow {

using station_flow::any_dump;
using station_flow::Dump;
using station_flow::RunResult;
using station_flow::slurp;
namespace fs = std::filesystem;

inline constexpr int kInState = 5;   // customer 1004, IL like the company
inline constexpr int kOutState = 6;  // customer 1005, IN
// Used as an exclusive bound: the constructor writes inventory slots 1 to 100 and, with the next
// constant, supersede slots 1 to 30. part() and part_record() must pass the same sizes, or the
// probe would start from another slot.
inline constexpr float kTableSize = 101;
inline constexpr int kSupersedeSize = 31;

// The tests fill this by position, so {"BOLT", 2, 5, 3, true} means quantity 2, price 5, cost 3,
// taxable. A new field belongs at the end, where its default keeps the existing lists valid.
struct Line {
  std::string part;
  float quantity = 1;
  float price = 0;
  float cost = 0;
  bool taxable = false;
  bool labor = false;
  bool freight = false;
  std::string serial;
  std::string description;
  bool sublet = false;
};

class PostingData : public station_flow::DataSet {
 public:
  PostingData() {
    program_data(station_flow::ProgramData{});
    CustomerFileHeader h;
    // One past the last customer written, here 7. put_customer() does not move this counter, so a
    // customer added at a later record needs the header rewritten too.
    h.next_record = kOutState + 1;
    std::array<uint8_t, kCustomerRecordLength> rec{};
    encode_customer_header(h, rec);
    records("I-CUST.DAT", kCustomerRecordLength)->write(1, rec);
    put_customer(kInState, customer("BAKER & SONS", "IL62701"));
    put_customer(kOutState, customer("HOOSIER FARMS", "IN46201"));
    auto inv = records("#INV.DAT", 384);
    // The slots have to exist as marked empty records, because part() accepts only a slot whose
    // record reports itself empty.
    for (int n = 1; n < kTableSize; ++n) inv->write(n, InventoryRecord::empty_slot().bytes());
    auto sup = records("#USE.DAT", 30);
    for (int n = 1; n < kSupersedeSize; ++n) sup->write(n, SupersedeRecord::empty_slot().bytes());
    ledger({{16, "1100"},
            {19, "4300"},
            {20, "4200"},
            {21, "2300"},
            {22, "4250"},
            {23, "4000"},
            {24, "4010"},
            {25, "5000"},
            {26, "1300"},
            {27, "4020"}});
  }

  // Opens the file anew on each call and hands the caller the only handle. Most callers use it as
  // a temporary, so it is closed at the end of the statement.
  std::unique_ptr<RecordFile> records(const std::string& name, int length) {
    return file_system->open_records((dir / name).string(), length);
  }

  static CustomerRecord customer(const std::string& name, const std::string& state_zip) {
    CustomerRecord c;
    c.company_name = name;
    c.contact_name = "PAT";
    c.street_address = "9 ELM RD";
    c.city = "SPRINGFIELD";
    c.state_zip = state_zip;
    c.terms = "NET-30";
    c.price_level = "A";
    c.invoice_code = "B7";
    c.ytd_sales = 1000;
    // Money owed is negative here: a 50.60 sale on account takes the balance from -200 to -250.60,
    // while the sales of the year rise from 1000 to 1050.60.
    c.account_balance = -200;
    return c;
  }
  void put_customer(int record, const CustomerRecord& c) {
    std::array<uint8_t, kCustomerRecordLength> rec{};
    encode_customer(c, rec);
    records("I-CUST.DAT", kCustomerRecordLength)->write(record, rec);
  }
  CustomerRecord customer_at(int record) {
    std::array<uint8_t, kCustomerRecordLength> rec{};
    records("I-CUST.DAT", kCustomerRecordLength)->read(record, rec);
    return decode_customer(rec);
  }

  // Bytes of the program data file (record, offset, text).
  void pgm(int record, int offset, const std::string& text) {
    auto f = records("#PGM.DAT", 128);
    std::array<uint8_t, 128> r{};
    // Reads the record before changing it, so that only the bytes covered by the text differ and
    // the other switches in the same record keep their values.
    f->read(record, r);
    put_text(r, size_t(offset), text.size(), text);
    f->write(record, r);
  }
  void journal_on() { pgm(22, 4, "Y"); }
  void card_sales_on() { pgm(8, 76, "Y"); }
  // Writes as many characters as the number has digits; copies(0) replaces one byte and leaves the
  // next as it was.
  void copies(int n) { pgm(30, 40, std::to_string(n)); }

  // The posting table and the account file: category -> account.
  void ledger(const std::vector<std::pair<int, std::string>>& accounts) {
    // Both files are written over in place, not cut short. A second call with fewer accounts
    // leaves the entries of categories it does not name, which is why a test overwrites category
    // 23 by hand after such a call.
    auto table = records("GLTABLE.DAT", 32);
    auto gl = records("GL.DAT", 512);
    GlAccountHeader h;
    // The count is the number of the record after the last account: ten accounts fill records 2 to
    // 11 behind the header, giving 12.
    h.set_account_count(int16_t(accounts.size() + 2));
    gl->write(1, h.bytes());
    int64_t n = 2;
    for (const auto& [category, account] : accounts) {
      GlTableRecord t;
      t.raw.fill(' ');
      t.set_account_number(account);
      // The category is itself the record number in this table, so gaps are possible, whereas the
      // accounts are packed one after another from record 2.
      table->write(category, t.bytes());
      GlAccountRecord a;
      a.raw.fill(' ');
      a.set_account_number(account);
      gl->write(n++, a.bytes());
    }
  }

  // A part at its hashed slot (the probe's first free slot).
  void part(const std::string& number, double stock, double cost = 0, double price = 0) {
    auto inv = records("#INV.DAT", 384);
    const std::string key = part_key(number);
    InventoryRecord r;
    // Starts at the slot the hash gives and moves on past each occupied one. The callback never
    // reports a match, so adding the same number twice makes a second record instead of replacing
    // the first.
    const ProbeResult p =
        probe_slots(inventory_slot(part_hash(key), kTableSize), kTableSize, [&](int64_t s) {
          inv->read(s, r.bytes());
          return r.is_empty_slot() ? SlotVerdict::empty : SlotVerdict::other;
        });
    // A failed assertion leaves only this method: no part is written, and the calling test or
    // constructor carries on.
    ASSERT_EQ(p.kind, ProbeResult::Kind::empty);
    InventoryRecord rec = InventoryRecord::empty_slot();
    rec.set_part_number(stored_part_number(key));
    rec.set_description("STOCK " + number);
    rec.set_unit("EA ");
    rec.set_stock_count_a(stock);
    // Both counts start equal so that a test can see them move together: 10 less lines of 2 and 3
    // must leave 5 in each.
    rec.set_stock_count_b(stock);
    rec.set_units_sold_total(0);
    rec.set_units_sold_period(0);
    rec.set_reset_amount_1(0);
    rec.set_reset_amount_2(0);
    rec.set_period_stamp(0);
    rec.set_unit_cost(cost);
    // The same price at all four levels keeps the customer's price level from mattering.
    for (char level : {'A', 'B', 'C', 'D'}) rec.set_price(level, price);
    inv->write(p.slot, rec.bytes());
  }
  InventoryRecord part_record(const std::string& number) {
    auto inv = records("#INV.DAT", 384);
    auto sup = records("#USE.DAT", 30);
    // Only the record is returned, not whether the part was found, so ask for numbers that part()
    // has placed.
    return locate_part(*inv, *sup, kTableSize, kSupersedeSize, number).record;
  }

  // The order file of station 1, with its header values on every line.
  void order(const std::vector<Line>& lines, float tax, float shipping = 0,
             const std::string& name = "", const std::string& station = "1") {
    std::vector<StationOrderRecord> recs;
    for (const Line& l : lines) {
      StationOrderRecord r;
      r.raw.fill(' ');
      // The record was just filled with spaces, which suits text but not binary numbers: two space
      // bytes read as an int16 are 8224. Every single and int16 field is therefore zeroed before
      // the real values are set.
      for (const FieldSpec& f : StationOrderRecord::kLayout) {
        if (f.enc == Enc::single) set_field_single(r.bytes(), f, 0);
        if (f.enc == Enc::int16) set_field_int16(r.bytes(), f, 0);
      }
      r.set_part_number(l.part);
      r.set_description(l.description.empty() ? "ORDER " + l.part : l.description);
      r.set_quantity(l.quantity);
      r.set_unit_price(l.price);
      r.set_unit_cost(l.cost);
      // The marks are numbers, with -1 for true and 0 for false.
      r.set_taxable_mark(l.taxable ? -1 : 0);
      r.set_labor_mark(l.labor ? -1 : 0);
      r.set_freight_mark(l.freight ? -1 : 0);
      r.set_sublet_mark(l.sublet ? -1 : 0);
      // Derived, not given by the test: a labor, freight or sublet line is also marked as
      // non-stock.
      r.set_nonstock_mark(l.labor || l.freight || l.sublet ? -1 : 0);
      r.set_serial_number(l.serial);
      r.set_salesperson("JQP");
      r.set_order_name(name);
      r.set_po_number("PO-9");
      // The tax is stored as the test gives it and is not worked out from the lines, so a taxable
      // line may go with a tax of 0.
      r.set_order_tax(tax);
      r.set_order_shipping(shipping);
      recs.push_back(r);
    }
    // An empty list is written as well, giving an order file that counts no line; the tax,
    // shipping and name are then stored nowhere.
    write_station_order(*records(station + ".DAT", 340), recs);
  }

  // The shared state of a sold order handed over by order entry.
  static SharedState sold(int customer_record, const std::string& terms, bool paid) {
    // Returned by value so that a test can add card details, a credit label or a hold file before
    // passing it to sell().
    SharedState s;
    s.station_id = "1";
    s.caller_id = "SOLD";
    // This is a record number, not a customer number: record 5 holds customer 1004. The tests pass
    // 0 for a cash sale without an account, which is posted under 999.
    s.customer_record = customer_record;
    s.payment_type = terms;
    s.paid_at_sale = paid;
    s.salesperson_code = "JQP";
    return s;
  }

  RunResult sell(const SharedState& s, const std::string& keys) {
    // The state has to be in place before the program starts, since it tells the station that a
    // sold order is waiting. The order file must have been written by then too.
    state(s);
    return run("tillmain", keys);
  }

  template <class R>
  R rec(const std::string& file, int64_t n) {
    // The record length comes from the type, so the type must have the length of the file's
    // records or record n is read from the wrong place.
    return read_record<R>(*records(file, int(R::kLength)), n);
  }
  // The count depends on the length given, which must be the one the file is written with.
  int64_t count(const std::string& file, int length) {
    return records(file, length)->record_count();
  }
  std::string printed() { return slurp(dir / "LPT1.PRN"); }
};

// One journal entry as its texts stand in JOURNAL.DAT.
struct JournalLine {
  // Amounts are compared as text, including the leading space, as in " 5.3" or " 0".
  std::string account, description, debit, credit;
};

// GoogleTest finds this by argument lookup and uses it to show entries readably when a comparison
// fails.
inline void PrintTo(const JournalLine& j, std::ostream* os) {
  *os << "{" << j.account << " " << j.description << " debit '" << j.debit << "' credit '"
      << j.credit << "'}";
}

inline bool operator==(const JournalLine& a, const JournalLine& b) {
  return a.account == b.account && a.description == b.description && a.debit == b.debit &&
         a.credit == b.credit;
}

// The journal entries (period 1) of one invoice, by its reference, or of all.
inline std::vector<JournalLine> journal(PostingData& data, const std::string& reference = " 1") {
  std::vector<JournalLine> out;
  // The header's counter is the first unused record, so entries run from record 2 up to, but not
  // including, it.
  const int64_t next = read_next_record(data.rec<JournalHeader>("JOURNAL.DAT", 1).raw,
                                        JournalHeader::F::next_record);
  for (int64_t n = 2; n < next; ++n) {
    const JournalRecord j = data.rec<JournalRecord>("JOURNAL.DAT", n);
    // Checked before the filter, so it covers the entries of other invoices too; the period is
    // checked only for the entries that are kept.
    EXPECT_EQ(rtrim(j.source()), "POS");
    // Only trailing spaces are trimmed, so the reference must carry its leading space, as the
    // default " 1" does. An empty reference keeps every entry.
    if (!reference.empty() && rtrim(j.reference()) != reference) continue;
    EXPECT_EQ(j.period(), 1);
    out.push_back({rtrim(j.account_number()), rtrim(j.description()), rtrim(j.debit_text()),
                   rtrim(j.credit_text())});
  }
  return out;
}

}  // namespace till::posting_flow
