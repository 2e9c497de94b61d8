// A short-lived thread with a stack of a given size, on Windows.
#pragma once

#include <cstddef>
#include <functional>

namespace quenora::host::win32 {

// Runs `job` on a new thread named `name` (its description, which debuggers
// and crash dumps show) whose stack reserves `stack_size` bytes, and waits for
// it. False when the thread could not be made; `job` then never ran.
bool run_on_own_thread(const char* name, std::size_t stack_size, const std::function<void()>& job);

}  // namespace quenora::host::win32
