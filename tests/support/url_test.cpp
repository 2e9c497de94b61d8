#include "support/url.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

namespace quenora {
namespace {

struct Case {
  std::string input;
  std::string base;                 // empty: parsed as an absolute URL
  std::optional<std::string> href;  // nullopt: must fail
};

void expect_cases(const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE("input \"" + c.input + "\" base \"" + c.base + "\"");
    Expected<Url, std::string> url = Unexpected(std::string("unset"));
    if (c.base.empty()) {
      url = Url::parse(c.input);
    } else {
      const auto base = Url::parse(c.base);
      ASSERT_TRUE(base.has_value());
      url = base->join(c.input);
    }
    if (!c.href) {
      EXPECT_FALSE(url.has_value()) << url->serialize();
      continue;
    }
    ASSERT_TRUE(url.has_value()) << url.error();
    EXPECT_EQ(url->serialize(), *c.href);
    // A serialized URL parses back to itself.
    const auto again = Url::parse(url->serialize());
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->serialize(), *c.href);
  }
}

const std::string kExample = "http://example.org/foo/bar";

// Cases from the URL Standard's shared test data.
TEST(UrlParse, SchemesHostsAndPorts) {
  expect_cases({
      {"HTTPS://Example.COM", "", "https://example.com/"},
      {"http://example\t.\norg", kExample, "http://example.org/"},
      {"http://user:pass@foo:21/bar;par?b#c", kExample, "http://user:pass@foo:21/bar;par?b#c"},
      {"https://test:@test", "", "https://test@test/"},
      {"https://:@test", "", "https://test/"},
      {"non-special://test:@test/x", "", "non-special://test@test/x"},
      {"http://f:/c", kExample, "http://f/c"},
      {"http://f:00000000000000/c", kExample, "http://f:0/c"},
      {"http://f:00000000000000000000080/c", kExample, "http://f/c"},
      {"http://f:\n/c", kExample, "http://f/c"},
      {"http://f:b/c", kExample, std::nullopt},
      {"http://f: /c", kExample, std::nullopt},
      {"http://f:fifty-two/c", kExample, std::nullopt},
      {"http://f:999999/c", kExample, std::nullopt},
      {"http://f:65536/c", "", std::nullopt},
      {"http://f:65535/c", "", "http://f:65535/c"},
      {"non-special://f:999999/c", kExample, std::nullopt},
      {"http://f: 21 / b ? d # e ", kExample, std::nullopt},
      {"http://foo:80/", "", "http://foo/"},
      {"http://foo:81/", "", "http://foo:81/"},
      {"httpa://foo:80/", "", "httpa://foo:80/"},
      {"http://foo:-80/", "", std::nullopt},
      {"https://foo:443/", "", "https://foo/"},
      {"https://foo:80/", "", "https://foo:80/"},
      {"ftp://foo:21/", "", "ftp://foo/"},
      {"ftp://foo:80/", "", "ftp://foo:80/"},
      {"gopher://foo:70/", "", "gopher://foo:70/"},
      {"ws://foo:80/", "", "ws://foo/"},
      {"wss://foo:443/", "", "wss://foo/"},
      {"http://a:b@c:29/d", "", "http://a:b@c:29/d"},
      {"http::@c:29", kExample, "http://example.org/foo/:@c:29"},
      {"http://&a:foo(b]c@d:2/", "", "http://&a:foo(b%5Dc@d:2/"},
      {"http://::@c@d:2", "", "http://:%3A%40c@d:2/"},
      {"http://foo.com:b@d/", "", "http://foo.com:b@d/"},
      {"http://%25DOMAIN:foobar@foodomain.com/", "", "http://%25DOMAIN:foobar@foodomain.com/"},
      {"http://www.@pple.com", "", "http://www.@pple.com/"},
      {"http:a:@www.example.com", "", "http://a@www.example.com/"},
      {"http://:@www.example.com", "", "http://www.example.com/"},
      {"http://user:pass@/", "", std::nullopt},
      {"http://user@/www.example.com", "", std::nullopt},
      {"http:@/www.example.com", "", std::nullopt},
      {"http://@/www.example.com", "", std::nullopt},
      {"http:@:www.example.com", "", std::nullopt},
      {"http://@:www.example.com", "", std::nullopt},
      {"http:/:@/www.example.com", "", std::nullopt},
      {"http://", "", std::nullopt},
      {"http:///", "", std::nullopt},
      {"http://GOO goo.com", "", std::nullopt},
      {"https://x x:12", "", std::nullopt},
      {"http://192.168.0.1 hello", "", std::nullopt},
      {"http://a<b", "", std::nullopt},
      {"http://a>b", "", std::nullopt},
      {"http://a^b", "", std::nullopt},
      {"http://ho%00st/", "", std::nullopt},
      {"http://ho%20st/", "", std::nullopt},
      {"http://ho%3Cst/", "", std::nullopt},
      {"http://ho%25st/", "", std::nullopt},
      {"http://[www.google.com]/", "", std::nullopt},
      {"http://!\"$&'()*+,-.;=_`{}~/", "", "http://!\"$&'()*+,-.;=_`{}~/"},
      {"sc://\x1F!\"$&'()*+,-.;=_`{}~/", "", "sc://%1F!\"$&'()*+,-.;=_`{}~/"},
      {"sc://\xC3\xB1", "", "sc://%C3%B1"},
      {"sc://\xC3\xB1?x", "", "sc://%C3%B1?x"},
      {"sc://:12/", "", std::nullopt},
      {"sc://[/", "", std::nullopt},
      {"sc://\\/", "", std::nullopt},
      {"sc://]/", "", std::nullopt},
      {"sc:// /", "", std::nullopt},
      {"sc://a b/", "", std::nullopt},
      {"sc://a<b", "", std::nullopt},
      {"sc://a^b", "", std::nullopt},
      {"sc://a|b", "", std::nullopt},
      {std::string("sc://a\0b/", 9), "", std::nullopt},
      {"foo://ho\tst/", "", "foo://host/"},
      {"foo://", "", "foo://"},
      {"kavra://localhost/x", "", "kavra://localhost/x"},
      {"https://escritorio.brevalon.py/", "", "https://escritorio.brevalon.py/"},
  });
}

