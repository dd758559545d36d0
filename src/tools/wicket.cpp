// wicket: stands in for the second order-entry program. It asks the station for a credit
// memo the way WICKET does (caller "TURNPIKE" with return_program "WICKET"), or hands the
// sale to the order entry of COUNTER; with return_program "WICKET" the station comes
// back here after the invoice.
#include "tools/standin.h"

using namespace till;

namespace {

void wicket(standin::Context& c) {
  Screen& s = c.screen;
  standin::draw_frame(s, "ORDER ENTRY (WICKET)");
  standin::show_caller(c, 5);
  standin::show_customer(c, 7);
  if (c.state.caller_id == "NOTICES") {
    standin::say(s, 12, "Invoice messages are kept with 'tilldata config set' here.", 7);
    standin::say(s, 20, "Press any key to go back to the station ", 14);
    c.input.read_key();
    c.state.caller_id = "NONE";
    c.state.return_program.clear();
    // The station set station 1 for the messages; it goes back as itself.
    if (!c.station.empty()) c.state.station_id = c.station;
    throw ChainTo{"TILLMAIN"};
  }
  standin::say(s, 16, "O  Enter an order (order entry of COUNTER)");
  standin::say(s, 18, "C  Make a credit memo from an earlier invoice at the station");
  standin::say(s, 20, "Any other key goes back to the station ", 14);
  c.input.read_key();
  if (c.input.last_key == 'O') {
    // The caller identifier the station handed over ("CASH", "4100A", ...) goes on.
    c.state.return_program = "WICKET";
    throw ChainTo{"COUNTER"};
  }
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

constexpr std::string_view kAbout =
    "Stands in for the suite's second order-entry program: asks the station for a\n"
    "credit memo, or hands an order to the order entry of counter.\n";

int main(int argc, char** argv) {
  return standin::run(argc, argv, ProgramKind::Station, {"wicket", kAbout, "tillmain(1)"}, wicket);
}
