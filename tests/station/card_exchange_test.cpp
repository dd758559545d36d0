// The card exchange: the batch and request bytes, the client's command line, and the
// decision read from the response, with a client that answers from the test.
#include "station/card_exchange.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "foundation/chain.h"
#include "platform/error.h"
#include "support/fake_console.h"

namespace till::station {
namespace {

using till::testing::FakeConsole;
using till::testing::row_text;

class TempDir {
 public:
  TempDir() {
    path = std::filesystem::temp_directory_path() /
           ("card-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(path);
  }
  ~TempDir() { std::filesystem::remove_all(path); }
  std::string file(const std::string& name) const { return (path / name).string(); }
  std::filesystem::path path;
  static inline int counter = 0;
};

// A client that, when run, looks at the request as it stands and writes the response the
// test gives it (or none).
class AnsweringClient : public ProgramStarter {
 public:
  explicit AnsweringClient(const TempDir& dir) : dir_(dir) {}
  void start(const std::string& name) override { started.push_back(name); }
  int run_and_wait(const std::vector<std::string>& argv) override {
    runs.push_back(argv);
    if (events) events->push_back("client");
    struct stat st{};
    if (::stat(dir_.file("REQUEST.TXT").c_str(), &st) == 0) {
      request_mode = st.st_mode & 0777;
      request = read(dir_.file("REQUEST.TXT"));
    }
    if (response) write(dir_.file("RESPONSE.TXT"), *response);
    return 0;
  }
  static std::string read(const std::string& path) {
    std::string s;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
      char buf[512];
      size_t n;
      while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
      std::fclose(f);
    }
    return s;
  }
  static void write(const std::string& path, const std::string& s) {
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(s.data(), 1, s.size(), f);
    std::fclose(f);
  }

  std::optional<std::string> response;
  std::optional<std::string> request;
  unsigned request_mode = 0;
  std::vector<std::string> started;
  std::vector<std::vector<std::string>> runs;
  std::vector<std::string>* events = nullptr;  // the run noted among the console's events

 private:
  const TempDir& dir_;
};

// A console that notes how the terminal is handed over and taken back.
class HandOverConsole : public FakeConsole {
 public:
  void suspend() override { events.push_back("suspend"); }
  void resume() override { events.push_back("resume"); }
  void invalidate() override { events.push_back("invalidate"); }
  std::vector<std::string> events;
};

class CardExchangeTest : public ::testing::Test {
 protected:
  CardExchangeTest()
      : screen(console, ProgramKind::Station),
        input(screen),
        trap(ProgramKind::Station, screen, input, state),
        fs(make_posix_file_system()),
        client(dir),
        program_data(fs->open_records(dir.file("#PGM.DAT"), 128)),
        site{screen, input, trap, *fs, client, state, *program_data, dir.path.string()} {}

  bool exists(const std::string& name) { return std::filesystem::exists(dir.path / name); }
  char card_activity() {
    std::array<uint8_t, 128> rec{};
    program_data->read(12, rec);
    return char(rec[68]);
  }
  static CardRequest cash_request() {
    CardRequest r;
    r.card_number = "4111 1111 1111 1111";
    r.card_expiry = "0125";
    r.amount = -125.4f;
    r.cash_name = "JOHN DOE";
    return r;
  }

