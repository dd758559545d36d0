// The single-key read and the line entry of both programs. The station and the report
// program differ in small ways (which keys end a field, echo limits, value limits), so
// each has its own routine here rather than flags sprinkled through one.
#include "foundation/input.h"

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

bool is_station_letter_command(int ch) {
  return std::string_view("ABCDHILMNROV").find(char(ch)) != std::string_view::npos || ch == 'n';
}

bool is_payment_shortcut(int ch) {
  return std::string_view("ACDHMOV").find(char(ch)) != std::string_view::npos;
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
  if (screen_->kind() == ProgramKind::Station)
    read_key_station();
  else
    read_key_roster();
}

void Input::read_line(CharClass cls) {
  if (screen_->kind() == ProgramKind::Station)
    read_line_station(cls);
  else
    read_line_roster(cls);
}

void Input::line(CharClass cls, int max_length, bool capitals) {
  field_max_length = max_length;
  force_capitals = capitals;
  letter_commands = payment_shortcuts = auto_slash = clear_on_first_key = name_lookup_keys = false;
  read_line(cls);
  force_capitals = false;
}

void Input::read_key_station() {
  entry_text.clear();
  entry_value = 0;
  const Key k = screen_->wait_key();
  int code = k.extended ? keycode::kExtended : k.code;
  if (code > 96) code -= 32;
  last_key = code;
  if (code < 32) return;
  entry_text = std::string(1, char(code));
  entry_value = text_value(entry_text);
  if (code > 40) screen_->print(entry_text);
}

void Input::read_key_roster() {
  entry_text.clear();
  entry_value = 0;
  help_pressed = false;
  const Key k = screen_->wait_key();
  if (k.extended) {
    if (k.code == keys::kF1) {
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
  if (code > 34) screen_->print(entry_text);
}

void Input::read_line_station(CharClass cls) {
  for (;;) {  // step 1: start and restart
    entry_text.clear();
    int count = 0;
    entry_value = 0;
    bool restart = false;
    while (!restart) {
      const Key k = screen_->wait_key();
      if (k.extended) {
        last_key = k.code == keys::kF1 ? keycode::kHelp : keycode::kExtended;
        return;
      }
      int ch = k.code;
      if (ch == keycode::kEsc) {
        last_key = ch;
        return;
      }
      if (ch == keycode::kBackspace || ch == keycode::kCtrlBackspace) {
        if (!erase_last(count)) {
          restart = true;
          continue;
        }
        if (auto_slash && count == 1) {
          // Keep the slash on screen and stand on the second character's cell.
          screen_->print("/");
          screen_->cursor_left();
          screen_->cursor_left_erase();
        }
        continue;
      }
      if (force_capitals && ch >= 'a' && ch <= 'z') ch -= 32;
      if (ch == keycode::kEnter || ch == keycode::kTab) {
        last_key = ch;
        const double v = text_value(entry_text);
        entry_value = v < 32001 ? v : 0;
        return;
      }
      if (payment_shortcuts && count == 0) {
        if (ch == 'N') {
          const int r = screen_->row(), c = screen_->col();
          screen_->print(std::string(10, ' '));
          screen_->move_cursor(r, c);
          screen_->at(9, 9, "NET-");
          entry_text = "NET-";
          count = 4;
          continue;
        }
        if (is_payment_shortcut(ch)) {
          entry_text = std::string(1, char(ch));
          last_key = ch;
          return;
        }
      }
      if (letter_commands && is_station_letter_command(ch)) {
        entry_text = std::string(1, char(ch));
        last_key = ch;
        return;
      }
      if (count >= field_max_length && ch > 21) {
        screen_->error_tone();
        continue;
      }
      if (char_in_class(ch, cls)) {
        screen_->print(std::string(1, char(ch)));
        entry_text.push_back(char(ch));
        ++count;
        if (auto_slash && count == 2) screen_->print("/");
        if (clear_on_first_key && count == 1) {
          screen_->print(std::string(12, ' '));
          screen_->move_cursor(9, 10);
        }
        continue;
      }
      screen_->error_tone();
    }
  }
}

void Input::read_line_roster(CharClass cls) {
  lookup_requested = false;
  for (;;) {  // start and restart
    screen_->set_cursor_shape(7);
    entry_text.clear();
    int count = 0;
    entry_value = 0;
    bool restart = false;
    while (!restart) {
      const Key k = screen_->wait_key();
      if (k.extended) {
        extended_code = k.code;
        if (k.code == keys::kUp) {
          last_key = keycode::kExtended;
          return;
        }
        continue;  // other function and cursor keys are ignored
      }
      int ch = k.code;
      if (ch == keycode::kBackspace || ch == keycode::kCtrlBackspace) {
        if (!erase_last(count)) restart = true;
        continue;
      }
      if (force_capitals && ch > 96) ch -= 32;
      if (ch == keycode::kEnter || ch == keycode::kTab || ch == keycode::kEsc) {
        last_key = ch;
        entry_value = text_value(entry_text);
        return;
      }
      if (name_lookup_keys && (ch == 'A' || ch == 'Z')) {
        last_key = ch;
        entry_text = "1001";
        entry_value = 1001;
        lookup_requested = true;
        return;
      }
      if (count >= field_max_length && ch > 21) {
        screen_->error_tone();
        continue;
      }
      if (char_in_class(ch, cls)) {
        screen_->print(std::string(1, char(ch)));
        entry_text.push_back(char(ch));
        ++count;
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
