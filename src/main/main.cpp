// Quenora's entry point: builds the platform host and runs the shell on it.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/startup.hpp"

#if defined(QUENORA_HOST_CHROMIUM)
#include "host/platform/chromium/chromium_host.hpp"
#elif defined(QUENORA_HOST_GTK)
#include "host/platform/gtk/gtk_host.hpp"
#elif defined(QUENORA_HOST_WIN32)
#include "host/platform/win32/win32_host.hpp"
#else
#include "host/platform/headless/headless_host.hpp"
#endif

#if defined(_WIN32)
#include <windows.h>

#include "support/utf16.hpp"
#endif

int main(int argc, char** argv) {
#if defined(QUENORA_HOST_CHROMIUM)
  std::vector<std::string> args(argv, argv + argc);
  auto host = std::make_unique<quenora::host::chromium::ChromiumHost>(std::move(args));
#elif defined(QUENORA_HOST_GTK)
  std::unique_ptr<quenora::host::Host> host = quenora::host::gtk::make_gtk_host(argc, argv);
  if (!host) {
    // Creating the window shell failed: there is no display to show it on.
    std::fputs("no se pudo iniciar Quenora: cannot open display\n", stderr);
    std::fflush(stderr);
    std::_Exit(101);
  }
#elif defined(QUENORA_HOST_WIN32)
  (void)argc;
  (void)argv;
  // The host reads the command line itself, in UTF-16.
  auto host = std::make_unique<quenora::host::win32::Win32Host>();
#else
  (void)argc;
  (void)argv;
  std::fputs("quenora: running on the headless host (no window is shown)\n", stderr);
  auto host = std::make_unique<quenora::host::headless::HeadlessHost>();
#if defined(_WIN32)
  // The command line as the system keeps it, in UTF-16: argv went through the
  // ANSI code page and has lost whatever that cannot spell.
  host->set_command_line(quenora::utf8_from_wide(GetCommandLineW()));
#endif
#endif
  int code = quenora::app::run_quenora(*host);
  // Nothing runs after the loop: the process ends with its code at once.
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(code);
}