  TempDir dir;
  HandOverConsole console;
  Screen screen;
  Input input;
  SharedState state;
  ErrorTrap trap;
  std::unique_ptr<FileSystem> fs;
  AnsweringClient client;
  std::unique_ptr<RecordFile> program_data;
  CardExchangeSite site;
};

TEST(CardRequestLine, AccountAndCashCustomers) {
  CardRequest account;
  account.card_number = "4111-1111-1111-1111";
  account.card_expiry = "0125";
  account.amount = -125.4f;
  account.account_customer = true;
  account.street_address = "1234 MAIN STREET            ";
  account.state_zip = "TX75001      ";
  account.company_name = "ACME SUPPLY                 ";
  EXPECT_EQ(card_request_line(account),
            "4111111111111111,0125,-125.4,1234 ,75001,ACME SUPPLY" + std::string(17, ' '));

  CardRequest cash;
  cash.card_number = "4111 1111 1111 1111";
  cash.card_expiry = "0125";
  cash.amount = -125.4f;
  cash.cash_name = "JOHN DOE            ";
  // Six fields, then the invoice number 0 in its number form and two empty fields.
  EXPECT_EQ(card_request_line(cash), "4111111111111111,0125,-125.4,,,JOHN DOE            , 0,,");

  // A card field on file that holds only blanks sends an empty first field.
  cash.card_number = std::string(19, ' ');
  EXPECT_EQ(card_request_line(cash).substr(0, 6), ",0125,");
}

TEST(CardRequestLine, AmountInItsShortestForm) {
  const std::pair<float, const char*> cases[] = {
      {-0.5f, "-.5"}, {20.0f, "20"}, {19.9f, "19.9"}, {125.4f, "125.4"}, {0.75f, ".75"},
      {-125.4f, "-125.4"}, {1234.56f, "1234.56"},
      // Past six digits the cents still go: the single 123456.78 is sent as such.
      {-123456.78f, "-123456.78"}, {100000.01f, "100000.01"}, {10000000.0f, "10000000"},
  };
  for (auto [amount, text] : cases) EXPECT_EQ(card_amount_text(amount), text) << amount;
}

TEST(CardBatch, FileAndCommandLine) {
  EXPECT_EQ(card_batch_text(false), "@ECHO OFF\r\nPAYLINK/T=REQUEST.TXT\r\nEXIT\r\n");
  EXPECT_EQ(card_batch_text(true),
            "@ECHO OFF\r\nPAYLINK PAYLINK2.CFG/T=REQUEST.TXT\r\nEXIT\r\n");
  using V = std::vector<std::string>;
  EXPECT_EQ(split_command_line("PAYLINK/T=REQUEST.TXT"), (V{"PAYLINK", "/T=REQUEST.TXT"}));
  EXPECT_EQ(split_command_line("PAYLINK PAYLINK2.CFG/T=REQUEST.TXT"),
            (V{"PAYLINK", "PAYLINK2.CFG/T=REQUEST.TXT"}));
  EXPECT_EQ(split_command_line("  A  B C"), (V{"A", "B", "C"}));
}

TEST(CardReply, DecisionOnTheLeadingWord) {
  const std::pair<const char*, bool> cases[] = {
      {"APPROVED 123456", true}, {"APPROVED", true},  {"ACCEPTED", true},
      {"AUTH0042", true},        {"RETURN OK", true}, {"approved 123456", false},
      {"APPROVE", false},        {"DECLINED", false}, {"", false},
      {" APPROVED", false},  // the item reader drops the blank before it gets here
  };
  for (auto [reply, approves] : cases) EXPECT_EQ(reply_approves(reply), approves) << reply;
}

TEST_F(CardExchangeTest, ApprovalWithALeadingBlank) {
  client.response = "1,2,3,4,5,6,7,8,9, APPROVED 123456\r\n";
  EXPECT_EQ(run_card_exchange(site, cash_request(), false), CardOutcome::approved);

  EXPECT_EQ(state.authorization_reply, "APPROVED 123456");
  ASSERT_EQ(client.runs.size(), 1u);
  EXPECT_EQ(client.runs[0], (std::vector<std::string>{"PAYLINK", "/T=REQUEST.TXT"}));
  EXPECT_EQ(AnsweringClient::read(dir.file("CREDCARD.BAT")),
            "@ECHO OFF\r\nPAYLINK/T=REQUEST.TXT\r\nEXIT\r\n");
  // The client saw the request, readable by the owner only; it is gone afterwards, and
  // so is the response.
  ASSERT_TRUE(client.request);
  EXPECT_EQ(*client.request, "4111111111111111,0125,-125.4,,,JOHN DOE            , 0,,");
  EXPECT_EQ(client.request_mode, 0600u);
  EXPECT_FALSE(exists("REQUEST.TXT"));
  EXPECT_FALSE(exists("RESPONSE.TXT"));
  EXPECT_EQ(card_activity(), 'Y');
}

// The client runs on a terminal handed over to it; the station takes it back and paints
// its picture whole, whatever the client wrote there.
TEST_F(CardExchangeTest, TheClientRunsOnAHandedOverTerminal) {
  client.events = &console.events;
  client.response = "1,2,3,4,5,6,7,8,9,APPROVED 1\r\n";
  EXPECT_EQ(run_card_exchange(site, cash_request(), false), CardOutcome::approved);
  EXPECT_EQ(console.events,
            (std::vector<std::string>{"suspend", "client", "resume", "invalidate"}));
}

TEST_F(CardExchangeTest, ScannedCardUsesTheSecondConfiguration) {
  client.response = "1,2,3,4,5,6,7,8,9,AUTH 77\r\n";
  EXPECT_EQ(run_card_exchange(site, cash_request(), true), CardOutcome::approved);
  EXPECT_EQ(client.runs.at(0),
            (std::vector<std::string>{"PAYLINK", "PAYLINK2.CFG/T=REQUEST.TXT"}));
  EXPECT_EQ(AnsweringClient::read(dir.file("CREDCARD.BAT")),
            "@ECHO OFF\r\nPAYLINK PAYLINK2.CFG/T=REQUEST.TXT\r\nEXIT\r\n");
}

TEST_F(CardExchangeTest, DeclineInSmallLettersIsShownAndKeepsTheResponse) {
  client.response = "1,2,3,4,5,6,7,8,9,approved 123456\r\n";
  console.type("x");
  EXPECT_EQ(run_card_exchange(site, cash_request(), false), CardOutcome::declined);

  // The screen as it stood while waiting for the key.
  EXPECT_EQ(row_text(console.last, 15, 1, 13), "Credit-Card#:");
  EXPECT_EQ(row_text(console.last, 17, 24, 53), "approved 123456 Press Any Key ");
  EXPECT_EQ(console.last.at(17, 24).fg, screen.colour_settings().secondary + 16);
  EXPECT_EQ(console.tones, 1);
  EXPECT_TRUE(console.keys.empty());
  // Cleared after the key.
  EXPECT_EQ(row_text(screen.image(), 17, 24, 53), std::string(30, ' '));
  EXPECT_TRUE(exists("RESPONSE.TXT"));
  EXPECT_FALSE(exists("REQUEST.TXT"));
  EXPECT_NE(card_activity(), 'Y');
}

TEST_F(CardExchangeTest, NineItemsEndInTheErrorScreen) {
  client.response = "1,2,3,4,5,6,7,8,APPROVED 1\r\n";
  console.type(" ");  // the key after the error screen
  EXPECT_THROW(run_card_exchange(site, cash_request(), false), ChainTo);
  EXPECT_NE(row_text(console.last, 2, 1, 80).find("< ERROR >"), std::string::npos);
  EXPECT_NE(card_activity(), 'Y');
  EXPECT_FALSE(exists("REQUEST.TXT"));
}

TEST_F(CardExchangeTest, NoResponseGoesBackToThePaymentEntry) {
  try {
    run_card_exchange(site, cash_request(), false);
    FAIL() << "no ContinueAt";
  } catch (const ContinueAt& c) {
    EXPECT_EQ(c.point, ContinuePoint::payment_type_entry);
  }
  EXPECT_FALSE(exists("REQUEST.TXT"));
}

TEST_F(CardExchangeTest, AnEarlierResponseNeverAnswersANewRequest) {
  AnsweringClient::write(dir.file("RESPONSE.TXT"), "1,2,3,4,5,6,7,8,9,APPROVED 999999\r\n");
  EXPECT_THROW(run_card_exchange(site, cash_request(), false), ContinueAt);
  EXPECT_NE(card_activity(), 'Y');
}

// Links planted at the exchange's names are never written through: the files are made
// anew in the station's directory, and what the links pointed to stays as it was.
TEST_F(CardExchangeTest, TheFilesAreMadeAnewNeverThroughALink) {
  AnsweringClient::write(dir.file("elsewhere"), "keep");
  std::filesystem::create_symlink(dir.file("elsewhere"), dir.path / "REQUEST.TXT");
  std::filesystem::create_symlink(dir.file("nowhere"), dir.path / "CREDCARD.BAT");
  client.response = "1,2,3,4,5,6,7,8,9,APPROVED 1\r\n";
  EXPECT_EQ(run_card_exchange(site, cash_request(), false), CardOutcome::approved);
  EXPECT_EQ(*client.request, "4111111111111111,0125,-125.4,,,JOHN DOE            , 0,,");
  EXPECT_EQ(client.request_mode, 0600u);
  EXPECT_EQ(AnsweringClient::read(dir.file("elsewhere")), "keep");
  EXPECT_FALSE(exists("nowhere"));
  EXPECT_FALSE(std::filesystem::is_symlink(dir.path / "CREDCARD.BAT"));
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(dir.path / "REQUEST.TXT")));
}

// A request file that cannot be made says so with its own tag and file name.
TEST_F(CardExchangeTest, AnUnwritableRequestNamesItsOwnStep) {
  trap.record_file_step(7, "{V4}");  // the history, read just before
  std::filesystem::create_directory(dir.path / "REQUEST.TXT");
  console.type("\x1a");  // Ctrl+Z at the retry line leaves
  EXPECT_THROW(run_card_exchange(site, cash_request(), false), ChainTo);
  EXPECT_EQ(row_text(console.last, 25, 12, 47), "{RQ} (REQUEST.TXT)  File Path Error ");
  EXPECT_TRUE(client.runs.empty());
}

TEST_F(CardExchangeTest, JudgingTheHeldReplyWithoutAnExchange) {
  state.authorization_reply = "ACCEPTED 12";
  EXPECT_EQ(judge_card_reply(site), CardOutcome::approved);
  EXPECT_TRUE(client.runs.empty());
  EXPECT_EQ(card_activity(), 'Y');
}

}  // namespace
}  // namespace till::station
