// The station's own files: the order file that order entry leaves for the station
// (STATION.DAT), the employee file EMP.DAT read at log-in, the serial-number file
// SERIAL.DAT, and the names of hold files.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "records/layout.h"

namespace till {

inline constexpr std::string_view kEmployeeFileName = "EMP.DAT";
inline constexpr std::string_view kSerialFileName = "SERIAL.DAT";
// The header and the line records share this length because write_station_order sends both through
// the same RecordFile. It has to agree with the literal 340 in StationOrderHeader and
// StationOrderRecord.
inline constexpr int kStationOrderRecordLength = 340;
// Record 1 counts up to 180 records: at most 179 lines.
inline constexpr int kMaxOrderRecords = 180;

// The station identifier with a numeric value below 1 (blank, "0") becomes "1".
std::string effective_station_id(std::string_view station_id);
// station identifier + ".DAT" (the identifier must already be effective).
std::string station_order_file_name(std::string_view station_id);
// hold-file name + ".HLD".
std::string hold_file_name(std::string_view base);

// Record 1 of the station order file: the record count M in the first two bytes of the
// field at offset 2.
struct StationOrderHeader : RecordBytes<340> {
  struct F {
    // The value counts records, this header included, so it is also the number of the last line
    // record. An order of three lines stores 4 and its lines are records 2, 3 and 4; an empty
    // order stores 1. The field covers the same bytes, 2 to 29, as order_name in a line record, so
    // reading record 1 as a line would show the count as part of a name.
    static constexpr FieldSpec line_count{"line_count", 2, 28, Enc::int16};
  };
  // 2 + 28 + 310 = 340. The fillers belong to no field, and write_station_order sets the whole
  // record to spaces before it stores the count.
  static constexpr std::array kLayout{unused_bytes(0, 2), F::line_count, unused_bytes(30, 310)};
  using RecordBytes::RecordBytes;

