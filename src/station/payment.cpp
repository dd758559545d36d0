// The payment screen as a small state machine: each state is one step the operator can
// be sent back to, and each handler returns the state that follows, so that every "back
// to the previous entry" of the screen is one line here.
#include "station/payment.h"

#include <string_view>

#include "basic/fields.h"
#include "basic/money.h"
#include "basic/numtext.h"
#include "station/card_exchange.h"
#include "station/locations.h"

namespace till::station {

namespace {

constexpr char kLightShade = char(176);
constexpr char kUpArrow = char(24);

enum class Step {
  draw_screen,     // clear and draw the title rows
  payment_type,    // the payment-type prompt, judged into the shared state
  card_entry,      // clear the card area, then the card number or no card
  card_number,     // the card on file, then the card number field
  card_field,      // the card number field alone (a number too short is asked again)
  card_expiry,     // the expiry field
  card_update,     // write the card into the customer record
  cod_warning,     // a COD customer given NET terms
  credit_label,    // the refund label and the credit amount
  authorization,   // whether to run the card exchange
  confirmation,    // "Entry OK"
  cancel_question, // "CANCEL ORDER"
  print,
  abandon,
  already_credited,
};

// The terms field on row 9 from column 9: a letter of the payment menu answers at once,
// N starts "NET-" for the days to be typed, and the first key blanks the terms shown.
constexpr LineOptions kTermsField{.max_length = 7,
                                  .capitals = true,
                                  .first_key_answers = "ACDHMOV",
                                  .abbreviation_key = 'N',
                                  .abbreviation = "NET-",
                                  .abbreviation_blanks = 10,
                                  .blanks_behind_first = 12};
// The card's expiry, MM/YY.
constexpr LineOptions kExpiryField{.max_length = 4, .auto_slash = true};

bool starts(std::string_view s, std::string_view prefix) { return s.starts_with(prefix); }

std::string as_mm_yy(std::string_view mmyy) {
  const std::string e = pad(mmyy, 4);
  return e.substr(0, 2) + "/" + e.substr(2, 2);
}

class PaymentScreen {
 public:
  PaymentScreen(StationContext& ctx, PaymentSession& session, CustomerRecord& customer,
                const CreditToTender& credit)
      : ctx_(ctx), s_(ctx.screen), in_(ctx.input), st_(ctx.state), session_(session),
        customer_(customer), credit_(credit) {}

  PaymentResult run() {
    Step step = Step::draw_screen;
    for (;;) {
      switch (step) {
        case Step::draw_screen: step = draw_screen(); break;
        case Step::payment_type: step = payment_type(); break;
        case Step::card_entry: step = card_entry(); break;
        case Step::card_number: step = card_number(); break;
        case Step::card_field: step = card_field(); break;
        case Step::card_expiry: step = card_expiry(); break;
        case Step::card_update: step = card_update(); break;
        case Step::cod_warning: step = cod_warning(); break;
        case Step::credit_label: step = credit_label(); break;
        case Step::authorization: step = authorization(); break;
        case Step::confirmation: step = confirmation(); break;
        case Step::cancel_question: step = cancel_question(); break;
        case Step::print:
          return {PaymentExit::print, credit_amount_, card_hold_.held(), std::move(card_hold_)};
        case Step::abandon: return {PaymentExit::abandon, credit_amount_};
        case Step::already_credited: return {PaymentExit::already_credited, credit_amount_};
      }
    }
  }

 private:
  Step draw_screen() {
    s_.screen_function(1);
    s_.at(1, 3, 7, credit_.customer_name);
    s_.at(1, 35, 10, "Credit Memo");
    s_.at(1, 62, 6, ctx_.config.date_banner);
    s_.at(2, 1, 6, std::string(80, kLightShade));
    s_.at(25, 26, 6, "Enter an ");
    s_.screen_function(7);
    s_.print(std::string(1, kUpArrow));
    s_.screen_function(6);
    s_.print(" for Previous Entry     ");
    return Step::payment_type;
  }

  void draw_card_on_file() {
    s_.at(4, 2, 6, "Card:");
    s_.screen_function(7);
    s_.print(customer_.card_number);
    s_.at(5, 2, 6, " Exp:");
    s_.screen_function(7);
    s_.print(as_mm_yy(customer_.card_expiry));
  }

