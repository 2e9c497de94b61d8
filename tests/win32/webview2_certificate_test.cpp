// A development build's trusted certificate on Windows: which requests its
// check lets through.
#include "platform/win32/development/webview2_certificate.hpp"

#include <gtest/gtest.h>

#include <string>

#include "app/development_origin.hpp"
#include "support/url.hpp"
#include "win32/win32_test_certificates.hpp"

namespace quenora::host::win32::webview2 {
namespace {

using testing::kDevelopmentPem;
using testing::kOtherPem;

// Trust needs both halves to match, the certificate and the origin. Each refused row in the table
// spoils just one of them and keeps the other good, so a check that looked at only one half would
// fail here.
TEST(DevelopmentCertificate, OnlyItsOwnBytesAtTheDevelopmentOriginAreTrusted) {
  auto trusted =
      app::development_certificate(kDevelopmentPem, *Url::parse("https://dev.test:5173/"));
  // Stops the test on failure, because the loop below dereferences the result.
  ASSERT_TRUE(trusted) << trusted.error();
  std::string crlf;
  for (char c : std::string(kDevelopmentPem)) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  // Dropping every newline also joins the BEGIN and END markers to the base64, so this form has no
  // line structure left to rely on.
  std::string one_line;  // the base64 text unwrapped
  for (char c : std::string(kDevelopmentPem)) {
    if (c != '\n') one_line += c;
  }
  const std::string pem = kDevelopmentPem;
  struct Case {
    const char* uri;
    std::string pem;
    bool trusted;
  };
  // Path, query, fragment and host case don't affect the origin, while scheme, host and port do.
  // The cut of 30 characters is longer than the 25-character END marker.
  const Case cases[] = {
      {"https://dev.test:5173/", pem, true},
      {"https://dev.test:5173/src/main.ts?t=1#x", pem, true},
      {"https://DEV.test:5173/", pem, true},
      {"https://dev.test:5173/", crlf, true},
      {"https://dev.test:5173/", one_line, true},
      {"https://dev.test:5173/", "subject=CN = dev.test\n" + pem, true},
      // Another certificate, however it is written.
      {"https://dev.test:5173/", kOtherPem, false},
      {"https://dev.test:5173/", "", false},
      {"https://dev.test:5173/", "-----BEGIN CERTIFICATE-----\n-----END CERTIFICATE-----\n", false},
      {"https://dev.test:5173/", pem.substr(0, pem.size() - 30), false},
      // Another origin, with the same certificate.
      {"https://dev.test:5174/", pem, false},
      {"https://dev.test/", pem, false},
      {"https://other.test:5173/", pem, false},
      {"https://dev.test.other.test:5173/", pem, false},
      {"http://dev.test:5173/", pem, false},
      {"wss://dev.test:5173/", pem, false},
      {"not an address", pem, false},
  };
  // A failed EXPECT lets the remaining rows run, so the message carries the address and PEM to
  // tell which row broke.
  for (const Case& c : cases) {
    EXPECT_EQ(is_trusted_development_certificate(*trusted, c.uri, c.pem), c.trusted)
        << c.uri << "\n"
        << c.pem;
  }
  // https's own port is the origin's when it names none.
  auto plain = app::development_certificate(kDevelopmentPem, *Url::parse("https://dev.test/"));
  ASSERT_TRUE(plain);
  // With no port given, the origin means 443, so spelling it out still matches and 8443 doesn't.
  EXPECT_TRUE(is_trusted_development_certificate(*plain, "https://dev.test:443/", pem));
  EXPECT_FALSE(is_trusted_development_certificate(*plain, "https://dev.test:8443/", pem));
}

}  // namespace
}  // namespace quenora::host::win32::webview2
