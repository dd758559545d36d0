#include "records/file_replacement.h"

#include <array>

#include "platform/error.h"
#include "records/station_register.h"

namespace till {

namespace {

// Past the stations' records (2 to kMaxStations + 1), one each.
constexpr int kFirstReaderRecord = kMaxStations + 2;
constexpr std::array<CustomerReader, 5> kReaders = {{
    {"roster", "the customer reports", kFirstReaderRecord},
    {"counter", "order entry", kFirstReaderRecord + 1},
    {"wicket", "order entry", kFirstReaderRecord + 2},
    {"turnstil", "the name look-up", kFirstReaderRecord + 3},
    {"patrons", "customer maintenance", kFirstReaderRecord + 4},
}};

std::string register_path(const std::string& data_dir) {
  return path_in(data_dir, std::string(kStationRegisterName));
}

}  // namespace

const CustomerReader* customer_reader(std::string_view program) {
  for (const CustomerReader& r : kReaders)
    if (r.program == program) return &r;
  return nullptr;
}

RunHold hold_for_run(FileSystem& fs, const std::string& data_dir, const CustomerReader& reader) {
  RunHold hold;
  try {
    hold.file_ = fs.open_records(register_path(data_dir), kRegisterRecordLength);
    // Shared: two terminals may each run the program.
    hold.lock_ = RecordLock(*hold.file_, reader.record, 1, RecordLock::Kind::shared);
  } catch (const BasicError&) {
    return RunHold{};
  }
  return hold;
}

std::vector<const CustomerReader*> customer_readers_running(FileSystem& fs,
                                                            const std::string& data_dir) {
  std::vector<const CustomerReader*> running;
  const std::string path = register_path(data_dir);
  if (!fs.exists(path)) return running;
  std::unique_ptr<RecordFile> file = fs.open_records(path, kRegisterRecordLength);
  for (const CustomerReader& r : kReaders) {
    try {
      RecordLock probe(*file, r.record);
    } catch (const BasicError& e) {
      if (e.code() != err::kAccessDenied) throw;
      running.push_back(&r);
    }
  }
  return running;
}

Replacement replacement_in(FileSystem& fs, const std::string& data_dir) {
  const std::string path = path_in(data_dir, std::string(kReplacementRecordName));
  if (!fs.exists(path)) return Replacement::none;
  std::unique_ptr<RecordFile> file;
  try {
    file = fs.open_records_for_reading(path, 1);
  } catch (const BasicError& e) {
    if (e.code() == err::kFileNotFound) return Replacement::none;  // just finished
    throw;
  }
  try {
    RecordLock probe(*file, 1, kReplacementLockBytes, RecordLock::Kind::shared);
  } catch (const BasicError& e) {
    if (e.code() == err::kAccessDenied) return Replacement::under_way;
    throw;
  }
  return Replacement::stopped;
}

void refuse_while_files_are_replaced(FileSystem& fs, const std::string& data_dir) {
  const std::string record = path_in(data_dir, std::string(kReplacementRecordName));
  switch (replacement_in(fs, data_dir)) {
    case Replacement::none:
      return;
    case Replacement::under_way:
      throw FilesBeingReplaced("tilldata is replacing data files in " + data_dir + " right now (" +
                               record + "); start again in a moment, once it is done");
    case Replacement::stopped:
      throw FilesBeingReplaced(
          "a run of tilldata stopped while it replaced data files in " + data_dir + " (" +
          record + " is left), so some of them may be old and some new. Run any tilldata "
          "command there to complete it, for example: tilldata --data " + data_dir +
          " config list; then start again");
  }
}

}  // namespace till