  // One menu choice: the text before the key letter, the key letter, the text after.
  void choice(int row, int col, std::string_view before, std::string_view key,
              std::string_view after) {
    s_.move_cursor(row, col);
    s_.screen_function(6);
    s_.print(before);
    s_.screen_function(7);
    s_.print(key);
    s_.screen_function(6);
    s_.print(after);
  }

  void draw_menu() {
    choice(5, 24, "", "C", "ash or Pre-Paid");
    choice(5, 50, "", "M", "aster Card");
    choice(6, 24, "C", "O", "D or COD Cashiers");
    choice(6, 50, "", "V", "isa Card");
    choice(7, 24, "", "NET", "-10, 20, 30 Etc)");
    choice(7, 50, "", "A", "merican Express");
    choice(8, 24, "C", "H", "eck");
    choice(8, 50, "", "D", "iscover Card");
  }

  Step payment_type() {
    st_.paid_at_sale = false;
    show_terms_field();
    in_.read_line(CharClass::any_printable, kTermsField);
    if (in_.last_key == keycode::kEsc || in_.last_key == keycode::kExtended) return Step::abandon;
    const std::string entry = in_.entry_text;

    // A cash customer has no account to carry COD or NET terms.
    if (st_.customer_record < 1 && (entry == "O" || starts(entry, "NET")))
      return Step::payment_type;

    const std::string check_number = entry == "H" ? ask_check_number() : std::string();
    const std::string word = word_of_entry(entry);
    if (!take_payment_word(word, check_number)) return Step::payment_type;
    word_ = word;

    s_.at(9, 9, std::string(16, ' '));
    s_.at(9, 9, st_.payment_type);

    // The word itself: the invoice's own "CASH-SALE " (as its 10-character field holds
    // it) taken by Enter is not this word.
    if (st_.customer_record < 1 && st_.refund_warning && word_ == "CASH-SALE")
      warn_of_refund_outside_accounts();
    return Step::card_entry;
  }

  // The menu of payments and the terms field with the terms the sale has so far.
  void show_terms_field() {
    s_.move_cursor(5, 1);
    s_.screen_function(2);
    if (starts(customer_.terms, "CARD")) draw_card_on_file();
    draw_menu();
    s_.move_cursor(9, 9);
    s_.screen_function(2);
    s_.at(9, 1, 6, "  Terms:");
    s_.at(9, 9, 7, st_.customer_record >= 1 ? st_.payment_type : std::string("CASH-SALE"));
    s_.move_cursor(9, 9);
  }

  std::string ask_check_number() {
    s_.at(9, 9, "CHECK  ");
    s_.screen_function(6);
    s_.print("Enter Check #:");
    s_.screen_function(7);
    in_.line(CharClass::any_printable, 15);
    std::string number = in_.entry_text;
    s_.at(9, 9, std::string(40, ' '));
    return number;
  }

  // The word the terms field's entry stands for: a letter of the menu, the typed terms,
  // or, for Enter alone, the sale's terms so far. A card's letter also chooses the card,
  // which is paid at the sale.
  std::string word_of_entry(const std::string& entry) {
    std::string word = entry;
    if (entry == "O") word = "COD";
    if (entry == "C") word = "CASH-SALE";
    if (entry == "H") word = "CHECK";
    if (entry.empty()) word = st_.payment_type;
    st_.card_type = std::string(card_type_of_key(entry));
    if (!st_.card_type.empty()) {
      word = st_.card_type;
      st_.paid_at_sale = true;
    }
    return word;
  }

  // The word rules, in their order: the sale's payment type and whether it is paid at
  // the sale. False for a word no rule takes. A card name that only comes from the
  // invoice's own payment type is not taken: the operator presses the card's letter.
  bool take_payment_word(const std::string& word, const std::string& check_number) {
    if (starts(word, "CASH-SALE")) {
      st_.payment_type = "CASH-SALE";
      st_.paid_at_sale = true;
    } else if (starts(word, "CHECK")) {
      st_.payment_type = "CHECK " + check_number;
      st_.paid_at_sale = true;
    } else if (starts(word, "PRE")) {
      st_.payment_type = "CASH-SALE";
      st_.paid_at_sale = true;
    } else if (!st_.card_type.empty()) {
      st_.payment_type = st_.card_type;
      st_.paid_at_sale = true;
    } else if (starts(word, "COD")) {
      st_.payment_type = "COD";
    } else if (starts(word, "CASHIERS")) {
      st_.payment_type = "CASHIERS";
    } else if (starts(word, "NET") || starts(word, "ON-ACC") || val(word) > 0) {
      st_.payment_type = word;
    } else {
      return false;
    }
    return true;
  }

