// The card exchange. The client is started directly with the arguments of the batch
// file's second line (there is no command shell to run the batch file on this system);
// the batch file is still written, so that the exchange can be rerun by hand.
#include "station/card_exchange.h"

#include <charconv>

#include "basic/fields.h"
#include "basic/item_reader.h"
#include "basic/numtext.h"
#include "foundation/config.h"
#include "platform/error.h"
#include "station/locations.h"

namespace till::station {

namespace {

constexpr int kProgramDataFile = 1;
constexpr int kReplyItem = 10;

std::string digits_only(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c >= '0' && c <= '9') out.push_back(c);
  return out;
}

// The request holds the card number: it must not outlive the client's run, whatever way
// the exchange ends (an answer, no answer, an error screen).
class RequestRemover {
 public:
  RequestRemover(FileSystem& fs, std::string path) : fs_(fs), path_(std::move(path)) {}
  RequestRemover(const RequestRemover&) = delete;
  RequestRemover& operator=(const RequestRemover&) = delete;
  ~RequestRemover() {
    try {
      fs_.remove_file(path_);
    } catch (...) {
    }
  }

 private:
  FileSystem& fs_;
  std::string path_;
};

// The client is a program of its own with its own output and prompts: it gets the
// terminal as a shell would give it, and whatever way its run ends the station takes the
// terminal back and paints its picture whole over what the client left there.
class TerminalHandOver {
 public:
  explicit TerminalHandOver(Screen& screen) : screen_(screen) { screen_.suspend(); }
  TerminalHandOver(const TerminalHandOver&) = delete;
  TerminalHandOver& operator=(const TerminalHandOver&) = delete;
  ~TerminalHandOver() {
    screen_.resume();
    screen_.invalidate();
  }

 private:
  Screen& screen_;
};

// Removes the directory entry `path` (a link itself, not what it points to); nothing
// there is not an error.
void remove_if_there(FileSystem& fs, const std::string& path) {
  try {
    fs.remove_file(path);
  } catch (const BasicError& e) {
    if (e.code() != err::kFileNotFound) throw;
  }
}

void clear_from(Screen& screen, int row, int col) {
  screen.move_cursor(row, col);
  screen.screen_function(3);
}

void clear_line_from(Screen& screen, int row, int col) {
  screen.move_cursor(row, col);
  screen.screen_function(2);
}

}  // namespace

std::string card_client_command(bool scanned_card) {
  return scanned_card ? "PAYLINK PAYLINK2.CFG/T=REQUEST.TXT" : "PAYLINK/T=REQUEST.TXT";
}

std::string card_batch_text(bool scanned_card) {
  return "@ECHO OFF\r\n" + card_client_command(scanned_card) + "\r\nEXIT\r\n";
}

std::vector<std::string> split_command_line(std::string_view line) {
  std::vector<std::string> words;
  size_t i = line.find_first_not_of(' ');
  if (i == std::string_view::npos) return words;
  const size_t name_end = line.find_first_of(" /", i);
  words.emplace_back(line.substr(i, name_end - i));
  if (name_end == std::string_view::npos) return words;
  // The tail: a switch right after the name is a word of its own, the rest is split at
  // blanks as a program's start-up code splits its command tail.
  i = name_end;
  while (i < line.size()) {
    if (line[i] == ' ') {
      ++i;
      continue;
    }
    const size_t end = line.find(' ', i);
    words.emplace_back(line.substr(i, end - i));
    if (end == std::string_view::npos) break;
    i = end;
  }
  return words;
}

std::string card_amount_text(float amount) {
  // The shortest digits that give back this single, written out in full: the 7-digit
  // number form would send 123456.8 for a credit of 123456.78, and 1E+07 for ten
  // million.
  char buf[64];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, amount, std::chars_format::fixed);
  std::string text(buf, ec == std::errc() ? end : buf);
  if (text.starts_with("0.")) {
    text.erase(0, 1);
  } else if (text.starts_with("-0.")) {
    text.erase(1, 1);
  }
  return text;
}

std::string card_request_line(const CardRequest& r) {
  std::string line = digits_only(r.card_number) + "," + r.card_expiry + "," +
                     card_amount_text(r.amount) + ",";
  if (r.account_customer) {
    line += pad(r.street_address, 28).substr(0, 5) + ",";
    line += pad(r.state_zip, 13).substr(2, 5) + ",";
    line += pad(r.company_name, 28);
  } else {
    // The credit memo gets its invoice number only when it prints, so the number sent
    // is 0 in its number form.
    line += ",," + pad(r.cash_name, 20) + "," + str_single(0) + ",,";
  }
  return line;
}

