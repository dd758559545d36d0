// An in-memory record file for the records tests: records as byte vectors, and every
// lock, read, write and unlock written to a log, so that the order of an append's steps
// can be checked line by line. Also the bytes of a record's field, as the layout tests
// compare them with bytes worked out by hand.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/record_file.h"

namespace till::testing {

using Bytes8 = std::vector<uint8_t>;

// The `width` bytes of record `r` from `offset` on.
template <class R>
Bytes8 slice(const R& r, size_t offset, size_t width) {
  return Bytes8(r.raw.begin() + long(offset), r.raw.begin() + long(offset + width));
}

class MemoryRecords : public RecordFile {
 public:
  explicit MemoryRecords(int length) : length_(length) {}

  int record_length() const override { return length_; }
  void read(int64_t n, std::span<uint8_t> out) override {
    log.push_back("read " + std::to_string(n));
    auto it = records.find(n);
    for (size_t i = 0; i < out.size(); ++i) out[i] = it == records.end() ? 0 : it->second[i];
  }
  void write(int64_t n, std::span<const uint8_t> data) override {
    log.push_back("write " + std::to_string(n));
    records[n].assign(data.begin(), data.end());
  }
  void lock(int64_t n, int64_t count) override {
    for (int64_t r = n; r < n + count; ++r)
      if (refuse_lock.count(r)) throw BasicError(err::kAccessDenied, "in use");
    log.push_back("lock " + range(n, count));
    for (int64_t r = n; r < n + count; ++r) locked.insert(r);
  }
  void lock_shared(int64_t n, int64_t count) override { lock(n, count); }
  // As a real file's unlock: whatever this file holds in the range goes.
  void unlock(int64_t n, int64_t count) override {
    log.push_back("unlock " + range(n, count));
    locked.erase(locked.lower_bound(n), locked.lower_bound(n + count));
  }
  int64_t record_count() override { return records.empty() ? 0 : records.rbegin()->first; }
  void sync() override { log.push_back("sync"); }

  std::vector<uint8_t>& at(int64_t n) {
    auto& r = records[n];
    r.resize(size_t(length_));
    return r;
  }

  std::map<int64_t, std::vector<uint8_t>> records;
  std::vector<std::string> log;
  std::set<int64_t> locked;
  std::set<int64_t> refuse_lock;

 private:
  static std::string range(int64_t n, int64_t count) {
    return count == 1 ? std::to_string(n) : std::to_string(n) + "-" + std::to_string(n + count - 1);
  }
  int length_;
};

}  // namespace till::testing
