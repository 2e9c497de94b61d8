/*
 * Checks that a call which arrives more than once runs once and still answers each arrival. The
 * arrival that must run the call gets a function back from take(), and calling that function with
 * a result plays the part of the command finishing. A repeat gets nothing back: its responder
 * waits for that result, or is answered at once from what was kept. Most tests give each arrival
 * an Inbox of its own and compare what landed there and when. Calls are told apart by document,
 * caller's origin and id, and document_ended() and webview_closed() clear what a document holds.
 */
#include "bridge/taken_calls.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace quenora::bridge {
namespace {

// The first two refs differ only in the document number, 10 against 11, so they stand for
// successive documents of one web view. The third differs in every field.
const shell::WebViewRef kTakenDocument{"main", 1, 10};
const shell::WebViewRef kTakenNextDocument{"main", 1, 11};
const shell::WebViewRef kTakenOtherWebView{"other", 2, 12};
// The caller as a POST's Origin names it.
constexpr char kTakenPage[] = "http://127.0.0.1:47801/";

// What reached one responder.
struct Inbox {
  // In order of arrival; empty means that no answer has come yet, which several tests check before
  // or after running the call.
  std::vector<InvokeResult> got;
  // The lambda holds this Inbox's address, so the Inbox must stay where it is until the last
  // answer meant for it has come.
  Responder responder() {
    return [this](InvokeResult result) { got.push_back(std::move(result)); };
  }
  // A JSON result's body is its serialized text, so Json("answer") shows up here with its quotes.
  std::vector<std::string> bodies() const {
    std::vector<std::string> out;
    for (const auto& result : got) out.push_back(result.body);
    return out;
  }
};

TEST(TakenCalls, ASecondArrivalWaitsForTheFirstsAnswerAndALaterOneGetsItAtOnce) {
  TakenCalls calls;
  Inbox first, second, third;
  auto run = calls.take(kTakenDocument, kTakenPage, 5, false, first.responder());
  ASSERT_TRUE(run.has_value());
  EXPECT_FALSE(
      calls.take(kTakenDocument, kTakenPage, 5, /*resent=*/true, second.responder()).has_value());
  EXPECT_TRUE(second.got.empty()) << "answered before the call was";

  (*run)(InvokeResult::json(Json("answer")));
  EXPECT_EQ(first.bodies(), std::vector<std::string>{"\"answer\""});
  ASSERT_EQ(second.bodies(), std::vector<std::string>{"\"answer\""});
  EXPECT_EQ(second.got[0].kind, InvokeResult::Kind::Json);

  // The resent flag is false here: a known id is enough to make an arrival a repeat.
  EXPECT_FALSE(calls.take(kTakenDocument, kTakenPage, 5, false, third.responder()).has_value());
  EXPECT_EQ(third.bodies(), std::vector<std::string>{"\"answer\""});
}

TEST(TakenCalls, ACallIsItsCallersOriginsAndAnotherOriginRepeatingItsIdsMakesItsOwn) {
  TakenCalls calls;
  Inbox page, frame;
  // The empty responder stands for an arrival whose answer the test ignores; the function that
  // comes back can still be called and still serves those who wait.
  auto run = calls.take(kTakenDocument, "http://127.0.0.1:47801/", 5, false, {});
  ASSERT_TRUE(run.has_value());
  // The same call posted by the page's document, named by its URL.
  EXPECT_FALSE(calls
                   .take(kTakenDocument, "http://127.0.0.1:47801/app/index.html?x#y", 5, true,
                         page.responder())
                   .has_value());
  // A frame of another origin with the page's ids.
  EXPECT_TRUE(calls.take(kTakenDocument, "http://127.0.0.1:47802/", 5, false, frame.responder())
                  .has_value());
  (*run)(InvokeResult::json(Json("page's")));
  EXPECT_EQ(page.bodies(), std::vector<std::string>{"\"page's\""});
  // The frame's port differs, so its id 5 is a call of its own. That call's function is never run,
  // so the page's answer must not show up here.
  EXPECT_TRUE(frame.got.empty());
}

TEST(TakenCalls, TheOriginOfACallersUrl) {
  // The origin ends at the first slash, question mark or hash after "://", so a query straight
  // after the host is cut too. Text without a scheme comes back whole.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"http://127.0.0.1:47801/", "http://127.0.0.1:47801"},
      {"http://127.0.0.1:47801/a/b.html?q=1#f", "http://127.0.0.1:47801"},
      {"https://escritorio.brevalon.py?q", "https://escritorio.brevalon.py"},
      {"kavra://localhost#x", "kavra://localhost"},
      {"no-scheme", "no-scheme"},
  };
  for (const auto& [url, origin] : cases) EXPECT_EQ(TakenCalls::origin_of(url), origin) << url;
}

