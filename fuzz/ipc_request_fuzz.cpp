// The ipc scheme's request reader. The input is a request written as text:
//   <method> <url>\n
//   <name>: <value>\n ...      (headers, up to an empty line)
//   \n<body>
#include "bridge/ipc_scheme.hpp"
#include "fuzz_support.hpp"

using namespace quenora;

namespace {

// Any text gives a request, since missing parts are left empty; refusing a malformed one is left
// to the parser under test.
HttpRequest request_from(std::string_view text) {
  HttpRequest request;
  auto take_line = [&]() -> std::optional<std::string_view> {
    if (text.empty()) return std::nullopt;
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A last line without a newline uses up the text, so the next call returns nothing and the
    // loop below ends.
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    return line;
  };
  if (auto first = take_line()) {
    const std::size_t space = first->find(' ');
    // Without a space, `space` is npos and the whole line becomes the method, with the URL left
    // empty.
    request.method = std::string(first->substr(0, space));
    if (space != std::string_view::npos) request.url = std::string(first->substr(space + 1));
  }
  while (auto line = take_line()) {
    if (line->empty()) break;
    // Only the first ": " splits, so "a: b: c" gives name "a" and value "b: c", while "a:b"
    // becomes a name with an empty value.
    const std::size_t colon = line->find(": ");
    if (colon == std::string_view::npos) {
      request.headers.add(std::string(*line), "");
    } else {
      request.headers.add(std::string(line->substr(0, colon)),
                          std::string(line->substr(colon + 2)));
    }
  }
  // The empty line has been consumed by now, so what remains, newlines included, is the body.
  request.body = std::string(text);
  return request;
}

}  // namespace

int quenora_fuzz_ipc_request(const std::uint8_t* data, std::size_t size) {
  auto call = bridge::parse_ipc_request(request_from(fuzz::as_text(data, size)));
  if (!call) {
    fuzz::check(!call.error().empty(), "a refused request names its problem");
    return 0;
  }
  if (const Json* body = std::get_if<Json>(&call->body)) (void)body->dump();
  return 0;
}
