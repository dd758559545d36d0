// The customer file I-CUST.DAT (512-byte records: a header, then one record per
// customer), its alphabetic and zip index files, and the file names of the data sets.
// Records keep their raw bytes so that bytes this system does not use go back as stored.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "basic/fields.h"
#include "platform/record_file.h"

namespace till {

inline constexpr int kCustomerRecordLength = 512;
inline constexpr int kCustomerFieldCount = 30;
inline constexpr int kFirstCustomerNumber = 1001;
inline constexpr int kAlphabeticIndexRecordLength = 32;
inline constexpr int kZipIndexRecordLength = 13;
inline constexpr std::string_view kDeletedMark = "(DELETED)";

// Customer number of record r is r + 999: record 2 is customer 1001.
constexpr int customer_number_of_record(int record) {
  return record + 999;
}
constexpr int record_of_customer_number(int number) {
  return number - 999;
}

struct CustomerFileHeader {
  int next_record = 2;  // record after the last customer in use
  int first_customer_number = kFirstCustomerNumber;
  std::string heading_text;  // 32 characters as stored
  std::array<uint8_t, kCustomerRecordLength> raw{};
};

// A stored next_record of 0 (a new file) reads as 2 with first customer 1001; any other
// value below 2 reads as 2.
CustomerFileHeader decode_customer_header(ConstBytes rec);
// Writes the fields over `header.raw` into `out` (kCustomerRecordLength bytes).
void encode_customer_header(const CustomerFileHeader& header, Bytes out);

// One customer. Texts hold the stored characters (blanks included); numbers are the
// MBF singles in the first 4 bytes of their fields.
struct CustomerRecord {
  std::string company_name;         // 0    28
  std::string contact_name;         // 28   28
  std::string street_address;       // 56   28
  std::string city;                 // 84   28
  std::string state_zip;            // 112  13
  std::string ship_name;            // 125  28
  std::string ship_address;         // 153  28
  std::string ship_city;            // 181  28
  std::string ship_state_zip;       // 209  13
  std::string phone;                // 222  20
  std::string fax;                  // 242  20
  std::string message_line;         // 262  28
  float ytd_sales = 0;              // 290  (10)
  float last_year_sales = 0;        // 300  (10)
  float credit_limit = 0;           // 310  (59)
  float account_balance = 0;        // 369  (10) stored negated: owing 250.00 is -250.00
  std::string terms;                // 379  8
  std::string card_number;          // 387  19
  std::string card_expiry;          // 406  4  MMYY
  std::string start_date;           // 410  4  MMYY
  std::string resale;               // 414  1
  std::string reserved_21;          // 415  5  kept by customer maintenance
  std::string cancel_back_orders;   // 420 1
  std::string discount_code;        // 421  1
  std::string price_level;          // 422  1  A-D
  std::string salesperson;          // 423  3
  std::string tax_code;             // 426  5
  std::string reserved_27;          // 431  9  kept by customer maintenance
  std::string reserved_28;          // 440  8  kept by customer maintenance
  std::string filter_code;          // 448  9
  std::string last_sale_date;       // 457  8  MMDDYY and two blanks
  std::string invoice_code;         // 475  5
  int16_t last_invoice_number = 0;  // 484
  std::array<uint8_t, kCustomerRecordLength> raw{};

