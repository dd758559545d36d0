// The single-key read and the line entry of both programs: one routine each, with the
// few rules in which the station and the report program differ taken from one table.
#include "foundation/input.h"

#include <limits>
#include <string_view>

#include "basic/numtext.h"
#include "platform/error.h"

namespace till {

namespace {

// The numeric value of a typed text. A number beyond the range of a double is an
// overflow; the error trap's rule for the line entry is to skip the conversion, which
// leaves the value at 0.
double text_value(const std::string& text) {
  try {
    return val(text);
  } catch (const BasicError& e) {
    if (e.code() != err::kOverflow) throw;
    return 0;
  }
}

bool is_one_of(int ch, std::string_view keys) {
  return keys.find(char(ch)) != std::string_view::npos;
}

// What the two programs' keyboard input does differently.
struct InputRules {
  // The single-key read: F1 is the help key (help_pressed) rather than one more
  // extended key; a key's character is echoed when its code is above `echo_above`.
  bool f1_is_help;
  int echo_above;
  // The line entry. Of the function and cursor keys, only Up (the previous-entry key)
  // ends the entry and the others are ignored; or every one ends it, F1 as the help key.
  bool only_up_ends;
  // Esc ends the entry with its value read, as Enter does; or leaves it at 0.
  bool esc_reads_value;
  // A typed value from this up is read as 0 (every number the station asks for is below it).
  double value_limit;
  // Capitals: every code above 96 loses 32 ("{" becomes "["), or only the small letters.
  bool capitals_above_z;
  // The cursor is set to shape 7 at every start of a field.
  bool sets_cursor_shape;
};

InputRules rules_of(ProgramKind kind) {
  if (kind == ProgramKind::Station)
    return InputRules{.f1_is_help = false,
                      .echo_above = 40,
                      .only_up_ends = false,
                      .esc_reads_value = false,
                      .value_limit = 32001,
                      .capitals_above_z = false,
                      .sets_cursor_shape = false};
  return InputRules{.f1_is_help = true,
                    .echo_above = 34,
                    .only_up_ends = true,
                    .esc_reads_value = true,
                    .value_limit = std::numeric_limits<double>::infinity(),
                    .capitals_above_z = true,
                    .sets_cursor_shape = true};
}

int capital(int ch, const InputRules& rules) {
  if (rules.capitals_above_z) return ch > 96 ? ch - 32 : ch;
  return ch >= 'a' && ch <= 'z' ? ch - 32 : ch;
}

}  // namespace

bool char_in_class(int ch, CharClass cls) {
  int lo = 31, hi = 127;
  switch (cls) {
    case CharClass::any_printable: lo = 31, hi = 127; break;
    case CharClass::figures: lo = 45, hi = 58; break;
    case CharClass::digits: lo = 47, hi = 58; break;
    case CharClass::signed_figures: lo = 44, hi = 58; break;
  }
  return ch > lo && ch < hi;
}

void Input::read_key() {
  const InputRules rules = rules_of(screen_->kind());
  entry_text.clear();
  entry_value = 0;
  help_pressed = false;
  const Key k = screen_->wait_key();
  if (k.extended) {
    if (rules.f1_is_help && k.code == keys::kF1) {
      help_pressed = true;
      last_key = keycode::kHelp;
    } else {
      extended_code = k.code;
      last_key = keycode::kExtended;
    }
    return;
  }
  int code = k.code;
  if (code > 96) code -= 32;
  last_key = code;
  if (code < 32) return;
  entry_text = std::string(1, char(code));
  entry_value = text_value(entry_text);
  if (code > rules.echo_above) screen_->print(entry_text);
}

void Input::line(CharClass cls, int max_length, bool capitals) {
  read_line(cls, LineOptions{.max_length = max_length, .capitals = capitals});
}

void Input::read_line(CharClass cls, const LineOptions& o) {
  const InputRules rules = rules_of(screen_->kind());
  const int start_row = screen_->row(), start_col = screen_->col();
  lookup_requested = false;
  for (;;) {  // start and restart
    if (rules.sets_cursor_shape) screen_->set_cursor_shape(7);
    entry_text.clear();
    int count = 0;
    entry_value = 0;
    bool restart = false;
    while (!restart) {
      const Key k = screen_->wait_key();
      if (k.extended) {
        extended_code = k.code;
        if (!rules.only_up_ends) {
          last_key = k.code == keys::kF1 ? keycode::kHelp : keycode::kExtended;
          return;
        }
        if (k.code == keys::kUp) {
          last_key = keycode::kExtended;
          return;
        }
        continue;  // other function and cursor keys are ignored
      }
      int ch = k.code;
      if (ch == keycode::kEsc && !rules.esc_reads_value) {
        last_key = ch;
        return;
      }
      if (ch == keycode::kBackspace || ch == keycode::kCtrlBackspace) {
        if (!erase_last(count)) {
          restart = true;
          continue;
        }
        if (o.auto_slash && count == 1) {
          // Keep the slash on screen and stand on the second character's cell.
          screen_->print("/");
          screen_->cursor_left();
          screen_->cursor_left_erase();
        }
        continue;
      }
      if (o.capitals) ch = capital(ch, rules);
      if (ch == keycode::kEnter || ch == keycode::kTab || ch == keycode::kEsc) {
        last_key = ch;
        const double v = text_value(entry_text);
        entry_value = v < rules.value_limit ? v : 0;
        return;
      }
      if (count == 0 && o.abbreviation_key != 0 && ch == o.abbreviation_key) {
        const int r = screen_->row(), c = screen_->col();
        screen_->print(std::string(size_t(o.abbreviation_blanks), ' '));
        screen_->move_cursor(r, c);
        screen_->at(start_row, start_col, o.abbreviation);
        entry_text = std::string(o.abbreviation);
        count = static_cast<int>(o.abbreviation.size());
        continue;
      }
      if ((count == 0 && is_one_of(ch, o.first_key_answers)) || is_one_of(ch, o.command_keys)) {
        entry_text = std::string(1, char(ch));
        last_key = ch;
        return;
      }
      if (o.name_lookup_keys && (ch == 'A' || ch == 'Z')) {
        last_key = ch;
        entry_text = "1001";
        entry_value = 1001;
        lookup_requested = true;
        return;
      }
      if (count >= o.max_length && ch > 21) {
        screen_->error_tone();
        continue;
      }
      if (char_in_class(ch, cls)) {
        screen_->print(std::string(1, char(ch)));
        entry_text.push_back(char(ch));
        ++count;
        if (o.auto_slash && count == 2) screen_->print("/");
        if (o.blanks_behind_first > 0 && count == 1) {
          screen_->print(std::string(size_t(o.blanks_behind_first), ' '));
          screen_->move_cursor(start_row, start_col + 1);
        }
        continue;
      }
      screen_->error_tone();
    }
  }
}

bool Input::erase_last(int& count) {
  // An empty field starts over with nothing visible; over its only character the cell is
  // blanked and the field starts over too.
  if (count == 0) return false;
  screen_->cursor_left_erase();
  if (count == 1) return false;
  entry_text.pop_back();
  --count;
  return true;
}

char Input::yes_no(char default_answer, int colour_code) {
  screen_->screen_function(colour_code);
  screen_->print("(Y/N) ");
  if (default_answer) {
    screen_->print(std::string(1, default_answer));
    screen_->cursor_left();
  }
  read_key();
  if (last_key == keycode::kEsc || last_key == keycode::kExtended) return 0;
  if (entry_text.empty()) return default_answer ? default_answer : ' ';
  return entry_text[0];
}

}  // namespace till
