// Record files: locks between processes and between open files of one process, reads
// past the end, record numbers, whole-file operations and file names.
#include "platform/record_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>

#include "platform_test_support.h"

namespace till {
namespace {

using test::error_code_of;
using test::TempDir;

constexpr int kLen = 10;

// Another station: a child process that opens the file itself and holds a lock on a
// range until released.
class OtherStation {
 public:
  OtherStation(const std::string& path, int64_t n, int64_t count, bool shared) {
    if (::pipe2(ready_, O_CLOEXEC) != 0 || ::pipe2(go_, O_CLOEXEC) != 0) std::abort();
    pid_ = ::fork();
    if (pid_ == 0) {
      auto fs = make_posix_file_system();
      auto f = fs->open_records(path, kLen);
      shared ? f->lock_shared(n, count) : f->lock(n, count);
      char c = 'L';
      (void)!::write(ready_[1], &c, 1);
      (void)!::read(go_[0], &c, 1);  // until released (or the parent's end closes)
      ::_exit(0);
    }
    char c;
    if (::read(ready_[0], &c, 1) != 1) std::abort();
  }
  ~OtherStation() { release(); }
  void release() {
    if (pid_ <= 0) return;
    char c = 'U';
    (void)!::write(go_[1], &c, 1);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
    for (int fd : {ready_[0], ready_[1], go_[0], go_[1]}) ::close(fd);
  }

