// archive: stands in for the suite's sales history program; says what it is and
// goes back to the station.
#include "tools/standin.h"

using namespace till;

constexpr std::string_view kAbout =
    "Stands in for the suite's sales history program, which is not part of this\n"
    "installation: it says so, and any key goes back to the station.\n";

int main(int argc, char** argv) {
  return standin::run(
      argc, argv, ProgramKind::Station, {"archive", kAbout, "tillmain(1)"},
      [](standin::Context& c) {
        standin::not_installed(
            c, "SALES HISTORY",
            "The sales history program shows the lines and totals of past invoices.");
      });
}
