// A shell command run to its end from a test: its exit status and what it wrote on
// standard output (add "2>&1" to the command for standard error too).
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace till::testing {

struct CommandRun {
  int status = -1;  // the exit status, -1 when it did not exit
  std::string out;
};

inline CommandRun run_command(const std::string& cmd) {
  CommandRun r;
  FILE* p = popen(cmd.c_str(), "r");
  if (p == nullptr) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  const int status = pclose(p);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

}  // namespace till::testing
