// archive: stands in for the suite's sales history program; says what it is and
// goes back to the station.
#include "tools/standin.h"

using namespace till;

int main() {
  return standin::run(ProgramKind::Station, "archive", [](standin::Context& c) {
    standin::not_installed(
        c, "SALES HISTORY",
        "The sales history program shows the lines and totals of past invoices.");
  });
}
