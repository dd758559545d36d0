// The fault-injecting FileSystem: every operation asks the shared fault table first.
#include "platform/faulty_file_system.h"

#include "platform/error.h"

namespace till {

void FaultyFileSystem::Faults::before(Op kind) {
  ++counts[static_cast<int>(kind)];
  ++counts[static_cast<int>(Op::kAny)];
  // Every matching fault counts this operation; when two fire at once the one armed
  // first gives the error.
  int code = 0;
  for (auto& a : armed) {
    if ((a.kind != Op::kAny && a.kind != kind) || --a.remaining > 0) continue;
    if (code == 0) code = a.code;
    --a.times;
    a.remaining = 1;  // the next operation of its kind fails too, while times last
  }
  std::erase_if(armed, [](const Armed& a) { return a.times <= 0; });
  if (code != 0) throw BasicError(code, "injected fault");
}

namespace {

// Changes (record writes, write_file, create_file, remove_file) pass the stop point here.
void before_change(FaultyFileSystem::Faults& f) {
  if (f.writes_left == 0) throw BasicError(err::kDeviceIO, "injected stop: writing has stopped");
  if (f.writes_left > 0) --f.writes_left;
}

class FaultyRecordFile : public RecordFile {
 public:
  FaultyRecordFile(std::unique_ptr<RecordFile> base, std::shared_ptr<FaultyFileSystem::Faults> f)
      : base_(std::move(base)), faults_(std::move(f)) {}

  int record_length() const override { return base_->record_length(); }

  void read(int64_t n, std::span<uint8_t> out) override {
    faults_->before(FaultyFileSystem::Op::kRead);
    base_->read(n, out);
  }
  void write(int64_t n, std::span<const uint8_t> data) override {
    faults_->before(FaultyFileSystem::Op::kWrite);
    // A write the base rejects (bad record number) does not use up the allowance.
    auto saved = faults_->writes_left;
    before_change(*faults_);
    try {
      base_->write(n, data);
    } catch (...) {
      faults_->writes_left = saved;
      throw;
    }
  }
  void sync() override { base_->sync(); }
  void lock(int64_t n, int64_t count) override {
    faults_->before(FaultyFileSystem::Op::kLock);
    base_->lock(n, count);
  }
  void lock_shared(int64_t n, int64_t count) override {
    faults_->before(FaultyFileSystem::Op::kLock);
    base_->lock_shared(n, count);
  }
  void unlock(int64_t n, int64_t count) override { base_->unlock(n, count); }
  int64_t record_count() override { return base_->record_count(); }

 private:
  std::unique_ptr<RecordFile> base_;
  std::shared_ptr<FaultyFileSystem::Faults> faults_;
};

}  // namespace

FaultyFileSystem::FaultyFileSystem(FileSystem& base)
    : base_(base), faults_(std::make_shared<Faults>()) {}

void FaultyFileSystem::fail_nth(Op kind, int nth, int code, int times) {
  faults_->armed.push_back({kind, nth < 1 ? 1 : nth, code, times < 1 ? 1 : times});
}

void FaultyFileSystem::stop_writing_after(int k) {
  faults_->writes_left = k < 0 ? 0 : k;
}

int64_t FaultyFileSystem::count(Op kind) const {
  return faults_->counts[static_cast<int>(kind)];
}

std::unique_ptr<RecordFile> FaultyFileSystem::open_records(const std::string& path,
                                                           int record_length) {
  return std::make_unique<FaultyRecordFile>(base_.open_records(path, record_length), faults_);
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
}

void FaultyFileSystem::create_file(const std::string& path, const std::string& content,
                                   unsigned mode) {
  before_change(*faults_);
  base_.create_file(path, content, mode);
}

void FaultyFileSystem::replace_file(const std::string& path, const std::string& content,
                                    unsigned mode) {
  before_change(*faults_);
  base_.replace_file(path, content, mode);
}

void FaultyFileSystem::remove_file(const std::string& path) {
  before_change(*faults_);
  base_.remove_file(path);
}

std::vector<std::string> FaultyFileSystem::list_directory(const std::string& dir) {
  return base_.list_directory(dir);
}

void FaultyFileSystem::sync_directory(const std::string& dir) {
  base_.sync_directory(dir);
}

}  // namespace till
