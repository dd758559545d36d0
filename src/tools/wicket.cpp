// wicket: stands in for the second order-entry program. Shows what the station handed
// over; goes back to the station, or asks it for a credit memo the way WICKET does
// (caller "TURNPIKE" with return_program "WICKET").
#include "tools/standin.h"

using namespace till;

namespace {

void wicket(standin::Context& c) {
  Screen& s = c.screen;
  standin::draw_frame(s, "ORDER ENTRY (WICKET)");
  standin::show_caller(c, 5);
  standin::show_customer(c, 7);
  standin::say(s, 12, "Order entry is not part of this installation.", 7);
  standin::say(s, 18, "C  Make a credit memo from an earlier invoice at the station");
  standin::say(s, 20, "Any other key goes back to the station ", 14);
  c.input.read_key();
  if (c.input.last_key == 'C') {
    c.state.caller_id = "TURNPIKE";
    c.state.return_program = "WICKET";
  } else {
    c.state.caller_id = "NONE";
    c.state.return_program.clear();
  }
  throw ChainTo{"TILLMAIN"};
}

}  // namespace

int main() {
  return standin::run(ProgramKind::Station, "wicket", wicket);
}
