// stockrm: stands in for the suite's inventory maintenance program; says what it is and
// goes back to the station.
#include "tools/standin.h"

using namespace till;

int main() {
  return standin::run(ProgramKind::Station, "stockrm", [](standin::Context& c) {
    standin::not_installed(c, "INVENTORY MAINTENANCE",
                           "Inventory maintenance keeps the parts file #INV.DAT.");
  });
}
