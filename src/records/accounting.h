// The accounting files a sale is posted to: accounts receivable I-AGING.DAT, the
// posting table GLTABLE.DAT (an account number per posting category), the account file
// GL.DAT, the journal JOURNAL.DAT and the card deposit file DEPOSIT?.DAT.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "records/layout.h"

namespace till {

// These names are fixed; the deposit file has none here because its name depends on the drawer
// suffix and is built by deposit_file_name.
inline constexpr std::string_view kAgingFileName = "I-AGING.DAT";
inline constexpr std::string_view kGlTableFileName = "GLTABLE.DAT";
inline constexpr std::string_view kGlAccountFileName = "GL.DAT";
inline constexpr std::string_view kJournalFileName = "JOURNAL.DAT";

// "DEPOSIT" + suffix + ".DAT"; the suffix counts only when it is "2" or above.
std::string deposit_file_name(std::string_view drawer_suffix);

// Shares its 128 bytes with AgingRecord: append_record reads header and record through one file
// with one record length, so the two sizes can only change together.
struct AgingHeader : RecordBytes<128> {
  struct F {
    // The counter has no accessor: read_next_record and store_next_record take this FieldSpec and
    // choose the conversion by its encoding. As an int16 it can reach 32767, so the last record
    // that can be appended is 32766.
    static constexpr FieldSpec next_record{"next_record", 0, 2, Enc::int16};
    static constexpr FieldSpec receivables_total{"receivables_total", 44, 8, Enc::dbl};
  };
  // The gaps are listed too, so the widths add up to the record: 2 + 42 + 8 + 76 = 128. A new
  // field has to be cut out of an unused stretch, with the rest of that stretch split around it.
  static constexpr std::array kLayout{F::next_record, unused_bytes(2, 42), F::receivables_total,
                                      unused_bytes(52, 76)};
  using RecordBytes::RecordBytes;

  double receivables_total() const { return dbl(F::receivables_total); }
  // When appending, change the total in the update_header callback of append_record: the header
  // has just been read again there and is still locked, so a total taken from an older read cannot
  // undo another program's change.
  void set_receivables_total(double v) { set_dbl(F::receivables_total, v); }
};
static_assert(layout_covers(AgingHeader::kLayout, 128));

struct AgingRecord : RecordBytes<128> {
  struct F {
    static constexpr FieldSpec invoice_number{"invoice_number", 0, 2, Enc::int16};
    static constexpr FieldSpec customer_number{"customer_number", 2, 2, Enc::int16};
    // Four bytes, while amount_paid has eight. From 131072 up, neighbouring single values are 1/64
    // apart, so a cent amount held here can differ from the same amount held as a double.
    static constexpr FieldSpec amount{"amount", 4, 4, Enc::single};
    static constexpr FieldSpec invoice_date{"invoice_date", 12, 8, Enc::text};
    static constexpr FieldSpec terms{"terms", 20, 10, Enc::text};
    static constexpr FieldSpec paid_date{"paid_date", 30, 8, Enc::text};
    static constexpr FieldSpec amount_paid{"amount_paid", 44, 8, Enc::dbl};
    static constexpr FieldSpec order_number{"order_number", 82, 6, Enc::text};
    static constexpr FieldSpec po_number{"po_number", 88, 15, Enc::text};
  };
  // Each offset is the sum of the widths before it: invoice_date starts at 2 + 2 + 4 + 4 = 12.
  // Widening one field would move the later ones and misread records already stored.
  static constexpr std::array kLayout{F::invoice_number,    F::customer_number,  F::amount,
                                      unused_bytes(8, 4),   F::invoice_date,     F::terms,
                                      F::paid_date,         unused_bytes(38, 6), F::amount_paid,
                                      unused_bytes(52, 30), F::order_number,     F::po_number,
                                      unused_bytes(103, 25)};
  using RecordBytes::RecordBytes;

