#include "records/invoice_copies.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <utility>

#include "basic/fields.h"
#include "records/redo_file.h"
#include "records/sales.h"

namespace till {

namespace {

constexpr std::string_view kMagic = "INVCOPY1";
// The header block: where each value lies.
constexpr size_t kLengthAt = 8, kInvoiceAt = 12, kDateAt = 14, kStationAt = 22, kOperatorAt = 30,
                 kKindAt = 33, kTotalAt = 34, kCustomerAt = 38, kMadeAt = 40, kJobSumAt = 64,
                 kHeaderSumAt = 72;
constexpr size_t kMadeWidth = 19;

int64_t blocks_for(size_t job_length) {
  return static_cast<int64_t>((job_length + kCopyBlockLength - 1) / kCopyBlockLength);
}

// The copy a header block begins, without its job; nullopt when the block is no header.
std::optional<InvoiceCopy> decode_header(ConstBytes b, uint32_t& length, uint64_t& job_sum) {
  if (std::string_view(reinterpret_cast<const char*>(b.data()), kMagic.size()) != kMagic)
    return std::nullopt;
  if (get_le(b, kHeaderSumAt, 8) != checksum_of(b.first(kHeaderSumAt))) return std::nullopt;
  InvoiceCopy c;
  length = static_cast<uint32_t>(get_le(b, kLengthAt, 4));
  c.invoice_number = get_int16(b, kInvoiceAt);
  c.business_date = rtrim(get_text(b, kDateAt, 8));
  c.station_id = rtrim(get_text(b, kStationAt, 8));
  c.operator_initials = rtrim(get_text(b, kOperatorAt, 3));
  c.credit_memo = b[kKindAt] == 'M';
  c.total = get_single(b, kTotalAt);
  c.customer_number = get_int16(b, kCustomerAt);
  c.made_at = rtrim(get_text(b, kMadeAt, kMadeWidth));
  job_sum = get_le(b, kJobSumAt, 8);
  return c;
}

}  // namespace

std::string invoice_copy_file_name(std::string_view business_date, std::string_view station_id) {
  const std::optional<BusinessDate> d = parse_business_date(business_date);
  return std::string(kCopyFilePrefix) + (d ? iso_text(*d) : std::string("undated")) + "-" +
         std::string(station_id) + ".CPY";
}

std::optional<std::string> invoice_copy_file_date(std::string_view name) {
  if (!name.starts_with(kCopyFilePrefix) || !name.ends_with(".CPY")) return std::nullopt;
  const std::string_view rest = name.substr(kCopyFilePrefix.size());
  if (rest.starts_with("undated-")) return std::string("undated");
  if (rest.size() < 12 || rest[10] != '-') return std::nullopt;
  const std::string iso(rest.substr(0, 10));
  const bool shape = iso[4] == '-' && iso[7] == '-' &&
                     std::all_of(iso.begin(), iso.end(),
                                 [](char c) { return c == '-' || (c >= '0' && c <= '9'); });
  if (!shape) return std::nullopt;
  return iso;
}

std::vector<uint8_t> encode_invoice_copy(const InvoiceCopy& c) {
  const int64_t job_blocks = blocks_for(c.job.size());
  std::vector<uint8_t> out(size_t(1 + job_blocks) * kCopyBlockLength, 0);
  Bytes h(out.data(), kCopyBlockLength);
  std::memcpy(h.data(), kMagic.data(), kMagic.size());
  put_le(h, kLengthAt, 4, c.job.size());
  put_int16(h, kInvoiceAt, static_cast<int16_t>(c.invoice_number));
  put_text(h, kDateAt, 8, c.business_date);
  put_text(h, kStationAt, 8, c.station_id);
  put_text(h, kOperatorAt, 3, c.operator_initials);
  h[kKindAt] = c.credit_memo ? 'M' : 'I';
  put_single(h, kTotalAt, c.total);
  put_int16(h, kCustomerAt, static_cast<int16_t>(c.customer_number));
  put_text(h, kMadeAt, kMadeWidth, c.made_at);
  std::memcpy(out.data() + kCopyBlockLength, c.job.data(), c.job.size());
  put_le(h, kJobSumAt, 8, checksum_of(ConstBytes(out.data() + kCopyBlockLength, c.job.size())));
  put_le(h, kHeaderSumAt, 8, checksum_of(h.first(kHeaderSumAt)));
  return out;
}

void append_invoice_copy(RecordFile& file, const InvoiceCopy& copy) {
  const std::vector<uint8_t> blocks = encode_invoice_copy(copy);
  const int64_t count = static_cast<int64_t>(blocks.size() / kCopyBlockLength);
  // One station writes its own file, so the end of the file is where the copy goes.
  file.write_range(file.record_count() + 1, count, blocks);
  file.sync();
}

std::vector<InvoiceCopy> read_invoice_copies(RecordFile& file) {
  std::vector<InvoiceCopy> out;
  const int64_t end = file.record_count();
  std::vector<uint8_t> block(kCopyBlockLength);
  for (int64_t n = 1; n <= end;) {
    file.read(n, block);
    uint32_t length = 0;
    uint64_t job_sum = 0;
    std::optional<InvoiceCopy> c = decode_header(block, length, job_sum);
    const int64_t job_blocks = c ? blocks_for(length) : 0;
    if (!c || n + job_blocks > end) {
      ++n;
      continue;
    }
    std::vector<uint8_t> job(size_t(job_blocks) * kCopyBlockLength);
    file.read_range(n + 1, job_blocks, job);
    if (checksum_of(ConstBytes(job.data(), length)) != job_sum) {
      ++n;
      continue;
    }
    c->job.assign(reinterpret_cast<const char*>(job.data()), length);
    out.push_back(std::move(*c));
    n += 1 + job_blocks;
  }
  return out;
}

namespace {

int64_t cents_of(float v) {
  return std::llround(double(v) * 100.0);
}

// Every (date, total in cents) the books hold for invoice `number`: the invoice report's
// records and the history's summaries of that number.
std::set<std::pair<std::string, int64_t>> posted_as(FileSystem& fs, const std::string& dir,
                                                    int number) {
  std::set<std::pair<std::string, int64_t>> out;
  auto scan = [&](std::string_view name, const FieldSpec& counter, auto take) {
    const std::string path = path_in(dir, std::string(name));
    if (!fs.exists(path)) return;
    std::unique_ptr<RecordFile> f = fs.open_records_for_reading(path, 128);
    std::vector<uint8_t> header(128);
    f->read(1, header);
    const int64_t last = std::min(read_next_record(header, counter) - 1, f->record_count());
    constexpr int64_t kBatch = 512;
    std::vector<uint8_t> buf(size_t(kBatch) * 128);
    for (int64_t first = 2; first <= last; first += kBatch) {
      const int64_t count = std::min(kBatch, last - first + 1);
      f->read_range(first, count, std::span<uint8_t>(buf.data(), size_t(count) * 128));
      for (int64_t i = 0; i < count; ++i) take(ConstBytes(buf.data() + size_t(i) * 128, 128));
    }
  };
  scan(kInvoiceReportFileName, InvoiceReportHeader::F::next_record, [&](ConstBytes b) {
    const InvoiceReportRecord r(b);
    if (r.invoice_number() == number)
      out.insert({rtrim(r.invoice_date()), cents_of(r.invoice_total())});
  });
  scan(kHistoryFileName, HistoryHeader::F::next_record, [&](ConstBytes b) {
    const HistoryRecord r(b);
    if (r.is_summary() && r.invoice_number() == number)
      out.insert({rtrim(r.sale_date()), cents_of(r.invoice_total())});
  });
  return out;
}

}  // namespace

CopyLookup find_posted_copy(FileSystem& fs, const std::string& data_dir, int number,
                            std::optional<std::string> business_date) {
  std::optional<std::string> wanted_iso;
  if (business_date) {
    const std::optional<BusinessDate> d = parse_business_date(*business_date);
    wanted_iso = d ? iso_text(*d) : std::string("undated");
  }
  // The copy files, newest day first (the names sort by their ISO dates).
  std::vector<std::pair<std::string, std::string>> files;  // date, name
  for (const std::string& name : fs.list_directory(data_dir)) {
    const std::optional<std::string> iso = invoice_copy_file_date(name);
    if (!iso || (wanted_iso && *iso != *wanted_iso)) continue;
    files.emplace_back(*iso, name);
  }
  std::sort(files.rbegin(), files.rend());
  const auto posted = posted_as(fs, data_dir, number);
  CopyLookup out;
  std::vector<InvoiceCopy> unposted;
  for (const auto& [iso, name] : files) {
    std::unique_ptr<RecordFile> f =
        fs.open_records_for_reading(path_in(data_dir, name), kCopyBlockLength);
    std::vector<InvoiceCopy> copies = read_invoice_copies(*f);
    for (auto c = copies.rbegin(); c != copies.rend(); ++c) {
      if (c->invoice_number != number) continue;
      if (posted.count({c->business_date, cents_of(c->total)})) {
        out.copy = std::move(*c);
        out.file = name;
        break;
      }
      unposted.push_back(*c);
    }
    // A later day's copy is the newer sale of the number; the days before are not read.
    if (out.copy) return out;
  }
  const std::string n = std::to_string(number);
  if (!unposted.empty()) {
    out.missing = CopyLookup::Missing::not_posted;
    const InvoiceCopy& c = unposted.front();
    out.why_not = "invoice " + n + " was printed at station " + c.station_id + " on " + c.made_at +
                  ", but no sale of that number and total is on file for " + c.business_date +
                  " (its printout was given up before it was posted)";
  } else if (!posted.empty()) {
    out.missing = CopyLookup::Missing::no_copy;
    out.why_not = "no copy of invoice " + n +
                  " is kept: it was printed before the stations kept copies, or its day's "
                  "copy files (INVCOPY-*.CPY) have been moved out of the data folder";
  } else {
    out.missing = CopyLookup::Missing::no_invoice;
    out.why_not =
        "there is no invoice " + n + (business_date ? " of " + *business_date : "") + " on file";
  }
  return out;
}

}  // namespace till
