// The GTK3 + WebKitGTK host: the real windows, web views and system services
// of the shell on Linux.
#pragma once

#include <memory>

#include "host/host.hpp"

namespace quenora::host::gtk {

// Initializes GTK with the program's arguments and returns the host, which
// gives `program_icon` (scaled to the size asked for) as the program's own
// icon. Fails (nullptr) when no display can be opened. Call once, on the main
// thread.
std::unique_ptr<Host> make_gtk_host(int argc, char** argv, RgbaImage program_icon);

}  // namespace quenora::host::gtk