TEST(UrlParse, IpAddresses) {
  expect_cases({
      {"http://192.0x00A80001", "", "http://192.168.0.1/"},
      {"http://0Xc0.0250.01", "", "http://192.168.0.1/"},
      {"http://%30%78%63%30%2e%30%32%35%30.01", "", "http://192.168.0.1/"},
      {"http://%30%78%63%30%2e%30%32%35%30.01%2e", "", "http://192.168.0.1/"},
      {"http://%3g%78%63%30%2e%30%32%35%30%2E.01", "", std::nullopt},
      {"http://192.168.0.257", "", std::nullopt},
      {"http://4294967295", "", "http://255.255.255.255/"},
      {"http://4294967296", "", std::nullopt},
      {"http://0x100000000", "", std::nullopt},
      {"http://256", "", "http://0.0.1.0/"},
      {"http://1.2.3.4.", "", "http://1.2.3.4/"},
      {"http://1.2.3.4.5", "", std::nullopt},
      {"http://1.2.3.09", "", std::nullopt},
      {"http://foo.09", "", std::nullopt},
      {"http://foo.0x", "", std::nullopt},
      {"http://0x.0x.0", "", "http://0.0.0.0/"},
      {"http://256.0.0.1", "", std::nullopt},
      {"http://10.0.0.256", "", std::nullopt},
      {"http://foo.1.2.3.4", "", std::nullopt},
      {"http://1.2.3.foo", "", "http://1.2.3.foo/"},
      {"http://[2001::1]", "", "http://[2001::1]/"},
      {"http://[2001::1]:80", "", "http://[2001::1]/"},
      {"http://[::127.0.0.1]", "", "http://[::7f00:1]/"},
      {"http://[0:0:0:0:0:0:13.1.68.3]", "", "http://[::d01:4403]/"},
      {"http://[1:0::]", "", "http://[1::]/"},
      {"http://[0:0:0:0:0:0:0:0]", "", "http://[::]/"},
      {"http://[2001:DB8:0:0:1:0:0:1]", "", "http://[2001:db8::1:0:0:1]/"},
      {"http://[1:0:0:2::3:0]", "", "http://[1::2:0:0:3:0]/"},
      {"http://[1:2:3:4:5:6:7:8]", "", "http://[1:2:3:4:5:6:7:8]/"},
      {"sc://[::1]/x", "", "sc://[::1]/x"},
      {"http://[1::2]:3:4", "", std::nullopt},
      {"http://2001::1", "", std::nullopt},
      {"http://2001::1]", "", std::nullopt},
      {"http://2001::1]:80", "", std::nullopt},
      {"http://[::1.2.3.]", "", std::nullopt},
      {"http://[::1.2.]", "", std::nullopt},
      {"http://[::1.]", "", std::nullopt},
      {"http://[::1.2.3.4x]", "", std::nullopt},
      {"http://[::1.2.3.04]", "", std::nullopt},
      {"http://[0:1:2:3:4:5:6:7:8]", "", std::nullopt},
      {"https://[0::0::0]", "", std::nullopt},
      {"https://[0:.0]", "", std::nullopt},
      {"https://[0:0:]", "", std::nullopt},
      {"https://[0:1:2:3:4:5:6:7.0.0.0.1]", "", std::nullopt},
      {"https://[0:1.00.0.0.0]", "", std::nullopt},
      {"https://[0:1.290.0.0.0]", "", std::nullopt},
      {"https://[0:1.23.23]", "", std::nullopt},
      {"http://[12345::1]", "", std::nullopt},
      {"http://[", "", std::nullopt},
      {"http://[]", "", std::nullopt},
  });
}

