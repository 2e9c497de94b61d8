// The X keysym names GTK binds for the shell's keys.
#pragma once

#include <string_view>

#include "host/keys.hpp"

namespace quenora::host::gtk {

// The X keysym name that gdk_keyval_from_name knows for `key` ("s", "Delete",
// "KP_Add"); empty for the few keys X has no keysym for.
std::string_view keysym_name(Key key);

}  // namespace quenora::host::gtk
