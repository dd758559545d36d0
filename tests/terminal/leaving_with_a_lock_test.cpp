// Leaving a sale half-way on a real terminal: the station is started with a sold order
// in a detached tmux session, meets a record another station holds, a printer that is
// not ready or a failure that ends in its error screen, and is left there with the key
// the line or the screen asks for, while it holds the sale's locks. It must end as every
// way out ends: the next program named, exit status 0 (no signal), and the terminal given
// back with output processing, echo and line editing on.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "flow/posting_fixture.h"
#include "support/tmux_session.h"

namespace till::posting_flow {
namespace {

using till::testing::TmuxSession;

// Locks this test holds as "another station" for the length of one run.
struct OtherStation {
  std::vector<std::unique_ptr<RecordFile>> files;
  std::vector<RecordLock> locks;
  void hold(PostingData& data, const std::string& name, int length, int64_t record) {
    files.push_back(data.records(name, length));
    locks.emplace_back(*files.back(), record);
  }
};

// The slot of a part in the inventory file.
int64_t slot_of(PostingData& data, const std::string& part) {
  auto inv = data.records("#INV.DAT", 384);
  auto sup = data.records("#USE.DAT", 30);
  return locate_part(*inv, *sup, kTableSize, kSupersedeSize, part).slot;
}

struct LeaveCase {
  const char* name;
  // Changes the data set, the state or the run's shell lines, and takes locks.
  std::function<void(PostingData&, SharedState&, std::string& shell, OtherStation&)> setup;
  const char* shown;  // what the station shows before the key
  const char* key;    // tmux key name
  const char* next;   // the program the station names next
};

class LeavingWithALock : public ::testing::TestWithParam<LeaveCase> {};

TEST_P(LeavingWithALock, EndsWithTheNextProgramAndTheTerminalBack) {
  TILL_SKIP_WITHOUT_TMUX();
  const LeaveCase& c = GetParam();
  PostingData data;
  data.part("BOLT", 10);
  data.order({{"BOLT", 2, 5, 3, true}, {"LABOR", 1, 40, 0, false, true}}, 0.6f);
  SharedState state = PostingData::sold(kInState, "NET-30", false);
  std::string shell = "export TILL_LPT1=/dev/null\n";
  OtherStation other;
  c.setup(data, state, shell, other);
  data.state(state);

  const std::string dir = data.dir.string();
  const std::string bin = TILL_BIN_DIR;
  till::testing::spit(data.dir / "run.sh",
                      "cd " + dir + "\n" + "unset TILL_KEYS TILL_SCREEN TILL_NOW\n" +
                          "export TERM=xterm TILL_DATA=" + dir + " TILL_STATE=" + dir +
                          "/STATE.TXT TILL_CHAIN=stop TILL_SUITE_DIR=" + bin + "\n" + shell + bin +
                          "/tillmain 2>err.txt\n" + "echo \"[exit $?]\"\n" +
                          "echo \"[modes $(stty -a | tr ' ;' '\\n\\n' | grep -xE -- "
                          "'-?(opost|icanon|echo)' | tr '\\n' ' ')]\"\n" +
                          "sleep 600\n");
  TmuxSession t("bash " + dir + "/run.sh");
  ASSERT_TRUE(t.wait_for(c.shown)) << t.pane();
  t.send(c.key);
  ASSERT_TRUE(t.wait_for("[modes ")) << t.pane();
  const std::string pane = t.capture("-J");
  EXPECT_NE(pane.find(std::string("start ") + c.next), std::string::npos) << pane;
  EXPECT_NE(pane.find("[exit 0]"), std::string::npos) << pane;
  for (const char* mode : {" opost ", " icanon ", " echo "})
    EXPECT_NE(pane.find(mode), std::string::npos) << mode << " is off:\n" << pane;
  EXPECT_EQ(till::testing::slurp(data.dir / "err.txt"), "");
}

const LeaveCase kCases[] = {
    {"PartInUse",
     [](PostingData& d, SharedState&, std::string&, OtherStation& o) {
       o.hold(d, "#INV.DAT", 384, slot_of(d, "BOLT"));
     },
     "{LLL} (INVENTORY)  File is in Use", "C-z", "MAINHUB"},
    {"HistoryLineInUse",
     [](PostingData& d, SharedState&, std::string&, OtherStation& o) {
       o.hold(d, "HISTORY.DAT", 128, 2);
     },
     "{X} (HISTORY)  File is in Use", "C-z", "MAINHUB"},
    {"AgingRecordInUse",
     [](PostingData& d, SharedState&, std::string&, OtherStation& o) {
       o.hold(d, "I-AGING.DAT", 128, 2);
     },
     "{S} (A/R)  File is in Use", "C-z", "MAINHUB"},
    {"InvoiceReportInUse",
     [](PostingData& d, SharedState&, std::string&, OtherStation& o) {
       o.hold(d, "INVOIRPT.DAT", 128, 2);
     },
     "{T} (INVOIRPT)  File is in Use", "C-z", "MAINHUB"},
    {"PrinterNotReady",
     [](PostingData&, SharedState&, std::string& shell, OtherStation&) {
       shell += "export TILL_LPT1='|exit 3'\n";
     },
     // Ctrl+Z, then a key for the line that says the number is void.
     "Printer is Not Ready", "C-z x", "MAINHUB"},
    // A file-size limit of one block: the sale's writes go past it (the error screen, not
    // SIGXFSZ). Which step meets it first is the in-process tests' business.
    {"FileSizeLimit",
     [](PostingData& d, SharedState&, std::string& shell, OtherStation&) {
       ASSERT_GT(slot_of(d, "BOLT"), 3);
       shell += "ulimit -f 1\n";
     },
     "61 < ERROR >", "x", "MAINHUB"},
    {"HoldFileNameOf300Characters",
     [](PostingData&, SharedState& s, std::string&, OtherStation&) {
       s.hold_file_name = std::string(300, 'H');
     },
     "64 < ERROR >", "x", "MAINHUB"},
    {"HoldFileThatIsAFolder",
     [](PostingData& d, SharedState& s, std::string&, OtherStation&) {
       s.hold_file_name = "H1";
       std::filesystem::create_directory(d.dir / "H1.HLD");
     },
     "File Path Error", "C-z", "MAINHUB"},
    {"InventoryTableSizeZero",
     [](PostingData& d, SharedState&, std::string&, OtherStation&) {
       d.pgm(3, 3, std::string(4, '\0'));
     },
     "Your Inventory File Needs Repair", "x", "TILLMAIN"},
    {"SupersedeTableSizeZero",
     [](PostingData& d, SharedState&, std::string&, OtherStation&) {
       d.pgm(3, 7, std::string(2, '\0'));
       d.order({{"NOT-ON-FILE", 1, 5, 1}}, 0);
     },
     "11 < ERROR > 406", "x", "MAINHUB"},
};

INSTANTIATE_TEST_SUITE_P(Station, LeavingWithALock, ::testing::ValuesIn(kCases),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace till::posting_flow
