/*
 * Lets repeated page calls share one answer by wrapping the first arrival's responder. take
 * records the call under the mutex and returns a responder that goes through answered before
 * passing its result on. Later arrivals find the same record and either join its waiting list or
 * receive a copy of the stored answer. Responders and fallback notices run only once the mutex is
 * released. The ids that document_ended leaves behind let take recognise resends that arrive late.
 */
#include "bridge/taken_calls.hpp"

#include <algorithm>
#include <random>
#include <utility>

namespace quenora::bridge {

namespace {

// The oldest answered call goes; its answer, if kept, is the oldest kept one.
template <class Document>
void forget_oldest_call(Document& document) {
  const auto entry = document.answered.front();
  document.answered.pop_front();
  // Entries join both queues in the same order and leave kept from its front, so if this call
  // still has its answer, it is also the front of kept.
  if (entry->second->answer) {
    document.kept_bytes -= entry->second->answer->body.size();
    document.kept.pop_front();
  }
  // Erasing comes last because it frees the pair that entry points at.
  document.calls.erase(document.calls.find(entry->first));
}

// The oldest kept answer goes; its call stays known as answered.
template <class Document>
void drop_oldest_answer(Document& document) {
  const auto entry = document.kept.front();
  document.kept.pop_front();
  if (!entry->second->answer) return;
  document.kept_bytes -= entry->second->answer->body.size();
  entry->second->answer.reset();
}

}  // namespace

std::uint64_t TakenCalls::draw_seed() {
  std::random_device device;
  return (std::uint64_t{device()} << 32) ^ device();
}

std::string_view TakenCalls::origin_of(std::string_view url) {
  const auto scheme_end = url.find("://");
  if (scheme_end == std::string_view::npos) return url;
  return url.substr(0, url.find_first_of("/?#", scheme_end + 3));
}

std::optional<Responder> TakenCalls::take(const shell::WebViewRef& webview,
                                          std::string_view caller_url, std::uint32_t callback,
                                          bool resent, Responder responder) {
  CallId id{callback, std::string(origin_of(caller_url))};
  std::shared_ptr<Document> document;
  std::shared_ptr<Call> call;
  Entry entry = nullptr;
  FallbackNotice notice;
  bool earlier_calls = false;
  // Told after the lock is let go, on every path below.
  struct Tell {
    FallbackNotice& notice;
    const shell::WebViewRef& webview;
    std::string_view url;
    bool& earlier;
    ~Tell() {
      if (notice) notice(webview, url, earlier);
    }
  } tell{notice, webview, caller_url, earlier_calls};
  {
    std::unique_lock lock(state_->mutex);
    auto& slot = state_->documents[key_of(webview)];
    if (!slot) slot = std::make_shared<Document>(state_->seed);
    document = slot;
    // Checked before fell_back is set and the id is added, so a late resend neither marks the
    // current document as fallen back nor leaves a call in it.
    if (resent && !document->calls.contains(id)) {
      auto ended = state_->ended.find({webview.label, webview.id});
      if (ended != state_->ended.end()) {
        for (const auto& ids : ended->second) {
          if (std::binary_search(ids.begin(), ids.end(), id)) return std::nullopt;
        }
      }
    }
    // The first resend of a document: it has fallen back.
    if (resent && !document->fell_back) {
      document->fell_back = true;
      if (state_->fallback_notice) {
        notice = state_->fallback_notice;
        // Read before this call is inserted, so a document whose first arrival is a resend reports
        // false.
        earlier_calls = !document->calls.empty();
      }
    }
    auto [found, inserted] = document->calls.try_emplace(std::move(id));
    if (!inserted) {
      Call& taken = *found->second;
      if (!taken.answered) {
        taken.waiting.push_back(std::move(responder));
        return std::nullopt;
      }
      // Copied while the lock is held, since another call's answer could evict it afterwards.
      InvokeResult answer = taken.answer ? *taken.answer : InvokeResult::error(kAnswerGone);
      lock.unlock();
      if (responder) responder(std::move(answer));
      return std::nullopt;
    }
    found->second = std::make_shared<Call>();
    call = found->second;
    entry = &*found;
  }
  // The document is held weakly so that it can end while the call runs. entry would then dangle,
  // so answered uses it only after locking the weak pointer.
  return Responder([state = state_, weak = std::weak_ptr<Document>(document), entry, call,
                    responder = std::move(responder)](InvokeResult result) {
    answered(*state, weak, entry, call, result);
    if (responder) responder(std::move(result));
  });
}

void TakenCalls::answered(State& state, const std::weak_ptr<Document>& weak, Entry entry,
                          const std::shared_ptr<Call>& call, const InvokeResult& result) {
  std::vector<Responder> waiting;
  {
    std::lock_guard lock(state.mutex);
    // A responder run twice must not queue its entry again; the entry may already have been
    // forgotten and freed.
    const bool again = call->answered;
    call->answered = true;
    waiting = std::move(call->waiting);
    // Kept while its document lasts. Only answered calls are ever forgotten,
    // so an unanswered call's entry is still in its living document.
    auto document = weak.lock();
    if (document && !again) {
      document->answered.push_back(entry);
      // With eight answers of 1 MiB kept, a ninth raises the total to 9 MiB and the oldest is
      // dropped, leaving exactly the limit.
      if (result.body.size() <= kKeptAnswerLimit) {
        call->answer = result;
        document->kept.push_back(entry);
        document->kept_bytes += result.body.size();
      }
      while (document->kept_bytes > kKeptAnswerBytes) drop_oldest_answer(*document);
      while (document->answered.size() > kKeptCalls) forget_oldest_call(*document);
    }
  }
  for (auto& responder : waiting) {
    if (responder) responder(result);
  }
}

void TakenCalls::on_first_fallback(FallbackNotice notice) {
  std::lock_guard lock(state_->mutex);
  // A document that has already fallen back is not reported to a notice set later.
  state_->fallback_notice = std::move(notice);
}

void TakenCalls::document_ended(const shell::WebViewRef& webview) {
  // Declared before the lock so that the document is destroyed after the mutex is released.
  std::shared_ptr<Document> gone;
  std::lock_guard lock(state_->mutex);
  auto found = state_->documents.find(key_of(webview));
  if (found == state_->documents.end()) return;
  gone = std::move(found->second);
  state_->documents.erase(found);
  // Its ids, for its resends that arrive late.
  std::vector<CallId> ids;
  ids.reserve(gone->calls.size());
  for (const auto& [id, call] : gone->calls) ids.push_back(id);
  // take looks these ids up with a binary search, which needs them sorted.
  std::sort(ids.begin(), ids.end());
  EndedIds& ended = state_->ended[{webview.label, webview.id}];
  ended.push_back(std::move(ids));
  // One list is added per call, so removing one is enough: a third ended document pushes out the
  // first.
  if (ended.size() > kEndedDocuments) ended.pop_front();
}

void TakenCalls::webview_closed(const shell::WebViewRef& webview) {
  std::vector<std::shared_ptr<Document>> gone;
  std::lock_guard lock(state_->mutex);
  for (auto it = state_->documents.begin(); it != state_->documents.end();) {
    const auto& [label, id, document] = it->first;
    if (label == webview.label && id == webview.id) {
      gone.push_back(std::move(it->second));
      it = state_->documents.erase(it);
    } else {
      ++it;
    }
  }
  state_->ended.erase({webview.label, webview.id});
}

std::size_t TakenCalls::kept(const shell::WebViewRef& webview) const {
  std::lock_guard lock(state_->mutex);
  auto found = state_->documents.find(key_of(webview));
  return found == state_->documents.end() ? 0 : found->second->calls.size();
}

}  // namespace quenora::bridge
