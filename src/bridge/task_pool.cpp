/*
 * Runs queued tasks on a fixed set of threads, started in the order they were queued. One mutex
 * guards the queue, the running count and the stop flag.
 */
#include "bridge/task_pool.hpp"

#include <cstdio>
#include <exception>

namespace quenora::bridge {

TaskPool::TaskPool(unsigned threads) {
  // hardware_concurrency may return 0 when the count is unknown, so the floor of 2 also covers
  // that case.
  if (threads == 0) threads = std::max(2u, std::thread::hardware_concurrency());
  for (unsigned i = 0; i < threads; ++i) threads_.emplace_back([this] { worker(); });
}

TaskPool::~TaskPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& thread : threads_) thread.join();
}

void TaskPool::spawn(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(task));
  }
  wake_.notify_one();
}

void TaskPool::wait_idle() {
  std::unique_lock lock(mutex_);
  // A task that calls this waits for itself, since it counts as running.
  idle_.wait(lock, [this] { return queue_.empty() && running_ == 0; });
}

void TaskPool::worker() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      // Reached with an empty queue only when stopping, so tasks still queued at destruction are
      // run first.
      if (queue_.empty()) return;
      task = std::move(queue_.front());
      queue_.pop_front();
      ++running_;
    }
    try {
      task();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "quenora: a command task failed: %s\n", e.what());
    } catch (...) {
      std::fprintf(stderr, "quenora: a command task failed\n");
    }
    {
      std::lock_guard lock(mutex_);
      --running_;
      if (queue_.empty() && running_ == 0) idle_.notify_all();
    }
  }
}

}  // namespace quenora::bridge
