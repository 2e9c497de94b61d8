/*
 * Accepts one configured development certificate when WebView2 reports a server certificate it
 * could not verify. trust_development_certificate registers a handler; on each event decide
 * gathers the request's address and the server's certificate, and
 * is_trusted_development_certificate compares them with the trusted host, port and bytes. A full
 * match allows the request, while a failed lookup or a mismatch keeps the engine's default action.
 */
#include "platform/win32/development/webview2_certificate.hpp"

#include <cstdio>
#include <optional>
#include <string>

#include "platform/win32/com_ptr.hpp"
#include "platform/win32/webview2_callbacks.hpp"
#include "support/text.hpp"
#include "support/url.hpp"
#include "support/utf16.hpp"

namespace quenora::host::win32::webview2 {
namespace {

// The bytes of the first PEM certificate block of `text`.
std::optional<std::string> first_certificate_der(std::string_view text) {
  constexpr std::string_view kBegin = "-----BEGIN CERTIFICATE-----";
  constexpr std::string_view kEnd = "-----END CERTIFICATE-----";
  const std::size_t begin = text.find(kBegin);
  if (begin == std::string_view::npos) return std::nullopt;
  const std::size_t body = begin + kBegin.size();
  // The end marker is sought only after the begin marker, so a stray one earlier in the text is
  // not taken.
  const std::size_t end = text.find(kEnd, body);
  if (end == std::string_view::npos) return std::nullopt;
  return base64_decode(text.substr(body, end - body));
}

COREWEBVIEW2_SERVER_CERTIFICATE_ERROR_ACTION decide(
    const TrustedCertificate& trusted, ICoreWebView2ServerCertificateErrorDetectedEventArgs* args) {
  constexpr auto kDefault = COREWEBVIEW2_SERVER_CERTIFICATE_ERROR_ACTION_DEFAULT;
  LPWSTR uri = nullptr;
  if (FAILED(args->get_RequestUri(&uri)) || !uri) return kDefault;
  const std::string request = utf8_from_wide(take_string(uri));
  ComPtr<ICoreWebView2Certificate> certificate;
  if (FAILED(args->get_ServerCertificate(certificate.put())) || !certificate) return kDefault;
  LPWSTR pem = nullptr;
  if (FAILED(certificate->ToPemEncoding(&pem)) || !pem) return kDefault;
  const std::string server_pem = utf8_from_wide(take_string(pem));
  return is_trusted_development_certificate(trusted, request, server_pem)
             ? COREWEBVIEW2_SERVER_CERTIFICATE_ERROR_ACTION_ALWAYS_ALLOW
             : kDefault;
}

}  // namespace

bool is_trusted_development_certificate(const TrustedCertificate& trusted,
                                        std::string_view request_uri, std::string_view server_pem) {
  const auto url = Url::parse(request_uri);
  if (!url || url->scheme() != "https" || url->host() != trusted.host ||
      url->port() != trusted.port) {
    return false;
  }
  const auto der = first_certificate_der(server_pem);
  // The comparison is on decoded bytes, not on PEM text. The emptiness test keeps a block that
  // decodes to nothing from matching an empty trusted.der.
  return der && !der->empty() && *der == trusted.der;
}

HRESULT trust_development_certificate(ICoreWebView2* core, const TrustedCertificate& trusted) {
  ComPtr<ICoreWebView2> view(core);
  auto core14 = view.query<ICoreWebView2_14>();
  if (!core14) {
    std::fputs(
        "quenora (development build): this WebView2 runtime has no "
        "ServerCertificateErrorDetected, so QUENORA_DEV_CERT is not applied: the development "
        "server's pages show the engine's certificate error\n",
        stderr);
    return S_OK;
  }
  EventRegistrationToken token{};
  // The handler captures trusted by value because it runs after this call has returned. The
  // runtime takes its own reference to the handler, so the temporary may go at the end of the
  // statement. The token is not kept, so nothing here unregisters the handler later.
  return core14->add_ServerCertificateErrorDetected(
      callback<ICoreWebView2ServerCertificateErrorDetectedEventHandler>(
          [trusted](ICoreWebView2*, ICoreWebView2ServerCertificateErrorDetectedEventArgs* args) {
            if (args) args->put_Action(decide(trusted, args));
            return S_OK;
          })
          .get(),
      &token);
}

}  // namespace quenora::host::win32::webview2
