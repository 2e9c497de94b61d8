// What quenora.exe carries as Windows resources: the icon group the default
// window icon is read from, the version information Explorer shows, the
// manifest, and the GUI subsystem. Read from the built program file.
#if defined(_WIN32)

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/utf16.hpp"

namespace quenora {
namespace {

std::wstring program_file() { return wide_from_utf8(QUENORA_PROGRAM_FILE); }

class ProgramResources : public ::testing::Test {
 protected:
  void SetUp() override {
    // Mapped as data, the program's resources can be read without running any of its code or
    // loading the libraries it needs.
    module_ = LoadLibraryExW(program_file().c_str(), nullptr,
                             LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module_, nullptr) << "cannot open " << QUENORA_PROGRAM_FILE;
  }
  void TearDown() override {
    // GoogleTest calls `TearDown` even when `SetUp` failed, so the handle may still be null.
    if (module_) FreeLibrary(module_);
  }

  // The bytes of one resource, or empty when it is missing.
  std::string resource(LPCWSTR name, LPCWSTR type) const {
    HRSRC found = FindResourceW(module_, name, type);
    if (!found) return {};
    HGLOBAL loaded = LoadResource(module_, found);
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (!data) return {};
    // `LockResource` points into the mapped module, so the bytes are copied out to outlive it.
    // Nothing has to be freed or unlocked.
    return std::string(static_cast<const char*>(data), SizeofResource(module_, found));
  }

  HMODULE module_ = nullptr;
};

#pragma pack(push, 2)
// These two structs mirror the bytes of an icon group resource, which are packed to 2. With normal
// alignment `IconGroupEntry` would be padded from 14 to 16 bytes, and each entry after the first
// would be read from the wrong place.
struct IconGroupHeader {
  std::uint16_t reserved;
  std::uint16_t type;  // 1: icons
  std::uint16_t count;
};
struct IconGroupEntry {
  std::uint8_t width;  // 0 means 256
  std::uint8_t height;
  std::uint8_t colors;
  std::uint8_t reserved;
  std::uint16_t planes;
  std::uint16_t bits_per_pixel;
  std::uint32_t bytes;
  std::uint16_t id;  // of the RT_ICON resource
};
#pragma pack(pop)

TEST_F(ProgramResources, IconGroupHoldsSixPngImagesOf32Bits) {
  const std::string group = resource(MAKEINTRESOURCEW(32512), RT_GROUP_ICON);
  ASSERT_GE(group.size(), sizeof(IconGroupHeader));
  IconGroupHeader header;
  std::memcpy(&header, group.data(), sizeof header);
  EXPECT_EQ(header.type, 1);
  ASSERT_EQ(header.count, 6);
  // Six entries make 6 + 6 * 14 = 90 bytes, with nothing after them.
  ASSERT_EQ(group.size(), sizeof header + header.count * sizeof(IconGroupEntry));

  const int sizes[] = {16, 24, 32, 48, 64, 256};
  for (int i = 0; i < header.count; ++i) {
    IconGroupEntry entry;
    // Copied out instead of cast, as the string's buffer promises no alignment for the struct at
    // this offset.
    std::memcpy(&entry, group.data() + sizeof header + i * sizeof entry, sizeof entry);
    // The field is one byte and cannot hold 256, so the largest image is stored as 0.
    const int width = entry.width == 0 ? 256 : entry.width;
    const int height = entry.height == 0 ? 256 : entry.height;
    EXPECT_EQ(width, sizes[i]);
    EXPECT_EQ(height, sizes[i]);
    EXPECT_EQ(entry.bits_per_pixel, 32) << width;
    // The group only describes the images; the pixels are in a separate resource found through the
    // entry's id.
    const std::string image = resource(MAKEINTRESOURCEW(entry.id), RT_ICON);
    // The first eight bytes are the PNG signature. A missing image reads as empty text and fails
    // the comparison.
    EXPECT_EQ(image.substr(0, 8), "\x89PNG\r\n\x1a\n") << width;
  }
}

TEST_F(ProgramResources, IconLoadsAtTheStandardSize) {
  // Goes through the system's own loader, so this also shows that the group and its images work
  // together, not just that their bytes look right.
  auto icon = static_cast<HICON>(
      LoadImageW(module_, MAKEINTRESOURCEW(32512), IMAGE_ICON, 32, 32, LR_DEFAULTCOLOR));
  ASSERT_NE(icon, nullptr);
  ICONINFO info{};
  ASSERT_TRUE(GetIconInfo(icon, &info));
  ASSERT_NE(info.hbmColor, nullptr);
  BITMAP bitmap{};
  ASSERT_NE(GetObjectW(info.hbmColor, sizeof bitmap, &bitmap), 0);
  EXPECT_EQ(bitmap.bmWidth, 32);
  EXPECT_EQ(bitmap.bmHeight, 32);
  // `GetIconInfo` hands out copies of both bitmaps, which the caller must delete apart from the
  // icon.
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  DestroyIcon(icon);
}

TEST_F(ProgramResources, VersionInformation) {
  const std::wstring file = program_file();
  // The call demands this argument but only sets it to zero.
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &ignored);
  ASSERT_GT(size, 0u);
  std::vector<char> block(size);
  ASSERT_TRUE(GetFileVersionInfoW(file.c_str(), 0, size, block.data()));

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  // The pointers that `VerQueryValueW` returns lead into `block`, so it must stay alive and
  // unchanged while they are read.
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  // The high word is the major number and the low word the minor one: 0x0001 and 0x0000.
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);  // 1.0
  EXPECT_EQ(fixed->dwFileVersionLS, 0u);           // .0.0
  EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
  EXPECT_EQ(fixed->dwProductVersionLS, 0u);
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
  EXPECT_EQ(fixed->dwFileOS, static_cast<DWORD>(VOS_NT_WINDOWS32));