TEST(UrlParse, PathsQueriesAndFragments) {
  expect_cases({
      {"http://f:21/ b ? d # e ", kExample, "http://f:21/%20b%20?%20d%20#%20e"},
      {"lolscheme:x x#x x", "", "lolscheme:x x#x%20x"},
      {"http://example.com/././foo", "", "http://example.com/foo"},
      {"http://example.com/./.foo", "", "http://example.com/.foo"},
      {"http://example.com/foo/.", "", "http://example.com/foo/"},
      {"http://example.com/foo/./", "", "http://example.com/foo/"},
      {"http://example.com/foo/bar/..", "", "http://example.com/foo/"},
      {"http://example.com/foo/bar/../", "", "http://example.com/foo/"},
      {"http://example.com/foo/..bar", "", "http://example.com/foo/..bar"},
      {"http://example.com/foo/bar/../ton/../../a", "", "http://example.com/a"},
      {"http://example.com/foo/../../..", "", "http://example.com/"},
      {"http://example.com/foo/../../../ton", "", "http://example.com/ton"},
      {"http://example.com/foo/%2e", "", "http://example.com/foo/"},
      {"http://example.com/foo/%2e%2", "", "http://example.com/foo/%2e%2"},
      {"http://example.com/foo/%2e./%2e%2e/.%2e/%2e.bar", "", "http://example.com/%2e.bar"},
      {"http://example.com/foo/%2E%2E/x", "", "http://example.com/x"},
      {"http://example.com////../..", "", "http://example.com//"},
      {"http://example.com/foo/bar//../..", "", "http://example.com/foo/"},
      {"http://example.com/foo/bar//..", "", "http://example.com/foo/bar/"},
      {"http://example.com/%20foo", "", "http://example.com/%20foo"},
      {"http://example.com/foo%", "", "http://example.com/foo%"},
      {"http://example.com/foo%2zbar", "", "http://example.com/foo%2zbar"},
      {"http://example.com/foo%2\xC3\x82\xC2\xA9zbar", "",
       "http://example.com/foo%2%C3%82%C2%A9zbar"},
      {"http://example.com/foo%41%7a", "", "http://example.com/foo%41%7a"},
      {"http://example.com/foo\t\xC2\x91%91", "", "http://example.com/foo%C2%91%91"},
      {"http://example.com/foo%00%51", "", "http://example.com/foo%00%51"},
      {"http://example.com/(%28:%3A%29)", "", "http://example.com/(%28:%3A%29)"},
      {"http://example.com/%3A%3a%3C%3c", "", "http://example.com/%3A%3a%3C%3c"},
      {"http://example.com/foo\tbar", "", "http://example.com/foobar"},
      {"http://example.com\\\\foo\\\\bar", "", "http://example.com//foo//bar"},
      {"http://example.com/%7Ffp3>*<A0", "", "http://example.com/%7Ffp3%3E*%3CA0"},
      {"http://example.com/a\"b`c{d}e", "", "http://example.com/a%22b%60c%7Bd%7De"},
      {"http://www/foo%2Ehtml", "", "http://www/foo%2Ehtml"},
      {"http://foo/path;a??e#f#g", "", "http://foo/path;a??e#f#g"},
      {"http://foo/abcd?efgh?ijkl", "", "http://foo/abcd?efgh?ijkl"},
      {"http://foo/abcd#foo?bar", "", "http://foo/abcd#foo?bar"},
      {"http://www.google.com/foo?bar=baz#", "", "http://www.google.com/foo?bar=baz#"},
      {"http://www.google.com/foo?bar=baz# \xC2\xBB", "",
       "http://www.google.com/foo?bar=baz#%20%C2%BB"},
      {"data:test# \xC2\xBB", "", "data:test#%20%C2%BB"},
      {"http://host/?'", "", "http://host/?%27"},
      {"notspecial://host/?'", "", "notspecial://host/?'"},
      {"http://host/?a<b>\"c\"", "", "http://host/?a%3Cb%3E%22c%22"},
      {"http://host/#a<b>`c`", "", "http://host/#a%3Cb%3E%60c%60"},
      {"http:\\\\www.google.com\\foo", "", "http://www.google.com/foo"},
      {"http://foo.com/\\@", "", "http://foo.com//@"},
      {"http:\\\\foo.com\\", "", "http://foo.com/"},
      {"http:\\\\a\\b:c\\d@foo.com\\", "", "http://a/b:c/d@foo.com/"},
      {"sc:\\../", "", "sc:\\../"},
      {"sc::a@example.net", "", "sc::a@example.net"},
      {"foo:/", "", "foo:/"},
      {"foo:/bar.com/", "", "foo:/bar.com/"},
      {"foo://///////", "", "foo://///////"},
      {"foo://///////bar.com/", "", "foo://///////bar.com/"},
      {"foo:////://///", "", "foo:////://///"},
      {"c:/foo", "", "c:/foo"},
      {"web+demo:/.//not-a-host/", "", "web+demo:/.//not-a-host/"},
      {"web+demo:/path/..//not-a-host/", "", "web+demo:/.//not-a-host/"},
      {"data:text/html,test#test", "", "data:text/html,test#test"},
      {"data:text/plain,x", "", "data:text/plain,x"},
      {"tel:1234567890", "", "tel:1234567890"},
      {"mailto:", "", "mailto:"},
      {"javascript:/example.com/", "", "javascript:/example.com/"},
      {"about:blank", "", "about:blank"},
      {"sc:\x01\x7F\xC3\xA9 x", "", "sc:%01%7F%C3%A9 x"},
  });
}

