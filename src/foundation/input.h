// Keyboard input of both programs: the single-key read and the line entry that edits
// one field in place. Results are read from the public fields after each call; options
// are switched on by the caller before a call and off after it.
#pragma once

#include <string>

#include "foundation/program.h"
#include "foundation/screen.h"

namespace till {

enum class CharClass {
  any_printable,   // codes 32-126
  figures,         // ".", "/" and digits (station)
  digits,          // digits
  signed_figures,  // "-", ".", "/" and digits
};

namespace keycode {
constexpr int kEnter = 13, kTab = 9, kEsc = 27, kBackspace = 8, kCtrlBackspace = 127,
              kCtrlZ = 26, kExtended = 11, kHelp = 0;
}  // namespace keycode

class Input {
 public:
  Input(Screen& screen) : screen_(&screen) {}

  // Results.
  int last_key = 0;
  std::string entry_text;
  double entry_value = 0;
  bool help_pressed = false;     // report program: F1 in a single-key read
  int extended_code = 0;         // report program: second code of the last extended key
  bool lookup_requested = false; // report program: "A" or "Z" with name_lookup_keys

  // Options of read_line.
  int field_max_length = 1;
  bool force_capitals = false;
  bool letter_commands = false;    // station
  bool payment_shortcuts = false;  // station
  bool auto_slash = false;         // station
  bool clear_on_first_key = false; // station
  bool name_lookup_keys = false;   // report program

  // Waits for one key (see the rules of each program).
  void read_key();
  // Edits one field at the cursor.
  void read_line(CharClass cls);

  // Sets the line options in one go (the rest off) and reads a line.
  void line(CharClass cls, int max_length, bool capitals = false);

  // The Y/N convention: prints "(Y/N) " and the default letter (when not 0) in colour
  // code `colour_code`, puts the cursor on the default letter and reads one key.
  // Returns 'Y' or 'N' (Enter gives the default), 0 for Esc or an extended key (look at
  // last_key), or the upper-cased character of any other key.
  char yes_no(char default_answer, int colour_code = 7);

  Screen& screen() { return *screen_; }

 private:
  void read_key_station();
  void read_key_roster();
  void read_line_station(CharClass cls);
  void read_line_roster(CharClass cls);
  // Backspace: false when the field must start over (it was empty or held one character).
  bool erase_last(int& count);
  Screen* screen_;
};

// True when `ch` is accepted by the class (code strictly between its bounds).
bool char_in_class(int ch, CharClass cls);

}  // namespace till
