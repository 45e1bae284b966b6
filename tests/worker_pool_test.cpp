// The outputs' worker threads: every part of a job run once, each task's result back to its
// caller, and the tasks given finished before the pool ends, with and without workers.
#include "output/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>
#include <vector>

namespace {

TEST(WorkerPoolTest, RunsEveryPartOnceAndEveryTask) {
  for (const int threads : {1, 2, 8}) {
    SCOPED_TRACE(threads);
    WorkerPool pool(threads);
    for (const int parts : {1, 3, 8, 20}) {
      std::vector<std::atomic<int>> runs(parts);
      pool.Run(parts, [&](int part) { ++runs[part]; });
      for (int part = 0; part < parts; ++part) EXPECT_EQ(runs[part], 1) << part;
    }
    std::vector<std::future<int>> results;
    for (int i = 0; i < 100; ++i) results.push_back(pool.Submit([i] { return i * i; }));
    for (int i = 0; i < 100; ++i) EXPECT_EQ(results[i].get(), i * i);
  }
}

// The GIF writer ends its pool with frames still being coded: they are coded first.
TEST(WorkerPoolTest, EndsOnlyOnceTheTasksGivenHaveRun) {
  std::atomic<int> done = 0;
  {
    WorkerPool pool(3);
    for (int i = 0; i < 50; ++i) {
      pool.Submit([&done] {
        std::this_thread::yield();
        ++done;
      });
    }
  }
  EXPECT_EQ(done, 50);
}

}  // namespace