TEST(UrlParse, FileUrls) {
  const std::string base = "file:///tmp/mock/path";
  expect_cases({
      {"file:c:\\foo\\bar.html", base, "file:///c:/foo/bar.html"},
      {"  File:c|////foo\\bar.html", base, "file:///c:////foo/bar.html"},
      {"C|/foo/bar", base, "file:///C:/foo/bar"},
      {"/C|\\foo\\bar", base, "file:///C:/foo/bar"},
      {"//C|/foo/bar", base, "file:///C:/foo/bar"},
      {"//server/file", base, "file://server/file"},
      {"\\\\server\\file", base, "file://server/file"},
      {"/\\server/file", base, "file://server/file"},
      {"file:///foo/bar.txt", base, "file:///foo/bar.txt"},
      {"//", base, "file:///"},
      {"///", base, "file:///"},
      {"///test", base, "file:///test"},
      {"file://test", base, "file://test/"},
      {"file://localhost", base, "file:///"},
      {"file://localhost/", base, "file:///"},
      {"file://localhost/test", base, "file:///test"},
      {"file://LOCALHOST/test", base, "file:///test"},
      {"test", base, "file:///tmp/mock/test"},
      {"file:test", base, "file:///tmp/mock/test"},
      {"file:/example.com/", "", "file:///example.com/"},
      {"file:///C:/a/../../..", "", "file:///C:/"},
      {"file://host:1/x", "", std::nullopt},
  });
}

