/*
 * Runs a command body as a pool task, holding the call in shared ownership so both catch handlers
 * can still reach its resolver and turn an exception into a rejection.
 */
#include "bridge/command_group.hpp"

#include <exception>
#include <memory>

#include "bridge/task_pool.hpp"

namespace quenora::bridge {

void spawn_command(TaskPool& pool, Invoke invoke, std::function<void(Invoke&)> body) {
  auto shared = std::make_shared<Invoke>(std::move(invoke));
  pool.spawn([shared, body = std::move(body)] {
    try {
      body(*shared);
    } catch (const std::exception& e) {
      shared->resolver.reject(e.what());
    } catch (...) {
      shared->resolver.reject("command failed");
    }
  });
}

}  // namespace quenora::bridge
