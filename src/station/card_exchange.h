// The card authorization exchange with the outside card client: the batch file and the
// request file handed to it, the client run and waited for, and the decision taken from
// the tenth item of its response file. The three files lie in the station's own
// directory, so two stations never read each other's answers.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "foundation/error_trap.h"
#include "foundation/input.h"
#include "foundation/screen.h"
#include "foundation/shared_state.h"
#include "platform/programs.h"
#include "platform/record_file.h"

namespace till::station {

inline constexpr std::string_view kCardBatchFile = "CREDCARD.BAT";
inline constexpr std::string_view kCardRequestFile = "REQUEST.TXT";
inline constexpr std::string_view kCardResponseFile = "RESPONSE.TXT";
// Their numbers for the error line (each step records its file and tag before it runs).
inline constexpr int kCardBatchFileNumber = 16;
inline constexpr int kCardRequestFileNumber = 17;
inline constexpr int kCardResponseFileNumber = 18;

// Line 2 of the batch file: the client with its request option, and, for a card that was
// scanned, the client's second configuration ahead of it.
std::string card_client_command(bool scanned_card);
// The whole batch file: "@ECHO OFF", the client command, "EXIT", each ended by CR LF.
std::string card_batch_text(bool scanned_card);
// A command line split as the command shell splits it: the program name ends at the first
// blank or "/" (so "PAYLINK/T=X" gives "PAYLINK" and "/T=X"), the rest is split at blanks.
std::vector<std::string> split_command_line(std::string_view line);

// What the request file is built from. An account customer (customer record 2 or more)
// sends the street, zip and company name of the customer record; anyone else sends the
// name stored with the credited invoice and the cash fields.
struct CardRequest {
  std::string card_number;  // as entered or as on file; only its digits are sent
  std::string card_expiry;  // MMYY
  float amount = 0;         // already rounded to cents
  bool account_customer = false;
  std::string street_address;  // customer record, 28 as stored
  std::string state_zip;       // customer record, 13 as stored
  std::string company_name;    // customer record, 28 as stored
  std::string cash_name;       // the credited invoice's customer name, 20 as stored
};

// The amount in the shortest decimal form that gives back its single, without a leading
// blank, an exponent or a zero before the point: 125.4, 20, .75, -.5, 123456.78.
std::string card_amount_text(float amount);
// The one request line, without a line end: six fields for an account customer, nine
// (ending in two empty ones) for a cash customer.
std::string card_request_line(const CardRequest& request);

// The client's decision: a reply that begins with "AUTH", "RETURN", "APPROVED" or
// "ACCEPTED" (capitals exactly) approves; anything else declines.
bool reply_approves(std::string_view reply);

enum class CardOutcome { approved, declined };

// What the exchange works with. `work_dir` is the station's working directory, which is
// also the directory the client runs in.
struct CardExchangeSite {
  Screen& screen;
  Input& input;
  ErrorTrap& trap;
  FileSystem& fs;
  ProgramStarter& starter;
  SharedState& state;
  RecordFile& program_data;  // #PGM.DAT, for the card-activity mark
  std::string work_dir;
};

// Writes the two files, runs the client and waits for it, and reads the tenth item of
// its response into state.authorization_reply. The request file is created readable by
// its owner only and removed once the client is done with it; a response left from an
// earlier exchange is removed before the client runs, so it can never stand in for the
// answer to this one.
// No response file after the run: the trap sends the flow back to the payment-type
// entry (ContinueAt). Fewer than ten items: the error screen, and the station leaves.
void exchange_card_request(CardExchangeSite& site, const CardRequest& request,
                           bool scanned_card);

// The whole exchange: exchange_card_request, then judge_card_reply.
CardOutcome run_card_exchange(CardExchangeSite& site, const CardRequest& request,
                              bool scanned_card);

// A request left in `work_dir` by a station that stopped during its exchange (killed, the
// power cut) holds a card number, and nothing will remove it but this: called at a start
// of the station when the register names no exchange of a running station (stations that
// share one working folder share its exchange files). A request that cannot be removed
// is left for the next start.
void remove_left_card_request(FileSystem& fs, const std::string& work_dir);

// The judgement alone, on the reply held in the shared state. Approved: the response
// file is removed, the screen cleared and the card-activity mark written. Declined: the
// reply is shown with " Press Any Key ", a key is read and the screen cleared; the
// response file stays.
CardOutcome judge_card_reply(CardExchangeSite& site);

}  // namespace till::station
