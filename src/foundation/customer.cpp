/*
 * Converts between the 512-byte records of the customer file and their structs, and does the same
 * for the two index files. One layout table, kFields, drives decoding, encoding and the
 * stored-bytes field list, so a field's offset and width are set in one place. Encoding starts
 * from the raw bytes of the last full decode and lays the fields over them, so a record has to be
 * read before it is changed and written. CustomerFile wraps these conversions around record reads
 * and writes; its write methods take no lock, so a shared update keeps the lock from lock_and_read
 * until after the write.
 */
#include "foundation/customer.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/error.h"

namespace till {

namespace {

using K = CustomerFieldKind;

// The entries do not fill the record: bytes 465-474, 480-483 and 486-511 belong to no field and
// survive an update only through raw. A single uses just 4 bytes of its width, so of
// credit_limit's bytes 310-368 only 310-313 are converted.
constexpr std::array<CustomerFieldInfo, 33> kFields = {{
    {0, "company_name", 0, 28, K::text},
    {1, "contact_name", 28, 28, K::text},
    {2, "street_address", 56, 28, K::text},
    {3, "city", 84, 28, K::text},
    {4, "state_zip", 112, 13, K::text},
    {5, "ship_name", 125, 28, K::text},
    {6, "ship_address", 153, 28, K::text},
    {7, "ship_city", 181, 28, K::text},
    {8, "ship_state_zip", 209, 13, K::text},
    {9, "phone", 222, 20, K::text},
    {10, "fax", 242, 20, K::text},
    {11, "message_line", 262, 28, K::text},
    {12, "ytd_sales", 290, 10, K::single},
    {13, "last_year_sales", 300, 10, K::single},
    {14, "credit_limit", 310, 59, K::single},
    {15, "account_balance", 369, 10, K::single},
    {16, "terms", 379, 8, K::text},
    {17, "card_number", 387, 19, K::text},
    {18, "card_expiry", 406, 4, K::text},
    {19, "start_date", 410, 4, K::text},
    {20, "resale", 414, 1, K::text},
    {21, "reserved_21", 415, 5, K::text},
    {22, "cancel_back_orders", 420, 1, K::text},
    {23, "discount_code", 421, 1, K::text},
    {24, "price_level", 422, 1, K::text},
    {25, "salesperson", 423, 3, K::text},
    {26, "tax_code", 426, 5, K::text},
    {27, "reserved_27", 431, 9, K::text},
    {28, "reserved_28", 440, 8, K::text},
    {29, "filter_code", 448, 9, K::text},
    {30, "last_sale_date", 457, 8, K::text},
    {31, "invoice_code", 475, 5, K::text},
    {32, "last_invoice_number", 484, 2, K::integer},
}};

// The table is in field-number order: a field's entry is kFields[number].
constexpr bool numbered_in_order() {
  for (size_t i = 0; i < kFields.size(); ++i)
    if (kFields[i].number != static_cast<int>(i)) return false;
  return true;
}
// The decoder turns a set bit straight into an index of this table, so an entry out of place would
// send one field's bytes to another. This stops the build instead.
static_assert(numbered_in_order());

// The text members by field number (none for the numbers).
using TextMember = std::string CustomerRecord::*;
// The order must match kFields row by row. The check below compares only which places are null, so
// two text members swapped here would still compile and would trade places in every record
// written.
constexpr std::array<TextMember, 33> kTextMembers = {
    &CustomerRecord::company_name,
    &CustomerRecord::contact_name,
    &CustomerRecord::street_address,
    &CustomerRecord::city,
    &CustomerRecord::state_zip,
    &CustomerRecord::ship_name,
    &CustomerRecord::ship_address,
    &CustomerRecord::ship_city,
    &CustomerRecord::ship_state_zip,
    &CustomerRecord::phone,
    &CustomerRecord::fax,
    &CustomerRecord::message_line,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    &CustomerRecord::terms,
    &CustomerRecord::card_number,
    &CustomerRecord::card_expiry,
    &CustomerRecord::start_date,
    &CustomerRecord::resale,
    &CustomerRecord::reserved_21,
    &CustomerRecord::cancel_back_orders,
    &CustomerRecord::discount_code,
    &CustomerRecord::price_level,
    &CustomerRecord::salesperson,
    &CustomerRecord::tax_code,
    &CustomerRecord::reserved_27,
    &CustomerRecord::reserved_28,
    &CustomerRecord::filter_code,
    &CustomerRecord::last_sale_date,
    &CustomerRecord::invoice_code,
    nullptr,
};

// Every text field of the layout has its member, and only the text fields have one.
constexpr bool text_tables_agree() {
  for (const CustomerFieldInfo& f : kFields) {
    const bool is_text = f.kind == K::text;
    if (is_text != (kTextMembers[static_cast<size_t>(f.number)] != nullptr)) return false;
  }
  return true;
}
// Decoding and encoding dereference text_member's result without a test; this check is what rules
// out a null there for a text field.
static_assert(text_tables_agree());

// The member of a field number, for a record or a const record.
template <class R>
auto text_member(R& c, int number) -> decltype(&c.company_name) {
  if (number < 0 || number >= static_cast<int>(kTextMembers.size())) return nullptr;
  const TextMember m = kTextMembers[static_cast<size_t>(number)];
  return m ? &(c.*m) : nullptr;
}

// Each K::single entry of kFields needs a case here. No compile-time check covers these numbers,
// and the callers dereference the result untested.
template <class R>
auto single_member(R& c, int number) -> decltype(&c.ytd_sales) {
  switch (number) {
    case 12:
      return &c.ytd_sales;
    case 13:
      return &c.last_year_sales;
    case 14:
      return &c.credit_limit;
    case 15:
      return &c.account_balance;
    default:
      return nullptr;
  }
}

// Only a short buffer is refused. A longer one is accepted, and the callers work on its leading
// bytes.
void check_length(size_t size, size_t want) {
  if (size < want) throw BasicError(err::kInvalidArgument, "record buffer too short");
}

// Works for both indexes because the record number directly follows the key: width 30 puts it in
// bytes 30-31 of 32, width 11 in bytes 11-12 of 13. Record 1 is refused along with numbers past
// the end, since it is not an entry.
std::optional<IndexEntry> read_entry(RecordFile& index, int64_t n, size_t key_width) {
  if (n < 2 || n > index.record_count()) return std::nullopt;
  std::vector<uint8_t> rec(static_cast<size_t>(index.record_length()));
  index.read(n, rec);
  IndexEntry e;
  e.key = get_text(rec, 0, key_width);
  e.record = get_int16(rec, key_width);
  return e;
}

// The count is taken once, so entries appended during the scan are not picked up. Entries keep
// their file order; nothing is sorted here.
std::vector<IndexEntry> read_all(RecordFile& index, size_t key_width) {
  std::vector<IndexEntry> out;
  const int64_t count = index.record_count();
  for (int64_t n = 2; n <= count; ++n) {
    std::optional<IndexEntry> e = read_entry(index, n, key_width);
    if (e && e->record >= 1) out.push_back(std::move(*e));
  }
  return out;
}

// Fields 0-29 as their stored bytes, the numeric ones included (their MBF bytes and the
// unused rest of the field): the list is the record's field list as the maintenance
// program lays it out, not a rendering of it.
std::array<std::string, kCustomerFieldCount> fields_as_stored(ConstBytes rec) {
  std::array<std::string, kCustomerFieldCount> out;
  for (size_t i = 0; i < out.size(); ++i) {
    out[i] = get_text(rec, static_cast<size_t>(kFields[i].offset),
                      static_cast<size_t>(kFields[i].width));
  }
  return out;
}

std::string with_first_char(std::string_view name, char first) {
  std::string s(name);
  if (!s.empty()) s[0] = first;
  return s;
}

}  // namespace

CustomerFileHeader decode_customer_header(ConstBytes rec) {
  check_length(rec.size(), kCustomerRecordLength);
  CustomerFileHeader h;
  // raw keeps the header exactly as read, before the corrections below, so that encoding can
  // return the bytes outside the three decoded fields.
  std::copy_n(rec.begin(), kCustomerRecordLength, h.raw.begin());
  h.next_record = get_int16(rec, 0);
  h.first_customer_number = get_int16(rec, 2);
  h.heading_text = get_text(rec, 13, 32);
  // A file just created has a zero header: no customers yet, numbering from 1001. Any
  // other value below 2 is taken as 2 as well: record 1 is the header, never a customer.
  if (h.next_record == 0) h.first_customer_number = kFirstCustomerNumber;
  // Must come after the test for 0. Run first, it would turn 0 into 2, and a new file would keep
  // its stored first number of 0 instead of 1001. A stored -5 also becomes 2 but leaves the first
  // number as stored.
  if (h.next_record < 2) h.next_record = 2;
  return h;
}

void encode_customer_header(const CustomerFileHeader& header, Bytes out) {
  check_length(out.size(), kCustomerRecordLength);
  // The raw bytes go first and the fields over them; the other way round, the old values would
  // overwrite the new ones.
  std::copy(header.raw.begin(), header.raw.end(), out.begin());
  put_int16(out, 0, static_cast<int16_t>(header.next_record));
  put_int16(out, 2, static_cast<int16_t>(header.first_customer_number));
  put_text(out, 13, 32, header.heading_text);
}

bool CustomerRecord::is_deleted() const {
  return company_name.starts_with(kDeletedMark);
}

const std::array<CustomerFieldInfo, 33>& customer_fields() {
  return kFields;
}

CustomerRecord decode_customer(ConstBytes rec) {
  CustomerRecord c;
  decode_customer_into(rec, c);
  return c;
}

void decode_customer_into(ConstBytes rec, CustomerRecord& c) {
  // Checked here as well as in decode_customer_fields, because the copy into raw comes before that
  // call.
  check_length(rec.size(), kCustomerRecordLength);
  std::copy_n(rec.begin(), kCustomerRecordLength, c.raw.begin());
  decode_customer_fields(rec, c, kAllCustomerFields);
}

// After a partial decode the other members still hold their earlier or default values.
// encode_customer writes all fields, so a record filled only this way must not be passed to it.
void decode_customer_fields(ConstBytes rec, CustomerRecord& c, CustomerFieldSet fields) {
  check_length(rec.size(), kCustomerRecordLength);
  const auto* bytes = reinterpret_cast<const char*>(rec.data());
  // Only the fields of the set are visited, lowest number first.
  for (CustomerFieldSet left = fields & kAllCustomerFields; left != 0; left &= left - 1) {
    const CustomerFieldInfo& f = kFields[static_cast<size_t>(std::countr_zero(left))];
    const auto off = static_cast<size_t>(f.offset);
    switch (f.kind) {
      case K::text: {
        // A text of the record already has its field's width from the last record, so
        // this is one copy: no allocation, no length bookkeeping.
        std::string& text = *text_member(c, f.number);
        const auto width = static_cast<size_t>(f.width);
        text.resize(width);
        std::memcpy(text.data(), bytes + off, width);
        break;
      }
      case K::single:
        *single_member(c, f.number) = get_single(rec, off);
        break;
      case K::integer:
        c.last_invoice_number = get_int16(rec, off);
        break;
    }
  }
}

void encode_customer(const CustomerRecord& customer, Bytes out) {
  check_length(out.size(), kCustomerRecordLength);
  // Lays down the stored bytes first, so the gaps between fields and the unused rest of each
  // numeric field go back unchanged. For a record never decoded, raw is all zeros and so are those
  // bytes.
  std::copy(customer.raw.begin(), customer.raw.end(), out.begin());
  const CustomerRecord& c = customer;
  for (const CustomerFieldInfo& f : kFields) {
    const auto off = static_cast<size_t>(f.offset);
    switch (f.kind) {
      case K::text:
        put_text(out, off, static_cast<size_t>(f.width), *text_member(c, f.number));
        break;
      case K::single:
        put_single(out, off, *single_member(c, f.number));
        break;
      case K::integer:
        put_int16(out, off, customer.last_invoice_number);
        break;
    }
  }
}

// A blank (32) or a quotation mark (34) in first place makes the text empty, whatever follows. The
// cast matters where char is signed: a character of code 128 or more would otherwise be negative
// and count as empty.
bool field_is_empty(std::string_view text) {
  return text.empty() || static_cast<unsigned char>(text[0]) < 35;
}

std::array<std::string, kCustomerFieldCount> display_fields(const CustomerRecord& c) {
  std::array<uint8_t, kCustomerRecordLength> rec{};
  encode_customer(c, rec);
  return fields_as_stored(rec);
}

std::string customer_file_name(std::string_view suffix) {
  return "I-CUST" + std::string(suffix) + ".DAT";
}

std::string alphabetic_index_name(std::string_view customer_file) {
  return with_first_char(customer_file, 'A');
}

std::string zip_index_name(std::string_view customer_file) {
  return with_first_char(customer_file, 'Z');
}

DataSetFiles roster_data_set(std::string_view suffix) {
  DataSetFiles d;
  d.suffix = std::string(suffix);
  d.customer_file = customer_file_name(suffix);
  // Data set 1 is the main file: both "1" and no suffix name I-CUST.DAT.
  if (d.customer_file == "I-CUST1.DAT" || d.customer_file == "I-CUST.DAT") {
    d.customer_file = "I-CUST.DAT";
    d.suffix = "1";
  }
  // Derived after the name is settled, so suffix "1" gives A-CUST.DAT and Z-CUST.DAT, while "2"
  // gives A-CUST2.DAT and Z-CUST2.DAT.
  d.alphabetic_index = alphabetic_index_name(d.customer_file);
  d.zip_index = zip_index_name(d.customer_file);
  return d;
}

CustomerFile::CustomerFile(std::unique_ptr<RecordFile> file) : file_(std::move(file)) {}

CustomerFile CustomerFile::open(FileSystem& fs, const std::string& dir, const std::string& name) {
  return CustomerFile(fs.open_records(path_in(dir, name), kCustomerRecordLength));
}

CustomerFileHeader CustomerFile::peek_header() {
  std::array<uint8_t, kCustomerRecordLength> rec{};
  file_->read(1, rec);
  return decode_customer_header(rec);
}

// The lock ends with this call, so another station may change the header before the caller uses
// the result.
CustomerFileHeader CustomerFile::read_header() {
  RecordLock lock(*file_, 1);
  return peek_header();
}

void CustomerFile::write_header(const CustomerFileHeader& header) {
  std::array<uint8_t, kCustomerRecordLength> rec{};
  encode_customer_header(header, rec);
  file_->write(1, rec);
}

CustomerRecord CustomerFile::read(int64_t record) {
  std::array<uint8_t, kCustomerRecordLength> rec{};
  file_->read(record, rec);
  return decode_customer(rec);
}

CustomerFile::Locked CustomerFile::lock_and_read(int64_t record) {
  // Locking before reading means the copy returned is the one the lock protects. If the read
  // throws, the lock goes with the unwinding.
  RecordLock lock(*file_, record);
  CustomerRecord customer = read(record);
  return Locked{std::move(customer), std::move(lock)};
}

void CustomerFile::write(int64_t record, const CustomerRecord& customer) {
  std::array<uint8_t, kCustomerRecordLength> rec{};
  encode_customer(customer, rec);
  file_->write(record, rec);
}

std::array<std::string, kCustomerFieldCount> CustomerFile::load_for_display(int64_t record) {
  std::array<uint8_t, kCustomerRecordLength> rec{};
  file_->read(record, rec);
  return fields_as_stored(rec);
}

int read_alphabetic_bound(RecordFile& index) {
  std::array<uint8_t, kAlphabeticIndexRecordLength> rec{};
  index.read(1, rec);
  return get_int16(rec, 0);
}

std::optional<IndexEntry> read_alphabetic_entry(RecordFile& index, int64_t n) {
  return read_entry(index, n, 30);
}

std::optional<IndexEntry> read_zip_entry(RecordFile& index, int64_t n) {
  return read_entry(index, n, 11);
}

std::vector<IndexEntry> read_alphabetic_index(RecordFile& index) {
  return read_all(index, 30);
}

std::vector<IndexEntry> read_zip_index(RecordFile& index) {
  return read_all(index, 11);
}

// The counterpart of read_entry at width 30. The record number is stored as a signed 16-bit
// integer, so it must not exceed 32767.
void encode_alphabetic_entry(const IndexEntry& entry, Bytes out) {
  check_length(out.size(), kAlphabeticIndexRecordLength);
  put_text(out, 0, 30, entry.key);
  put_int16(out, 30, static_cast<int16_t>(entry.record));
}

void encode_zip_entry(const IndexEntry& entry, Bytes out) {
  check_length(out.size(), kZipIndexRecordLength);
  put_text(out, 0, 11, entry.key);
  put_int16(out, 11, static_cast<int16_t>(entry.record));
}

void encode_alphabetic_bound(int bound, Bytes out) {
  check_length(out.size(), kAlphabeticIndexRecordLength);
  // Blanks first, then the bound: filling afterwards would wipe bytes 0-1.
  std::fill(out.begin(), out.begin() + kAlphabeticIndexRecordLength, uint8_t{' '});
  put_int16(out, 0, static_cast<int16_t>(bound));
}

}  // namespace till
