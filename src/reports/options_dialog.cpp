// The report options dialog: the questions of the menu screen in their order, as a
// small state machine whose states are the question numbers. Each question says where
// Enter, the previous-entry key and Esc lead.
#include "reports/options_dialog.h"

#include <algorithm>

#include "basic/money.h"
#include "reports/customer_display.h"
#include "reports/leaving.h"
#include "reports/locations.h"
#include "reports/menu_screen.h"
#include "reports/name_lookup.h"
#include "reports/screen_rows.h"
#include "reports/selection.h"

namespace till::reports {

namespace {

// Collects the settings of a report, label or letter run by asking one question after another and
// writing the answers straight into ctx.options. Control passes through run(): it calls the method
// of the current question, which draws its prompt, reads a key or a line, and returns a Go naming
// the next one. The order matters, since later questions test earlier answers: labels, layout,
// letter mode and order decide which questions are skipped. A question that is skipped, or left by
// Esc, can still have changed options, so a restart does not bring back the old settings. The
// index for an alphabetic or zip run is opened on the way, at question 8.
constexpr std::string_view kEnterGlyph = "\x11\xC4\xD9";

// The last three values are not questions: run() turns them into a DialogEnd and returns.
enum class Q {
  q1, q1a, q1b, q1c, q1d, q2, q2a, q3, q4, q5, q6, q7, q8, q9, q10, q11, q12, q13, q14, q15,
  q16, q17, q18, done, restart, individual,
};

// Where a question leads; `back` when it was left with the previous-entry key (two
// questions are asked in letter mode only when the operator steps back to them).
struct Go {
  // A plain {Q::x} means moving forward, since back is then false. A question that passes control
  // on without asking must hand the flag over itself if the next one needs it, as q9() does.
  Q q;
  bool back = false;
};

class Dialog {
 public:
  explicit Dialog(RosterContext& ctx)
      : ctx_(ctx), s_(ctx.screen), in_(ctx.input), o_(ctx.options) {}

  // Letters start at question 8, and the earlier questions come up only by stepping back from
  // there. backed_ is set before the call, so a question sees how it was reached itself, not how
  // the one before it was.
  DialogEnd run() {
    Go go{o_.letter_mode ? Q::q8 : Q::q1};
    for (;;) {
      backed_ = go.back;
      switch (go.q) {
        case Q::q1: go = q1(); break;
        case Q::q1a: go = q1a(); break;
        case Q::q1b: go = q1b(); break;
        case Q::q1c: go = q1c(); break;
        case Q::q1d: go = q1d(); break;
        case Q::q2: go = q2(); break;
        case Q::q2a: go = q2a(); break;
        case Q::q3: go = q3(); break;
        case Q::q4: go = q4(); break;
        case Q::q5: go = q5(); break;
        case Q::q6: go = q6(); break;
        case Q::q7: go = q7(); break;
        case Q::q8: go = q8(); break;
        case Q::q9: go = q9(); break;
        case Q::q10: go = q10(); break;
        case Q::q11: go = q11(); break;
        case Q::q12: go = q12(); break;
        case Q::q13: go = q13(); break;
        case Q::q14: go = q14(); break;
        case Q::q15: go = q15(); break;
        case Q::q16: go = q16(); break;
        case Q::q17: go = q17(); break;
        case Q::q18: go = q18(); break;
        case Q::done: return DialogEnd::run;
        case Q::restart: return DialogEnd::restart;
        case Q::individual: return DialogEnd::individual_labels;
      }
    }
  }

 private:
  // esc() and prev() look at the last key read, so they must be tested right after a read and
  // before the next one replaces it.
  bool esc() const { return in_.last_key == keycode::kEsc; }
  bool prev() const { return in_.last_key == keycode::kExtended; }
  // The key of a single-key answer; Enter (an empty answer) as '\r'.
  char key() const { return in_.entry_text.empty() ? '\r' : in_.entry_text[0]; }
  // Stands for an empty answer, so that a switch can list Enter as a case beside the letters.
  static constexpr char kEnter = '\r';
  int next_record() const { return ctx_.header.next_record; }

  void code(int c) { s_.screen_function(c); }
  void text(int c, std::string_view t) {
    code(c);
    s_.print(t);
  }
  void show(int row, int col, std::string_view t) {
    code(7);
    show_default(s_, row, col, t);
  }

