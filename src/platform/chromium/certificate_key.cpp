/*
 * Walks a certificate's DER bytes to its public key element and turns that element into a base64
 * SHA-256 pin. public_key_pin runs the chain: subject_public_key_info finds the bytes, sha256
 * hashes them and base64 writes the digest as text. The parser works on views into the caller's
 * buffer and copies nothing, so that buffer must outlive the view it returns. Malformed input
 * comes back as nullopt, while the hash and the encoder accept input of whatever size, empty
 * included.
 */
#include "platform/chromium/certificate_key.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

namespace quenora::host::chromium {
namespace {

// One DER element at the start of `in`: its tag, its whole text and its
// contents. Definite lengths only (DER has no other).
struct Element {
  unsigned char tag = 0;
  // Header and contents together; its size is how far a reader must advance to reach the next
  // element.
  std::string_view whole;
  std::string_view contents;
};

std::optional<Element> read_element(std::string_view in) {
  if (in.size() < 2) return std::nullopt;
  Element element;
  element.tag = static_cast<unsigned char>(in[0]);
  std::size_t length = static_cast<unsigned char>(in[1]);
  std::size_t header = 2;
  // With the high bit set, the low seven bits count the length bytes that follow, highest first.
  // 82 01 0a gives count 2, length 266 and header 4, so `whole` is 270 bytes. A count of 0 would
  // be the indefinite form, and more than 4 is refused.
  if (length & 0x80) {
    const std::size_t count = length & 0x7f;
    if (count == 0 || count > 4 || in.size() < 2 + count) return std::nullopt;
    length = 0;
    for (std::size_t i = 0; i < count; ++i) {
      length = (length << 8) | static_cast<unsigned char>(in[2 + i]);
    }
    header += count;
  }
  // The checks above keep `header` within the input, so this subtraction can't wrap. Bytes after
  // the element are allowed: they are its siblings.
  if (in.size() - header < length) return std::nullopt;
  element.whole = in.substr(0, header + length);
  element.contents = in.substr(header, length);
  return element;
}

constexpr unsigned char kSequence = 0x30;

// `n` must lie between 1 and 31, since a shift by 32 is undefined.
std::uint32_t rotr(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

}  // namespace

std::optional<std::string_view> subject_public_key_info(std::string_view der) {
  // Certificate ::= SEQUENCE { tbsCertificate SEQUENCE { [0] version
  // (optional), serialNumber, signature, issuer, validity, subject,
  // subjectPublicKeyInfo SEQUENCE, ... }, ... }
  auto certificate = read_element(der);
  if (!certificate || certificate->tag != kSequence) return std::nullopt;
  auto tbs = read_element(certificate->contents);
  if (!tbs || tbs->tag != kSequence) return std::nullopt;
  std::string_view rest = tbs->contents;
  // Reads the next sibling and moves `rest` past it; on failure `rest` stays where it was.
  auto next = [&]() -> std::optional<Element> {
    auto element = read_element(rest);
    if (element) rest.remove_prefix(element->whole.size());
    return element;
  };
  auto first = next();
  if (!first) return std::nullopt;
  // The version is the context tag [0]; without it the serial comes first.
  int skip = first->tag == 0xa0 ? 5 : 4;  // serial, signature, issuer, validity, subject
  for (int i = 0; i < skip; ++i) {
    if (!next()) return std::nullopt;
  }
  auto key = next();
  if (!key || key->tag != kSequence) return std::nullopt;
  // The tag and length belong to the hashed bytes, so the whole element is returned, not just its
  // contents.
  return key->whole;
}

std::string sha256(std::string_view data) {
  static constexpr std::array<std::uint32_t, 64> k = {
      0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4,
      0xab1c5ed5, 0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe,
      0x9bdc06a7, 0xc19bf174, 0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f,
      0x4a7484aa, 0x5cb0a9dc, 0x76f988da, 0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7,
      0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967, 0x27b70a85, 0x2e1b2138, 0x4d2c6dfc,
      0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85, 0xa2bfe8a1, 0xa81a664b,
      0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070, 0x19a4c116,
      0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
      0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7,
      0xc67178f2};
  std::array<std::uint32_t, 8> h = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                    0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  std::string message(data);
  const std::uint64_t bits = static_cast<std::uint64_t>(data.size()) * 8;
  // Padding fills the last block: 0x80, zeros up to 56 mod 64, then the bit count in 8 bytes. 55
  // bytes of data still fit one block; 56 need two.
  message.push_back(static_cast<char>(0x80));
  while (message.size() % 64 != 56) message.push_back('\0');
  for (int i = 7; i >= 0; --i) message.push_back(static_cast<char>(bits >> (8 * i)));
  for (std::size_t block = 0; block < message.size(); block += 64) {
    std::array<std::uint32_t, 64> w{};
    for (int i = 0; i < 16; ++i) {
      for (int j = 0; j < 4; ++j) {
        w[i] = (w[i] << 8) | static_cast<unsigned char>(message[block + 4 * i + j]);
      }
    }
    for (int i = 16; i < 64; ++i) {
      const std::uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
      const std::uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
      w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    // The rounds work on copies, because `h` must keep the previous block's result for the
    // addition below.
    auto [a, b, c, d, e, f, g, hh] = h;
    for (int i = 0; i < 64; ++i) {
      const std::uint32_t s1 = rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25);
      const std::uint32_t choice = (e & f) ^ (~e & g);
      const std::uint32_t t1 = hh + s1 + choice + k[i] + w[i];
      const std::uint32_t s0 = rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22);
      const std::uint32_t majority = (a & b) ^ (a & c) ^ (b & c);
      const std::uint32_t t2 = s0 + majority;
      // Values shift down from the last, so each is read before it is overwritten; `e` needs the
      // old `d`.
      hh = g;
      g = f;
      f = e;
      e = d + t1;
      d = c;
      c = b;
      b = a;
      a = t1 + t2;
    }
    const std::array<std::uint32_t, 8> add = {a, b, c, d, e, f, g, hh};
    for (int i = 0; i < 8; ++i) h[i] += add[i];
  }
  std::string out;
  for (std::uint32_t word : h) {
    // Highest byte first, as raw bytes rather than hex digits.
    for (int i = 3; i >= 0; --i) out.push_back(static_cast<char>(word >> (8 * i)));
  }
  return out;
}

std::string base64(std::string_view data) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < data.size(); i += 3) {
    const std::size_t n = std::min<std::size_t>(3, data.size() - i);
    std::uint32_t bits = 0;
    for (std::size_t j = 0; j < 3; ++j) {
      // Missing bytes count as zero, which keeps the shifts below the same for a short last group.
      bits = (bits << 8) | (j < n ? static_cast<unsigned char>(data[i + j]) : 0u);
    }
    // `n` input bytes give n + 1 digits and the rest is padding: the single byte 0x4d becomes
    // "TQ==".
    for (std::size_t j = 0; j < 4; ++j)
      out.push_back(j <= n ? kDigits[(bits >> (18 - 6 * j)) & 63] : '=');
  }
  return out;
}

std::optional<std::string> public_key_pin(std::string_view der) {
  auto key = subject_public_key_info(der);
  if (!key) return std::nullopt;
  return base64(sha256(*key));
}

}  // namespace quenora::host::chromium