  bool is_deleted() const;  // name begins with "(DELETED)"
};

// Where a field lies, and how it is encoded, by field number 0-29.
enum class CustomerFieldKind {
  text,
  single,   // an MBF single in the first 4 bytes of the field
  integer,  // a 2-byte integer
};
struct CustomerFieldInfo {
  int number;
  const char* name;
  int offset;
  int width;
  CustomerFieldKind kind;
};
// The 30 numbered fields, then the unnumbered last_sale_date, invoice_code and
// last_invoice_number (numbers 30-32 in this table).
const std::array<CustomerFieldInfo, 33>& customer_fields();

CustomerRecord decode_customer(ConstBytes rec);
// The same decoding into an existing record, its texts reusing their storage: a scan
// that decodes one record per customer then allocates nothing per customer.
void decode_customer_into(ConstBytes rec, CustomerRecord& c);

// A set of field numbers as customer_fields() numbers them (0-32).
using CustomerFieldSet = uint64_t;
constexpr CustomerFieldSet customer_field_bit(int number) {
  return CustomerFieldSet{1} << number;
}
inline constexpr CustomerFieldSet kAllCustomerFields = (CustomerFieldSet{1} << 33) - 1;
// Decodes only the fields of the set into `c`, reusing its storage; the other fields
// and raw are not touched. For a scan that looks at a few fields of every record.
void decode_customer_fields(ConstBytes rec, CustomerRecord& c, CustomerFieldSet fields);
// Writes every field over `customer.raw` into `out` (kCustomerRecordLength bytes).
void encode_customer(const CustomerRecord& customer, Bytes out);

// A text field counts as empty when its first character is below "#" (code 35).
bool field_is_empty(std::string_view text);

// The balance as reports show it: the stored value negated (-120.50 gives 120.50).
// (0 - x rather than -x, so that an empty balance is 0 and not -0.)
inline float balance_owed(const CustomerRecord& c) {
  return 0.0f - c.account_balance;
}

// "I-CUST" + suffix + ".DAT".
std::string customer_file_name(std::string_view suffix);
// The index names: the customer file name with its first character replaced.
std::string alphabetic_index_name(std::string_view customer_file);
std::string zip_index_name(std::string_view customer_file);

// The report program's data set: "I-CUST1.DAT" and the empty suffix both give
// I-CUST.DAT with suffix "1"; another suffix n gives I-CUSTn.DAT.
struct DataSetFiles {
  std::string suffix;
  std::string customer_file;
  std::string alphabetic_index;
  std::string zip_index;
};
DataSetFiles roster_data_set(std::string_view suffix);

// The customer file over an open record file (512-byte records).
class CustomerFile {
 public:
  explicit CustomerFile(std::unique_ptr<RecordFile> file);
  // Opens dir/name for shared read/write (created empty when missing).
  static CustomerFile open(FileSystem& fs, const std::string& dir, const std::string& name);

  // Header read under a lock of record 1 (the report program's way).
  CustomerFileHeader read_header();
  // Header read without a lock.
  CustomerFileHeader peek_header();
  void write_header(const CustomerFileHeader& header);

  // Record r without a lock.
  CustomerRecord read(int64_t record);
  // The station's update: lock record r and read it; the lock is the value's, held
  // until it goes or is released. Held by another station: BasicError 70 and no lock
  // taken.
  struct Locked {
    CustomerRecord customer;
    RecordLock lock;
  };
  Locked lock_and_read(int64_t record);
  void write(int64_t record, const CustomerRecord& customer);

  // Record r's fields 0-29 by field number, each as its stored bytes (a numeric field
  // holds its MBF single and the unused rest of the field).
  std::array<std::string, kCustomerFieldCount> load_for_display(int64_t record);

  RecordFile& records() { return *file_; }

 private:
  std::unique_ptr<RecordFile> file_;
};

// Fields 0-29 of a record as load_for_display gives them, its fields encoded over its
// raw bytes first.
std::array<std::string, kCustomerFieldCount> display_fields(const CustomerRecord& c);

// Index files: records 2 and up hold a key and an integer customer record number.
struct IndexEntry {
  std::string key;  // 30 (alphabetic) or 11 (zip) characters as stored
  int record = 0;   // customer record number
};

// Alphabetic index (32-byte records): record 1 bytes 0-1 hold the search bound H.
int read_alphabetic_bound(RecordFile& index);
// Entry n (from 2); nullopt past the end of the file.
std::optional<IndexEntry> read_alphabetic_entry(RecordFile& index, int64_t n);
std::optional<IndexEntry> read_zip_entry(RecordFile& index, int64_t n);
// Every entry from record 2 to the end, skipping entries whose record number is
// below 1.
std::vector<IndexEntry> read_alphabetic_index(RecordFile& index);
std::vector<IndexEntry> read_zip_index(RecordFile& index);

// Record bytes of index entries and of the alphabetic index's record 1.
void encode_alphabetic_entry(const IndexEntry& entry, Bytes out);  // 32 bytes
void encode_zip_entry(const IndexEntry& entry, Bytes out);         // 13 bytes
void encode_alphabetic_bound(int bound, Bytes out);                // 32 bytes

}  // namespace till
