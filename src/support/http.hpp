// Plain HTTP-style request and response values, as the web view hands custom
// scheme requests to the shell and takes its answers back.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace quenora {

// Header list in arrival order; names compare case-insensitively.
class Headers {
 public:
  Headers() = default;
  Headers(std::initializer_list<std::pair<std::string, std::string>> items) : items_(items) {}

  // The first value of `name`, or nullptr.
  const std::string* find(std::string_view name) const;
  // Replaces every value of `name` with one value.
  void set(std::string name, std::string value);
  // The name is built in place, not moved in from a temporary: gcc 12 at -O2
  // takes the move of a temporary made from a long literal (a header name)
  // for a copy past the string's inline buffer (a false -Warray-bounds).
  void add(std::string_view name, std::string value) {
    items_.emplace_back(std::piecewise_construct, std::forward_as_tuple(name),
                        std::forward_as_tuple(std::move(value)));
  }
  bool empty() const { return items_.empty(); }
  std::size_t size() const { return items_.size(); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  std::vector<std::pair<std::string, std::string>> items_;
};

// The largest request body a page may send: a little more than the largest
// legitimate payload, an 8192 x 8192 RGBA image as raw bytes (256 MiB).
// Hosts stop reading a larger body and answer 413 with kBodyTooLargeText.
inline constexpr std::size_t kMaxRequestBody = 320u * 1024 * 1024;
inline constexpr int kBodyTooLargeStatus = 413;
inline constexpr const char* kBodyTooLargeText =
    "request body too large: the limit is 335544320 bytes";

struct HttpRequest {
  std::string method;  // upper case, e.g. "POST"
  std::string url;     // as the page addressed it, after the host's scheme mapping
  Headers headers;
  std::string body;  // bytes
};

struct HttpResponse {
  int status = 200;
  Headers headers;
  std::string body;  // bytes
};

// Delivers the one answer to a request. May be called from any thread; the
// host hands the answer to the web view on its main thread.
using HttpResponder = std::function<void(HttpResponse)>;

}  // namespace quenora
