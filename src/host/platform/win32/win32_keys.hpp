// The Windows virtual-key codes of the shell's keys.
#pragma once

#include <cstdint>

#include "host/keys.hpp"

namespace quenora::host::win32 {

// The virtual-key code of `key` (0x53 for S, VK_F4, VK_ADD); 0 for the keys
// Windows has no virtual-key code for.
std::uint16_t virtual_key(Key key);

}  // namespace quenora::host::win32
