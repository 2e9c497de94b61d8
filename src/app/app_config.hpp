// The application configuration: everything that makes this shell Quenora,
// compiled in and built once at start-up. Member initializers hold the
// defaults of each setting; build_app_config() sets this build's values.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/window_config.hpp"
#include "support/expected.hpp"
#include "support/json.hpp"
#include "support/url.hpp"

namespace quenora::app {

// Where the application's pages come from: a remote origin, or a local folder
// of assets embedded into the program.
struct FrontendLocation {
  enum class Kind { url, local_assets };
  Kind kind = Kind::url;
  Url url;                 // Kind::url
  std::string asset_path;  // Kind::local_assets
};

// How pages reach the bridge. Brownfield: directly, without an isolation frame.
enum class Pattern { brownfield, isolation };
// The value the page sees for the pattern: {"pattern": "brownfield"}.
Json pattern_json(Pattern pattern);

struct SecurityConfig {
  std::optional<std::string> csp;      // content security policy of application pages
  std::optional<std::string> dev_csp;  // the same during development
  bool freeze_prototype = false;       // freeze Object.prototype in every page
  // Extra headers of application-scheme responses.
  std::map<std::string, std::string> headers;
  // Stops the shell from rewriting the policy of application pages.
  bool keep_page_csp = false;
  // The local-file scheme; this shell serves no files besides the
  // application scheme and the invoke scheme.
  bool asset_protocol_enabled = false;
  Pattern pattern = Pattern::brownfield;
  // Capabilities named here; the one that governs the page is compiled into
  // the permission catalogue instead.
  std::vector<std::string> capabilities;
};

struct AppSwitches {
  bool with_global_api = false;       // inject a page-global API object
  bool tray_icon = false;             // the shell has no tray
  bool private_platform_api = false;  // private features of other systems
  bool desktop_app_id = false;        // per-application desktop ids of other systems
};

// How the Windows installer provides the WebView2 runtime. Start-up only
// acts on fixed_runtime: it points WebView2 at the runtime under `path`,
// relative to the program's folder.
struct WebviewInstallMode {
  enum class Kind {
    download_bootstrapper,
    embed_bootstrapper,
    offline_installer,
    fixed_runtime,
    skip
  };
  Kind kind = Kind::download_bootstrapper;
  bool silent = true;
  std::string path;  // Kind::fixed_runtime
};

struct DiskImagePosition {
  std::int32_t x = 0;
  std::int32_t y = 0;
};

// Packaging values. On Windows only the install mode is read at run time;
// the icons name the installer's sources, the rest serves other platforms.
struct BundleConfig {
  std::vector<std::string> icons;
  WebviewInstallMode webview_install_mode;
  std::string macos_minimum_system_version = "10.13";
  std::string mobile_minimum_system_version = "15.0";
  std::uint32_t android_min_sdk_version = 24;
  std::string package_release = "1";
  std::uint32_t disk_image_window_width = 660;
  std::uint32_t disk_image_window_height = 400;
  DiskImagePosition disk_image_app_position{180, 170};
  DiskImagePosition disk_image_applications_folder_position{480, 170};
  std::optional<std::string> publisher;
  std::optional<std::string> copyright;
  std::optional<std::string> category;
  std::optional<std::string> short_description;
  std::optional<std::string> long_description;
  std::optional<std::string> homepage;
  std::optional<std::string> license;
  std::optional<std::string> certificate_thumbprint;
};

struct AppConfig {
  // Identity.
  std::optional<std::string> product_name;
  std::optional<std::string> version;
  std::string identifier;  // reverse-domain form; names the per-user folders
  std::optional<std::string> main_binary_name;
  std::optional<std::string> schema;

  // Frontend location.
  std::optional<FrontendLocation> frontend;
  std::optional<Url> dev_url;

  std::vector<shell::WindowConfig> windows;
  SecurityConfig security;
  AppSwitches app;
  BundleConfig bundle;
  // Settings handed to each command group when it is initialized, by group name.
  std::map<std::string, Json> group_settings;

  // The frontend location when it is a URL (the base that application paths
  // resolve against), else null.
  const Url* frontend_url() const;
};

// The application identifier: names the per-user folders (the profile, the
// application folders of the path group). Known before the configuration,
// for the one-program-per-profile claim at start-up.
inline constexpr std::string_view kApplicationIdentifier = "py.brevalon.escritorio";

// This build's configuration: product "Quenora", version "1.0.0", identifier
// kApplicationIdentifier, the hosted application's origin from
// QUENORA_FRONTEND_URL, one window "main", the installer icons. Fails only
// when the frontend text does not parse as a URL; start-up treats that as
// fatal.
Expected<AppConfig, std::string> build_app_config();
// The same with another frontend origin text.
Expected<AppConfig, std::string> build_app_config(std::string_view frontend_url);

}  // namespace quenora::app
