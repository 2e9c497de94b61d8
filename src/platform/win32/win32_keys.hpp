// The Windows virtual-key codes of the shell's keys.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "host/keys.hpp"

namespace quenora::host::win32 {

// The virtual-key code of `key` (0x53 for S, VK_F4, VK_ADD); 0 for the keys
// Windows has no virtual-key code for.
std::uint16_t virtual_key(Key key);

// A character in lower case, as the system compares menu mnemonics.
wchar_t lower_case(wchar_t c);

// The mnemonic of a menu text ("&File": 'f'), lower case; none without one
// ("&&" is a plain ampersand).
std::optional<wchar_t> menu_mnemonic(std::wstring_view text);

// The window's menus from the keyboard while the page has it. The page's
// browser owns the keyboard focus and offers the host only some keys (its
// accelerator-key event): Alt pressed and released alone, or F10, enter
// the menu bar; Alt+Space opens the system menu; Alt and a letter or digit
// opens the bar's menu with that mnemonic. Each is what the system does
// for a window that has the focus itself: WM_SYSCOMMAND with SC_KEYMENU and
// this parameter (0: the bar, ' ': the system menu, a letter: the menu
// with that mnemonic).
class MenuKeys {
 public:
  enum class Kind { KeyDown, KeyUp, SystemKeyDown, SystemKeyUp };
  struct Window {
    bool has_menu_bar = false;
    // Whether a menu of the bar has this mnemonic (lower case).
    bool (*has_mnemonic)(const void* context, wchar_t mnemonic) = nullptr;
    const void* context = nullptr;
  };
  // The SC_KEYMENU parameter `key` means for `window`, or none: the key
  // stays the page's. Ctrl held (AltGr too) is never a menu key.
  std::optional<wchar_t> key(Kind kind, unsigned virtual_key, bool control, bool shift,
                             const Window& window);

 private:
  bool alt_alone_ = false;  // Alt went down, and no other key since
};

}  // namespace quenora::host::win32
