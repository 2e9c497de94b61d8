// What Chromium's --ignore-certificate-errors-spki-list takes for a
// certificate: the SHA-256 hash of its SubjectPublicKeyInfo (the DER bytes
// of the public key and its algorithm), in base64.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quenora::host::chromium {

// The DER bytes of the certificate's SubjectPublicKeyInfo, or nullopt when
// `der` is no X.509 certificate as DER writes one.
std::optional<std::string_view> subject_public_key_info(std::string_view der);

// SHA-256 (FIPS 180-4) of `data`, 32 bytes.
std::string sha256(std::string_view data);

// RFC 4648 base64 with padding.
std::string base64(std::string_view data);

// base64(sha256(SubjectPublicKeyInfo)), or nullopt as above.
std::optional<std::string> public_key_pin(std::string_view der);

}  // namespace quenora::host::chromium
