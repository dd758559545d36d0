// The daily sales file SALES.DAT (the invoice counter and one totals record per day),
// the sales history HISTORY.DAT (a record per invoice line and a summary per invoice)
// and the invoice report file INVOIRPT.DAT (a record per invoice).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "records/layout.h"

namespace till {

inline constexpr std::string_view kSalesFileName = "SALES.DAT";
inline constexpr std::string_view kHistoryFileName = "HISTORY.DAT";
inline constexpr std::string_view kInvoiceReportFileName = "INVOIRPT.DAT";
// Matches the literal 128 in SalesHeader and DailySalesRecord and in their static_asserts.
// Changing this constant alone would not resize either record, so all of them have to move
// together.
inline constexpr int kSalesRecordLength = 128;

// Invoice numbers run from 1 to this and then start again at 1.
inline constexpr int kLastInvoiceNumber = 30000;

// Shares its 128-byte length with DailySalesRecord, so both kinds fit one file of fixed-length
// records. The struct keeps no separate values: each accessor decodes or encodes its field in the
// record's own bytes. A setter therefore changes memory only, and the file follows once those
// bytes are written.
struct SalesHeader : RecordBytes<128> {
  struct F {
    // The arguments are the field name, its byte offset counted from 0, its length in bytes and
    // its encoding. This field takes bytes 0 to 7, so the next one starts at 8. A double holds
    // whole numbers exactly up to 2 to the power 53, so a record number loses nothing here.
    static constexpr FieldSpec current_day_record{"current_day_record", 0, 8, Enc::dbl};
    // Four bytes are set aside, 8 to 11, although the value is an int16_t. The filler in kLayout
    // therefore starts at 12 and not at 10.
    static constexpr FieldSpec next_invoice_number{"next_invoice_number", 8, 4, Enc::int16};
  };
  // Lists the record from first byte to last, with unused_bytes(offset, length) standing for what
  // no field claims: 8 + 4 + 116 = 128. A new field has to be cut out of such a filler, and the
  // filler's offset and length adjusted to match.
  static constexpr std::array kLayout{F::current_day_record, F::next_invoice_number,
                                      unused_bytes(12, 116)};
  using RecordBytes::RecordBytes;

