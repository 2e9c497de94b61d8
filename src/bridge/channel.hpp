// Channels: many messages from the shell to one page callback.
//
// Small messages are delivered by evaluating a script that carries them;
// larger ones are parked in the web view's entry of the data queue and the
// page pulls them with "plugin:__KAVRA_CHANNEL__|fetch" over the ipc scheme.
//
// A command takes a channel argument as a `ChannelRef` parameter of its
// table row (the page sends "__CHANNEL__:<callback id>"), and its handler
// opens the channel for the calling web view:
//
//   Reply watch(Group& group, const Call& call, ChannelRef handler) {
//     Channel channel =
//         Channel::argument(handler.id, call.caller(), group.webviews(), group.queue());
//     channel.send_json(Json{{"id", 1}});
//     return Reply::null();
//   }
//   ...
//   command("watch", RunsOn::Caller, &watch, Required<ChannelRef>{"handler"}),
//
// Copies of a `Channel` share one channel; when the last copy is gone an
// argument channel tells the page it has ended.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "acl/authorization.hpp"
#include "bridge/command_table.hpp"
#include "bridge/invoke.hpp"
#include "shell/webview_directory.hpp"
#include "support/expected.hpp"
#include "support/json.hpp"
#include "support/json_decode.hpp"
#include "support/json_text.hpp"

namespace quenora::bridge {

inline constexpr std::string_view kChannelGroup = "__KAVRA_CHANNEL__";
// The channel group's fetch command, which the access gate never refuses.
inline constexpr std::string_view kFetchCommand = acl::kChannelFetchCommand;
inline constexpr std::string_view kChannelIdHeader = "Kavra-Channel-Id";
inline constexpr std::string_view kChannelPrefix = "__CHANNEL__:";

// Below these sizes (bytes) a message is evaluated directly; from them on it
// is parked and fetched.
inline constexpr std::size_t kDirectJsonLimit = 8192;
inline constexpr std::size_t kDirectRawLimit = 1024;

// A message body: JSON text, or raw bytes.
using ChannelBody = std::variant<JsonText, RawBytes>;

// ---------------------------------------------------------------------------
// Data queue: bodies parked for each web view (by label) until fetched or
// until the web view closes. One lock, held only for the map operation.
// ---------------------------------------------------------------------------
class DataQueue {
 public:
  // `random` draws data ids; the system's random source when absent.
  explicit DataQueue(std::function<std::uint32_t()> random = {});

  // Stores `body` for the web view's current document under a random data
  // id not in use for that web view; returns it.
  std::uint32_t park(const shell::WebViewRef& webview, ChannelBody body);
  // Removes and returns the body parked under `id` for the web view, when it
  // was parked for that same document.
  std::optional<ChannelBody> take(const shell::WebViewRef& webview, std::uint32_t id);
  // The web view `label` closed: everything parked for it is dropped.
  void drop(const std::string& label);
  // How many bodies are parked for `label`.
  std::size_t parked(const std::string& label) const;

 private:
  struct Parked {
    std::uint64_t document = 0;
    ChannelBody body;
  };
  struct Entry {
    std::map<std::uint32_t, Parked> bodies;
  };
  std::function<std::uint32_t()> random_;
  mutable std::mutex mutex_;
  std::map<std::string, Entry, std::less<>> entries_;
};

// ---------------------------------------------------------------------------
// Channel
// ---------------------------------------------------------------------------
class Channel {
 public:
  // A channel passed to a command: messages carry their send index, and the
  // end marker follows when the last copy is dropped.
  static Channel argument(std::uint32_t callback, shell::WebViewRef webview,
                          shell::WebViewDirectory& webviews, DataQueue& queue);
  // The channel that carries one message-channel reply to its success
  // callback: the bare value, no index, no end marker.
  static Channel response(std::uint32_t callback, shell::WebViewRef webview,
                          shell::WebViewDirectory& webviews, DataQueue& queue);

  std::uint32_t callback() const;
  // Messages sent so far.
  std::uint32_t sent() const;

  // Any thread. Messages get distinct, increasing indices.
  void send(ChannelBody body) const;
  void send_json(const Json& value) const;
  void send_json_text(JsonText text) const { send(std::move(text)); }
  void send_raw(std::string bytes) const { send(RawBytes{std::move(bytes)}); }

 private:
  struct State;
  explicit Channel(std::shared_ptr<State> state) : state_(std::move(state)) {}
  std::shared_ptr<State> state_;
};

// A channel argument as the page sends it: "__CHANNEL__:<decimal u32>".
struct ChannelRef {
  std::uint32_t id = 0;
  friend bool operator==(const ChannelRef&, const ChannelRef&) = default;
};

// ---------------------------------------------------------------------------
// The "__KAVRA_CHANNEL__" group and its one command, fetch: the parked body
// named by the Kavra-Channel-Id header, taken from the caller's queue entry.
// ---------------------------------------------------------------------------
class ChannelGroup final : public TableGroup<ChannelGroup> {
 public:
  // `webviews` (optional) tells which document each web view shows: a fetch
  // must come from that document's origin.
  ChannelGroup(CommandRuntime runtime, DataQueue& queue,
               const shell::WebViewDirectory* webviews = nullptr);

  std::string_view name() const override { return kChannelGroup; }
  static const CommandTable<ChannelGroup>& commands();
  void webview_closed(const shell::WebViewRef& webview) override;
  void document_ended(const shell::WebViewRef& webview) override;

  DataQueue& queue() { return queue_; }
  const shell::WebViewDirectory* webviews() const { return webviews_; }

 private:
  DataQueue& queue_;
  const shell::WebViewDirectory* webviews_;
};

}  // namespace quenora::bridge

namespace quenora::json_decode {
// "invalid channel value `<text>`, expected a string in the `__CHANNEL__:ID` format"
template <>
struct Decode<bridge::ChannelRef> {
  static Expected<bridge::ChannelRef, Error> from(const Json& value);
};
}  // namespace quenora::json_decode
