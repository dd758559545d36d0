// The list of subcommands. A new subcommand is a file of its own that defines a Command
// (declared in tool.h) and one line here.
#include <algorithm>

#include "platform/error.h"
#include "tools/tilldata/tool.h"

namespace till::tilldata {

std::span<const Command* const> commands() {
  static const Command* const kList[] = {
      &kInitCommand,
      &kShowCommand,
      &kConfigCommand,
      &kCustomersCommand,
      &kEmployeesCommand,
      &kInventoryCommand,
      &kSupersedeCommand,
      &kGlCommand,
      &kOrderCommand,
      &kPreviewCommand,
  };
  return kList;
}

std::string Tool::path(std::string_view name) const {
  // A path with a directory is taken as it is; a plain name lies in the data directory.
  if (name.find('/') != std::string_view::npos) return std::string(name);
  try {
    return path_in(data_dir, std::string(name));
  } catch (const BasicError&) {
    throw UsageError("'" + std::string(name) + "' is not a file name");
  }
}

bool has_flag(const Args& args, std::string_view flag) {
  return std::find(args.begin(), args.end(), flag) != args.end();
}

Args positional(const Args& args, std::initializer_list<std::string_view> options_with_values) {
  Args out;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a.starts_with("--")) {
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
    if (valued && a == name) ++i;
  }
}

void require_file(Tool& tool, const std::string& path) {
  if (!tool.fs.exists(path)) {
    throw ToolError("no file " + path + " (create a data set with: tilldata init " + tool.data_dir +
                    ")");
  }
}

}  // namespace till::tilldata
