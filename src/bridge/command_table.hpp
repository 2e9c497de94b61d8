// One declarative table per command group. Each row names a command, says
// where it runs and gives its handler with the handler's typed parameters:
//
//   static const CommandTable<AppCommands> table{
//       command("version", RunsOn::Caller, &version),
//       command("exit", RunsOn::Caller, &exit, Required<std::int32_t>{"code"}),
//       command("set_title", RunsOn::Window, &set_title, Required<std::string>{"value"}),
//   };
//
// A handler is `Reply (Group&, const Call&, T...)`, one T per parameter, in
// order. One dispatcher does the rest for every group: it decodes the
// arguments (the first failure rejects the call with the decoder's text),
// changes thread as the row says, finds the target window or web view
// ("window not found", "webview not found"), runs the handler, answers with
// what it returns and turns an exception into a rejection.
//
// A `RunsOn::Window` or `RunsOn::WebView` row finds its target under
// "label", read and looked up before the row's own arguments are decoded. A
// `RunsOn::Window` row may instead name the key among its parameters with
// `TargetWindow`; then every argument, that one included, is decoded in the
// row's order first, and the window is looked up after:
//
//   command("popup", RunsOn::Window, &popup, Required<ResourceId>{"rid"},
//           TargetWindow{"window"}, Optional<Position>{"at"}),
//
// The handler still gets the label as the page gave it; `call.window` is the
// window it names (absent or empty: the caller's).
//
// A row also carries what the page's developers read of it (docs/page-api.md
// and the declarations are printed from it), written right after it:
//
//   command("title", W, &title).about("The window's title.", "string"),
#pragma once

#include <cassert>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "bridge/command_args.hpp"
#include "bridge/command_group.hpp"
#include "bridge/invoke.hpp"
#include "support/expected.hpp"
#include "support/json_text.hpp"

namespace quenora::shell {
class Shell;
class ShellWindow;
class ShellWebView;
}  // namespace quenora::shell

namespace quenora::bridge {

class TaskPool;

enum class RunsOn {
  Caller,   // on the thread that delivered the call
  Pool,     // as a task on the task pool
  Window,   // on the main thread, with the window the row's target key names (empty: the caller's)
  WebView,  // on the main thread, with the web view named by `label` (empty: the caller)
};

// What a handler sees of its call.
struct Call {
  const Invoke& invoke;
  shell::ShellWindow* window = nullptr;    // RunsOn::Window
  shell::ShellWebView* webview = nullptr;  // RunsOn::WebView

  const std::string& command() const { return invoke.command; }
  const shell::WebViewRef& caller() const { return invoke.webview; }
  const Resolver& resolver() const { return invoke.resolver; }
};

// The rejection of a call that needs the main loop after the loop has ended.
inline constexpr std::string_view kLoopClosed = "runtime error: the event loop has been closed";
// The rejections of a call whose `label` names no open window or web view.
inline constexpr std::string_view kWindowNotFound = "window not found";
inline constexpr std::string_view kWebViewNotFound = "webview not found";

// A parameter naming the target window of a `RunsOn::Window` row (see
// above): an optional label, decoded in its place among the row's arguments.
// `loop_closed` is the rejection when the main loop has ended before the
// window could be reached.
struct TargetWindow {
  using type = std::optional<std::string>;
  using value_type = std::string;  // a window label, when the key is there
  std::string_view key;
  std::string_view loop_closed = kLoopClosed;
  static constexpr bool optional = true;
};

// Where a `RunsOn::Window` or `RunsOn::WebView` row finds its target.
struct Target {
  std::string_view key = "label";
  // The key is one of the row's parameters (`TargetWindow`): the target is
  // looked up after all arguments are decoded. Otherwise it is read and
  // looked up first.
  bool among_parameters = false;
  std::string_view loop_closed = kLoopClosed;
};

// What a handler answers.
class Reply {
 public:
  Reply(const Json& value) : result_(InvokeResult::json(value)) {}  // NOLINT: a value is a reply
  Reply(Unexpected<std::string> error)                              // NOLINT: so is an error
      : result_(InvokeResult::error(error.error())) {}

  static Reply null() { return Reply(Json(nullptr)); }
  static Reply error(std::string_view message) { return Reply(InvokeResult::error(message)); }
  static Reply raw(std::string bytes) { return Reply(InvokeResult::raw(std::move(bytes))); }
  static Reply json_text(JsonText text) { return Reply(InvokeResult::json_text(std::move(text))); }
  // The handler answers through `Call::resolver` itself (now or later), or
  // never (the process is ending).
  static Reply later() { return Reply(); }

  bool deferred() const { return !result_; }
  InvokeResult take() && { return std::move(*result_); }

