#include "tools/tilldata/file_set.h"

#include <algorithm>
#include <ostream>

#include "platform/error.h"
#include "tools/tilldata/backup.h"
#include "tools/tilldata/beside_stations.h"

namespace till::tilldata {

namespace {

// The record of a replacement: one byte for how far it got, a line end, then the
// names, one a line. It is changed in place, so that the lock on it holds for the
// whole replacement: a run that finds it locked leaves it to the run that holds it.
constexpr char kWriting = 'W';   // new files being written: undo by removing them
constexpr char kRenaming = 'R';  // every new file on the disk: complete the renames
constexpr std::string_view kStagingSuffix = ".new";

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find('\n', at);
    out.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return out;
}

std::string joined(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
  return out;
}

}  // namespace

FileSet::FileSet(Tool& tool, std::string dir, std::vector<std::string> names,
                 PendingSales pending)
    : tool_(tool), dir_(std::move(dir)), names_(std::move(names)) {
  finish_stopped_replacement(tool_, dir_);
  const std::string record = path(kReplacementRecordName);
  record_ = tool_.fs.open_records(record, 1);
  try {
    record_lock_ = RecordLock(*record_, 1, kReplacementLockBytes);
  } catch (const BasicError& e) {
    if (e.code() != err::kAccessDenied) throw;
    throw ToolError("another run of tilldata is replacing files in " + dir_ +
                    "; nothing was written. Try again when it is done.");
  }
  std::string text(1, kWriting);
  text += '\n';
  for (const std::string& n : names_) text += n + '\n';
  record_->write_range(1, int64_t(text.size()),
                       std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  record_->sync();
  tool_.fs.sync_directory(dir_);
  // Looked for only now that the record stands: a station or a reader starting from here
  // on sees it and refuses to start (records/file_replacement.h).
  try {
    Tool in_dir{tool_};
    in_dir.data_dir = dir_;
    if (pending == PendingSales::refuse) check_no_sale_is_pending(in_dir);
    check_no_station_is_running(in_dir, names_);
  } catch (...) {
    record_lock_.release();
    record_.reset();
    try {
      tool_.fs.remove_file(record);
      tool_.fs.sync_directory(dir_);
    } catch (...) {
    }
    throw;
  }
}

FileSet::~FileSet() {
  if (done_ || !record_) return;
  // Best effort: what cannot be removed now the next run removes, as the record says.
  for (const std::string& name : staged_) {
    try {
      tool_.fs.remove_file(staging_path(name));
    } catch (...) {
    }
  }
  try {
    tool_.fs.remove_file(path(kReplacementRecordName));
    tool_.fs.sync_directory(dir_);
  } catch (...) {
  }
}

std::string FileSet::path(std::string_view name) const {
  return path_in(dir_, std::string(name));
}

std::string FileSet::staging_path(std::string_view name) const {
  return path(std::string(name) + std::string(kStagingSuffix));
}

void FileSet::staged(std::string_view name) {
  if (std::find(names_.begin(), names_.end(), name) == names_.end())
    throw std::logic_error("a file outside the set: " + std::string(name));
  // Removed on failure from here on, even when half written.
  if (std::find(staged_.begin(), staged_.end(), name) == staged_.end()) staged_.emplace_back(name);
}

void FileSet::take_access(std::string_view name) {
  // The new file gets the access of the old one before it takes its place: an import
  // run by the owner must not take the write access away from the shop's group.
  const std::string old = path(name);
  if (tool_.fs.exists(old)) tool_.fs.copy_access(old, staging_path(name));
}

void FileSet::put(std::string_view name, const std::string& content) {
  staged(name);
  tool_.fs.replace_file(staging_path(name), content);
  take_access(name);
}

void FileSet::put_written(std::string_view name) {
  staged(name);
  tool_.fs.open_records(staging_path(name), 1)->sync();
  tool_.fs.sync_directory(dir_);
  take_access(name);
}

void FileSet::write_state(char state) {
  const uint8_t byte = static_cast<uint8_t>(state);
  record_->write(1, std::span(&byte, 1));
  record_->sync();
}

void FileSet::commit(const std::vector<std::string>& keep) {
  for (const std::string& n : names_) {
    if (std::find(staged_.begin(), staged_.end(), n) == staged_.end())
      throw std::logic_error("no new content for " + n);
  }
  std::vector<std::pair<std::string, std::string>> copies;  // old file, its copy
  try {
    for (const std::string& n : keep) {
      const std::string copy = keep_dated_copy(tool_, path(n));
      if (!copy.empty()) copies.emplace_back(path(n), copy);
    }
  } catch (...) {
    for (const auto& [old, copy] : copies) {
      try {
        tool_.fs.remove_file(copy);
      } catch (...) {
      }
    }
    throw;
  }
  // From here on the new set is whole on the disk: a stop is completed, not undone.
  write_state(kRenaming);
  done_ = true;
  for (const auto& [old, copy] : copies) tool_.out << "kept the old " << old << " as " << copy << "\n";
  try {
    for (const std::string& n : names_) tool_.fs.rename_file(staging_path(n), path(n));
    tool_.fs.sync_directory(dir_);
  } catch (const BasicError& e) {
    throw ToolError(std::string(e.what()) + ": the new files of " + joined(names_) +
                    " are on the disk, and the next tilldata command in " + dir_ +
                    " puts the rest of them in place");
  }
  // The new set is in place; a record left behind is cleared by the next run.
  try {
    tool_.fs.remove_file(path(kReplacementRecordName));
    tool_.fs.sync_directory(dir_);
  } catch (const BasicError&) {
  }
}

void finish_stopped_replacement(Tool& tool, const std::string& dir) {
  const std::string record = path_in(dir, std::string(kReplacementRecordName));
  if (!tool.fs.exists(record)) return;
  try {
    std::unique_ptr<RecordFile> file = tool.fs.open_records(record, 1);
    RecordLock lock;
    try {
      lock = RecordLock(*file, 1, kReplacementLockBytes);
    } catch (const BasicError& e) {
      if (e.code() == err::kAccessDenied) return;  // a run replacing files right now
      throw;
    }
    const std::vector<std::string> lines = lines_of(tool.fs.read_file(record));
    const bool renaming = !lines.empty() && lines[0] == std::string(1, kRenaming);
    std::vector<std::string> names;
    for (size_t i = 1; i < lines.size(); ++i) {
      if (lines[i].empty()) continue;
      names.push_back(lines[i]);
      const std::string staged = path_in(dir, lines[i] + std::string(kStagingSuffix));
      if (!tool.fs.exists(staged)) continue;
      if (renaming)
        tool.fs.rename_file(staged, path_in(dir, lines[i]));
      else
        tool.fs.remove_file(staged);
    }
    tool.fs.sync_directory(dir);
    tool.fs.remove_file(record);
    tool.fs.sync_directory(dir);
    if (renaming)
      tool.err << "tilldata: completed the replacement of " << joined(names) << " in " << dir
               << " that a run of tilldata stopped in the middle of\n";
    else if (!names.empty())
      tool.err << "tilldata: undid the replacement of " << joined(names) << " in " << dir
               << " that a run of tilldata stopped before it began; the old files stand\n";
  } catch (const BasicError& e) {
    throw ToolError(dir + " holds a replacement of files that a run of tilldata stopped in " +
                    "the middle of (" + std::string(kReplacementRecordName) +
                    "), which cannot be finished now: " + e.what() +
                    ". Run any tilldata command there as a user who may write the data files.");
  }
}

}  // namespace till::tilldata
