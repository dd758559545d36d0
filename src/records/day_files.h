// The suite's own files of the shop's day, beside the files the suite's other programs
// read: the tender file TENDERS.DAT (one record per posted invoice or credit memo: how it
// was paid, at which station, by whom) and the day book DAYBOOK.DAT (one record per
// business day: when it was opened, its opening float, when its Z report closed it and
// where the files stood then). docs/day-files.md gives both layouts.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "foundation/business_day.h"
#include "platform/clock.h"
#include "records/layout.h"

namespace till {

inline constexpr std::string_view kTenderFileName = "TENDERS.DAT";
inline constexpr std::string_view kDayBookFileName = "DAYBOOK.DAT";
inline constexpr int kDayFileRecordLength = 128;

// Record 1 of both files: the next free record number, an MBF single as the history's
// (below 2 taken as 2), so that neither file ever meets a 16-bit counter's end.
struct DayFileHeader : RecordBytes<128> {
  struct F {
    static constexpr FieldSpec next_record{"next_record", 0, 4, Enc::single};
  };
  static constexpr std::array kLayout{F::next_record, unused_bytes(4, 124)};
  using RecordBytes::RecordBytes;
};
static_assert(layout_covers(DayFileHeader::kLayout, 128));

// How an invoice was paid, or how a credit memo paid the customer back.
enum class Tender : char {
  cash = 'C',     // "CASH-SALE"
  check = 'K',    // "CHECK ..."
  card = 'R',     // a card type: the card named in card_type
  account = 'A',  // anything else: NET terms, COD, a cashier's check, day terms
};
// The tender of a sale's payment type (the terms text) and card type.
Tender tender_of(std::string_view payment_type, std::string_view card_type);

struct TenderRecord : RecordBytes<128> {
  struct F {
    static constexpr FieldSpec invoice_number{"invoice_number", 0, 2, Enc::int16};
    static constexpr FieldSpec business_date{"business_date", 2, 8, Enc::text};
    static constexpr FieldSpec posted_at{"posted_at", 10, 19, Enc::text};
    static constexpr FieldSpec station_id{"station_id", 29, 8, Enc::text};
    static constexpr FieldSpec operator_initials{"operator_initials", 37, 3, Enc::text};
    static constexpr FieldSpec kind{"kind", 40, 1, Enc::text};
    static constexpr FieldSpec tender{"tender", 41, 1, Enc::text};
    static constexpr FieldSpec paid_at_sale{"paid_at_sale", 42, 1, Enc::text};
    static constexpr FieldSpec credit_invoice{"credit_invoice", 43, 1, Enc::text};
    static constexpr FieldSpec card_type{"card_type", 44, 16, Enc::text};
    static constexpr FieldSpec terms{"terms", 60, 24, Enc::text};
    static constexpr FieldSpec payment_label{"payment_label", 84, 15, Enc::text};
    static constexpr FieldSpec total{"total", 99, 4, Enc::single};
    static constexpr FieldSpec tax{"tax", 103, 4, Enc::single};
    static constexpr FieldSpec discount{"discount", 107, 4, Enc::single};
    static constexpr FieldSpec customer_number{"customer_number", 111, 2, Enc::int16};
    static constexpr FieldSpec credited_invoice{"credited_invoice", 113, 2, Enc::int16};
  };
  static constexpr std::array kLayout{F::invoice_number,
                                      F::business_date,
                                      F::posted_at,
                                      F::station_id,
                                      F::operator_initials,
                                      F::kind,
                                      F::tender,
                                      F::paid_at_sale,
                                      F::credit_invoice,
                                      F::card_type,
                                      F::terms,
                                      F::payment_label,
                                      F::total,
                                      F::tax,
                                      F::discount,
                                      F::customer_number,
                                      F::credited_invoice,
                                      unused_bytes(115, 13)};
  using RecordBytes::RecordBytes;

