// pending: stands in for the suite's backorders program; says what it is and
// goes back to the station.
#include "tools/standin.h"

using namespace till;

constexpr std::string_view kAbout =
    "Stands in for the suite's backorder program, which is not part of this\n"
    "installation: it says so, and any key goes back to the station.\n";

int main(int argc, char** argv) {
  return standin::run(argc, argv, ProgramKind::Station, {"pending", kAbout, "tillmain(1)"},
                      [](standin::Context& c) {
                        standin::not_installed(
                            c, "BACKORDERS",
                            "The backorder program lists and fills parts on backorder.");
                      });
}