  // 1. Print labels. An answer changed by stepping back takes back what the earlier one
  // set, as every question does.
  Go q1() {
    // From column 20: question 1a, left with the previous-entry key, showed its default
    // at column 24.
    clear_row(s_, 5, 20);
    s_.at(5, 28, 6, "Print Labels ");
    text(7, "(Y/N) ");
    show(5, 25, "N");
    in_.read_key();
    if (prev()) return {Q::restart};
    if (esc()) {
      s_.move_cursor(23, 20);
      leave_roster(ctx_);
    }
    const char k = key();
    if (k == 'Y') {
      // Labels go to the printer without a question: question 17 ends the dialog for them, so
      // question 18 cannot change this.
      o_.labels = o_.to_printer = true;
      return {Q::q1a};
    }
    if (k == 'N' || k == kEnter) {
      o_.labels = o_.to_printer = false;
      return {Q::q2};
    }
    return {Q::q1};
  }

  // 1a. Individual labels or all.
  Go q1a() {
    clear_row(s_, 5, 20);
    s_.at(5, 26, 7, "I");
    text(6, "ndividual Labels or ");
    text(7, "A");
    text(6, "ll ");
    show(5, 24, "I");
    in_.read_key();
    if (prev()) return {Q::q1, true};
    if (esc()) return {Q::restart};
    const char k = key();
    if (k == 'I' || k == kEnter) return {Q::individual};
    clear_from(s_, 23);
    std::string_view message;
    switch (ctx_.config.default_label_type) {
      case 1: message = "Default Label 4 x 1 7/16 Avery #4014"; o_.label_gap = 4; break;
      case 2: message = "Default Label 3.5 x 15/16 Avery #4013"; o_.label_gap = 1; break;
      case 3: message = "Default Label 3.5 x 15/16 Laser"; o_.label_gap = 1; break;
      case 4: message = "Default Label 4 x 1 1/4 Laser"; o_.label_gap = 9; break;
      default: break;  // the gap of the previous label run
    }
    if (!message.empty()) s_.at(25, 22, 6, message);
    code(7);
    // Taken after the switch, so question 1b offers the gap of the configured label type. With no
    // known type, label_gap still holds the earlier value: a gap of 5 typed in 1b, followed by
    // stepping back to 1a, is offered as the new default.
    gap_default_ = o_.label_gap;
    const int type = ctx_.config.default_label_type;
    // Types 3 and 4 pass over the gap and tab column questions: the gap is the one set above, and
    // label_column keeps its earlier value.
    return {type == 3 || type == 4 ? Q::q1d : Q::q1b};
  }

  // 1b. Lines between labels.
  Go q1b() {
    clear_row(s_, 7, 20);
    s_.at(7, 22, 6, "Enter Number of Lines Between Labels ");
    code(7);
    s_.print_number(gap_default_);
    s_.cursor_left();
    s_.cursor_left();
    in_.line(CharClass::digits, 2);
    if (prev()) return {Q::q1a, true};
    if (esc()) return {Q::restart};
    // The text is tested, not the value, so a typed 0 is kept as a gap of no lines and only plain
    // Enter takes the default.
    o_.label_gap = in_.entry_text.empty() ? gap_default_ : static_cast<int>(in_.entry_value);
    return {Q::q1c};
  }

  // 1c. Tab column of the plain address block.
  Go q1c() {
    clear_row(s_, 7, 20);
    s_.at(7, 25, 6, "Enter Column Number for Tabbing ");
    show(7, 57, "1");
    in_.line(CharClass::digits, 2);
    if (prev()) return {Q::q1a, true};
    if (esc()) return {Q::restart};
    o_.label_column = in_.entry_text.empty() ? 1 : static_cast<int>(in_.entry_value);
    return {Q::q1d};
  }

  // 1d. Bill-to or ship-to labels.
  Go q1d() {
    code(7);
    clear_row(s_, 7, 20);
    s_.at(7, 28, 7, "B");
    text(6, "ill-To or ");
    text(7, "S");
    text(6, "hip-to Labels ");
    show(7, 25, "B");
    in_.read_key();
    if (prev()) return {Q::q1c, true};
    if (esc()) return {Q::restart};
    const char k = key();
    if (k == 'B' || k == kEnter) {
      o_.bill_to_labels = true;
      return {Q::q2};
    }
    if (k == 'S') {
      o_.bill_to_labels = false;
      return {Q::q2};
    }
    return {Q::q1d};
  }

