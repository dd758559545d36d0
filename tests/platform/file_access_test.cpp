// The access of the files the programs make: taken from their folder (the group's
// when the folder is a group's, whatever the umask), kept when a file is rewritten, and
// a folder handed to a group.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "platform/record_file.h"
#include "platform_test_support.h"

namespace till {
namespace {

using test::error_code_of;
using test::TempDir;

// Sets the umask until the end of the scope.
class ScopedUmask {
 public:
  explicit ScopedUmask(mode_t mask) : old_(::umask(mask)) {}
  ~ScopedUmask() { ::umask(old_); }

 private:
  mode_t old_;
};

struct stat stat_of(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) ADD_FAILURE() << "no " << path;
  return st;
}

unsigned mode_of(const std::string& path) {
  return stat_of(path).st_mode & 07777;
}

// Every way the seam makes a new file, with the access of a file of the shop's.
const std::vector<std::pair<const char*, std::function<void(FileSystem&, const std::string&)>>>
    kMakers = {
        {"open_records", [](FileSystem& fs, const std::string& p) { fs.open_records(p, 8); }},
        {"write_file", [](FileSystem& fs, const std::string& p) { fs.write_file(p, "x"); }},
        {"create_file",
         [](FileSystem& fs, const std::string& p) { fs.create_file(p, "x", kSharedFileMode); }},
        {"append_file", [](FileSystem& fs, const std::string& p) { fs.append_file(p, "x\n"); }},
        {"replace_file", [](FileSystem& fs, const std::string& p) { fs.replace_file(p, "x"); }},
        {"replace_file_unflushed",
         [](FileSystem& fs, const std::string& p) { fs.replace_file_unflushed(p, "x"); }},
};

TEST(FileAccess, NewFilesTakeTheFoldersAccess) {
  struct Case {
    unsigned folder;
    mode_t umask;
    unsigned shop_file, owner_only;
  } cases[] = {
      {0700, 022, 0644, 0600},   // one user's folder: the umask decides
      {0755, 077, 0600, 0600},   //
      {0775, 022, 0664, 0600},   // a group's folder: the group writes, whatever the umask
      {02770, 077, 0660, 0600},  //
      {02775, 002, 0664, 0600},  //
      {01777, 022, 0644, 0600},  // a folder everyone writes is no group's
  };
  auto fs = make_posix_file_system();
  for (const Case& c : cases) {
    TempDir dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), c.folder), 0);
    ScopedUmask mask(c.umask);
    int n = 0;
    for (const auto& [how, make] : kMakers) {
      SCOPED_TRACE(std::string(how) + " in a folder " + std::to_string(c.folder) + " umask " +
                   std::to_string(c.umask));
      const std::string path = dir / ("F" + std::to_string(++n));
      make(*fs, path);
      EXPECT_EQ(mode_of(path), c.shop_file);
    }
    // The secrets stay their owner's in every folder.
    fs->write_file(dir / "SECRET", "4111", kOwnerOnlyMode);
    fs->create_file(dir / "REQUEST.TXT", "4111", kOwnerOnlyMode);
    fs->replace_file(dir / "STATE.TXT", "a=1", kOwnerOnlyMode);
    for (const char* name : {"SECRET", "REQUEST.TXT", "STATE.TXT"})
      EXPECT_EQ(mode_of(dir / name), c.owner_only) << name;
  }
}

TEST(FileAccess, AFileThereKeepsItsAccess) {
  TempDir dir;
  ASSERT_EQ(::chmod(dir.path().c_str(), 02775), 0);
  ScopedUmask mask(022);
  auto fs = make_posix_file_system();
  int n = 0;
  for (const auto& [how, make] : kMakers) {
    if (std::string(how) == "create_file") continue;  // refuses a name already there
    SCOPED_TRACE(how);
    const std::string path = dir / ("F" + std::to_string(++n));
    test::write_text_file(path, "old", 0640);
    make(*fs, path);
    EXPECT_EQ(mode_of(path), 0640u) << "neither widened to the folder's nor narrowed";
  }
  // A secret written over a file that others could read is narrowed to its owner.
  test::write_text_file(dir / "STATE.TXT", "old", 0664);
  fs->replace_file(dir / "STATE.TXT", "a=1", kOwnerOnlyMode);
  EXPECT_EQ(mode_of(dir / "STATE.TXT"), 0600u);
}

TEST(FileAccess, AFileReplacedWholeKeepsItsGroupAndOwner) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user and group";
  TempDir dir;
  const std::string path = dir / "I-CUST.DAT";
  test::write_text_file(path, "old", 0664);
  ASSERT_EQ(::chown(path.c_str(), 61234, 61235), 0);
  make_posix_file_system()->replace_file(path, "new");
  const struct stat st = stat_of(path);
  EXPECT_EQ(st.st_uid, 61234u);
  EXPECT_EQ(st.st_gid, 61235u);
  EXPECT_EQ(st.st_mode & 07777, 0664u);
  EXPECT_EQ(test::read_whole_file(path), "new");
}

TEST(FileAccess, AFolderGivenToAGroup) {
  // Root can give any group; anyone can give their own.
  const gid_t gid = ::geteuid() == 0 ? 61236 : ::getegid();
  TempDir outside, dir;
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  test::write_text_file(dir / "#PGM.DAT", "x", 0644);
  test::write_text_file(dir / "PRINTER.LOG", "x", 0600);
  test::write_text_file(outside / "ELSEWHERE", "x", 0600);
  ASSERT_EQ(::symlink((outside / "ELSEWHERE").c_str(), (dir / "LINK.DAT").c_str()), 0);
  ASSERT_EQ(::mkdir((dir / "old").c_str(), 0700), 0);
  auto fs = make_posix_file_system();

  const FileSystem::SharedFolder shared = fs->share_with_group(dir.path(), std::to_string(gid));
  EXPECT_EQ(shared.mode, 02775u);
  EXPECT_EQ(shared.files, 2);
  EXPECT_EQ(mode_of(dir.path()), 02775u);
  EXPECT_EQ(stat_of(dir.path()).st_gid, gid);
  EXPECT_EQ(mode_of(dir / "#PGM.DAT"), 0664u);
  EXPECT_EQ(mode_of(dir / "PRINTER.LOG"), 0660u);
  EXPECT_EQ(stat_of(dir / "PRINTER.LOG").st_gid, gid);
  EXPECT_EQ(mode_of(outside / "ELSEWHERE"), 0600u) << "a link is not followed";
  EXPECT_EQ(mode_of(dir / "old"), 0700u) << "a subfolder is left alone";

  // A file made there afterwards, by a user of umask 022, is the group's.
  ScopedUmask mask(022);
  fs->open_records(dir / "2.RDO", 512);
  EXPECT_EQ(mode_of(dir / "2.RDO"), 0664u);
  EXPECT_EQ(stat_of(dir / "2.RDO").st_gid, gid);

  EXPECT_EQ(error_code_of([&] { fs->share_with_group(dir.path(), "no-such-group-of-the-shop"); }),
            err::kBadFileName);
  EXPECT_EQ(error_code_of([&] { fs->share_with_group(dir / "missing", std::to_string(gid)); }),
            err::kFileNotFound);
}

TEST(FileAccess, AFailureNamesItsFile) {
  TempDir dir;
  auto fs = make_posix_file_system();
  try {
    fs->open_records(dir / "no-such-folder/1.RDO", 512);
    FAIL() << "no error";
  } catch (const BasicError& e) {
    EXPECT_EQ(e.path(), dir / "no-such-folder/1.RDO");
  }
}

}  // namespace
}  // namespace till
