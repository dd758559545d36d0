// The paylink stand-in, run as the station runs it: started by name from the build
// folder in the directory that holds the request, answering in RESPONSE.TXT.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "basic/item_reader.h"
#include "platform/programs.h"
#include "station/card_exchange.h"
#include "support/fake_console.h"

namespace till::station {
namespace {

// Starts the real paylink program and checks what it answers. The fixture makes a temporary
// directory the current one, because the request, response and configuration files are found there
// by bare name. tenth_item writes a request, starts the client with the station's own command line
// and returns the item of the response that carries the decision. The last test goes through
// run_card_exchange instead, so the station itself writes the request and reads the reply.
std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The temporary stream closes at the end of the statement, so the file is complete before a client
// is started.
void spit(const std::filesystem::path& p, const std::string& s) {
  std::ofstream(p, std::ios::binary) << s;
}

// Runs in a directory of its own, as a station does.
class PaylinkTest : public ::testing::Test {
 protected:
  PaylinkTest() {
    dir = std::filesystem::temp_directory_path() / ("paylink-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    old_dir = std::filesystem::current_path();
    std::filesystem::current_path(dir);
  }
  ~PaylinkTest() override {
    // The directory is left before it is removed, or the process would stand in one that no longer
    // exists.
    std::filesystem::current_path(old_dir);
    std::filesystem::remove_all(dir);
  }

  // The tenth item of the response to `request`, the client started with the arguments
  // of the batch line.
  std::string tenth_item(const std::string& request, bool scanned) {
    spit(dir / "REQUEST.TXT", request);
    // A response left by an earlier call in the same test would otherwise pass for this one's if
    // the client wrote none.
    std::filesystem::remove(dir / "RESPONSE.TXT");
    EXPECT_EQ(starter->run_and_wait(split_command_line(card_client_command(scanned))), 0);
    ItemReader items(slurp(dir / "RESPONSE.TXT"));
    std::string item;
    for (int i = 0; i < 10; ++i) item = items.next();
    EXPECT_TRUE(items.at_end());
    return item;
  }

  std::filesystem::path dir, old_dir;
  std::unique_ptr<ProgramStarter> starter = make_program_starter();
};

constexpr const char* kGoodCard = "4111111111111111";  // passes the Luhn check
// With the last digit 2 the Luhn sum goes from 30 to 31, which is not a multiple of ten.
constexpr const char* kBadCard = "4111111111111112";

TEST_F(PaylinkTest, ApprovesAGoodCardWithinTheLimit) {
  const std::string reply = tenth_item(std::string(kGoodCard) + ",0125,-125.4,,,JOHN DOE" +
                                           std::string(12, ' ') + ", 0,,",
                                       false);
  // Nine characters for the word and its blank plus six digits make 15.
  ASSERT_EQ(reply.size(), 15u) << reply;
  EXPECT_EQ(reply.substr(0, 9), "APPROVED ");
  EXPECT_EQ(reply.find_first_not_of("0123456789", 9), std::string::npos);
  EXPECT_TRUE(reply_approves(reply));
}

TEST_F(PaylinkTest, DeclinesWithAReason) {
  spit(dir / "PAYLINK.CFG", "LIMIT=100\r\n");
  const std::string tail = ",0125,-125.4,1234 ,75001,ACME SUPPLY" + std::string(17, ' ');
  // The first two rows both carry -125.4, over the limit of 100 whatever its sign, so the first
  // shows that the card number is judged before the limit. In 1325 the month is 13.
  const std::pair<std::string, std::string> cases[] = {
      {kBadCard + tail, "DECLINED CARD NUMBER INVALID"},
      {kGoodCard + tail, "DECLINED OVER LIMIT"},
      {std::string(kGoodCard) + ",1325,20,,,X,,,", "DECLINED BAD EXPIRY DATE"},
      {",0125,20,,,X, 0,,", "DECLINED NO CARD NUMBER"},
  };
  for (const auto& [request, reason] : cases) {
    const std::string reply = tenth_item(request, false);
    EXPECT_EQ(reply, reason) << request;
    EXPECT_FALSE(reply_approves(reply));
  }
  // An amount equal to the limit still passes.
  EXPECT_EQ(tenth_item(std::string(kGoodCard) + ",0125,100,,,X, 0,,", false).substr(0, 8),
            "APPROVED");
}

TEST_F(PaylinkTest, TheScannedLineReadsTheSecondConfiguration) {
  spit(dir / "PAYLINK.CFG", "LIMIT=5000\n");
  spit(dir / "PAYLINK2.CFG", "LIMIT=10\n");
  // The amount of 20 lies between the two limits, so the answer tells which configuration was
  // read.
  const std::string request = std::string(kGoodCard) + ",0125,20,,,X, 0,,";
  EXPECT_EQ(tenth_item(request, false).substr(0, 8), "APPROVED");
  EXPECT_EQ(tenth_item(request, true), "DECLINED OVER LIMIT");
}

TEST_F(PaylinkTest, ARequestFileNamedByAPath) {
  std::filesystem::create_directories(dir / "exchange");
  spit(dir / "exchange" / "REQ.TXT", std::string(kGoodCard) + ",0125,20,,,X, 0,,");
  const std::string option = "/T=" + (dir / "exchange" / "REQ.TXT").string();
  // The path applies to the request alone; the response still lands in the current directory.
  EXPECT_EQ(starter->run_and_wait({"PAYLINK", option}), 0);
  ItemReader items(slurp(dir / "RESPONSE.TXT"));
  std::string item;
  for (int i = 0; i < 10; ++i) item = items.next();
  EXPECT_EQ(item.substr(0, 9), "APPROVED ");
}

TEST_F(PaylinkTest, UsageSaysItIsAStandIn) {
  // No request is named here, so the client must fail. The shell inherits the current directory,
  // which puts usage.txt beside the other files.
  const std::string cmd = std::string(TILL_BIN_DIR) + "/paylink 2>usage.txt";
  const int status = std::system(cmd.c_str());
  EXPECT_NE(status, 0);
  EXPECT_NE(slurp(dir / "usage.txt").find("stand-in"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir / "RESPONSE.TXT"));
}

// The whole exchange with the real client: what the station writes is what the client
// reads.
TEST_F(PaylinkTest, TheStationsExchangeWithTheClient) {
  till::testing::FakeConsole console;
  Screen screen(console, ProgramKind::Station);
  Input input(screen);
  SharedState state;
  ErrorTrap trap(ProgramKind::Station, screen, input, state);
  auto fs = make_posix_file_system();
  auto pgm = fs->open_records("#PGM.DAT", 128);
  // The empty directory leaves the exchange with bare file names, which lead to the client's files
  // because the fixture has set the current directory.
  CardExchangeSite site{screen, input, trap, *fs, *starter, state, *pgm, ""};
  CardRequest r;
  r.card_number = "4111-1111-1111-1111";
  r.card_expiry = "0125";
  r.amount = -19.9f;
  r.account_customer = true;
  r.street_address = "1234 MAIN STREET";
  r.state_zip = "TX75001";
  r.company_name = "ACME SUPPLY";
  EXPECT_EQ(run_card_exchange(site, r, false), CardOutcome::approved);
  EXPECT_EQ(state.authorization_reply.substr(0, 9), "APPROVED ");
  EXPECT_FALSE(std::filesystem::exists(dir / "RESPONSE.TXT"));
  EXPECT_FALSE(std::filesystem::exists(dir / "REQUEST.TXT"));
}

}  // namespace
}  // namespace till::station
