// Custom-scheme requests between WebView2 and the shell: a WebView2 request
// read into the shell's HttpRequest, and the shell's HttpResponse made into
// a WebView2 response.
#pragma once

#include <string>

#include "platform/win32/com_ptr.hpp"
#include "platform/win32/webview2_abi.hpp"
#include "support/expected.hpp"
#include "support/http.hpp"

namespace quenora::host::win32::webview2 {

// Reads method, headers and body of `request`; `url` is the mapped URL the
// shell sees. A body over kMaxRequestBody is not read on: the error is
// kBodyTooLargeStatus. Any other failure gives the failing call's HRESULT
// as a negative number.
Expected<HttpRequest, int> read_request(ICoreWebView2WebResourceRequest* request, std::string url);

// Reads a whole stream into `out`, at most `limit` bytes; false when the
// stream holds more or cannot be read.
bool read_stream(IStream* stream, std::size_t limit, std::string& out, HRESULT& error);

// A WebView2 response with the status, headers (see response_headers_text)
// and body of `response`.
Expected<ComPtr<ICoreWebView2WebResourceResponse>, HRESULT> make_response(
    ICoreWebView2Environment* environment, const HttpResponse& response);

// The response for a body over the size limit.
HttpResponse body_too_large_response();

// A failure of the web view's own that the page can read (any origin).
HttpResponse failure_response(int status, std::string text);

// What a request gets when the shell leaves it unanswered (or the web view
// closes first). WebView2 cannot end a request as a network failure, so the
// closest is used: a response without any access-control header, which a
// page of another origin cannot read, so that its fetch fails as it does
// for a network error. Without a response the request would go on to the
// network.
HttpResponse unanswered_response();

}  // namespace quenora::host::win32::webview2
