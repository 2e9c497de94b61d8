/*
 * Carries commands, replies and events over two descriptors. send gives each command an id and
 * files its handler in replies_; read_some cuts the incoming bytes into messages and queues them
 * in inbox_; dispatch_inbox hands them to the reply with their id or to their session's handler.
 * call takes its own answer straight from inbox_ and leaves the rest queued for the loop. closed
 * ends the connection: it answers the waiting replies with an error, then runs on_closed_.
 */
#include "platform/chromium/devtools_pipe.hpp"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/chromium/cbor.hpp"

namespace quenora::host::chromium {
namespace {

// QUENORA_DEVTOOLS_TRACE=1 writes the protocol's traffic (shortened) to
// standard error.
bool tracing() {
  static const bool on = [] {
    const char* value = std::getenv("QUENORA_DEVTOOLS_TRACE");
    return value && *value == '1';
  }();
  return on;
}

// A message as JSON text in its own order, binary values shown by size.
void trace(const char* direction, std::string_view message) {
  if (!tracing()) return;
  auto preview = cbor_decode_preview(message);
  const std::string text = preview ? preview->dump(-1, ' ', false, Json::error_handler_t::replace)
                                   : "(" + preview.error() + ")";
  std::fprintf(stderr, "devtools %s %.400s\n", direction, text.c_str());
}

}  // namespace

DevToolsPipe::DevToolsPipe(MainLoop& loop, int to_browser, int from_browser)
    : loop_(loop), to_browser_(to_browser), from_browser_(from_browser) {
  // Reads must not block, since read_some goes on reading until the pipe is empty; waiting is left
  // to poll.
  fcntl(from_browser_, F_SETFL, fcntl(from_browser_, F_GETFL) | O_NONBLOCK);
  loop_.watch(from_browser_, [this] { readable(); });
}

DevToolsPipe::~DevToolsPipe() {
  // Posted jobs that use the pipe check this through a weak pointer and do nothing once it is
  // gone. Replies still waiting are dropped without being called.
  alive_.reset();
  if (from_browser_ >= 0) {
    loop_.watch(from_browser_, nullptr);
    ::close(from_browser_);
  }
  close_commands();
}

void DevToolsPipe::close_commands() {
  // Setting -1 makes a second call harmless and tells send and call that nothing more can be
  // written; the reading end stays open.
  if (to_browser_ >= 0) ::close(std::exchange(to_browser_, -1));
}

void DevToolsPipe::send(const std::string& method, Json params, const std::string& session,
                        Reply reply) {
  const std::int64_t id = next_id_++;
  Json message = {{"id", id}, {"method", method}, {"params", std::move(params)}};
  if (!session.empty()) message["sessionId"] = session;
  const std::string text = cbor_encode_message(message);
  trace("->", text);
  if (reply) replies_.emplace(id, std::move(reply));
  const char* data = text.data();
  std::size_t left = text.size();
  while (left > 0 && to_browser_ >= 0) {
    ssize_t n = ::write(to_browser_, data, left);
    if (n < 0 && errno == EINTR) continue;
    // A command may be cut off halfway, and whatever followed would be read as its rest, so the
    // command side closes for good.
    if (n <= 0) {
      close_commands();
      break;
    }
    data += n;
    left -= static_cast<std::size_t>(n);
  }
  if (left > 0) {
    // Nothing will answer: the reply says so, from the loop.
    if (auto it = replies_.find(id); it != replies_.end()) {
      auto handler = std::move(it->second);
      replies_.erase(it);
      // Posted so that the handler does not run inside send; the job holds only the handler and
      // needs no check on alive_.
      loop_.post([handler = std::move(handler)] {
        handler(Unexpected(std::string("the browser has gone")));
      });
    }
  }
}

Expected<Json, std::string> DevToolsPipe::call(const std::string& method, Json params,
                                               const std::string& session,
                                               std::chrono::milliseconds timeout) {
  // send takes this same id from next_id_, so no other command may come between the two lines. No
  // handler is filed: the answer is found by id in inbox_, and one that comes after the timeout is
  // dropped by dispatch.
  const std::int64_t id = next_id_;
  send(method, std::move(params), session);
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    for (auto it = inbox_.begin(); it != inbox_.end(); ++it) {
      auto found = it->find("id");
      if (found == it->end() || !found->is_number_integer() || found->get<std::int64_t>() != id) {
        continue;
      }
      Json message = std::move(*it);
      inbox_.erase(it);
      schedule_dispatch();
      if (auto error = message.find("error"); error != message.end()) {
        return Unexpected(error->value("message", std::string("protocol error")));
      }
      return message.value("result", Json::object());
    }
    if (from_browser_ < 0 || to_browser_ < 0) {
      schedule_dispatch();
      return Unexpected(std::string("the browser has gone"));
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      schedule_dispatch();
      return Unexpected(method + ": no answer from the browser");
    }
    if (!read_some(static_cast<int>(left.count()))) {
      // The end is reported from the loop, not from inside this call.
      schedule_dispatch();
      loop_.post([this, alive = std::weak_ptr<bool>(alive_)] {
        if (alive.lock()) closed();
      });
      return Unexpected(std::string("the browser has gone"));
    }
  }
}