  int16_t invoice_number() const { return int16(F::invoice_number); }
  void set_invoice_number(int16_t v) { set_int16(F::invoice_number, v); }
  std::string business_date() const { return rtrim(text(F::business_date)); }
  void set_business_date(std::string_view v) { set_text(F::business_date, v); }
  std::string posted_at() const { return rtrim(text(F::posted_at)); }
  void set_posted_at(std::string_view v) { set_text(F::posted_at, v); }
  std::string station_id() const { return rtrim(text(F::station_id)); }
  void set_station_id(std::string_view v) { set_text(F::station_id, v); }
  std::string operator_initials() const { return rtrim(text(F::operator_initials)); }
  void set_operator_initials(std::string_view v) { set_text(F::operator_initials, v); }
  // "I" an invoice (a sold order), "M" a credit memo made at the station.
  bool credit_memo() const { return text(F::kind) == "M"; }
  void set_credit_memo(bool memo) { set_text(F::kind, memo ? "M" : "I"); }
  Tender tender() const {
    const std::string t = rtrim(text(F::tender));
    return t.empty() ? Tender::account : Tender(t[0]);
  }
  void set_tender(Tender t) { set_text(F::tender, std::string(1, char(t))); }
  bool paid_at_sale() const { return text(F::paid_at_sale) == "Y"; }
  void set_paid_at_sale(bool v) { set_text(F::paid_at_sale, v ? "Y" : "N"); }
  bool credit_invoice() const { return text(F::credit_invoice) == "Y"; }
  void set_credit_invoice(bool v) { set_text(F::credit_invoice, v ? "Y" : "N"); }
  std::string card_type() const { return rtrim(text(F::card_type)); }
  void set_card_type(std::string_view v) { set_text(F::card_type, v); }
  std::string terms() const { return rtrim(text(F::terms)); }
  void set_terms(std::string_view v) { set_text(F::terms, v); }
  std::string payment_label() const { return rtrim(text(F::payment_label)); }
  void set_payment_label(std::string_view v) { set_text(F::payment_label, v); }
  float total() const { return single(F::total); }
  void set_total(float v) { set_single(F::total, v); }
  float tax() const { return single(F::tax); }
  void set_tax(float v) { set_single(F::tax, v); }
  float discount() const { return single(F::discount); }
  void set_discount(float v) { set_single(F::discount, v); }
  int16_t customer_number() const { return int16(F::customer_number); }
  void set_customer_number(int16_t v) { set_int16(F::customer_number, v); }
  int16_t credited_invoice() const { return int16(F::credited_invoice); }
  void set_credited_invoice(int16_t v) { set_int16(F::credited_invoice, v); }
};
static_assert(layout_covers(TenderRecord::kLayout, 128));

struct DayRecord : RecordBytes<128> {
  struct F {
    static constexpr FieldSpec business_date{"business_date", 0, 8, Enc::text};
    static constexpr FieldSpec opened_at{"opened_at", 8, 19, Enc::text};
    static constexpr FieldSpec opened_by{"opened_by", 27, 16, Enc::text};
    static constexpr FieldSpec float_set{"float_set", 43, 1, Enc::text};
    static constexpr FieldSpec opening_float{"opening_float", 44, 8, Enc::dbl};
    static constexpr FieldSpec closed_at{"closed_at", 52, 19, Enc::text};
    static constexpr FieldSpec closed_by{"closed_by", 71, 16, Enc::text};
    static constexpr FieldSpec close_operator{"close_operator", 87, 3, Enc::text};
    static constexpr FieldSpec counted_set{"counted_set", 90, 1, Enc::text};
    static constexpr FieldSpec counted{"counted", 91, 8, Enc::dbl};
    static constexpr FieldSpec report_cut{"report_cut", 99, 4, Enc::single};
    static constexpr FieldSpec tender_cut{"tender_cut", 103, 4, Enc::single};
    static constexpr FieldSpec history_cut{"history_cut", 107, 4, Enc::single};
  };
  static constexpr std::array kLayout{
      F::business_date, F::opened_at,  F::opened_by,      F::float_set,         F::opening_float,
      F::closed_at,     F::closed_by,  F::close_operator, F::counted_set,       F::counted,
      F::report_cut,    F::tender_cut, F::history_cut,    unused_bytes(111, 17)};
  using RecordBytes::RecordBytes;
  // A record of blanks with its numbers at 0, for the date.
  static DayRecord blank(std::string_view business_date);

