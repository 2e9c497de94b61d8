#include "bridge/router.hpp"

#include <cstdio>
#include <exception>

namespace quenora::bridge {

namespace {
constexpr std::string_view kPluginPrefix = "plugin:";

// before + value + after
std::string concat(std::string_view before, std::string_view value, std::string_view after) {
  std::string text(before);
  text.append(value).append(after);
  return text;
}
}  // namespace

// The parts are views into `name`, so the caller must keep that text alive. "plugin:image|new|x"
// gives group "image" and command "new"; "plugin:image" gives an empty command; "image" leaves
// is_plugin false.
CommandName parse_command_name(std::string_view name) {
  CommandName parsed;
  if (!name.starts_with(kPluginPrefix)) return parsed;
  parsed.is_plugin = true;
  std::string_view rest = name.substr(kPluginPrefix.size());
  auto bar = rest.find('|');
  if (bar == std::string_view::npos) {
    parsed.group = rest;
    return parsed;
  }
  parsed.group = rest.substr(0, bar);
  std::string_view command = rest.substr(bar + 1);
  parsed.command = command.substr(0, command.find('|'));
  return parsed;
}

Router::Router(std::string invoke_key, AccessGate& gate)
    : invoke_key_(std::move(invoke_key)), gate_(gate) {}

void Router::register_group(std::unique_ptr<CommandGroup> group) {
  groups_.push_back(std::move(group));
}

// The first match wins, so a second group registered under the same name would never be reached.
CommandGroup* Router::find_group(std::string_view name) const {
  for (const auto& group : groups_) {
    if (group->name() == name) return group.get();
  }
  return nullptr;
}

std::span<const std::string_view> Router::byte_array_members(std::string_view cmd) const {
  CommandName name = parse_command_name(cmd);
  if (!name.is_plugin) return {};
  CommandGroup* group = find_group(name.group);
  return group ? group->byte_array_members(name.command) : std::span<const std::string_view>{};
}

void Router::route(InvokeRequest request, const shell::WebViewRef& webview, Responder responder) {
  if (request.invoke_key != invoke_key_) {
    // The call is dropped with everything it carried. The key itself is
    // never written anywhere; a page sending such calls in a loop gets a few
    // lines, then one line at every tenfold count.
    const std::uint64_t count = ++wrong_keys_;
    if (count <= 3) {
      std::fputs("quenora: discarded a call that carried a wrong invoke key\n", stderr);
    } else {
      std::uint64_t power = 10;
      while (power < count) power *= 10;
      if (power == count) {
        std::fprintf(stderr, "quenora: discarded %llu calls that carried a wrong invoke key\n",
                     static_cast<unsigned long long>(count));
      }
    }
    return;
  }
  // A call this document has made before (the same call resent over the
  // other transport) is answered with the first one's answer, never run again.
  auto taken =
      calls_.take(webview, request.url, request.callback, request.resent, std::move(responder));
  if (!taken) return;
  Resolver resolver(std::move(*taken));

  auto admitted = gate_.admit(request.cmd, webview, request.url);
  if (!admitted) {
    resolver.reject(admitted.error());
    return;
  }

  CommandName name = parse_command_name(request.cmd);
  if (!name.is_plugin) {
    // The application defines no commands of its own.
    resolver.reject(concat("Command ", request.cmd, " not found"));
    return;
  }
  CommandGroup* group = find_group(name.group);
  if (group == nullptr) {
    resolver.reject(concat("plugin ", name.group, " not found"));
    return;
  }

  Invoke invoke{std::string(name.command),
                std::move(request.body),
                std::move(request.headers),
                std::move(request.url),
                webview,
                resolver};
  bool handled = false;
  try {
    handled = group->handle(invoke);
  } catch (const std::exception& e) {
    resolver.reject(e.what());
    return;
  } catch (...) {
    resolver.reject("command failed");
    return;
  }
  if (!handled) resolver.reject(concat("Command ", invoke.command, " not found"));
}

}  // namespace quenora::bridge
