#include "records/write_plan.h"

#include <algorithm>
#include <cstring>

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
    // A record past the end of the file reads as zero bytes; once the file's length is
    // known (an append asks for it first) it need not be asked of the file.
    if (base_count_ >= 0 && n > base_count_) {
      check_size(out.size());
      std::memset(out.data(), 0, out.size());
      return;
    }
    base_.read(n, out);
  }

  void write(int64_t n, std::span<const uint8_t> data) override {
    check_size(data.size());
    if (n < 1) throw BasicError(err::kBadRecordNumber, "record " + std::to_string(n));
    plan_.put(file_, n, data);
  }

  // A record the plan holds locked already (record 1 of a file appended to again) is
  // not locked a second time: the file holds that lock.
  void lock(int64_t n, int64_t count) override {
    if (!plan_.holds(file_, n, count)) base_.lock(n, count);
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
  }

  // The file's own length is asked once: while a plan is made the station holds daily
  // sales record 1, which every station that appends to these files takes first, so
  // nothing else makes them longer.
  int64_t record_count() override {
    if (base_count_ < 0) base_count_ = base_.record_count();
    return std::max(base_count_, plan_.last_record(file_));
  }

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
  // Last held first: the same order a station releases nested locks in.
  while (!held_.empty()) held_.pop_back();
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
  held_.push_back(Held{file, record, count, RecordLock::adopt(*files_[file].base, record, count)});
}

bool WritePlan::holds(size_t file, int64_t record, int64_t count) const {
  for (const Held& h : held_) {
    if (h.file == file && h.record <= record && record + count <= h.record + h.count) return true;
  }
  return false;
}

void WritePlan::lock_run(RecordFile& file, int64_t n, int64_t count) {
  for (size_t i = 0; i < files_.size(); ++i) {
    if (overlays_[i].get() == &file || files_[i].base == &file) {
      if (holds(i, n, count)) return;
      files_[i].base->lock(n, count);
      held_.push_back(Held{i, n, count, RecordLock::adopt(*files_[i].base, n, count)});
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
