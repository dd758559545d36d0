// Stations side by side on one data set: a station started in a folder whose state file
// another running program holds is refused and leaves that program's hand-off alone; a
// chain started afresh is the station TILL_STATION names, and the main menu and the
// order entry give that number back whatever a program before left.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "flow/station_harness.h"
#include "platform/state_hold.h"

namespace till::station_flow {
namespace {

class StationNumbers : public ::testing::Test {
 protected:
  void SetUp() override { data.program_data(ProgramData{}); }
  DataSet data;
};

TEST_F(StationNumbers, ADefaultStateFileHeldByAnotherProgramIsRefusedAndKept) {
  // Station 1 waits in this folder with a sold order handed to it.
  SharedState sold;
  sold.station_id = "1";
  sold.caller_id = "SOLD";
  const std::string handed = encode_shared_state(sold);
  spit(data.dir / "TILLSTATE.TXT", handed);
  int ready[2];
  ASSERT_EQ(::pipe2(ready, O_CLOEXEC), 0);
  const pid_t first = ::fork();
  if (first == 0) {
    auto hold = take_state_hold((data.dir / "TILLSTATE.TXT").string());
    char c = 1;
    if (::write(ready[1], &c, 1) != 1) ::_exit(1);
    ::pause();
    ::_exit(0);
  }
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);

  // A second station started in the same folder without TILL_STATE.
  for (const char* program : {"tillmain", "mainhub"}) {
    RunResult r = data.run(program, "", {{"TILL_STATE", ""}});
    EXPECT_EQ(r.status, 1) << program;
    EXPECT_NE(r.err.find("TILL_STATE=FILE"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("working folder of its own"), std::string::npos) << r.err;
  }
  EXPECT_EQ(slurp(data.dir / "TILLSTATE.TXT"), handed);
  ::kill(first, SIGTERM);
  ::waitpid(first, nullptr, 0);
  ::close(ready[0]);
  ::close(ready[1]);

  // Once the first has ended the folder's state file is free again.
  RunResult r = data.run("mainhub", "Q", {{"TILL_STATE", ""}});
  EXPECT_EQ(r.status, 0) << r.err;
}

TEST_F(StationNumbers, TheStationSettingNamesAFreshChainAndComesBack) {
  struct Case {
    const char* program;
    std::string left;  // station_id the state file holds before
    const char* keys;
    std::map<std::string, std::string> env;
    std::string want;  // station_id it hands on
  };
  const Case cases[] = {
      // Afresh: no state file named; the number comes from the setting.
      {"mainhub", "", "1", {{"TILL_STATE", ""}, {"TILL_STATION", "2"}}, "2"},
      {"mainhub", "", "1", {{"TILL_STATE", ""}}, "1"},
      // The main menu gives the station its own number back.
      {"mainhub", "1", "1", {{"TILL_STATION", "3"}}, "3"},
      {"mainhub", "7", "1", {}, "7"},
      // The invoice messages work as station 1; order entry hands the station back.
      {"wicket", "1", "x", {{"TILL_STATION", "2"}}, "2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + c.keys);
    std::filesystem::remove(data.dir / "TILLSTATE.TXT");
    SharedState s;
    s.station_id = c.left;
    s.caller_id = std::string(c.program) == "wicket" ? "NOTICES" : "NONE";
    data.state(s);
    RunResult r = data.run(c.program, c.keys, c.env);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.next_program, "TILLMAIN");
    const SharedState after = c.env.count("TILL_STATE")
                                  ? decode_shared_state(slurp(data.dir / "TILLSTATE.TXT"))
                                  : r.state;
    EXPECT_EQ(after.station_id, c.want);
  }
  RunResult bad = data.run("tillmain", "", {{"TILL_STATION", "two"}});
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.err.find("TILL_STATION=two is not a station number"), std::string::npos) << bad.err;
}

}  // namespace
}  // namespace till::station_flow
