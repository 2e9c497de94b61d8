// Page script texts, embedded from src/bridge/scripts/*.js at build time.
#pragma once

#include <string_view>

namespace quenora::bridge {

// The text of the script file named `name` (file name without ".js"), or an
// empty view when there is no such script.
std::string_view page_script(std::string_view name);

}  // namespace quenora::bridge
