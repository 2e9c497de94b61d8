// The host options a window record asks for: the core reads the record, the
// host only ever sees these plain values.
#pragma once

#include <optional>

#include "app/window_config.hpp"
#include "host/host.hpp"

namespace quenora::host {

WindowOptions window_options(const app::WindowConfig& record, std::optional<RgbaImage> icon);

// Everything but the address and the page scripts, which the shell adds.
WebViewOptions webview_options(const app::WindowConfig& record);

}  // namespace quenora::host
