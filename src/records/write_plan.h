// What a posting will write, gathered before any of it is written: the whole image of
// every record it changes and the files it removes. Each data file is read and written
// through an overlay of the plan, so that the posting code keeps its own steps (lock,
// read, change, write, unlock) while nothing reaches the disk until the plan is applied
// in one place.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/record_file.h"

namespace till {

class WritePlan {
 public:
  WritePlan();
  // A plan dropped unapplied writes nothing; the locks it holds are released.
  ~WritePlan();
  WritePlan(const WritePlan&) = delete;
  WritePlan& operator=(const WritePlan&) = delete;

  // The overlay through which a posting reads and writes `base`:
  // - a read of a record the plan has an image of gives that image (so two lines of
  //   one part add up), any other read goes to the file;
  // - a write only replaces the plan's image of the record;
  // - a lock goes to the file at once, so that another station in the middle of the
  //   record is waited for as before;
  // - the unlock of a record the plan has an image of is held back until the plan has
  //   been applied (or dropped): between the read the image was made from and its
  //   write, no other station can change that record. Other unlocks go through.
  // `name` is the file's plain name in the data directory (the side file names the
  // files that way), `file_number` the number the error screen knows it by. The same
  // base twice gives the same overlay.
  RecordFile& over(RecordFile& base, std::string_view name, int file_number);
  // Record n of `file` (an overlay of this plan, or its base) stays locked until the
  // plan is done, whether or not the plan writes it: the lock was taken for the plan.
  void keep_locked(RecordFile& file, int64_t n);
  // Records n .. n+count-1 of `file` locked in one go and kept so until the plan is done
  // (the run of new records a sale appends); a lock of any of them through the overlay
  // then asks the file nothing. BasicError 70 when another open file holds one of them.
  void lock_run(RecordFile& file, int64_t n, int64_t count);

  // A file removed when the plan is applied (the hold file of the posted order).
  void remove_when_applied(std::string path, std::string name);

  struct File {
    std::string name;
    int file_number = 0;
    int record_length = 0;
    RecordFile* base = nullptr;
  };
  struct Image {
    size_t file = 0;  // index into files()
    int64_t record = 0;
    std::vector<uint8_t> bytes;
  };
  struct Removal {
    std::string path;
    std::string name;
  };

  const std::vector<File>& files() const { return files_; }
  // Every image, ordered by file (in the order the files were first used) and record
  // number, so that runs of neighbouring records can be written in one go.
  std::vector<const Image*> images_in_order() const;
  size_t image_count() const { return images_.size(); }
  const std::vector<Removal>& removals() const { return removals_; }
  bool empty() const { return images_.empty() && removals_.empty(); }

  // Lets go of every lock held back, once the images are on the files (or when the
  // plan is given up). Safe to call more than once.
  void release_locks() noexcept;

  // Used by the overlays.
  const Image* find(size_t file, int64_t record) const;
  void put(size_t file, int64_t record, std::span<const uint8_t> bytes);
  void hold_unlock(size_t file, int64_t record, int64_t count);
  // True when a lock the plan holds covers records record .. record+count-1.
  bool holds(size_t file, int64_t record, int64_t count) const;
  int64_t last_record(size_t file) const;

 private:
  std::vector<File> files_;
  std::vector<std::unique_ptr<RecordFile>> overlays_;  // one per file
  std::map<std::pair<size_t, int64_t>, Image> images_;
  // The locks held back, on the files themselves, in the order they were taken over.
  struct Held {
    size_t file;
    int64_t record, count;
    RecordLock lock;
  };
  std::vector<Held> held_;
  std::vector<Removal> removals_;
};

}  // namespace till
