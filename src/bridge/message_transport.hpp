// The message-channel transport: the page's fallback once the ipc scheme has
// failed in a document. The page posts one JSON string per call; the reply is
// a script evaluated in the page (or, for objects, arrays and bytes, a
// response channel that parks large replies for fetching).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "bridge/channel.hpp"
#include "bridge/invoke.hpp"
#include "bridge/router.hpp"
#include "shell/webview_directory.hpp"
#include "support/expected.hpp"

namespace quenora::bridge {

// A posted call: the object
//   { cmd, callback, error, payload, options?, __KAVRA_INVOKE_KEY__ }
// or an array of those six in that order. options is null or an object with
// headers (name -> string) and customProtocolIpcBlocked (bool). Unknown
// members are ignored; a listed member given twice is refused.
struct PostedMessage {
  InvokeRequest request;  // url is left empty: it is the posting document's
  bool custom_protocol_ipc_blocked = false;
};

// Pure; the error is the text the page sees in its console.
Expected<PostedMessage, std::string> parse_posted_message(std::string_view text);

class MessageTransport {
 public:
  MessageTransport(Router& router, shell::WebViewDirectory& webviews, DataQueue& queue);

  // One string posted by `webview`'s document at `document_url`. A message
  // that cannot be read is reported with console.error in that document.
  // Never throws.
  void handle(const shell::WebViewRef& webview, std::string document_url,
              std::string message) const;

 private:
  Router& router_;
  shell::WebViewDirectory& webviews_;
  DataQueue& queue_;
};

}  // namespace quenora::bridge