  WORD* translation = nullptr;
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation",
                             reinterpret_cast<void**>(&translation), &length));
  // The length is in bytes here: one pair of language and code page is two words, 4 bytes.
  ASSERT_EQ(length, 2 * sizeof(WORD));  // one language: neutral, Unicode code page
  EXPECT_EQ(translation[0], 0x0000);
  // 0x04b0 is 1200, the number of the UTF-16 code page.
  EXPECT_EQ(translation[1], 0x04b0);

  const std::pair<const wchar_t*, const char*> strings[] = {
      {L"CompanyName", "Quenora"}, {L"FileDescription", "Quenora"}, {L"ProductName", "Quenora"},
      {L"FileVersion", "1.0.0"},   {L"ProductVersion", "1.0.0"},
  };
  for (const auto& [key, expected] : strings) {
    // The table is named by the pair checked above, four hex digits each: language 0000 and code
    // page 04b0.
    const std::wstring path = std::wstring(L"\\StringFileInfo\\000004b0\\") + key;
    wchar_t* value = nullptr;
    ASSERT_TRUE(
        VerQueryValueW(block.data(), path.c_str(), reinterpret_cast<void**>(&value), &length))
        << utf8_from_wide(key);
    EXPECT_EQ(utf8_from_wide(value), expected) << utf8_from_wide(key);
  }
}

// Gets the address of the caller's counter through the integer argument. Returning TRUE keeps the
// enumeration going, so that a second manifest would be counted too.
BOOL CALLBACK count_name(HMODULE, LPCWSTR, LPWSTR, LONG_PTR count) {
  ++*reinterpret_cast<int*>(count);
  return TRUE;
}