TEST(UrlJoin, ResolvesReferencesAgainstAnExampleBase) {
  expect_cases({
      {"http:foo.com", kExample, "http://example.org/foo/foo.com"},
      {"\t   :foo.com   \n", kExample, "http://example.org/foo/:foo.com"},
      {" foo.com  ", kExample, "http://example.org/foo/foo.com"},
      {"a:\t foo.com", kExample, "a: foo.com"},
      {"", kExample, "http://example.org/foo/bar"},
      {"  \t", kExample, "http://example.org/foo/bar"},
      {":foo.com/", kExample, "http://example.org/foo/:foo.com/"},
      {":", kExample, "http://example.org/foo/:"},
      {":a", kExample, "http://example.org/foo/:a"},
      {":/", kExample, "http://example.org/foo/:/"},
      {"#", kExample, "http://example.org/foo/bar#"},
      {"#/", kExample, "http://example.org/foo/bar#/"},
      {"#\\", kExample, "http://example.org/foo/bar#\\"},
      {"#;?", kExample, "http://example.org/foo/bar#;?"},
      {"#\xCE\xB2", kExample, "http://example.org/foo/bar#%CE%B2"},
      {"?", kExample, "http://example.org/foo/bar?"},
      {"/", kExample, "http://example.org/"},
      {":23", kExample, "http://example.org/foo/:23"},
      {"/:23", kExample, "http://example.org/:23"},
      {"\\x", kExample, "http://example.org/x"},
      {"\\\\x\\hello", kExample, "http://x/hello"},
      {"::", kExample, "http://example.org/foo/::"},
      {"::23", kExample, "http://example.org/foo/::23"},
      {"//foo/bar", kExample, "http://foo/bar"},
      {"[61:24:74]:98", kExample, "http://example.org/foo/[61:24:74]:98"},
      {"http:[61:27]/:foo", kExample, "http://example.org/foo/[61:27]/:foo"},
      {"http:/example.com/", kExample, "http://example.org/example.com/"},
      {"ftp:/example.com/", kExample, "ftp://example.com/"},
      {"https:/example.com/", kExample, "https://example.com/"},
      {"madeupscheme:/example.com/", kExample, "madeupscheme:/example.com/"},
      {"ftps:/example.com/", kExample, "ftps:/example.com/"},
      {"ws:/example.com/", kExample, "ws://example.com/"},
      {"data:/example.com/", kExample, "data:/example.com/"},
      {"http:example.com/", kExample, "http://example.org/foo/example.com/"},
      {"ftp:example.com/", kExample, "ftp://example.com/"},
      {"madeupscheme:example.com/", kExample, "madeupscheme:example.com/"},
      {"/a/b/c", kExample, "http://example.org/a/b/c"},
      {"/a/ /c", kExample, "http://example.org/a/%20/c"},
      {"/a%2fc", kExample, "http://example.org/a%2fc"},
      {"/a/%2f/c", kExample, "http://example.org/a/%2f/c"},
      {"http:a:b@/www.example.com", "about:blank", std::nullopt},
      {"http::@/www.example.com", "about:blank", std::nullopt},
      {"http:a:b@/www.example.com", kExample, "http://example.org/foo/a:b@/www.example.com"},
      {"x", "sc://\xC3\xB1", "sc://%C3%B1/x"},
      {".", "http://www.example.com/test", "http://www.example.com/"},
      {"..", "http://www.example.com/test", "http://www.example.com/"},
      {"../aaa/test.txt", "http://www.example.com/test", "http://www.example.com/aaa/test.txt"},
      {"../../test.txt", "http://www.example.com/test", "http://www.example.com/test.txt"},
      {"index.html", "https://escritorio.brevalon.py/",
       "https://escritorio.brevalon.py/index.html"},
      {"//other.example:8443/x?y", "https://a.example/p?q#f", "https://other.example:8443/x?y"},
      {"x", "kavra://localhost", "kavra://localhost/x"},
      {"../x", "kavra://localhost/a/b", "kavra://localhost/x"},
      {"#frag", "data:text/plain,x", "data:text/plain,x#frag"},
      {"#frag", "mailto:a@b?subject=hi#old", "mailto:a@b?subject=hi#frag"},
      {"x", "data:text/plain,x", std::nullopt},
      {"?q", "mailto:a@b", std::nullopt},
  });
}