TEST(TakenCalls, AnAnswerKeepsItsKind) {
  TakenCalls calls;
  for (const InvokeResult& result :
       {InvokeResult::raw(std::string("\0\1\2", 3)), InvokeResult::error("refused")}) {
    // Using the kind's number as the id makes the two results separate calls. With one shared id
    // the second take() would return nothing, and there would be no function to call.
    const auto id = static_cast<std::uint32_t>(result.kind);
    Inbox again;
    (*calls.take(kTakenDocument, kTakenPage, id, false, {}))(result);
    calls.take(kTakenDocument, kTakenPage, id, false, again.responder());
    ASSERT_EQ(again.got.size(), 1u);
    EXPECT_EQ(again.got[0].kind, result.kind);
    EXPECT_EQ(again.got[0].body, result.body);
  }
}

TEST(TakenCalls, IdsBelongToTheirDocument) {
  TakenCalls calls;
  ASSERT_TRUE(calls.take(kTakenDocument, kTakenPage, 5, false, {}).has_value());
  EXPECT_TRUE(calls.take(kTakenNextDocument, kTakenPage, 5, false, {}).has_value())
      << "a new document may use id 5 again";
  EXPECT_TRUE(calls.take(kTakenOtherWebView, kTakenPage, 5, false, {}).has_value())
      << "so may another web view";
  EXPECT_TRUE(calls.take(kTakenDocument, kTakenPage, 6, false, {}).has_value())
      << "another id is another call";
}

TEST(TakenCalls, AnEndedDocumentIsForgottenAndItsWaitingArrivalsStillGetTheAnswer) {
  TakenCalls calls;
  Inbox first, waiting;
  auto run = calls.take(kTakenDocument, kTakenPage, 5, false, first.responder());
  calls.take(kTakenDocument, kTakenPage, 5, false, waiting.responder());
  calls.take(kTakenNextDocument, kTakenPage, 5, false, {});
  // The call with id 5 is still running here. Its record goes, but the function in run must keep
  // both responders alive.
  calls.document_ended(kTakenDocument);
  EXPECT_EQ(calls.kept(kTakenDocument), 0u);
  EXPECT_EQ(calls.kept(kTakenNextDocument), 1u);

  // The call was running: whoever waited on it hears how it ended (a
  // transport drops what is meant for an ended document).
  (*run)(InvokeResult::json(Json(1)));
  EXPECT_EQ(first.bodies(), std::vector<std::string>{"1"});
  EXPECT_EQ(waiting.bodies(), std::vector<std::string>{"1"});
  EXPECT_EQ(calls.kept(kTakenDocument), 0u) << "an answer brought its ended document back";

  calls.webview_closed(kTakenNextDocument);
  EXPECT_EQ(calls.kept(kTakenNextDocument), 0u);
}

