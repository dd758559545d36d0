#include "records/station_register.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstring>
#include <random>

#include "basic/fields.h"
#include "platform/error.h"
#include "records/layout.h"
#include "records/redo_file.h"

namespace till {

namespace {

constexpr std::string_view kHeaderMagic = "TILLSTNS";
constexpr std::string_view kEntryMagic = "STN1";
constexpr size_t kChecksumAt = 120;

bool all_zero(std::span<const uint8_t> b) {
  for (uint8_t x : b)
    if (x) return false;
  return true;
}

// A number no other data set is likely to have drawn.
uint64_t draw_id() {
  std::random_device rd;
  const uint64_t t = uint64_t(std::chrono::system_clock::now().time_since_epoch().count());
  uint64_t v = (uint64_t(rd()) << 32) ^ rd() ^ t;
  return v == 0 ? 1 : v;
}

}  // namespace

std::vector<uint8_t> encode_station_entry(const StationEntry& e) {
  std::vector<uint8_t> b(kRegisterRecordLength, 0);
  std::memcpy(b.data(), kEntryMagic.data(), kEntryMagic.size());
  put_text(b, 4, 8, e.station_id);
  b[12] = uint8_t(e.state);
  put_le(b, 16, 4, uint32_t(e.invoice_number));
  put_le(b, 20, 8, e.plan_id);
  put_le(b, 28, 4, std::bit_cast<uint32_t>(e.amount));
  put_le(b, 32, 8, e.last_token);
  put_le(b, 40, 4, uint32_t(e.last_invoice));
  put_le(b, 44, 4, uint32_t(e.held_customer));
  put_le(b, 48, 4, uint32_t(e.held_invoice));
  put_le(b, kChecksumAt, 8, checksum_of(std::span<const uint8_t>(b).subspan(0, kChecksumAt)));
  return b;
}

StationEntry decode_station_entry(std::span<const uint8_t> b, int record) {
  StationEntry e;
  e.record = record;
  if (b.size() < size_t(kRegisterRecordLength) ||
      std::memcmp(b.data(), kEntryMagic.data(), kEntryMagic.size()) != 0 ||
      checksum_of(b.subspan(0, kChecksumAt)) != get_le(b, kChecksumAt, 8)) {
    e.damaged = true;
    return e;
  }
  e.station_id = rtrim(get_text(b, 4, 8));
  e.state = StationState(b[12]);
  e.invoice_number = int(int32_t(get_le(b, 16, 4)));
  e.plan_id = get_le(b, 20, 8);
  e.amount = std::bit_cast<float>(uint32_t(get_le(b, 28, 4)));
  e.last_token = get_le(b, 32, 8);
  e.last_invoice = int(int32_t(get_le(b, 40, 4)));
  e.held_customer = int(int32_t(get_le(b, 44, 4)));
  e.held_invoice = int(int32_t(get_le(b, 48, 4)));
  if (b[12] > uint8_t(StationState::card_exchange)) e.damaged = true;
  return e;
}

namespace {
uint64_t header_id(std::span<const uint8_t> b) {
  if (std::memcmp(b.data(), kHeaderMagic.data(), kHeaderMagic.size()) == 0 &&
      checksum_of(b.subspan(0, 16)) == get_le(b, 16, 8))
    return get_le(b, 8, 8);
  return 0;
}
}  // namespace

uint64_t StationRegister::make_data_set_id() {
  std::vector<uint8_t> b(kRegisterRecordLength);
  file_.read(1, b);
  if (const uint64_t id = header_id(b)) return id;
  if (!all_zero(b))
    throw BasicError(err::kDamagedFile, "the station register's first record is damaged");
  std::memcpy(b.data(), kHeaderMagic.data(), kHeaderMagic.size());
  const uint64_t id = draw_id();
  put_le(b, 8, 8, id);
  put_le(b, 16, 8, checksum_of(std::span<const uint8_t>(b).subspan(0, 16)));
  file_.write(1, b);
  file_.sync();
  return id;
}

std::vector<StationEntry> StationRegister::read_all(uint64_t* data_set) {
  std::vector<uint8_t> b(size_t(kMaxStations + 1) * kRegisterRecordLength);
  // Only the records the file holds are looked at, the one cut short after them included:
  // the rest read as zero bytes, places no station has taken.
  const int64_t held = file_.read_some(1, kMaxStations + 1, b);
  if (data_set) *data_set = header_id(std::span<const uint8_t>(b).subspan(0, kRegisterRecordLength));
  std::vector<StationEntry> out;
  const int last = int(std::min<int64_t>(kMaxStations, held));
  for (int i = 1; i <= last; ++i) {
    const std::span<const uint8_t> rec(b.data() + size_t(i) * kRegisterRecordLength,
                                       kRegisterRecordLength);
    if (all_zero(rec)) continue;
    out.push_back(decode_station_entry(rec, i + 1));
  }
  return out;
}

StationEntry StationRegister::place_of(const std::vector<StationEntry>& all,
                                       const std::string& station_id) {
  for (const StationEntry& e : all)
    if (!e.damaged && e.station_id == station_id) return e;
  int record = 2;
  for (;; ++record) {
    bool used = false;
    for (const StationEntry& e : all) used = used || e.record == record;
    if (!used) break;
  }
  if (record >= kMaxStations + 2)
    throw BasicError(kFileFull, "the station register has no room for another station");
  StationEntry e;
  e.record = record;
  e.station_id = station_id;
  return e;
}

void StationRegister::write(const StationEntry& entry) {
  file_.write(entry.record, encode_station_entry(entry));
}

std::vector<StationPresence> station_presence(FileSystem& fs, const std::string& data_dir) {
  std::vector<StationPresence> out;
  const std::string path = path_in(data_dir, std::string(kStationRegisterName));
  if (!fs.exists(path)) return out;
  std::unique_ptr<RecordFile> file = fs.open_records(path, kRegisterRecordLength);
  StationRegister reg(*file);
  for (const StationEntry& e : reg.read_all()) {
    if (e.damaged) continue;
    StationPresence p;
    p.station_id = e.station_id;
    p.state = e.state;
    p.pending = e.state == StationState::intended;
    p.invoice_number = p.pending ? e.invoice_number : 0;
    p.held_customer = e.held_customer;
    p.held_invoice = e.held_invoice;
    try {
      RecordLock probe(*file, e.record);
    } catch (const BasicError& err) {
      if (err.code() != err::kAccessDenied) throw;
      p.running = true;
    }
    if (!p.running) p.held_customer = p.held_invoice = 0;
    out.push_back(p);
  }
  return out;
}

std::optional<std::string> station_holding(FileSystem& fs, const std::string& data_dir,
                                           const std::string& file_name, int64_t record) {
  for (const StationPresence& p : station_presence(fs, data_dir)) {
    if (!p.running) continue;
    if (file_name == "I-CUST.DAT" && p.held_customer != 0 && p.held_customer == record)
      return p.station_id;
    if (file_name == "HISTORY.DAT" && p.held_invoice != 0 && p.held_invoice == record)
      return p.station_id;
  }
  return std::nullopt;
}

}  // namespace till
