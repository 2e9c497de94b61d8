#include "app/development_origin.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>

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

namespace {

int base64_value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// RFC 4648 base64, white space between the characters allowed, "=" only at
// the end.
std::optional<std::string> base64_decode(std::string_view text) {
  std::string out;
  std::uint32_t bits = 0;
  int count = 0;
  std::size_t padding = 0;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
    if (c == '=') {
      ++padding;
      continue;
    }
    const int value = base64_value(c);
    if (value < 0 || padding > 0) return std::nullopt;
    bits = (bits << 6) | static_cast<std::uint32_t>(value);
    if (++count == 4) {
      out.push_back(static_cast<char>(bits >> 16));
      out.push_back(static_cast<char>(bits >> 8));
      out.push_back(static_cast<char>(bits));
      bits = 0;
      count = 0;
    }
  }
  if (count == 1 || padding > 2) return std::nullopt;
  if (count == 2) out.push_back(static_cast<char>(bits >> 4));
  if (count == 3) {
    out.push_back(static_cast<char>(bits >> 10));
    out.push_back(static_cast<char>(bits >> 2));
  }
  return out;
}

}  // namespace

Expected<host::TrustedCertificate, std::string> development_certificate(std::string_view pem_text,
                                                                        const Url& origin) {
  if (origin.scheme() != "https") {
    return Unexpected(std::string("a certificate is trusted for an https development origin only"));
  }
  static constexpr std::string_view kBegin = "-----BEGIN CERTIFICATE-----";
  static constexpr std::string_view kEnd = "-----END CERTIFICATE-----";
  const auto begin = pem_text.find(kBegin);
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
        certificate.pem.push_back(j <= n ? kDigits[(bits >> (18 - 6 * j)) & 63] : '=');
      }
    }
    certificate.pem.push_back('\n');
  }
  certificate.pem.append(kEnd).push_back('\n');
  certificate.der = std::move(*der);
  certificate.host = origin.host().value_or(std::string());
  return certificate;
}

}  // namespace quenora::app
