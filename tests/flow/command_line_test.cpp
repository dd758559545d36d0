// Every program of the suite answers --help and --version before it touches the terminal
// or the data: run in an empty folder with no terminal, it prints and leaves nothing
// behind; any other argument is refused.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>

#include "support/command_run.h"

namespace {

namespace fs = std::filesystem;

using ProgramRun = till::testing::CommandRun;

// Runs `program` of the build with `arg` in `dir`, with no terminal and no settings;
// standard error is folded into the output.
ProgramRun run(const fs::path& dir, const std::string& program, const std::string& arg) {
  const std::string cmd = "cd '" + dir.string() + "' && env -i PATH=/usr/bin:/bin '" +
                          std::string(TILL_BIN_DIR) + "/" + program + "' " + arg +
                          " </dev/null 2>&1";
  return till::testing::run_command(cmd);
}

TEST(CommandLine, HelpAndVersionTouchNeitherTerminalNorData) {
  const fs::path dir = fs::temp_directory_path() / ("till-cmdline-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  for (const char* program : {"tillmain", "roster", "tilldata", "mainhub", "counter", "wicket",
                              "turnstil", "patrons", "stockrm", "pending", "archive", "paylink"}) {
    SCOPED_TRACE(program);
    const ProgramRun version = run(dir, program, "--version");
    EXPECT_EQ(version.status, 0) << version.out;
    EXPECT_TRUE(std::regex_match(version.out,
                                 std::regex(std::string(program) + " [0-9]+\\.[0-9]+\\.[0-9]+\n")))
        << version.out;
    const ProgramRun help = run(dir, program, "--help");
    EXPECT_EQ(help.status, 0) << help.out;
    EXPECT_EQ(help.out.rfind("usage: ", 0), 0u) << help.out;
    EXPECT_NE(help.out.find(program), std::string::npos) << help.out;
    EXPECT_TRUE(fs::is_empty(dir)) << "left a file behind";
  }
  // The full-screen programs and the stand-ins take no other argument.
  for (const char* program : {"tillmain", "roster", "mainhub"}) {
    const ProgramRun bad = run(dir, program, "--frobnicate");
    EXPECT_EQ(bad.status, 2) << program;
    EXPECT_NE(bad.out.find("unknown argument '--frobnicate'"), std::string::npos) << bad.out;
  }
  EXPECT_TRUE(fs::is_empty(dir));
  fs::remove_all(dir);
}

// A station pointed at a folder that holds no data set (a TILL_DATA mistyped, or a
// folder not made into one yet) says so and how to put it right, and makes nothing
// there: a file it left would make `tilldata init` of that folder, the way the message
// offers, refuse it as a data set already there.
TEST(CommandLine, AStationWithoutADataSetSaysSoAndMakesNothing) {
  const fs::path root = fs::temp_directory_path() / ("till-nodata-" + std::to_string(getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "work");
  fs::create_directories(root / "empty");
  struct Case {
    fs::path data;
    std::string says;
  } cases[] = {{root / "empty", "no data set in " + (root / "empty").string() + " (TILL_DATA)"},
               {root / "typo", "the data folder " + (root / "typo").string() +
                                   " (TILL_DATA) does not exist"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    const ProgramRun r = till::testing::run_command(
        "cd '" + (root / "work").string() + "' && env -i PATH=/usr/bin:/bin TILL_DATA='" +
        c.data.string() + "' TILL_KEYS=/dev/null TILL_CHAIN=stop '" + TILL_BIN_DIR +
        "/tillmain' </dev/null 2>&1");
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("tilldata init " + c.data.string()), std::string::npos) << r.out;
  }
  EXPECT_TRUE(fs::is_empty(root / "empty")) << "left a file behind";
  EXPECT_FALSE(fs::exists(root / "typo"));
  fs::remove_all(root);
}

}  // namespace
