/*
 * Tasks pass through one queue under one mutex: Post adds at the back, Work takes from the front.
 */
#include "output/worker_pool.h"

#include <algorithm>

int WorkerPool::DefaultThreads() {
  // hardware_concurrency may give 0 where the count is unknown, which becomes 1.
  return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1U, 8U));
}

WorkerPool::WorkerPool(int threads) {
  for (int i = 1; i < threads; ++i) workers_.emplace_back([this] { Work(); });
}

WorkerPool::~WorkerPool() {
  {
    const std::lock_guard lock(mutex_);
    // Set under the lock, so a worker between its test and its sleep cannot miss the wake.
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

void WorkerPool::Run(int parts, const std::function<void(int)>& job) {
  std::vector<std::future<void>> others;
  // Without workers, these parts run here in turn, before part 0.
  for (int part = 1; part < parts; ++part) others.push_back(Submit([&job, part] { job(part); }));
  job(0);
  for (std::future<void>& other : others) other.get();
}

void WorkerPool::Post(std::function<void()> task) {
  if (workers_.empty()) {
    task();
    return;
  }
  {
    const std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  wake_.notify_one();
}

void WorkerPool::Work() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
      // Empty here means stopping: tasks still queued are run first.
      if (tasks_.empty()) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    task();
  }
}
