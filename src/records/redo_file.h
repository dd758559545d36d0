// The station's redo file: the side file in the data directory (station identifier +
// ".RDO") that makes a sale all or nothing. Before the first record of a sale is written,
// the whole plan of the sale (every record image and every file to remove) is written
// here and flushed; then the images are written to the data files and flushed; then the
// sale is marked applied here and flushed. Whatever stops a station in between, the next
// station that takes daily sales record 1 (or the next start of any station) finds the
// sale pending and writes it again: the images are whole records, so writing them twice
// changes nothing. A plan that was not written whole is torn and was never begun on.
// docs/sale-durability.md says why this is safe with several stations.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/layout.h"
#include "records/write_plan.h"

namespace till {

// The side file's blocks: record 1 is the state block, the plan fills records 2 on.
inline constexpr int kRedoBlockLength = 512;
inline constexpr std::string_view kRedoSuffix = ".RDO";

// station identifier + ".RDO" (the identifier must already be effective).
std::string redo_file_name(std::string_view station_id);

// A 64-bit FNV-1a checksum: of the redo file's blocks, to tell a plan written whole from a
// torn one, and of a sale's hand-over (the shared state as it arrived and the order
// file's records), so that the same sold order handed over again is known by its token.
class Checksum {
 public:
  void add(std::span<const uint8_t> bytes);
  void add(std::string_view text);
  uint64_t value() const { return h_; }

 private:
  uint64_t h_ = 14695981039346656037ull;
};

// One sale's plan as the redo file holds it.
struct RedoPlan {
  struct Write {
    std::string file;  // plain name in the data directory
    int64_t record = 0;
    std::vector<uint8_t> bytes;  // the whole record
  };
  uint64_t token = 0;      // the hand-over it came from (0: not a hand-over)
  int invoice_number = 0;  // for a person reading the file, and the resumed sale
  // Made durable before the sale's print job was sent (a sale paid by card): whoever
  // completes it cannot know that the invoice was ever printed. A plan written after its
  // job was delivered leaves this false.
  bool before_print = false;
  std::vector<Write> writes;
  std::vector<std::string> removals;  // plain names
};

// The plan's images and removals, in the plan's order.
RedoPlan redo_plan_of(const WritePlan& plan, uint64_t token, int invoice_number);

// The file's bytes: a plan (records 2 on) and the state block (record 1).
std::vector<uint8_t> encode_redo_plan(const RedoPlan& plan);
// The plan from the bytes of records 2 on; nullopt when they are not a whole plan (torn,
// or never written). `id` is the plan's identity (the checksum of its header).
std::optional<RedoPlan> decode_redo_plan(std::span<const uint8_t> bytes, uint64_t* id = nullptr);

// What the file says: the plan it holds, whether that plan has been applied, and the
// token of the last sale applied from it.
struct RedoState {
  std::optional<RedoPlan> plan;  // a whole plan in records 2 on
  bool pending = false;          // that plan is not marked applied
  uint64_t applied_token = 0;    // of the last plan marked applied
  int applied_invoice = 0;
};

class RedoFile {
 public:
  // Over an open file of kRedoBlockLength-byte records.
  explicit RedoFile(RecordFile& file) : file_(file) {}

  // Reads the state block and the plan's header, and the whole plan only when it is not
  // marked applied (the usual case reads two blocks).
  RedoState read();
  // Writes the plan into records 2 on and flushes it: once this returns the sale will be
  // completed whatever happens next.
  void write_plan(const RedoPlan& plan);
  // Makes what records 2 on hold no plan (after a failed write_plan: whatever of the plan
  // reached the disk is then never taken for a whole one), as far as the disk still lets
  // it; nothing is reported.
  void discard_plan() noexcept;
  // Marks the plan read or written last applied, with the hand-over token to remember
  // (0 once the hand-over has been used up) and its invoice number, and flushes that.
  void mark_applied(uint64_t token, int invoice_number);

 private:
  RecordFile& file_;
  uint64_t plan_id_ = 0;  // of the plan read or written last
};

// The files a plan is applied to: the station's own open files where it has them, others
// opened for the moment.
class RedoTarget {
 public:
  virtual ~RedoTarget() = default;
  // The open data file `name` with records of `record_length`.
  virtual RecordFile& file(const std::string& name, int record_length) = 0;
  // Its number for the error screen.
  virtual int file_number(const std::string& name) = 0;
  // True for a record this station holds locked itself (daily sales record 1, the
  // customer of the sale in hand): it is written without locking it again.
  virtual bool holds(const std::string& name, int64_t record) = 0;
  // The number the error screen gives the redo files' own steps.
  virtual int redo_file_number() = 0;
  // Removes a file of the data directory (missing: fine).
  virtual void remove(const std::string& name) = 0;
  // Makes the data directory's entries durable.
  virtual void sync_directory() = 0;
};

// Writes every image of `plan` to its file (runs of neighbouring records in one write),
// flushes every file written, removes the files to remove and flushes the directory.
// Each step runs under `steps` with `tag` and the file's number.
void apply_plan(WritePlan& plan, RedoTarget& target, FileSteps& steps, std::string_view tag);

// A plan completed by a replay: whose redo file it was and what the plan said of itself.
struct ReplayedPlan {
  std::string station_id;  // the redo file's name without ".RDO"
  int invoice_number = 0;
  bool before_print = false;
};

// Every redo file of the data directory (`names`: its entries) whose plan is pending is
// applied and marked applied, its records locked while they are written (those the
// station holds excepted). Returns the plans applied, in the order of `names`. Run under
// the lock of daily sales record 1, before anything of a new sale is read.
std::vector<ReplayedPlan> replay_pending_plans(FileSystem& fs, const std::string& data_dir,
                                               const std::vector<std::string>& names,
                                               RedoTarget& target, FileSteps& steps,
                                               std::string_view tag);

}  // namespace till