  double current_day_record() const { return dbl(F::current_day_record); }
  void set_current_day_record(double v) { set_dbl(F::current_day_record, v); }
  int16_t next_invoice_number() const { return int16(F::next_invoice_number); }
  // An int16_t reaches 32767, which leaves room for kLastInvoiceNumber. invoice_number_after
  // returns the same type, so its result can be stored here as it is.
  void set_next_invoice_number(int16_t v) { set_int16(F::next_invoice_number, v); }
};
// Evaluated at compile time: a layout that layout_covers rejects for 128 bytes stops the build
// before it can touch a data file.
static_assert(layout_covers(SalesHeader::kLayout, 128));

// The number after `used`: used + 1, or 1 once used is above 29999.
inline int16_t invoice_number_after(int used) {
  return static_cast<int16_t>(used > kLastInvoiceNumber - 1 ? 1 : used + 1);
}
// How far invoice number `to` lies ahead of `from`, the numbers going round after the
// last (0 .. kLastInvoiceNumber - 1).
inline int invoice_numbers_ahead(int from, int to) {
  return ((to - from) % kLastInvoiceNumber + kLastInvoiceNumber) % kLastInvoiceNumber;
}

// The offsets are the file format, so moving a field would make existing records decode wrongly.
// Space for anything new has to come from the gaps at 12, 24 and 50. Some doubles start at offsets
// that are not multiples of 8, such as 58 and 66. A plain C++ struct would normally pad there,
// while access by offset keeps the fields packed.
struct DailySalesRecord : RecordBytes<128> {
  struct F {
    static constexpr FieldSpec instate_nontaxable{"instate_nontaxable", 0, 8, Enc::dbl};
    // A four-byte single, while the sales and cost totals in this record take eight bytes. A float
    // has 24 significant bits, so from 131072 up neighbouring values lie 1/64 apart, which is more
    // than a cent. A sum built in a double and stored once loses less than one passed through this
    // field at every step.
    static constexpr FieldSpec tax_collected{"tax_collected", 8, 4, Enc::single};
    static constexpr FieldSpec labor_sales{"labor_sales", 16, 8, Enc::dbl};
    // Eight characters, enough for a date with a two-digit year. A form such as 01/02/2003 needs
    // ten and does not fit.
    static constexpr FieldSpec day_date{"day_date", 32, 8, Enc::text};
    static constexpr FieldSpec charge_sales{"charge_sales", 40, 8, Enc::dbl};
    // Two bytes, so a day's count can go no higher than 32767.
    static constexpr FieldSpec invoice_count{"invoice_count", 48, 2, Enc::int16};
    static constexpr FieldSpec cost_total{"cost_total", 58, 8, Enc::dbl};
    static constexpr FieldSpec gross_lines{"gross_lines", 66, 8, Enc::dbl};
    // Two characters, one fewer than the salesperson fields of HistoryRecord and
    // InvoiceReportRecord, so a three-character code does not fit here.
    static constexpr FieldSpec last_operator{"last_operator", 74, 2, Enc::text};
    static constexpr FieldSpec taxable_sales{"taxable_sales", 76, 8, Enc::dbl};
    static constexpr FieldSpec freight_sales{"freight_sales", 84, 8, Enc::dbl};
    static constexpr FieldSpec sublet_labor_sales{"sublet_labor_sales", 92, 8, Enc::dbl};
    static constexpr FieldSpec outstate_sales{"outstate_sales", 100, 8, Enc::dbl};
    static constexpr FieldSpec cash_sales{"cash_sales", 108, 8, Enc::dbl};
    static constexpr FieldSpec credit_total{"credit_total", 116, 8, Enc::dbl};
    // Listed as a field and not as unused bytes, so its value can be read by name. Only a getter
    // is declared for it below.
    static constexpr FieldSpec reserved_124{"reserved_124", 124, 4, Enc::single};
  };
  // The three fillers take 4 + 8 + 8 = 20 bytes and the fields the other 108. The order follows
  // the offsets, and each entry begins where the one before it ends: invoice_count covers 48 and
  // 49, the filler 50 to 57, and cost_total starts at 58.
  static constexpr std::array kLayout{
      F::instate_nontaxable, F::tax_collected, unused_bytes(12, 4),   F::labor_sales,
      unused_bytes(24, 8),   F::day_date,      F::charge_sales,       F::invoice_count,
      unused_bytes(50, 8),   F::cost_total,    F::gross_lines,        F::last_operator,
      F::taxable_sales,      F::freight_sales, F::sublet_labor_sales, F::outstate_sales,
      F::cash_sales,         F::credit_total,  F::reserved_124};
  using RecordBytes::RecordBytes;

