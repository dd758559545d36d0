// Stations side by side on one data set: a station started in a folder whose state file
// another running program holds is refused and leaves that program's hand-off alone; a
// chain started afresh is the station TILL_STATION names, and the main menu and the
// order entry give that number back whatever a program before left; stations started at
// once take order numbers of their own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>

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

// Six stations started at the same moment, each in a folder of its own, show six
// different order numbers on their main screens, and the counter has moved past all
// of them.
TEST_F(StationNumbers, StationsStartedAtOnceTakeOrderNumbersOfTheirOwn) {
  constexpr int kStations = 6;
  std::vector<pid_t> pids;
  for (int n = 1; n <= kStations; ++n) {
    const fs::path folder = data.dir / ("st" + std::to_string(n));
    fs::create_directories(folder);
    SharedState s;
    s.station_id = std::to_string(n);
    s.caller_id = "NONE";
    spit(folder / "STATE.TXT", encode_shared_state(s));
    pids.push_back(data.start("tillmain", "",
                              {{"TILL_STATE", (folder / "STATE.TXT").string()},
                               {"TILL_SCREEN", (folder / "screen.txt").string()}}));
  }
  std::set<std::string> shown;
  for (int n = 1; n <= kStations; ++n) {
    int status = 0;
    ::waitpid(pids[size_t(n - 1)], &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << "station " << n;
    const fs::path folder = data.dir / ("st" + std::to_string(n));
    const Dump d = Dump::parse(slurp(folder / "screen.txt"));
    ASSERT_TRUE(d.shows(6, 21, "ORD#:")) << "station " << n;
    shown.insert(d.cells(6, 26, 28));  // the number's blank is under the label's colon
  }
  // The counter stood at 42: the six took 42 to 47 among them, one each.
  EXPECT_EQ(shown, (std::set<std::string>{"42 ", "43 ", "44 ", "45 ", "46 ", "47 "}));
  std::array<uint8_t, 128> rec{};
  data.file_system->open_records((data.dir / "#PGM.DAT").string(), 128)->read(16, rec);
  EXPECT_EQ(get_single(rec, 11), 48);
}

}  // namespace
}  // namespace till::station_flow
