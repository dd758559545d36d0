// The credit memo's payment screen: how the credit is paid out or charged (cash, check,
// a card, COD, cashier's check, pre-paid, NET or day terms), the card and its expiry, and
// the card authorization. It leaves its answers in the shared state for printing and
// posting.
#pragma once

#include <functional>
#include <string>

#include "foundation/customer.h"
#include "station/station_context.h"

namespace till::station {

// What outlives one pass of the screen within a run of the station.
struct PaymentSession {
  // Set once the operator says a card was scanned; it then stays set for the run, so
  // every later exchange of the run uses the client's second configuration.
  bool scanned_card = false;
  // Where the card exchange files are written and the client runs: the station's
  // working directory ("" is the current directory).
  std::string exchange_dir;
};

enum class PaymentExit {
  print,             // go on to printing and posting the credit memo
  abandon,           // the credit memo is given up: the caller restarts the station
  already_credited,  // another station credited the invoice before the card was charged
};

struct PaymentResult {
  PaymentExit exit = PaymentExit::abandon;
  // The credit rounded to cents: minus the credited invoice's total, so crediting an
  // ordinary sale gives a negative amount. Printing compares the card total with it.
  float credit_amount = 0;
  // The card client ran for this credit memo and approved: the money has moved, and
  // from then on the operator cannot leave the memo at a retry line (error_trap.h).
  bool card_charged = false;
  ErrorTrap::LeaveHold leave_hold;
};

// The credited invoice as the screen needs it.
struct CreditToTender {
  float total = 0;            // the credited invoice's stored total
  std::string customer_name;  // 20 characters as stored in the history
  // Money moves when the card client runs, so another station must not be able to
  // credit the same invoice from then on. Asked just before the client is run: true
  // when the invoice can still be credited, and then held so until this credit memo is
  // posted; false when it was credited meanwhile (the card is not charged). Unset:
  // always true.
  std::function<bool()> hold_for_card;
  // Lets that hold go when the card was not charged after all (declined, no answer).
  std::function<void()> release_hold;
};

// Runs the screen. `customer` is the customer record of the credit memo: for record 2
// and up the record the look-up locked and read (the card update writes it back under
// that lock); for a cash customer or the shared cash account what was last read from the
// customer file. On entry state.payment_type holds the credited invoice's payment type.
PaymentResult run_payment_screen(StationContext& ctx, PaymentSession& session,
                                 CustomerRecord& customer, const CreditToTender& credit);

}  // namespace till::station
