/*
 * Validates the two inputs that point a development build at a developer's own server: the text of
 * its origin, and a PEM certificate tied to that origin's host and port. Neither function keeps
 * state, and a failure comes back as error text in the Expected. The certificate is decoded to DER
 * and its PEM written anew from those bytes, so both forms agree.
 */
#include "app/development_origin.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "support/text.hpp"

namespace quenora::app {

namespace {

// "`text` <why>".
std::string refusal(std::string_view text, std::string_view why) {
  std::string out(1, '`');
  out += text;
  out += "` ";
  out += why;
  return out;
}

}  // namespace

Expected<Url, std::string> parse_development_origin(std::string_view text) {
  if (text.empty()) {
    return Unexpected(
        std::string("`` is empty, not an http or https URL (unset it for the compiled-in origin)"));
  }
  auto url = Url::parse(text);
  if (!url) return Unexpected(refusal(text, "is not a URL: " + url.error()));
  if (url->scheme() != "http" && url->scheme() != "https") {
    return Unexpected(refusal(text, "is not an http or https URL"));
  }
  if (!url->host() || url->host()->empty()) {
    return Unexpected(refusal(text, "names no host"));
  }
  return url;
}

Expected<host::TrustedCertificate, std::string> development_certificate(std::string_view pem_text,
                                                                        const Url& origin) {
  if (origin.scheme() != "https") {
    return Unexpected(std::string("a certificate is trusted for an https development origin only"));
  }
  static constexpr std::string_view kBegin = "-----BEGIN CERTIFICATE-----";
  static constexpr std::string_view kEnd = "-----END CERTIFICATE-----";
  const auto begin = pem_text.find(kBegin);
  // The END marker is searched from the BEGIN marker onward, so an earlier one is passed over.
  // Without a BEGIN marker `end` is npos too, and one test covers both cases.
  const auto end = begin == std::string_view::npos ? begin : pem_text.find(kEnd, begin);
  if (end == std::string_view::npos) {
    return Unexpected(std::string("no PEM certificate (-----BEGIN CERTIFICATE-----) in it"));
  }
  const auto body = pem_text.substr(begin + kBegin.size(), end - begin - kBegin.size());
  auto der = base64_decode(body);
  // A certificate is a DER SEQUENCE.
  if (!der || der->size() < 2 || static_cast<unsigned char>((*der)[0]) != 0x30) {
    return Unexpected(std::string("the PEM certificate is not valid base64 DER"));
  }
  host::TrustedCertificate certificate;
  certificate.pem = kBegin;
  certificate.pem += '\n';
  // 48 bytes are 16 groups of 3, each written as 4 characters; 100 bytes give lines of 64, 64 and
  // 8.
  for (std::size_t at = 0; at < der->size(); at += 48) {
    // Lines of 64 characters, as PEM writes them: re-encoded from the bytes.
    static constexpr char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const std::string_view chunk = std::string_view(*der).substr(at, 48);
    for (std::size_t i = 0; i < chunk.size(); i += 3) {
      const std::size_t n = std::min<std::size_t>(3, chunk.size() - i);
      std::uint32_t bits = 0;
      for (std::size_t j = 0; j < 3; ++j) {
        bits = (bits << 8) | (j < n ? static_cast<unsigned char>(chunk[i + j]) : 0u);
      }
      for (std::size_t j = 0; j < 4; ++j) {
        // n bytes give n + 1 digits, then padding: a last group of the single byte 0x30 has bits
        // 0x300000, so digits 12 and 0 write `MA==`.
        certificate.pem.push_back(j <= n ? kDigits[(bits >> (18 - 6 * j)) & 63] : '=');
      }
    }
    certificate.pem.push_back('\n');
  }
  certificate.pem.append(kEnd).push_back('\n');
  // Moved only after the loop, which reads these bytes through a view.
  certificate.der = std::move(*der);
  certificate.host = origin.host().value_or(std::string());
  certificate.port = origin.port();
  return certificate;
}

}  // namespace quenora::app