  double instate_nontaxable() const { return dbl(F::instate_nontaxable); }
  void set_instate_nontaxable(double v) { set_dbl(F::instate_nontaxable, v); }
  float tax_collected() const { return single(F::tax_collected); }
  void set_tax_collected(float v) { set_single(F::tax_collected, v); }
  double labor_sales() const { return dbl(F::labor_sales); }
  void set_labor_sales(double v) { set_dbl(F::labor_sales, v); }
  std::string day_date() const { return text(F::day_date); }
  void set_day_date(std::string_view v) { set_text(F::day_date, v); }
  double charge_sales() const { return dbl(F::charge_sales); }
  void set_charge_sales(double v) { set_dbl(F::charge_sales, v); }
  int16_t invoice_count() const { return int16(F::invoice_count); }
  void set_invoice_count(int16_t v) { set_int16(F::invoice_count, v); }
  double cost_total() const { return dbl(F::cost_total); }
  void set_cost_total(double v) { set_dbl(F::cost_total, v); }
  double gross_lines() const { return dbl(F::gross_lines); }
  void set_gross_lines(double v) { set_dbl(F::gross_lines, v); }
  std::string last_operator() const { return text(F::last_operator); }
  void set_last_operator(std::string_view v) { set_text(F::last_operator, v); }
  double taxable_sales() const { return dbl(F::taxable_sales); }
  void set_taxable_sales(double v) { set_dbl(F::taxable_sales, v); }
  double freight_sales() const { return dbl(F::freight_sales); }
  void set_freight_sales(double v) { set_dbl(F::freight_sales, v); }
  double sublet_labor_sales() const { return dbl(F::sublet_labor_sales); }
  void set_sublet_labor_sales(double v) { set_dbl(F::sublet_labor_sales, v); }
  double outstate_sales() const { return dbl(F::outstate_sales); }
  void set_outstate_sales(double v) { set_dbl(F::outstate_sales, v); }
  double cash_sales() const { return dbl(F::cash_sales); }
  void set_cash_sales(double v) { set_dbl(F::cash_sales, v); }
  double credit_total() const { return dbl(F::credit_total); }
  void set_credit_total(double v) { set_dbl(F::credit_total, v); }
  float reserved_124() const { return single(F::reserved_124); }
};
static_assert(layout_covers(DailySalesRecord::kLayout, 128));

// Leads the history file with the same record length as HistoryRecord. The struct adds no
// accessors of its own, so F::next_record is the description to use for reading or writing the
// value.
struct HistoryHeader : RecordBytes<128> {
  struct F {
    // The number is a single inside a 15-byte field, the same span that part_number takes in a
    // HistoryRecord. A float counts whole numbers without gaps only up to 16777216, which bounds
    // the record numbers it can carry.
    static constexpr FieldSpec next_record{"next_record", 0, 15, Enc::single};
  };
  static constexpr std::array kLayout{F::next_record, unused_bytes(15, 113)};
  using RecordBytes::RecordBytes;
};
static_assert(layout_covers(HistoryHeader::kLayout, 128));

// One layout serves both the line records and the invoice summaries, and is_summary tells them
// apart. The fields fill all 128 bytes with no filler, so a new field can only come from shrinking
// or reusing an existing one.
struct HistoryRecord : RecordBytes<128> {
  struct F {
    static constexpr FieldSpec part_number{"part_number", 0, 15, Enc::text};
    // A single and not an integer, so fractional quantities such as 2.5 can be stored.
    static constexpr FieldSpec quantity{"quantity", 15, 4, Enc::single};
    static constexpr FieldSpec customer_name{"customer_name", 19, 20, Enc::text};
    // This field and sublet_ref have getters but no setters here, so code that builds a record
    // through the setters leaves both spans as they were.
    static constexpr FieldSpec labor_ref{"labor_ref", 39, 4, Enc::single};
    static constexpr FieldSpec sublet_ref{"sublet_ref", 43, 4, Enc::single};
    // Raw encoding: the two bytes are passed through as they are, with no text or number
    // conversion.
    static constexpr FieldSpec history_code{"history_code", 47, 2, Enc::raw};
    static constexpr FieldSpec unit_price{"unit_price", 49, 4, Enc::single};
    static constexpr FieldSpec sale_date{"sale_date", 53, 8, Enc::text};
    // Numbers start again at 1 after 30000, so in a long history the same number can belong to
    // more than one invoice. A search by number alone may need sale_date or the customer to tell
    // them apart.
    static constexpr FieldSpec invoice_number{"invoice_number", 61, 2, Enc::int16};
    static constexpr FieldSpec customer_number{"customer_number", 63, 2, Enc::int16};
    // Holds 25 characters, while the description in StationOrderRecord has 70, so a long order
    // description does not fit here whole.
    static constexpr FieldSpec description{"description", 65, 25, Enc::text};
    static constexpr FieldSpec terms{"terms", 90, 10, Enc::text};
    static constexpr FieldSpec salesperson{"salesperson", 100, 3, Enc::text};
    static constexpr FieldSpec tax_mark{"tax_mark", 103, 4, Enc::single};
    static constexpr FieldSpec freight_amount{"freight_amount", 107, 4, Enc::single};
    // Decides the record kind. Any nonzero value makes is_summary true, including a negative one:
    // -25.00 is a summary, exactly 0 is a line. Code that writes a line record has to keep 0 here,
    // whatever the line itself is worth.
    static constexpr FieldSpec invoice_total{"invoice_total", 111, 4, Enc::single};
    static constexpr FieldSpec unit_cost{"unit_cost", 115, 4, Enc::single};
    static constexpr FieldSpec labor_total{"labor_total", 119, 4, Enc::single};
    static constexpr FieldSpec sublet_total{"sublet_total", 123, 4, Enc::single};
    // One character in the last byte of the record, offset 127.
    static constexpr FieldSpec credited_flag{"credited_flag", 127, 1, Enc::text};
  };
  static constexpr std::array kLayout{
      F::part_number,   F::quantity,   F::customer_name, F::labor_ref,      F::sublet_ref,
      F::history_code,  F::unit_price, F::sale_date,     F::invoice_number, F::customer_number,
      F::description,   F::terms,      F::salesperson,   F::tax_mark,       F::freight_amount,
      F::invoice_total, F::unit_cost,  F::labor_total,   F::sublet_total,   F::credited_flag};
  using RecordBytes::RecordBytes;

