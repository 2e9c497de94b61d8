// A client of Chromium's DevTools protocol over --remote-debugging-pipe=cbor:
// messages in the protocol's binary form (cbor.hpp), commands written to one
// descriptor, replies and events read from the other. Commands carry an id and are
// answered by a reply with that id; events are dispatched per session (the
// browser's own events have no session). Runs on the main loop.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/chromium/chromium_loop.hpp"
#include "support/expected.hpp"

namespace quenora::host::chromium {

using Json = nlohmann::json;

class DevToolsPipe {
 public:
  // A command's result, or the protocol's error message.
  using Reply = std::function<void(Expected<Json, std::string>)>;
  using EventHandler = std::function<void(const std::string& method, const Json& params)>;

  // Takes both descriptors; the loop reads `from_browser` from now on.
  DevToolsPipe(MainLoop& loop, int to_browser, int from_browser);
  ~DevToolsPipe();
  DevToolsPipe(const DevToolsPipe&) = delete;
  DevToolsPipe& operator=(const DevToolsPipe&) = delete;

  // Sends a command; `reply` (if any) runs from the loop with its answer.
  void send(const std::string& method, Json params = Json::object(),
            const std::string& session = {}, Reply reply = {});
  // Sends a command and waits for its answer, reading nothing but the pipe
  // meanwhile: replies and events that arrive first are dispatched later,
  // in order, from the loop.
  Expected<Json, std::string> call(const std::string& method, Json params = Json::object(),
                                   const std::string& session = {},
                                   std::chrono::milliseconds timeout = std::chrono::seconds(10));

  // Events of `session` ("" for the browser's) go to `handler`.
  void listen(const std::string& session, EventHandler handler);
  void forget(const std::string& session);
  // The browser closed its end (it exited).
  void on_closed(std::function<void()> handler) { on_closed_ = std::move(handler); }
  bool is_open() const { return from_browser_ >= 0; }
  // Closes the command descriptor: the browser then shuts down.
  void close_commands();

 private:
  void readable();
  // Reads what the pipe has (waiting up to `wait_ms`); false at end of input.
  bool read_some(int wait_ms);
  void dispatch_inbox();
  // Has the loop dispatch what a waited call left in the inbox.
  void schedule_dispatch();
  void dispatch(Json message);
  void closed();

  MainLoop& loop_;
  int to_browser_;
  int from_browser_;
  std::int64_t next_id_ = 1;
  std::string buffer_;        // bytes after the last complete message
  std::deque<Json> inbox_;    // complete messages not yet dispatched
  bool dispatching_ = false;  // the loop is dispatching the inbox
  std::map<std::int64_t, Reply> replies_;
  std::map<std::string, EventHandler> sessions_;
  std::function<void()> on_closed_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // for posted jobs
};

}  // namespace quenora::host::chromium
