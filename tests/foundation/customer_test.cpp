// The customer file and its index files, from records written byte by byte.
#include "foundation/customer.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/error.h"

namespace till {
namespace {

using Rec = std::array<uint8_t, kCustomerRecordLength>;

// Copies without a bounds check: offset plus length must stay within the record. The bytes around
// the copied stretch keep their values.
void put(Rec& rec, size_t offset, const std::string& bytes) {
  std::copy(bytes.begin(), bytes.end(), rec.begin() + offset);
}

class TempDir {
 public:
  TempDir() {
    // Process id and counter together give each object its own directory, so tests running at the
    // same time do not share files.
    path = std::filesystem::temp_directory_path() /
           ("cust-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(path);
  }
  ~TempDir() { std::filesystem::remove_all(path); }
  std::filesystem::path path;
  static inline int counter = 0;
};

// A customer record as a maintenance program would leave it: blanks, fields at their
// offsets, and bytes this system does not use holding something of their own.
Rec sample_record() {
  // Starts as blanks, so a text field that is not set here decodes as blanks to its full width.
  // The tests below compare against these exact offsets and values; changing one here means
  // changing them too.
  Rec rec;
  rec.fill(' ');
  put(rec, 0, "(DELETED) HARBOR MARINE");
  put(rec, 84, "PORT HURON  MI");
  put(rec, 112, "MI48060");
  put(rec, 290, std::string("\x00\x00\x7A\x88", 4));  // 250
  put(rec, 300, std::string(4, '\0'));                // 0
  // The top bit of the third byte is the sign. F1 hex is 241, so the value is -(241 / 256) x 2^7 =
  // -120.5.
  put(rec, 369, std::string("\x00\x00\xF1\x87", 4));  // -120.5
  put(rec, 414, "Y");
  put(rec, 415, "QQQQQ");  // field 21, kept by customer maintenance
  put(rec, 422, "C");
  put(rec, 423, "JRB");
  put(rec, 457, "122226  ");
  put(rec, 465, "UNUSED!!!!");
  // Integers are stored low byte first: 3039 hex is 12345.
  put(rec, 484, std::string("\x39\x30", 2));  // 12345
  put(rec, 486, "TAIL");
  return rec;
}

TEST(CustomerRecord, DecodesFieldsAtTheirOffsets) {
  const CustomerRecord c = decode_customer(sample_record());
  // Text fields keep their trailing blanks up to the field width: 23 characters plus 5 make the 28
  // of the company name.
  EXPECT_EQ(c.company_name, "(DELETED) HARBOR MARINE     ");
  EXPECT_TRUE(c.is_deleted());
  EXPECT_EQ(c.city, "PORT HURON  MI" + std::string(14, ' '));
  EXPECT_EQ(c.state_zip, "MI48060      ");
  EXPECT_EQ(c.ytd_sales, 250.0f);
  EXPECT_EQ(c.account_balance, -120.5f);
  // The sign is turned round: a balance of -120.5 in the file means that the customer owes 120.5.
  EXPECT_EQ(balance_owed(c), 120.5f);
  EXPECT_EQ(c.resale, "Y");
  EXPECT_EQ(c.reserved_21, "QQQQQ");
  EXPECT_EQ(c.price_level, "C");
  EXPECT_EQ(c.salesperson, "JRB");
  EXPECT_EQ(c.last_sale_date.substr(0, 6), "122226");
  EXPECT_EQ(c.last_invoice_number, 12345);
  EXPECT_TRUE(field_is_empty(c.ship_name));
  EXPECT_FALSE(field_is_empty(c.city));
  // The first character decides. A quotation mark (22 hex) still counts as empty, like a blank,
  // while the very next code, # (23 hex), counts as content.
  EXPECT_TRUE(field_is_empty("\"QUOTED"));
  EXPECT_FALSE(field_is_empty("#1 SHOP"));
}

TEST(CustomerRecord, UnusedBytesGoBackAsStored) {
  const Rec rec = sample_record();
  CustomerRecord c = decode_customer(rec);
  // Starts as zeros, so a byte that the encoder failed to write would show up as a difference from
  // the blanks and marker texts of the sample.
  Rec out{};
  encode_customer(c, out);
  EXPECT_EQ(out, rec);

  // A posting changes its fields only.
  c.account_balance = -250.0f;
  c.last_sale_date = "010227  ";
  encode_customer(c, out);
  Rec want = rec;
  // The bytes of 250 are 00 00 7A 88; setting the sign bit turns 7A into FA and gives -250.
  put(want, 369, std::string("\x00\x00\xFA\x88", 4));
  put(want, 457, "010227  ");
  EXPECT_EQ(out, want);
}

// The display list is the field list as stored: a numeric field is its MBF bytes and
// the rest of its width, not a number written out.
TEST(CustomerRecord, DisplayTextsByFieldNumber) {
  // The index is the field number, counted from 0, as the entry at 21 and the member reserved_21
  // show.
  const auto texts = display_fields(decode_customer(sample_record()));
  EXPECT_EQ(texts[0], "(DELETED) HARBOR MARINE     ");
  // A numeric field is shown 10 wide: four stored bytes followed by six blanks.
  EXPECT_EQ(texts[12], std::string("\x00\x00\x7A\x88", 4) + std::string(6, ' '));  // 250
  EXPECT_EQ(texts[13], std::string(4, '\0') + std::string(6, ' '));
  EXPECT_EQ(texts[14], std::string(59, ' '));
  EXPECT_EQ(texts[15], std::string("\x00\x00\xF1\x87", 4) + std::string(6, ' '));  // -120.5
  EXPECT_EQ(texts[21], "QQQQQ");
  EXPECT_EQ(texts[29], std::string(9, ' '));
}

TEST(CustomerHeader, EmptyFileReadsAsNoCustomers) {
  // A header of zeros must not be taken literally. Record 1 is the header itself, so the first
  // free record is 2, and numbering starts at 1001.
  Rec zero{};
  const CustomerFileHeader h = decode_customer_header(zero);
  EXPECT_EQ(h.next_record, 2);
  EXPECT_EQ(h.first_customer_number, 1001);

  Rec rec;
  rec.fill(' ');
  // Low byte first: 2A 00 is 42 and E9 03 is 03E9 hex, which is 1001.
  put(rec, 0, std::string("\x2A\x00\xE9\x03", 4));  // 42, 1001
  put(rec, 13, "CORNER SUPPLY CUSTOMERS");
  const CustomerFileHeader stored = decode_customer_header(rec);
  EXPECT_EQ(stored.next_record, 42);
  EXPECT_EQ(stored.first_customer_number, 1001);
  EXPECT_EQ(stored.heading_text, "CORNER SUPPLY CUSTOMERS" + std::string(9, ' '));
  Rec out{};
  encode_customer_header(stored, out);
  EXPECT_EQ(out, rec);
}

// Number and record differ by a fixed 999: 1040 - 999 = 41. Record 1 has no customer number
// because it holds the header.
TEST(CustomerNumbers, RecordTwoIsCustomer1001) {
  EXPECT_EQ(customer_number_of_record(2), 1001);
  EXPECT_EQ(record_of_customer_number(1001), 2);
  EXPECT_EQ(record_of_customer_number(1040), 41);
}

TEST(CustomerFileNames, DataSets) {
  struct Case {
    std::string suffix, suffix_after, customer, alpha, zip;
  };
  const Case cases[] = {
      {"", "1", "I-CUST.DAT", "A-CUST.DAT", "Z-CUST.DAT"},
      {"1", "1", "I-CUST.DAT", "A-CUST.DAT", "Z-CUST.DAT"},
      {"3", "3", "I-CUST3.DAT", "A-CUST3.DAT", "Z-CUST3.DAT"},
  };
  for (const Case& c : cases) {
    const DataSetFiles d = roster_data_set(c.suffix);
    EXPECT_EQ(d.suffix, c.suffix_after);
    EXPECT_EQ(d.customer_file, c.customer);
    EXPECT_EQ(d.alphabetic_index, c.alpha);
    EXPECT_EQ(d.zip_index, c.zip);
  }
  EXPECT_EQ(customer_file_name("1"), "I-CUST1.DAT");  // the station's own naming is plain
}

TEST(CustomerFile, ReadLockWriteUnlock) {
  TempDir dir;
  auto fs = make_posix_file_system();
  const Rec rec = sample_record();
  std::string content(kCustomerRecordLength, '\0');  // a header of zeros
  content.append(rec.begin(), rec.end());
  fs->write_file((dir.path / "I-CUST.DAT").string(), content);

  CustomerFile file = CustomerFile::open(*fs, dir.path.string(), "I-CUST.DAT");
  // A second handle on the same file plays the part of another station; the lock has to hold
  // between the two.
  CustomerFile other = CustomerFile::open(*fs, dir.path.string(), "I-CUST.DAT");
  EXPECT_EQ(file.read_header().next_record, 2);
  CustomerFile::Locked held = file.lock_and_read(2);
  CustomerRecord c = held.customer;
  try {
    other.lock_and_read(2);
    FAIL() << "second lock taken";
  } catch (const BasicError& e) {
    EXPECT_EQ(e.code(), err::kAccessDenied);
  }
  EXPECT_EQ(other.read(2).salesperson, "JRB");  // readers take no lock
  // Works on a copy of the locked record while held keeps the lock. Read, change, write and
  // release happen in this order, so no other holder of the lock can change the record in between.
  c.ytd_sales = 300;
  file.write(2, c);
  held.lock.release();
  // Succeeds because the lock was released just before, and must already see the 300 written
  // through the first handle.
  EXPECT_EQ(other.lock_and_read(2).customer.ytd_sales, 300.0f);
  // 300 is .100101100 x 2^9: exponent 128 + 9, mantissa 0010110 after the sign bit.
  EXPECT_EQ(file.load_for_display(2)[12], std::string("\x00\x00\x16\x89", 4) + std::string(6, ' '));
}

TEST(CustomerIndex, ReadersSkipEmptyEntriesAndStopAtTheEnd) {
  TempDir dir;
  auto fs = make_posix_file_system();
  // Alphabetic: bound 4, then three entries, one with record number 0.
  std::string alpha = std::string("\x04\x00", 2) + std::string(30, ' ');
  alpha += "ACME TOOL" + std::string(21, ' ') + std::string("\x05\x00", 2);
  // This entry lies within the bound but points to record 0, so the reader passes over it: three
  // entries are stored and two come back.
  alpha += std::string(30, ' ') + std::string("\x00\x00", 2);
  alpha += "ZENITH AUTO" + std::string(19, ' ') + std::string("\x02\x00", 2);
  fs->write_file((dir.path / "A-CUST.DAT").string(), alpha);
  // A blank first record of 13 bytes. The zip reader begins after it; otherwise its two blanks
  // would be read as a record number and appear as an extra entry.
  std::string zip(13, ' ');
  zip += "48060      " + std::string("\x03\x00", 2);
  fs->write_file((dir.path / "Z-CUST.DAT").string(), zip);

  auto a = fs->open_records((dir.path / "A-CUST.DAT").string(), kAlphabeticIndexRecordLength);
  EXPECT_EQ(read_alphabetic_bound(*a), 4);
  const std::vector<IndexEntry> entries = read_alphabetic_index(*a);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].key, "ACME TOOL" + std::string(21, ' '));
  EXPECT_EQ(entries[0].record, 5);
  EXPECT_EQ(entries[1].record, 2);
  // Record 5 is past the bound of 4, so there is no entry, as opposed to an error.
  EXPECT_FALSE(read_alphabetic_entry(*a, 5).has_value());

  auto z = fs->open_records((dir.path / "Z-CUST.DAT").string(), kZipIndexRecordLength);
  const std::vector<IndexEntry> zips = read_zip_index(*z);
  ASSERT_EQ(zips.size(), 1u);
  EXPECT_EQ(zips[0].key, "48060      ");
  EXPECT_EQ(zips[0].record, 3);

  std::array<uint8_t, kAlphabeticIndexRecordLength> out{};
  // The key is given without padding; the encoder has to fill it with blanks to 30 characters to
  // match the stored entry at bytes 32 to 63.
  encode_alphabetic_entry({"ACME TOOL", 5}, out);
  EXPECT_EQ(std::string(out.begin(), out.end()), alpha.substr(32, 32));
}

}  // namespace
}  // namespace till