  std::string part_number() const { return text(F::part_number); }
  void set_part_number(std::string_view v) { set_text(F::part_number, v); }
  float quantity() const { return single(F::quantity); }
  void set_quantity(float v) { set_single(F::quantity, v); }
  std::string customer_name() const { return text(F::customer_name); }
  void set_customer_name(std::string_view v) { set_text(F::customer_name, v); }
  float labor_ref() const { return single(F::labor_ref); }
  float sublet_ref() const { return single(F::sublet_ref); }
  // Reads by fixed index and not through F::history_code. If the field moves, the 47 and 48 here
  // and in the setter have to be changed by hand, and the static_assert on the layout does not
  // look at them.
  std::array<uint8_t, 2> history_code() const { return {raw[47], raw[48]}; }
  // The comma joins two assignments into one statement, and both bytes are stored in the order
  // given.
  void set_history_code(std::array<uint8_t, 2> v) { raw[47] = v[0], raw[48] = v[1]; }
  float unit_price() const { return single(F::unit_price); }
  void set_unit_price(float v) { set_single(F::unit_price, v); }
  std::string sale_date() const { return text(F::sale_date); }
  void set_sale_date(std::string_view v) { set_text(F::sale_date, v); }
  int16_t invoice_number() const { return int16(F::invoice_number); }
  void set_invoice_number(int16_t v) { set_int16(F::invoice_number, v); }
  int16_t customer_number() const { return int16(F::customer_number); }
  void set_customer_number(int16_t v) { set_int16(F::customer_number, v); }
  std::string description() const { return text(F::description); }
  void set_description(std::string_view v) { set_text(F::description, v); }
  std::string terms() const { return text(F::terms); }
  void set_terms(std::string_view v) { set_text(F::terms, v); }
  std::string salesperson() const { return text(F::salesperson); }
  void set_salesperson(std::string_view v) { set_text(F::salesperson, v); }
  float tax_mark() const { return single(F::tax_mark); }
  void set_tax_mark(float v) { set_single(F::tax_mark, v); }
  float freight_amount() const { return single(F::freight_amount); }
  void set_freight_amount(float v) { set_single(F::freight_amount, v); }
  float invoice_total() const { return single(F::invoice_total); }
  void set_invoice_total(float v) { set_single(F::invoice_total, v); }
  float unit_cost() const { return single(F::unit_cost); }
  void set_unit_cost(float v) { set_single(F::unit_cost, v); }
  float labor_total() const { return single(F::labor_total); }
  void set_labor_total(float v) { set_single(F::labor_total, v); }
  float sublet_total() const { return single(F::sublet_total); }
  void set_sublet_total(float v) { set_single(F::sublet_total, v); }
  std::string credited_flag() const { return text(F::credited_flag); }
  void set_credited_flag(std::string_view v) { set_text(F::credited_flag, v); }

