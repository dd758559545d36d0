// The data-set tool run as a program from a test: a temporary folder with the data set
// in data/, the tool started with TILL_DATA and a fixed clock, its exit status and both
// outputs kept; optionally as a user whom the files' modes stop (root writes whatever
// the modes say).
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace till::tilldata_flow {

namespace fs = std::filesystem;

inline std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline void spit(const fs::path& p, const std::string& s) {
  std::ofstream(p, std::ios::binary) << s;
}

struct ToolRun {
  int status = -1;
  std::string out, err;
};

// The user "nobody": whom a test runs the tool as when it must be stopped by a mode.
inline constexpr uid_t kOtherUser = 65534;
inline constexpr gid_t kOtherGroup = 65534;

// Runs tilldata with the arguments on the data folder `data` (through TILL_DATA) at a
// fixed clock, its outputs kept in files of `out_dir`; `prefix` comes before it on the
// command line (setpriv, to run it as another user).
inline ToolRun run_tilldata(const fs::path& data, const fs::path& out_dir,
                            const std::vector<std::string>& args,
                            const std::vector<std::string>& prefix = {}) {
  const fs::path out = out_dir / "stdout", err = out_dir / "stderr";
  const pid_t pid = fork();
  if (pid == 0) {
    const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    dup2(o, 1);
    dup2(e, 2);
    setenv("TILL_DATA", data.c_str(), 1);
    setenv("TILL_NOW", "03-04-2027 10:00:00", 1);
    std::vector<std::string> argv_text = prefix;
    argv_text.push_back(std::string(TILL_BIN_DIR) + "/tilldata");
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return ToolRun{WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(out), slurp(err)};
}

class TilldataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() /
           ("tilldata-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::create_directories(root);
    data = root / "data";
  }
  void TearDown() override { fs::remove_all(root); }

  // Runs tilldata with the arguments (the data directory through TILL_DATA); with
  // `as_other_user`, as kOtherUser when the tests run as root (the tree is given to
  // that user first), as the tests' own user otherwise.
  ToolRun tilldata(const std::vector<std::string>& args, bool as_other_user = false) {
    const bool drop = as_other_user && ::geteuid() == 0;
    if (drop) give_tree_to_other_user();
    std::vector<std::string> prefix;
    if (drop) {
      prefix = {"/usr/bin/setpriv", "--reuid=" + std::to_string(kOtherUser),
                "--regid=" + std::to_string(kOtherGroup), "--clear-groups"};
    }
    return run_tilldata(data, root, args, prefix);
  }

  // Everything under the test's folder belongs to kOtherUser, so that the modes alone
  // say what that user may write.
  void give_tree_to_other_user() {
    for (const auto& e : fs::recursive_directory_iterator(root))
      if (::lchown(e.path().c_str(), kOtherUser, kOtherGroup) != 0) ADD_FAILURE() << e.path();
    if (::chown(root.c_str(), kOtherUser, kOtherGroup) != 0) ADD_FAILURE() << root;
  }

  std::string stored(const std::string& file) { return slurp(data / file); }
  std::string bytes_at(const std::string& file, size_t record_length, int record, size_t offset,
                       size_t width) {
    return stored(file).substr(static_cast<size_t>(record - 1) * record_length + offset, width);
  }
  // The names in the data folder, sorted.
  std::vector<std::string> listing() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(data)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path root, data;
};

}  // namespace till::tilldata_flow
