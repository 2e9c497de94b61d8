#include "bridge/command_table.hpp"

#include <exception>
#include <optional>

#include "bridge/task_pool.hpp"
#include "shell/shell.hpp"
#include "support/text.hpp"

namespace quenora::bridge {

namespace {

// Rejection texts may quote page text; replies must be valid UTF-8.
void reject(const Invoke& invoke, std::string_view text) {
  invoke.resolver.reject(utf8_lossy(text));
}

// Runs `work` and answers the call with its reply; an exception becomes the
// call's rejection.
void answer(const Invoke& invoke, const Work& work, const Call& call) {
  try {
    Reply reply = work(call);
    if (!reply.deferred()) invoke.resolver.respond(std::move(reply).take());
  } catch (const std::exception& e) {
    reject(invoke, e.what());
  } catch (...) {
    reject(invoke, "command failed");
  }
}

// A row that runs on a window or a web view. The target under "label" is
// looked up first (an unknown label fails before the command's own arguments
// are looked at); a target key among the row's parameters is looked up once
// all arguments are decoded. Then the work runs on the main thread with the
// target resolved.
void run_on_target(const CommandRuntime& runtime, RunsOn runs_on, const Target& target,
                   const Invoke& invoke, const Prepare& prepare) {
  std::optional<Expected<Work, std::string>> work;
  if (target.among_parameters) {
    work = prepare(invoke);
    if (!*work) return reject(invoke, work->error());
  }
  auto label = decode_arg(invoke.command, invoke.body, Optional<std::string>{target.key});
  if (!label) return reject(invoke, label.error());
  const std::string name = label->value_or(std::string());
  const bool window = runs_on == RunsOn::Window;
  if (runtime.shell == nullptr) {
    return reject(invoke, window ? kWindowNotFound : kWebViewNotFound);
  }

  // Arguments are decoded here, on the worker, never on the main thread.
  if (!work) work = prepare(invoke);
  shell::Shell::Lookup found;
  if (window) {
    found = runtime.shell->with_window(invoke.webview, name, [&](shell::ShellWindow& w) {
      if (*work) answer(invoke, **work, Call{invoke, &w, nullptr});
    });
  } else {
    found = runtime.shell->with_webview(invoke.webview, name, [&](shell::ShellWebView& v) {
      if (*work) answer(invoke, **work, Call{invoke, nullptr, &v});
    });
  }
  switch (found) {
    case shell::Shell::Lookup::NotFound:
      return reject(invoke, window ? kWindowNotFound : kWebViewNotFound);
    case shell::Shell::Lookup::LoopClosed:
      return reject(invoke, target.loop_closed);
    case shell::Shell::Lookup::Ran:
      if (!*work) reject(invoke, work->error());
      return;
  }
}

void run(const CommandRuntime& runtime, RunsOn runs_on, const Target& target, const Invoke& invoke,
         const Prepare& prepare) {
  try {
    if (runs_on == RunsOn::Window || runs_on == RunsOn::WebView) {
      return run_on_target(runtime, runs_on, target, invoke, prepare);
    }
    auto work = prepare(invoke);
    if (!work) return reject(invoke, work.error());
    answer(invoke, *work, Call{invoke});
  } catch (const std::exception& e) {
    reject(invoke, e.what());
  } catch (...) {
    reject(invoke, "command failed");
  }
}

}  // namespace

void dispatch_command(const CommandRuntime& runtime, RunsOn runs_on, const Target& target,
                      Invoke& invoke, Prepare prepare) {
  if (runs_on == RunsOn::Caller || runtime.pool == nullptr) {
    return run(runtime, runs_on, target, invoke, prepare);
  }
  auto call = std::make_shared<Invoke>(std::move(invoke));
  runtime.pool->spawn([runtime, runs_on, target, call, prepare = std::move(prepare)] {
    run(runtime, runs_on, target, *call, prepare);
  });
}

}  // namespace quenora::bridge
