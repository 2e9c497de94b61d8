#include "bridge/access_check.hpp"

#include "acl/authorization.hpp"

namespace quenora::bridge {

AclAccessGate::AclAccessGate(const acl::CommandAuthority& authority, acl::OriginConfig origins,
                             const shell::WebViewDirectory& webviews)
    : authority_(authority), origins_(std::move(origins)), webviews_(webviews) {}

Expected<void, std::string> AclAccessGate::admit(const std::string& command,
                                                 const shell::WebViewRef& webview,
                                                 const std::string& page_url) {
  auto url = Url::parse(page_url);
  if (!url) {
    // A page whose address cannot be read is never trusted.
    return Unexpected(acl::command_not_allowed_message(command));
  }
  auto admitted = admit_page(command, webview, *url);
  if (!admitted) return admitted;
  // Every reply and event reaches the top-level document, whatever frame
  // called: a frame's call is honoured only when that document's page would
  // be admitted too.
  if (auto document = webviews_.document_url(webview); document && *document != page_url) {
    auto top = Url::parse(*document);
    if (!top) return Unexpected(acl::command_not_allowed_message(command));
    if (top->scheme() != url->scheme() || top->host() != url->host() ||
        top->port() != url->port()) {
      return admit_page(command, webview, *top);
    }
  }
  return {};
}

Expected<void, std::string> AclAccessGate::admit_page(const std::string& command,
                                                      const shell::WebViewRef& webview,
                                                      const Url& url) {
  acl::CallOrigin origin = acl::classify_call_origin(url, origins_);
  // The authority's lock is held while the window label is read: authority
  // first, web view second, never the other way round.
  auto read_window_label = [&] { return webviews_.window_label(webview).value_or(std::string()); };
  const bool granted =
      acl::call_has_grant(authority_, command, read_window_label, webview.label, origin);
  return acl::check_command_gate(origin, command, granted, authority_.has_app_manifest());
}

}  // namespace quenora::bridge
