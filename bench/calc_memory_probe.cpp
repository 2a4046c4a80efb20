// Peak memory of many standard-calculator cycles in one headless run: a cycle
// adds no recursion and keeps nothing, so 100,000 cycles peak where 1,000 do.
// Each count runs in a child process of its own, so the peaks do not mix.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "calc/algebra.h"
#include "toolkit/headless_run.h"

namespace {

// A cycle: an expression, its result, no print-out (a new cycle at once).
int RunCycles(long cycles) {
  long played = 0;
  cv3::HeadlessOptions o;
  o.more_input = [&](cv3::Script& s) {
    if (played == cycles) return false;
    ++played;
    s.Type("2+3*4-(6/7)^2\r").Key('n');
    return true;
  };
  const auto r = cv3::RunHeadless(cv3::Script(), cv3::StandardCalculator, o);
  return r.end.kind == cv3::RunEnd::Kind::kScriptEnd ? 0 : 1;
}

long PeakKbInChild(long cycles, double* seconds) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) _exit(RunCycles(cycles));
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  *seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return usage.ru_maxrss;
}

}  // namespace

int main() {
  for (long cycles : {1000L, 100000L}) {
    double secs = 0;
    const long kb = PeakKbInChild(cycles, &secs);
    std::printf("standard calculator, %ld cycles: peak memory %ld KB, %.2f s\n", cycles, kb, secs);
  }
  return 0;
}
