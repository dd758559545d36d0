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

namespace {

// One line entry in progress: the field's start, what has been typed, and what each
// key does to it.
class LineEntry {
 public:
  enum class Verdict { go_on, restart, done };

  LineEntry(Input& in, CharClass cls, const LineOptions& o)
      : in_(in), s_(in.screen()), cls_(cls), o_(o), rules_(rules_of(s_.kind())),
        start_row_(s_.row()), start_col_(s_.col()) {}

  // The field empty again, at its start or after it was erased.
  void start() {
    if (rules_.sets_cursor_shape) s_.set_cursor_shape(7);
    in_.entry_text.clear();
    in_.entry_value = 0;
  }

  Verdict take(const Key& k) {
    if (k.extended) return extended_key(k.code);
    int ch = k.code;
    if (ch == keycode::kEsc && !rules_.esc_reads_value) return end_with(ch);
    if (ch == keycode::kBackspace || ch == keycode::kCtrlBackspace) return backspace();
    if (o_.capitals) ch = capital(ch, rules_);
    if (ch == keycode::kEnter || ch == keycode::kTab || ch == keycode::kEsc) {
      const double v = text_value(in_.entry_text);
      in_.entry_value = v < rules_.value_limit ? v : 0;
      return end_with(ch);
    }
    if (count() == 0 && o_.abbreviation_key != 0 && ch == o_.abbreviation_key) {
      start_abbreviation();
      return Verdict::go_on;
    }
    if ((count() == 0 && is_one_of(ch, o_.first_key_answers)) || is_one_of(ch, o_.command_keys)) {
      in_.entry_text = std::string(1, char(ch));
      return end_with(ch);
    }
    if (o_.name_lookup_keys && (ch == 'A' || ch == 'Z')) {
      in_.entry_text = "1001";
      in_.entry_value = 1001;
      in_.lookup_requested = true;
      return end_with(ch);
    }
    if (count() >= o_.max_length && ch > 21) {
      s_.error_tone();
      return Verdict::go_on;
    }
    if (char_in_class(ch, cls_))
      type_character(ch);
    else
      s_.error_tone();
    return Verdict::go_on;
  }

 private:
  // The characters typed so far (an abbreviation's word counts as typed).
  int count() const { return static_cast<int>(in_.entry_text.size()); }

  Verdict end_with(int key) {
    in_.last_key = key;
    return Verdict::done;
  }

  Verdict extended_key(int code) {
    in_.extended_code = code;
    if (!rules_.only_up_ends)
      return end_with(code == keys::kF1 ? keycode::kHelp : keycode::kExtended);
    if (code == keys::kUp) return end_with(keycode::kExtended);
    return Verdict::go_on;  // other function and cursor keys are ignored
  }

  // An empty field starts over with nothing visible; over its only character the cell
  // is blanked and the field starts over too.
  Verdict backspace() {
    if (count() == 0) return Verdict::restart;
    s_.cursor_left_erase();
    if (count() == 1) return Verdict::restart;
    in_.entry_text.pop_back();
    if (o_.auto_slash && count() == 1) {
      // Keep the slash on screen and stand on the second character's cell.
      s_.print("/");
      s_.cursor_left();
      s_.cursor_left_erase();
    }
    return Verdict::go_on;
  }

  void start_abbreviation() {
    const int r = s_.row(), c = s_.col();
    s_.print(std::string(size_t(o_.abbreviation_blanks), ' '));
    s_.move_cursor(r, c);
    s_.at(start_row_, start_col_, o_.abbreviation);
    in_.entry_text = std::string(o_.abbreviation);
  }

  void type_character(int ch) {
    s_.print(std::string(1, char(ch)));
    in_.entry_text.push_back(char(ch));
    if (o_.auto_slash && count() == 2) s_.print("/");
    if (o_.blanks_behind_first > 0 && count() == 1) {
      s_.print(std::string(size_t(o_.blanks_behind_first), ' '));
      s_.move_cursor(start_row_, start_col_ + 1);
    }
  }

  Input& in_;
  Screen& s_;
  const CharClass cls_;
  const LineOptions& o_;
  const InputRules rules_;
  const int start_row_, start_col_;
};

}  // namespace

void Input::read_line(CharClass cls, const LineOptions& o) {
  lookup_requested = false;
  LineEntry entry(*this, cls, o);
  for (;;) {  // start and restart
    entry.start();
    LineEntry::Verdict verdict;
    do {
      verdict = entry.take(screen_->wait_key());
    } while (verdict == LineEntry::Verdict::go_on);
    if (verdict == LineEntry::Verdict::done) return;
  }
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
