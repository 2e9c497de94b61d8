// Jobs for the main thread, queued from any thread and run in the order they
// were queued by the GLib main context of the process.
#pragma once

#include <functional>

namespace quenora::host::gtk {

void post_to_main(std::function<void()> job);

// Records the calling thread as the main thread; `is_main_thread` compares.
void mark_main_thread();
bool is_main_thread();

// Stops running queued jobs until `resume_main_jobs`; jobs stay queued. Used
// while the loop is ending, so that nothing runs after `exit`.
void pause_main_jobs();
void resume_main_jobs();

}  // namespace quenora::host::gtk