// RFC 3986 section 5.4, normal and abnormal examples. The URL Standard differs
// from the RFC only in giving "//g" a path of "/" and in reading "http:g"
// against an http base as a relative reference.
TEST(UrlJoin, ResolvesTheRfc3986Examples) {
  const std::string b = "http://a/b/c/d;p?q";
  expect_cases({
      {"g:h", b, "g:h"},
      {"g", b, "http://a/b/c/g"},
      {"./g", b, "http://a/b/c/g"},
      {"g/", b, "http://a/b/c/g/"},
      {"/g", b, "http://a/g"},
      {"//g", b, "http://g/"},
      {"?y", b, "http://a/b/c/d;p?y"},
      {"g?y", b, "http://a/b/c/g?y"},
      {"#s", b, "http://a/b/c/d;p?q#s"},
      {"g#s", b, "http://a/b/c/g#s"},
      {"g?y#s", b, "http://a/b/c/g?y#s"},
      {";x", b, "http://a/b/c/;x"},
      {"g;x", b, "http://a/b/c/g;x"},
      {"g;x?y#s", b, "http://a/b/c/g;x?y#s"},
      {"", b, "http://a/b/c/d;p?q"},
      {".", b, "http://a/b/c/"},
      {"./", b, "http://a/b/c/"},
      {"..", b, "http://a/b/"},
      {"../", b, "http://a/b/"},
      {"../g", b, "http://a/b/g"},
      {"../..", b, "http://a/"},
      {"../../", b, "http://a/"},
      {"../../g", b, "http://a/g"},
      {"../../../g", b, "http://a/g"},
      {"../../../../g", b, "http://a/g"},
      {"/./g", b, "http://a/g"},
      {"/../g", b, "http://a/g"},
      {"g.", b, "http://a/b/c/g."},
      {".g", b, "http://a/b/c/.g"},
      {"g..", b, "http://a/b/c/g.."},
      {"..g", b, "http://a/b/c/..g"},
      {"./../g", b, "http://a/b/g"},
      {"./g/.", b, "http://a/b/c/g/"},
      {"g/./h", b, "http://a/b/c/g/h"},
      {"g/../h", b, "http://a/b/c/h"},
      {"g;x=1/./y", b, "http://a/b/c/g;x=1/y"},
      {"g;x=1/../y", b, "http://a/b/c/y"},
      {"g?y/./x", b, "http://a/b/c/g?y/./x"},
      {"g?y/../x", b, "http://a/b/c/g?y/../x"},
      {"g#s/./x", b, "http://a/b/c/g#s/./x"},
      {"g#s/../x", b, "http://a/b/c/g#s/../x"},
      {"http:g", b, "http://a/b/c/g"},
  });
}

