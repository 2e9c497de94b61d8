// The access check as routing runs it for one call: classify the calling
// page, look up the grants for its window and web view, apply the gate.
#pragma once

#include <string>

#include "acl/call_origin.hpp"
#include "acl/command_authority.hpp"
#include "shell/webview_directory.hpp"
#include "support/expected.hpp"
#include "support/url.hpp"

namespace quenora::bridge {

// The access check as routing sees it: classify the page, look up grants,
// apply the gate. Returns the refusal text when the call may not run. Tests
// stand in gates of their own.
class AccessGate {
 public:
  virtual ~AccessGate() = default;
  virtual Expected<void, std::string> admit(const std::string& command,
                                            const shell::WebViewRef& webview,
                                            const std::string& page_url) = 0;
};

// The access check of the compiled-in tables.
class AclAccessGate final : public AccessGate {
 public:
  AclAccessGate(const acl::CommandAuthority& authority, acl::OriginConfig origins,
                const shell::WebViewDirectory& webviews);

  Expected<void, std::string> admit(const std::string& command, const shell::WebViewRef& webview,
                                    const std::string& page_url) override;

 private:
  Expected<void, std::string> admit_page(const std::string& command,
                                         const shell::WebViewRef& webview, const Url& url);
  const acl::CommandAuthority& authority_;
  acl::OriginConfig origins_;
  const shell::WebViewDirectory& webviews_;
};

}  // namespace quenora::bridge
