// The threads an output shares its work among: the recorder draws a frame in bands of rows side
// by side, the GIF writer codes frames while the show runs on. Every pool is sized by one rule,
// a thread a core with the calling thread counted, up to 8.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

class WorkerPool {
 public:
  // The threads a pool shares its work among, the caller's one of them: as many as there are
  // cores, from 1 to 8.
  static int DefaultThreads();

  // threads - 1 workers beside the calling thread.
  explicit WorkerPool(int threads = DefaultThreads());
  // The tasks given are run, then the workers end.
  ~WorkerPool();

  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  int Threads() const { return static_cast<int>(workers_.size()) + 1; }
  int Workers() const { return static_cast<int>(workers_.size()); }

  // `task` on the first worker free, in the order given; where there are no workers, on the
  // calling thread before Submit returns.
  template <typename Task>
  std::future<std::invoke_result_t<Task&>> Submit(Task task) {
    using Result = std::invoke_result_t<Task&>;
    auto packaged = std::make_shared<std::packaged_task<Result()>>(std::move(task));
    std::future<Result> result = packaged->get_future();
    Post([packaged] { (*packaged)(); });
    return result;
  }

  // job(part) for every part from 0 to parts - 1 side by side, part 0 on the calling thread;
  // returns when all have run.
  void Run(int parts, const std::function<void(int)>& job);

 private:
  void Post(std::function<void()> task);
  void Work();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};
