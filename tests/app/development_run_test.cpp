// A development run: the web developer's own origin in place of the
// compiled-in one, and the developer tools handed to every web view. The
// shipped program passes none of this (tests/e2e checks the built programs).
#include <gtest/gtest.h>

#include "app/development_origin.hpp"
#include "app/shell_harness.hpp"

namespace quenora::app {
namespace {

using testing::ShellHarness;

TEST(DevelopmentOrigin, AcceptsHttpAndHttpsUrlsAndRefusesTheRest) {
  struct Case {
    const char* text;
    const char* serialized;  // nullptr: refused
  };
  const Case cases[] = {
      {"http://127.0.0.1:5173/", "http://127.0.0.1:5173/"},
      {"http://localhost:3000", "http://localhost:3000/"},
      {"HTTPS://Dev.Example:443/app/", "https://dev.example/app/"},
      {"http://[::1]:8080/", "http://[::1]:8080/"},
      {"ftp://127.0.0.1/", nullptr},
      {"file:///srv/app/index.html", nullptr},
      {"kavra://localhost/", nullptr},
      {"javascript:alert(1)", nullptr},
      {"127.0.0.1:5173", nullptr},
      {"localhost:5173", nullptr},
      {"http://[::1", nullptr},
      {"http://", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    auto parsed = parse_development_origin(c.text);
    if (c.serialized) {
      // An ASSERT ends the whole test at the first wrong row, so the message names the row's text.
      // The streamed part is evaluated only on failure, so `error()` is read only when there is
      // one.
      ASSERT_TRUE(parsed) << c.text << ": " << parsed.error();
      EXPECT_EQ(parsed->serialize(), c.serialized);
    } else {
      ASSERT_FALSE(parsed) << c.text;
      // The message quotes what was given.
      EXPECT_NE(parsed.error().find(std::string("`") + c.text + "`"), std::string::npos)
          << parsed.error();
    }
  }
}

TEST(DevelopmentCertificate, ThePemBlockOfAFileForAnHttpsOriginOnly) {
  // A self-signed certificate as openssl writes it, with text around it.
  const std::string block =
      "-----BEGIN CERTIFICATE-----\n"
      "MIIBjzCCATSgAwIBAgIUY2ihCzWlDM7o1wrZe0T6Y98K/LAwCgYIKoZIzj0EAwIw\n"
      "FDESMBAGA1UEAwwJMTI3LjAuMC4xMB4XDTI3MDEwMzA5MDYyM1oXDTM2MTIzMTA5\n"
      "MDYyM1owFDESMBAGA1UEAwwJMTI3LjAuMC4xMFkwEwYHKoZIzj0CAQYIKoZIzj0D\n"
      "AQcDQgAEooIBwyiczqPzXKnGME60G4LDW3jtkGuSn+A3h6P8kInrOrfyHLET5yXA\n"
      "AuRerZiluRcuClGd+4pHPNJMOcXTsqNkMGIwHQYDVR0OBBYEFOwVP/JQXkyuL2tE\n"
      "o2Vjbc+MYBLTMB8GA1UdIwQYMBaAFOwVP/JQXkyuL2tEo2Vjbc+MYBLTMA8GA1Ud\n"
      "EwEB/wQFMAMBAf8wDwYDVR0RBAgwBocEfwAAATAKBggqhkjOPQQDAgNJADBGAiEA\n"
      "3qC/lqR0hHO38ejb+qgAySdraRV6lAq6n0MCvPLItpwCIQCYvksb1v3g90onJihh\n"
      "JVqwWmLPw7SP35kRUKoiMa90Ew==\n"
      "-----END CERTIFICATE-----\n";
  auto https = *Url::parse("https://127.0.0.1:5173/");
  // Text stands on both sides of the block, the first part ending in CRLF, so `pem` equals `block`
  // only if the cut is exact at both marker lines, final newline included.
  auto read = development_certificate("subject=CN = 127.0.0.1\r\n" + block + "trailing", https);
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(read->pem, block);
  EXPECT_EQ(read->host, "127.0.0.1");
  EXPECT_EQ(read->port, std::optional<std::uint16_t>(5173));
  // https's own port is no port of the origin's.
  EXPECT_EQ(development_certificate(block, *Url::parse("https://dev.test:443/"))->port,
            std::nullopt);
  // The size follows from the block: eight lines of 64 base64 characters and one of 28 make 540,
  // which is 135 groups of three bytes, less two for the `==` padding: 403.
  EXPECT_EQ(read->der.size(), 403u);  // 0x30 0x82 0x01 0x8f: 4 + 399 bytes
  EXPECT_EQ(read->der.substr(0, 4), std::string("\x30\x82\x01\x8f", 4));

  struct Refused {
    std::string text;
    const char* origin;
    const char* error;
  };
  // The rows fail at different points: the origin's scheme, no block at all, a character outside
  // base64, and a BEGIN line without its END. `AAAA` is sound base64 but decodes to three zero
  // bytes, so it is refused for its content, not its encoding.
  const Refused refused[] = {
      {block, "http://127.0.0.1:5173/", "https development origin only"},
      {"no certificate here", "https://127.0.0.1/", "no PEM certificate"},
      {"-----BEGIN CERTIFICATE-----\nMIIB*bad\n-----END CERTIFICATE-----\n", "https://h/",
       "not valid base64 DER"},
      {"-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----\n", "https://h/",
       "not valid base64 DER"},
      {"-----BEGIN CERTIFICATE-----\nMIIB", "https://h/", "no PEM certificate"},
  };
  for (const auto& c : refused) {
    auto got = development_certificate(c.text, *Url::parse(c.origin));
    ASSERT_FALSE(got) << c.text;
    EXPECT_NE(got.error().find(c.error), std::string::npos) << got.error();
  }
}

// Pass only an origin that parses: gtest's ASSERT macros cannot be used in a function that returns
// a value, so a failed EXPECT here does not stop `*url` from being read.
StartupOptions development_run(const char* origin) {
  StartupOptions options;
  auto url = parse_development_origin(origin);
  EXPECT_TRUE(url);
  options.development.frontend = *url;
  options.development.tools = host::DeveloperTools::all();
  return options;
}

TEST(DevelopmentRun, ItsOriginIsThePagesAddressAndTheAccessChecksLocalOrigin) {
  ShellHarness shell(development_run("http://127.0.0.1:5173/"));
  EXPECT_EQ(shell.webview().url(), "http://127.0.0.1:5173/");
  EXPECT_EQ(shell.app->context().config.frontend_url()->serialize(), "http://127.0.0.1:5173/");

  // An origin is scheme, host and port only, hence no final slash here, unlike the page's address
  // above.
  shell.page_origin = "http://127.0.0.1:5173";
  auto local = shell.invoke("plugin:app|version");
  ASSERT_TRUE(local);
  EXPECT_EQ(*local->headers.find("Kavra-Response"), "ok");
  EXPECT_EQ(local->body, R"("1.0.0")");

  // The compiled-in origin is just another site for this run.
  shell.page_origin = "https://escritorio.brevalon.py";
  // The same command was answered a moment ago and only the page's origin has changed, so the
  // refusal can come from nothing else.
  auto compiled_in = shell.invoke("plugin:app|version");
  ASSERT_TRUE(compiled_in);
  EXPECT_EQ(compiled_in->body, R"("Command plugin:app|version not allowed by ACL")");
}

TEST(DevelopmentRun, SchemeAnswersCarryItsOriginAsTheWindowOrigin) {
  ShellHarness shell(development_run("https://dev.example:8443/"));
  HttpRequest request;
  request.method = "GET";
  request.url = "kavra://localhost/index.html";
  auto answer = shell.send("kavra", request);
  ASSERT_TRUE(answer);
  ASSERT_NE(answer->headers.find("Access-Control-Allow-Origin"), nullptr);
  // Browsers compare this header with the page's origin character by character, so it must have no
  // final slash and must keep 8443, which is not the default port of https.
  EXPECT_EQ(*answer->headers.find("Access-Control-Allow-Origin"), "https://dev.example:8443");
}

TEST(DevelopmentRun, EveryWebViewGetsTheDeveloperToolsButThePageCannotOpenThem) {
  ShellHarness shell(development_run("http://127.0.0.1:5173/"));
  const auto& tools = shell.webview().options().developer_tools;
  EXPECT_TRUE(tools.inspector && tools.reload_keys && tools.console);

  // The developer tools are the keyboard's, not the page's: the granted
  // command still has no handler.
  shell.page_origin = "http://127.0.0.1:5173";
  auto toggled = shell.invoke("plugin:webview|internal_toggle_devtools");
  ASSERT_TRUE(toggled);
  EXPECT_EQ(*toggled->headers.find("Kavra-Response"), "error");
  // "not found" rather than "not allowed by ACL" is the point: the call passed the access check
  // and then met no handler.
  EXPECT_EQ(toggled->body, R"("Command internal_toggle_devtools not found")");
}

// The counterpart of the runs above: with default startup options, neither the address nor the
// tools may differ from the compiled-in behaviour.
TEST(DevelopmentRun, WithoutOneTheCompiledInOriginAndNoDeveloperTools) {
  ShellHarness shell;
  EXPECT_EQ(shell.webview().url(), QUENORA_FRONTEND_URL);
  EXPECT_FALSE(shell.webview().options().developer_tools.any());
}

TEST(DevelopmentRun, ARefusalSaysOnStandardErrorWhetherTheCommandExists) {
  ShellHarness shell(development_run("http://127.0.0.1:5173/"));
  shell.page_origin = "http://127.0.0.1:5173";
  ::testing::internal::CaptureStderr();
  auto misspelled = shell.invoke("plugin:path|jion");
  // Sent twice on purpose, so that the check for a single note below has a repeat to catch.
  auto again = shell.invoke("plugin:path|jion");
  auto not_granted = shell.invoke("plugin:window|set_title");
  auto granted = shell.invoke("plugin:path|join", R"({"paths":["a"]})");
  // The capture ends before the first ASSERT, because an ASSERT that fails returns at once and
  // would leave standard error captured for the tests that follow.
  const std::string err = ::testing::internal::GetCapturedStderr();
  // The page's answer is the access check's, unchanged.
  ASSERT_TRUE(misspelled && not_granted && granted);
  EXPECT_EQ(misspelled->body, R"("Command plugin:path|jion not allowed by ACL")");
  EXPECT_EQ(not_granted->body, R"("Command plugin:window|set_title not allowed by ACL")");
  EXPECT_EQ(*granted->headers.find("Kavra-Response"), "ok");
  // One note per command, naming the likely cause.
  const std::string misspelled_note =
      "quenora (development build): \"Command plugin:path|jion not allowed by ACL\": no command "
      "plugin:path|jion exists (a misspelled name?)";
  const std::string granted_note =
      "quenora (development build): \"Command plugin:window|set_title not allowed by ACL\": the "
      "command exists, but no grant names it";
  EXPECT_NE(err.find(misspelled_note), std::string::npos) << err;
  // The first and last occurrence coincide only when there is exactly one. The check before it is
  // needed too, since a missing note would give `npos` on both sides and pass.
  EXPECT_EQ(err.find(misspelled_note), err.rfind(misspelled_note)) << err;
  EXPECT_NE(err.find(granted_note), std::string::npos) << err;
  EXPECT_EQ(err.find("plugin:path|join\""), std::string::npos) << err;
}

TEST(DevelopmentRun, TheShippedProgramSaysNothingOfARefusal) {
  ShellHarness shell;
  ::testing::internal::CaptureStderr();
  auto misspelled = shell.invoke("plugin:path|jion");
  const std::string err = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(misspelled);
  EXPECT_EQ(misspelled->body, R"("Command plugin:path|jion not allowed by ACL")");
  // Only the misspelled word is searched for, so a note in any wording that names the command
  // would fail the test.
  EXPECT_EQ(err.find("jion"), std::string::npos) << err;
}

}  // namespace
}  // namespace quenora::app