  std::string business_date() const { return rtrim(text(F::business_date)); }
  std::string opened_at() const { return rtrim(text(F::opened_at)); }
  std::string opened_by() const { return rtrim(text(F::opened_by)); }
  void set_opened(std::string_view at, std::string_view by) {
    set_text(F::opened_at, at);
    set_text(F::opened_by, by);
  }
  std::optional<double> opening_float() const {
    if (text(F::float_set) != "Y") return std::nullopt;
    return dbl(F::opening_float);
  }
  void set_opening_float(double v) {
    set_text(F::float_set, "Y");
    set_dbl(F::opening_float, v);
  }
  bool closed() const { return !rtrim(text(F::closed_at)).empty(); }
  std::string closed_at() const { return rtrim(text(F::closed_at)); }
  std::string closed_by() const { return rtrim(text(F::closed_by)); }
  std::string close_operator() const { return rtrim(text(F::close_operator)); }
  void set_closed(std::string_view at, std::string_view by, std::string_view operator_initials) {
    set_text(F::closed_at, at);
    set_text(F::closed_by, by);
    set_text(F::close_operator, operator_initials);
  }
  std::optional<double> counted() const {
    if (text(F::counted_set) != "Y") return std::nullopt;
    return dbl(F::counted);
  }
  void set_counted(double v) {
    set_text(F::counted_set, "Y");
    set_dbl(F::counted, v);
  }
  // Where the files stood at the close: the next free record of the invoice report, the
  // tender file and the history. A record at or past its file's cut was posted after it.
  struct Cuts {
    int64_t report = 0, tender = 0, history = 0;
  };
  Cuts cuts() const;
  void set_cuts(const Cuts& c);
};
static_assert(layout_covers(DayRecord::kLayout, 128));

// "MM-DD-YYYY HH:MM:SS", the form the day files keep their times in.
std::string day_file_time(const DateTime& t);

// The day book's record of a business date (the last one when there are several):
// its record number and contents, or nullopt. Read without locks.
struct FoundDay {
  int64_t record = 0;
  DayRecord day;
};
std::optional<FoundDay> find_day(RecordFile& day_book, std::string_view business_date);

// Changes the day book's record of a date under its lock, appending a blank record for
// the date first when it has none (record 1 locked for the append, then the new
// record, as every growing file of the suite is appended to). `change` may throw to
// change nothing. Returns the record as written (and flushed).
DayRecord change_day(RecordFile& day_book, std::string_view business_date,
                     const std::function<void(DayRecord&)>& change);

// A date to open that lies before the business date in force, asked for without going
// back on purpose.
class EarlierBusinessDate : public std::runtime_error {
 public:
  EarlierBusinessDate(std::string in_force, std::string asked)
      : std::runtime_error("the business date in force is " + in_force + "; " + asked +
                           " is before it"),
        in_force_(std::move(in_force)) {}
  const std::string& in_force() const { return in_force_; }

 private:
  std::string in_force_;
};

// Opens the business day `date` in the data directory: the program data file's
// business_date and date_banner set together under the lock of its record 1 (a date
// before the one in force only with `back`, otherwise EarlierBusinessDate and nothing
// written), then the day book's record of the date made (the first opening's time and
// user kept) with the opening float when one is given. Returns the fields as they were
// and the day's record.
struct OpenedDay {
  BusinessDateFields before;
  DayRecord day;
};
OpenedDay open_business_day(FileSystem& fs, const std::string& data_dir, const BusinessDate& date,
                            std::optional<double> opening_float, bool back, const DateTime& now,
                            const std::string& user);

// The port the stations print invoices on (the program data's invoice_printer; a blank
// or damaged name is LPT1:, as the station takes it).
std::string stored_invoice_printer(RecordFile& program_data);

}  // namespace till
