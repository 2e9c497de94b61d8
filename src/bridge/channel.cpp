#include "bridge/channel.hpp"

#include <atomic>
#include <exception>
#include <random>
#include <utility>

#include "bridge/callback_script.hpp"
#include "support/text.hpp"
#include "support/url.hpp"

namespace quenora::bridge {

// ---------------------------------------------------------------------------
// Data queue
// ---------------------------------------------------------------------------

DataQueue::DataQueue(std::function<std::uint32_t()> random) : random_(std::move(random)) {
  if (!random_) {
    // std::function needs a copyable callable and std::random_device cannot be copied, so the
    // lambda holds it through a shared pointer.
    random_ = [device = std::make_shared<std::random_device>()] { return (*device)(); };
  }
}

std::uint32_t DataQueue::park(const shell::WebViewRef& webview, ChannelBody body) {
  std::lock_guard lock(mutex_);
  // The first body for a label creates its entry. The generator is called under this lock too, so
  // parks on several threads do not run it at the same time.
  Entry& entry = entries_[webview.label];
  // Ids are drawn at random: a page cannot guess another document's.
  std::uint32_t id = random_();
  while (entry.bodies.contains(id)) id = random_();
  // The document number is kept with the body so that take can refuse it to a later document under
  // the same label.
  entry.bodies.emplace(id, Parked{webview.document, std::move(body)});
  return id;
}

std::optional<ChannelBody> DataQueue::take(const shell::WebViewRef& webview, std::uint32_t id) {
  std::lock_guard lock(mutex_);
  auto entry = entries_.find(webview.label);
  if (entry == entries_.end()) return std::nullopt;
  auto found = entry->second.bodies.find(id);
  // A body parked for another document is left in place and reported like an unknown id; it stays
  // until its own document takes it or drop clears the label.
  if (found == entry->second.bodies.end() || found->second.document != webview.document) {
    return std::nullopt;
  }
  ChannelBody body = std::move(found->second.body);
  entry->second.bodies.erase(found);
  return body;
}

void DataQueue::drop(const std::string& label) {
  std::lock_guard lock(mutex_);
  entries_.erase(label);
}

std::size_t DataQueue::parked(const std::string& label) const {
  std::lock_guard lock(mutex_);
  auto entry = entries_.find(label);
  return entry == entries_.end() ? 0 : entry->second.bodies.size();
}

// ---------------------------------------------------------------------------
// Channel
// ---------------------------------------------------------------------------

struct Channel::State {
  State(bool indexed, std::uint32_t callback, shell::WebViewRef webview,
        shell::WebViewDirectory& webviews, DataQueue& queue)
      : indexed(indexed),
        callback(callback),
        webview(std::move(webview)),
        webviews(webviews),
        queue(queue) {}

  // A copied State would send a second end marker when it is destroyed.
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  // The last handle is gone: an argument channel announces its end.
  ~State() {
    if (!indexed) return;
    try {
      // The counter is one past the last index: after messages 0, 1 and 2 the marker carries 3,
      // the number of messages sent before it.
      webviews.evaluate_script(
          webview, run_callback_script(
                       callback, "{ end: true, index: " + std::to_string(counter.load()) + " }"));
    } catch (...) {
      // Nothing to tell anybody from a destructor.
    }
  }

