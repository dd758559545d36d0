// mainhub: the suite's main menu, as far as this installation has programs: the station,
// the customer reports, the charts, a form letter, and quitting.
#include "tools/standin.h"

using namespace till;

namespace {

struct Choice {
  char key;
  const char* text;
  const char* program;
  const char* caller;
};

constexpr Choice kChoices[] = {
    {'1', "Point-of-sale station", "TILLMAIN", "NONE"},
    {'2', "Customer reports and labels", "ROSTER", "NONE"},
    {'3', "State, province and country charts", "ROSTER", "STATE"},
    {'4', "Area codes", "ROSTER", "553"},
    {'5', "Form letters (letter file LETTER01)", "ROSTER", "LETTER01"},
};

void main_hub(standin::Context& c) {
  Screen& s = c.screen;
  standin::draw_frame(s, "MAIN MENU");
  int row = 6;
  for (const Choice& ch : kChoices) {
    standin::say(s, row, std::string(1, ch.key) + "  " + ch.text);
    row += 2;
  }
  standin::say(s, row, "Q  Quit");
  // The station names its order file by this identifier. The station's own number
  // (TILL_STATION) holds whatever a program before left there; without it a suite
  // started afresh works as station 1.
  if (!c.station.empty()) c.state.station_id = c.station;
  if (c.state.station_id.empty()) c.state.station_id = "1";
  standin::say(s, 20, "Station " + c.state.station_id, 7);
  for (;;) {
    standin::say(s, 18, "Your choice: ", 14);
    c.input.read_key();
    const int key = c.input.last_key;
    if (key == 'Q' || key == keycode::kEsc) return;
    for (const Choice& ch : kChoices) {
      if (key == ch.key) {
        c.state.caller_id = ch.caller;
        throw ChainTo{ch.program};
      }
    }
    s.error_tone();
  }
}

}  // namespace

constexpr std::string_view kAbout =
    "Stands in for the suite's main menu: 1 starts the station, 2 to 5 the customer\n"
    "reports, the charts, the area codes and a form letter, Q quits the suite.\n";

int main(int argc, char** argv) {
  return standin::run(argc, argv, ProgramKind::Station, {"mainhub", kAbout, "tillmain(1)"},
                      main_hub);
}
