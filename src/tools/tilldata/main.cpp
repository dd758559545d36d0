// tilldata: the data-set tool. Finds the data directory and the subcommand, runs it,
// and turns its failures into one clear message and an exit status.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "foundation/command_line.h"
#include "platform/console.h"
#include "platform/error.h"
#include "tools/tilldata/file_set.h"
#include "tools/tilldata/tool.h"

namespace till::tilldata {
namespace {

void print_overview(std::ostream& out) {
  out << "usage: tilldata [--data DIR] [--wait SECONDS] COMMAND [ARGS]\n\n"
         "Creates, shows and changes the shared data files of a shop. DIR is the data\n"
         "directory; without --data it is TILL_DATA, or the working directory. A command\n"
         "that changes records waits up to SECONDS (default 2) for a record a station\n"
         "holds, then refuses. Files are replaced whole (customers import, init) only\n"
         "while no station runs; nothing is written while a station that stopped has a\n"
         "sale on its way to the files (start any station to complete it).\n\n"
         "Commands:\n";
  for (const Command* c : commands()) {
    std::string name(c->name);
    name.resize(12, ' ');
    out << "  " << name << c->summary << "\n";
  }
  out << "\nRun 'tilldata COMMAND --help' for the arguments of one command, 'tilldata\n"
         "--version' for the version; the manual is tilldata(1).\n";
}

// The value of a global option given before or after the command ("--data DIR" or
// "--data=DIR"), taken out of the arguments; empty when not given.
std::string take_global_option(Args& args, const std::string& name) {
  std::string value;
  for (size_t i = 0; i < args.size();) {
    if (args[i] == name) {
      if (i + 1 >= args.size()) throw UsageError(name + " needs a value");
      value = args[i + 1];
      args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
    } else if (args[i].starts_with(name + "=")) {
      value = args[i].substr(name.size() + 1);
      args.erase(args.begin() + static_cast<long>(i));
    } else {
      ++i;
    }
  }
  return value;
}

const Command* find_command(std::string_view name) {
  for (const Command* c : commands()) {
    if (c->name == name) return c;
  }
  return nullptr;
}

int run(int argc, char** argv) {
  Args args(argv + 1, argv + argc);
  std::string data_dir = take_global_option(args, "--data");
  const std::string wait = take_global_option(args, "--wait");
  int lock_wait_ms = 2000;
  if (!wait.empty()) {
    char* end = nullptr;
    const double seconds = std::strtod(wait.c_str(), &end);
    if (*end != '\0' || !(seconds >= 0 && seconds <= 600))
      throw UsageError("--wait takes a number of seconds from 0 to 600");
    lock_wait_ms = static_cast<int>(seconds * 1000);
  }
  if (data_dir.empty()) {
    const char* env = std::getenv("TILL_DATA");
    data_dir = env && *env ? env : ".";
  }

  if (args.size() == 1 && args[0] == "--version") {
    std::cout << "tilldata " << suite_version() << "\n";
    return 0;
  }
  if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    if (args.size() >= 2 && args[0] == "help") {
      if (const Command* c = find_command(args[1])) {
        std::cout << c->usage;
        return 0;
      }
    }
    print_overview(args.empty() ? std::cerr : std::cout);
    return args.empty() ? 2 : 0;
  }
  const Command* command = find_command(args[0]);
  if (!command) throw UsageError("unknown command '" + args[0] + "'");
  const Args rest(args.begin() + 1, args.end());
  if (has_flag(rest, "--help") || has_flag(rest, "-h")) {
    std::cout << command->usage;
    return 0;
  }
  std::unique_ptr<FileSystem> fs = make_posix_file_system();
  std::unique_ptr<Clock> clock = make_clock_from_environment();
  Tool tool{*fs, *clock, data_dir, std::cout, std::cerr, standard_error_is_terminal(),
            lock_wait_ms};
  try {
    // init works in the folder it is given, and finishes a replacement there itself.
    if (command->name != "init" && command->name != "preview")
      finish_stopped_replacement(tool, tool.data_dir);
    const int status = command->run(tool, rest);
    // What is still in the output's buffer: a full or closed standard output is a
    // failure, never a success with nothing written.
    errno = 0;
    std::cout.flush();
    if (!std::cout) {
      std::cerr << "tilldata: " << command->name << ": could not write to standard output"
                << (errno ? std::string(": ") + std::strerror(errno) : std::string()) << "\n";
      return 1;
    }
    return status;
  } catch (const UsageError& e) {
    std::cerr << "tilldata " << command->name << ": " << e.what() << "\n"
              << "Run 'tilldata " << command->name << " --help' for its arguments.\n";
    return 2;
  }
}

}  // namespace
}  // namespace till::tilldata

int main(int argc, char** argv) {
  using namespace till::tilldata;
  // A file-size limit reached is a write error the tool reports, not a signal that
  // kills it half-way through a file.
  till::report_oversized_writes_as_errors();
  try {
    return run(argc, argv);
  } catch (const UsageError& e) {
    std::cerr << "tilldata: " << e.what() << "\nRun 'tilldata --help' for the commands.\n";
    return 2;
  } catch (const ToolError& e) {
    std::cerr << "tilldata: " << e.what() << "\n";
    return 1;
  } catch (const till::BasicError& e) {
    std::cerr << "tilldata: " << e.what() << " (error " << e.code() << ")\n";
    return 1;
  } catch (const std::exception& e) {
    std::cerr << "tilldata: " << e.what() << "\n";
    return 1;
  }
}