  int16_t line_count() const { return int16(F::line_count); }
  // Takes the number of lines plus one, not the number of lines. The largest valid value is
  // kMaxOrderRecords, 180, well inside an int16_t.
  void set_line_count(int16_t v) { set_int16(F::line_count, v); }
};
static_assert(layout_covers(StationOrderHeader::kLayout, 340));

// One order line together with a copy of the order's header values, so the file needs no separate
// record for name and address. Since the station keeps what the last record gives, code that fills
// these records should put the same header values on every line. A line that differs changes the
// result only if it comes last.
struct StationOrderRecord : RecordBytes<340> {
  struct F {
    // Starts at 2, as bytes 0 and 1 are unused in both record kinds of this file. The name has 28
    // characters, against 20 for customer_name in HistoryRecord and 30 in SerialRecord.
    static constexpr FieldSpec order_name{"order_name", 2, 28, Enc::text};
    static constexpr FieldSpec order_address_1{"order_address_1", 30, 28, Enc::text};
    static constexpr FieldSpec order_address_2{"order_address_2", 58, 28, Enc::text};
    static constexpr FieldSpec order_city{"order_city", 86, 13, Enc::text};
    static constexpr FieldSpec order_contact{"order_contact", 99, 19, Enc::text};
    static constexpr FieldSpec order_parcels{"order_parcels", 118, 5, Enc::text};
    static constexpr FieldSpec part_number{"part_number", 123, 15, Enc::text};
    // The widest field of the record, 70 characters at bytes 138 to 207.
    static constexpr FieldSpec description{"description", 138, 70, Enc::text};
    static constexpr FieldSpec unit_cost{"unit_cost", 208, 4, Enc::single};
    static constexpr FieldSpec list_price{"list_price", 212, 4, Enc::single};
    // Cost, list price and selling price are independent fields, with base_price stored further on
    // at 259. Setting one leaves the others alone, so code that reprices a line has to update each
    // value it means to change.
    static constexpr FieldSpec unit_price{"unit_price", 216, 4, Enc::single};
    static constexpr FieldSpec quantity{"quantity", 220, 4, Enc::single};
    // The marks in this record are int16_t numbers and not booleans, so a value other than 0 and 1
    // survives being written and read back.
    static constexpr FieldSpec nonstock_mark{"nonstock_mark", 224, 2, Enc::int16};
    static constexpr FieldSpec taxable_mark{"taxable_mark", 226, 2, Enc::int16};
    static constexpr FieldSpec po_number{"po_number", 228, 15, Enc::text};
    static constexpr FieldSpec order_code{"order_code", 243, 2, Enc::text};
    static constexpr FieldSpec labor_mark{"labor_mark", 249, 2, Enc::int16};
    static constexpr FieldSpec freight_mark{"freight_mark", 251, 2, Enc::int16};
    // Only a getter is declared for this field, as for line_value at 325. A record filled through
    // the setters keeps whatever bytes these two spans already had.
    static constexpr FieldSpec order_value{"order_value", 253, 4, Enc::single};
    static constexpr FieldSpec reprice_flag{"reprice_flag", 257, 2, Enc::int16};
    static constexpr FieldSpec base_price{"base_price", 259, 4, Enc::single};
    static constexpr FieldSpec unit{"unit", 263, 3, Enc::text};
    static constexpr FieldSpec line_ref{"line_ref", 266, 8, Enc::text};
    static constexpr FieldSpec line_code{"line_code", 274, 2, Enc::text};
    // Belongs to the whole order although it is stored on each line, like order_shipping after it.
    // Adding it up over three lines would turn a tax of 5.00 into 15.00.
    static constexpr FieldSpec order_tax{"order_tax", 276, 4, Enc::single};
    static constexpr FieldSpec order_shipping{"order_shipping", 280, 4, Enc::single};
    // Holds 23 characters, while serial_number in SerialRecord has 15. A longer number fits the
    // order but not the serial file.
    static constexpr FieldSpec serial_number{"serial_number", 284, 23, Enc::text};
    static constexpr FieldSpec sublet_mark{"sublet_mark", 307, 2, Enc::int16};
    // As wide as part_number, 15 characters, so a part number fits either field whole.
    static constexpr FieldSpec superseded_from{"superseded_from", 310, 15, Enc::text};
    static constexpr FieldSpec line_value{"line_value", 325, 4, Enc::single};
    static constexpr FieldSpec salesperson{"salesperson", 329, 3, Enc::text};
  };
  // The fillers at 0, 245, 309 and 332 take 2 + 4 + 1 + 8 = 15 bytes and the fields the other 325.
  // The single byte at 309 separates sublet_mark, which ends at 308, from superseded_from at 310.
  // Dropping it would break the run of offsets.
  static constexpr std::array kLayout{
      unused_bytes(0, 2), F::order_name,        F::order_address_1,   F::order_address_2,
      F::order_city,      F::order_contact,     F::order_parcels,     F::part_number,
      F::description,     F::unit_cost,         F::list_price,        F::unit_price,
      F::quantity,        F::nonstock_mark,     F::taxable_mark,      F::po_number,
      F::order_code,      unused_bytes(245, 4), F::labor_mark,        F::freight_mark,
      F::order_value,     F::reprice_flag,      F::base_price,        F::unit,
      F::line_ref,        F::line_code,         F::order_tax,         F::order_shipping,
      F::serial_number,   F::sublet_mark,       unused_bytes(309, 1), F::superseded_from,
      F::line_value,      F::salesperson,       unused_bytes(332, 8)};
  using RecordBytes::RecordBytes;

