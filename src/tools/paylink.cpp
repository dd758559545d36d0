// paylink: a stand-in for the card authorization client, for tests and the demo. It
// never talks to a card network: it approves by two plain rules and writes its answer
// where the station looks for it.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/command_line.h"
#include "platform/error.h"
#include "platform/record_file.h"

namespace {

// Printed on standard output for a help request, and on standard error with exit status 2 when no
// request file was named.
constexpr std::string_view kUsage =
    "usage: paylink [PAYLINK2.CFG]/T=REQUEST-FILE\n"
    "\n"
    "A stand-in for the card authorization client, for tests and the demo; it contacts\n"
    "no card network. It reads the request line (card number, expiry MMYY, amount, ...)\n"
    "from the file named by /T= and writes RESPONSE.TXT in the current directory: ten\n"
    "items, the tenth \"APPROVED\" and a six-digit code when the card number passes the\n"
    "Luhn check and the amount (a refund counted by its size) is not above the limit,\n"
    "otherwise \"DECLINED\" and the reason.\n"
    "\n"
    "The limit is the line LIMIT=amount of PAYLINK.CFG in the current directory, or of\n"
    "PAYLINK2.CFG (the configuration for scanned cards) when that is named first; 1000\n"
    "when the file or the line is missing.\n";

constexpr std::string_view kResponseFile = "RESPONSE.TXT";
// The limit used when the configuration file cannot be read or has no LIMIT line with a number
// after the equals sign.
constexpr double kDefaultLimit = 1000.0;

bool iequals(std::string_view a, std::string_view b) {
  // Unequal lengths answer first, so the loop can index both texts by the same i.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) !=
        std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = char(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// What the command line asks for. The station's batch line comes either as
// "/T=REQUEST.TXT" or as "PAYLINK2.CFG/T=REQUEST.TXT"; both are read by looking for the
// option anywhere in the words and taking a word ahead of a "/" as the configuration.
struct Command {
  // Stays empty when no /T= was given; main then prints the usage and stops.
  std::string request_file;
  // Kept when no word names a configuration. The name also decides in main whether the answer says
  // SWIPED or KEYED.
  std::string config_file = "PAYLINK.CFG";
  bool help = false;
};

Command parse_command(int argc, char** argv) {
  Command cmd;
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    if (word == "-h" || word == "--help" || word == "/?") cmd.help = true;
    size_t pos = 0;
    // Each pass takes the piece between two slashes. PAYLINK2.CFG/T=REQUEST.TXT gives PAYLINK2.CFG
    // at position 0, which becomes the configuration, then the piece at 13 starting with T=, so
    // the request file is the text from 15 on.
    while (pos < word.size()) {
      const size_t slash = word.find('/', pos);
      // Without a further slash the count is a huge number, which substr cuts down to the rest of
      // the word.
      const std::string_view piece = std::string_view(word).substr(pos, slash - pos);
      // A word that begins with a slash has nothing ahead of it and leaves the configuration as it
      // was.
      if (pos == 0 && slash != 0 && !piece.empty()) {
        cmd.config_file = std::string(piece);
      } else if (piece.size() >= 2 && (piece[0] == 'T' || piece[0] == 't') && piece[1] == '=' &&
                 word.size() > pos + 2) {
        // The option takes the rest of the word, so a request file named by a path
        // keeps its slashes.
        cmd.request_file = word.substr(pos + 2);
        // Leaves the loop over this word alone; later words are still read, and a later /T=
        // replaces this one.
        break;
      }
      if (slash == std::string::npos) break;
      pos = slash + 1;
    }
  }
  return cmd;
}

// Gives the first LIMIT line that holds a number. The name is matched without regard to case but
// must fill the whole text before the equals sign, so a blank in between makes it another name.
double read_limit(till::FileSystem& fs, const std::string& config_file) {
  std::string text;
  try {
    text = fs.read_file(config_file);
  } catch (const till::BasicError&) {
    return kDefaultLimit;
  }
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // The last line may lack a line end; it then runs to the end of the text.
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    // Takes off the carriage return of a CR LF line end.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t eq = line.find('=');
    if (eq != std::string::npos && iequals(line.substr(0, eq), "LIMIT")) {
      char* stop = nullptr;
      const double v = std::strtod(line.c_str() + eq + 1, &stop);
      // strtod leaves stop at its start when it finds no number. Such a line is passed over and
      // the search goes on, which keeps an empty LIMIT= from counting as a limit of 0.
      if (stop != line.c_str() + eq + 1) return v;
    }
    start = end + 1;
  }
  return kDefaultLimit;
}

// Splits at commas with no regard to quotes. Empty items are kept, so positions hold: "a,,b" gives
// three items, and an empty line gives one empty item.
std::vector<std::string> split_fields(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    const size_t comma = line.find(',', start);
    fields.push_back(line.substr(start, comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return fields;
}

// Works from the right, doubling every second digit and taking 9 off a result above 9. For 18 the
// 8 counts as it is and the 1 becomes 2; the sum of 10 passes. The text must be digits, which
// decide checks first.
bool luhn_passes(std::string_view digits) {
  int sum = 0;
  bool twice = false;
  for (size_t i = digits.size(); i-- > 0;) {
    int d = digits[i] - '0';
    if (twice) {
      d *= 2;
      if (d > 9) d -= 9;
    }
    sum += d;
    twice = !twice;
  }
  return sum % 10 == 0;
}

// True for an empty text as well, so decide tests the length separately.
bool all_digits(std::string_view s) {
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// The same request always gets the same code, so runs of the tests and the demo repeat.
std::string approval_code(std::string_view request) {
  // Mixes each byte in by xor and then a multiplication. Unsigned arithmetic wraps at 32 bits by
  // definition, so the result is the same on every platform.
  uint32_t h = 2166136261u;
  for (unsigned char c : request) {
    h ^= c;
    h *= 16777619u;
  }
  char buf[8];
  // Leading zeros keep the code at six digits: 42 becomes 000042. The buffer has room for those
  // and the terminator.
  std::snprintf(buf, sizeof buf, "%06u", unsigned(h % 1000000u));
  return buf;
}

struct Answer {
  // Tells main whether the decision carries a code that can be cut out of it.
  bool approved = false;
  std::string decision;
};

// The first rule that fails gives the reason, so the order settles which one is reported. The
// amount comes in already converted; the whole request line is needed for the approval code.
Answer decide(const std::vector<std::string>& f, double amount, double limit,
              const std::string& request) {
  // The items below are read by position, so this test must come first.
  if (f.size() < 3) return {false, "DECLINED BAD REQUEST"};
  const std::string& card = f[0];
  const std::string& expiry = f[1];
  if (card.empty()) return {false, "DECLINED NO CARD NUMBER"};
  // all_digits stands ahead of luhn_passes because the latter does arithmetic on the characters.
  if (!all_digits(card) || card.size() < 12 || card.size() > 19 || !luhn_passes(card))
    return {false, "DECLINED CARD NUMBER INVALID"};
  // Comparing the month as text works because both sides are two digits by then: 00 and 13 are
  // refused, 01 to 12 pass.
  if (expiry.size() != 4 || !all_digits(expiry) || expiry.substr(0, 2) < "01" ||
      expiry.substr(0, 2) > "12")
    return {false, "DECLINED BAD EXPIRY DATE"};
  // The size of the amount is compared, and an amount equal to the limit passes: with 1000, both
  // 1000 and -1000 are approved and -1000.01 is not.
  if ((amount < 0 ? -amount : amount) > limit) return {false, "DECLINED OVER LIMIT"};
  return {true, "APPROVED " + approval_code(request)};
}

// Leaves the last four characters readable and keeps the length, so a 16-digit number becomes 12
// stars and four digits. A text of four characters or fewer comes back unchanged.
std::string masked(std::string_view card) {
  if (card.size() <= 4) return std::string(card);
  return std::string(card.size() - 4, '*') + std::string(card.substr(card.size() - 4));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string_view(argv[1]) == "--version") {
    std::cout << "paylink " << till::suite_version() << "\n";
    return 0;
  }
  const Command cmd = parse_command(argc, argv);
  if (cmd.help) {
    std::cout << kUsage;
    return 0;
  }
  if (cmd.request_file.empty()) {
    std::cerr << kUsage;
    return 2;
  }
  auto fs = till::make_posix_file_system();

  std::string request;
  bool have_request = true;
  try {
    request = fs->read_file(cmd.request_file);
  } catch (const till::BasicError&) {
    have_request = false;
  }
  while (!request.empty() && (request.back() == '\n' || request.back() == '\r')) request.pop_back();

  const std::vector<std::string> f = split_fields(request);
  const double amount = f.size() > 2 ? std::strtod(f[2].c_str(), nullptr) : 0;
  const double limit = read_limit(*fs, cmd.config_file);
  const bool scanned = iequals(cmd.config_file, "PAYLINK2.CFG");
  Answer answer =
      have_request ? decide(f, amount, limit, request) : Answer{false, "DECLINED NO REQUEST FILE"};

  // Ten items; none holds a comma, so none needs quotes.
  const std::vector<std::string> items = {
      "PAYLINK",
      scanned ? "SWIPED" : "KEYED",
      amount < 0 ? "REFUND" : "SALE",
      masked(f.empty() ? "" : f[0]),
      f.size() > 1 ? f[1] : "",
      f.size() > 2 ? f[2] : "",
      answer.approved ? answer.decision.substr(9) : "000000",
      upper(cmd.config_file),
      "STAND-IN",
      answer.decision,
  };
  std::string response;
  for (size_t i = 0; i < items.size(); ++i) response += (i ? "," : "") + items[i];
  response += "\r\n";
  try {
    fs->write_file(std::string(kResponseFile), response, till::kOwnerOnlyMode);
  } catch (const till::BasicError& e) {
    std::cerr << "paylink: cannot write " << kResponseFile << ": " << e.what() << "\n";
    return 1;
  }
  return have_request ? 0 : 1;
}
