// A development build's trusted certificate on Windows: the web developer's
// own server certificate (a self-signed one, say), which WebView2 cannot
// verify, accepted for the development origin and for nothing else.
//
// Only the development shell links this; the shipped program has none of it
// (its file holds neither the code nor the event's interface id, which the
// product check of tests/development looks for).
#pragma once

#include <string_view>

#include "host/developer_tools.hpp"
#include "platform/win32/webview2_abi.hpp"

namespace quenora::host::win32::webview2 {

// Whether a request to `request_uri`, whose server showed `server_pem` (one
// PEM certificate, as the engine's ToPemEncoding gives it), may go on: only
// for the development origin (https, its host and its port) and only when
// the certificate's bytes are the trusted certificate's.
bool is_trusted_development_certificate(const TrustedCertificate& trusted,
                                        std::string_view request_uri, std::string_view server_pem);

// Handles `core`'s ServerCertificateErrorDetected: ALWAYS_ALLOW where
// is_trusted_development_certificate says so (the engine then keeps that
// decision for the host and the certificate for the session), DEFAULT
// otherwise (the engine's error page for a navigation, a cancelled request
// for anything else). A runtime without the event is named on standard
// error, and the web view goes on without it.
HRESULT trust_development_certificate(ICoreWebView2* core, const TrustedCertificate& trusted);

}  // namespace quenora::host::win32::webview2