  // A summary record carries the invoice total; a line record has 0 there.
  bool is_summary() const { return invoice_total() != 0.0f; }
};
static_assert(layout_covers(HistoryRecord::kLayout, 128));

// Like HistoryHeader it declares the field without accessors, but the number is stored
// differently, so the two headers cannot stand in for each other.
struct InvoiceReportHeader : RecordBytes<128> {
  struct F {
    // An int16_t in two bytes, so the highest record number it can hold is 32767. The history
    // file's counter is a single and goes further.
    static constexpr FieldSpec next_record{"next_record", 0, 2, Enc::int16};
  };
  static constexpr std::array kLayout{F::next_record, unused_bytes(2, 126)};
  using RecordBytes::RecordBytes;
};
static_assert(layout_covers(InvoiceReportHeader::kLayout, 128));

// Puts one invoice's amounts, costs and customer details into a single record, so a reader need
// not gather them from history lines. Amounts are four-byte singles at packed offsets, some of
// them odd, such as 31 and 35, and have to be reached through the field descriptions.
struct InvoiceReportRecord : RecordBytes<128> {
  struct F {
    static constexpr FieldSpec invoice_number{"invoice_number", 0, 2, Enc::int16};
    static constexpr FieldSpec invoice_date{"invoice_date", 2, 8, Enc::text};
    static constexpr FieldSpec invoice_total{"invoice_total", 10, 4, Enc::single};
    static constexpr FieldSpec sublet_total{"sublet_total", 14, 4, Enc::single};
    static constexpr FieldSpec customer_number{"customer_number", 18, 2, Enc::int16};
    static constexpr FieldSpec salesperson{"salesperson", 20, 3, Enc::text};
    // Eight characters against ten in HistoryRecord::terms. Text copied from there has to fit the
    // shorter field.
    static constexpr FieldSpec terms{"terms", 23, 8, Enc::text};
    static constexpr FieldSpec inventory_cost{"inventory_cost", 31, 4, Enc::single};
    static constexpr FieldSpec merchandise_amount{"merchandise_amount", 35, 4, Enc::single};
    // Unlike reserved_124 in DailySalesRecord, this field has a setter as well as a getter. It
    // sits between two fillers, at bytes 47 to 50.
    static constexpr FieldSpec reserved_47{"reserved_47", 47, 4, Enc::single};
    // A single here, while cost_total in DailySalesRecord is a double. Adding invoices into the
    // day's figure widens the value and loses nothing, but the way back rounds.
    static constexpr FieldSpec cost_total{"cost_total", 59, 4, Enc::single};
    static constexpr FieldSpec tax{"tax", 64, 4, Enc::single};
    static constexpr FieldSpec freight_total{"freight_total", 70, 4, Enc::single};
    static constexpr FieldSpec labor_cost{"labor_cost", 74, 4, Enc::single};
    static constexpr FieldSpec sublet_cost{"sublet_cost", 78, 4, Enc::single};
    static constexpr FieldSpec labor_total{"labor_total", 84, 4, Enc::single};
    static constexpr FieldSpec cod_amount{"cod_amount", 88, 4, Enc::single};
    // Five characters of text, separate from the numeric customer_number at offset 18. Setting one
    // does not update the other.
    static constexpr FieldSpec customer_code{"customer_code", 92, 5, Enc::text};
    static constexpr FieldSpec entry_code{"entry_code", 113, 3, Enc::text};
    static constexpr FieldSpec taxable_amount{"taxable_amount", 116, 4, Enc::single};
  };
  // Seven fillers take 45 bytes and the fields the other 83, which makes 128. The one-byte filler
  // at 63 and the two-byte ones at 68 and 82 matter as much as the long ones: without them the
  // entries after the gap would no longer follow on.
  static constexpr std::array kLayout{F::invoice_number,
                                      F::invoice_date,
                                      F::invoice_total,
                                      F::sublet_total,
                                      F::customer_number,
                                      F::salesperson,
                                      F::terms,
                                      F::inventory_cost,
                                      F::merchandise_amount,
                                      unused_bytes(39, 8),
                                      F::reserved_47,
                                      unused_bytes(51, 8),
                                      F::cost_total,
                                      unused_bytes(63, 1),
                                      F::tax,
                                      unused_bytes(68, 2),
                                      F::freight_total,
                                      F::labor_cost,
                                      F::sublet_cost,
                                      unused_bytes(82, 2),
                                      F::labor_total,
                                      F::cod_amount,
                                      F::customer_code,
                                      unused_bytes(97, 16),
                                      F::entry_code,
                                      F::taxable_amount,
                                      unused_bytes(120, 8)};
  using RecordBytes::RecordBytes;

