// A test program that starts another as a careless launcher might leave it:
// `careless_launcher PROGRAM [ARG...]` execs PROGRAM with SIGCHLD ignored (so the kernel
// reaps its children unseen) and SIGCHLD, SIGTERM and SIGINT blocked. Exit status 127
// when PROGRAM cannot be started.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <initializer_list>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: careless_launcher PROGRAM [ARG...]\n");
    return 2;
  }
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGCHLD, &ignore, nullptr);
  sigset_t blocked;
  sigemptyset(&blocked);
  for (int sig : {SIGCHLD, SIGTERM, SIGINT}) sigaddset(&blocked, sig);
  ::sigprocmask(SIG_BLOCK, &blocked, nullptr);
  ::execvp(argv[1], argv + 1);
  std::perror(argv[1]);
  return 127;
}