  int16_t invoice_number() const { return int16(F::invoice_number); }
  void set_invoice_number(int16_t v) { set_int16(F::invoice_number, v); }
  int16_t customer_number() const { return int16(F::customer_number); }
  void set_customer_number(int16_t v) { set_int16(F::customer_number, v); }
  float amount() const { return single(F::amount); }
  void set_amount(float v) { set_single(F::amount, v); }
  std::string invoice_date() const { return text(F::invoice_date); }
  void set_invoice_date(std::string_view v) { set_text(F::invoice_date, v); }
  std::string terms() const { return text(F::terms); }
  void set_terms(std::string_view v) { set_text(F::terms, v); }
  std::string paid_date() const { return text(F::paid_date); }
  void set_paid_date(std::string_view v) { set_text(F::paid_date, v); }
  double amount_paid() const { return dbl(F::amount_paid); }
  void set_amount_paid(double v) { set_dbl(F::amount_paid, v); }
  std::string order_number() const { return text(F::order_number); }
  void set_order_number(std::string_view v) { set_text(F::order_number, v); }
  std::string po_number() const { return text(F::po_number); }
  void set_po_number(std::string_view v) { set_text(F::po_number, v); }
};
static_assert(layout_covers(AgingRecord::kLayout, 128));

// The record number of the posting table is the posting category.
namespace gl_category {
// These values select records of a stored table, so renumbering one, for instance to close the gap
// at 17 and 18, would fetch another category's account.
inline constexpr int kGrossSale = 16, kFreightOut = 19, kLabor = 20, kSalesTax = 21, kSubLabor = 22,
                     kSalesTaxable = 23, kSalesResale = 24, kCostOfGoods = 25, kInventory = 26,
                     kSalesOutOfState = 27;
}  // namespace gl_category

// No field here names the category, so the record number used for the read is the only link
// between a category and its account.
struct GlTableRecord : RecordBytes<32> {
  struct F {
    // Eight characters, as in GL.DAT, the journal and the gl_account of a deposit, so a number
    // passes between them without being cut or padded.
    static constexpr FieldSpec account_number{"account_number", 17, 8, Enc::text};
  };
  static constexpr std::array kLayout{unused_bytes(0, 2), unused_bytes(2, 15), F::account_number,
                                      unused_bytes(25, 7)};
  using RecordBytes::RecordBytes;

  std::string account_number() const { return text(F::account_number); }
  void set_account_number(std::string_view v) { set_text(F::account_number, v); }
};
static_assert(layout_covers(GlTableRecord::kLayout, 32));

// Record 1 of GL.DAT: accounts are records 2 to account_count - 1.
struct GlAccountHeader : RecordBytes<512> {
  struct F {
    // One past the last account: 5 means records 2, 3 and 4, and 2 means none. A loop over the
    // accounts therefore stops before the count.
    static constexpr FieldSpec account_count{"account_count", 0, 2, Enc::int16};
  };
  static constexpr std::array kLayout{F::account_count, unused_bytes(2, 510)};
  using RecordBytes::RecordBytes;

  // Below 2 taken as 2 (no account).
  int account_count() const { return int16(F::account_count) < 2 ? 2 : int16(F::account_count); }
  // Stores the value as given; the floor of 2 is applied on reading, so a stored 0 reads back as
  // 2.
  void set_account_count(int16_t v) { set_int16(F::account_count, v); }
};
static_assert(layout_covers(GlAccountHeader::kLayout, 512));

struct GlAccountRecord : RecordBytes<512> {
  struct F {
    static constexpr FieldSpec account_number{"account_number", 0, 8, Enc::text};
    // Kept by the accounting programs; named so that tools can show and write them.
    static constexpr FieldSpec account_name{"account_name", 8, 30, Enc::text};
  };
  // The last 474 bytes have no name here, so code that changes an account must start from the
  // record as read if it is to keep them.
  static constexpr std::array kLayout{F::account_number, F::account_name, unused_bytes(38, 474)};
  using RecordBytes::RecordBytes;

  std::string account_number() const { return text(F::account_number); }
  void set_account_number(std::string_view v) { set_text(F::account_number, v); }
  std::string account_name() const { return text(F::account_name); }
  void set_account_name(std::string_view v) { set_text(F::account_name, v); }
};
static_assert(layout_covers(GlAccountRecord::kLayout, 512));

// The counter is a single in the first four bytes of record 1's first field, the 8 bytes
// of an account number; like every number in a wider field it is followed by blanks.
struct JournalHeader : RecordBytes<128> {
  struct F {
    // The encoding sends the counter through the single-precision branch of read_next_record and
    // store_next_record, which has no 32767 limit; a single counts exactly up to 16777216. The
    // width of 8 makes set_field_single blank bytes 4 to 7 after the number.
    static constexpr FieldSpec next_record{"next_record", 0, 8, Enc::single};
  };
  static constexpr std::array kLayout{F::next_record, unused_bytes(8, 120)};
  using RecordBytes::RecordBytes;
};
static_assert(layout_covers(JournalHeader::kLayout, 128));

struct JournalRecord : RecordBytes<128> {
  struct F {
    static constexpr FieldSpec account_number{"account_number", 0, 8, Enc::text};
    // Five characters shorter than account_name in GL.DAT, so an account name of 26 to 30
    // characters does not fit here whole.
    static constexpr FieldSpec name{"name", 8, 25, Enc::text};
    static constexpr FieldSpec description{"description", 33, 20, Enc::text};
    // Amounts are ten characters of text, not numbers: the caller formats them to fit, and a
    // reader has to convert them back. Debit and credit have a column each, and nothing here ties
    // the two together.
    static constexpr FieldSpec debit_text{"debit_text", 53, 10, Enc::text};
    static constexpr FieldSpec credit_text{"credit_text", 63, 10, Enc::text};
    static constexpr FieldSpec entry_date{"entry_date", 73, 8, Enc::text};
    // Starts at the odd offset 81, right after the date. A plain C++ struct would pad it to an
    // even one, which is why fields are described by offset and not as members.
    static constexpr FieldSpec period{"period", 81, 2, Enc::int16};
    static constexpr FieldSpec source{"source", 83, 10, Enc::text};
    static constexpr FieldSpec reference{"reference", 93, 10, Enc::text};
  };
  static constexpr std::array kLayout{
      F::account_number, F::name,   F::description, F::debit_text, F::credit_text,
      F::entry_date,     F::period, F::source,      F::reference,  unused_bytes(103, 25)};
  using RecordBytes::RecordBytes;

