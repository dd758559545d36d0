// The fault-injecting FileSystem: every operation asks the shared fault table first.
#include "platform/faulty_file_system.h"

#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string_view>

#include "platform/error.h"

namespace till {

namespace {

// Whether the last part of `path` is `name`.
bool path_names(std::string_view path, std::string_view name) {
  // The character before the match must be a slash, so "HISTORY.DAT" does not match
  // "data/OLDHISTORY.DAT". ends_with() runs first and so keeps the index from going below zero.
  return path.ends_with(name) &&
         (path.size() == name.size() || path[path.size() - name.size() - 1] == '/');
}

}  // namespace

// Record files call this before they touch the base, so an operation that fails here is counted
// but leaves the disk unchanged.
void FaultyFileSystem::Faults::before(Op kind, const std::string& path) {
  ++counts[static_cast<int>(kind)];
  ++counts[static_cast<int>(Op::kAny)];
  // Every matching fault counts this operation; when two fire at once the one armed
  // first gives the error.
  int code = 0;
  // With nth 3 and times 2, remaining goes 3, 2, 1, 0 and the third match fails. It is then set to
  // 1, so the fourth fails too and uses up times. An operation of another kind or file leaves the
  // loop body before the decrement.
  for (auto& a : armed) {
    if ((a.kind != Op::kAny && a.kind != kind) || (!a.file.empty() && !path_names(path, a.file)) ||
        --a.remaining > 0)
      continue;
    if (code == 0) code = a.code;
    --a.times;
    a.remaining = 1;  // the next operation of its kind fails too, while times last
  }
  // Spent faults go before the throw, or they would fire again on the next operation.
  std::erase_if(armed, [](const Armed& a) { return a.times <= 0; });
  if (code != 0) throw BasicError(code, "injected fault");
}

// Called once the change is made, so the chosen change is itself on the disk at the stop. The
// initial stop_point of -1 is never met, because changes only grows from 0.
void FaultyFileSystem::Faults::changed() {
  if (++changes != stop_point) return;
  if (how == Stop::power_cut) cut_power();
  if (stop_now) {
    stop_now();
    return;
  }
  ::kill(::getpid(), SIGKILL);
  ::_exit(137);
}

void FaultyFileSystem::Faults::cut_power() {
  std::mt19937 chance(seed);
  // With seed 0 nothing is kept. Otherwise each call draws one bit, and the ordered containers
  // make the same seed give the same outcome.
  auto kept = [&] { return seed != 0 && (chance() & 1) != 0; };
  for (auto& [path, u] : unflushed) {
    // The file comes back as long as its last record that a flush or chance kept.
    int64_t length = u.flushed_records;
    std::map<int64_t, bool> keep;
    for (const auto& [n, old] : u.before) {
      // Drawn once and stored, because the final length must be known before the second loop
      // undoes anything.
      keep[n] = kept();
      if (keep[n]) length = std::max(length, n);
    }
    std::unique_ptr<RecordFile> f = base->open_records(path, u.record_length);
    // If 5 records were flushed, 6 to 8 were written since and only 7 is kept, length becomes 7:
    // record 6 is overwritten with zeros and 8 is cut off by the resize.
    for (const auto& [n, old] : u.before) {
      if (keep[n] || n > length) continue;
      f->write(n, old ? *old : std::vector<uint8_t>(size_t(u.record_length), 0));
    }
    f.reset();
    std::filesystem::resize_file(path, uintmax_t(length) * uintmax_t(u.record_length));
  }
  // Must follow the loop above, whose open_records() would create a removed file again. A file
  // whose records were flushed can still vanish here if its directory was not.
  for (const std::string& path : created) {
    if (!kept()) std::filesystem::remove(path);
  }
  for (const auto& [path, content] : removed) {
    if (!kept()) base->write_file(path, content);
  }
  unflushed.clear();
  created.clear();
  removed.clear();
}

namespace {

using Faults = FaultyFileSystem::Faults;

// Changes (record writes, write_file, create_file, remove_file) pass the stop point here.
void before_change(Faults& f) {
  // After stop_writing_after(2) two changes pass and the third throws. The negative default
  // matches neither test, so nothing is limited.
  if (f.writes_left == 0) throw BasicError(err::kDeviceIO, "injected stop: writing has stopped");
  if (f.writes_left > 0) --f.writes_left;
}

std::string directory_of(const std::string& path) {
  const std::string dir = std::filesystem::path(path).parent_path().string();
  return dir.empty() ? "." : dir;
}

class FaultyRecordFile : public RecordFile {
 public:
  FaultyRecordFile(std::unique_ptr<RecordFile> base, std::shared_ptr<Faults> f, std::string path)
      : base_(std::move(base)), faults_(std::move(f)), path_(std::move(path)) {}

  int record_length() const override { return base_->record_length(); }

