#include "records/write_plan.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "platform/error.h"

namespace till {

namespace {

class Overlay final : public RecordFile {
 public:
  Overlay(WritePlan& plan, size_t file, RecordFile& base)
      : plan_(plan), file_(file), base_(base) {}

  int record_length() const override { return base_.record_length(); }

  void read(int64_t n, std::span<uint8_t> out) override {
    if (const WritePlan::Image* image = plan_.find(file_, n)) {
      check_size(out.size());
      std::memcpy(out.data(), image->bytes.data(), out.size());
      return;
    }
    // A record this station holds locked is read from the file once: no one else can
    // change it while the lock is held, and every change of ours is the plan's image.
    // (A posting reads a file's record 1 at each of its steps.)
    const bool locked = locked_.count(n) || plan_.holds(file_, n, 1);
    // A record past the end of the file reads as zero bytes; once the file's length is
    // known (an append asks for it first) it need not be asked of the file. Past the
    // length known from before the plan, a record the station holds locked is a new one
    // (see known_length) and reads so too.
    if ((base_count_ >= 0 && n > base_count_) ||
        (base_count_ < 0 && known_ >= 0 && n > known_ && plan_.appends(file_, n))) {
      check_size(out.size());
      std::memset(out.data(), 0, out.size());
      return;
    }
    if (locked) {
      if (auto it = read_.find(n); it != read_.end()) {
        check_size(out.size());
        std::memcpy(out.data(), it->second.data(), out.size());
        return;
      }
    }
    base_.read(n, out);
    if (locked) read_[n].assign(out.begin(), out.end());
  }

  // Record n as the caller read it under a lock it holds for as long as the plan lives.
  void read_under_lock(int64_t n, std::span<const uint8_t> bytes) {
    check_size(bytes.size());
    locked_.insert(n);
    read_[n].assign(bytes.begin(), bytes.end());
  }

  void write(int64_t n, std::span<const uint8_t> data) override {
    check_size(data.size());
    if (n < 1) throw BasicError(err::kBadRecordNumber, "record " + std::to_string(n));
    plan_.put(file_, n, data);
  }

  // A record the plan holds locked already (record 1 of a file appended to again) is
  // not locked a second time: the file holds that lock.
  void lock(int64_t n, int64_t count) override {
    if (plan_.holds(file_, n, count)) return;
    base_.lock(n, count);
    if (count == 1) locked_.insert(n);
  }
  void lock_shared(int64_t n, int64_t count) override { base_.lock_shared(n, count); }

  void unlock(int64_t n, int64_t count) override {
    for (int64_t r = n; r < n + count; ++r) {
      if (plan_.find(file_, r)) {
        plan_.hold_unlock(file_, n, count);
        return;
      }
    }
    base_.unlock(n, count);
    for (int64_t r = n; r < n + count; ++r) {
      locked_.erase(r);
      read_.erase(r);
    }
  }

  // The file's own length is asked once: while a plan is made the station holds daily
  // sales record 1, which every station that appends to these files takes first, so
  // nothing else makes them longer.
  int64_t record_count() override {
    if (base_count_ < 0) base_count_ = base_.record_count();
    return std::max(base_count_, plan_.last_record(file_));
  }
  // The records counted before the plan, and those the plan has written after them (a
  // run of appends), are there.
  int64_t record_count_at_least(int64_t wanted) override {
    const int64_t known = std::max(known_, plan_.last_record(file_));
    if (base_count_ < 0 && known_ >= 0 && known >= wanted) return known;
    return record_count();
  }
  void known_length(int64_t records) { known_ = records; }

  // Nothing is written through an overlay, so there is nothing to flush.
  void sync() override {}

 private:
  void check_size(size_t size) const {
    if (size != static_cast<size_t>(base_.record_length()))
      throw BasicError(err::kInvalidArgument, "record buffer of " + std::to_string(size) +
                                                  " bytes for records of " +
                                                  std::to_string(base_.record_length()));
  }

