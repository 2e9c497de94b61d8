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
#include <unordered_map>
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
    // The id first: ids are random, while a document's calls nearly all come
    // from one origin, so two ids are told apart without reading the origins.
    std::uint32_t callback = 0;
    std::string origin;
    auto operator<=>(const CallId&) const = default;
  };
  // Mixed with a seed drawn per process: the page chooses the ids, and must
  // not be able to pile its calls into one bucket.
  struct CallIdHash {
    std::uint64_t seed = 0;
    std::size_t operator()(const CallId& id) const {
      std::uint64_t h = (id.callback ^ seed) * 0x9e3779b97f4a7c15u;
      h ^= std::hash<std::string_view>{}(id.origin) + (h >> 29);
      return static_cast<std::size_t>(h ^ (h >> 32));
    }
  };
  struct Call {
    bool answered = false;
    std::optional<InvokeResult> answer;  // when answered and kept
    std::vector<Responder> waiting;      // later arrivals while it runs
  };
  // A hash map's entries stay where they are until erased (a rehash moves
  // none): the queues of answered calls point at them instead of holding
  // copies of their ids.
  using Calls = std::unordered_map<CallId, std::shared_ptr<Call>, CallIdHash>;
  using Entry = Calls::value_type*;
  struct Document {
    explicit Document(std::uint64_t seed) : calls(0, CallIdHash{seed}) {}
    Calls calls;
    std::deque<Entry> answered;  // oldest first
    std::deque<Entry> kept;      // answered with an answer kept, oldest first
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
    std::uint64_t seed = draw_seed();
  };
  static std::uint64_t draw_seed();

  // `entry` is the call's entry in `document`'s calls, valid while the
  // document lives and the call is unanswered.
  static void answered(State& state, const std::weak_ptr<Document>& document, Entry entry,
                       const std::shared_ptr<Call>& call, const InvokeResult& result);

  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace quenora::bridge
