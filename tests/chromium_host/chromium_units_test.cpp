/*
 * Checks the layer that drives a Chromium browser, from the bytes of its CBOR messages up to the
 * text of its console. The codec is first pinned against literal hex, and the pipe tests then rely
 * on it: FakeBrowser encodes and decodes with the same functions while it plays the browser at the
 * far ends of two real pipes. DevToolsPipe writes a command, the fake reads it and answers, and a
 * MainLoop hands replies and events to callbacks that append to a list, so the order of delivery
 * can be compared. Environment variables and a temporary folder are the outside state touched by
 * the profile tests, which put them back or delete them. Switches, console lines and certificate
 * pins are compared as plain values.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/chromium/cbor.hpp"
#include "platform/chromium/certificate_key.hpp"
#include "platform/chromium/chromium_process.hpp"
#include "platform/chromium/chromium_profile.hpp"
#include "platform/chromium/console_format.hpp"
#include "platform/chromium/devtools_pipe.hpp"

namespace quenora::host::chromium {
namespace {

// ---------------------------------------------------------------- CBOR

std::string hex_bytes(const char* hex) {
  // Turns pairs of hex digits into bytes, so "1818" becomes the two bytes 0x18 0x18. The loop
  // needs two characters for a turn, so an odd last digit is dropped, and std::stoi throws if a
  // pair does not start with a hex digit.
  std::string out;
  for (const char* p = hex; p[0] && p[1]; p += 2) {
    out.push_back(static_cast<char>(std::stoi(std::string(p, 2), nullptr, 16)));
  }
  return out;
}

// These items stand bare, without an envelope, so the decoder has to accept both forms. The first
// byte holds the kind in its top 3 bits and a small value or a width in the low 5: 0x17 is 23
// itself, while 0x18 says one more byte follows, which makes "1818" 24. The indefinite forms, 9f
// or bf up to ff, must give the same values as the counted ones.
TEST(ChromiumCbor, DecodesTheRfcExamples) {
  // RFC 8949, appendix A.
  const std::pair<const char*, Json> cases[] = {
      {"00", 0},
      {"17", 23},
      {"1818", 24},
      {"190100", 256},
      {"1a000f4240", 1000000},
      {"1b000000e8d4a51000", 1000000000000},
      {"20", -1},
      {"3863", -100},
      {"3903e7", -1000},
      {"fb3ff199999999999a", 1.1},
      {"fa47c35000", 100000.0},
      {"f4", false},
      {"f5", true},
      {"f6", nullptr},
      {"60", ""},
      {"6161", "a"},
      {"6449455446", "IETF"},
      {"62c3bc", "\xc3\xbc"},
      {"83010203", Json::array({1, 2, 3})},
      {"8301820203820405", Json::array({1, Json::array({2, 3}), Json::array({4, 5})})},
      {"9fff", Json::array()},
      {"9f018202039f0405ffff", Json::array({1, Json::array({2, 3}), Json::array({4, 5})})},
      {"a0", Json::object()},
      {"a26161016162820203", Json{{"a", 1}, {"b", Json::array({2, 3})}}},
      {"bf61610161629f0203ffff", Json{{"a", 1}, {"b", Json::array({2, 3})}}},
      {"c11a514b67b0", 1363896240},  // another tag: its item as it is
  };
  for (const auto& [hex, expected] : cases) {
    // An Expected result: the assertion stops the test before the next line dereferences a failed
    // decode, and prints the decoder's own error.
    auto decoded = cbor_decode_message(hex_bytes(hex));
    ASSERT_TRUE(decoded) << hex << ": " << decoded.error();
    EXPECT_EQ(*decoded, expected) << hex;
  }
}

// cbor_message_size has three outcomes that a reader of a stream must tell apart: a size once the
// header is complete, nullopt while more bytes are needed, and an error when the bytes cannot
// start a message.
TEST(ChromiumCbor, ReadsTheProtocolsEnvelopesBinaryAndUtf16Strings) {
  // {"id": 1} in an envelope, as the browser frames every message and map.
  const std::string message = hex_bytes("d8185a00000006bf62696401ff");
  // The header takes 7 bytes (d8 18 5a and a 4-byte length of 6) and the contents 6, so the size
  // is 13. The trailing "more" stands for the start of a following message and must not be
  // counted.
  auto size = cbor_message_size(message + "more");
  ASSERT_TRUE(size);
  EXPECT_EQ(*size, std::optional<std::size_t>(message.size()));
  EXPECT_EQ(*cbor_decode_message(message), (Json{{"id", 1}}));
  // Six bytes end one short of the complete length field, so the size cannot be known yet. That is
  // nullopt and not an error, since the rest may still arrive.
  auto partial = cbor_message_size(message.substr(0, 6));
  ASSERT_TRUE(partial);
  EXPECT_EQ(*partial, std::nullopt);
  // JSON text starts with a brace, which no envelope does, so it is an error at once and a reader
  // does not wait for more.
  EXPECT_FALSE(cbor_message_size("{\"id\":1}"));
  // Tag 22: bytes; an untagged byte string: UTF-16LE text (here "hi" and
  // U+1F600 as a surrogate pair, and a lone surrogate).
  EXPECT_EQ(*cbor_decode_message(hex_bytes("d64300ff10")),
            Json::binary(std::vector<std::uint8_t>{0x00, 0xff, 0x10}));
  // The 0x4a announces 10 bytes, which are five little-endian units. D83D and DE00 join to 0x10000
  // + (0x3D << 10) + 0x200 = 0x1F600, and the lone D800 at the end becomes U+FFFD, since UTF-8
  // cannot carry a surrogate.
  EXPECT_EQ(*cbor_decode_message(hex_bytes("4a680069003dd800de00d8")),
            "hi\xf0\x9f\x98\x80\xef\xbf\xbd");
}

TEST(ChromiumCbor, WhatItWritesItReadsBack) {
  // The values are picked to use different widths: 7 fits in the first byte, 413 takes 2 more,
  // -70000 takes 4 and 1 << 40 takes 8. Maps and a list are nested as well, so envelopes within
  // envelopes are read back too.
  const Json message = {{"id", 7},
                        {"method", "Fetch.fulfillRequest"},
                        {"params",
                         {{"body", Json::binary(std::vector<std::uint8_t>{0, 1, 254, 255})},
                          {"responseCode", 413},
                          {"headers", Json::array({{{"name", "A"}, {"value", "\xc3\xa9"}}})},
                          {"negative", -70000},
                          {"big", std::uint64_t{1} << 40},
                          {"scale", 1.25},
                          {"flags", Json::array({true, false, nullptr})},
                          {"empty", Json::object()}}},
                        {"sessionId", "S"}};
  const std::string bytes = cbor_encode_message(message);
  // The length in the outer envelope has to cover exactly what was written, or a reader would cut
  // the message short or run into the next one.
  auto size = cbor_message_size(bytes);
  ASSERT_TRUE(size);
  EXPECT_EQ(*size, std::optional<std::size_t>(bytes.size()));
  auto decoded = cbor_decode_message(bytes);
  ASSERT_TRUE(decoded) << decoded.error();
  EXPECT_EQ(*decoded, message);
  // Text that is not UTF-8 goes out with U+FFFD in place of a bad byte.
  const Json bad = {{"s", std::string("a\xff") + "b"}};
  // The literals are split before the b because b is a hex digit, and a \x escape takes in as many
  // hex digits as follow it.
  const Json replaced = {{"s", std::string("a\xef\xbf\xbd") + "b"}};
  EXPECT_EQ(*cbor_decode_message(cbor_encode_message(bad)), replaced);
  // The order the message was written in survives for the trace; binary
  // values show their size there.
  auto preview = cbor_decode_preview(bytes);
  ASSERT_TRUE(preview);
  EXPECT_EQ(preview->begin().key(), "id");
  // The body has the four bytes 0, 1, 254 and 255; the preview gives their number in place of
  // their contents, unlike the full decode above.
  EXPECT_EQ((*preview)["params"]["body"], "<binary: 4 bytes>");
}

// The inverse of hex_bytes, so that a mismatch prints as readable hex. The loop variable is
// unsigned because a byte such as 0xd8 could be negative as a plain char, and c >> 4 would then
// index before the digits.
std::string hex_of(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 15]);
  }
  return out;
}

// The message {"v": <item>} around the item's encoding `item_hex`: the
// envelope (tag 24, a byte string with a 4-byte length) around an
// indefinite-length map with the one key "v".
std::string message_around(const std::string& item_hex) {
  // Three bytes come before the item (bf, then 61 76 for the key) and one after it. Two hex digits
  // make a byte, so the item "1818" gives 3 + 2 + 1 = 6.
  const std::size_t size = 3 + item_hex.size() / 2 + 1;  // bf 61 76 <item> ff
  // The length is big-endian, highest byte first, as CBOR numbers are. Each cast keeps the low 8
  // bits of the shifted size, so 6 becomes 00 00 00 06.
  const std::string length = {static_cast<char>(size >> 24), static_cast<char>(size >> 16),
                              static_cast<char>(size >> 8), static_cast<char>(size)};
  return "d8185a" + hex_of(length) + "bf6176" + item_hex + "ff";
}

// Integers take the shortest form that holds them, hence the pairs on both sides of each step: 23
// is one byte and 24 two, 65535 takes 2 bytes after the first and 65536 takes 4. A negative n is
// stored as -1 - n, so -25 is written as 24. An envelope's length counts the envelopes inside it:
// in [1, [2, 3], [4, 5]] each inner list takes 7 + 4 bytes, and 2 + 11 + 11 + 1 = 25 = 0x19.
TEST(ChromiumCbor, WritesEachValueAsTheStandardEncodesIt) {
  // RFC 8949, appendix A, where the encoding is the one the protocol uses;
  // doubles always take 8 bytes (the browser writes no shorter floats),
  // maps and arrays have indefinite length, each in its own envelope, and
  // binary values are byte strings tagged 22.
  const std::pair<Json, const char*> cases[] = {
      {0, "00"},
      {1, "01"},
      {10, "0a"},
      {23, "17"},
      {24, "1818"},
      {25, "1819"},
      {100, "1864"},
      {1000, "1903e8"},
      {1000000, "1a000f4240"},
      {1000000000000, "1b000000e8d4a51000"},
      {std::uint64_t{18446744073709551615u}, "1bffffffffffffffff"},
      {std::uint64_t{255}, "18ff"},
      {std::uint64_t{65535}, "19ffff"},
      {std::uint64_t{65536}, "1a00010000"},
      {std::uint64_t{4294967295u}, "1affffffff"},
      {std::uint64_t{4294967296u}, "1b0000000100000000"},
      {-1, "20"},
      {-10, "29"},
      {-24, "37"},
      {-25, "3818"},
      {-100, "3863"},
      {-1000, "3903e7"},
      {std::numeric_limits<std::int64_t>::min(), "3b7fffffffffffffff"},
      {1.1, "fb3ff199999999999a"},
      {1.0e+300, "fb7e37e43c8800759c"},
      {-4.1, "fbc010666666666666"},
      {100000.0, "fb40f86a0000000000"},
      {0.0, "fb0000000000000000"},
      {-0.0, "fb8000000000000000"},
      {false, "f4"},
      {true, "f5"},
      {nullptr, "f6"},
      {"", "60"},
      {"a", "6161"},
      {"IETF", "6449455446"},
      {"\"\\", "62225c"},
      {"\u00fc", "62c3bc"},
      {"\u6c34", "63e6b0b4"},
      {"\U00010151", "64f0908591"},
      {"abcdefghijklmnopqrstuvwx", "78186162636465666768696a6b6c6d6e6f707172737475767778"},
      {std::string("a\xff"), "6461efbfbd"},  // not UTF-8: U+FFFD in place of the bad byte
      {Json::binary(std::vector<std::uint8_t>{}), "d640"},
      {Json::binary(std::vector<std::uint8_t>{1, 2, 3, 4}), "d64401020304"},
      {Json::array(), "d8185a000000029fff"},
      {Json::array({1, 2, 3}), "d8185a000000059f010203ff"},
      {Json::array({1, Json::array({2, 3}), Json::array({4, 5})}),
       "d8185a000000199f01d8185a000000049f0203ffd8185a000000049f0405ffff"},
      {Json::object(), "d8185a00000002bfff"},
      {Json{{"a", 1}, {"b", Json::array({2, 3})}},
       "d8185a00000012bf6161016162d8185a000000049f0203ffff"},
  };
  for (const auto& [value, item] : cases) {
    // The encoder is given whole messages, so the value travels under the key "v" and
    // message_around builds the same wrapping by hand from the expected item.
    EXPECT_EQ(hex_of(cbor_encode_message({{"v", value}})), message_around(item)) << value.dump();
  }
  // A 256-byte text has a 2-byte length.
  const std::string long_text(256, 'x');
  // 256 is the first length that does not fit in one byte: 0x79 is the text kind with a 2-byte
  // length, and 01 00 is 256.
  EXPECT_EQ(hex_of(cbor_encode_message({{"v", long_text}})),
            message_around("790100" + hex_of(long_text)));
}

// Whole commands are fixed here, so the order of the keys counts as well as their encoding. In the
// first one the contents are 1 for bf, 3 + 1 for the id, 7 + 19 for the method and 1 for ff, which
// is 32 = 0x20 in the length.
TEST(ChromiumCbor, WritesTheProtocolsMessagesByteForByte) {
  const std::pair<Json, const char*> cases[] = {
      // A command without parameters.
      {{{"id", 1}, {"method", "Browser.getVersion"}},
       "d8185a00000020bf62696401666d6574686f647242726f777365722e67657456657273696f6eff"},
      // A command to a page's session.
      {{{"id", 3},
        {"method", "Runtime.evaluate"},
        {"params", {{"expression", "1+1"}, {"returnByValue", true}}},
        {"sessionId", "AB"}},
       "d8185a00000059bf62696403666d6574686f647052756e74696d652e6576616c7561746566706172616d73"
       "d8185a00000020bf6a65787072657373696f6e63312b316d72657475726e427956616c7565f5ff6973657373"
       "696f6e4964624142ff"},
      // An answer to an intercepted request: a binary body, a list of headers.
      {{{"id", 7},
        {"method", "Fetch.fulfillRequest"},
        {"params",
         {{"body", Json::binary(std::vector<std::uint8_t>{'<', 'p', '>'})},
          {"requestId", "interception-job-1.0"},
          {"responseCode", 200},
          {"responseHeaders", Json::array({{{"name", "Content-Type"}, {"value", "text/html"}}})}}},
        {"sessionId", "S1"}},
       "d8185a000000bbbf62696407666d6574686f647446657463682e66756c66696c6c5265717565737466706172"
       "616d73d8185a0000007ebf64626f6479d6433c703e6972657175657374496474696e74657263657074696f6e"
       "2d6a6f622d312e306c726573706f6e7365436f646518c86f726573706f6e736548656164657273d8185a0000"
       "002d9fd8185a00000024bf646e616d656c436f6e74656e742d547970656576616c756569746578742f68746d"
       "6cffffff6973657373696f6e4964625331ff"},
  };
  for (const auto& [message, hex] : cases) {
    EXPECT_EQ(hex_of(cbor_encode_message(message)), hex) << message.dump();
  }
}

// An error must come back as a value for all of these, without reading past the end or looping.
// The length in "5a00000010" promises 16 bytes where none follow, and the last entry claims
// 4294967295 map entries in a 9-byte input, so such counts have to be held against what is left.
// The integer 3bffffffffffffffff would be -2^64, below the smallest 64-bit integer.
TEST(ChromiumCbor, MalformedInputIsRefusedNotTrusted) {
  for (const char* hex : {
           "",                    // nothing
           "62",                  // text cut short
           "5a00000010",          // a length past the end
           "7f",                  // indefinite text
           "9f01",                // an array that never ends
           "a1",                  // a map without its entry
           "a10102",              // a key that is not text
           "d81801",              // an envelope without a byte string
           "d8185a0000000201",    // an envelope's contents cut short
           "d8185a000000010102",  // bytes after the envelope
           "3bffffffffffffffff",  // a negative integer out of range
           "1c",                  // reserved additional information
           "f7",                  // undefined is no protocol value
           "bb00000000ffffffff",  // a map longer than the message
       }) {
    EXPECT_FALSE(cbor_decode_message(hex_bytes(hex))) << hex;
  }
  // Each 0x81 opens a list of one item, so this is well-formed CBOR 1000 levels deep. Depth is the
  // one reason to refuse it: a decoder that calls itself for every level would use stack in step
  // with the input.
  EXPECT_FALSE(cbor_decode_message(std::string(1000, '\x81') + "\x01")) << "nested too deep";
  // So deep through envelopes too, each of which holds the next.
  std::string nested = "\x80";
  // Builds from the inside out: each turn puts the contents into a one-item list and that list
  // into an envelope, 8 bytes more per level. The envelope goes on last because its length has to
  // cover everything already inside.
  for (int i = 0; i < 1000; ++i) {
    nested = "\x81" + nested;
    std::string envelope = hex_bytes("d8185a");
    // Shifts of 24, 16, 8 and 0 append the length highest byte first, to match the 4-byte length
    // that 5a announces.
    for (int shift = 24; shift >= 0; shift -= 8) {
      envelope.push_back(static_cast<char>(nested.size() >> shift));
    }
    nested = envelope + nested;
  }
  EXPECT_FALSE(cbor_decode_message(nested)) << "nested too deep in envelopes";
}

// ---------------------------------------------------------------- switches

bool has(const std::vector<std::string>& args, const std::string& arg) {
  // Compares whole arguments, so "--headless" does not match a switch that merely begins with it.
  // A prefix has to be looked for with find, as the debugging port is below.
  return std::find(args.begin(), args.end(), arg) != args.end();
}

// The two flags are false together for the ordinary user and true together for root. The window
// switch --app goes away when --headless comes in, and the second part lists what has to hold in
// both cases.
TEST(ChromiumSwitches, SandboxIsOffOnlyForRootAndHeadlessOnlyWithoutDisplay) {
  auto user = ChromiumProcess::arguments("/tmp/p", false, false, "about:blank");
  EXPECT_FALSE(has(user, "--no-sandbox"));
  EXPECT_FALSE(has(user, "--headless"));
  EXPECT_TRUE(has(user, "--app=about:blank"));
  auto root = ChromiumProcess::arguments("/tmp/p", true, true, "about:blank");
  EXPECT_TRUE(has(root, "--no-sandbox"));
  EXPECT_TRUE(has(root, "--headless"));
  EXPECT_FALSE(has(root, "--app=about:blank"));
  for (const auto& args : {user, root}) {
    // The "cbor" value has the browser speak the binary form that the codec and DevToolsPipe use;
    // without it the pipe carries JSON text, which cbor_message_size refuses.
    EXPECT_TRUE(has(args, "--remote-debugging-pipe=cbor"));
    EXPECT_TRUE(has(args, "--user-data-dir=/tmp/p"));
    EXPECT_TRUE(has(args, "--disable-background-networking"));
    EXPECT_TRUE(has(args, "--disable-component-update"));
    EXPECT_TRUE(has(args, "--disable-sync"));
    // No switch opens a debugging port.
    for (const auto& arg : args) EXPECT_EQ(arg.find("--remote-debugging-port"), std::string::npos);
  }
}

// ---------------------------------------------------------------- profile

// Sets (or, with nullopt, unsets) an environment variable while it lives.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    // The old value is copied before the change, because the text getenv points to may be
    // overwritten or freed by setenv or unsetenv.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    // An unset variable and an empty one are different states, and the optional keeps them apart:
    // with no old value the variable is removed again and not left as "".
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  // Only the pointer is kept, so the name must outlive the object; the string literals used in
  // these tests do.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(ChromiumProfile, TheFolderIsTheXdgDataFolderNamedByTheApplication) {
  // Fixes the home folder so that the default paths below do not depend on who runs the test. It
  // is restored when the test ends.
  ScopedEnv home("HOME", "/home/ana");
  struct Case {
    std::optional<std::string> data_home;
    std::string folder;
  } cases[] = {
      {"/srv/datos", "/srv/datos/py.brevalon.escritorio/chromium"},
      {"/srv/datos/", "/srv/datos/py.brevalon.escritorio/chromium"},
      // The XDG base directories: unset, empty or relative means the default.
      {std::nullopt, "/home/ana/.local/share/py.brevalon.escritorio/chromium"},
      {"", "/home/ana/.local/share/py.brevalon.escritorio/chromium"},
      {"datos", "/home/ana/.local/share/py.brevalon.escritorio/chromium"},
  };
  for (const auto& c : cases) {
    // Lives for one turn of the loop, so XDG_DATA_HOME is back to its earlier state before the
    // next case sets it. A nullopt case unsets it, even if the user's session had it set.
    ScopedEnv data("XDG_DATA_HOME", c.data_home);
    EXPECT_EQ(application_profile_folder(), c.folder) << c.data_home.value_or("(unset)");
  }
}

// Reads the bytes unchanged. A file that cannot be opened gives an empty string and no error,
// which the JSON parsers below then reject.
std::string read_text(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// Starts from a file that has both password settings on and two settings of the browser's own, so
// merging can be told from overwriting: the first pair must flip to false, the automatic sign-in
// key must be added, and the name and languages must survive.
TEST(ChromiumProfile, SettingsTurnThePasswordManagerOffAndKeepTheBrowsersOwn) {
  const auto folder =
      std::filesystem::temp_directory_path() / ("quenora-profile-test-" + std::to_string(getpid()));
  // The folder name holds the process id, so tests running side by side do not share it. Ids are
  // reused, though, and a run that stopped early may have left a folder behind, hence the removal
  // first.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder / "Default");
  const auto preferences = folder / "Default" / "Preferences";
  {
    // The inner block closes the stream before the settings are applied; until then the text may
    // still sit in its buffer and the file look empty.
    std::ofstream file(preferences, std::ios::binary);
    file << R"({"credentials_enable_service":true,"intl":{"accept_languages":"es-PY"},)"
            R"("profile":{"name":"Ana","password_manager_enabled":true}})";
  }
  ASSERT_TRUE(apply_profile_settings(folder.string()));
  Json written = Json::parse(read_text(preferences));
  EXPECT_EQ(written["credentials_enable_service"], false);
  EXPECT_EQ(written["credentials_enable_autosignin"], false);
  EXPECT_EQ(written["profile"]["password_manager_enabled"], false);
  EXPECT_EQ(written["profile"]["name"], "Ana") << "the browser's own setting was lost";
  EXPECT_EQ(written["intl"]["accept_languages"], "es-PY") << "the browser's own setting was lost";
  // The name with this suffix must not be left beside the finished file after a successful write.
  EXPECT_FALSE(std::filesystem::exists(preferences.string() + ".quenora-partial"));

  // A file that is no JSON object, and a missing one, become the settings.
  for (const char* text : {"{truncated", "[1, 2]", ""}) {
    {
      std::ofstream file(preferences, std::ios::binary | std::ios::trunc);
      file << text;
    }
    // The empty text stands for the case without a file: the one just written is deleted again, so
    // apply_profile_settings has to create Preferences itself.
    if (!*text) std::filesystem::remove(preferences);
    ASSERT_TRUE(apply_profile_settings(folder.string())) << text;
    written = Json::parse(read_text(preferences), nullptr, false);
    // The fallback is true, the opposite of what is expected, so a key that was not written fails
    // the check and cannot pass for false.
    EXPECT_EQ(written.value("credentials_enable_service", true), false) << text;
  }
  std::filesystem::remove_all(folder);
}

// ---------------------------------------------------------------- pipe

// The browser's side of a DevTools pipe, scripted by the test.
class FakeBrowser {
 public:
  // A pipe runs one way, so a conversation takes two; index 0 is the reading end and 1 the writing
  // end. The fake keeps the reading end for commands and the writing end for answers, and offers
  // the other two to the host.
  FakeBrowser() {
    int commands[2], answers[2];
    EXPECT_EQ(pipe2(commands, O_CLOEXEC), 0);
    EXPECT_EQ(pipe2(answers, O_CLOEXEC), 0);
    commands_in_ = commands[0];
    host_commands_ = commands[1];
    host_answers_ = answers[0];
    answers_out_ = answers[1];
  }
  // Closes the fake's own two ends and leaves the host's pair alone, since the DevToolsPipe takes
  // those over and a second close could hit an unrelated descriptor that got the same number.
  ~FakeBrowser() {
    if (commands_in_ >= 0) close(commands_in_);
    if (answers_out_ >= 0) close(answers_out_);
  }
  // The descriptors the host side takes over.
  int host_commands() const { return host_commands_; }
  int host_answers() const { return host_answers_; }

  // The next command the host wrote.
  Json next_command() {
    std::string bytes;
    char c;
    // Reads one byte at a time and asks for the size after each, so nothing of a following command
    // is consumed. The size is first asked for with no bytes at all, which must count as
    // incomplete and not as an error.
    for (;;) {
      auto size = cbor_message_size(bytes);
      // Failures come back as a JSON string in place of a message, because a gtest ASSERT cannot
      // be used in a function that returns a value.
      if (!size) return Json("not a message: " + size.error());
      if (*size && **size == bytes.size()) break;
      if (read(commands_in_, &c, 1) != 1) return Json("cut short");
      bytes.push_back(c);
    }
    auto message = cbor_decode_message(bytes);
    return message ? *message : Json(message.error());
  }
  void write_raw(const std::string& bytes) {
    // Expects a single write to take all the bytes, which holds for messages as small as these on
    // a blocking pipe. ASSERT_EQ needs a void function and returns from this one only, so the
    // calling test goes on.
    ASSERT_EQ(write(answers_out_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void say(const Json& message) { write_raw(cbor_encode_message(message)); }
  // Closing the writing end is what the host sees as the end of the stream. The member becomes -1
  // in the same step, so the destructor does not close that number again.
  void hang_up() { close(std::exchange(answers_out_, -1)); }

 private:
  int commands_in_ = -1, host_commands_ = -1, host_answers_ = -1, answers_out_ = -1;
};

// Follows two commands and three events over one pipe. A reply finds its callback by id, an event
// its listener by session id, and a message without a session goes to the listener registered with
// an empty one. The single list seen by all callbacks proves the order across both kinds.
TEST(ChromiumDevToolsPipe, RepliesAndEventsReachTheirOwnersInOrder) {
  MainLoop loop;
  FakeBrowser browser;
  // Locals are destroyed in reverse order, so the pipe goes before the loop it was built on.
  DevToolsPipe pipe(loop, browser.host_commands(), browser.host_answers());
  std::vector<std::string> seen;
  pipe.listen("S1", [&](const std::string& method, const Json& params) {
    seen.push_back("S1 " + method + " " + params.value("n", std::string()));
  });
  pipe.listen({},
              [&](const std::string& method, const Json&) { seen.push_back("browser " + method); });
  pipe.send("Page.enable", Json::object(), "S1", [&](Expected<Json, std::string> result) {
    seen.push_back(result ? "reply " + result->value("v", std::string())
                          : "error " + result.error());
  });
  pipe.send("Bad.method", Json::object(), {}, [&](Expected<Json, std::string> result) {
    seen.push_back(result ? std::string("reply") : "error " + result.error());
    // The answer to this command is written last, so quitting here lets everything before it be
    // delivered first.
    loop.quit(0);
  });
  // Both commands are read before the loop has run, so send must put them into the pipe without
  // the loop's help; otherwise this read would block forever.
  Json first = browser.next_command();
  Json second = browser.next_command();
  EXPECT_EQ(first["method"], "Page.enable");
  EXPECT_EQ(first["sessionId"], "S1");
  EXPECT_FALSE(second.contains("sessionId"));
  // With equal ids the two replies could not be told apart, and the test copies these ids into its
  // answers below.
  EXPECT_NE(first["id"], second["id"]);
  // Two messages in one write, then one split across writes; an event of a
  // session nobody listens to is dropped.
  browser.write_raw(
      cbor_encode_message({{"method", "E.one"}, {"params", {{"n", "1"}}}, {"sessionId", "S1"}}) +
      cbor_encode_message({{"method", "T.x"}, {"params", Json::object()}}));
  browser.say({{"method", "E.other"}, {"params", Json::object()}, {"sessionId", "S9"}});
  std::string reply =
      cbor_encode_message({{"id", first["id"]}, {"result", {{"v", "ok"}}}, {"sessionId", "S1"}});
  // The cut after 5 bytes (d8 18 5a 00 00) falls inside the 4-byte length, where not even the size
  // of the message is known yet.
  browser.write_raw(reply.substr(0, 5));
  browser.write_raw(reply.substr(5));
  // The callback receives the text of "message" as its error, without the code, which is why
  // "error not found" is expected.
  browser.say({{"id", second["id"]}, {"error", {{"code", -32601}, {"message", "not found"}}}});
  EXPECT_EQ(loop.run(), 0);
  EXPECT_EQ(seen,
            (std::vector<std::string>{"S1 E.one 1", "browser T.x", "reply ok", "error not found"}));
}

// A call waits for its own reply and meets events on the way. They must be kept in order and
// handed out later by the loop, so that no listener runs in the middle of a caller's code.
TEST(ChromiumDevToolsPipe, AWaitedCallLeavesEarlierMessagesForTheLoop) {
  MainLoop loop;
  FakeBrowser browser;
  DevToolsPipe pipe(loop, browser.host_commands(), browser.host_answers());
  std::vector<std::string> seen;
  pipe.listen({}, [&](const std::string& method, const Json&) {
    seen.push_back(method);
    if (method == "T.last") loop.quit(0);
  });
  // The peer answers the awaited command after an event; the event is
  // dispatched by the loop afterwards, not inside the call.
  browser.say({{"method", "T.before"}, {"params", Json::object()}});
  // call blocks this thread until the answer comes, so the answering side needs a thread of its
  // own. T.before is already in the pipe by then, which puts one event ahead of the call and two
  // around its reply.
  std::thread peer([&] {
    Json command = browser.next_command();
    browser.say({{"method", "T.during"}, {"params", Json::object()}});
    browser.say({{"id", command["id"]}, {"result", {{"answer", 42}}}});
    browser.say({{"method", "T.last"}, {"params", Json::object()}});
  });
  auto result = pipe.call("Browser.getVersion");
  // The thread uses the fake browser and locals by reference, so it must end before they do. After
  // the join all of its messages have been written, and T.last is sure to reach the loop.
  peer.join();
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(result->value("answer", 0), 42);
  // Checked before the loop runs: a listener called from within call would already have left its
  // event here.
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(loop.run(), 0);
  EXPECT_EQ(seen, (std::vector<std::string>{"T.before", "T.during", "T.last"}));
}

// A command still unanswered when the stream ends has to fail, or its caller would wait forever.
// The expected list also fixes the order: first the pending callback gets its error, then the
// closed handler runs, and that handler ends the loop.
TEST(ChromiumDevToolsPipe, ABrowserThatHangsUpFailsWhatWaitsAndSaysSo) {
  MainLoop loop;
  FakeBrowser browser;
  DevToolsPipe pipe(loop, browser.host_commands(), browser.host_answers());
  std::vector<std::string> seen;
  pipe.on_closed([&] {
    seen.push_back("closed");
    loop.quit(0);
  });
  pipe.send("Page.reload", Json::object(), {}, [&](Expected<Json, std::string> result) {
    seen.push_back(result ? std::string("reply") : "error " + result.error());
  });
  // Reading the command first shows that it was really sent, so the failure below belongs to a
  // command awaiting its reply and not to one that could not be written.
  browser.next_command();
  browser.hang_up();
  EXPECT_EQ(loop.run(), 0);
  EXPECT_EQ(seen, (std::vector<std::string>{"error the browser has gone", "closed"}));
  EXPECT_FALSE(pipe.is_open());
  // With nobody left to answer, a call on the closed pipe must return an error at once; waiting
  // for a reply would hang the test.
  auto late = pipe.call("Browser.getVersion");
  EXPECT_FALSE(late);
}

}  // namespace
}  // namespace quenora::host::chromium

// ---------------------------------------------------------------- console

namespace quenora::host::chromium {
namespace {

// Arguments as Runtime.consoleAPICalled gives them (shapes taken from
// Debian's chromium; object ids left out).
Json console_args(const char* json) { return Json::parse(json); }

TEST(ChromiumConsole, EveryArgumentSummarisedAsTheConsoleShowsIt) {
  struct Case {
    const char* args;
    std::vector<std::string> expected;
  };
  // The raw strings use the delimiter J because the JSON itself contains a parenthesis followed by
  // a quote, which would end a plain raw string. In the long format case %s prints cart bare while
  // %o quotes 'v', %c swallows the colour, %i cuts -2.5 to -2, and %f turns "abc" into NaN. The
  // arguments are then used up, so %s and %x stay as written.
  const Case cases[] = {
      // Objects one level deep: a plain object inside as {…}, an array as
      // its kind, strings inside in quotes.
      {R"J([{"type":"string","value":"c1"},{"type":"object","className":"Object",
           "description":"Object","preview":{"type":"object","description":"Object",
           "overflow":false,"properties":[{"name":"a","type":"number","value":"1"},
           {"name":"b","type":"string","value":"x"},{"name":"c","type":"object","value":"Object"},
           {"name":"e","type":"object","subtype":"array","value":"Array(2)"},
           {"name":"f","type":"object","subtype":"null","value":"null"},
           {"name":"g","type":"function","value":""},{"name":"h","type":"accessor"},
           {"name":"i","type":"object","subtype":"error","value":"TypeError: no\n    at f (a.js:1:1)"}]}
}])J",
       {"c1 {a: 1, b: 'x', c: {…}, e: Array(2), f: null, g: ƒ, h: (...), i: TypeError: no}"}},
      // More than the preview holds.
      {R"J([{"type":"object","className":"Object","description":"Object","preview":{
           "type":"object","description":"Object","overflow":true,"properties":[
           {"name":"p1","type":"number","value":"1"}]}}])J",
       {"{p1: 1, …}"}},
      {R"J([{"type":"object","subtype":"array","className":"Array","description":"Array(3)",
           "preview":{"type":"object","subtype":"array","description":"Array(3)","overflow":false,
           "properties":[{"name":"0","type":"number","value":"1"},
           {"name":"1","type":"string","value":"two"},{"name":"2","type":"undefined","value":"undefined"}]}}])J",
       {"(3) [1, 'two', undefined]"}},
      {R"J([{"type":"object","subtype":"typedarray","className":"Uint8Array",
           "description":"Uint8Array(2)","preview":{"type":"object","subtype":"typedarray",
           "description":"Uint8Array(2)","overflow":false,"properties":[
           {"name":"0","type":"number","value":"7"},{"name":"1","type":"number","value":"8"}]}}])J",
       {"Uint8Array(2) [7, 8]"}},
      {R"J([{"type":"object","className":"Point","description":"Point","preview":{
           "type":"object","description":"Point","overflow":false,"properties":[
           {"name":"x","type":"number","value":"1"}]}},
          {"type":"object","subtype":"map","className":"Map","description":"Map(1)","preview":{
           "type":"object","subtype":"map","description":"Map(1)","overflow":false,
           "properties":[{"name":"size","type":"number","value":"1"}],"entries":[
           {"key":{"type":"string","description":"a","overflow":false,"properties":[]},
            "value":{"type":"object","description":"Object","overflow":false,"properties":[]}}]}},
          {"type":"object","subtype":"set","className":"Set","description":"Set(2)","preview":{
           "type":"object","subtype":"set","description":"Set(2)","overflow":false,"entries":[
           {"value":{"type":"number","description":"1","overflow":false,"properties":[]}},
           {"value":{"type":"number","description":"2","overflow":false,"properties":[]}}]}}])J",
       {"Point {x: 1} Map(1) {'a' => {…}} Set(2) {1, 2}"}},
      // Primitives as JavaScript writes them; functions by name.
      {R"J([{"type":"string","value":"t"},{"type":"number","value":42,"description":"42"},
          {"type":"number","unserializableValue":"-0","description":"-0"},
          {"type":"bigint","unserializableValue":"12n","description":"12n"},
          {"type":"boolean","value":true},{"type":"undefined"},
          {"type":"object","subtype":"null","value":null},
          {"type":"symbol","description":"Symbol(k)"},
          {"type":"function","className":"Function","description":"function load(a) { }"},
          {"type":"function","className":"Function","description":"async function* gen() {}"},
          {"type":"function","className":"Function","description":"class Cart { }"},
          {"type":"function","className":"Function","description":"() => 1"}])J",
       {"t 42 -0 12n true undefined null Symbol(k) ƒ load() ƒ gen() class Cart ƒ anonymous()"}},
      // The format: each directive takes the next argument; %c takes its
      // style away; %% is one sign; a directive with nothing left stays.
      {R"J([{"type":"string","value":"%s has %d items, %o%c, %i%%, %f %s %x"},
          {"type":"string","value":"cart"},{"type":"number","value":3.0,"description":"3"},
          {"type":"string","value":"v"},{"type":"string","value":"color: red"},
          {"type":"number","value":-2.5,"description":"-2.5"},
          {"type":"string","value":"abc"}])J",
       {"cart has 3 items, 'v', -2%, NaN %s %x"}},
      // Arguments the format leaves follow it.
      {R"J([{"type":"string","value":"n=%d"},{"type":"number","value":7,"description":"7"},
          {"type":"string","value":"rest"}])J",
       {"n=7 rest"}},
      // An error: its first line in place, its frames after the message.
      {R"J([{"type":"string","value":"failed:"},{"type":"object","subtype":"error",
           "className":"Error","description":"Error: boom\n    at load (http://h/a.js:15:31)\n    at http://h/a.js:23:3"},
          {"type":"string","value":"after"}])J",
       {"failed: Error: boom after", "at load (http://h/a.js:15:31)", "at http://h/a.js:23:3"}},
      {"[]", {""}},
  };
  for (const auto& c : cases) {
    // The result is a list of lines: the message first, then one line per stack frame with its
    // indent removed. The last case shows that a call without arguments gives one empty line and
    // not an empty list.
    EXPECT_EQ(console_lines(console_args(c.args)), c.expected) << c.args;
  }
}

TEST(ChromiumConsole, UncaughtExceptionsAndLevels) {
  // The text and the first line of the description are joined into one line, and the stack frame
  // after the line break becomes a line of its own.
  EXPECT_EQ(exception_lines(Json::parse(R"J({"text":"Uncaught","exception":{"type":"object",
      "subtype":"error","className":"TypeError",
      "description":"TypeError: x is undefined\n    at run (http://h/a.js:2:5)"}})J")),
            (std::vector<std::string>{"Uncaught TypeError: x is undefined",
                                      "at run (http://h/a.js:2:5)"}));
  // A script can throw a plain value, which has no description or frames; its value is shown
  // instead, without quotes.
  EXPECT_EQ(exception_lines(Json::parse(
                R"J({"text":"Uncaught","exception":{"type":"string","value":"plain"}})J")),
            (std::vector<std::string>{"Uncaught plain"}));
  // The kinds of console call outnumber the levels: a failed assert counts as an error, "warning"
  // is shortened to "warn", and dir, table and trace fall back to "log".
  const std::pair<const char*, const char*> levels[] = {
      {"log", "log"},     {"info", "info"},   {"warning", "warn"},
      {"error", "error"}, {"debug", "debug"}, {"assert", "error"},
      {"dir", "log"},     {"table", "log"},   {"trace", "log"}};
  for (const auto& [type, level] : levels) EXPECT_EQ(console_level(type), level) << type;
}

}  // namespace
}  // namespace quenora::host::chromium

// ---------------------------------------------------------------- certificate pins

namespace quenora::host::chromium {
namespace {

// A small decoder that shares nothing with the base64 function tested below, so the certificate
// can be kept as text here. Each digit adds 6 bits, and four digits make 24 bits or 3 bytes.
std::string decode_base64_for_test(std::string_view text) {
  std::string out;
  std::uint32_t bits = 0;
  int count = 0;
  for (char c : text) {
    const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const char* at = std::strchr(digits, c);
    // Padding and characters outside the alphabet are skipped without being counted, so the count
    // after the loop tells how many digits are left over.
    if (c == '=' || !at) continue;
    bits = (bits << 6) | static_cast<std::uint32_t>(at - digits);
    if (++count % 4 == 0) {
      out.push_back(static_cast<char>(bits >> 16));
      out.push_back(static_cast<char>(bits >> 8));
      out.push_back(static_cast<char>(bits));
      bits = 0;
    }
  }
  // Two digits hold 12 bits, of which the upper 8 are a byte: "Zg" is 25 and 32, so 25 * 64 + 32 =
  // 1632, and 1632 >> 4 = 102, the letter f. Three digits hold 18 bits, so the two bytes start at
  // bits 10 and 2.
  if (count % 4 == 2) out.push_back(static_cast<char>(bits >> 4));
  if (count % 4 == 3) {
    out.push_back(static_cast<char>(bits >> 10));
    out.push_back(static_cast<char>(bits >> 2));
  }
  return out;
}

// Takes a view with its own length, so a zero byte inside a digest is printed as 00 and does not
// end the text.
std::string hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out.push_back(kDigits[c >> 4]);
    out.push_back(kDigits[c & 15]);
  }
  return out;
}

TEST(ChromiumCertificatePin, Sha256AndBase64MeetThePublishedVectors) {
  // FIPS 180-4 examples (one and two blocks) and the empty message.
  EXPECT_EQ(hex(sha256("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // This message has 56 bytes. SHA-256 adds at least one padding byte and an 8-byte length, and 56
  // + 9 is just over the 64 bytes of a block, so a second block is needed.
  EXPECT_EQ(hex(sha256("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  EXPECT_EQ(hex(sha256("")), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  // A million bytes are exactly 15625 blocks of 64, so the padding fills a block of its own, and
  // the long run would show an error in the carry from block to block.
  EXPECT_EQ(hex(sha256(std::string(1000000, 'a'))),
            "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
  // RFC 4648, section 10.
  const std::pair<const char*, const char*> vectors[] = {{"", ""},
                                                         {"f", "Zg=="},
                                                         {"fo", "Zm8="},
                                                         {"foo", "Zm9v"},
                                                         {"foob", "Zm9vYg=="},
                                                         {"fooba", "Zm9vYmE="},
                                                         {"foobar", "Zm9vYmFy"}};
  // The lengths 0 to 6 go twice through the remainders after division by 3, which decide the
  // padding: one byte left over gives "==", two give "=", none gives nothing.
  for (const auto& [data, text] : vectors) EXPECT_EQ(base64(data), text) << data;
}

TEST(ChromiumCertificatePin, TheHashOfTheCertificatesPublicKeyAsOpensslGivesIt) {
  // A self-signed P-256 certificate for 127.0.0.1, and its pin as
  //   openssl x509 -pubkey -noout | openssl pkey -pubin -outform der |
  //   openssl dgst -sha256 -binary | base64
  // gives it.
  const std::string der = decode_base64_for_test(
      "MIIBjzCCATSgAwIBAgIUY2ihCzWlDM7o1wrZe0T6Y98K/LAwCgYIKoZIzj0EAwIw"
      "FDESMBAGA1UEAwwJMTI3LjAuMC4xMB4XDTI3MDEwMzA5MDYyM1oXDTM2MTIzMTA5"
      "MDYyM1owFDESMBAGA1UEAwwJMTI3LjAuMC4xMFkwEwYHKoZIzj0CAQYIKoZIzj0D"
      "AQcDQgAEooIBwyiczqPzXKnGME60G4LDW3jtkGuSn+A3h6P8kInrOrfyHLET5yXA"
      "AuRerZiluRcuClGd+4pHPNJMOcXTsqNkMGIwHQYDVR0OBBYEFOwVP/JQXkyuL2tE"
      "o2Vjbc+MYBLTMB8GA1UdIwQYMBaAFOwVP/JQXkyuL2tEo2Vjbc+MYBLTMA8GA1Ud"
      "EwEB/wQFMAMBAf8wDwYDVR0RBAgwBocEfwAAATAKBggqhkjOPQQDAgNJADBGAiEA"
      "3qC/lqR0hHO38ejb+qgAySdraRV6lAq6n0MCvPLItpwCIQCYvksb1v3g90onJihh"
      "JVqwWmLPw7SP35kRUKoiMa90Ew==");
  // The pin covers the whole public key structure, the algorithm's identifier included, and not
  // just the key's bits. Its SHA-256 has 32 bytes, which base64 writes as 44 characters with one
  // "=" at the end.
  EXPECT_EQ(public_key_pin(der), "/kBBfBPWxsjxUyPfKsJaT9irBqXH6i6FB+KgMfdpVJI=");
  // Cut short anywhere, or not a certificate at all: no pin, no crash.
  for (std::size_t size = 0; size < der.size(); size += 7) {
    // Steps of 7 try the empty input and then cuts throughout the certificate, inside headers as
    // well as values; the loop stops before the full size, so the complete certificate is never
    // among them.
    EXPECT_FALSE(public_key_pin(der.substr(0, size))) << size;
  }
  // These bytes are well-formed DER, a 3-byte octet string, but not the sequence a certificate
  // begins with. The literal is split because the a, b and c would otherwise be read as more
  // digits of the \x03 escape.
  EXPECT_FALSE(
      public_key_pin("\x04\x03"
                     "abc"));
}

}  // namespace
}  // namespace quenora::host::chromium
