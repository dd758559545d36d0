// An open descriptor owned by one value: closed when the value goes, or earlier by
// close_now(), which reports what close() said (on a network file system the last
// buffered write can fail only there; a pipe's reader sees its end only then).
#pragma once

#include <unistd.h>

#include <cerrno>
#include <utility>

namespace till {

class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this != &other) {
      close_now();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() { close_now(); }

  int get() const { return fd_; }
  bool open() const { return fd_ >= 0; }

  // Closes now (a closed one stays closed): 0 when it went well, else close()'s errno.
  int close_now() {
    if (fd_ < 0) return 0;
    const int rc = ::close(fd_);
    fd_ = -1;
    return rc == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

}  // namespace till