  // 2. Print by state.
  Go q2() {
    clear_row(s_, 7, 20);
    s_.at(7, 28, 6, "Print By State ");
    text(7, "(Y/N)");
    show(7, 25, "N");
    in_.read_key();
    // Esc is tested first because in letter mode it leaves the roster, whereas elsewhere it only
    // starts the questions again.
    if (esc()) {
      if (o_.letter_mode) leave_roster(ctx_);
      return {Q::restart};
    }
    if (prev()) return {Q::restart};
    const char k = key();
    // The earlier state stays in options until question 2a replaces it or an N here clears it.
    if (k == 'Y') return {Q::q2a};
    if (k == 'N' || k == kEnter) {
      o_.state.clear();
      return {Q::q3};
    }
    return {Q::q2};
  }

  // 2a. The state.
  Go q2a() {
    clear_row(s_, 7);
    s_.at(7, 28, "Enter State (?\?) ");
    in_.line(CharClass::any_printable, 2, true);
    if (prev()) return {Q::q2, true};
    if (esc()) return {Q::restart};
    // The field takes two characters, so this refuses an empty or one-letter answer.
    // selection_text() names the state only when it has exactly two characters.
    if (in_.entry_text.size() < 2) return {Q::q2a};
    o_.state = in_.entry_text;
    return {Q::q3};
  }

  // 3. The known zip code again, when the operator stepped back past the zip order.
  Go q3() {
    // Without a zip order chosen in this pass, or for labels, there is nothing to ask again and
    // control falls through to question 4.
    if (o_.labels || !zip_chosen_) return {Q::q4};
    s_.at(11, 28, 6, "Enter ");
    text(7, "Known Zip-Code ");
    text(6, "or ");
    text(7, kEnterGlyph);
    text(6, " for ALL ");
    code(7);
    s_.move_cursor(11, 25);
    in_.line(CharClass::any_printable, 5, true);
    if (prev()) return {Q::q2a, true};
    if (esc()) return {Q::restart};
    o_.zip_prefix = in_.entry_text;
    if (o_.zip_prefix.empty()) clear_row(s_, 11);
    return {Q::q4};
  }

  // 4. Layout.
  Go q4() {
    // Labels have no layout of their own to choose. The value is set all the same, so that a
    // complete or deleted layout from an earlier run does not steer the later questions.
    if (o_.labels) {
      o_.layout = Layout::abbreviated;
      return {Q::q5};
    }
    if (o_.letter_mode) return {Q::q5};
    show(9, 25, "A");
    in_.read_key();
    if (prev()) return {Q::q2, true};
    if (esc()) return {Q::restart};
    switch (key()) {
      case 'A':
      case kEnter: o_.layout = Layout::abbreviated; return {Q::q5};
      case 'C': o_.layout = Layout::complete; return {Q::q5};
      case 'D':
        o_.layout = Layout::deleted;
        // The order is fixed here because question 8 returns at once for this layout and would
        // leave the order of an earlier run in place.
        o_.order = ScanOrder::numeric;
        return {Q::q5};
      default: return {Q::q4};
    }
  }

  // 5. Price level.
  Go q5() {
    code(7);
    s_.move_cursor(11, 25);
    in_.read_key();
    // For labels and letters question 4 does not ask but leads straight back here, so stepping
    // back must jump over it to question 2, or the operator could not get past this point.
    if (prev()) return {o_.letter_mode || o_.labels ? Q::q2 : Q::q4, true};
    if (esc()) return {Q::restart};
    const char k = key();
    if (k == kEnter) {
      // A blank stands for no level chosen; selection_text() then leaves the level out of the page
      // heading.
      o_.price_level = ' ';
      return {Q::q6};
    }
    if (k >= 'A' && k <= 'D') {
      o_.price_level = k;
      return {Q::q6};
    }
    return {Q::q5};
  }

  // 6. Minimum sales.
  Go q6() {
    // Cleared before the question, because an empty answer goes on to question 8 without passing
    // question 7, and a period from an earlier run would otherwise remain.
    o_.activity_period = Period::none;
    s_.at(12, 21, std::string(7, ' '));
    s_.at(12, 28, 6, "Minimum $YTD Sales to Report or ");
    text(7, kEnterGlyph);
    s_.move_cursor(12, 21);
    in_.line(CharClass::signed_figures, 6);
    if (prev()) return {Q::q5, true};
    if (esc()) return {Q::restart};
    // Enter and a typed 0 both give the value 0, so only the text tells them apart. A typed 0
    // brings up this notice and goes on to the period in question 7; Enter skips both.
    if (in_.entry_text == "0") {
      s_.at(12, 1, 6, "I Will Only Report");
      s_.at(13, 1, "Customers with No");
      s_.at(14, 1, "Activity");
      code(7);
    }
    o_.minimum_sales = in_.entry_value;
    o_.minimum_text = in_.entry_text;
    if (in_.entry_text.empty()) {
      o_.minimum_sales = 0;
      return {Q::q8};
    }
    s_.move_cursor(12, 20);
    s_.print_number(o_.minimum_sales);
    return {Q::q7};
  }

