/*
 * Translates WebView2 resource requests into HttpRequest values and HttpResponse values back into
 * WebView2 responses. read_request copies method and headers, then pulls the body through
 * read_stream, which enforces the size limit. Its error is either a negative number made from an
 * HRESULT or kBodyTooLargeStatus. make_response goes the other way, and the three small builders
 * at the end supply ready-made HttpResponse values for requests that get no ordinary answer.
 */
#include "platform/win32/webview2_requests.hpp"

// After windows.h:
#include <shlwapi.h>

#include <algorithm>

#include "platform/win32/webview2_callbacks.hpp"
#include "platform/win32/webview2_mapping.hpp"
#include "support/utf16.hpp"

namespace quenora::host::win32::webview2 {
namespace {

constexpr ULONG kReadChunk = 1u << 20;

std::string utf8_of(LPWSTR text) { return utf8_from_wide(take_string(text)); }

}  // namespace

// A false result has two meanings, told apart by `error`: it stays S_OK when the stream exceeds
// the limit and holds the failing HRESULT when a read fails. A null stream counts as an empty
// body.
bool read_stream(IStream* stream, std::size_t limit, std::string& out, HRESULT& error) {
  out.clear();
  error = S_OK;
  if (!stream) return true;
  // Sized once when the stream knows its length: one buffer, no regrowth.
  STATSTG stat{};
  if (SUCCEEDED(stream->Stat(&stat, STATFLAG_NONAME))) {
    // A stream that states too large a size is refused before a byte is read. If Stat fails, the
    // loop below still enforces the limit.
    if (stat.cbSize.QuadPart > limit) return false;
    out.reserve(static_cast<std::size_t>(stat.cbSize.QuadPart));
  }
  while (true) {
    const std::size_t used = out.size();
    // Asking for one byte past the limit is what reveals an oversized stream. With a limit of 10
    // and 10 bytes read, room is 1: another byte makes 11 and fails, while none means the body
    // fits exactly.
    const std::size_t room = std::min<std::size_t>(kReadChunk, limit + 1 - used);
    out.resize(used + room);
    ULONG read = 0;
    const HRESULT hr = stream->Read(out.data() + used, static_cast<ULONG>(room), &read);
    out.resize(used + read);
    if (FAILED(hr)) {
      error = hr;
      return false;
    }
    if (out.size() > limit) return false;
    // A short read with S_OK is not the end; only zero bytes or S_FALSE finishes the loop.
    if (read == 0 || hr == S_FALSE) return true;
  }
}

Expected<HttpRequest, int> read_request(ICoreWebView2WebResourceRequest* request, std::string url) {
  HttpRequest result;
  result.url = std::move(url);
  LPWSTR method = nullptr;
  HRESULT hr = request->get_Method(&method);
  // Clearing the top bit before negating keeps the result negative: 0x80004005 becomes 0x4005,
  // giving -16389.
  if (FAILED(hr)) return Unexpected(-static_cast<int>(hr & 0x7FFFFFFF));
  result.method = utf8_of(method);

  ComPtr<ICoreWebView2HttpRequestHeaders> headers;
  // Headers are best effort: a failure here or while iterating keeps those gathered so far,
  // whereas a failed method or content call fails the whole request.
  if (SUCCEEDED(request->get_Headers(headers.put())) && headers) {
    ComPtr<ICoreWebView2HttpHeadersCollectionIterator> it;
    if (SUCCEEDED(headers->GetIterator(it.put())) && it) {
      BOOL has = FALSE;
      while (SUCCEEDED(it->get_HasCurrentHeader(&has)) && has) {
        LPWSTR name = nullptr;
        LPWSTR value = nullptr;
        if (FAILED(it->GetCurrentHeader(&name, &value))) break;
        result.headers.add(utf8_of(name), utf8_of(value));
        BOOL next = FALSE;
        if (FAILED(it->MoveNext(&next)) || !next) break;
      }
    }
  }

  ComPtr<IStream> content;
  hr = request->get_Content(content.put());
  if (FAILED(hr)) return Unexpected(-static_cast<int>(hr & 0x7FFFFFFF));
  if (!read_stream(content.get(), kMaxRequestBody, result.body, hr)) {
    if (FAILED(hr)) return Unexpected(-static_cast<int>(hr & 0x7FFFFFFF));
    return Unexpected(kBodyTooLargeStatus);
  }
  return result;
}

Expected<ComPtr<ICoreWebView2WebResourceResponse>, HRESULT> make_response(
    ICoreWebView2Environment* environment, const HttpResponse& response) {
  // SHCreateMemStream copies the bytes, so the stream does not depend on `response` staying alive.
  ComPtr<IStream> body =
      ComPtr<IStream>::adopt(SHCreateMemStream(reinterpret_cast<const BYTE*>(response.body.data()),
                                               static_cast<UINT>(response.body.size())));
  if (!body) return Unexpected(E_OUTOFMEMORY);
  const std::wstring headers = response_headers_text(response.headers);
  const std::wstring reason = reason_phrase(response.status);
  ComPtr<ICoreWebView2WebResourceResponse> made;
  const HRESULT hr = environment->CreateWebResourceResponse(
      body.get(), response.status, reason.c_str(), headers.c_str(), made.put());
  // A call that succeeds without an object is reported as E_FAIL, so a successful result holds a
  // non-null response.
  if (FAILED(hr) || !made) return Unexpected(FAILED(hr) ? hr : E_FAIL);
  return made;
}

HttpResponse body_too_large_response() {
  HttpResponse response;
  response.status = kBodyTooLargeStatus;
  response.headers.add("Content-Type", "text/plain");
  // Without this header a page of another origin could not read the status or text.
  response.headers.add("Access-Control-Allow-Origin", "*");
  response.body = kBodyTooLargeText;
  return response;
}

HttpResponse failure_response(int status, std::string text) {
  HttpResponse response;
  response.status = status;
  response.headers.add("Content-Type", "text/plain");
  response.headers.add("Access-Control-Allow-Origin", "*");
  response.body = std::move(text);
  return response;
}

// The headers stay empty on purpose: an allow-origin header would make this readable to pages of
// other origins, whose fetch is meant to fail.
HttpResponse unanswered_response() {
  HttpResponse response;
  response.status = 503;
  return response;
}

}  // namespace quenora::host::win32::webview2
