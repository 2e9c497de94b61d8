/*
 * Answers page requests from a table held in memory. The URL is reduced to a decoded key, up to
 * four names made from that key are looked up in order, and the first hit is sent with a type
 * chosen by its suffix. With no hit the answer is a plain-text 500.
 */
#include "shell/app_scheme.hpp"

#include <string_view>

#include "support/text.hpp"

namespace quenora::shell {

namespace {

// Suffixes are compared case-sensitively: "a.json" passes over ".js", and "A.CSS" ends as
// application/octet-stream.
std::string_view mime_type_for(std::string_view key) {
  static const std::pair<std::string_view, std::string_view> kTypes[] = {
      {".html", "text/html"}, {".js", "text/javascript"},           {".mjs", "text/javascript"},
      {".css", "text/css"},   {".json", "application/json"},        {".svg", "image/svg+xml"},
      {".png", "image/png"},  {".ico", "image/vnd.microsoft.icon"}, {".wasm", "application/wasm"},
      {".txt", "text/plain"}};
  for (const auto& [ext, type] : kTypes) {
    if (key.ends_with(ext)) return type;
  }
  return "application/octet-stream";
}

HttpResponse failure(std::string message, const std::string& window_origin) {
  HttpResponse response;
  response.status = 500;
  response.headers.add("Content-Type", "text/plain");
  response.headers.add("Access-Control-Allow-Origin", window_origin);
  response.body = std::move(message);
  return response;
}

}  // namespace

HttpResponse answer_app_scheme(const HttpRequest& request, const AssetTable& assets,
                               const std::string& window_origin) {
  std::string_view url = request.url;
  url = url.substr(0, url.find_first_of("?#"));
  constexpr std::string_view kBase = "kavra://localhost";
  std::string_view path = url.starts_with(kBase) ? url.substr(kBase.size()) : std::string_view();

  // One trailing slash goes: "/docs/" gives the key "docs", while "/" becomes empty and so means
  // index.html.
  if (path.ends_with('/')) path.remove_suffix(1);
  std::string decoded = utf8_lossy(percent_decode(path));
  std::string key = decoded.empty() ? std::string("index.html") : decoded.substr(1);

  // A request for "docs" tries docs, docs.html, docs/index.html and then index.html, so an unknown
  // path gets the start page and the error is left for a table without one.
  const std::string candidates[] = {key, key + ".html", key + "/index.html", "index.html"};
  for (const auto& candidate : candidates) {
    auto found = assets.find(candidate);
    if (found == assets.end()) continue;
    HttpResponse response;
    response.headers.add("Access-Control-Allow-Origin", window_origin);
    response.headers.add("Content-Type", std::string(mime_type_for(candidate)));
    response.body = found->second;
    return response;
  }
  return failure("asset not found: " + key, window_origin);
}

}  // namespace quenora::shell
