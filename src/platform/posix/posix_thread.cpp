/*
 * Runs a job on a joined POSIX thread, so the ThreadJob and the function it points to can be
 * passed by address: they outlive the thread's use of them.
 */
#include "platform/posix/posix_thread.hpp"

#include <pthread.h>

#include <cstring>

namespace quenora::host::posix {

namespace {

struct ThreadJob {
  const char* name;
  const std::function<void()>* job;
};

void* thread_main(void* arg) {
  auto& job = *static_cast<ThreadJob*>(arg);
  // The system keeps at most 15 characters of a thread's name.
  char truncated[16] = {};
  // The limit of 15 leaves the last byte zero, since strncpy adds no terminator when it cuts a
  // name.
  std::strncpy(truncated, job.name, sizeof(truncated) - 1);
  pthread_setname_np(pthread_self(), truncated);
  (*job.job)();
  return nullptr;
}

}  // namespace

bool run_on_own_thread(const char* name, std::size_t stack_size, const std::function<void()>& job) {
  ThreadJob thread_job{name, &job};
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return false;
  pthread_t thread;
  bool created = pthread_attr_setstacksize(&attr, stack_size) == 0 &&
                 pthread_create(&thread, &attr, thread_main, &thread_job) == 0;
  pthread_attr_destroy(&attr);
  if (!created) return false;
  pthread_join(thread, nullptr);
  return true;
}

}  // namespace quenora::host::posix
