// The station for the crash tests: tillmain with its files behind the fault-injecting
// file system, set from TILL_FAULT:
//   kill:N        killed (SIGKILL) right after the Nth change to a file
//   cut:N[:SEED]  the power cut right after the Nth change: what was not flushed is lost
//                 (with a seed, each unflushed record by chance), then killed
//   full:N        the disk full from the Nth record write on (error 61)
//   count:PATH    nothing fails; the number of changes, of record writes and of lock
//                 attempts (those refused included) are written to PATH when the run ends
// Changes are record writes, flushes, and files written, created, replaced or removed.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

#include "foundation/program_main.h"
#include "platform/error.h"
#include "platform/faulty_file_system.h"
#include "station/locations.h"
#include "station/startup.h"

using namespace till;

namespace {

struct Fault {
  std::string kind;
  long long n = 0;
  unsigned seed = 0;
  std::string path;
};

Fault fault_from_environment() {
  Fault f;
  const char* text = std::getenv("TILL_FAULT");
  if (!text) return f;
  std::string s = text;
  const size_t colon = s.find(':');
  f.kind = s.substr(0, colon);
  if (colon == std::string::npos) return f;
  const std::string rest = s.substr(colon + 1);
  if (f.kind == "count") {
    f.path = rest;
    return f;
  }
  f.n = std::atoll(rest.c_str());
  const size_t second = rest.find(':');
  if (second != std::string::npos) f.seed = unsigned(std::atol(rest.c_str() + second + 1));
  return f;
}

// For count: the run may end in exit() (a chain stopped by TILL_CHAIN=stop).
FaultyFileSystem* counted = nullptr;
std::string count_path;

void write_count() {
  if (!counted) return;
  if (FILE* out = std::fopen(count_path.c_str(), "w")) {
    std::fprintf(out, "%lld %lld %lld\n", static_cast<long long>(counted->changes()),
                 static_cast<long long>(counted->count(FaultyFileSystem::Op::kWrite)),
                 static_cast<long long>(counted->count(FaultyFileSystem::Op::kLock)));
    std::fclose(out);
  }
}

}  // namespace

int main() {
  std::optional<ProgramEnvironment> env = open_program_environment("faulty_tillmain", true);
  if (!env) return 1;
  FaultyFileSystem fs(*env->fs);
  const Fault fault = fault_from_environment();
  if (fault.kind == "kill") fs.stop_after(fault.n, FaultyFileSystem::Stop::kill);
  if (fault.kind == "cut") fs.stop_after(fault.n, FaultyFileSystem::Stop::power_cut, fault.seed);
  if (fault.kind == "full")
    fs.fail_nth(FaultyFileSystem::Op::kWrite, int(fault.n), err::kDiskFull, 1 << 30);
  if (fault.kind == "count") {
    counted = &fs;
    count_path = fault.path;
    std::atexit(write_count);
  }

  station::StationContext ctx(*env->console, fs, *env->clock, *env->starter, *env->printers,
                              env->data_dir, std::move(env->state), env->state_file.path);
  ChainSite site{
      ProgramKind::Station, ctx.screen, ctx.trap,       ctx.fs,
      ctx.starter,          ctx.state,  ctx.state_path, [&ctx] { ctx.files.close_all(); }};
  const int status = run_giving_terminal_back("faulty_tillmain", *env->console, ctx.screen, [&] {
    return run_until_chain(site, station::loc::outside_any_step,
                           [&] { station::run_station(ctx); });
  });
  write_count();
  counted = nullptr;
  return status;
}