  int16_t invoice_number() const { return int16(F::invoice_number); }
  void set_invoice_number(int16_t v) { set_int16(F::invoice_number, v); }
  std::string invoice_date() const { return text(F::invoice_date); }
  void set_invoice_date(std::string_view v) { set_text(F::invoice_date, v); }
  float invoice_total() const { return single(F::invoice_total); }
  void set_invoice_total(float v) { set_single(F::invoice_total, v); }
  float sublet_total() const { return single(F::sublet_total); }
  void set_sublet_total(float v) { set_single(F::sublet_total, v); }
  int16_t customer_number() const { return int16(F::customer_number); }
  void set_customer_number(int16_t v) { set_int16(F::customer_number, v); }
  std::string salesperson() const { return text(F::salesperson); }
  void set_salesperson(std::string_view v) { set_text(F::salesperson, v); }
  std::string terms() const { return text(F::terms); }
  void set_terms(std::string_view v) { set_text(F::terms, v); }
  float inventory_cost() const { return single(F::inventory_cost); }
  void set_inventory_cost(float v) { set_single(F::inventory_cost, v); }
  float merchandise_amount() const { return single(F::merchandise_amount); }
  void set_merchandise_amount(float v) { set_single(F::merchandise_amount, v); }
  float reserved_47() const { return single(F::reserved_47); }
  void set_reserved_47(float v) { set_single(F::reserved_47, v); }
  float cost_total() const { return single(F::cost_total); }
  void set_cost_total(float v) { set_single(F::cost_total, v); }
  float tax() const { return single(F::tax); }
  void set_tax(float v) { set_single(F::tax, v); }
  float freight_total() const { return single(F::freight_total); }
  void set_freight_total(float v) { set_single(F::freight_total, v); }
  float labor_cost() const { return single(F::labor_cost); }
  void set_labor_cost(float v) { set_single(F::labor_cost, v); }
  float sublet_cost() const { return single(F::sublet_cost); }
  void set_sublet_cost(float v) { set_single(F::sublet_cost, v); }
  float labor_total() const { return single(F::labor_total); }
  void set_labor_total(float v) { set_single(F::labor_total, v); }
  float cod_amount() const { return single(F::cod_amount); }
  void set_cod_amount(float v) { set_single(F::cod_amount, v); }
  std::string customer_code() const { return text(F::customer_code); }
  void set_customer_code(std::string_view v) { set_text(F::customer_code, v); }
  std::string entry_code() const { return text(F::entry_code); }
  void set_entry_code(std::string_view v) { set_text(F::entry_code, v); }
  float taxable_amount() const { return single(F::taxable_amount); }
  void set_taxable_amount(float v) { set_single(F::taxable_amount, v); }
};
static_assert(layout_covers(InvoiceReportRecord::kLayout, 128));

}  // namespace till
