/*
 * Answers the informational switches before a program does any work and refuses other arguments.
 * The optional that comes back steers the caller: empty means carry on with the run, a number is
 * the exit status to end with. The help text is pieced together from the caller's ProgramAbout and
 * one settings block shared by the programs, so a new environment variable is described in one
 * place.
 */
#include "foundation/command_line.h"

#include <cstdio>
#include <string>

#ifndef TILL_VERSION
// Used when the build defines no version. It has to be a string literal, because suite_version
// hands out a view of it that must stay valid for the whole run.
#define TILL_VERSION "0"
#endif

namespace till {

std::string_view suite_version() {
  return TILL_VERSION;
}

namespace {

constexpr std::string_view kSettings =
    "Settings (environment variables):\n"
    "  TILL_DATA        the shared data folder (default: the working folder)\n"
    "  TILL_STATE       the shared-state file (default: TILLSTATE.TXT in the working\n"
    "                   folder); a file another running program holds is refused\n"
    "  TILL_STATION     the station's number for a chain started afresh (default 1)\n"
    "  TILL_SUITE_DIR   where the other programs of the suite are found (default: the\n"
    "                   folder of this program)\n"
    "  TILL_LPT1..TILL_LPT3, TILL_COM1..TILL_COM4\n"
    "                   where a printer goes: a file (appended to), a device, or\n"
    "                   |COMMAND (default: LPT1.PRN ... in the working folder)\n"
    "  TILL_PRINTER_TIMEOUT\n"
    "                   seconds a printer may make no progress before the printout\n"
    "                   is given up (default 30)\n"
    "  TILL_NOW         a fixed clock, MM-DD-YYYY HH:MM:SS\n"
    "  TILL_KEYS, TILL_SCREEN, TILL_CHAIN=stop\n"
    "                   run headless from a key script, dump the screens, stop\n"
    "                   before starting the next program (for tests)\n";

// Writes by length, since a string_view need not end in a zero byte.
void put(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
}

}  // namespace

std::optional<int> answer_command_line(int argc, char** argv, const ProgramAbout& a) {
  if (argc < 2) return std::nullopt;
  const std::string_view program = a.program;
  // A std::string, so that the comparisons below look at the text and not at pointers.
  const std::string arg = argv[1];
  if (argc == 2 && (arg == "--help" || arg == "-h")) {
    put("usage: ");
    put(program);
    put(" [--help | --version]\n\n");
    put(a.about);
    put("\n");
    put(kSettings);
    put("\nSee ");
    put(a.manual);
    put(" for the settings, the files, the exit statuses and printing.\n");
    std::fflush(stdout);
    return 0;
  }
  // With a further argument even a known switch falls through to the refusal: "--version x" gives
  // status 2.
  if (argc == 2 && arg == "--version") {
    std::printf("%.*s %.*s\n", int(program.size()), program.data(), int(suite_version().size()),
                suite_version().data());
    return 0;
  }
  std::fprintf(stderr,
               "%.*s: unknown argument '%s'; it takes none but --help and --version (the "
               "settings are environment variables: see --help)\n",
               int(program.size()), program.data(), arg.c_str());
  return 2;
}

}  // namespace till
