// The command line of the suite's programs. They take no arguments: the shared state and
// the settings carry everything a run needs. Only --help and --version are answered, and
// before anything else, so that neither touches the terminal or the data.
#pragma once

#include <optional>
#include <string_view>

namespace till {

// The suite's version, as its package names it ("1.0.0").
std::string_view suite_version();

// What --help says of one program: its paragraph (lines of at most 80 columns, each
// ending in a line feed) and the manual page that tells the rest.
struct ProgramAbout {
  std::string_view program;  // "tillmain"
  std::string_view about;
  std::string_view manual;  // "tillmain(1)"
};

// Looks at the arguments: --help (or -h) prints the usage line, the paragraph, the
// settings and where the manual is on standard output; --version prints "PROGRAM
// VERSION"; both give 0. Any other argument is refused with a line on standard error
// and status 2. No argument: nullopt, and the program runs.
std::optional<int> answer_command_line(int argc, char** argv, const ProgramAbout& about);

}  // namespace till
