// The list of subcommands. A new subcommand is a file of its own that defines a Command
// (declared in tool.h) and one line here.
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <ostream>

#include "foundation/config.h"
#include "platform/error.h"
#include "tools/tilldata/checks.h"
#include "tools/tilldata/tool.h"

namespace till::tilldata {

std::span<const Command* const> commands() {
  // Static, so the span handed out stays valid after the return.
  static const Command* const kList[] = {
      &kInitCommand,      &kShowCommand,      &kConfigCommand,    &kCustomersCommand,
      &kEmployeesCommand, &kInventoryCommand, &kSupersedeCommand, &kGlCommand,
      &kOrderCommand,     &kPreviewCommand,   &kExportCommand,
  };
  return kList;
}

std::string Tool::path(std::string_view name) const {
  // A path with a directory is taken as it is; a plain name lies in the data directory.
  if (name.find('/') != std::string_view::npos) return std::string(name);
  try {
    // A name that path_in refuses is a mistake on the command line, so its error is turned into a
    // usage error.
    return path_in(data_dir, std::string(name));
  } catch (const BasicError&) {
    throw UsageError("'" + std::string(name) + "' is not a file name");
  }
}

bool has_flag(const Args& args, std::string_view flag) {
  return std::find(args.begin(), args.end(), flag) != args.end();
}

// Gives the words that are neither options nor option values. The options that take a value must
// be listed, or that value would pass for a positional word: with --suffix listed, "import
// --suffix 2 a.csv" gives import and a.csv.
Args positional(const Args& args, std::initializer_list<std::string_view> options_with_values) {
  Args out;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a.starts_with("--")) {
      // The form --suffix=2 does not match the list and is skipped alone, since its value is in
      // the same word.
      if (std::find(options_with_values.begin(), options_with_values.end(), a) !=
          options_with_values.end()) {
        ++i;  // its value
      }
      continue;
    }
    out.push_back(a);
  }
  return out;
}

// Accepts both "--name value" and "--name=value"; the first occurrence wins. An option that was
// not given yields an empty text, as does one with nothing after its equals sign.
std::string option_value(const Args& args, std::string_view name) {
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == name) {
      if (i + 1 >= args.size()) throw UsageError(std::string(name) + " needs a value");
      return args[i + 1];
    }
    const std::string prefix = std::string(name) + "=";
    if (args[i].starts_with(prefix)) return args[i].substr(prefix.size());
  }
  return {};
}

// Refuses an unknown option before a command acts on the words. Positional words are not looked
// at.
void check_flags(const Args& args, std::initializer_list<std::string_view> known,
                 std::initializer_list<std::string_view> with_values) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (!a.starts_with("--")) continue;
    const std::string name = a.substr(0, a.find('='));
    const bool valued =
        std::find(with_values.begin(), with_values.end(), name) != with_values.end();
    const bool plain = std::find(known.begin(), known.end(), name) != known.end();
    if (!valued && !plain) throw UsageError("unknown option " + name);
    // Steps over a value given as a separate word, so that one starting with two dashes is not
    // taken for an option.
    if (valued && a == name) ++i;
  }
}

// Returns quietly when the file is there. Otherwise it throws one of three messages, depending on
// whether the path lies in the data directory and whether a data set is there.
void require_file(Tool& tool, const std::string& path) {
  if (tool.fs.exists(path)) return;
  const std::string pgm = path_in(tool.data_dir, std::string(kProgramDataFileName));
  const size_t slash = path.rfind('/');
  // The path counts as inside when joining its last part to the data directory gives the same path
  // again.
  const bool in_data_dir =
      slash == std::string::npos || path_in(tool.data_dir, path.substr(slash + 1)) == path;
  if (!in_data_dir) throw ToolError("no file " + path);
  if (!tool.fs.exists(pgm)) {
    throw ToolError("no data set in " + tool.data_dir + " (it has no " +
                    std::string(kProgramDataFileName) + "): create one with 'tilldata init " +
                    tool.data_dir + "', or name the data folder with --data DIR");
  }
  // Init on a folder that holds a data set would replace it all; the one file is what
  // is missing.
  throw ToolError("no file " + path + ". The rest of the data set in " + tool.data_dir +
                  " is there: put the file back from a copy, or run 'tilldata init " +
                  tool.data_dir + " --missing' to create the missing files empty (it changes no " +
                  "other file)");
}

std::string read_input_file(Tool& tool, const std::string& name) {
  // Asked first so that a missing file gets a plain message; other read failures keep the text of
  // the platform's error.
  if (!tool.fs.exists(name)) throw ToolError("cannot read " + name + ": there is no such file");
  try {
    return tool.fs.read_file(name);
  } catch (const BasicError& e) {
    throw ToolError("cannot read " + name + ": " + e.what());
  }
}

void write_output(Tool& tool, const std::string& target, const std::string& text,
                  const std::string& what) {
  // errno still holds the failing write's reason when a stream reports it.
  if (target.empty() || target == "-") {
    errno = 0;
    tool.out.write(text.data(), std::streamsize(text.size()));
    tool.out.flush();
    if (!tool.out)
      throw ToolError(what + " could not be written to standard output" +
                      (errno ? std::string(": ") + std::strerror(errno) : std::string()));
    return;
  }
  errno = 0;
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  if (!out)
    throw ToolError("cannot write " + target + ": " + std::strerror(errno ? errno : EIO) +
                    "; nothing of " + what + " was written");
  out.write(text.data(), std::streamsize(text.size()));
  out.close();
  if (!out)
    throw ToolError(what + " could not be written to " + target + ": " +
                    std::strerror(errno ? errno : EIO) + " (" + target +
                    " holds only part of it, or nothing)");
}

// Ends by throwing, even for an empty list, so callers test for problems first.
void refuse_rows(const std::vector<std::string>& problems) {
  // In the order of the file: by the line number after "SOURCE:".
  auto line_of = [](const std::string& p) {
    const size_t colon = p.find(':');
    // From "a.csv:12: ..." this reads 12. A problem about the whole file has no number after the
    // colon, gives 0 and sorts to the top.
    return colon == std::string::npos ? 0 : std::atoi(p.c_str() + colon + 1);
  };
  std::vector<std::string> sorted = problems;
  // Stable, so several problems of one row stay in the order they were found.
  std::stable_sort(sorted.begin(), sorted.end(), [&](const std::string& a, const std::string& b) {
    return line_of(a) < line_of(b);
  });
  std::string msg = "nothing was written; " + count_of(int64_t(sorted.size()), "problem") + ":";
  for (const std::string& p : sorted) msg += "\n  " + p;
  throw ToolError(msg);
}

}  // namespace till::tilldata
