#include "tools/tilldata/backup.h"

#include <cstdio>
#include <ostream>

namespace till::tilldata {

std::string keep_dated_copy(Tool& tool, const std::string& path) {
  if (!tool.fs.exists(path)) return {};
  const DateTime t = tool.clock.now();
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, ".%04d-%02d-%02d-%02d%02d%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  std::string copy = path + stamp + ".bak";
  for (int n = 2; tool.fs.exists(copy); ++n) copy = path + stamp + "-" + std::to_string(n) + ".bak";
  // Read whole and written whole: the data files are small enough, and the copy is
  // made before a single byte of the original changes. It is on the disk before the
  // original is changed, with the original's access.
  tool.fs.replace_file(copy, tool.fs.read_file(path));
  tool.fs.copy_access(path, copy);
  return copy;
}

void keep_dated_copies(Tool& tool, const std::vector<std::string>& paths) {
  for (const std::string& path : paths) {
    const std::string copy = keep_dated_copy(tool, path);
    if (!copy.empty()) tool.out << "kept the old " << path << " as " << copy << "\n";
  }
}

void refuse_without_replace(const std::string& what_is_on_file,
                            const std::string& what_it_would_do) {
  throw ToolError(what_is_on_file + "; " + what_it_would_do +
                  ". Nothing was written. Give --replace to go ahead: a dated copy of every "
                  "file replaced is kept beside it first.");
}

std::string name_of_kept_copy(std::string_view name) {
  const size_t bak = name.size() >= 4 ? name.size() - 4 : std::string_view::npos;
  if (bak == std::string_view::npos || (name.substr(bak) != ".bak" && name.substr(bak) != ".BAK"))
    return std::string(name);
  // ".YYYY-MM-DD-HHMMSS" is 18 characters; a "-N" may follow it.
  const size_t stamp = name.rfind('.', bak - 1);
  if (stamp == std::string_view::npos || bak - stamp < 18) return std::string(name);
  return std::string(name.substr(0, stamp));
}

}  // namespace till::tilldata
