// Chaining from main: the files are closed and the state saved before the next program
// starts; a program that cannot be started leads to the error screen and the main menu.
#include "foundation/chain.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "support/fake_console.h"

namespace till {
namespace {

using testing::FakeConsole;
using testing::row_text;

// Records what the state file held when each program was started; names in `missing`
// cannot be started.
class RecordingStarter : public ProgramStarter {
 public:
  RecordingStarter(FileSystem& fs, std::string path) : fs_(fs), path_(std::move(path)) {}
  void start(const std::string& name) override {
    started.push_back(name);
    state_at_start.push_back(decode_shared_state(fs_.read_file(path_)));
    if (missing.count(name)) throw BasicError(53, "cannot start " + name);
  }
  int run_and_wait(const std::vector<std::string>&) override { return 0; }
  std::vector<std::string> started;
  std::vector<SharedState> state_at_start;
  std::set<std::string> missing;

 private:
  FileSystem& fs_;
  std::string path_;
};

class ChainTest : public ::testing::Test {
 protected:
  ChainTest()
      : path((std::filesystem::temp_directory_path() /
              ("chain-" + std::to_string(::getpid()) + ".txt"))
                 .string()),
        starter(*fs, path),
        screen(console, ProgramKind::Station),
        input(screen),
        trap(ProgramKind::Station, screen, input, state) {
    state.caller_id = "CASH";
    state.operator_initials = "ABC";
  }
  ~ChainTest() override { std::filesystem::remove(path); }

  ChainSite site(ProgramKind kind = ProgramKind::Station) {
    return ChainSite{
        kind,    screen, trap, *fs,
        starter, state,  path, [this] { starts_when_closed.push_back(starter.started.size()); }};
  }

  std::unique_ptr<FileSystem> fs = make_posix_file_system();
  std::string path;
  RecordingStarter starter;
  FakeConsole console;
  Screen screen;
  Input input;
  SharedState state;
  ErrorTrap trap;
  std::vector<size_t> starts_when_closed;
};

TEST_F(ChainTest, ClosesSavesAndStarts) {
  ChainSite s = site();
  EXPECT_EQ(start_next_program(s, "COUNTER"), 0);
  EXPECT_EQ(starts_when_closed, std::vector<size_t>{0});  // closed before the start
  ASSERT_EQ(starter.started, std::vector<std::string>{"COUNTER"});
  EXPECT_EQ(starter.state_at_start[0], state);
  EXPECT_EQ(starter.state_at_start[0].operator_initials, "ABC");
}

TEST_F(ChainTest, MissingProgramShowsTheErrorScreenThenTheMainMenu) {
  starter.missing = {"COUNTER"};
  console.type("x");
  ChainSite s = site();
  EXPECT_EQ(start_next_program(s, "COUNTER"), 0);
  EXPECT_EQ(starter.started, (std::vector<std::string>{"COUNTER", "MAINHUB"}));
  EXPECT_EQ(row_text(console.last, 2, 30, 48), " 53 < ERROR > 9000 ");
  EXPECT_TRUE(console.keys.empty());
  EXPECT_EQ(starts_when_closed, (std::vector<size_t>{0, 1}));
  // Leaving to the main menu forgets the operator, as the station's way there does.
  EXPECT_EQ(starter.state_at_start[1].operator_initials, "");
  EXPECT_EQ(starter.state_at_start[1].caller_id, "CASH");
}

TEST_F(ChainTest, NoMainMenuEndsWithAMessage) {
  starter.missing = {"COUNTER", "MAINHUB"};
  console.type("x");
  ChainSite s = site();
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(start_next_program(s, "COUNTER"), 1);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("tillmain: cannot start COUNTER"), std::string::npos) << err;
  EXPECT_NE(err.find("MAINHUB"), std::string::npos) << err;

  // Leaving straight for the main menu that is not there: no error screen first.
  starter.started.clear();
  ChainSite direct = site(ProgramKind::Roster);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(start_next_program(direct, "MAINHUB"), 1);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("roster: "), std::string::npos);
  EXPECT_EQ(starter.started, std::vector<std::string>{"MAINHUB"});
}

TEST_F(ChainTest, ReportProgramHandsOnItsShorterBlock) {
  ChainSite s = site(ProgramKind::Roster);
  state.caller_id = "DUM";
  EXPECT_EQ(start_next_program(s, "PATRONS"), 0);
  EXPECT_EQ(starter.state_at_start[0].caller_id, "DUM");
  EXPECT_EQ(starter.state_at_start[0].operator_initials, "");
}

}  // namespace
}  // namespace till