  void read(int64_t n, std::span<uint8_t> out) override {
    faults_->before(FaultyFileSystem::Op::kRead, path_);
    base_->read(n, out);
  }
  // One read, as the real file makes it.
  void read_range(int64_t n, int64_t count, std::span<uint8_t> out) override {
    faults_->before(FaultyFileSystem::Op::kRead, path_);
    base_->read_range(n, count, out);
  }
  int64_t read_some(int64_t n, int64_t count, std::span<uint8_t> out) override {
    faults_->before(FaultyFileSystem::Op::kRead, path_);
    return base_->read_some(n, count, out);
  }
  void write(int64_t n, std::span<const uint8_t> data) override {
    faults_->before(FaultyFileSystem::Op::kWrite, path_);
    change([&] { base_->write(n, data); }, n, 1);
  }
  void write_range(int64_t n, int64_t count, std::span<const uint8_t> data) override {
    faults_->before(FaultyFileSystem::Op::kWrite, path_);
    change([&] { base_->write_range(n, count, data); }, n, count);
  }
  void start_sync() override { base_->start_sync(); }
  void sync() override {
    base_->sync();
    faults_->unflushed.erase(path_);
    faults_->changed();
  }
  void lock(int64_t n, int64_t count) override {
    faults_->before(FaultyFileSystem::Op::kLock, path_);
    base_->lock(n, count);
  }
  void lock_shared(int64_t n, int64_t count) override {
    faults_->before(FaultyFileSystem::Op::kLock, path_);
    base_->lock_shared(n, count);
  }
  void unlock(int64_t n, int64_t count) override { base_->unlock(n, count); }
  int64_t record_count() override { return base_->record_count(); }

 private:
  // A write of records n .. n+count-1: what they held is kept for a power cut first.
  template <class Write>
  void change(Write write, int64_t n, int64_t count) {
    // A write the base rejects (bad record number) does not use up the allowance.
    auto saved = faults_->writes_left;
    before_change(*faults_);
    // Has to come before the write, since it reads the old contents from the file.
    remember(n, count);
    try {
      write();
    } catch (...) {
      faults_->writes_left = saved;
      throw;
    }
    // Outside the try, so an exception from stop_now does not give back the allowance of a write
    // that was made.
    faults_->changed();
  }

  void remember(int64_t n, int64_t count) {
    if (n < 1 || count < 1) return;
    Faults::Unflushed& u = faults_->unflushed[path_];
    const int64_t held = base_->record_count();
    // A record_length of 0 marks an entry just made by the lookup above; later writes must not
    // move the flushed length.
    if (u.before.empty() && u.record_length == 0) {
      u.record_length = record_length();
      u.flushed_records = held;
    }
    for (int64_t r = n; r < n + count; ++r) {
      // The first write since the flush wins: if a record held A and is written as B, then C, a
      // power cut must bring back A.
      if (u.before.count(r)) continue;
      if (r > held) {
        u.before[r] = std::nullopt;
        continue;
      }
      std::vector<uint8_t> old(static_cast<size_t>(record_length()));
      base_->read(r, old);
      u.before[r] = std::move(old);
    }
  }

