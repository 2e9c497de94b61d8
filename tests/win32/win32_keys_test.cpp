// The virtual-key codes the Windows host binds for the shell's keys.
#include "platform/win32/win32_keys.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace quenora::host::win32 {
namespace {

TEST(Win32Keys, MapsKeysToTheirVirtualKeyCodes) {
  struct Case {
    std::string code;
    std::uint16_t virtual_key;
  };
  const Case cases[] = {
      {"KeyS", 0x53},
      {"Digit5", 0x35},
      {"F4", 0x73},  // VK_F4
      {"F24", 0x87},
      // Windows has no virtual-key code beyond F24.
      {"F25", 0},
      {"Delete", 0x2E},
      {"Home", 0x24},
      {"PageDown", 0x22},
      {"Enter", 0x0D},
      {"Backspace", 0x08},
      {"NumpadAdd", 0x6B},
      {"Numpad0", 0x60},
      {"NumpadEnter", 0x0D},
      {"Equal", 0xBB},  // VK_OEM_PLUS
      {"Slash", 0xBF},  // VK_OEM_2
      {"Backquote", 0xC0},
      {"ContextMenu", 0x5D},
      {"AudioVolumeUp", 0xAF},
      {"MediaPlayPause", 0xB3},
      {"BrowserBack", 0xA6},
      {"Copy", 0},
      {"Fn", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    auto key = Key::from_code(c.code);
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ(virtual_key(*key), c.virtual_key);
  }
}

// A menu's mnemonic is the character after its first single "&".
TEST(Win32Keys, MenuTextsNameTheirMnemonics) {
  struct Case {
    const wchar_t* text;
    wchar_t mnemonic;  // 0: none
  };
  const Case cases[] = {
      {L"&File", L'f'},  {L"Save &As", L'a'}, {L"Fish && &Chips", L'c'},     {L"&&Plain", 0},
      {L"Trailing&", 0}, {L"No mnemonic", 0}, {L"&\u00c9dition", L'\u00e9'},
  };
  for (const Case& c : cases) {
    const auto mnemonic = menu_mnemonic(c.text);
    if (c.mnemonic == 0) {
      EXPECT_FALSE(mnemonic);
    } else {
      ASSERT_TRUE(mnemonic);
      EXPECT_EQ(*mnemonic, c.mnemonic);
    }
  }
}

}  // namespace
}  // namespace quenora::host::win32
