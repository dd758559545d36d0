// The data tool on a terminal: an export and an import of more than a few thousand
// records say how far they have got on standard error, and say nothing when standard
// error is not a terminal.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/record_file.h"
#include "records/sales.h"
#include "support/tmux_session.h"

namespace {

namespace fs = std::filesystem;
using till::testing::TmuxSession;

TEST(TilldataProgress, LongJobsSayHowFarTheyHaveGotOnATerminalOnly) {
  TILL_SKIP_WITHOUT_TMUX();
  const std::string bin = TILL_BIN_DIR;
  const fs::path dir = fs::temp_directory_path() / ("till-progress-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path data = dir / "data";
  ASSERT_EQ(std::system((bin + "/tilldata init " + data.string() + " >/dev/null").c_str()), 0);
  // 6,000 history line records and 6,000 customers to import.
  auto fsys = till::make_posix_file_system();
  auto history = fsys->open_records((data / "HISTORY.DAT").string(), 128);
  for (int n = 2; n <= 6001; ++n) {
    till::HistoryRecord r;
    r.raw.fill(' ');
    r.set_invoice_number(int16_t(n / 3));
    r.set_sale_date("12-22-26");
    r.set_part_number("BOLT");
    r.set_quantity(1);
    history->write(n, r.bytes());
  }
  till::HistoryHeader h;
  h.raw.fill(' ');
  till::store_next_record(h.bytes(), till::HistoryHeader::F::next_record, 6002);
  history->write(1, h.bytes());
  {
    std::ofstream csv(dir / "big.csv");
    csv << "company_name\n";
    for (int i = 0; i < 6000; ++i) csv << "CUSTOMER " << i << "\n";
  }

  TmuxSession t("cd " + dir.string() + " && " + bin + "/tilldata --data " + data.string() +
                " export history > out.csv && " + bin + "/tilldata --data " + data.string() +
                " customers import big.csv && " + bin + "/tilldata --data " + data.string() +
                " export history 2>quiet.txt >/dev/null && " + bin + "/tilldata --data " +
                data.string() + " export history out2.csv; echo \"[exit $?]\"; sleep 600");
  ASSERT_TRUE(t.wait_for("[exit 0]")) << t.pane();
  const std::string pane = t.pane();
  EXPECT_NE(pane.find("exporting HISTORY.DAT: 6000 of 6000 records (100%)"), std::string::npos)
      << pane;
  EXPECT_NE(pane.find("importing big.csv: 6000 of 6000 records (100%)"), std::string::npos) << pane;
  EXPECT_NE(pane.find("imported 6000 customers"), std::string::npos) << pane;
  // Exported to a file, the line that says so follows the finished count on a line of
  // its own.
  EXPECT_NE(pane.find("records (100%)\nexported 6000 rows of HISTORY.DAT"), std::string::npos)
      << pane;
  EXPECT_EQ(fs::file_size(dir / "quiet.txt"), 0u);
  fs::remove_all(dir);
}

}  // namespace
