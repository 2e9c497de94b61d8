// Test doubles for the bridge: a web-view directory that records every
// evaluated script, an access gate that admits or refuses everything, and a
// command group whose commands are plain functions.
#pragma once

#include <algorithm>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bridge/command_group.hpp"
#include "bridge/router.hpp"
#include "shell/webview_directory.hpp"

namespace quenora::bridge::testing {

// The mutex guards both the live list and the record of scripts, so tests may read results while
// another thread evaluates. Results are returned as copies and stay valid after the lock is
// released.
class FakeWebViews final : public shell::WebViewDirectory {
 public:
  struct Evaluated {
    shell::WebViewRef webview;
    std::string script;
  };

  // Does not look for duplicates. If a web view is added twice, lookups see the window label of
  // the first entry, and remove() erases both.
  void add(const shell::WebViewRef& webview, std::string window = "main") {
    std::lock_guard lock(mutex_);
    live_.emplace_back(webview, std::move(window));
  }
  // Scripts already recorded for the web view stay in the record; only later ones are dropped.
  void remove(const shell::WebViewRef& webview) {
    std::lock_guard lock(mutex_);
    std::erase_if(live_, [&](const auto& item) { return item.first == webview; });
  }

  bool is_current(const shell::WebViewRef& webview) const override {
    std::lock_guard lock(mutex_);
    return find(webview) != nullptr;
  }
  std::optional<std::string> window_label(const shell::WebViewRef& webview) const override {
    std::lock_guard lock(mutex_);
    const auto* item = find(webview);
    if (item == nullptr) return std::nullopt;
    return item->second;
  }
  // Like a real web view, a script for a web view that is gone is dropped.
  void evaluate_script(const shell::WebViewRef& webview, std::string script) override {
    std::lock_guard lock(mutex_);
    if (find(webview) == nullptr) return;
    evaluated_.push_back({webview, std::move(script)});
  }
  std::vector<shell::WebViewRef> webviews() const override {
    std::lock_guard lock(mutex_);
    std::vector<shell::WebViewRef> out;
    for (const auto& item : live_) out.push_back(item.first);
    return out;
  }

  // The scripts evaluated so far (in any web view), in order.
  std::vector<std::string> scripts() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const auto& e : evaluated_) out.push_back(e.script);
    return out;
  }
  std::vector<Evaluated> evaluated() const {
    std::lock_guard lock(mutex_);
    return evaluated_;
  }
  void clear_scripts() {
    std::lock_guard lock(mutex_);
    evaluated_.clear();
  }

 private:
  // The caller must hold mutex_, which is not recursive, so locking here would deadlock. The
  // pointer refers into live_ and must not be used once the lock is released.
  const std::pair<shell::WebViewRef, std::string>* find(const shell::WebViewRef& webview) const {
    for (const auto& item : live_) {
      if (item.first == webview) return &item;
    }
    return nullptr;
  }

  mutable std::mutex mutex_;
  std::vector<std::pair<shell::WebViewRef, std::string>> live_;
  std::vector<Evaluated> evaluated_;
};

// Decides by the `refuse` flag alone, ignoring the web view and the last argument. The flag is
// read on each call, so a test can change it after the router has been built.
class FakeGate final : public AccessGate {
 public:
  bool refuse = false;
  Expected<void, std::string> admit(const std::string& command, const shell::WebViewRef&,
                                    const std::string&) override {
    if (refuse) return Unexpected("Command " + command + " not allowed by ACL");
    return {};
  }
};

// A group whose commands are functions of the invoke; each call is recorded.
class FunctionGroup final : public CommandGroup {
 public:
  using Command = std::function<void(Invoke&)>;

  explicit FunctionGroup(std::string name) : name_(std::move(name)) {}
  // Registering the same name again replaces the earlier function. Returns the group itself so
  // that calls can be chained.
  FunctionGroup& on(std::string command, Command run) {
    commands_[std::move(command)] = std::move(run);
    return *this;
  }

  std::string_view name() const override { return name_; }
  bool handle(Invoke& invoke) override {
    // An unregistered command returns false and is not recorded, which leaves the caller to report
    // it.
    auto found = commands_.find(invoke.command);
    if (found == commands_.end()) return false;
    {
      // The inner scope releases the lock before the command runs, so the command may itself use
      // calls(). Recording first also keeps the call when the command throws.
      std::lock_guard lock(mutex_);
      calls_.push_back(invoke);
    }
    found->second(invoke);
    return true;
  }
  // The views point at the map's own keys, so they must not be used after the group is destroyed.
  // They come out in sorted order, not in order of registration.
  std::vector<std::string_view> command_names() const override {
    std::vector<std::string_view> names;
    for (const auto& [command, run] : commands_) names.push_back(command);
    return names;
  }

  std::vector<Invoke> calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }

 private:
  std::string name_;
  // The transparent comparator `std::less<>` allows lookups by other string types without building
  // a std::string.
  std::map<std::string, Command, std::less<>> commands_;
  mutable std::mutex mutex_;
  std::vector<Invoke> calls_;
};

}  // namespace quenora::bridge::testing
