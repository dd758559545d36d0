// stockrm: stands in for the suite's inventory maintenance program; says what it is and
// goes back to the station.
#include "tools/standin.h"

using namespace till;

constexpr std::string_view kAbout =
    "Stands in for the suite's inventory maintenance, which is not part of this\n"
    "installation (parts are imported with tilldata inventory import): it says so,\n"
    "and any key goes back to the station.\n";

int main(int argc, char** argv) {
  return standin::run(argc, argv, ProgramKind::Station, {"stockrm", kAbout, "tillmain(1)"},
                      [](standin::Context& c) {
                        standin::not_installed(
                            c, "INVENTORY MAINTENANCE",
                            "Inventory maintenance keeps the parts file #INV.DAT.");
                      });
}
