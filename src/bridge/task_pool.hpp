// The worker threads that run command tasks. Tasks never run on the main
// thread; a task that needs a window posts a job there and waits.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace quenora::bridge {

class TaskPool {
 public:
  explicit TaskPool(unsigned threads = 0);  // 0: one per core, at least 2
  ~TaskPool();
  TaskPool(const TaskPool&) = delete;
  TaskPool& operator=(const TaskPool&) = delete;

  void spawn(std::function<void()> task);
  // Blocks until every queued and running task has finished.
  void wait_idle();

 private:
  void worker();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<std::function<void()>> queue_;
  std::vector<std::thread> threads_;
  unsigned running_ = 0;
  bool stopping_ = false;
};

}  // namespace quenora::bridge