  const bool indexed;  // argument channel (index and end marker) or response channel
  const std::uint32_t callback;
  const shell::WebViewRef webview;
  shell::WebViewDirectory& webviews;
  DataQueue& queue;
  std::atomic<std::uint32_t> counter{0};
};

Channel Channel::argument(std::uint32_t callback, shell::WebViewRef webview,
                          shell::WebViewDirectory& webviews, DataQueue& queue) {
  return Channel(std::make_shared<State>(true, callback, std::move(webview), webviews, queue));
}

Channel Channel::response(std::uint32_t callback, shell::WebViewRef webview,
                          shell::WebViewDirectory& webviews, DataQueue& queue) {
  return Channel(std::make_shared<State>(false, callback, std::move(webview), webviews, queue));
}

std::uint32_t Channel::callback() const { return state_->callback; }
std::uint32_t Channel::sent() const { return state_->counter.load(); }

void Channel::send_json(const Json& value) const { send(JsonText::of(value)); }

void Channel::send(ChannelBody body) const {
  State& state = *state_;
  // fetch_add returns the old value, so the first message is 0 and threads sending at once get
  // different indices. The index matters because a parked body may reach the page after a later
  // message that was evaluated directly.
  const std::uint32_t index = state.counter.fetch_add(1);
  const std::string index_text = std::to_string(index);

  auto* json = std::get_if<JsonText>(&body);
  const std::size_t size = json ? json->size() : std::get<RawBytes>(body).bytes.size();
  // JSON of 8191 bytes goes directly and 8192 is parked. Raw bytes, which take up to four
  // characters each in the script, change over at 1024.
  if (size < (json ? kDirectJsonLimit : kDirectRawLimit)) {
    std::string value =
        json ? std::move(*json).str()
             : "new Uint8Array(" + byte_array_json(std::get<RawBytes>(body).bytes) + ").buffer";
    std::string argument =
        state.indexed ? "{ message: " + value + ", index: " + index_text + " }" : std::move(value);
    state.webviews.evaluate_script(state.webview, run_callback_script(state.callback, argument));
    return;
  }

  // Parked for a web view that is gone (or was replaced) would never be fetched.
  if (!state.webviews.is_current(state.webview)) return;
  // Parking comes before the script is evaluated, because the script asks for the body by this id.
  const std::uint32_t data_id = state.queue.park(state.webview, std::move(body));
  std::string script = "window.__KAVRA_INTERNALS__.invoke('";
  script += kFetchCommand;
  script += "', null, { headers: { '";
  script += kChannelIdHeader;
  script += "': '";
  script += std::to_string(data_id);
  script += "' } }).then((response) => ";
  script += run_callback_script(
      state.callback,
      state.indexed ? "{ message: response, index: " + index_text + " }" : std::string("response"));
  script += ").catch(console.error)";
  state.webviews.evaluate_script(state.webview, std::move(script));
}

// ---------------------------------------------------------------------------
// The channel group
// ---------------------------------------------------------------------------

namespace {

// "scheme://host[:port]" of a page address; empty when it is not one.
std::string page_origin(std::string_view address) {
  auto url = Url::parse(address);
  if (!url) return {};
  std::string origin = url->scheme();
  origin += "://";
  origin += url->host().value_or("");
  if (url->port()) {
    origin += ':';
    origin += std::to_string(*url->port());
  }
  return origin;
}

// The parked body named by the Kavra-Channel-Id header, taken from the
// caller's queue entry.
constexpr std::string_view kMissingChannelId = "missing channel id header";
constexpr std::string_view kDataNotFound = "data not found";

Reply fetch(ChannelGroup& group, const Call& call) {
  std::optional<std::uint32_t> id;
  if (const std::string* header = call.invoke.headers.find(kChannelIdHeader);
      header != nullptr && is_visible_ascii(*header)) {
    id = parse_decimal_u32(*header);
  }
  if (!id) return Reply::error(kMissingChannelId);
  // Parked data is delivered into the top-level document: only a page of
  // that document's origin may take it (a frame of another origin cannot).
  if (const auto* webviews = group.webviews()) {
    if (auto document = webviews->document_url(call.caller());
        document && page_origin(*document) != page_origin(call.invoke.url)) {
      return Reply::error(kDataNotFound);
    }
  }
  auto body = group.queue().take(call.caller(), *id);
  if (!body) return Reply::error(kDataNotFound);
  if (auto* json = std::get_if<JsonText>(&*body)) return Reply::json_text(std::move(*json));
  return Reply::raw(std::move(std::get<RawBytes>(*body).bytes));
}

}  // namespace

ChannelGroup::ChannelGroup(CommandRuntime runtime, DataQueue& queue,
                           const shell::WebViewDirectory* webviews)
    : TableGroup(runtime), queue_(queue), webviews_(webviews) {}

// Once the web view shows a document with another number, take would refuse these bodies, so
// keeping them would only hold memory.
void ChannelGroup::document_ended(const shell::WebViewRef& webview) { queue_.drop(webview.label); }

const CommandTable<ChannelGroup>& ChannelGroup::commands() {
  static const CommandTable<ChannelGroup> table{
      command("fetch", RunsOn::Caller, &fetch)
          .about(
              "Hands over a message the shell parked for the calling page (the `Kavra-Channel-Id` "
              "request header names it). The shell's own scripts call it; a page need not.",
              "unknown", {std::string(kMissingChannelId), std::string(kDataNotFound)})
          .example_rejected("{}", kMissingChannelId)};
  return table;
}

void ChannelGroup::webview_closed(const shell::WebViewRef& webview) { queue_.drop(webview.label); }

}  // namespace quenora::bridge

namespace quenora::json_decode {

Expected<bridge::ChannelRef, Error> Decode<bridge::ChannelRef>::from(const Json& value) {
  if (value.is_string()) {
    std::string_view text = value.get_ref<const std::string&>();
    if (text.starts_with(bridge::kChannelPrefix)) {
      // "__CHANNEL__:7" gives id 7; a prefix followed by anything that is not a decimal u32 falls
      // through to the error below.
      if (auto id = parse_decimal_u32(text.substr(bridge::kChannelPrefix.size()))) {
        return bridge::ChannelRef{*id};
      }
    }
  }
  // The replace handler keeps dump from throwing on invalid UTF-8, so the caller still gets an
  // error text.
  const std::string received = value.is_string()
                                   ? value.get_ref<const std::string&>()
                                   : value.dump(-1, ' ', false, Json::error_handler_t::replace);
  return Unexpected("invalid channel value `" + received + "`, expected a string in the `" +
                    std::string(bridge::kChannelPrefix) + "ID` format");
}

}  // namespace quenora::json_decode
