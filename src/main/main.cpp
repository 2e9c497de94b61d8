// Quenora's entry point: builds the platform host and runs the shell on it.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_config.hpp"
#include "app/default_icon.hpp"
#include "app/startup.hpp"
#if QUENORA_DEVELOPMENT
#include "app/development_origin.hpp"
#endif

#if defined(QUENORA_HOST_CHROMIUM)
#include "platform/chromium/certificate_key.hpp"
#include "platform/chromium/chromium_host.hpp"
#include "platform/chromium/chromium_profile.hpp"
#elif defined(QUENORA_HOST_GTK)
#include "platform/gtk/gtk_host.hpp"
#include "platform/gtk/gtk_instance.hpp"
#elif defined(QUENORA_HOST_WIN32)
#if QUENORA_DEVELOPMENT
#include "platform/win32/development/webview2_certificate.hpp"
#endif
#include "platform/win32/webview2_runtime.hpp"
#include "platform/win32/win32_host.hpp"
#include "platform/win32/win32_single_instance.hpp"
#else
#include "platform/headless/headless_host.hpp"
#endif

namespace {

[[noreturn, maybe_unused]] void fail_start(const std::string& message) {
  std::fputs(("no se pudo iniciar Quenora: " + message + "\n").c_str(), stderr);
  std::fflush(stderr);
  std::_Exit(101);
}

// What this build of the program changes for its run. The shipped program
// is built without QUENORA_DEVELOPMENT: it reads nothing and changes nothing.
quenora::app::StartupOptions startup_options() {
  quenora::app::StartupOptions options;
#if QUENORA_DEVELOPMENT
  // A development build: the engine's developer tools, the reload keys and
  // the page's console on standard error, and the web developer's own server
  // in place of the compiled-in origin when QUENORA_DEV_URL names one.
  options.development.tools = quenora::host::DeveloperTools::all();
  options.development.fallback_notice = [](std::string_view url, bool earlier) {
    const std::string line =
        "quenora (development build): " + std::string(url) +
        " now sends its calls over the message channel: " +
        (earlier ? "a POST to http://ipc.localhost/ that the shell had received failed in the page "
                   "(a reload or navigation while calls were in flight, or a reply the page "
                   "could not read)"
                 : "its POSTs to http://ipc.localhost/ never reached the shell (most likely the "
                   "page's Content-Security-Policy: connect-src needs http://ipc.localhost)") +
        "\n";
    std::fputs(line.c_str(), stderr);
  };
  // Set but empty is a mistake like any other text that is no URL: refused,
  // never quietly the compiled-in origin.
  if (const char* text = std::getenv("QUENORA_DEV_URL")) {
    auto origin = quenora::app::parse_development_origin(text);
    if (!origin) fail_start("QUENORA_DEV_URL: " + origin.error());
    options.development.frontend = std::move(*origin);
    std::fprintf(stderr, "quenora (development build): frontend %s\n",
                 options.development.frontend->serialize().c_str());
  }
  // The web developer's own server's certificate (a self-signed one, say),
  // trusted for the development origin's host and no other.
  if (const char* path = std::getenv("QUENORA_DEV_CERT")) {
    const std::string name = path;
    if (!options.development.frontend) {
      fail_start("QUENORA_DEV_CERT: set QUENORA_DEV_URL to the https origin it is for");
    }
    std::ifstream file(name, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (name.empty() || !file) fail_start("QUENORA_DEV_CERT: cannot read `" + name + "`");
    auto certificate = quenora::app::development_certificate(text, *options.development.frontend);
    if (!certificate) fail_start("QUENORA_DEV_CERT: `" + name + "`: " + certificate.error());
    std::fprintf(stderr, "quenora (development build): trusting %s for %s\n", name.c_str(),
                 certificate->host.c_str());
    options.development.tools.certificate = std::move(*certificate);
  }
#endif
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  // Decided before any window exists, once for the whole run.
  const quenora::app::StartupOptions options = startup_options();
#if defined(QUENORA_HOST_CHROMIUM)
  // One program per profile, as on GTK: a second start brings the running
  // program's window to the front and ends.
  auto profile = quenora::host::chromium::claim_application_profile();
  if (!profile) fail_start(profile.error());
  if (profile->handed_over) {
    std::fflush(stderr);
    std::_Exit(0);
  }
  auto host = std::make_unique<quenora::host::chromium::ChromiumHost>(
      std::vector<std::string>(argv, argv + argc), quenora::app::embedded_window_icon(),
      profile->folder);
  host->hold_profile(std::move(profile->lock));
#if QUENORA_DEVELOPMENT
  // The browser takes the certificate when it starts, before any web view:
  // its public key's hash on the browser's allow-list, which the browser
  // honours with a profile folder of the host's own (it always has one).
  if (const auto& certificate = options.development.tools.certificate) {
    auto pin = quenora::host::chromium::public_key_pin(certificate->der);
    if (!pin) fail_start("QUENORA_DEV_CERT: the certificate holds no public key Chromium can take");
    host->add_browser_switch("--ignore-certificate-errors-spki-list=" + *pin);
  }
#endif
#elif defined(QUENORA_HOST_GTK)
  // One program per profile: a second start brings the running program's
  // window to the front and ends. Claimed before GTK starts, which takes
  // the desktop's startup id from the environment.
  auto profile = quenora::host::gtk::claim_application_profile(
      std::string(quenora::app::kApplicationIdentifier));
  if (!profile) fail_start(profile.error());
  if (profile->handed_over) {
    std::fflush(stderr);
    std::_Exit(0);
  }
  // Without an icon resource in the program file, the host shows the icon
  // built into the program.
  std::unique_ptr<quenora::host::Host> host =
      quenora::host::gtk::make_gtk_host(argc, argv, quenora::app::embedded_window_icon());
  if (!host) {
    // Creating the window shell failed: there is no display to show it on.
    fail_start("cannot open display");
  }
#elif defined(QUENORA_HOST_WIN32)
  (void)argc;
  (void)argv;
  // The host reads the command line itself, in UTF-16.
  auto host = std::make_unique<quenora::host::win32::Win32Host>();
#if QUENORA_DEVELOPMENT
  // The certificate's check is the development build's alone: WebView2's
  // event for a server certificate it could not verify.
  host->set_certificate_trust(&quenora::host::win32::webview2::trust_development_certificate);
#endif
  // One program per profile: a second start hands over to the running one.
  if (!quenora::host::win32::claim_profile(quenora::host::win32::webview2::main_profile_folder())) {
    std::_Exit(0);
  }
#else
  std::fputs("quenora: running on the headless host (no window is shown)\n", stderr);
  auto host = std::make_unique<quenora::host::headless::HeadlessHost>();
  host->set_arguments(std::vector<std::string>(argv, argv + argc));
  host->set_program_icon(quenora::app::embedded_window_icon());
#endif
  int code = quenora::app::run_quenora(*host, options);
#if defined(QUENORA_HOST_GTK)
  // The profile is released with its socket removed.
  profile->hold.reset();
#endif
  // Nothing runs after the loop: the process ends with its code at once.
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(code);
}
