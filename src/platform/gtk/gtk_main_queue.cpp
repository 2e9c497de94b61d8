#include "platform/gtk/gtk_main_queue.hpp"

#include <glib.h>

#include <deque>
#include <mutex>
#include <thread>

namespace quenora::host::gtk {
namespace {

struct MainQueue {
  std::mutex mutex;
  std::deque<std::function<void()>> jobs;
  bool scheduled = false;  // a dispatch source is attached and not yet run
  bool paused = false;
};

std::thread::id g_main_thread;

MainQueue& queue() {
  static auto* q = new MainQueue;  // lives as long as the process
  return *q;
}

// Runs the jobs queued before this dispatch began; later ones wait for the
// next iteration of the loop so that a busy producer cannot starve input and
// drawing.
gboolean dispatch(gpointer) {
  MainQueue& q = queue();
  std::size_t batch = 0;
  {
    std::lock_guard lock(q.mutex);
    batch = q.jobs.size();
  }
  for (; batch > 0; --batch) {
    std::function<void()> job;
    {
      std::lock_guard lock(q.mutex);
      if (q.paused || q.jobs.empty()) break;
      job = std::move(q.jobs.front());
      q.jobs.pop_front();
    }
    job();
  }
  std::lock_guard lock(q.mutex);
  if (q.paused || q.jobs.empty()) {
    q.scheduled = false;
    return G_SOURCE_REMOVE;
  }
  return G_SOURCE_CONTINUE;
}

void schedule_locked(MainQueue& q) {
  if (q.scheduled || q.paused || q.jobs.empty()) return;
  q.scheduled = true;
  // An idle source at default priority: it runs before redraws and input
  // handling of lower priority, and g_source_attach wakes the loop from any
  // thread.
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(source, dispatch, nullptr, nullptr);
  g_source_attach(source, g_main_context_default());
  g_source_unref(source);
}

}  // namespace

void post_to_main(std::function<void()> job) {
  MainQueue& q = queue();
  std::lock_guard lock(q.mutex);
  q.jobs.push_back(std::move(job));
  schedule_locked(q);
}

void mark_main_thread() { g_main_thread = std::this_thread::get_id(); }

bool is_main_thread() { return std::this_thread::get_id() == g_main_thread; }

void pause_main_jobs() {
  MainQueue& q = queue();
  std::lock_guard lock(q.mutex);
  q.paused = true;
}

void resume_main_jobs() {
  MainQueue& q = queue();
  std::lock_guard lock(q.mutex);
  q.paused = false;
  schedule_locked(q);
}

}  // namespace quenora::host::gtk
