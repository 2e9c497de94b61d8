// Quenora's entry point: builds the platform host and runs the shell on it.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/default_icon.hpp"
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

int main(int argc, char** argv) {
#if defined(QUENORA_HOST_CHROMIUM)
  auto host = std::make_unique<quenora::host::chromium::ChromiumHost>(
      std::vector<std::string>(argv, argv + argc), quenora::app::embedded_window_icon());
#elif defined(QUENORA_HOST_GTK)
  // Without an icon resource in the program file, the host shows the icon
  // built into the program.
  std::unique_ptr<quenora::host::Host> host =
      quenora::host::gtk::make_gtk_host(argc, argv, quenora::app::embedded_window_icon());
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
  std::fputs("quenora: running on the headless host (no window is shown)\n", stderr);
  auto host = std::make_unique<quenora::host::headless::HeadlessHost>();
  host->set_arguments(std::vector<std::string>(argv, argv + argc));
  host->set_program_icon(quenora::app::embedded_window_icon());
#endif
  int code = quenora::app::run_quenora(*host);
  // Nothing runs after the loop: the process ends with its code at once.
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(code);
}
