// The model's menus in the host's terms: a `MenuSnapshot` becomes the
// `host::MenuSpec` a host draws (kinds and roles as the host names them,
// icons as pixels, accelerators read into modifiers and a key code).
#pragma once

#include "commands/menu/menu_model.hpp"
#include "host/menu_spec.hpp"

namespace quenora::commands {

host::MenuSpec to_menu_spec(const MenuSnapshot& menu);
// An accelerator the model accepted always parses; one that does not is left
// off. A stock icon is left off too: the host draws pixels only.
host::MenuItemSpec to_menu_item_spec(const MenuSnapshot& item);

}  // namespace quenora::commands