  void warn_of_refund_outside_accounts() {
    s_.error_tone();
    s_.at(18, 8, 7, "<<< Warning! >>>");
    s_.screen_function(6);
    s_.print(", This Refund will NOT show-up in your A/R file.");
    s_.at(17, 12, "Typically, issue either Cash, Check or Credit-Card refund.");
    s_.screen_function(7);
  }

  Step card_entry() {
    s_.move_cursor(9, 33);
    s_.screen_function(2);
    return st_.card_type.empty() ? Step::cod_warning : Step::card_number;
  }

  Step card_number() {
    if (!customer_.card_number.empty() && uint8_t(customer_.card_number[0]) > ' ') {
      s_.at(9, 34, 7, customer_.card_number);
      s_.at(9, 59, 6, "Exp. Date:");
      s_.screen_function(7);
      s_.print(as_mm_yy(customer_.card_expiry));
    }
    return card_field();
  }

  Step card_field() {
    s_.at(9, 28, 6, "Card#:");
    s_.screen_function(7);
    in_.line(CharClass::any_printable, 21);
    if (in_.last_key == keycode::kEsc || in_.last_key == keycode::kExtended)
      return Step::draw_screen;
    const bool typed = !in_.entry_text.empty() || st_.customer_record <= 0;
    // The card on file keeps all its stored characters, so it always passes the length
    // test below.
    st_.card_number = typed ? in_.entry_text : customer_.card_number;
    // Asked again where it stands: what was typed stays on the screen until typed over.
    if (st_.card_number.size() < 12) return Step::card_field;

    if (typed && ctx_.config.card_reader_mode >= 2) {
      s_.at(11, 13, std::string(35, ' '));
      s_.at(11, 20, 6, "Did You Originally SCAN Credit-Card ");
      if (in_.yes_no(0, 7) == 'Y') session_.scanned_card = true;
    }
    return Step::card_expiry;
  }

  Step card_expiry() {
    s_.at(9, 28, 6, "Card#:");
    s_.screen_function(7);
    // Blank to the width of the field, so that a shorter number typed over the card on
    // file shows as what will be charged, without the old number's tail.
    s_.print(pad(st_.card_number, 21));
    s_.at(9, 59, 6, "Exp. Date:");
    s_.at(9, 69, 7, "__/__");
    s_.move_cursor(9, 69);
    in_.read_line(CharClass::digits, kExpiryField);
    if (in_.last_key == keycode::kEsc || in_.last_key == keycode::kExtended)
      return Step::card_entry;
    std::string expiry = in_.entry_text;
    if (expiry.empty() && st_.customer_record > 0) {
      expiry = customer_.card_expiry;
      s_.at(9, 69, 7, as_mm_yy(expiry));
    }
    if (expiry.size() < 4) return Step::card_expiry;
    st_.card_expiry = expiry;
    return Step::card_update;
  }

  Step card_update() {
    if (st_.customer_record < 1) return Step::cod_warning;
    s_.at(14, 15, 4, "Update Customer File with This Card_Number ");
    const char answer = in_.yes_no('N', 5);
    s_.at(14, 15, std::string(50, ' '));
    if (answer != 'Y') return Step::cod_warning;
    customer_.card_number = pad(st_.card_number, 19);
    customer_.card_expiry = pad(st_.card_expiry, 4);
    // The shared cash account (record 1) is the file's header: only the values in memory
    // change.
    if (st_.customer_record > 1) {
      ctx_.step(file_no::customer, tag::card_update);
      ctx_.trap.attempt(loc::card_update,
                        [&] { ctx_.files.customers->write(st_.customer_record, customer_); });
    }
    return Step::cod_warning;
  }

  Step cod_warning() {
    if (starts(customer_.terms, "COD") && starts(word_, "NET")) {
      s_.error_tone();
      s_.at(12, 24, 7, "<<< Warning! >>> ");
      s_.screen_function(6);
      s_.print("Customer Terms:");
      s_.screen_function(7);
      s_.print("COD");
    }
    return Step::credit_label;
  }