 private:
  Reply() = default;
  explicit Reply(InvokeResult result) : result_(std::move(result)) {}
  std::optional<InvokeResult> result_;
};

// What the dispatcher needs from the rest of the shell: a task pool and the
// window shell (for rows that run on a window or web view). Either may be
// absent where no row needs it.
struct CommandRuntime {
  TaskPool* pool = nullptr;
  shell::Shell* shell = nullptr;
};

// A command bound to its arguments, ready to run.
using Work = std::function<Reply(const Call&)>;
// Decodes a call's arguments into its work, or the rejection text.
using Prepare = std::function<Expected<Work, std::string>(const Invoke&)>;

// One parameter of a row as declared: its key, whether it may be absent
// (or null), and the type its value decodes to. The page API documentation
// (docs/page-api.md) is generated from these.
struct ParamInfo {
  std::string_view key;
  bool optional = false;
  std::type_index type;
};

// One call of a command as the reference shows it, and what it answers. The
// unit suite runs every row's example on the headless shell and the
// real-engine suite in a real page, so an example cannot go stale.
struct CommandExample {
  // The arguments, JSON text. A string "$name" stands for a value the page
  // makes first ("$menu": the resource id of a Menu; see page_api.cpp).
  std::string_view args = "{}";
  // The JSON text of the value it resolves with where that is fixed, the
  // rejection's text when `rejects`; empty: any value.
  std::string_view answer;
  bool rejects = false;
};

// What a row tells the page's developers, beside what its parameters say.
struct CommandDoc {
  // What the command does and what it answers.
  std::string_view summary;
  // The TypeScript type of the value the promise resolves with.
  std::string_view result;
  // The fixed texts of its own failures, "{}" where the text carries a value.
  // The texts every row of a kind shares (argument decoding, the target
  // window or web view) are added by the generator.
  std::vector<std::string> errors;
  // Absent for a row without required arguments: then a call without any.
  std::optional<CommandExample> example;
};

template <class Group>
struct Command {
  std::string_view name;
  RunsOn runs_on = RunsOn::Caller;
  Target target;
  CommandDoc doc;
  std::function<Expected<Work, std::string>(Group&, const Invoke&)> prepare;
  // The parameters read as byte arrays (see CommandGroup::byte_array_members).
  std::vector<std::string_view> byte_members;
  // The parameters in decoding order (without the target `label` of Window
  // and WebView rows, which the dispatcher reads itself).
  std::vector<ParamInfo> params;

  // The row with its documentation.
  Command about(std::string_view summary, std::string_view result,
                std::vector<std::string> errors = {}) && {
    doc.summary = summary;
    doc.result = result;
    doc.errors = std::move(errors);
    return std::move(*this);
  }
  // The row with its example: `args` answered with `answer` (see
  // CommandExample).
  Command example(std::string_view args, std::string_view answer = {}) && {
    doc.example = CommandExample{args, answer, false};
    return std::move(*this);
  }
  // An example the command always rejects, with `text`.
  Command example_rejected(std::string_view args, std::string_view text) && {
    doc.example = CommandExample{args, text, true};
    return std::move(*this);
  }
};

// What a row says of itself, without its handler.
struct CommandInfo {
  std::string_view name;
  RunsOn runs_on = RunsOn::Caller;
  std::vector<ParamInfo> params;
  Target target;
  CommandDoc doc;
};

template <class Group, class... Params>
Command<Group> command(std::string_view name, RunsOn runs_on,
                       Reply (*handler)(Group&, const Call&, typename Params::type...),
                       Params... params) {
  Command<Group> row;
  row.name = name;
  row.runs_on = runs_on;
  static_assert((0 + ... + std::is_same_v<Params, TargetWindow>) <= 1,
                "a row has at most one target window");
  (row.params.push_back(
       ParamInfo{params.key, Params::optional, typeid(typename Params::value_type)}),
   ...);
  (
      [&] {
        if constexpr (std::is_same_v<Params, TargetWindow>) {
          assert(runs_on == RunsOn::Window);
          row.target = Target{params.key, true, params.loop_closed};
        }
        if constexpr (json_decode::accepts_packed_bytes<typename Params::type>) {
          row.byte_members.push_back(params.key);
        }
      }(),
      ...);
  row.prepare = [handler, params...](Group& group,
                                     const Invoke& invoke) -> Expected<Work, std::string> {
    if constexpr (sizeof...(Params) == 0) {
      // Nothing to decode or keep: the work is small enough to be held
      // without an allocation.
      return Work([handler, &group](const Call& call) { return handler(group, call); });
    }
    auto args = decode_args(invoke.command, invoke.body, params...);
    if (!args) return Unexpected(std::move(args).error());
    auto shared = std::make_shared<std::tuple<typename Params::type...>>(std::move(*args));
    return Work([handler, &group, shared](const Call& call) {
      return std::apply([&](auto&... arg) { return handler(group, call, std::move(arg)...); },
                        *shared);
    });
  };
  return row;
}

template <class Group>
using CommandTable = std::vector<Command<Group>>;

template <class Group>
std::vector<CommandInfo> describe(const CommandTable<Group>& table) {
  std::vector<CommandInfo> rows;
  for (const auto& row : table) {
    rows.push_back({row.name, row.runs_on, row.params, row.target, row.doc});
  }
  return rows;
}

// Runs a prepared command where `runs_on` says (on the window or web view
// `target` names, for the rows that run on one) and answers through the
// call's resolver. Takes the call over (the invoke is moved from).
void dispatch_command(const CommandRuntime& runtime, RunsOn runs_on, const Target& target,
                      Invoke& invoke, Prepare prepare);

// A command group whose commands are the rows of `Self::commands()`.
template <class Self>
class TableGroup : public CommandGroup {
 public:
  explicit TableGroup(CommandRuntime runtime) : runtime_(runtime) {}

  bool handle(Invoke& invoke) final {
    for (const auto& row : Self::commands()) {
      if (row.name != invoke.command) continue;
      auto& self = static_cast<Self&>(*this);
      dispatch_command(runtime_, row.runs_on, row.target, invoke,
                       [&self, &row](const Invoke& call) { return row.prepare(self, call); });
      return true;
    }
    return false;
  }

  std::span<const std::string_view> byte_array_members(std::string_view command) const final {
    for (const auto& row : Self::commands()) {
      if (row.name == command) return row.byte_members;
    }
    return {};
  }

  std::vector<std::string_view> command_names() const final {
    std::vector<std::string_view> names;
    for (const auto& row : Self::commands()) names.push_back(row.name);
    return names;
  }

 protected:
  const CommandRuntime& runtime() const { return runtime_; }

 private:
  CommandRuntime runtime_;
};

}  // namespace quenora::bridge