  // 7. The period the minimum applies to.
  Go q7() {
    o_.activity_period = Period::none;
    s_.at(12, 21, 7, "       T");
    text(6, "his Year, ");
    text(7, "L");
    text(6, "ast Year  or  ");
    text(7, "B");
    text(6, "oth         ");
    code(7);
    s_.move_cursor(12, 21);
    in_.read_key();
    if (prev()) return {Q::q6, true};
    if (esc()) return {Q::restart};
    switch (key()) {
      case 'T':
        o_.activity_period = Period::this_year;
        s_.cursor_left_erase();
        s_.at(12, 28, "This Year");
        return {Q::q8};
      case 'L':
        o_.activity_period = Period::last_year;
        s_.cursor_left_erase();
        s_.at(12, 39, "Last Year");
        return {Q::q8};
      case 'B':
      case kEnter:
        o_.activity_period = Period::both;
        s_.at(12, 28, "This Year & Last Year                ");
        return {Q::q8};
      default: return {Q::q7};
    }
  }

  // 8. Order, with the name range of the alphabetic order and the zip prefix.
  Go q8() {
    if (o_.layout == Layout::deleted) return {Q::q9};
    s_.at(12, 1, std::string(22, ' '));
    clear_row(s_, 13);
    s_.at(13, 28, 7, "N");
    text(6, "umerically,");
    text(7, " A");
    text(6, "lphabetically or");
    text(7, " Z");
    text(6, "ip");
    code(7);
    // Enter means number order for letters and alphabetic order for reports and labels; it is
    // turned into that letter below, so the tests that follow need no case of their own for it.
    const char fallback = o_.letter_mode ? 'N' : 'A';
    show(13, 25, std::string(1, fallback));
    in_.read_key();
    if (prev()) return {Q::q6, true};
    if (esc()) return {Q::restart};
    char k = key();
    if (k == kEnter) k = fallback;
    if (k == 'N') {
      o_.order = ScanOrder::numeric;
    } else if (k == 'A') {
      o_.order = ScanOrder::alphabetic;
    } else if (k == 'Z' || k == 'L') {
      o_.order = ScanOrder::zip;
    } else {
      return {Q::q8};
    }
    // The index of an earlier answer is closed before the new order's index is opened, which
    // matters when the operator comes back and picks another order. The name range is asked in
    // between, so backing out of it returns to the question with no index open. Number order needs
    // none.
    close_index(ctx_);
    if (o_.order == ScanOrder::alphabetic && !alpha_range()) return {Q::q8};
    if (o_.order != ScanOrder::numeric) open_index(ctx_, o_.order);
    ctx_.run.page = 1;
    if (o_.order == ScanOrder::zip) {
      // Remembered so that question 3 offers the zip code again if the operator steps back that
      // far.
      zip_chosen_ = true;
      s_.at(14, 28, 6, "Enter ");
      text(7, "Known Zip-Code ");
      text(6, "or ");
      text(7, kEnterGlyph);
      text(6, " for All ");
      code(7);
      s_.move_cursor(14, 22);
      in_.line(CharClass::any_printable, 5, true);
      if (prev() || esc()) return {Q::restart};
      o_.zip_prefix = in_.entry_text;
    }
    return {Q::q9};
  }

  // The name range of the alphabetic order; false: back to question 8.
  bool alpha_range() {
    clear_row(s_, 14);
    // The ENDING prompt is drawn first so that the cursor is left behind the STARTING prompt,
    // which is answered first.
    s_.at(14, 28, 6, "Enter  ENDING  Alpha Letters or ");
    text(7, "All ");
    s_.at(13, 20, std::string(50, ' '));
    s_.at(13, 28, 6, "Enter STARTING Alpha Letters or ");
    text(7, "All ");
    o_.alpha_from.clear();
    in_.line(CharClass::any_printable, 15);
    if (prev() || esc()) return false;
    // No starting letters means all names: alpha_from is left empty and the ending letters are not
    // asked, so alpha_to keeps whatever it held.
    if (in_.entry_text.empty()) return true;
    o_.alpha_from = in_.entry_text;
    s_.at(14, 28, 6, "Enter  ENDING  Alpha Letters or ");
    text(7, "All ");
    // Set before the read, so Enter leaves this upper end; typed letters replace it below.
    o_.alpha_to = "ZZZZZ";
    in_.line(CharClass::any_printable, 15);
    if (prev() || esc()) return false;
    if (!in_.entry_text.empty())
      o_.alpha_to = in_.entry_text;
    else
      s_.at(14, 64, "ZZZZZ");
    return true;
  }

