// The credit memo's payment screen driven by keys: what each payment key leaves in the
// shared state, the card fields, the customer's card update, the warnings, the credit
// label and the questions that follow.
#include "station/payment.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/script_console.h"
#include "support/fake_console.h"

namespace till::station {
namespace {

using till::testing::FakeConsole;
using till::testing::row_text;

// Keeps the screen of every wait for a key.
class RecordingConsole : public FakeConsole {
 public:
  Key wait_key() override {
    screens.push_back(last);
    return FakeConsole::wait_key();
  }
  // The last screen that shows `text` on `row` from `col`.
  const ScreenImage* shown(int row, int col, const std::string& text) const {
    for (auto it = screens.rbegin(); it != screens.rend(); ++it)
      if (row_text(*it, row, col, col + int(text.size()) - 1) == text) return &*it;
    return nullptr;
  }
  std::vector<ScreenImage> screens;
};

class PaymentTest : public ::testing::Test {
 protected:
  PaymentTest()
      : dir(std::filesystem::temp_directory_path() /
            ("payment-" + std::to_string(::getpid()) + "-" + std::to_string(counter++))),
        fs(make_posix_file_system()),
        clock(DateTime{2025, 3, 14, 10, 30, 0}),
        ctx(console, *fs, clock, starter, *printers, make_dir(dir), SharedState{}, "") {
    ctx.files.open(file_no::program_data, *fs, ctx.data_path("#PGM.DAT"), 128);
    ctx.files.open(file_no::customer, *fs, ctx.data_path("I-CUST.DAT"), 512);
    ctx.config.date_banner = "March 14, 2025    ";
    session.exchange_dir = dir.string();
    customer.company_name = pad("ACME SUPPLY", 28);
    customer.terms = pad("NET-30", 8);
    customer.card_number = std::string(19, ' ');
    customer.card_expiry = "    ";
    credit.total = 125.4f;
    credit.customer_name = pad("ACME SUPPLY", 20);
  }
  ~PaymentTest() override { std::filesystem::remove_all(dir); }

  static std::string make_dir(const std::filesystem::path& p) {
    std::filesystem::create_directories(p);
    return p.string();
  }

  PaymentResult run(const std::string& script) {
    for (const ScriptKey& k : parse_key_script(script)) console.keys.push_back(k.key);
    return run_payment_screen(ctx, session, customer, credit);
  }

  std::array<uint8_t, 512> stored_customer(int record) {
    std::array<uint8_t, 512> rec{};
    ctx.files[file_no::customer].read(record, rec);
    return rec;
  }

