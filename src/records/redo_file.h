// The station's side file (station identifier + ".RDO" in the data directory) and the
// record images a sale writes. It holds, from block 1 on, the sale's intent: the sale as
// worked out, enough for any station to write it (the station's own form of it, made and
// read by the station); and after it, once the sale is being written, the plan: the whole
// image of every record the sale writes. Whether either counts is said by the station's
// record in the register (station_register.h): a side file on its own brings no sale
// back. docs/sale-durability.md tells the whole design.
//
// Nothing here decides what a failure leads to: every routine lets its error go, and a
// replay never waits for a record (a record in use is error 70 at once).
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

inline constexpr int kRedoBlockLength = 512;
inline constexpr std::string_view kRedoSuffix = ".RDO";

// station identifier + ".RDO" (the identifier must already be effective).
std::string redo_file_name(std::string_view station_id);

// A 64-bit FNV-1a checksum: of the side file's blocks, the register's records and the
// invoice copies, to tell what was written whole from what was torn or damaged, and of a
// sale's hand-over, so that the same sold order handed over again is known by its token.
class Checksum {
 public:
  void add(std::span<const uint8_t> bytes);
  void add(std::string_view text);
  uint64_t value() const { return h_; }

 private:
  uint64_t h_ = 14695981039346656037ull;
};
// The checksum of `bytes` alone.
uint64_t checksum_of(std::span<const uint8_t> bytes);

// An unsigned number of `width` bytes, least significant first, as the suite's own files
// (the side file, the register, the invoice copies) keep their numbers.
void put_le(std::span<uint8_t> b, size_t at, size_t width, uint64_t v);
uint64_t get_le(std::span<const uint8_t> b, size_t at, size_t width);

// A sale's intent as the side file holds it.
struct RedoIntent {
  uint64_t data_set = 0;       // the register's number of the data set it was made in
  std::vector<uint8_t> sale;   // the sale, in the station's own form
};

// A sale's record images.
struct RedoPlan {
  struct Write {
    std::string file;  // plain name in the data directory
    int64_t record = 0;
    std::vector<uint8_t> bytes;  // the whole record
  };
  uint64_t data_set = 0;
  uint64_t intent = 0;  // the identity of the intent the images were made from
  int invoice_number = 0;
  std::vector<Write> writes;
  std::vector<std::string> removals;  // plain names
  // Daily sales record 1 as it was read for these images: a replay finds it either so or
  // as the images leave it, or the plan is not for this point of the data set's history.
  Write before;
};

// The plan's images and removals, in the plan's order.
RedoPlan redo_plan_of(const WritePlan& plan, int invoice_number);

// The bytes of an intent or a plan, in whole blocks, and back; nullopt when the bytes are
// not one whole (torn, damaged, never written). `id` is its identity: the checksum of its
// header, which covers the checksum of the rest.
std::vector<uint8_t> encode_redo_intent(const RedoIntent& intent);
std::optional<RedoIntent> decode_redo_intent(std::span<const uint8_t> bytes, uint64_t* id = nullptr);
std::vector<uint8_t> encode_redo_plan(const RedoPlan& plan);
std::optional<RedoPlan> decode_redo_plan(std::span<const uint8_t> bytes, uint64_t* id = nullptr);
// The identity of encoded bytes (as decode would give it, unchecked).
uint64_t redo_identity(std::span<const uint8_t> encoded);

class RedoFile {
 public:
  // Over an open file of kRedoBlockLength-byte records.
  explicit RedoFile(RecordFile& file) : file_(file) {}

  // The intent from block 1 on, flushed; returns its identity (and, when asked, the
  // blocks it takes).
  uint64_t write_intent(const RedoIntent& intent, int64_t* blocks = nullptr);
  // The plan after the intent, flushed (plan.intent names the intent). `intent_blocks`:
  // the blocks the intent takes, as its writer knows them; 0: read from its header.
  void write_plan(const RedoPlan& plan, int64_t intent_blocks = 0);
  // The whole intent of identity `id`, nullopt when the file holds none.
  std::optional<RedoIntent> read_intent(uint64_t id);
  // The whole plan made from the intent `intent`, nullopt when the file holds none.
  std::optional<RedoPlan> read_plan(uint64_t intent);
  // The intent's header block made blank, so that the file holds no sale at all.
  void clear();

 private:
  // Blocks the intent takes, read from its header (0 when there is none).
  int64_t intent_blocks();

  RecordFile& file_;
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
  // True for a record the caller holds locked itself (daily sales record 1, a record of
  // its own sale): it is written without locking it again.
  virtual bool holds(const std::string& name, int64_t record) = 0;
  // The number the side files' own steps are shown under.
  virtual int redo_file_number() = 0;
  // Removes a file of the data directory (missing: fine).
  virtual void remove(const std::string& name) = 0;
  // Makes the data directory's entries durable.
  virtual void sync_directory() = 0;
};

// Writes every image of `plan` to its file (runs of neighbouring records in one write),
// flushes every file written, removes the files to remove and, when it removed or made
// one, flushes the directory.
void apply_plan(WritePlan& plan, RedoTarget& target, StepLog& log, std::string_view tag,
                bool directory_changed = false);

// The images of `plan` put into a write plan over `target`'s files, each record locked
// without waiting (those the target holds excepted), then applied. A record in use
// (70), or any other failure, goes to the caller with nothing of the plan applied but
// what a failing write had reached; the locks taken go with it.
void replay_plan(const RedoPlan& plan, RedoTarget& target, StepLog& log, std::string_view tag);

}  // namespace till
