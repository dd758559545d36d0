// The invoice printer's set-up and the invoice form the station draws itself on plain
// paper with PCL rectangles. Only bytes are produced here, into a print stream; where
// they go is the printer channel's business.
#pragma once

#include <string>
#include <string_view>

#include "basic/print_stream.h"
#include "foundation/config.h"

namespace till::station {

// The set-up written before every copy: reset, symbol set, paper, typeface, pitch,
// height, weight, margins, the top-offset registration (decipoints) and the grey
// pattern that every shaded fill of the form uses.
void printer_setup(PrintStream& out, const ProgramConfig& config);

// The form on plain paper (form mode 0): title box, header bands, captions, ticks,
// column boxes and the shaded totals area; ends with the cursor at the top left. The
// caption line of the order band depends on `company_name` (the name this job prints).
void draw_form(PrintStream& out, const ProgramConfig& config, std::string_view company_name);

// Characters 13 to 19 of the company name are "SPECIAL": the event caption line.
bool is_special_company(std::string_view company_name);

// ESC followed by `text`.
std::string esc(std::string_view text);

}  // namespace till::station