  WritePlan& plan_;
  size_t file_;
  RecordFile& base_;
  int64_t base_count_ = -1;  // the file's own records, once asked
  int64_t known_ = -1;       // its records as asked before the plan (known_length)
  std::set<int64_t> locked_;  // records locked through this overlay (or by its caller)
  std::map<int64_t, std::vector<uint8_t>> read_;  // what was read of them
};

}  // namespace

WritePlan::WritePlan() = default;

WritePlan::~WritePlan() {
  release_locks();
}

RecordFile& WritePlan::over(RecordFile& base, std::string_view name, int file_number) {
  for (size_t i = 0; i < files_.size(); ++i) {
    if (files_[i].base == &base) return *overlays_[i];
  }
  files_.push_back(File{std::string(name), file_number, base.record_length(), &base});
  overlays_.push_back(std::make_unique<Overlay>(*this, files_.size() - 1, base));
  return *overlays_.back();
}

void WritePlan::read_under_lock(RecordFile& file, int64_t n, std::span<const uint8_t> bytes) {
  for (size_t i = 0; i < files_.size(); ++i) {
    if (overlays_[i].get() == &file || files_[i].base == &file) {
      static_cast<Overlay&>(*overlays_[i]).read_under_lock(n, bytes);
      return;
    }
  }
  throw BasicError(err::kInvalidArgument, "a record read for a file the plan does not know");
}

void WritePlan::known_length(RecordFile& file, int64_t records) {
  for (size_t i = 0; i < files_.size(); ++i) {
    if (overlays_[i].get() == &file || files_[i].base == &file) {
      static_cast<Overlay&>(*overlays_[i]).known_length(records);
      return;
    }
  }
  throw BasicError(err::kInvalidArgument, "a length for a file the plan does not know");
}

void WritePlan::keep_locked(RecordFile& file, int64_t n) {
  for (size_t i = 0; i < files_.size(); ++i) {
    if (overlays_[i].get() == &file || files_[i].base == &file) {
      hold_unlock(i, n, 1);
      return;
    }
  }
  throw BasicError(err::kInvalidArgument, "a lock kept for a file the plan does not know");
}

void WritePlan::remove_when_applied(std::string path, std::string name) {
  removals_.push_back(Removal{std::move(path), std::move(name)});
}

std::vector<const WritePlan::Image*> WritePlan::images_in_order() const {
  std::vector<const Image*> out;
  out.reserve(images_.size());
  for (const auto& [key, image] : images_) out.push_back(&image);
  return out;
}

void WritePlan::release_locks() noexcept {
  // A file's held records let go of in one request where nothing else of the station's
  // is locked among them (the day's record of the daily sales file, say, is not released
  // with record 1, the shop-wide lock, which is not the plan's).
  std::vector<RecordLock> locks;
  locks.reserve(held_.size());
  for (Held& h : held_) locks.push_back(std::move(h.lock));
  held_.clear();
  RecordLock::release_together(locks);
}

const WritePlan::Image* WritePlan::find(size_t file, int64_t record) const {
  auto it = images_.find({file, record});
  return it == images_.end() ? nullptr : &it->second;
}

void WritePlan::put(size_t file, int64_t record, std::span<const uint8_t> bytes) {
  Image& image = images_[{file, record}];
  image.file = file;
  image.record = record;
  image.bytes.assign(bytes.begin(), bytes.end());
}

void WritePlan::hold_unlock(size_t file, int64_t record, int64_t count) {
  if (holds(file, record, count)) return;
  held_.push_back(
      Held{file, record, count, RecordLock::adopt(*files_[file].base, record, count), false});
}

bool WritePlan::appends(size_t file, int64_t record) const {
  for (const Held& h : held_) {
    if (h.appended && h.file == file && h.record <= record && record < h.record + h.count) return true;
  }
  return false;
}

bool WritePlan::holds(size_t file, int64_t record, int64_t count) const {
  for (const Held& h : held_) {
    if (h.file == file && h.record <= record && record + count <= h.record + h.count) return true;
  }
  return false;
}

void WritePlan::lock_run(RecordFile& file, int64_t n, int64_t count, bool appended) {
  for (size_t i = 0; i < files_.size(); ++i) {
    if (overlays_[i].get() == &file || files_[i].base == &file) {
      if (holds(i, n, count)) return;
      files_[i].base->lock(n, count);
      held_.push_back(Held{i, n, count, RecordLock::adopt(*files_[i].base, n, count), appended});
      return;
    }
  }
  throw BasicError(err::kInvalidArgument, "a run locked for a file the plan does not know");
}

int64_t WritePlan::last_record(size_t file) const {
  int64_t last = 0;
  for (const auto& [key, image] : images_) {
    if (key.first == file) last = std::max(last, key.second);
  }
  return last;
}

}  // namespace till