  std::string order_name() const { return text(F::order_name); }
  void set_order_name(std::string_view v) { set_text(F::order_name, v); }
  std::string order_address_1() const { return text(F::order_address_1); }
  void set_order_address_1(std::string_view v) { set_text(F::order_address_1, v); }
  std::string order_address_2() const { return text(F::order_address_2); }
  void set_order_address_2(std::string_view v) { set_text(F::order_address_2, v); }
  std::string order_city() const { return text(F::order_city); }
  void set_order_city(std::string_view v) { set_text(F::order_city, v); }
  std::string order_contact() const { return text(F::order_contact); }
  void set_order_contact(std::string_view v) { set_text(F::order_contact, v); }
  std::string order_parcels() const { return text(F::order_parcels); }
  void set_order_parcels(std::string_view v) { set_text(F::order_parcels, v); }
  std::string part_number() const { return text(F::part_number); }
  void set_part_number(std::string_view v) { set_text(F::part_number, v); }
  std::string description() const { return text(F::description); }
  void set_description(std::string_view v) { set_text(F::description, v); }
  float unit_cost() const { return single(F::unit_cost); }
  void set_unit_cost(float v) { set_single(F::unit_cost, v); }
  float list_price() const { return single(F::list_price); }
  void set_list_price(float v) { set_single(F::list_price, v); }
  float unit_price() const { return single(F::unit_price); }
  void set_unit_price(float v) { set_single(F::unit_price, v); }
  float quantity() const { return single(F::quantity); }
  void set_quantity(float v) { set_single(F::quantity, v); }
  int16_t nonstock_mark() const { return int16(F::nonstock_mark); }
  void set_nonstock_mark(int16_t v) { set_int16(F::nonstock_mark, v); }
  int16_t taxable_mark() const { return int16(F::taxable_mark); }
  void set_taxable_mark(int16_t v) { set_int16(F::taxable_mark, v); }
  std::string po_number() const { return text(F::po_number); }
  void set_po_number(std::string_view v) { set_text(F::po_number, v); }
  std::string order_code() const { return text(F::order_code); }
  void set_order_code(std::string_view v) { set_text(F::order_code, v); }
  int16_t labor_mark() const { return int16(F::labor_mark); }
  void set_labor_mark(int16_t v) { set_int16(F::labor_mark, v); }
  int16_t freight_mark() const { return int16(F::freight_mark); }
  void set_freight_mark(int16_t v) { set_int16(F::freight_mark, v); }
  float order_value() const { return single(F::order_value); }
  int16_t reprice_flag() const { return int16(F::reprice_flag); }
  void set_reprice_flag(int16_t v) { set_int16(F::reprice_flag, v); }
  float base_price() const { return single(F::base_price); }
  void set_base_price(float v) { set_single(F::base_price, v); }
  std::string unit() const { return text(F::unit); }
  void set_unit(std::string_view v) { set_text(F::unit, v); }
  std::string line_ref() const { return text(F::line_ref); }
  void set_line_ref(std::string_view v) { set_text(F::line_ref, v); }
  std::string line_code() const { return text(F::line_code); }
  void set_line_code(std::string_view v) { set_text(F::line_code, v); }
  float order_tax() const { return single(F::order_tax); }
  void set_order_tax(float v) { set_single(F::order_tax, v); }
  float order_shipping() const { return single(F::order_shipping); }
  void set_order_shipping(float v) { set_single(F::order_shipping, v); }
  std::string serial_number() const { return text(F::serial_number); }
  void set_serial_number(std::string_view v) { set_text(F::serial_number, v); }
  int16_t sublet_mark() const { return int16(F::sublet_mark); }
  void set_sublet_mark(int16_t v) { set_int16(F::sublet_mark, v); }
  std::string superseded_from() const { return text(F::superseded_from); }
  void set_superseded_from(std::string_view v) { set_text(F::superseded_from, v); }
  float line_value() const { return single(F::line_value); }
  std::string salesperson() const { return text(F::salesperson); }
  void set_salesperson(std::string_view v) { set_text(F::salesperson, v); }
};
// The literal 340 repeats the size given to RecordBytes, so a change of record length has to be
// made in both places as well as in kStationOrderRecordLength.
static_assert(layout_covers(StationOrderRecord::kLayout, 340));

// Writes an order for the station: record 1 with the count (lines + 1), then one record
// per line from record 2 on. Each line record carries the order's header values too:
// the station takes them from the last record it reads. At most 179 lines.
void write_station_order(RecordFile& file, const std::vector<StationOrderRecord>& lines);

// Record 1 of EMP.DAT: the record number after the last employee.
struct EmployeeHeader : RecordBytes<128> {
  struct F {
    // An exclusive end: with 5 stored, the last employee is in record 4 and a loop has to stop
    // before 5. This differs from StationOrderHeader, whose count is itself the number of the last
    // record in use.
    static constexpr FieldSpec employee_end{"employee_end", 0, 2, Enc::int16};
  };
  static constexpr std::array kLayout{F::employee_end, unused_bytes(2, 126)};
  using RecordBytes::RecordBytes;

  int16_t employee_end() const { return int16(F::employee_end); }
  // Adding an employee means writing the new record at the old end and storing that number plus
  // one here. Storing the end last keeps a reader from being sent to a record that is not there
  // yet.
  void set_employee_end(int16_t v) { set_int16(F::employee_end, v); }
};
static_assert(layout_covers(EmployeeHeader::kLayout, 128));

// Only 38 of the 128 bytes are described as fields: 3 for the initials, 28 for the name and 7 for
// the code. The rest has no accessor, so code that updates an employee should start from the
// record as read, or those bytes are lost.
struct EmployeeRecord : RecordBytes<128> {
  struct F {
    // Three characters, the same width as the salesperson fields in the order, history and report
    // records.
    static constexpr FieldSpec initials{"initials", 0, 3, Enc::text};
    static constexpr FieldSpec employee_name{"employee_name", 44, 28, Enc::text};
    static constexpr FieldSpec employee_code{"employee_code", 72, 7, Enc::text};
  };
  // The stretch from 3 to 43 is given as two adjoining fillers, 5 bytes and then 36. One filler of
  // 41 bytes would cover the same span.
  static constexpr std::array kLayout{F::initials,      unused_bytes(3, 5), unused_bytes(8, 36),
                                      F::employee_name, F::employee_code,   unused_bytes(79, 49)};
  using RecordBytes::RecordBytes;