TEST(TakenCalls, AResendOfAnEndedDocumentsCallArrivingInTheNextDocumentIsDropped) {
  TakenCalls calls;
  // Id 5 is left running and id 9 is finished before the document ends, so the resends below meet
  // both states.
  auto running = calls.take(kTakenDocument, kTakenPage, 5, false, {});
  (*calls.take(kTakenDocument, kTakenPage, 9, false, {}))(InvokeResult{});
  calls.document_ended(kTakenDocument);

  Inbox late;
  EXPECT_FALSE(calls.take(kTakenNextDocument, kTakenPage, 5, true, late.responder()).has_value());
  EXPECT_FALSE(calls.take(kTakenNextDocument, kTakenPage, 9, true, late.responder()).has_value());
  (*running)(InvokeResult{});
  // Checked after the old call has finished: a dropped resend is answered neither on arrival nor
  // by the result that comes later.
  EXPECT_TRUE(late.got.empty());
  EXPECT_EQ(calls.kept(kTakenNextDocument), 0u);
  // The new document's own first send of such an id runs, and so does a
  // resend of an id no earlier document took.
  EXPECT_TRUE(calls.take(kTakenNextDocument, kTakenPage, 9, false, {}).has_value());
  EXPECT_TRUE(calls.take(kTakenNextDocument, kTakenPage, 6, true, {}).has_value());
  // Another web view's ended documents are none of its business.
  EXPECT_TRUE(calls.take(kTakenOtherWebView, kTakenPage, 5, true, {}).has_value());

  // Only the last few ended documents are remembered.
  for (std::uint64_t document = 30; document < 30 + TakenCalls::kEndedDocuments; ++document) {
    // Each of these documents takes id 100 and ends, which fills the memory of ended documents and
    // pushes document 10 out of it.
    const shell::WebViewRef ref{"main", 1, document};
    calls.take(ref, kTakenPage, 100, false, {});
    calls.document_ended(ref);
  }
  // Document 10 is forgotten, so a resend of its id 5 now counts as a new call and runs. Id 100
  // belongs to documents still remembered, so its resend is dropped.
  EXPECT_TRUE(calls.take(shell::WebViewRef{"main", 1, 99}, kTakenPage, 5, true, {}).has_value());
  EXPECT_FALSE(calls.take(shell::WebViewRef{"main", 1, 99}, kTakenPage, 100, true, {}).has_value());
}

TEST(TakenCalls, ADocumentsFirstResendIsNoticedOnceWithWhetherItsPostsHadWorked) {
  TakenCalls calls;
  std::vector<std::string> notices;
  calls.on_first_fallback(
      [&](const shell::WebViewRef& webview, std::string_view url, bool earlier) {
        notices.push_back(std::to_string(webview.document) + " " + std::string(url) +
                          (earlier ? " after calls" : " at once"));
      });
  // A document whose POSTs worked, then failed: its later resends are not noticed again.
  calls.take(kTakenDocument, kTakenPage, 1, false, {});
  // Id 1 is already known, yet its resend is what raises the notice. The notice says "after calls"
  // because a first send came before it, and it carries the full URL, not just the origin.
  calls.take(kTakenDocument, "http://127.0.0.1:47801/app.html", 1, true, {});
  calls.take(kTakenDocument, "http://127.0.0.1:47801/app.html", 2, true, {});
  // The next document: its very first call comes as a resend.
  calls.document_ended(kTakenDocument);
  calls.take(kTakenNextDocument, "http://127.0.0.1:47801/app.html", 7, true, {});
  EXPECT_EQ(notices, (std::vector<std::string>{"10 http://127.0.0.1:47801/app.html after calls",
                                               "11 http://127.0.0.1:47801/app.html at once"}));
  // An ended document's late resend says nothing of the document it arrives in.
  const shell::WebViewRef third{"main", 1, 13};
  // Document 11 ends having taken id 7, so the resend of id 7 in document 13 is taken for a
  // leftover and raises no notice.
  calls.document_ended(kTakenNextDocument);
  calls.take(third, kTakenPage, 7, true, {});
  EXPECT_EQ(notices.size(), 2u);
}

TEST(TakenCalls, WhatADocumentKeepsIsBounded) {
  TakenCalls calls;
  // Ten calls over the limit, each finished at once, so ids 0 to 9 are the ones forgotten.
  const std::uint32_t total = TakenCalls::kKeptCalls + 10;
  for (std::uint32_t id = 0; id < total; ++id)
    (*calls.take(kTakenDocument, kTakenPage, id, false, {}))(InvokeResult{});
  EXPECT_EQ(calls.kept(kTakenDocument), TakenCalls::kKeptCalls);
  // The oldest are forgotten: such an id would run again; the latest do not.
  EXPECT_TRUE(calls.take(kTakenDocument, kTakenPage, 0, false, {}).has_value());
  EXPECT_FALSE(calls.take(kTakenDocument, kTakenPage, total - 1, false, {}).has_value());
  // Calls still running are never forgotten.
  Inbox waiting;
  auto running = calls.take(kTakenDocument, kTakenPage, total, false, {});
  // As many finished calls as the limit allows come after the running one. Being older than all of
  // them, it would be dropped if age alone decided.
  for (std::uint32_t id = total + 1; id < total + 1 + TakenCalls::kKeptCalls; ++id) {
    (*calls.take(kTakenDocument, kTakenPage, id, false, {}))(InvokeResult{});
  }
  EXPECT_FALSE(
      calls.take(kTakenDocument, kTakenPage, total, false, waiting.responder()).has_value());
  (*running)(InvokeResult::json(Json(2)));
  EXPECT_EQ(waiting.bodies(), std::vector<std::string>{"2"});
}

