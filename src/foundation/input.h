// Keyboard input of both programs: the single-key read and the line entry that edits
// one field in place. What a field allows comes with each call (LineOptions); what the
// two programs do differently follows from the screen's program kind. Results are read
// from the public fields after each call.
#pragma once

#include <string>
#include <string_view>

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

// How one line entry behaves beyond its character class, given with each call: every
// option is off unless the caller sets it, so that nothing one field needed carries over
// to the next.
struct LineOptions {
  int max_length = 1;
  // Small letters typed become capitals.
  bool capitals = false;
  // Keys that end the entry at once wherever they are typed, entry_text holding the key
  // (the command letters of the station's customer prompt).
  std::string_view command_keys;
  // Keys that end the entry at once when typed first, entry_text holding the key.
  std::string_view first_key_answers;
  // A key that, typed first, starts the entry with a word typed for the operator: the
  // cells from the cursor are blanked, the word is written at the field's start and the
  // entry goes on after it.
  char abbreviation_key = 0;
  std::string_view abbreviation;
  int abbreviation_blanks = 0;
  // The first character typed blanks this many cells behind it (an answer shown in the
  // field goes), the cursor staying on the cell after it.
  int blanks_behind_first = 0;
  // A month and year typed as four figures: a slash is shown after the second, and
  // stays when the figures after it are taken back.
  bool auto_slash = false;
  // Report program: "A" or "Z" asks for the name look-up (lookup_requested, with the
  // entry "1001": from the first customer on).
  bool name_lookup_keys = false;
};

class Input {
 public:
  Input(Screen& screen) : screen_(&screen) {}

  // Results of the last read.
  int last_key = 0;
  std::string entry_text;
  double entry_value = 0;
  bool help_pressed = false;      // report program: F1 in a single-key read
  int extended_code = 0;          // second code of the last extended key
  bool lookup_requested = false;  // a name look-up key ended the entry (name_lookup_keys)

  // Waits for one key (see the rules of each program).
  void read_key();
  // Edits one field at the cursor.
  void read_line(CharClass cls, const LineOptions& options);

  // A plain field: at most `max_length` characters, capitals when asked.
  void line(CharClass cls, int max_length, bool capitals = false);

  // The Y/N convention: prints "(Y/N) " and the default letter (when not 0) in colour
  // code `colour_code`, puts the cursor on the default letter and reads one key.
  // Returns 'Y' or 'N' (Enter gives the default), 0 for Esc or an extended key (look at
  // last_key), or the upper-cased character of any other key.
  char yes_no(char default_answer, int colour_code = 7);

  Screen& screen() { return *screen_; }

 private:
  Screen* screen_;
};

// True when `ch` is accepted by the class (code strictly between its bounds).
bool char_in_class(int ch, CharClass cls);

}  // namespace till
