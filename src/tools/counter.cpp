// counter: stands in for the sales program's order entry. Shows what the station handed
// over and goes back to the station.
#include "tools/standin.h"

using namespace till;

namespace {

void counter(standin::Context& c) {
  standin::draw_frame(c.screen, "ORDER ENTRY (COUNTER)");
  standin::show_caller(c, 5);
  standin::show_customer(c, 7);
  standin::say(c.screen, 12, "Order entry is not part of this installation.", 7);
  standin::say(c.screen, 20, "Press any key to go back to the station ", 14);
  c.input.read_key();
  c.state.caller_id = "NONE";
  throw ChainTo{"TILLMAIN"};
}

}  // namespace

int main() {
  return standin::run(ProgramKind::Station, "counter", counter);
}
