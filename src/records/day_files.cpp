#include "records/day_files.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "foundation/config.h"

namespace till {

Tender tender_of(std::string_view payment_type, std::string_view card_type) {
  if (card_type.find_first_not_of(' ') != std::string_view::npos) return Tender::card;
  if (payment_type.starts_with("CASH-SALE")) return Tender::cash;
  if (payment_type.starts_with("CHECK")) return Tender::check;
  return Tender::account;
}

DayRecord DayRecord::blank(std::string_view business_date) {
  DayRecord d;
  d.raw.fill(' ');
  d.set_text(F::business_date, business_date);
  d.set_dbl(F::opening_float, 0);
  d.set_dbl(F::counted, 0);
  d.set_cuts({});
  return d;
}

DayRecord::Cuts DayRecord::cuts() const {
  auto n = [&](const FieldSpec& f) { return static_cast<int64_t>(std::lround(single(f))); };
  return {n(F::report_cut), n(F::tender_cut), n(F::history_cut)};
}

void DayRecord::set_cuts(const Cuts& c) {
  set_single(F::report_cut, static_cast<float>(c.report));
  set_single(F::tender_cut, static_cast<float>(c.tender));
  set_single(F::history_cut, static_cast<float>(c.history));
}

std::string day_file_time(const DateTime& t) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d-%02d-%04d %02d:%02d:%02d", t.month % 100, t.day % 100,
                t.year % 10000, t.hour % 100, t.minute % 100, t.second % 100);
  return buf;
}

std::optional<FoundDay> find_day(RecordFile& day_book, std::string_view business_date) {
  const DayFileHeader header = read_record<DayFileHeader>(day_book, 1);
  const int64_t last = std::min(read_next_record(header.raw, DayFileHeader::F::next_record) - 1,
                                day_book.record_count());
  std::optional<FoundDay> found;
  // The days read a thousand at a time: every start of a station looks its day up, and
  // on a file server a read per day of the year would be a request per day.
  constexpr int64_t kBatch = 1024;
  std::vector<uint8_t> batch;
  for (int64_t first = 2; first <= last; first += kBatch) {
    const int64_t count = std::min(kBatch, last - first + 1);
    batch.resize(size_t(count) * DayRecord::kLength);
    day_book.read_range(first, count, batch);
    for (int64_t i = 0; i < count; ++i) {
      const DayRecord d(ConstBytes(batch).subspan(size_t(i) * DayRecord::kLength, DayRecord::kLength));
      if (d.business_date() == business_date) found = FoundDay{first + i, d};
    }
  }
  return found;
}

DayRecord change_day(RecordFile& day_book, std::string_view business_date,
                     const std::function<void(DayRecord&)>& change) {
  {
    // Looked for again under the lock of record 1, which every append takes: two tools
    // opening the same day at once make one record of it, not two.
    RecordLock header_lock(day_book, 1);
    if (!find_day(day_book, business_date)) {
      DayFileHeader header = read_record<DayFileHeader>(day_book, 1);
      const int64_t n = read_next_record(header.raw, DayFileHeader::F::next_record);
      check_append_room(day_book, DayFileHeader::F::next_record, n);
      {
        RecordLock record_lock(day_book, n);
        day_book.write(n, DayRecord::blank(business_date).bytes());
      }
      if (n == 2) header.raw.fill(' ');
      store_next_record(header.raw, DayFileHeader::F::next_record, n + 1);
      day_book.write(1, header.bytes());
    }
  }
  const FoundDay found = *find_day(day_book, business_date);
  RecordLock lock(day_book, found.record);
  DayRecord day = read_record<DayRecord>(day_book, found.record);
  change(day);
  day_book.write(found.record, day.bytes());
  day_book.sync();
  return day;
}

OpenedDay open_business_day(FileSystem& fs, const std::string& data_dir, const BusinessDate& date,
                            std::optional<double> opening_float, bool back, const DateTime& now,
                            const std::string& user) {
  OpenedDay out;
  std::unique_ptr<RecordFile> pgm = fs.open_records(
      path_in(data_dir, std::string(kProgramDataFileName)), kProgramDataRecordLength);
  out.before = write_business_date(*pgm, date, [&](const BusinessDateFields& now_in_force) {
    const std::optional<BusinessDate> in_force = parse_business_date(now_in_force.business_date);
    if (in_force && date < *in_force && !back)
      throw EarlierBusinessDate(now_in_force.business_date, mm_dd_yy(date));
  });
  std::unique_ptr<RecordFile> book =
      fs.open_records(path_in(data_dir, std::string(kDayBookFileName)), kDayFileRecordLength);
  out.day = change_day(*book, mm_dd_yy(date), [&](DayRecord& rec) {
    if (rec.opened_at().empty()) rec.set_opened(day_file_time(now), user);
    if (opening_float) rec.set_opening_float(*opening_float);
  });
  return out;
}

std::string stored_invoice_printer(RecordFile& program_data) {
  const ProgramDataField* f = find_program_data_field("invoice_printer");
  std::array<uint8_t, kProgramDataRecordLength> rec{};
  program_data.read(f->record, rec);
  const std::string port = rtrim(get_text(rec, size_t(f->offset), size_t(f->width)));
  return port.empty() || port[0] < 'C' ? std::string("LPT1:") : port;
}

}  // namespace till
