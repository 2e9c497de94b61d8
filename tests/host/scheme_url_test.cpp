// The custom schemes' addresses as pages request them, mapped to the
// schemes' own.
#include "host/scheme_url.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quenora::host {
namespace {

const std::vector<std::string> kSchemes = {"ipc", "kavra"};

// The scheme's name moves from the host to the front and the rest is kept as it stands, so escapes
// such as %3A aren't decoded and a port survives.
TEST(SchemeUrlMapping, MapsHttpAndHttpsLocalhostOfListedSchemes) {
  EXPECT_EQ(map_scheme_url("http://ipc.localhost/plugin%3Aapp%7Cversion", kSchemes),
            "ipc://localhost/plugin%3Aapp%7Cversion");
  EXPECT_EQ(map_scheme_url("https://kavra.localhost/a/b.html?x=1#top", kSchemes),
            "kavra://localhost/a/b.html?x=1#top");
  EXPECT_EQ(map_scheme_url("http://kavra.localhost", kSchemes), "kavra://localhost");
  EXPECT_EQ(map_scheme_url("http://kavra.localhost:8080/x", kSchemes), "kavra://localhost:8080/x");
  // Matching ignores case. The scheme comes out in lower case, while the remaining host keeps its
  // spelling.
  EXPECT_EQ(map_scheme_url("HTTP://IPC.LOCALHOST/x", kSchemes), "ipc://LOCALHOST/x");
}

TEST(SchemeUrlMapping, LeavesEveryOtherAddressAlone) {
  // The host must be exactly a listed scheme followed by localhost; a longer name on either side,
  // an unlisted scheme, or the name in the path gives nullopt.
  for (const char* url :
       {"http://localhost/", "http://ipc.localhost.example.com/", "http://ipcx.localhost/",
        "http://xipc.localhost/", "http://ipc.localhostx/", "http://other.localhost/",
        "ftp://ipc.localhost/", "ipc://localhost/", "http://ipc/",
        "http://127.0.0.1:47811/ipc.localhost/", ""}) {
    EXPECT_EQ(map_scheme_url(url, kSchemes), std::nullopt) << url;
  }
  // With no schemes listed, even a well-formed address maps to nothing.
  EXPECT_EQ(map_scheme_url("http://ipc.localhost/", {}), std::nullopt);
}

}  // namespace
}  // namespace quenora::host