void DevToolsPipe::listen(const std::string& session, EventHandler handler) {
  sessions_[session] = std::move(handler);
}

void DevToolsPipe::forget(const std::string& session) { sessions_.erase(session); }

bool DevToolsPipe::read_some(int wait_ms) {
  pollfd fd{from_browser_, POLLIN, 0};
  int ready = ::poll(&fd, 1, wait_ms);
  // An interrupted wait and a timeout both count as still open; call works out the time left and
  // tries again.
  if (ready < 0) return errno == EINTR;
  if (ready == 0) return true;
  char chunk[1 << 16];
  for (;;) {
    ssize_t n = ::read(from_browser_, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    if (n <= 0) return false;
    buffer_.append(chunk, static_cast<std::size_t>(n));
    // Complete messages move to the inbox as soon as their last byte arrives.
    std::size_t from = 0;
    for (;;) {
      std::string_view rest(buffer_.data() + from, buffer_.size() - from);
      if (rest.empty()) break;
      auto size = cbor_message_size(rest);
      if (!size) {
        // Not the protocol: nothing after this can be framed.
        std::fprintf(stderr, "quenora: DevTools pipe: %s\n", size.error().c_str());
        return false;
      }
      if (!*size) break;
      if (**size > rest.size()) {
        // Room for the whole message is made once rather than piecemeal. With `from` above zero,
        // earlier messages still fill the front, and the erase below comes first.
        if (from == 0 && buffer_.capacity() < **size) buffer_.reserve(**size);
        break;
      }
      const std::string_view bytes = rest.substr(0, **size);
      trace("<-", bytes);
      // A message that does not decode is skipped alone, as its size is known and the next one
      // still starts in the right place.
      if (auto message = cbor_decode_message(bytes); message && message->is_object()) {
        inbox_.push_back(std::move(*message));
      }
      from += **size;
    }
    if (from > 0) {
      buffer_.erase(0, from);
      // A message of hundreds of MiB (a request's body) leaves no such
      // buffer behind.
      if (buffer_.capacity() > (std::size_t{1} << 24) && buffer_.size() < buffer_.capacity() / 4) {
        buffer_.shrink_to_fit();
      }
    }
    // A short read means the pipe was empty; a full chunk of 65536 bytes may have more behind it.
    if (static_cast<std::size_t>(n) < sizeof chunk) break;
  }
  return true;
}

void DevToolsPipe::readable() {
  if (from_browser_ < 0) return;
  if (!read_some(0)) {
    // What came before the end goes out first; closed would otherwise give those replies an error.
    dispatch_inbox();
    closed();
    return;
  }
  dispatch_inbox();
}

void DevToolsPipe::schedule_dispatch() {
  if (inbox_.empty() || dispatching_) return;
  loop_.post([this, alive = std::weak_ptr<bool>(alive_)] {
    if (alive.lock()) dispatch_inbox();
  });
}

void DevToolsPipe::dispatch_inbox() {
  if (dispatching_) return;
  dispatching_ = true;
  while (!inbox_.empty()) {
    // Taken out of the queue before its handler runs, since the handler may use call, which adds
    // to inbox_ and erases from it.
    Json message = std::move(inbox_.front());
    inbox_.pop_front();
    dispatch(std::move(message));
  }
  dispatching_ = false;
}

void DevToolsPipe::dispatch(Json message) {
  if (auto id = message.find("id"); id != message.end()) {
    if (!id->is_number_integer()) return;
    auto it = replies_.find(id->get<std::int64_t>());
    if (it == replies_.end()) return;
    // Removed before it runs, as the handler may send again and change replies_.
    Reply reply = std::move(it->second);
    replies_.erase(it);
    if (auto error = message.find("error"); error != message.end() && error->is_object()) {
      reply(Unexpected(error->value("message", std::string("protocol error"))));
    } else {
      reply(message.value("result", Json::object()));
    }
    return;
  }
  auto method = message.find("method");
  if (method == message.end() || !method->is_string()) return;
  std::string session = message.value("sessionId", std::string());
  auto handler = sessions_.find(session);
  if (handler == sessions_.end()) return;
  auto copy = handler->second;  // the handler may forget its own session
  // An event's parameters can hold a request's whole body: never copied.
  static const Json kNoParams = Json::object();
  auto params = message.find("params");
  copy(method->get<std::string>(), params != message.end() ? *params : kNoParams);
}

void DevToolsPipe::closed() {
  if (from_browser_ < 0) return;
  loop_.watch(from_browser_, nullptr);
  ::close(std::exchange(from_browser_, -1));
  close_commands();
  // The map is emptied first: a handler that sends again files into the new one, and with both
  // descriptors closed that command fails from the loop.
  auto pending = std::exchange(replies_, {});
  for (auto& [id, reply] : pending) reply(Unexpected(std::string("the browser has gone")));
  if (on_closed_) on_closed_();
}

}  // namespace quenora::host::chromium