// The system reads the manifest before the program runs: the common
// controls of version 6 (task dialogs need them), Windows 10 and 11 as the
// systems it was written for, and per-monitor scaling, version 2 where the
// system has it (Windows 10 1703 on), version 1 before, from the first line
// on. Nothing else: the program runs as the user who starts it.
TEST_F(ProgramResources, ManifestNamesCommonControls6Windows10And11AndPerMonitorScaling) {
  int manifests = 0;
  EnumResourceNamesW(module_, RT_MANIFEST, count_name, reinterpret_cast<LONG_PTR>(&manifests));
  EXPECT_EQ(manifests, 1);
  // Windows takes a program's own manifest from the resource with id 1.
  const std::string manifest = resource(MAKEINTRESOURCEW(1), RT_MANIFEST);
  EXPECT_NE(manifest.find(R"(name="Microsoft.Windows.Common-Controls")"), std::string::npos);
  EXPECT_NE(manifest.find(R"(version="6.0.0.0")"), std::string::npos);
  EXPECT_NE(manifest.find(R"(processorArchitecture="*")"), std::string::npos);

  // Each inside the element it belongs to.
  const auto inside = [&](const std::string& text, const std::string& open,
                          const std::string& close) {
    // Looks at the first occurrence of `text` and wants it after the first `open` and before the
    // next `close`. Plain text search, so spacing and the order of attributes must match the
    // manifest exactly.
    const auto at = manifest.find(text);
    const auto start = manifest.find(open);
    return at != std::string::npos && start != std::string::npos && at > start &&
           at < manifest.find(close, start);
  };
  EXPECT_TRUE(inside(R"(<supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"/>)",
                     R"(<compatibility xmlns="urn:schemas-microsoft-com:compatibility.v1">)",
                     "</compatibility>"));
  EXPECT_TRUE(
      inside(R"(<dpiAwareness xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">)"
             "PerMonitorV2, PerMonitor</dpiAwareness>",
             "<windowsSettings>", "</windowsSettings>"));
  EXPECT_TRUE(inside(
      R"(<dpiAware xmlns="http://schemas.microsoft.com/SMI/2005/WindowsSettings">true/pm</dpiAware>)",
      "<windowsSettings>", "</windowsSettings>"));
  EXPECT_NE(manifest.find(R"(<application xmlns="urn:schemas-microsoft-com:asm.v3">)"),
            std::string::npos);
  // Without a requested execution level the program asks for no elevation.
  for (const char* absent : {"requestedExecutionLevel", "activeCodePage"}) {
    EXPECT_EQ(manifest.find(absent), std::string::npos) << absent;
  }
}

// Reads the headers straight from the file: the DOS header at the start gives in `e_lfanew` the
// offset of the NT headers. The size is checked before each copy, so a truncated file fails the
// test instead of reading past the end.
TEST(ProgramFile, IsAGuiProgramWithTheUsualMainStack) {
  std::ifstream in(QUENORA_PROGRAM_FILE, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GE(bytes.size(), sizeof(IMAGE_DOS_HEADER));
  IMAGE_DOS_HEADER dos;
  std::memcpy(&dos, bytes.data(), sizeof dos);
  ASSERT_EQ(dos.e_magic, IMAGE_DOS_SIGNATURE);
  ASSERT_GE(bytes.size(), dos.e_lfanew + sizeof(IMAGE_NT_HEADERS64));
  IMAGE_NT_HEADERS64 nt;
  std::memcpy(&nt, bytes.data() + dos.e_lfanew, sizeof nt);
  ASSERT_EQ(nt.Signature, IMAGE_NT_SIGNATURE);
  EXPECT_EQ(nt.FileHeader.Machine, IMAGE_FILE_MACHINE_AMD64);
  // For this subsystem Windows opens no console window when the program starts.
  EXPECT_EQ(nt.OptionalHeader.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI);
  // The address space reserved for the main thread's stack: 1 MiB, 1,048,576 bytes.
  EXPECT_EQ(nt.OptionalHeader.SizeOfStackReserve, 1024u * 1024u);
}

}  // namespace
}  // namespace quenora

#endif  // _WIN32
