// A start that forgets the token of a hand-over: the shared-state file of a fresh chain
// is written without flushes, so before the token goes the state file is written again
// with them; otherwise a power cut could bring back an old "SOLD" in it that nothing
// would then know as posted. Run in-process on a file system that logs what the start
// does to the state file and to the register of stations.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "flow/posting_fixture.h"
#include "platform/script_console.h"
#include "records/station_register.h"
#include "station/startup.h"
#include "support/fake_printers.h"

namespace till::posting_flow {
namespace {

// Every replacement of a file and every write to the register, in order.
class LoggedFileSystem final : public FileSystem {
 public:
  explicit LoggedFileSystem(FileSystem& base) : base_(base) {}

  std::unique_ptr<RecordFile> open_records(const std::string& path, int length) override {
    auto file = base_.open_records(path, length);
    if (!path.ends_with(kStationRegisterName)) return file;
    return std::make_unique<LoggedFile>(std::move(file), log);
  }
  bool exists(const std::string& path) override { return base_.exists(path); }
  std::string read_file(const std::string& path) override { return base_.read_file(path); }
  void write_file(const std::string& path, const std::string& content, unsigned mode) override {
    base_.write_file(path, content, mode);
  }
  void create_file(const std::string& path, const std::string& content, unsigned mode) override {
    base_.create_file(path, content, mode);
  }
  void replace_file(const std::string& path, const std::string& content, unsigned mode) override {
    log.push_back("flushed " + std::filesystem::path(path).filename().string());
    base_.replace_file(path, content, mode);
  }
  void replace_file_unflushed(const std::string& path, const std::string& content,
                              unsigned mode) override {
    log.push_back("unflushed " + std::filesystem::path(path).filename().string());
    base_.replace_file_unflushed(path, content, mode);
  }
  void remove_file(const std::string& path) override { base_.remove_file(path); }
  std::vector<std::string> list_directory(const std::string& dir) override {
    return base_.list_directory(dir);
  }
  void sync_directory(const std::string& dir) override { base_.sync_directory(dir); }

  std::vector<std::string> log;

 private:
  class LoggedFile final : public RecordFile {
   public:
    LoggedFile(std::unique_ptr<RecordFile> base, std::vector<std::string>& log)
        : base_(std::move(base)), log_(log) {}
    int record_length() const override { return base_->record_length(); }
    void read(int64_t n, std::span<uint8_t> out) override { base_->read(n, out); }
    void read_range(int64_t n, int64_t count, std::span<uint8_t> out) override {
      base_->read_range(n, count, out);
    }
    void write(int64_t n, std::span<const uint8_t> data) override {
      log_.push_back("register record " + std::to_string(n));
      base_->write(n, data);
    }
    void write_range(int64_t n, int64_t count, std::span<const uint8_t> data) override {
      log_.push_back("register record " + std::to_string(n));
      base_->write_range(n, count, data);
    }
    void lock(int64_t n, int64_t count) override { base_->lock(n, count); }
    void lock_shared(int64_t n, int64_t count) override { base_->lock_shared(n, count); }
    void unlock(int64_t n, int64_t count) override { base_->unlock(n, count); }
    int64_t record_count() override { return base_->record_count(); }
    void sync() override { base_->sync(); }

   private:
    std::unique_ptr<RecordFile> base_;
    std::vector<std::string>& log_;
  };

  FileSystem& base_;
};

TEST(FreshStart, TheStateFileIsFlushedBeforeTheTokenOfAHandOverIsForgotten) {
  PostingData data;
  data.records("SALES.DAT", kSalesRecordLength)->write(1, std::vector<uint8_t>(kSalesRecordLength, 0));
  // Station 1's last sale, written by another station, still known by its token: the
  // state of a station stopped before it could say the hand-over was used up.
  StationEntry one;
  one.record = 2;
  one.station_id = "1";
  one.last_token = 0x5eed;
  one.last_invoice = 7;
  {
    auto file = data.records(std::string(kStationRegisterName), kRegisterRecordLength);
    StationRegister reg(*file);
    reg.make_data_set_id();
    reg.write(one);
  }
  const std::string state_path = (data.dir / "STATE.TXT").string();
  till::testing::spit(state_path, "station_id=1\ncaller_id=SOLD\n");

  LoggedFileSystem fs(*data.file_system);
  ScriptConsole console(std::string(""));
  FixedClock clock(DateTime{2024, 1, 15, 10, 30, 0});
  FakeProgramStarter starter;
  till::testing::FakePrinters printers;
  SharedState fresh;  // a chain started afresh: nothing handed over
  fresh.station_id = "1";
  {
    station::StationContext ctx(console, fs, clock, starter, printers, data.dir.string(), fresh,
                                state_path);
    EXPECT_THROW(station::run_station_program(ctx), ScriptExhausted);  // at the main screen
    ctx.files.close_all();
  }

  const auto flushed = std::find(fs.log.begin(), fs.log.end(), "flushed STATE.TXT");
  const auto forgotten = std::find(fs.log.begin(), fs.log.end(), "register record 2");
  ASSERT_NE(forgotten, fs.log.end()) << "the token was not forgotten";
  EXPECT_LT(flushed, forgotten) << "the state file was not flushed before the token went";
  auto file = data.records(std::string(kStationRegisterName), kRegisterRecordLength);
  const std::vector<StationEntry> all = StationRegister(*file).read_all();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].last_token, 0u);
}

}  // namespace
}  // namespace till::posting_flow
