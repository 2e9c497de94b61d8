// The host options a window record asks for: the core reads the record, the
// host only ever sees these plain values.
#pragma once

#include <optional>

#include "host/host.hpp"
#include "shell/window_config.hpp"

namespace quenora::shell {

// The client area's size limits of the record, in its logical pixels.
host::SizeLimits size_limits(const shell::WindowConfig& record);

host::WindowOptions window_options(const shell::WindowConfig& record,
                                   std::optional<RgbaImage> icon);

// Everything but the address and the page scripts, which the shell adds.
host::WebViewOptions webview_options(const shell::WindowConfig& record);

}  // namespace quenora::shell
