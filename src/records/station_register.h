// The shop's register of stations, STATIONS.DAT in the data directory: the one place that
// says which station has a sale pending, read in one go by every station that takes daily
// sales record 1. Each station has a record of its own, which it holds locked for as long
// as it runs (its running lock): a station whose record can be locked is not running, and
// only then may another station complete the sale it left pending.
//
// Record 1 names the data set (a number drawn when the file is made, which the stations'
// side files carry, so that a side file of another data set is known as such). Records 2
// on are the stations' (128 bytes, numbers little-endian):
//   0   4  "STN1"
//   4   8  station identifier, blank-padded
//   12  1  state (StationState: 0 idle, 1 sale intended, 2 number void, 3 card exchange)
//   16  4  invoice number of the pending sale (or of the card exchange's credited invoice)
//   20  8  identity of the side-file plan the state stands for
//   28  4  the refund's amount (a card exchange), IEEE single
//   32  8  hand-over token of the last sale written (0: none, or used up)
//   40  4  invoice number of the last sale written
//   44  4  customer record the station holds for its sale (0: none)
//   48  4  invoice it holds for a credit memo (0: none)
//   120 8  checksum of bytes 0-119
// Every write of a station's record is made under the lock of daily sales record 1, by the
// station itself or by one that holds its running lock; docs/sale-durability.md says why.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/record_file.h"

namespace till {

inline constexpr std::string_view kStationRegisterName = "STATIONS.DAT";
inline constexpr int kRegisterRecordLength = 128;
// Stations a data set can have (the register is read in one read of this many records).
inline constexpr int kMaxStations = 62;

enum class StationState : uint8_t {
  idle = 0,
  intended = 1,       // the sale's intent is on disk and its invoice number taken
  voided = 2,         // the printout was given up: its number is void, to be logged
  card_exchange = 3,  // a credit memo's card client was started; no number yet
};

struct StationEntry {
  int record = 0;  // its record in the register (2 on)
  std::string station_id;
  StationState state = StationState::idle;
  int invoice_number = 0;
  uint64_t plan_id = 0;
  float amount = 0;
  uint64_t last_token = 0;
  int last_invoice = 0;
  int held_customer = 0;
  int held_invoice = 0;
  bool damaged = false;  // the record fails its checksum: it says nothing
};

// The register file of a data directory, open.
class StationRegister {
 public:
  explicit StationRegister(RecordFile& file) : file_(file) {}

  // Record 1 and every station record in use, in one read: the data set's number (0 when
  // the register has none yet) and the records, damaged ones with `damaged` set.
  std::vector<StationEntry> read_all(uint64_t* data_set = nullptr);
  // The data set's number, drawn and written (flushed) when the register has none.
  // Made under the lock of daily sales record 1.
  uint64_t make_data_set_id();
  // The record of `station_id`, or the first record free: (record, existing entry).
  static StationEntry place_of(const std::vector<StationEntry>& all, const std::string& station_id);
  // Writes one station's record (not flushed: flush() after).
  void write(const StationEntry& entry);
  void flush() { file_.sync(); }
  RecordFile& file() { return file_; }

 private:
  RecordFile& file_;
};

std::vector<uint8_t> encode_station_entry(const StationEntry& e);
StationEntry decode_station_entry(std::span<const uint8_t> bytes, int record);

// What a tool sees of the data set's stations, without being one.
struct StationPresence {
  std::string station_id;
  bool running = false;    // its running lock is held
  bool pending = false;    // it left a sale pending (intent or images on disk)
  int invoice_number = 0;  // of that sale
  StationState state = StationState::idle;
  int held_customer = 0;   // the customer record it says it holds for a sale
  int held_invoice = 0;    // the invoice it says it holds for a credit memo
};

// Every station the register names, with whether it runs (tried by taking its running
// lock for a moment, released at once) and what it left. A data set without a register
// has no station: an empty list.
std::vector<StationPresence> station_presence(FileSystem& fs, const std::string& data_dir);

// The station holding, for its sale, record `record` of the customer file ("I-CUST.DAT")
// or the credit lock of invoice `record` ("HISTORY.DAT"), as the register says; nullopt
// when none says so. (A record locked for a moment only, within one step, is not named
// anywhere.)
std::optional<std::string> station_holding(FileSystem& fs, const std::string& data_dir,
                                           const std::string& file_name, int64_t record);

}  // namespace till