 private:
  pid_t pid_ = -1;
  int ready_[2], go_[2];
};

// The error another process gets for an exclusive lock of records n..n+count-1.
int lock_error_in_other_process(const std::string& path, int64_t n, int64_t count = 1) {
  return test::run_in_child([&] {
           auto f = make_posix_file_system()->open_records(path, kLen);
           return error_code_of([&] { f->lock(n, count); });
         })
      .status;
}

class RecordFileTest : public ::testing::Test {
 protected:
  TempDir dir;
  std::string path = dir / "CUST.DAT";
  std::unique_ptr<FileSystem> fs = make_posix_file_system();
};

TEST_F(RecordFileTest, RecordLockedByAnotherProcessIsInUseButNotItsNeighbours) {
  auto f = fs->open_records(path, kLen);
  OtherStation other(path, 2, 1, /*shared=*/false);

  EXPECT_EQ(error_code_of([&] { f->lock(2); }), err::kAccessDenied);
  EXPECT_EQ(error_code_of([&] { f->lock_shared(2); }), err::kAccessDenied);
  EXPECT_EQ(error_code_of([&] { f->lock(1); }), 0);
  EXPECT_EQ(error_code_of([&] { f->lock(3); }), 0);
  EXPECT_EQ(error_code_of([&] { f->lock(1, 3); }), err::kAccessDenied) << "range over record 2";

  other.release();
  EXPECT_EQ(error_code_of([&] { f->lock(2); }), 0);
}

TEST_F(RecordFileTest, SharedLocksExcludeOnlyWriters) {
  auto f = fs->open_records(path, kLen);
  OtherStation reader(path, 5, 2, /*shared=*/true);  // records 5 and 6

  EXPECT_EQ(error_code_of([&] { f->lock_shared(5, 2); }), 0);
  EXPECT_EQ(error_code_of([&] { f->lock(6); }), err::kAccessDenied);
  // The failed upgrade must leave our shared lock in place.
  reader.release();
  EXPECT_EQ(lock_error_in_other_process(path, 6), err::kAccessDenied);
  f->lock(6);
  f->unlock(5, 2);
  EXPECT_EQ(lock_error_in_other_process(path, 5, 2), 0);
}

TEST_F(RecordFileTest, TwoOpenFilesInOneProcessConflict) {
  auto a = fs->open_records(path, kLen);
  auto b = fs->open_records(path, kLen);
  a->lock(2);
  EXPECT_EQ(error_code_of([&] { a->lock(2); }), 0) << "relocking one's own record";
  EXPECT_EQ(error_code_of([&] { b->lock(2); }), err::kAccessDenied);
  EXPECT_EQ(error_code_of([&] { b->lock_shared(2); }), err::kAccessDenied);
  b->lock(3);
  EXPECT_EQ(error_code_of([&] { a->lock(3); }), err::kAccessDenied);

  a->unlock(2);
  EXPECT_EQ(error_code_of([&] { b->lock(2); }), 0);
  {
    RecordLock held(*a, 4);
    EXPECT_EQ(error_code_of([&] { b->lock(4); }), err::kAccessDenied);
  }
  EXPECT_EQ(error_code_of([&] { b->lock(4); }), 0) << "RecordLock released at scope end";
}

// A lock value is counted on its file while it holds the lock, hands it on when moved
// and counts nothing when the lock could not be taken.
TEST_F(RecordFileTest, RecordLockValuesAreCountedOnTheirFile) {
  auto a = fs->open_records(path, kLen);
  auto b = fs->open_records(path, kLen);
  RecordLock reading(*a, 5, 2, RecordLock::Kind::shared);
  EXPECT_EQ(a->locks_out(), 1);
  EXPECT_EQ(error_code_of([&] { RecordLock other(*b, 6, 1, RecordLock::Kind::shared); }), 0);
  EXPECT_EQ(error_code_of([&] { RecordLock writer(*b, 6); }), err::kAccessDenied);
  EXPECT_EQ(b->locks_out(), 0) << "a lock not taken is not counted";

  RecordLock moved = std::move(reading);
  EXPECT_FALSE(reading.held());
  EXPECT_TRUE(moved.held());
  EXPECT_EQ(a->locks_out(), 1);
  RecordLock second(*a, 9);
  moved = std::move(second);  // the range 5-6 goes, record 9 is held
  EXPECT_EQ(a->locks_out(), 1);
  EXPECT_EQ(error_code_of([&] { RecordLock writer(*b, 6); }), 0);
  EXPECT_EQ(error_code_of([&] { RecordLock writer(*b, 9); }), err::kAccessDenied);
  moved.release();
  EXPECT_EQ(a->locks_out(), 0);
  EXPECT_EQ(error_code_of([&] { RecordLock writer(*b, 9); }), 0);
}

// Closing a file releases its locks; a lock value that goes after its file has nothing
// left to do and must not touch the file that is gone.
TEST_F(RecordFileTest, ALockThatOutlivesItsFileLetsItBe) {
  auto a = fs->open_records(path, kLen);
  RecordLock held(*a, 3);
  a.reset();
  EXPECT_FALSE(held.held());
  EXPECT_EQ(lock_error_in_other_process(path, 3, 1), 0) << "the closing released it";
  held.release();
}

TEST_F(RecordFileTest, ClosingOneFileKeepsTheOtherFilesLocks) {
  auto a = fs->open_records(path, kLen);
  a->lock(2);
  {
    auto c = fs->open_records(path, kLen);
    c->lock(7);
    std::vector<uint8_t> rec(kLen);
    c->read(2, rec);
  }
  EXPECT_EQ(lock_error_in_other_process(path, 2), err::kAccessDenied);
  EXPECT_EQ(lock_error_in_other_process(path, 7), 0) << "the closed file's lock is gone";
  a.reset();
  EXPECT_EQ(lock_error_in_other_process(path, 2), 0);
}

TEST_F(RecordFileTest, ReadsPastTheEndAreZeroAndWritesExtend) {
  auto f = fs->open_records(path, 4);
  const uint8_t abcd[] = {'A', 'B', 'C', 'D'};
  f->write(3, abcd);
  EXPECT_EQ(test::read_whole_file(path), std::string("\0\0\0\0\0\0\0\0ABCD", 12));
  EXPECT_EQ(f->record_count(), 3);

  std::vector<uint8_t> rec(4, 0xEE);
  f->read(3, rec);
  EXPECT_EQ(rec, (std::vector<uint8_t>{'A', 'B', 'C', 'D'}));
  f->read(9, rec);
  EXPECT_EQ(rec, (std::vector<uint8_t>{0, 0, 0, 0}));

  // A file cut short inside a record: the missing tail reads as zeros, and the part
  // record does not count.
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  ASSERT_EQ(::write(fd, "xy", 2), 2);
  ::close(fd);
  rec.assign(4, 0xEE);
  f->read(4, rec);
  EXPECT_EQ(rec, (std::vector<uint8_t>{'x', 'y', 0, 0}));
  EXPECT_EQ(f->record_count(), 3);

  const uint8_t wxyz[] = {'w', 'x', 'y', 'z'};
  f->write(1, wxyz);
  EXPECT_EQ(test::read_whole_file(path), std::string("wxyz\0\0\0\0ABCDxy", 14));
}

TEST_F(RecordFileTest, RangeReadsOneGoWithZerosPastTheEnd) {
  auto f = fs->open_records(path, 4);
  const uint8_t abcd[] = {'A', 'B', 'C', 'D'}, efgh[] = {'E', 'F', 'G', 'H'};
  f->write(2, abcd);
  f->write(3, efgh);
  std::vector<uint8_t> out(16, 0xEE);
  f->read_range(2, 4, out);  // records 2-5; 4 and 5 lie past the end
  EXPECT_EQ(std::string(out.begin(), out.end()), std::string("ABCDEFGH\0\0\0\0\0\0\0\0", 16));
  std::vector<uint8_t> wrong(12);
  EXPECT_EQ(error_code_of([&] { f->read_range(2, 4, wrong); }), err::kInvalidArgument);
  EXPECT_EQ(error_code_of([&] { f->read_range(0, 4, out); }), err::kBadRecordNumber);
}

// A read that says how much the file holds, and opens that say whether they made the
// file or make none at all: each one request where a look first would be two.
TEST_F(RecordFileTest, ReadsAndOpensThatTellWhatTheyFound) {
  bool made = false;
  auto f = fs->open_records_made(path, 4, made);
  EXPECT_TRUE(made);
  const uint8_t abcd[] = {'A', 'B', 'C', 'D'};
  f->write(2, abcd);
  std::vector<uint8_t> out(12, 0xEE);
  EXPECT_EQ(f->read_some(1, 3, out), 2);  // records 1 and 2 are there, 3 is not
  EXPECT_EQ(std::string(out.begin(), out.end()), std::string("\0\0\0\0ABCD\0\0\0\0", 12));
  EXPECT_EQ(f->read_some(3, 3, out), 0);
  fs->open_records_made(path, 4, made);
  EXPECT_FALSE(made);
  EXPECT_NO_THROW(fs->open_existing_records(path, 4));
  EXPECT_EQ(error_code_of([&] { fs->open_existing_records(dir / "NONE.DAT", 4); }),
            err::kFileNotFound);
  EXPECT_FALSE(fs->exists(dir / "NONE.DAT"));
}

// One unlock for a file's locks where they are all the locks out on it: the records of
// another open file between them stay locked (a lock belongs to its open file), and with
// a lock of the same file's among them each goes on its own and that one stays.
TEST_F(RecordFileTest, LocksLetGoOfTogether) {
  auto mine = fs->open_records(path, kLen);
  auto other = fs->open_records(path, kLen);
  RecordLock between(*other, 5);
  std::vector<RecordLock> locks;
  locks.emplace_back(*mine, 2);
  locks.emplace_back(*mine, 9);
  RecordLock::release_together(locks);
  EXPECT_TRUE(locks.empty());
  EXPECT_EQ(mine->locks_out(), 0);
  EXPECT_NO_THROW(RecordLock(*other, 2));
  EXPECT_NO_THROW(RecordLock(*other, 9));
  EXPECT_EQ(error_code_of([&] { RecordLock(*mine, 5); }), err::kAccessDenied);

  RecordLock kept(*mine, 6);
  locks.emplace_back(*mine, 2);
  locks.emplace_back(*mine, 9);
  RecordLock::release_together(locks);
  EXPECT_EQ(mine->locks_out(), 1);
  EXPECT_EQ(error_code_of([&] { RecordLock(*other, 6); }), err::kAccessDenied);
  EXPECT_NO_THROW(RecordLock(*other, 9));
}

// A replacement made ready beside the file changes nothing until its commit; one dropped
// uncommitted leaves the file and nothing beside it.
TEST_F(RecordFileTest, AReplacementInTwoSteps) {
  const std::string state = dir / "STATE.TXT";
  fs->write_file(state, "old\n", 0600);
  auto ready = fs->prepare_replacement(state, "new\n", 0600);
  EXPECT_EQ(fs->read_file(state), "old\n");
  ready->commit();
  ready->commit();
  EXPECT_EQ(fs->read_file(state), "new\n");
  fs->prepare_replacement(state, "dropped\n", 0600);
  EXPECT_EQ(fs->read_file(state), "new\n");
  EXPECT_EQ(fs->list_directory(dir.path()), std::vector<std::string>{"STATE.TXT"});
}

TEST_F(RecordFileTest, BadRecordNumbers) {
  auto f = fs->open_records(path, 4);
  constexpr int64_t kLast = (int64_t{1} << 40) / 4;  // the last record we accept
  std::vector<uint8_t> rec(4);
  struct Case {
    int64_t n, count;
    int code;
  } cases[] = {{0, 1, 63},    {-1, 1, 63},      {kLast + 1, 1, 63}, {kLast, 2, 63},
               {2, 0, 63},    {2, -1, 63},      {INT64_MAX, 1, 63}, {1, INT64_MAX, 63},
               {kLast, 1, 0}, {kLast - 1, 2, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE("n=" + std::to_string(c.n) + " count=" + std::to_string(c.count));
    EXPECT_EQ(error_code_of([&] { f->lock(c.n, c.count); }), c.code);
    EXPECT_EQ(error_code_of([&] { f->unlock(c.n, c.count); }), c.code);
    if (c.count == 1 && c.code != 0) {
      EXPECT_EQ(error_code_of([&] { f->read(c.n, rec); }), c.code);
      EXPECT_EQ(error_code_of([&] { f->write(c.n, rec); }), c.code);
    }
  }
  EXPECT_EQ(f->record_count(), 0) << "nothing was written";
  std::vector<uint8_t> wrong(5);
  EXPECT_EQ(error_code_of([&] { f->read(1, wrong); }), err::kInvalidArgument);
}

TEST_F(RecordFileTest, OpenFailures) {
  EXPECT_EQ(error_code_of([&] { fs->open_records(dir / "no-such-dir/X.DAT", kLen); }),
            err::kFileNotFound);
  EXPECT_FALSE(fs->exists(dir / "no-such-dir"));
  EXPECT_EQ(error_code_of([&] { fs->open_records(dir.path(), kLen); }), err::kPathFileAccess);
  EXPECT_EQ(error_code_of([&] { fs->open_records(path, 0); }), err::kInvalidArgument);
}

TEST_F(RecordFileTest, WholeFiles) {
  EXPECT_EQ(error_code_of([&] { fs->read_file(dir / "missing.txt"); }), err::kFileNotFound);
  EXPECT_EQ(error_code_of([&] { fs->remove_file(dir / "missing.txt"); }), err::kFileNotFound);

  const std::string secret = dir / "REQUEST.TXT";
  fs->write_file(secret, "4111111111111111\r\n", 0600);
  EXPECT_EQ(fs->read_file(secret), "4111111111111111\r\n");
  struct stat st;
  ASSERT_EQ(::stat(secret.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // An older file left readable by everyone is narrowed, and its longer content is
  // replaced entirely.
  const std::string old_file = dir / "RESPONSE.TXT";
  test::write_text_file(old_file, "a much longer old content\n", 0644);
  fs->write_file(old_file, "new\n", 0600);
  ASSERT_EQ(::stat(old_file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(fs->read_file(old_file), "new\n");

  EXPECT_TRUE(fs->exists(old_file));
  fs->remove_file(old_file);
  EXPECT_FALSE(fs->exists(old_file));
}

TEST_F(RecordFileTest, WholeFilesWrittenInPlace) {
  // Over a longer old content, over a shorter one, and a file made anew: each time the
  // file holds the new content alone, within the access asked for.
  const std::string state = dir / "STATE.TXT";
  struct {
    const char* old_content;
    const char* content;
  } cases[] = {{"station_id=3\ncaller_id=SOLD\norder_number=12\n", "station_id=\n"},
               {"a\n", "station_id=\ncaller_id=\n"},
               {nullptr, "station_id=\n"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content);
    ::unlink(state.c_str());
    if (c.old_content) test::write_text_file(state, c.old_content, 0644);
    fs->write_file_in_place(state, c.content, 0600);
    EXPECT_EQ(fs->read_file(state), c.content);
    struct stat st;
    ASSERT_EQ(::stat(state.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
  }
}

TEST(AbsolutePath, AgainstTheWorkingFolder) {
  TempDir dir;
  // In a process of its own: the working folder is the process's.
  const auto child = test::run_in_child([&] {
    if (::chdir(dir.path().c_str()) != 0) return 2;
    const std::string cwd = std::filesystem::current_path().string();
    if (absolute_path("TILLSTATE.TXT") != cwd + "/TILLSTATE.TXT") return 3;
    if (absolute_path("sub/../S.TXT") != cwd + "/sub/../S.TXT") return 4;
    if (absolute_path("/elsewhere/S.TXT") != "/elsewhere/S.TXT") return 5;
    if (::chdir("/") != 0) return 2;
    if (absolute_path("S.TXT") != "/S.TXT") return 6;
    return 0;
  });
  EXPECT_EQ(child.status, 0);
}

TEST(PathIn, PlainNamesOnly) {
  EXPECT_EQ(path_in("/data", "I-CUST.DAT"), "/data/I-CUST.DAT");
  EXPECT_EQ(path_in("/data/", "#PGM.DAT"), "/data/#PGM.DAT");
  EXPECT_EQ(path_in("", "1.DAT"), "1.DAT");
  EXPECT_EQ(path_in("d", ".hidden"), "d/.hidden");
  for (const char* bad : {"", ".", "..", "../1.DAT", "a/b", "/etc/passwd", "A..B", "1.DAT/", "a\tb",
                          "x\x7f", "\n", "\x1b[2J"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(error_code_of([&] { path_in("/data", bad); }), err::kBadFileName);
  }
}

}  // namespace
}  // namespace till
