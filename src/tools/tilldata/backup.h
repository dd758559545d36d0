// Before the tool replaces a file that holds a shop's records it keeps a dated copy of
// it beside it, and an import that would replace or change records already on file asks
// for --replace first.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tools/tilldata/tool.h"

namespace till::tilldata {

// Copies `path` to "PATH.YYYY-MM-DD-HHMMSS.bak" (the tool's clock; "-2", "-3" ... added
// when that name is taken), flushed and with the mode and group of `path`, and returns
// the copy's path. A missing file: empty, nothing copied.
std::string keep_dated_copy(Tool& tool, const std::string& path);

// Keeps a copy of each of the files and says so on the tool's output, one line each.
void keep_dated_copies(Tool& tool, const std::vector<std::string>& paths);

// The refusal of an import without --replace: what is on file, what the import would do
// to it, and how to go on.
[[noreturn]] void refuse_without_replace(const std::string& what_is_on_file,
                                         const std::string& what_it_would_do);

// The shape of a kept copy's name: the data file's own name once the ".YYYY-MM-DD-
// HHMMSS.bak" (and any "-N") is taken off; the name itself when it is no kept copy.
std::string name_of_kept_copy(std::string_view name);

}  // namespace till::tilldata