  static inline int counter = 0;
  std::filesystem::path dir;
  std::unique_ptr<FileSystem> fs;
  FixedClock clock;
  FakeProgramStarter starter;
  std::unique_ptr<Printers> printers = make_environment_printers(std::chrono::seconds(5));
  RecordingConsole console;
  StationContext ctx;
  PaymentSession session;
  CustomerRecord customer;
  CreditToTender credit;
};

struct KeyCase {
  const char* name;
  int customer_record;
  const char* invoice_payment;  // the credited invoice's payment type
  const char* keys;             // payment entry and whatever follows to leave
  PaymentExit exit;
  const char* payment_type;
  bool paid;
  const char* card_type;
};

// Each entry ends by "Entry OK" taken with Enter, or, when the prompt comes back, by Esc
// at the prompt (which abandons the credit memo).
const KeyCase kKeyCases[] = {
    {"small_c", 5, "NET-30", "c{Enter}", PaymentExit::print, "CASH-SALE", true, ""},
    {"net_account", 5, "COD", "N30{Enter}{Enter}", PaymentExit::print, "NET-30", false, ""},
    {"net_cash", 0, "CASH-SALE", "N30{Enter}{Esc}", PaymentExit::abandon, "CASH-SALE", false, ""},
    {"cod_cash", 0, "CASH-SALE", "O{Esc}", PaymentExit::abandon, "CASH-SALE", false, ""},
    {"cod_account", 5, "NET-30", "O{Enter}", PaymentExit::print, "COD", false, ""},
    {"prepaid", 5, "NET-30", "PREPAID{Enter}{Enter}", PaymentExit::print, "CASH-SALE", true, ""},
    {"days", 5, "NET-30", "45{Enter}{Enter}", PaymentExit::print, "45", false, ""},
    {"zero", 5, "NET-30", "0{Enter}{Esc}", PaymentExit::abandon, "NET-30", false, ""},
    {"unknown_word", 5, "NET-30", "XYZ{Enter}{Esc}", PaymentExit::abandon, "NET-30", false, ""},
    // "C" is the cash key, so a cashier's check only comes from the invoice itself.
    {"enter_on_cashiers", 5, "CASHIERS", "{Enter}{Enter}", PaymentExit::print, "CASHIERS", false,
     ""},
    {"check_number", 5, "NET-30", "H1234{Enter}{Enter}", PaymentExit::print, "CHECK 1234", true,
     ""},
    // The old check number is not carried over.
    {"enter_on_check", 5, "CHECK 1234", "{Enter}{Enter}", PaymentExit::print, "CHECK ", true, ""},
    // A card name is not taken from the invoice: the card's letter has to be pressed.
    {"enter_on_card", 5, "VISA-CARD", "{Enter}{Esc}", PaymentExit::abandon, "VISA-CARD", false, ""},
    {"enter_on_account", 5, "ON-ACCOUNT", "{Enter}{Enter}", PaymentExit::print, "ON-ACCOUNT",
     false, ""},
    {"up_arrow_abandons", 5, "NET-30", "{Up}", PaymentExit::abandon, "NET-30", false, ""},
};

class PaymentKeys : public PaymentTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(PaymentKeys, LeaveThePaymentInTheSharedState) {
  const KeyCase& c = GetParam();
  ctx.state.customer_record = c.customer_record;
  ctx.state.payment_type = c.invoice_payment;
  ctx.state.card_type = "STALE";
  const PaymentResult r = run(c.keys);
  EXPECT_EQ(r.exit, c.exit);
  EXPECT_EQ(ctx.state.payment_type, c.payment_type);
  EXPECT_EQ(ctx.state.paid_at_sale, c.paid);
  if (c.exit == PaymentExit::print) {
    EXPECT_EQ(ctx.state.card_type, c.card_type);
  }
  EXPECT_TRUE(console.keys.empty()) << "keys left over";
}

INSTANTIATE_TEST_SUITE_P(Table, PaymentKeys, ::testing::ValuesIn(kKeyCases),
                         [](const ::testing::TestParamInfo<KeyCase>& p) {
                           return std::string(p.param.name);
                         });

TEST_F(PaymentTest, ScreenAndShownValue) {
  ctx.state.customer_record = 0;
  ctx.state.payment_type = "NET-30";
  run("{Esc}");
  const ScreenImage& s = console.screens.at(0);
  EXPECT_EQ(row_text(s, 1, 3, 22), "ACME SUPPLY         ");
  EXPECT_EQ(row_text(s, 1, 35, 45), "Credit Memo");
  EXPECT_EQ(s.at(1, 35).fg, ctx.screen.colour_settings().secondary + 16);
  EXPECT_EQ(row_text(s, 1, 62, 79), "March 14, 2025    ");
  EXPECT_EQ(row_text(s, 2), std::string(80, char(176)));
  EXPECT_EQ(row_text(s, 25, 26, 59), "Enter an \x18 for Previous Entry     ");
  EXPECT_EQ(row_text(s, 5, 24, 39), "Cash or Pre-Paid");
  EXPECT_EQ(row_text(s, 6, 24, 42), "COD or COD Cashiers");
  EXPECT_EQ(row_text(s, 7, 24, 42), "NET-10, 20, 30 Etc)");
  EXPECT_EQ(row_text(s, 8, 50, 62), "Discover Card");
  // A cash customer is shown CASH-SALE whatever the invoice had.
  EXPECT_EQ(row_text(s, 9, 1, 17), "  Terms:CASH-SALE");
  EXPECT_EQ(s.cursor_row, 9);
  EXPECT_EQ(s.cursor_col, 9);
}

TEST_F(PaymentTest, CardNumberOfElevenCharactersIsAskedAgain) {
  ctx.state.customer_record = 5;
  run("V4111-111-11{Enter}4111 1111 11{Enter}0125{Enter}N{Enter}");
  EXPECT_EQ(ctx.state.card_type, "VISA-CARD");
  EXPECT_EQ(ctx.state.payment_type, "VISA-CARD");
  EXPECT_TRUE(ctx.state.paid_at_sale);
  EXPECT_EQ(ctx.state.card_number, "4111 1111 11");
  EXPECT_EQ(ctx.state.card_expiry, "0125");
  EXPECT_TRUE(console.keys.empty());
  // The expiry field shows the slash after the month.
  EXPECT_NE(console.shown(9, 69, "01/25"), nullptr);
}

TEST_F(PaymentTest, ShortCardNumberIsAskedAgainWhereItStands) {
  ctx.state.customer_record = 5;
  customer.card_number = pad("5555555555554444", 19);
  customer.card_expiry = "0327";
  run("V123{Enter}{Enter}{Enter}N{Enter}");
  // "123" typed over the card on file at column 34 and refused: the field is asked again
  // with the rest of the card still behind it, not the card on file drawn anew.
  // Screens are kept at each key: V, 1, 2, 3, Enter, then the field's first key.
  ASSERT_GE(console.screens.size(), 6u);
  EXPECT_EQ(row_text(console.screens[5], 9, 28, 49), "Card#:1235555555554444");
  EXPECT_EQ(console.screens[5].cursor_col, 34);
  EXPECT_EQ(ctx.state.card_number, pad("5555555555554444", 19));
  EXPECT_TRUE(console.keys.empty());
}

TEST_F(PaymentTest, AShorterNumberTypedOverTheCardOnFileShowsAlone) {
  ctx.state.customer_record = 5;
  customer.card_number = "4111111111111111004";
  customer.card_expiry = "0327";
  run("V5555555555554444{Enter}{Enter}N{Enter}");
  EXPECT_EQ(ctx.state.card_number, "5555555555554444");
  EXPECT_NE(console.shown(9, 28, "Card#:5555555555554444     "), nullptr);
  EXPECT_NE(console.shown(9, 59, "Exp. Date:"), nullptr);
}

TEST_F(PaymentTest, CardAndExpiryOnFile) {
  ctx.state.customer_record = 5;
  customer.terms = pad("CARD", 8);
  customer.card_number = pad("5555555555554444", 19);
  customer.card_expiry = "0327";
  run("M{Enter}{Enter}N{Enter}");
  EXPECT_EQ(ctx.state.card_number, pad("5555555555554444", 19));
  EXPECT_EQ(ctx.state.card_expiry, "0327");
  EXPECT_EQ(ctx.state.card_type, "MASTER-CARD");
  const ScreenImage& first = console.screens.at(0);
  EXPECT_EQ(row_text(first, 4, 2, 22), "Card:5555555555554444");
  EXPECT_EQ(row_text(first, 5, 2, 11), " Exp:03/27");
  EXPECT_NE(console.shown(9, 34, "5555555555554444"), nullptr);
  EXPECT_NE(console.shown(9, 59, "Exp. Date:03/27"), nullptr);
}

TEST_F(PaymentTest, CardUpdateWritesTheAccountCustomer) {
  ctx.state.customer_record = 5;
  run("V4111111111111111{Enter}0125{Enter}Y{Enter}");
  EXPECT_EQ(customer.card_number, pad("4111111111111111", 19));
  EXPECT_EQ(customer.card_expiry, "0125");
  const auto rec = stored_customer(5);
  EXPECT_EQ(std::string(rec.begin() + 387, rec.begin() + 410), pad("4111111111111111", 19) + "0125");
  EXPECT_EQ(std::string(rec.begin(), rec.begin() + 11), "ACME SUPPLY");
  EXPECT_NE(console.shown(14, 15, "Update Customer File with This Card_Number (Y/N) N"), nullptr);
}

TEST_F(PaymentTest, CardUpdateOfTheSharedCashAccountWritesNothing) {
  ctx.state.customer_record = 1;
  run("V4111111111111111{Enter}0125{Enter}Y{Enter}");
  EXPECT_EQ(customer.card_number, pad("4111111111111111", 19));
  const auto rec = stored_customer(1);
  EXPECT_EQ(rec, (std::array<uint8_t, 512>{}));
}

TEST_F(PaymentTest, CashCustomerIsNotAskedToUpdate) {
  ctx.state.customer_record = 0;
  run("V4111111111111111{Enter}0125{Enter}{Enter}");
  EXPECT_EQ(console.shown(14, 15, "Update"), nullptr);
  EXPECT_TRUE(console.keys.empty());
}

TEST_F(PaymentTest, ScannedCardQuestionSetsTheSwitchForTheRun) {
  ctx.config.card_reader_mode = 2;
  ctx.state.customer_record = 0;
  run("V4111111111111111{Enter}Y0125{Enter}{Enter}");
  EXPECT_TRUE(session.scanned_card);
  EXPECT_NE(console.shown(11, 20, "Did You Originally SCAN Credit-Card (Y/N) "), nullptr);
  // A later answer other than Y leaves it set.
  run("V4111111111111111{Enter}N0125{Enter}{Enter}");
  EXPECT_TRUE(session.scanned_card);
}

TEST_F(PaymentTest, AuthorizationQuestionFollowsTheSignOfTheCredit) {
  ctx.config.card_authorization = true;
  ctx.state.customer_record = 0;
  // Crediting an ordinary sale of 125.40: a credit of -125.4 to the card.
  PaymentResult r = run("V4111111111111111{Enter}0125{Enter}N{Enter}");
  EXPECT_EQ(r.exit, PaymentExit::print);
  EXPECT_FLOAT_EQ(r.credit_amount, -125.4f);
  EXPECT_NE(console.shown(14, 20, "Shall I Apply Credit to Credit-Card (Y/N) Y"), nullptr);

  // Crediting a credit: the card is charged.
  console.screens.clear();
  credit.total = -19.9f;
  r = run("V4111111111111111{Enter}0125{Enter}N{Enter}");
  EXPECT_FLOAT_EQ(r.credit_amount, 19.9f);
  EXPECT_NE(console.shown(14, 19, "Shall I Get Credit-Card Authorization (Y/N) Y"), nullptr);

  // Nothing to credit: never asked.
  console.screens.clear();
  credit.total = 0;
  r = run("V4111111111111111{Enter}0125{Enter}{Enter}");
  EXPECT_EQ(r.exit, PaymentExit::print);
  EXPECT_EQ(console.shown(14, 19, "Shall"), nullptr);
  EXPECT_EQ(console.shown(14, 20, "Shall"), nullptr);
  EXPECT_TRUE(console.keys.empty());
}

TEST_F(PaymentTest, CashCreditWithAuthorizationOnIsOnlyConfirmed) {
  ctx.config.card_authorization = true;
  ctx.state.customer_record = 5;
  run("C{Enter}");
  EXPECT_NE(console.shown(14, 32, "Entry OK (Y/N) Y"), nullptr);
  EXPECT_TRUE(console.keys.empty());
}

TEST_F(PaymentTest, AuthorizationWithoutAnAnswerGoesBackToThePaymentType) {
  ctx.config.card_authorization = true;
  ctx.state.customer_record = 0;
  // The client writes no response: back at the payment type, where Esc leaves.
  const PaymentResult r = run("V4111111111111111{Enter}0125{Enter}{Enter}{Esc}");
  EXPECT_EQ(r.exit, PaymentExit::abandon);
  ASSERT_EQ(starter.runs.size(), 1u);
  EXPECT_EQ(starter.runs[0], (std::vector<std::string>{"PAYLINK", "/T=REQUEST.TXT"}));
  EXPECT_TRUE(console.keys.empty());
}

TEST_F(PaymentTest, TheCardIsChargedOnlyUnderTheHold) {
  ctx.config.card_authorization = true;
  ctx.state.customer_record = 0;
  int holds = 0, releases = 0;
  bool creditable = false;
  credit.hold_for_card = [&] {
    ++holds;
    return creditable;
  };
  credit.release_hold = [&] { ++releases; };
  // Credited by another station meanwhile: the client is never run.
  PaymentResult r = run("V4111111111111111{Enter}0125{Enter}{Enter}");
  EXPECT_EQ(r.exit, PaymentExit::already_credited);
  EXPECT_EQ(holds, 1);
  EXPECT_TRUE(starter.runs.empty());
  // Held, but the client gave no answer: the hold is let go, back at the payment type.
  creditable = true;
  r = run("V4111111111111111{Enter}0125{Enter}{Enter}{Esc}");
  EXPECT_EQ(r.exit, PaymentExit::abandon);
  EXPECT_EQ(starter.runs.size(), 1u);
  EXPECT_EQ(holds, 2);
  EXPECT_EQ(releases, 1);
  // Another key at the question judges the held reply and takes no hold.
  ctx.state.authorization_reply = "APPROVED 000111";
  r = run("V4111111111111111{Enter}0125{Enter}X");
  EXPECT_EQ(r.exit, PaymentExit::print);
  EXPECT_EQ(holds, 2);
  EXPECT_TRUE(console.keys.empty());
}

TEST_F(PaymentTest, AnotherKeyJudgesTheReplyAlreadyHeld) {
  ctx.config.card_authorization = true;
  ctx.state.customer_record = 0;
  ctx.state.authorization_reply = "APPROVED 000111";
  const PaymentResult r = run("V4111111111111111{Enter}0125{Enter}X");
  EXPECT_EQ(r.exit, PaymentExit::print);
  EXPECT_TRUE(starter.runs.empty());
}

TEST_F(PaymentTest, ConfirmationAndCancelQuestion) {
  ctx.state.customer_record = 5;
  // "X" at Entry OK asks whether to cancel; "N" there asks Entry OK again.
  PaymentResult r = run("C" "X" "N" "{Enter}");
  EXPECT_EQ(r.exit, PaymentExit::print);
  EXPECT_NE(console.shown(14, 27, "<<< CANCEL ORDER (Y/N) >>> Y"), nullptr);
  // Enter at the cancel question gives the credit memo up.
  r = run("CX{Enter}");
  EXPECT_EQ(r.exit, PaymentExit::abandon);
  // The up arrow at Entry OK goes back to the payment type; Esc redraws from the start.
  console.screens.clear();
  r = run("C{Up}O{Esc}O{Enter}");
  EXPECT_EQ(r.exit, PaymentExit::print);
  EXPECT_EQ(ctx.state.payment_type, "COD");
  EXPECT_TRUE(console.keys.empty());
}

TEST_F(PaymentTest, CreditLabelOfACreditedCredit) {
  ctx.state.customer_record = 5;
  credit.total = -20;
  struct {
    const char* keys;
    const char* label;
    bool paid;
  } cases[] = {
      {"C{Enter}", "<CASH-REFUND>", true},
      {"H77{Enter}{Enter}", "<CASH-REFUND>", true},
      {"V4111111111111111{Enter}0125{Enter}N{Enter}", "<VISA-CREDIT>", true},
      {"A4111111111111111{Enter}0125{Enter}N{Enter}", "<AMER-CREDIT>", true},
      {"O{Enter}", "<CREDIT-MEMO>", false},
  };
  for (const auto& c : cases) {
    ctx.state.credit_label = "";
    run(c.keys);
    EXPECT_EQ(ctx.state.credit_label, c.label) << c.keys;
    EXPECT_EQ(ctx.state.paid_at_sale, c.paid) << c.keys;
  }
  console.screens.clear();
  run("C{Enter}");
  const ScreenImage* s = console.shown(11, 32, "<ISSUE REFUND>");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->at(11, 32).fg, ctx.screen.colour_settings().secondary + 16);
}

TEST_F(PaymentTest, CreditingAnOrdinarySaleKeepsTheLabel) {
  ctx.state.customer_record = 5;
  ctx.state.credit_label = "<KEPT>";
  run("C{Enter}");
  EXPECT_EQ(ctx.state.credit_label, "<KEPT>");
}

TEST_F(PaymentTest, Warnings) {
  ctx.state.customer_record = 0;
  ctx.state.refund_warning = true;
  run("C{Enter}");
  const ScreenImage* s = console.shown(18, 8, "<<< Warning! >>>, This Refund will NOT show-up in your A/R file.");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(row_text(*s, 17, 12, 69), "Typically, issue either Cash, Check or Credit-Card refund.");
  EXPECT_EQ(console.tones, 1);

  // Enter takes the invoice's own "CASH-SALE " as its 10-character field holds it:
  // paid in cash, but that is not the word the warning is given for.
  console.screens.clear();
  console.tones = 0;
  ctx.state.payment_type = "CASH-SALE ";
  run("{Enter}{Enter}");
  EXPECT_EQ(ctx.state.payment_type, "CASH-SALE");
  EXPECT_EQ(console.shown(18, 8, "<<< Warning! >>>"), nullptr);
  EXPECT_EQ(console.tones, 0);

  ctx.state.customer_record = 5;
  ctx.state.refund_warning = false;
  customer.terms = pad("COD", 8);
  console.tones = 0;
  run("N10{Enter}{Enter}");
  EXPECT_NE(console.shown(12, 24, "<<< Warning! >>> Customer Terms:COD"), nullptr);
  EXPECT_EQ(console.tones, 1);
  EXPECT_EQ(ctx.state.payment_type, "NET-10");
}

}  // namespace
}  // namespace till::station
