// The bridge names web views the way the window shell registers them.
#pragma once

#include "host/webview_directory.hpp"

namespace quenora::bridge {
using host::WebViewDirectory;
using host::WebViewRef;
}  // namespace quenora::bridge