  // 9. The customer-number prompts drawn again.
  Go q9() {
    code(7);
    clear_row(s_, 17);
    clear_row(s_, 18);
    draw_customer_range_prompts(ctx_);
    // Hands on how this step was reached. Stepping back from question 13 comes through here, and
    // in letter mode question 10 asks only if it still sees that.
    return {Q::q10, backed_};
  }

  // 10. Approaching the credit limit.
  Go q10() {
    // Going forward, letters skip the credit and sales code questions, and both options keep their
    // earlier values.
    if (o_.letter_mode && !backed_) return {Q::q12};
    show(15, 23, "N");
    in_.read_key();
    if (prev()) return {Q::q6, true};
    if (esc()) return {Q::restart};
    o_.credit_check = key() == 'Y';
    return {Q::q11};
  }

  // 11. Sales code.
  Go q11() {
    code(7);
    clear_from(s_, 22);
    s_.move_cursor(16, 21);
    in_.line(CharClass::any_printable, 3);
    if (prev()) return {Q::q10, true};
    if (esc()) return {Q::restart};
    if (in_.entry_text.empty())
      o_.sales_code.reset();
    else
      o_.sales_code = in_.entry_text;
    return {Q::q12};
  }

  // 12. Phone and e-mail in place of the address.
  Go q12() {
    // A range of customer numbers is asked for letters only in number order; in an index order
    // they go straight to the filter code.
    if (o_.letter_mode) return {o_.order == ScanOrder::numeric ? Q::q13 : Q::q15};
    if (o_.layout == Layout::deleted) {
      // The deleted layout shows phone and e-mail without asking.
      o_.phone_email = true;
      return {Q::q13};
    }
    o_.phone_email = false;
    s_.at(16, 25, 6, "Substitute Phone & Email for Address ");
    text(7, "(Y/N) N");
    s_.cursor_left();
    in_.read_key();
    if (prev()) return {Q::q11, true};
    if (esc()) return {Q::restart};
    o_.phone_email = key() == 'Y';
    return {Q::q13};
  }

  // 13. Starting customer number, or a name look-up.
  Go q13() {
    code(7);
    s_.at(17, 19, std::string(5, ' '));
    show(17, 19, "1001");
    in_.read_line(CharClass::any_printable,
                  LineOptions{.max_length = 5, .capitals = true, .name_lookup_keys = true});
    if (prev()) return {Q::q9, true};
    if (esc()) return {Q::restart};
    o_.start_entry = 0;
    double value = in_.entry_value;
    if (value > customer_number_of_record(next_record())) return {Q::q13};
    const bool looked_up = in_.lookup_requested;
    if (looked_up) {
      clear_from(s_, 20);
      s_.at(25, 10, 6, "Enter ");
      text(7, "KNOWN ");
      text(6, "Letters of BILL TO:");
      code(7);
      in_.line(CharClass::any_printable, 15, true);
      clear_row(s_, 25);
      if (prev() || esc()) return {Q::q13};
      const std::optional<LookedUp> found = name_lookup(ctx_, in_.entry_text);
      if (found) {
        value = customer_number_of_record(found->record);
        // In alphabetic order the run goes on from the customer found, in index order.
        if (o_.order == ScanOrder::alphabetic) o_.start_entry = found->entry;
      }
      clear_from(s_, 20);
    }
    // "-1E99" fits the field; a number below every customer is just "from the first".
    const int typed = static_cast<int>(round_half_even(std::max(value, -1e9)));
    o_.first_number = std::max(typed, kFirstCustomerNumber);
    o_.scan_first = typed;
    s_.move_cursor(17, 18);
    s_.print_number(o_.first_number);
    if (!looked_up) {
      const int record = record_of_customer_number(o_.first_number);
      CustomerRecord c;
      ctx_.step(file_no::customer, tag::customer_read);
      if (ctx_.trap.attempt(loc::range_customer, [&] { c = ctx_.customers->read(record); }) &&
          o_.first_number > kFirstCustomerNumber)
        customer_display(ctx_, c, record);
    }
    return {Q::q14};
  }

