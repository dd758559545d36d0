// Run-time failures by number. The numbers are the ones the suite's other programs
// show and operators write down, so they keep their values. Every failing platform
// operation throws a BasicError; each program's error trap decides what follows.
#pragma once

#include <stdexcept>
#include <string>

namespace till {

namespace err {
constexpr int kInvalidArgument = 5;
constexpr int kOverflow = 6;
constexpr int kDivisionByZero = 11;
constexpr int kDeviceTimeout = 24;
constexpr int kDeviceFault = 25;
constexpr int kOutOfPaper = 27;
constexpr int kFileNotFound = 53;
constexpr int kFileAlreadyExists = 58;
constexpr int kDeviceIO = 57;
constexpr int kDiskFull = 61;
constexpr int kInputPastEnd = 62;
constexpr int kBadRecordNumber = 63;
constexpr int kBadFileName = 64;
constexpr int kDeviceUnavailable = 68;
constexpr int kAccessDenied = 70;
constexpr int kDriveNotReady = 71;
constexpr int kPathFileAccess = 75;
// Not a failure of the system but of a file's own bookkeeping: a record counter that
// points past the end of its file, reported under the number for a damaged disk file.
constexpr int kDamagedFile = 72;
}  // namespace err

// A numbered run-time error. `detail` is for logs and messages on the terminal,
// never shown on the program's own screens (those show only the number). `note` is
// one short line the operator may be shown beside the number: what a printer said.
// `file` is the number of the file the error is about when the step that failed is
// recorded under another file's number (0: the step's own). `path` is the file a failing
// file-system call named (empty when none did).
class BasicError : public std::runtime_error {
 public:
  explicit BasicError(int code, const std::string& detail = {}, std::string note = {})
      : std::runtime_error(detail.empty() ? "error " + std::to_string(code) : detail),
        code_(code),
        note_(std::move(note)) {}
  int code() const { return code_; }
  const std::string& note() const { return note_; }
  int file() const { return file_; }
  BasicError& about_file(int n) {
    file_ = n;
    return *this;
  }
  const std::string& path() const { return path_; }
  BasicError& on_path(std::string path) {
    path_ = std::move(path);
    return *this;
  }

 private:
  int code_;
  std::string note_;
  int file_ = 0;
  std::string path_;
};

// errno of a failed system call turned into the error number the programs expect.
int error_code_from_errno(int errnum);

}  // namespace till