bool reply_approves(std::string_view reply) {
  for (std::string_view word : {"AUTH", "RETURN", "APPROVED", "ACCEPTED"})
    if (reply.starts_with(word)) return true;
  return false;
}

void exchange_card_request(CardExchangeSite& site, const CardRequest& request,
                           bool scanned_card) {
  Screen& screen = site.screen;
  const std::string batch_path = path_in(site.work_dir, std::string(kCardBatchFile));
  const std::string request_path = path_in(site.work_dir, std::string(kCardRequestFile));
  const std::string response_path = path_in(site.work_dir, std::string(kCardResponseFile));

  // Both files are made anew: whatever stands at their names (an old file, a link that
  // would send the card number elsewhere) is removed, and the new file is created where
  // nothing stands, so no link is followed and no file of someone else's is reused.
  site.trap.record_file_step(kCardBatchFileNumber, tag::card_batch);
  site.trap.attempt(loc::card_batch, [&] {
    remove_if_there(site.fs, batch_path);
    site.fs.create_file(batch_path, card_batch_text(scanned_card), kOwnerOnlyMode);
  });
  clear_from(screen, 14, 1);

  const std::string line = card_request_line(request);
  screen.screen_function(7);
  clear_from(screen, 9, 1);
  {
    RequestRemover remover(site.fs, request_path);
    site.trap.record_file_step(kCardResponseFileNumber, tag::card_reply);
    site.trap.attempt(loc::card_old_reply_remove, [&] {
      // A response left by an earlier exchange (a decline stays on file) must not be
      // taken for the answer to this request when the client writes none.
      remove_if_there(site.fs, response_path);
    });
    site.trap.record_file_step(kCardRequestFileNumber, tag::card_request);
    site.trap.attempt(loc::card_request, [&] {
      remove_if_there(site.fs, request_path);
      site.fs.create_file(request_path, line, 0600);
    });

    screen.present();
    site.trap.attempt(loc::card_client, [&] {
      TerminalHandOver hand_over(screen);
      site.starter.run_and_wait(split_command_line(card_client_command(scanned_card)));
    });

    std::string content;
    site.trap.record_file_step(kCardResponseFileNumber, tag::card_reply);
    site.trap.attempt(loc::card_reply_open, StepKind::card_reply_read,
                      [&] { content = site.fs.read_file(response_path); });
    ItemReader reader(std::move(content));
    site.trap.attempt(loc::card_reply_read, [&] {
      for (int i = 0; i < kReplyItem; ++i) site.state.authorization_reply = reader.next();
    });
  }
}

void remove_left_card_request(FileSystem& fs, const std::string& work_dir) {
  try {
    remove_if_there(fs, path_in(work_dir, std::string(kCardRequestFile)));
  } catch (const BasicError&) {
  }
}

CardOutcome run_card_exchange(CardExchangeSite& site, const CardRequest& request,
                              bool scanned_card) {
  exchange_card_request(site, request, scanned_card);
  return judge_card_reply(site);
}

CardOutcome judge_card_reply(CardExchangeSite& site) {
  Screen& screen = site.screen;
  clear_line_from(screen, 14, 20);
  if (reply_approves(site.state.authorization_reply)) {
    const std::string response_path = path_in(site.work_dir, std::string(kCardResponseFile));
    site.trap.record_file_step(kCardResponseFileNumber, tag::card_reply);
    site.trap.attempt(loc::card_reply_remove, [&] {
      // Judged again without an exchange, there may be no response file to remove.
      remove_if_there(site.fs, response_path);
    });
    screen.screen_function(1);
    site.trap.record_file_step(kProgramDataFile, tag::card_activity);
    site.trap.attempt(loc::card_activity, [&] { write_card_activity(site.program_data); });
    return CardOutcome::approved;
  }

  clear_line_from(screen, 15, 1);
  screen.at(15, 1, "Credit-Card#:");
  screen.error_tone();
  screen.at(17, 24, 10, site.state.authorization_reply + " Press Any Key ");
  screen.screen_function(7);
  site.input.read_key();
  screen.screen_function(1);
  return CardOutcome::declined;
}

}  // namespace till::station