TEST(TakenCalls, AnAnswerTooLargeToKeepRefusesTheResend) {
  TakenCalls calls;
  // One byte over the limit against exactly the limit, so the pair pins down that an answer of the
  // limit's own size is kept.
  const std::string large(TakenCalls::kKeptAnswerLimit + 1, 'x');
  const std::string kept(TakenCalls::kKeptAnswerLimit, 'y');
  (*calls.take(kTakenDocument, kTakenPage, 1, false, {}))(InvokeResult::raw(large));
  (*calls.take(kTakenDocument, kTakenPage, 2, false, {}))(InvokeResult::raw(kept));
  Inbox one, two;
  // The call stays known although its answer was not kept, so the resend gets an error instead of
  // running the command a second time.
  EXPECT_FALSE(calls.take(kTakenDocument, kTakenPage, 1, false, one.responder()).has_value());
  EXPECT_FALSE(calls.take(kTakenDocument, kTakenPage, 2, false, two.responder()).has_value());
  ASSERT_EQ(one.got.size(), 1u);
  EXPECT_EQ(one.got[0].kind, InvokeResult::Kind::Error);
  EXPECT_EQ(one.got[0].body, Json(std::string(TakenCalls::kAnswerGone)).dump());
  EXPECT_EQ(two.bodies(), std::vector<std::string>{kept});

  // Kept answers share one budget: the oldest answers go first, their calls
  // stay known.
  const std::uint32_t fill = TakenCalls::kKeptAnswerBytes / TakenCalls::kKeptAnswerLimit;
  // Id 2's answer is still kept, and fill more of the same size always go over the budget, because
  // the division rounds down and leaves less than one answer of room. So the oldest, id 2's, has
  // to go.
  for (std::uint32_t id = 10; id < 10 + fill; ++id) {
    (*calls.take(kTakenDocument, kTakenPage, id, false, {}))(InvokeResult::raw(kept));
  }
  Inbox oldest, newest;
  EXPECT_FALSE(calls.take(kTakenDocument, kTakenPage, 2, false, oldest.responder()).has_value());
  EXPECT_FALSE(
      calls.take(kTakenDocument, kTakenPage, 10 + fill - 1, false, newest.responder()).has_value());
  ASSERT_EQ(oldest.got.size(), 1u);
  EXPECT_EQ(oldest.got[0].kind, InvokeResult::Kind::Error);
  EXPECT_EQ(newest.bodies(), std::vector<std::string>{kept});
}

TEST(TakenCalls, ConcurrentArrivalsOfOneCallRunItOnce) {
  TakenCalls calls;
  constexpr int kThreads = 8;
  // A fresh id each round makes the eight threads race for a first arrival 200 times.
  for (std::uint32_t id = 0; id < 200; ++id) {
    std::atomic<int> runs{0}, answers{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&] {
        // A waiting arrival's responder is called on the thread that runs the call, not on its
        // own, so the counter has to be atomic.
        auto run =
            calls.take(kTakenDocument, kTakenPage, id, false, [&](InvokeResult) { ++answers; });
        if (run) {
          ++runs;
          (*run)(InvokeResult{});
        }
      });
    }
    // The threads use this round's counters and id by reference, so they must end before the round
    // does. By then every answer is in: each was given inside take() or inside the one run.
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(runs.load(), 1) << "call " << id;
    EXPECT_EQ(answers.load(), kThreads) << "call " << id;
  }
}

}  // namespace
}  // namespace quenora::bridge