  std::unique_ptr<RecordFile> base_;
  std::shared_ptr<Faults> faults_;
  std::string path_;
};

}  // namespace

FaultyFileSystem::FaultyFileSystem(FileSystem& base)
    : base_(base), faults_(std::make_shared<Faults>()) {
  // cut_power() restores through the base directly, so its own writes are neither counted nor made
  // to fail.
  faults_->base = &base_;
}

void FaultyFileSystem::fail_nth(Op kind, int nth, int code, int times) {
  fail_nth_on("", kind, nth, code, times);
}

void FaultyFileSystem::fail_nth_on(const std::string& file_name, Op kind, int nth, int code,
                                   int times) {
  faults_->armed.push_back({kind, nth < 1 ? 1 : nth, code, times < 1 ? 1 : times, file_name});
}

void FaultyFileSystem::stop_writing_after(int k) {
  // A negative k becomes 0, because a negative writes_left means no limit.
  faults_->writes_left = k < 0 ? 0 : k;
}

int64_t FaultyFileSystem::count(Op kind) const {
  return faults_->counts[static_cast<int>(kind)];
}

void FaultyFileSystem::stop_after(int64_t point, Stop how, unsigned seed,
                                  std::function<void()> stop_now) {
  // Counted from now: with 12 changes seen, point 3 stops at the 15th. A point below 1 is never
  // reached.
  faults_->stop_point = faults_->changes + point;
  faults_->how = how;
  faults_->seed = seed;
  faults_->stop_now = std::move(stop_now);
}

int64_t FaultyFileSystem::changes() const {
  return faults_->changes;
}

std::unique_ptr<RecordFile> FaultyFileSystem::open_records(const std::string& path,
                                                           int record_length) {
  // Asked before the open, which creates a missing file.
  const bool is_new = !base_.exists(path);
  auto file = std::make_unique<FaultyRecordFile>(base_.open_records(path, record_length),
                                                 faults_, path);
  if (is_new) faults_->created.insert(path);
  return file;
}

std::unique_ptr<RecordFile> FaultyFileSystem::open_records_made(const std::string& path,
                                                                int record_length, bool& made) {
  auto file = std::make_unique<FaultyRecordFile>(base_.open_records_made(path, record_length, made),
                                                 faults_, path);
  if (made) faults_->created.insert(path);
  return file;
}

std::unique_ptr<RecordFile> FaultyFileSystem::open_existing_records(const std::string& path,
                                                                    int record_length) {
  return std::make_unique<FaultyRecordFile>(base_.open_existing_records(path, record_length),
                                            faults_, path);
}

bool FaultyFileSystem::exists(const std::string& path) {
  return base_.exists(path);
}

std::string FaultyFileSystem::read_file(const std::string& path) {
  return base_.read_file(path);
}

void FaultyFileSystem::write_file(const std::string& path, const std::string& content,
                                  unsigned mode) {
  before_change(*faults_);
  base_.write_file(path, content, mode);
  faults_->changed();
}

void FaultyFileSystem::create_file(const std::string& path, const std::string& content,
                                   unsigned mode) {
  before_change(*faults_);
  base_.create_file(path, content, mode);
  faults_->changed();
}

// replace_file_unflushed() is not overridden, so its default arrives here too and counts as the
// same kind of change.
void FaultyFileSystem::replace_file(const std::string& path, const std::string& content,
                                    unsigned mode) {
  // The real replacement is flushed whole before it returns: a power cut after it keeps
  // it, one before it keeps the old file.
  before_change(*faults_);
  base_.replace_file(path, content, mode);
  faults_->changed();
}

void FaultyFileSystem::remove_file(const std::string& path) {
  before_change(*faults_);
  std::optional<std::string> content;
  // Read while the file still exists. A file in created needs no copy, as a power cut would take
  // it away anyway.
  if (base_.exists(path) && !faults_->created.count(path)) content = base_.read_file(path);
  base_.remove_file(path);
  if (content && !faults_->removed.count(path)) faults_->removed[path] = *content;
  faults_->created.erase(path);
  // A leftover entry would make cut_power() open the path and so create the file again.
  faults_->unflushed.erase(path);
  faults_->changed();
}

void FaultyFileSystem::append_file(const std::string& path, const std::string& text) {
  before_change(*faults_);
  // Passed on so that the base appends in its own way, not by the inherited read and rewrite.
  base_.append_file(path, text);
  faults_->changed();
}

std::vector<std::string> FaultyFileSystem::list_directory(const std::string& dir) {
  return base_.list_directory(dir);
}

void FaultyFileSystem::sync_directory(const std::string& dir) {
  base_.sync_directory(dir);
  // Both sides are made absolute and normalized, so "./data" and "data" name the same directory.
  const std::filesystem::path d = std::filesystem::absolute(dir).lexically_normal();
  auto in_dir = [&](const std::string& path) {
    return std::filesystem::absolute(directory_of(path)).lexically_normal() == d;
  };
  std::erase_if(faults_->created, in_dir);
  std::erase_if(faults_->removed, [&](const auto& entry) { return in_dir(entry.first); });
  faults_->changed();
}

std::unique_ptr<RecordFile> FaultyFileSystem::open_records_for_reading(const std::string& path,
                                                                       int record_length) {
  return std::make_unique<FaultyRecordFile>(base_.open_records_for_reading(path, record_length),
                                            faults_, path);
}

void FaultyFileSystem::rename_file(const std::string& from, const std::string& to) {
  before_change(*faults_);
  // What a power cut would give back: `from` as it is now, and `to` as it was (or no
  // `to`). A name created since its directory's last flush is gone after a cut anyway.
  const std::string moved = base_.read_file(from);
  const bool from_durable = !faults_->created.count(from);
  std::optional<std::string> old;
  if (base_.exists(to) && !faults_->created.count(to)) old = base_.read_file(to);
  base_.rename_file(from, to);
  faults_->created.erase(from);
  faults_->unflushed.erase(from);
  faults_->unflushed.erase(to);
  if (from_durable && !faults_->removed.count(from)) faults_->removed[from] = moved;
  if (old) {
    if (!faults_->removed.count(to)) faults_->removed[to] = *old;
  } else if (!faults_->removed.count(to)) {
    faults_->created.insert(to);
  }
  faults_->changed();
}

void FaultyFileSystem::copy_access(const std::string& model, const std::string& path) {
  before_change(*faults_);
  base_.copy_access(model, path);
}

}  // namespace till
