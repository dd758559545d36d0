// pending: stands in for the suite's backorders program; says what it is and
// goes back to the station.
#include "tools/standin.h"

using namespace till;

int main() {
  return standin::run(ProgramKind::Station, "pending", [](standin::Context& c) {
    standin::not_installed(c, "BACKORDERS",
                           "The backorder program lists and fills parts on backorder.");
  });
}
