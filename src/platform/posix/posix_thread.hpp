// A short-lived thread with a stack of a given size, on POSIX systems.
#pragma once

#include <cstddef>
#include <functional>

namespace quenora::host::posix {

// Runs `job` on a new thread named `name` (the system keeps 15 characters)
// whose stack is `stack_size` bytes, and waits for it. False when the thread
// could not be made; `job` then never ran.
bool run_on_own_thread(const char* name, std::size_t stack_size, const std::function<void()>& job);

}  // namespace quenora::host::posix
