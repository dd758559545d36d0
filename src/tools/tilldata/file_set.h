// Data files replaced as one: all of them or none. Every new file is written beside the
// file it replaces (NAME.new), flushed, with the mode and group of the old one; only
// when every one is on the disk are they renamed into place. A record of the
// replacement, TILLDATA.NEW in the same folder, says how far it got, so that a power
// cut between two renames is completed by the next run of the tool instead of leaving
// half the old set and half the new.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/record_file.h"
#include "records/file_replacement.h"
#include "tools/tilldata/tool.h"

namespace till::tilldata {

// Whether a sale that a stopped station left pending refuses the replacement. Only files
// that are missing may be made beside one (init --missing: the sale is completed into
// them by the next station that starts).
enum class PendingSales { refuse, allow };

class FileSet {
 public:
  // Starts replacing the files `names` of `dir` (plain names; a file not there yet is
  // created). The record of the replacement is written and flushed first; then, while it
  // stands, no station may be running nor a customer reader open, and (`pending`) no
  // stopped station's sale pending: otherwise ToolError naming them, the record removed
  // again. Another run of the tool replacing files in `dir` at this moment: ToolError.
  FileSet(Tool& tool, std::string dir, std::vector<std::string> names,
          PendingSales pending = PendingSales::refuse);
  // Not committed (an error on the way): every new file written so far and the record
  // are removed; the old files were never touched.
  ~FileSet();
  FileSet(const FileSet&) = delete;
  FileSet& operator=(const FileSet&) = delete;

  // Where the new NAME is written until the commit, for content written record by
  // record (then call put_written).
  std::string staging_path(std::string_view name) const;
  // The new content of NAME, written beside it now and flushed.
  void put(std::string_view name, const std::string& content);
  // The new NAME was written at staging_path by other means: flushed now.
  void put_written(std::string_view name);

  // Keeps a dated copy of each old file of `keep` (flushed, said on the tool's output),
  // then renames every new file over its old one. Every name must have been put.
  void commit(const std::vector<std::string>& keep = {});

 private:
  void staged(std::string_view name);
  void take_access(std::string_view name);
  void write_state(char state);
  std::string path(std::string_view name) const;

  Tool& tool_;
  std::string dir_;
  std::vector<std::string> names_;
  std::vector<std::string> staged_;
  std::unique_ptr<RecordFile> record_;
  RecordLock record_lock_;
  bool done_ = false;
};

// A replacement in `dir` that a run stopped in the middle of (its record is there and
// no other run holds it): one that had every new file on the disk is completed, one
// that had not yet is undone (its new files removed, the old set stands); said on the
// tool's standard error. Run before every command. Cannot be finished (a user who may
// not write there): ToolError saying so.
void finish_stopped_replacement(Tool& tool, const std::string& dir);

}  // namespace till::tilldata
