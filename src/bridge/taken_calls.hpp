// The calls routing has taken, per document, calling origin and success
// callback id (a frame of another origin that repeats a page's ids makes a
// call of its own, and cannot take the page's answer), so
// that a call runs at most once whichever transport brings it and however
// often. A page resends a call over the message channel when its POST to the
// ipc scheme fails on the page's side: the engine rejects pending fetches
// while a document unloads, or the reply's body does not parse. By then the
// shell may well have run the call already. The resend is not run again:
// it waits for the first call's answer, or gets it at once when the answer
// is in. A call of a document that has ended gets nothing more.
//
// Which document a call belongs to is the one its web view showed when the
// call arrived. A resend sent while its document unloads can arrive after
// the engine has reported the next document (WebKitGTK does this): a resend
// whose id is not taken in the current document but was in one of the web
// view's last kEndedDocuments documents is taken for that document's and
// dropped. Ids are random 32-bit numbers the page draws; the next document
// drawing one of the previous document's ids for a resend of its own is
// left to that chance. A first send (over the ipc scheme, or posted while
// the ipc scheme still works) always runs.
//
// What is kept per document, and for how long: a call being run (its later
// arrivals wait on it), and the last kKeptCalls answered calls with their
// answers, as long as those fit in kKeptAnswerBytes together (an answer
// larger than kKeptAnswerLimit is not kept). A resend of an answered call
// whose answer is no longer kept is refused with kAnswerGone; once even the
// call is forgotten, it would run again. All of it goes with its document.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "bridge/invoke.hpp"
#include "shell/webview_directory.hpp"

namespace quenora::bridge {

class TakenCalls {
 public:
  static constexpr std::size_t kKeptCalls = 4096;
  static constexpr std::size_t kEndedDocuments = 2;
  static constexpr std::size_t kKeptAnswerLimit = 1024 * 1024;
  static constexpr std::size_t kKeptAnswerBytes = 8 * 1024 * 1024;
  static constexpr std::string_view kAnswerGone =
      "this call was answered already, and its answer is no longer kept";

  // The call `webview`'s document makes from `caller_url` (the Origin of a
  // POST or the URL of the posting document: only its origin counts) with
  // success callback `callback` (`resent`: posted over the message channel
  // once the page's POSTs have failed), to be answered through
  // `responder`. The first time: the responder to run the call with (it
  // records the answer on its way). Again: nullopt, and `responder` gets the
  // first call's answer when there is one. A resend of an ended document's
  // call: nullopt, and `responder` is dropped unanswered.
  std::optional<Responder> take(const shell::WebViewRef& webview, std::string_view caller_url,
                                std::uint32_t callback, bool resent, Responder responder);

  // "scheme://host[:port]" of a URL as the engines write it; the text itself
  // when it has no "://".
  static std::string_view origin_of(std::string_view url);

  // Called once per document, outside the lock, with the caller's URL, when
  // the document's first resend arrives (it has fallen back to the message
  // channel): `earlier_calls` says whether the document had made calls
  // before (its POSTs had worked), or not (its first POST never got here).
  using FallbackNotice = std::function<void(const shell::WebViewRef& webview,
                                            std::string_view caller_url, bool earlier_calls)>;
  void on_first_fallback(FallbackNotice notice);

  // Forget everything of a document, or of every document of a web view.
  void document_ended(const shell::WebViewRef& webview);
  void webview_closed(const shell::WebViewRef& webview);

  // Calls kept for the document (running or answered); for tests.
  std::size_t kept(const shell::WebViewRef& webview) const;

 private:
  struct CallId {
    std::string origin;
    std::uint32_t callback = 0;
    auto operator<=>(const CallId&) const = default;
  };
  struct Call {
    bool answered = false;
    std::optional<InvokeResult> answer;  // when answered and kept
    std::vector<Responder> waiting;      // later arrivals while it runs
  };
  struct Document {
    std::map<CallId, std::shared_ptr<Call>> calls;
    std::deque<CallId> answered;  // oldest first
    std::deque<CallId> kept;      // answered with an answer kept, oldest first
    std::size_t kept_bytes = 0;
    bool fell_back = false;
  };
  using Key = std::tuple<std::string, std::uint64_t, std::uint64_t>;
  static Key key_of(const shell::WebViewRef& webview) {
    return {webview.label, webview.id, webview.document};
  }
  // The ids a web view's last ended documents had taken, newest last.
  using WebViewKey = std::pair<std::string, std::uint64_t>;
  using EndedIds = std::deque<std::vector<CallId>>;

  // Shared with the responders it hands out, which may answer after the
  // routing that made them is gone.
  struct State {
    std::mutex mutex;
    std::map<Key, std::shared_ptr<Document>> documents;
    std::map<WebViewKey, EndedIds> ended;
    FallbackNotice fallback_notice;
  };

  static void answered(State& state, const std::weak_ptr<Document>& document, const CallId& id,
                       const std::shared_ptr<Call>& call, const InvokeResult& result);

  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace quenora::bridge