  std::string account_number() const { return text(F::account_number); }
  void set_account_number(std::string_view v) { set_text(F::account_number, v); }
  std::string name() const { return text(F::name); }
  void set_name(std::string_view v) { set_text(F::name, v); }
  std::string description() const { return text(F::description); }
  void set_description(std::string_view v) { set_text(F::description, v); }
  std::string debit_text() const { return text(F::debit_text); }
  void set_debit_text(std::string_view v) { set_text(F::debit_text, v); }
  std::string credit_text() const { return text(F::credit_text); }
  void set_credit_text(std::string_view v) { set_text(F::credit_text, v); }
  std::string entry_date() const { return text(F::entry_date); }
  void set_entry_date(std::string_view v) { set_text(F::entry_date, v); }
  int16_t period() const { return int16(F::period); }
  void set_period(int16_t v) { set_int16(F::period, v); }
  std::string source() const { return text(F::source); }
  void set_source(std::string_view v) { set_text(F::source, v); }
  std::string reference() const { return text(F::reference); }
  void set_reference(std::string_view v) { set_text(F::reference, v); }
};
static_assert(layout_covers(JournalRecord::kLayout, 128));

struct DepositHeader : RecordBytes<64> {
  struct F {
    // The counter sits at byte 8, not at 0 as in the aging header, so code that handles headers
    // must take the offset from the FieldSpec. In a DepositRecord the same bytes begin
    // deposit_kind.
    static constexpr FieldSpec next_record{"next_record", 8, 2, Enc::int16};
  };
  static constexpr std::array kLayout{unused_bytes(0, 8), F::next_record, unused_bytes(10, 54)};
  using RecordBytes::RecordBytes;
};
static_assert(layout_covers(DepositHeader::kLayout, 64));

struct DepositRecord : RecordBytes<64> {
  struct F {
    static constexpr FieldSpec card_type{"card_type", 0, 8, Enc::text};
    static constexpr FieldSpec deposit_kind{"deposit_kind", 8, 8, Enc::text};
    static constexpr FieldSpec deposit_date{"deposit_date", 16, 8, Enc::text};
    static constexpr FieldSpec amount{"amount", 24, 4, Enc::single};
    static constexpr FieldSpec depositor{"depositor", 32, 18, Enc::text};
    static constexpr FieldSpec gl_account{"gl_account", 55, 8, Enc::text};
  };
  // The named fields take 54 bytes and the three unused stretches 10, which gives 64; gl_account
  // ends one byte before the end of the record.
  static constexpr std::array kLayout{
      F::card_type, F::deposit_kind,     F::deposit_date, F::amount,          unused_bytes(28, 4),
      F::depositor, unused_bytes(50, 5), F::gl_account,   unused_bytes(63, 1)};
  using RecordBytes::RecordBytes;

  std::string card_type() const { return text(F::card_type); }
  void set_card_type(std::string_view v) { set_text(F::card_type, v); }
  std::string deposit_kind() const { return text(F::deposit_kind); }
  void set_deposit_kind(std::string_view v) { set_text(F::deposit_kind, v); }
  std::string deposit_date() const { return text(F::deposit_date); }
  void set_deposit_date(std::string_view v) { set_text(F::deposit_date, v); }
  float amount() const { return single(F::amount); }
  void set_amount(float v) { set_single(F::amount, v); }
  std::string depositor() const { return text(F::depositor); }
  void set_depositor(std::string_view v) { set_text(F::depositor, v); }
  std::string gl_account() const { return text(F::gl_account); }
  void set_gl_account(std::string_view v) { set_text(F::gl_account, v); }
};
static_assert(layout_covers(DepositRecord::kLayout, 64));

}  // namespace till