  Step credit_label() {
    if (credit_.total < 0 || st_.credit_invoice) {
      st_.credit_label = "<CREDIT-MEMO>";
      const std::string& pt = st_.payment_type;
      if (starts(pt, "CHECK") || pt == "CASH-SALE") {
        st_.paid_at_sale = true;
        st_.credit_label = "<CASH-REFUND>";
        s_.at(11, 32, 10, "<ISSUE REFUND>");
        s_.screen_function(7);
      }
      if (starts(pt, "MAS") || starts(pt, "VIS") || starts(pt, "DIS") || starts(pt, "AME")) {
        st_.paid_at_sale = true;
        st_.credit_label = "<" + pt.substr(0, 4) + "-CREDIT>";
      }
    }
    credit_amount_ = round_cents(-credit_.total);
    if (credit_amount_ != 0 && ctx_.config.card_authorization && !st_.card_type.empty())
      return Step::authorization;
    return Step::confirmation;
  }

  Step authorization() {
    s_.move_cursor(11, 1);
    s_.screen_function(2);
    if (credit_amount_ > 0)
      s_.at(14, 19, 6, "Shall I Get Credit-Card Authorization ");
    else
      s_.at(14, 20, 6, "Shall I Apply Credit to Credit-Card ");
    const char answer = in_.yes_no('Y', 7);
    if (answer == 0) return Step::draw_screen;
    if (answer == 'N') return Step::confirmation;

    CardExchangeSite site{s_,          in_,       ctx_.trap,
                          ctx_.fs,     ctx_.starter, st_,
                          ctx_.files[file_no::program_data], session_.exchange_dir};
    // Any other key judges the reply the shared state still holds; no money moves.
    if (answer != 'Y')
      return judge_card_reply(site) == CardOutcome::approved ? Step::print : Step::payment_type;

    if (credit_.hold_for_card && !credit_.hold_for_card()) return Step::already_credited;
    try {
      exchange_card_request(site, card_request(), session_.scanned_card);
    } catch (const ContinueAt& at) {
      if (at.point != ContinuePoint::payment_type_entry) throw;
      release_hold();
      return Step::payment_type;
    }
    // Let other stations go on before the decline waits for its key. An approval is the
    // refund made: from here on the credit memo must reach the files.
    if (reply_approves(st_.authorization_reply)) {
      card_hold_ = ErrorTrap::LeaveHold(ctx_.trap);
    } else {
      release_hold();
    }
    return judge_card_reply(site) == CardOutcome::approved ? Step::print : Step::payment_type;
  }

  void release_hold() {
    if (credit_.release_hold) credit_.release_hold();
  }

  CardRequest card_request() const {
    CardRequest r;
    r.card_number = st_.card_number;
    r.card_expiry = st_.card_expiry;
    r.amount = credit_amount_;
    r.account_customer = st_.customer_record >= 2;
    r.street_address = customer_.street_address;
    r.state_zip = customer_.state_zip;
    r.company_name = customer_.company_name;
    r.cash_name = credit_.customer_name;
    return r;
  }

  Step confirmation() {
    s_.move_cursor(14, 1);
    s_.screen_function(2);
    s_.at(14, 32, 6, "Entry OK ");
    const char answer = in_.yes_no('Y', 7);
    s_.move_cursor(14, 20);
    s_.screen_function(2);
    if (in_.last_key == keycode::kExtended) return Step::payment_type;
    if (in_.last_key == keycode::kEsc) return Step::draw_screen;
    return answer == 'Y' ? Step::print : Step::cancel_question;
  }

  Step cancel_question() {
    s_.at(14, 27, 10, "<<< CANCEL ORDER (Y/N) >>> Y");
    s_.cursor_left();
    in_.read_key();
    s_.screen_function(7);
    if (in_.last_key == keycode::kEsc) return Step::draw_screen;
    if (in_.last_key == keycode::kExtended) return Step::credit_label;
    // A key without a character takes the default "Y", as every Y/N question does.
    if (in_.entry_text.empty() || in_.entry_text == "Y") return Step::abandon;
    return Step::credit_label;
  }

  StationContext& ctx_;
  Screen& s_;
  Input& in_;
  SharedState& st_;
  PaymentSession& session_;
  CustomerRecord& customer_;
  const CreditToTender& credit_;
  std::string word_;  // the accepted payment word of this pass
  float credit_amount_ = 0;
  ErrorTrap::LeaveHold card_hold_;  // held once a card client approved: the money moved
};

}  // namespace

PaymentResult run_payment_screen(StationContext& ctx, PaymentSession& session,
                                 CustomerRecord& customer, const CreditToTender& credit) {
  return PaymentScreen(ctx, session, customer, credit).run();
}

}  // namespace till::station
