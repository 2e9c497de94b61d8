// The context record: the one read-only value that describes the
// application, built once at start-up on its own thread.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "acl/command_authority.hpp"
#include "app/app_config.hpp"
#include "app/package_info.hpp"
#include "host/host.hpp"
#include "shell/app_scheme.hpp"
#include "support/expected.hpp"
#include "support/rgba_image.hpp"

namespace quenora::app {

// Page assets and the content-security-policy hashes that go with them. The
// hosted application is loaded from its own origin, so all three are empty.
struct EmbeddedAssets {
  shell::AssetTable assets;
  std::vector<std::string> global_csp_hashes;
  std::map<std::string, std::vector<std::string>> html_csp_hashes;
};

struct Context {
  AppConfig config;
  PackageInfo package;
  std::optional<RgbaImage> default_window_icon;
  std::unique_ptr<acl::CommandAuthority> authority;
  EmbeddedAssets assets;
};

// Builds the record from the compiled-in values; the program's own icon is
// the only outside input.
Expected<Context, std::string> build_context(host::SystemFacts& system);

// Reads the default window icon at the system's standard icon size (32 x 32
// when the size is unknown). Absent when the program carries no icon.
std::optional<RgbaImage> read_default_window_icon(host::SystemFacts& system);

// The name and stack size of the thread the record is built on.
inline constexpr const char* kContextThreadName = "generated kavra context creation";
inline constexpr std::size_t kContextThreadStack = 8 * 1024 * 1024;

enum class ContextThreadError { ThreadNotCreated, BuildFailed };

// Runs `build` on a thread of the host's named kContextThreadName with an
// 8 MiB stack and waits for it. `build` returning an error, or throwing, is
// BuildFailed.
Expected<Context, ContextThreadError> build_context_on_thread(
    host::Host& host, const std::function<Expected<Context, std::string>()>& build);

}  // namespace quenora::app