TEST(UrlParse, RejectsInputWithoutAScheme) {
  for (const std::string text :
       {"", "   ", "example.com", "/path", "//host/", "1http://x/", ":foo", "#x", "?q", "\xFF"}) {
    EXPECT_FALSE(Url::parse(text).has_value()) << text;
  }
}

TEST(UrlParse, ExposesComponents) {
  const auto url = Url::parse("HTTPS://User:Pw@Example.COM:8443/a/./b/../c?x=1#top");
  ASSERT_TRUE(url.has_value());
  EXPECT_EQ(url->scheme(), "https");
  EXPECT_EQ(url->username(), "User");
  EXPECT_EQ(url->password(), "Pw");
  EXPECT_EQ(url->host(), "example.com");
  EXPECT_EQ(url->port(), 8443);
  EXPECT_EQ(url->port_or_known_default(), 8443);
  EXPECT_EQ(url->path(), "/a/c");
  EXPECT_EQ(url->query(), "x=1");
  EXPECT_EQ(url->fragment(), "top");
  EXPECT_TRUE(url->is_special());
  EXPECT_FALSE(url->has_opaque_path());

  const auto plain = Url::parse("https://example.com:443");
  ASSERT_TRUE(plain.has_value());
  EXPECT_EQ(plain->port(), std::nullopt);
  EXPECT_EQ(plain->port_or_known_default(), 443);
  EXPECT_EQ(plain->path(), "/");
  EXPECT_EQ(plain->query(), std::nullopt);
  EXPECT_EQ(plain->fragment(), std::nullopt);
  EXPECT_EQ(*plain, Url::parse("HTTPS://EXAMPLE.com/").value());

  const auto custom = Url::parse("kavra://localhost");
  ASSERT_TRUE(custom.has_value());
  EXPECT_EQ(custom->host(), "localhost");
  EXPECT_EQ(custom->path(), "");
  EXPECT_EQ(custom->port_or_known_default(), std::nullopt);
  EXPECT_FALSE(custom->is_special());

  const auto data = Url::parse("data:text/plain,hi?there#x");
  ASSERT_TRUE(data.has_value());
  EXPECT_TRUE(data->has_opaque_path());
  EXPECT_EQ(data->host(), std::nullopt);
  EXPECT_EQ(data->path(), "text/plain,hi");
  EXPECT_EQ(data->query(), "there");

  const auto file = Url::parse("file:///C:/x");
  ASSERT_TRUE(file.has_value());
  EXPECT_EQ(file->host(), "");
  EXPECT_EQ(file->port_or_known_default(), std::nullopt);
  EXPECT_EQ(Url::parse("ftp://h")->port_or_known_default(), 21);
  EXPECT_EQ(Url::parse("ws://h")->port_or_known_default(), 80);
  EXPECT_EQ(Url::parse("wss://h")->port_or_known_default(), 443);
}

TEST(UrlParse, ArbitraryBytesGiveAValueOrAnErrorAndValuesAreStable) {
  static const char kChars[] = "aZ09:/\\?#@[]%.2eEx-+ \t\n<>^|'\"`{}\0\x01\x7F\x80\xC3\xFF";
  const std::string alphabet(kChars, sizeof kChars - 1);
  const std::vector<std::string> prefixes = {
      "", "http://", "https://h/", "file:", "sc://", "sc:", "http://[", "http://a:"};
  std::mt19937 random(20240611);
  const auto base = Url::parse("http://user:pw@example.org:8080/a/b?q#f");
  ASSERT_TRUE(base.has_value());
  for (int i = 0; i < 20000; ++i) {
    std::string text = prefixes[random() % prefixes.size()];
    const std::size_t length = random() % 24;
    for (std::size_t k = 0; k < length; ++k) text.push_back(alphabet[random() % alphabet.size()]);
    for (const auto& url : {Url::parse(text), base->join(text)}) {
      if (!url) continue;
      const std::string href = url->serialize();
      const auto again = Url::parse(href);
      ASSERT_TRUE(again.has_value()) << text << " -> " << href;
      ASSERT_EQ(again->serialize(), href) << text;
    }
  }
}

}  // namespace
}  // namespace quenora
