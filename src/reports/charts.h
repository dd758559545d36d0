// The reference charts the customer maintenance program shows through this program:
// state abbreviations, Canadian provinces, the country surcharge chart read from
// COUNTRY.DAT, and the area-code look-up in AREACODE.TXT.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "reports/roster_context.h"

namespace till::reports {

struct ChartEntry {
  std::string_view abbreviation;
  std::string_view text;
  int row, col;
};
std::span<const ChartEntry> state_chart();
std::span<const ChartEntry> province_chart();
// One line of the country chart after its code and two blanks: name, express, west,
// east and surcharge texts in their widths ("1" as the surcharge reads "Possible
// Surcharge").
std::string country_fields(const std::array<std::string, 6>& items);

// Both end by leaving the program.
[[noreturn]] void reference_charts(RosterContext& ctx);
[[noreturn]] void area_code_lookup(RosterContext& ctx);

}  // namespace till::reports
