// --loop headless: the show played round after round, each from a machine made new, in memory
// that stays flat however many rounds run.
#include <gtest/gtest.h>
#include <sys/personality.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <string>
#include <vector>

#include "program.h"

namespace {

struct Measured {
  int exitCode;
  long peakKilobytes;  // the largest resident set
  double cpuSeconds;
};

Measured Measure(const std::vector<std::string>& arguments) {
  const StartedProgram started = StartProgram(arguments);
  int status = 0;
  rusage usage = {};
  wait4(started.pid, &status, 0, &usage);
  unlink(started.outName.c_str());
  unlink(started.errName.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), usage.ru_maxrss,
          static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
              static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6};
}

// The least peak of three runs: the layout of each process adds some noise.
Measured LeastOfThree(const std::vector<std::string>& arguments) {
  Measured least = Measure(arguments);
  for (int i = 0; i < 2; ++i) {
    const Measured run = Measure(arguments);
    EXPECT_EQ(run.exitCode, 0);
    least.peakKilobytes = std::min(least.peakKilobytes, run.peakKilobytes);
  }
  return least;
}

// Twenty rounds take about twenty times the work of one (more than five times, whatever the
// start-up of the process costs), and no more memory (within the loop's own few library pages).
// The programs run without address randomisation where the system allows it, each laid out as
// the others: where the libraries land moves a peak by some hundred kilobytes, which failed the
// test about once in thirty runs.
TEST(LoopTest, TwentyRoundsInTheMemoryOfOne) {
  const int layout = personality(0xffffffff);
  ASSERT_NE(layout, -1);
  personality(static_cast<unsigned long>(layout) | ADDR_NO_RANDOMIZE);  // where the system lets us
  const Measured one = LeastOfThree({"--headless", "--seed", "7"});
  const Measured twenty = LeastOfThree({"--headless", "--seed", "7", "--loop", "20"});
  personality(static_cast<unsigned long>(layout));
  EXPECT_EQ(one.exitCode, 0);
  EXPECT_EQ(twenty.exitCode, 0);
  EXPECT_GT(twenty.cpuSeconds, 5 * one.cpuSeconds);
#ifndef __SANITIZE_ADDRESS__  // the sanitizer holds on to freed memory for a while
  EXPECT_LE(twenty.peakKilobytes, one.peakKilobytes * 103 / 100)
      << one.peakKilobytes << " kB for one round";
#endif
}

}  // namespace
