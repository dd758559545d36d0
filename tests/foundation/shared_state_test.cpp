// The shared-state file: its text form written by hand from the field table, reading
// back what other programs may leave, and where the file is found.
#include "foundation/shared_state.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace till {
namespace {

SharedState sample() {
  SharedState s;
  s.station_id = "2";
  s.caller_id = "SOLD";
  s.reserved_3 = "A=B\\C";
  s.return_program = "WICKET";
  s.customer_record = -5;
  s.card_number = "4111111111111111";
  s.card_expiry = "0927";
  s.credit_label = std::string("R\x82SUM\xE9");  // code page 437 letters above 127
  s.payment_type = "NET-30";
  s.salesperson_code = "ABC";
  s.credit_invoice = true;
  s.tax_rate = 0.0725f;
  s.hold_file_name = "H1";
  s.order_number = 42;
  s.entry_code = "CTR";
  s.reserved_21 = "\t";
  s.data_set_suffix = "3";
  s.employee_code = std::string("\x00\x00\x20\x84", 4);  // the MBF single 10
  s.operator_initials = "ABC";
  return s;
}

const char* const kSampleText =
    "station_id=2\n"
    "caller_id=SOLD\n"
    "reserved_3=A=B\\x5CC\n"
    "return_program=WICKET\n"
    "customer_record=-5\n"
    "authorization_reply=\n"
    "card_number=4111111111111111\n"
    "card_expiry=0927\n"
    "card_type=\n"
    "credit_label=R\\x82SUM\\xE9\n"
    "payment_type=NET-30\n"
    "salesperson_code=ABC\n"
    "credit_invoice=-1\n"
    "paid_at_sale=0\n"
    "tax_recompute=0\n"
    "tax_rate=0.0725\n"
    "refund_warning=0\n"
    "hold_file_name=H1\n"
    "order_number=42\n"
    "entry_code=CTR\n"
    "reserved_21=\\x09\n"
    "data_set_suffix=3\n"
    "reserved_23=\n"
    "employee_code=\\x00\\x00 \\x84\n"
    "operator_initials=ABC\n";

TEST(SharedStateText, EveryFieldInOrderWithEscapes) {
  EXPECT_EQ(encode_shared_state(sample()), kSampleText);
  EXPECT_EQ(decode_shared_state(kSampleText), sample());
}

TEST(SharedStateText, SinglesAreWrittenAsPlainDecimals) {
  struct Case {
    float value;
    const char* text;
  } cases[] = {{0.00001f, "0.00001"}, {1e7f, "10000000"}, {-0.5f, "-0.5"}, {99998.0f, "99998"}};
  for (const Case& c : cases) {
    SharedState s;
    s.tax_rate = c.value;
    const std::string text = encode_shared_state(s);
    EXPECT_NE(text.find("\ntax_rate=" + std::string(c.text) + "\n"), std::string::npos) << text;
    EXPECT_EQ(decode_shared_state(text).tax_rate, c.value);
  }
}

TEST(SharedStateText, ReportProgramBlockEndsBeforeTheEmployeeCode) {
  const std::string text = encode_shared_state(sample(), ProgramKind::Roster);
  EXPECT_EQ(text.find("employee_code"), std::string::npos);
  EXPECT_EQ(text.find("operator_initials"), std::string::npos);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 23);
  EXPECT_TRUE(text.ends_with("data_set_suffix=3\nreserved_23=\n"));
}

TEST(SharedStateText, ReadsWhateverIsLeftTolerantly) {
  struct Case {
    const char* text;
    SharedState expected;
  };
  auto with = [](auto set) {
    SharedState s;
    set(s);
    return s;
  };
  const Case cases[] = {
      {"", SharedState{}},
      // Missing fields are empty or 0; unknown names and lines without "=" are ignored.
      {"caller_id=HOLD\nmystery=1\njunk\n", with([](SharedState& s) { s.caller_id = "HOLD"; })},
      // Line ends of a hand-edited file.
      {"station_id=4\r\ncaller_id=NONE\r\n", with([](SharedState& s) {
         s.station_id = "4";
         s.caller_id = "NONE";
       })},
      // Numbers that are not whole numbers read as 0; any non-zero truth value is true.
      {"customer_record=12abc\norder_number=x\npaid_at_sale=1\n",
       with([](SharedState& s) { s.paid_at_sale = true; })},
      // A 16-bit field cannot hold 40000.
      {"customer_record=40000\n", SharedState{}},
      {"customer_record=32767\n", with([](SharedState& s) { s.customer_record = 32767; })},
      // An escape that is not one stays as it is written.
      {"card_type=\\x4\nentry_code=\\q\n", with([](SharedState& s) {
         s.card_type = "\\x4";
         s.entry_code = "\\q";
       })},
      {"card_type=a\\x3db\n", with([](SharedState& s) { s.card_type = "a=b"; })},
      // The value runs to the line end, "=" included.
      {"authorization_reply=OK=123\n",
       with([](SharedState& s) { s.authorization_reply = "OK=123"; })},
  };
  for (const Case& c : cases) EXPECT_EQ(decode_shared_state(c.text), c.expected) << c.text;
}

class SharedStateFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() / ("state-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    old_dir = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    const char* old = std::getenv("TILL_STATE");
    had_state = old != nullptr;
    if (old) old_state = old;
  }
  void TearDown() override {
    std::filesystem::current_path(old_dir);
    std::filesystem::remove_all(dir);
    if (had_state)
      ::setenv("TILL_STATE", old_state.c_str(), 1);
    else
      ::unsetenv("TILL_STATE");
  }
  std::filesystem::path dir, old_dir;
  bool had_state = false;
  std::string old_state;
  std::unique_ptr<FileSystem> fs = make_posix_file_system();
};

TEST_F(SharedStateFileTest, UnsetStartsAFreshChainInTheWorkingDirectory) {
  std::ofstream(dir / "TILLSTATE.TXT") << "caller_id=SOLD\n";  // left by an earlier chain
  ::unsetenv("TILL_STATE");
  SharedStateFile f = shared_state_file_from_environment();
  EXPECT_TRUE(f.fresh);
  EXPECT_EQ(f.path, (dir / "TILLSTATE.TXT").string());
  ASSERT_NE(std::getenv("TILL_STATE"), nullptr);
  EXPECT_EQ(std::string(std::getenv("TILL_STATE")), f.path);
  EXPECT_EQ(load_shared_state(*fs, f), SharedState{});
  // The new file is there at once, for a program that chains away before saving.
  EXPECT_EQ(decode_shared_state(fs->read_file(f.path)), SharedState{});
  EXPECT_EQ(std::filesystem::status(f.path).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(SharedStateFileTest, NamedFileIsReadAndAMissingOneIsEmpty) {
  ::setenv("TILL_STATE", "chain.txt", 1);
  SharedStateFile f = shared_state_file_from_environment();
  EXPECT_FALSE(f.fresh);
  EXPECT_EQ(f.path, (dir / "chain.txt").string());
  EXPECT_EQ(std::string(std::getenv("TILL_STATE")), f.path);  // exported absolute
  EXPECT_EQ(load_shared_state(*fs, f), SharedState{});
  EXPECT_FALSE(std::filesystem::exists(f.path));

  save_shared_state(*fs, f.path, sample());
  EXPECT_EQ(load_shared_state(*fs, f), sample());
}

// A program killed (kill -9) at any moment while it saves the state leaves the state it
// had before or the one it was saving, never an empty or half-written file.
TEST_F(SharedStateFileTest, AKillWhileSavingLeavesTheOldStateOrTheNewWhole) {
  const std::string path = (dir / "state.txt").string();
  SharedState a = sample(), b = sample();
  b.caller_id = "NONE";
  b.authorization_reply = std::string(3000, 'X');  // a state of several pages
  save_shared_state(*fs, path, a);
  const std::string text_a = encode_shared_state(a), text_b = encode_shared_state(b);
  int killed_in_between = 0;
  for (int round = 0; round < 60; ++round) {
    // The child says when its first save (of b) is whole, so that the kill falls among
    // its saves however slowly a busy machine (or a sanitizer build) lets it start.
    int started[2];
    ASSERT_EQ(::pipe(started), 0);
    const pid_t child = ::fork();
    if (child == 0) {
      ::close(started[0]);
      for (int i = 0;; ++i) {
        save_shared_state(*fs, path, i % 2 ? a : b);
        if (i == 0 && ::write(started[1], "s", 1) != 1) ::_exit(1);
      }
    }
    ::close(started[1]);
    char byte = 0;
    ASSERT_EQ(::read(started[0], &byte, 1), 1);
    ::close(started[0]);
    ::usleep(useconds_t(200 + (round * 37) % 1500));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    const std::string left = fs->read_file(path);
    EXPECT_TRUE(left == text_a || left == text_b) << "round " << round << ": " << left.size();
    killed_in_between += left == text_b ? 1 : 0;
  }
  EXPECT_GT(killed_in_between, 0);
  // Nothing but the state file itself is left beside it to be read as a state.
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    EXPECT_TRUE(entry.path().filename() == "state.txt" ||
                entry.path().filename().string().starts_with("state.txt."))
        << entry.path();
}

}  // namespace
}  // namespace till
