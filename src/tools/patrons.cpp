// patrons: stands in for customer maintenance. Says what it is and offers the customer
// reports, the station, or the main menu; the report program ends here too.
#include "tools/standin.h"

using namespace till;

namespace {

void patrons(standin::Context& c) {
  Screen& s = c.screen;
  standin::draw_frame(s, "CUSTOMER MAINTENANCE");
  standin::show_caller(c, 5);
  standin::say(s, 8, "Customer maintenance keeps the customer file I-CUST.DAT.");
  standin::say(s, 9, "In this installation customers are imported with:", 7);
  standin::say(s, 10, "    tilldata customers import FILE.csv", 7);
  standin::say(s, 14, "R  Customer reports and labels");
  standin::say(s, 15, "S  Point-of-sale station");
  standin::say(s, 16, "M  Main menu (also Esc)");
  for (;;) {
    standin::say(s, 20, "Your choice: ", 14);
    c.input.read_key();
    const int key = c.input.last_key;
    c.state.caller_id = "NONE";
    if (key == 'R') throw ChainTo{"ROSTER"};
    if (key == 'S') throw ChainTo{"TILLMAIN"};
    if (key == 'M' || key == keycode::kEsc) throw ChainTo{"MAINHUB"};
    s.error_tone();
  }
}

}  // namespace

constexpr std::string_view kAbout =
    "Stands in for the suite's customer maintenance (customers are imported with\n"
    "tilldata customers import): offers the customer reports, the station or the main\n"
    "menu.\n";

int main(int argc, char** argv) {
  return standin::run(argc, argv, ProgramKind::Station, {"patrons", kAbout, "tillmain(1)"},
                      patrons);
}
