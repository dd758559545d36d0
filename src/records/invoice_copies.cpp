#include "records/invoice_copies.h"

#include <algorithm>
#include <cstring>

#include "basic/fields.h"
#include "records/redo_file.h"

namespace till {

namespace {

constexpr std::string_view kMagic = "INVCOPY1";
// The header block: where each value lies.
constexpr size_t kLengthAt = 8, kInvoiceAt = 12, kDateAt = 14, kStationAt = 22,
                 kOperatorAt = 30, kKindAt = 33, kTotalAt = 34, kCustomerAt = 38, kMadeAt = 40,
                 kJobSumAt = 64, kHeaderSumAt = 72;
constexpr size_t kMadeWidth = 19;

void put_u64(Bytes b, size_t at, uint64_t v) {
  for (size_t i = 0; i < 8; ++i) b[at + i] = uint8_t(v >> (8 * i));
}
uint64_t get_u64(ConstBytes b, size_t at) {
  uint64_t v = 0;
  for (size_t i = 0; i < 8; ++i) v |= uint64_t(b[at + i]) << (8 * i);
  return v;
}
void put_u32(Bytes b, size_t at, uint32_t v) {
  for (size_t i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}
uint32_t get_u32(ConstBytes b, size_t at) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v |= uint32_t(b[at + i]) << (8 * i);
  return v;
}

uint64_t checksum(ConstBytes bytes) {
  Checksum c;
  c.add(bytes);
  return c.value();
}

int64_t blocks_for(size_t job_length) {
  return static_cast<int64_t>((job_length + kCopyBlockLength - 1) / kCopyBlockLength);
}

// The copy a header block begins, without its job; nullopt when the block is no header.
std::optional<InvoiceCopy> decode_header(ConstBytes b, uint32_t& length, uint64_t& job_sum) {
  if (std::string_view(reinterpret_cast<const char*>(b.data()), kMagic.size()) != kMagic)
    return std::nullopt;
  if (get_u64(b, kHeaderSumAt) != checksum(b.first(kHeaderSumAt))) return std::nullopt;
  InvoiceCopy c;
  length = get_u32(b, kLengthAt);
  c.invoice_number = get_int16(b, kInvoiceAt);
  c.business_date = rtrim(get_text(b, kDateAt, 8));
  c.station_id = rtrim(get_text(b, kStationAt, 8));
  c.operator_initials = rtrim(get_text(b, kOperatorAt, 3));
  c.credit_memo = b[kKindAt] == 'M';
  c.total = get_single(b, kTotalAt);
  c.customer_number = get_int16(b, kCustomerAt);
  c.made_at = rtrim(get_text(b, kMadeAt, kMadeWidth));
  job_sum = get_u64(b, kJobSumAt);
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
  put_u32(h, kLengthAt, static_cast<uint32_t>(c.job.size()));
  put_int16(h, kInvoiceAt, static_cast<int16_t>(c.invoice_number));
  put_text(h, kDateAt, 8, c.business_date);
  put_text(h, kStationAt, 8, c.station_id);
  put_text(h, kOperatorAt, 3, c.operator_initials);
  h[kKindAt] = c.credit_memo ? 'M' : 'I';
  put_single(h, kTotalAt, c.total);
  put_int16(h, kCustomerAt, static_cast<int16_t>(c.customer_number));
  put_text(h, kMadeAt, kMadeWidth, c.made_at);
  std::memcpy(out.data() + kCopyBlockLength, c.job.data(), c.job.size());
  put_u64(h, kJobSumAt,
          checksum(ConstBytes(out.data() + kCopyBlockLength, c.job.size())));
  put_u64(h, kHeaderSumAt, checksum(h.first(kHeaderSumAt)));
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
    if (checksum(ConstBytes(job.data(), length)) != job_sum) {
      ++n;
      continue;
    }
    c->job.assign(reinterpret_cast<const char*>(job.data()), length);
    out.push_back(std::move(*c));
    n += 1 + job_blocks;
  }
  return out;
}

}  // namespace till
