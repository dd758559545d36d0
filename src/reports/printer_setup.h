// The laser printer's side of reports and letters (PCL): the set-up a printed run starts
// with, the pitches and the page end the documents use, the copies question, and the
// label printer prompt before a label run.
#pragma once

#include <string>
#include <string_view>

#include "basic/print_stream.h"
#include "reports/roster_context.h"

namespace till::reports {

inline constexpr std::string_view kCompressedPitch = "\x1b(s17.5H";
inline constexpr std::string_view kNormalPitch = "\x1b(s10H";
inline constexpr std::string_view kLargePitch = "\x1b(s8.5H";
// Normal pitch, a line feed and a form feed, nothing after them.
std::string page_end();

// The PCL set-up of reports and letters: reset, Roman-8, letter paper, no perforation
// skip, Letter Gothic, bold, 17.5 pitch, margins.
void print_printer_setup(PrintStream& out);
// ESC "&l" digit "X" for 2-9 copies; empty for any other answer.
std::string copies_command(char answer);

// The set-up and the copies question before a printed report; the set-up begins the
// run's job.
void printer_setup_and_copies(RosterContext& ctx);
// False: Esc, the menu pass starts again.
bool label_readiness(RosterContext& ctx);

}  // namespace till::reports