  std::string initials() const { return text(F::initials); }
  void set_initials(std::string_view v) { set_text(F::initials, v); }
  std::string employee_name() const { return text(F::employee_name); }
  void set_employee_name(std::string_view v) { set_text(F::employee_name, v); }
  std::string employee_code() const { return text(F::employee_code); }
  void set_employee_code(std::string_view v) { set_text(F::employee_code, v); }
};
static_assert(layout_covers(EmployeeRecord::kLayout, 128));

// Laid out like EmployeeHeader, with a two-byte number and 126 unused bytes, but without accessors
// of its own.
struct SerialHeader : RecordBytes<128> {
  struct F {
    // As an int16_t it can number records only up to 32767.
    static constexpr FieldSpec next_record{"next_record", 0, 2, Enc::int16};
  };
  static constexpr std::array kLayout{F::next_record, unused_bytes(2, 126)};
  using RecordBytes::RecordBytes;
};
static_assert(layout_covers(SerialHeader::kLayout, 128));

// Ties one serial number to the customer, the part and the invoice of its sale. Customer name,
// city and phone are stored as text beside customer_number, so they stay as written when the
// customer's details change elsewhere.
struct SerialRecord : RecordBytes<128> {
  struct F {
    static constexpr FieldSpec serial_number{"serial_number", 0, 15, Enc::text};
    static constexpr FieldSpec customer_name{"customer_name", 15, 30, Enc::text};
    static constexpr FieldSpec customer_city{"customer_city", 45, 30, Enc::text};
    static constexpr FieldSpec customer_phone{"customer_phone", 75, 15, Enc::text};
    static constexpr FieldSpec sale_date{"sale_date", 90, 8, Enc::text};
    static constexpr FieldSpec customer_number{"customer_number", 98, 2, Enc::int16};
    // Invoice numbers start again at 1 after 30000, so this number may recur over time, and
    // sale_date helps to tell the invoices apart.
    static constexpr FieldSpec invoice_number{"invoice_number", 100, 2, Enc::int16};
    // Fifteen characters, as in StationOrderRecord and HistoryRecord, so a part number fits all
    // three alike.
    static constexpr FieldSpec part_number{"part_number", 102, 15, Enc::text};
  };
  // The fields end at byte 116 and the 11 unused bytes after them complete the record: 117 + 11 =
  // 128. They are the only room left for a new field.
  static constexpr std::array kLayout{F::serial_number,  F::customer_name, F::customer_city,
                                      F::customer_phone, F::sale_date,     F::customer_number,
                                      F::invoice_number, F::part_number,   unused_bytes(117, 11)};
  using RecordBytes::RecordBytes;

  std::string serial_number() const { return text(F::serial_number); }
  void set_serial_number(std::string_view v) { set_text(F::serial_number, v); }
  std::string customer_name() const { return text(F::customer_name); }
  void set_customer_name(std::string_view v) { set_text(F::customer_name, v); }
  std::string customer_city() const { return text(F::customer_city); }
  void set_customer_city(std::string_view v) { set_text(F::customer_city, v); }
  std::string customer_phone() const { return text(F::customer_phone); }
  void set_customer_phone(std::string_view v) { set_text(F::customer_phone, v); }
  std::string sale_date() const { return text(F::sale_date); }
  void set_sale_date(std::string_view v) { set_text(F::sale_date, v); }
  int16_t customer_number() const { return int16(F::customer_number); }
  void set_customer_number(int16_t v) { set_int16(F::customer_number, v); }
  int16_t invoice_number() const { return int16(F::invoice_number); }
  void set_invoice_number(int16_t v) { set_int16(F::invoice_number, v); }
  std::string part_number() const { return text(F::part_number); }
  void set_part_number(std::string_view v) { set_text(F::part_number, v); }
};
static_assert(layout_covers(SerialRecord::kLayout, 128));

}  // namespace till
