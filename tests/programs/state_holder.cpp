// A test program for the state-file hold across exec: `state_holder FILE N` takes the
// hold of FILE and says "holding N"; with N above 0 it becomes `state_holder FILE N-1`
// by exec, as one program of a chain starts the next; at 0 it keeps the hold until its
// standard input ends. Exit status 0, or 1 with the reason when the hold was refused.
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "platform/error.h"
#include "platform/state_hold.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const int n = std::stoi(argv[2]);
  std::unique_ptr<till::StateHold> hold;
  try {
    hold = till::take_state_hold(argv[1]);
  } catch (const till::BasicError& e) {
    std::printf("refused %d: %s\n", e.code(), e.what());
    return 1;
  }
  std::printf("holding %d\n", n);
  std::fflush(stdout);
  if (n > 0) {
    const std::string next = std::to_string(n - 1);
    till::keep_state_hold_through_exec(true);
    ::execl("/proc/self/exe", argv[0], argv[1], next.c_str(), static_cast<char*>(nullptr));
    return 3;
  }
  char buf[64];
  while (::read(0, buf, sizeof buf) > 0) {
  }
  return 0;
}