  // 14. Ending customer number.
  Go q14() {
    // The number belonging to the next free record, one past the last customer. It is the default
    // shown and the highest number accepted.
    const int end_of_file = customer_number_of_record(next_record());
    o_.last_number = end_of_file;
    s_.move_cursor(18, 18);
    code(7);
    s_.print_number(o_.last_number);
    s_.move_cursor(18, 19);
    in_.line(CharClass::digits, 5, true);
    if (prev()) return {Q::q13, true};
    if (esc()) return {Q::restart};
    const double value = in_.entry_value;
    if (value != 0)
      o_.last_number = static_cast<int>(round_half_even(value));
    else
      o_.last_number = o_.letter_mode ? o_.first_number : end_of_file;
    if (o_.last_number > end_of_file || o_.last_number < o_.first_number) return {Q::q14};
    o_.scan_last = value > 1000 ? static_cast<int>(round_half_even(value)) - 998 : next_record() - 1;
    s_.move_cursor(18, 18);
    s_.print_number(o_.last_number);
    return {Q::q15};
  }

  // 15. Filter code.
  Go q15() {
    // Cleared before the read, so leaving the question by Esc or the previous-entry key leaves no
    // filter behind.
    o_.filter_code.clear();
    code(7);
    s_.at(19, 59, std::string(15, ' '));
    s_.move_cursor(19, 59);
    in_.line(CharClass::any_printable, 15, true);
    if (prev()) return {Q::q11, true};
    if (esc()) return {Q::restart};
    o_.filter_code = in_.entry_text;
    return {Q::q16};
  }

  // 16. Last-sale year.
  Go q16() {
    o_.last_sale_year.clear();
    // Letters pass over the year unless the operator stepped back to it. The clearing above comes
    // first, so a year from an earlier run does not limit them.
    if (o_.letter_mode && !backed_) return {Q::q17};
    code(7);
    s_.at(20, 64, std::string(15, ' '));
    s_.move_cursor(20, 64);
    in_.line(CharClass::any_printable, 4, true);
    if (prev()) return {Q::q15, true};
    if (esc()) return {Q::restart};
    o_.last_sale_year = in_.entry_text;
    return {Q::q17};
  }

  // 17. E-mail only.
  Go q17() {
    s_.at(21, 25, 6, "Print Customers with eMail Address Only ");
    text(7, "(Y/N)");
    o_.email_only = false;
    s_.at(21, 71, "  ");
    s_.move_cursor(21, 71);
    in_.read_key();
    if (prev()) return {Q::q16, true};
    if (esc()) return {Q::restart};
    o_.email_only = key() == 'Y';
    return {o_.labels ? Q::done : Q::q18};
  }

  // 18. Printer or screen.
  Go q18() {
    // A complete report and letters are always printed, so the question is not put.
    if (o_.layout == Layout::complete || o_.letter_mode) {
      o_.to_printer = true;
      return {Q::done};
    }
    if (o_.labels) return {Q::done};
    code(7);
    clear_from(s_, 23);
    s_.at(23, 31, 7, "P");
    text(6, "rinter or ");
    text(7, "S");
    text(6, "creen ");
    show(23, 29, "S");
    in_.read_key();
    if (prev()) return {Q::q16, true};
    if (esc()) return {Q::restart};
    const char k = key();
    if (k == 'P') o_.to_printer = true;
    // Another key also ends the dialog and leaves to_printer false, as the N at question 1 set it,
    // so it means the screen.
    if (k == 'S' || k == kEnter) o_.to_printer = false;
    return {Q::done};
  }

  RosterContext& ctx_;
  Screen& s_;
  Input& in_;
  // Refers to ctx.options itself, not to a copy: an answer takes effect as soon as it is stored,
  // even if the dialog is then left by Esc.
  ReportOptions& o_;
  // Whether the current question was reached with the previous-entry key; run() sets it before
  // each question.
  bool backed_ = false;
  // Set by choosing the zip order and not taken back when another order is chosen later in the
  // same pass.
  bool zip_chosen_ = false;
  int gap_default_ = 0;
};

}  // namespace

// A fresh Dialog for each call: after a restart the caller calls again, and the questions begin
// from the first with their flags cleared.
DialogEnd options_dialog(RosterContext& ctx) { return Dialog(ctx).run(); }

}  // namespace till::reports
