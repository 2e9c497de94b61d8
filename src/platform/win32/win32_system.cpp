// Facts about the system and the program (random bytes, paths, folders, the
// command line, the program's icon) and the conversions between RGBA pixels
// and Windows bitmaps and icons.
#include "platform/win32/win32_host.hpp"

// After windows.h:
#include <bcrypt.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "platform/win32/windows_command_line.hpp"
#include "support/utf16.hpp"

namespace quenora::host::win32 {
namespace {

constexpr int kProgramIconResource = 32512;

// A top-down 32-bit DIB header of the given size.
BITMAPINFO dib_header(LONG width, LONG height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  // A negative height makes the rows run from the top down, the order RgbaImage uses. At 32 bits
  // per pixel the rows need no padding, so the pixels can be treated as one continuous array.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}

// Callers index `rgba` without further checks, so its length must match exactly: a 16 x 16 image
// needs 1024 bytes. The cast comes first so that the product is computed in std::size_t, not in 32
// bits.
bool valid(const RgbaImage& image) {
  return image.width > 0 && image.height > 0 && image.width <= 0x8000 && image.height <= 0x8000 &&
         image.rgba.size() == static_cast<std::size_t>(image.width) * image.height * 4;
}

// Reads `bitmap` as top-down BGRA rows of the given size; empty on failure.
std::vector<std::uint8_t> read_bitmap(HBITMAP bitmap, LONG width, LONG height) {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4, 0);
  HDC dc = CreateCompatibleDC(nullptr);
  if (dc == nullptr) return {};
  BITMAPINFO info = dib_header(width, height);
  int rows =
      GetDIBits(dc, bitmap, 0, static_cast<UINT>(height), pixels.data(), &info, DIB_RGB_COLORS);
  DeleteDC(dc);
  // A short read counts as failure, so callers do not take rows still filled with zeros for
  // pixels.
  if (rows < height) return {};
  return pixels;
}

// For system calls that return the length without the terminator on success, but the size needed
// including it when the buffer is too small. If 300 units are needed, the first call with 261
// returns 300, the buffer grows to 301, and the second call returns 299. It loops because the
// value can grow between two calls. `call` is a plain function pointer, so only lambdas without
// captures fit.
std::optional<std::string> wide_call(DWORD (*call)(DWORD, wchar_t*)) {
  std::wstring buffer(MAX_PATH + 1, L'\0');
  for (;;) {
    DWORD got = call(static_cast<DWORD>(buffer.size()), buffer.data());
    if (got == 0) return std::nullopt;
    if (got < buffer.size()) {
      buffer.resize(got);
      return utf8_from_wide(buffer);
    }
    buffer.resize(got + 1);  // the size needed, with its terminator
  }
}

}  // namespace

// The caller owns the bitmap and frees it with DeleteObject. An image that fails valid() gives
// null.
HBITMAP bitmap_from_rgba(const RgbaImage& image, bool premultiply) {
  if (!valid(image)) return nullptr;
  BITMAPINFO info = dib_header(static_cast<LONG>(image.width), static_cast<LONG>(image.height));
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap == nullptr || bits == nullptr) return nullptr;
  auto* out = static_cast<std::uint8_t*>(bits);
  const std::uint8_t* in = image.rgba.data();
  for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
    std::uint8_t a = in[i + 3];
    auto channel = [&](std::uint8_t c) {
      // Adding 127 before the division rounds to the nearest value: 200 at alpha 128 gives (25600
      // + 127) / 255 = 100. The product is computed as int, so it does not overflow a byte.
      return premultiply ? static_cast<std::uint8_t>((c * a + 127) / 255) : c;
    };
    // Windows stores the channels as blue, green, red, alpha, so red and blue change places.
    out[i] = channel(in[i + 2]);
    out[i + 1] = channel(in[i + 1]);
    out[i + 2] = channel(in[i]);
    out[i + 3] = a;
  }
  return bitmap;
}

HICON icon_from_rgba(const RgbaImage& image) {
  // Icons take colours that are not multiplied by alpha, unlike menu item bitmaps.
  HBITMAP color = bitmap_from_rgba(image, false);
  if (color == nullptr) return nullptr;
  // The alpha channel decides; the mask only has to exist (all zero: opaque
  // where alpha says so).
  std::vector<std::uint8_t> zeros(((image.width + 15) / 16) * 2 * image.height, 0);
  // Rows of a one-bit bitmap are padded to 16 bits: a width of 17 takes (17 + 15) / 16 * 2 = 4
  // bytes per row.
  HBITMAP mask = CreateBitmap(static_cast<int>(image.width), static_cast<int>(image.height), 1, 1,
                              zeros.data());
  HICON icon = nullptr;
  if (mask) {
    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmColor = color;
    info.hbmMask = mask;
    icon = CreateIconIndirect(&info);
    DeleteObject(mask);
  }
  // CreateIconIndirect copies both bitmaps, so they are deleted whether or not it succeeded. The
  // caller owns the icon.
  DeleteObject(color);
  return icon;
}

RgbaImage resize_rgba(const RgbaImage& image, std::uint32_t width, std::uint32_t height) {
  // An invalid image or a zero target size returns the input unchanged, so the result does not
  // always have the size asked for.
  if (!valid(image) || width == 0 || height == 0) return image;
  if (image.width == width && image.height == height) return image;
  RgbaImage out{width, height, std::vector<std::uint8_t>(std::size_t{width} * height * 4, 0)};
  // Each target pixel covers [x0, x1) x [y0, y1) of the source, in source
  // pixels; partly covered source pixels count by the part covered. Colours
  // are weighted by alpha, so transparent pixels lend no colour.
  const double sx = static_cast<double>(image.width) / width;
  // Going from 3 pixels to 2 gives a step of 1.5: target 0 covers source pixel 0 and half of pixel
  // 1, target 1 the other half and pixel 2.
  const double sy = static_cast<double>(image.height) / height;
  for (std::uint32_t ty = 0; ty < height; ++ty) {
    const double y0 = ty * sy, y1 = y0 + sy;
    for (std::uint32_t tx = 0; tx < width; ++tx) {
      const double x0 = tx * sx, x1 = x0 + sx;
      double sum[4] = {0, 0, 0, 0}, area = 0;
      // The test against the image height keeps the index inside the source when rounding puts y1
      // slightly past the last row. The loop over x does the same for columns.
      for (auto y = static_cast<std::uint32_t>(y0); y < image.height && y < y1; ++y) {
        const double wy = std::min<double>(y + 1, y1) - std::max<double>(y, y0);
        for (auto x = static_cast<std::uint32_t>(x0); x < image.width && x < x1; ++x) {
          const double w = wy * (std::min<double>(x + 1, x1) - std::max<double>(x, x0));
          if (w <= 0) continue;
          const std::uint8_t* p = &image.rgba[(std::size_t{y} * image.width + x) * 4];
          const double a = p[3] * w;
          sum[0] += p[0] * a;
          sum[1] += p[1] * a;
          sum[2] += p[2] * a;
          sum[3] += a;
          area += w;
        }
      }
      std::uint8_t* q = &out.rgba[(std::size_t{ty} * width + tx) * 4];
      // With no alpha in the covered area there is no colour to average. The pixel keeps its
      // initial zeros, and the division by sum[3] is avoided.
      if (area <= 0 || sum[3] <= 0) continue;
      // Colour is divided by the alpha sum, but alpha by the area. One opaque red pixel merged
      // with one transparent pixel gives red 255 and alpha 255 / 2 + 0.5 = 128, not a darkened
      // red.
      for (int c = 0; c < 3; ++c) q[c] = static_cast<std::uint8_t>(sum[c] / sum[3] + 0.5);
      q[3] = static_cast<std::uint8_t>(std::min(255.0, sum[3] / area + 0.5));
    }
  }
  return out;
}

// The per-DPI function exists only on newer Windows, so it is looked up by name, once for the
// process. Without it, or with a dpi of 0, the plain system metric is used.
int metric_for_dpi(int index, UINT dpi) {
  using GetMetricForDpiFn = int(WINAPI*)(int, UINT);
  static const auto get_metric = [] {
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    return user32 ? reinterpret_cast<GetMetricForDpiFn>(
                        reinterpret_cast<void*>(GetProcAddress(user32, "GetSystemMetricsForDpi")))
                  : nullptr;
  }();
  if (get_metric && dpi > 0) return get_metric(index, dpi);
  return GetSystemMetrics(index);
}

Theme system_theme() {
  // Starts as light, so a missing or unreadable setting gives Theme::Light. Only a stored 0 means
  // dark.
  DWORD light = 1;
  DWORD size = sizeof(light);
  LSTATUS status = RegGetValueW(
      HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
      L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &light, &size);
  return status == ERROR_SUCCESS && light == 0 ? Theme::Dark : Theme::Light;
}

void Win32Host::random_bytes(std::span<std::uint8_t> out) {
  while (!out.empty()) {
    // BCryptGenRandom takes its length as a ULONG, so a longer span is filled in several pieces.
    // An empty span makes no call at all.
    ULONG chunk =
        static_cast<ULONG>(std::min<std::size_t>(out.size(), std::numeric_limits<ULONG>::max()));
    NTSTATUS status = BCryptGenRandom(nullptr, out.data(), chunk, BCRYPT_USE_SYSTEM_PREFERRED_RNG);
    if (status < 0) {
      // Keys and resource ids must never be guessable: without a random
      // source the program cannot go on.
      std::fprintf(stderr, "quenora: the system random source failed (status 0x%08lx)\n",
                   static_cast<unsigned long>(status));
      std::fflush(stderr);
      std::abort();
    }
    out = out.subspan(chunk);
  }
}

std::pair<int, int> Win32Host::standard_icon_size() {
  int width = GetSystemMetrics(SM_CXICON);
  int height = GetSystemMetrics(SM_CYICON);
  // GetSystemMetrics returns 0 on failure, and each side then falls back to 32 on its own.
  return {width < 1 ? 32 : width, height < 1 ? 32 : height};
}

// `icon` stays the caller's. GetIconInfo, however, creates new bitmaps for the colours and the
// mask, so every path after it must reach the two DeleteObject calls at the end.
std::optional<RgbaImage> rgba_from_icon(HICON icon, std::uint32_t width, std::uint32_t height) {
  if (icon == nullptr || width == 0 || height == 0 || width > 0x8000 || height > 0x8000) {
    return std::nullopt;
  }
  ICONINFO info{};
  if (!GetIconInfo(icon, &info)) return std::nullopt;
  std::optional<RgbaImage> result;
  const auto w = static_cast<LONG>(width), h = static_cast<LONG>(height);
  if (info.hbmColor) {  // a monochrome icon has none and is not read
    std::vector<std::uint8_t> pixels = read_bitmap(info.hbmColor, w, h);
    if (!pixels.empty()) {
      bool any_alpha = false;
      // Checks every fourth byte, the alpha. Older icons leave it zero throughout, and taken
      // literally that would make the whole image invisible.
      for (std::size_t i = 3; i < pixels.size(); i += 4) any_alpha = any_alpha || pixels[i] != 0;
      bool ok = true;
      if (!any_alpha) {
        // No alpha at all: transparency comes from the mask.
        std::vector<std::uint8_t> mask =
            info.hbmMask ? read_bitmap(info.hbmMask, w, h) : std::vector<std::uint8_t>{};
        ok = !mask.empty();
        for (std::size_t i = 0; ok && i + 3 < pixels.size() && i + 3 < mask.size(); i += 4) {
          // The mask is read as 32-bit pixels too, so one bit turns into black or white and a
          // single byte tells which. Black means the icon is drawn there, so alpha becomes 255;
          // white means transparent. If the mask cannot be read, there is no result.
          pixels[i + 3] = mask[i] == 0 ? 255 : 0;
        }
      }
      if (ok) {
        for (std::size_t i = 0; i + 3 < pixels.size(); i += 4) std::swap(pixels[i], pixels[i + 2]);
        result = RgbaImage{width, height, std::move(pixels)};
      }
    }
  }
  if (info.hbmColor) DeleteObject(info.hbmColor);
  if (info.hbmMask) DeleteObject(info.hbmMask);
  return result;
}

std::optional<RgbaImage> read_icon_resource(HMODULE module, int resource, std::uint32_t width,
                                            std::uint32_t height) {
  if (module == nullptr || width == 0 || height == 0 || width > 0x8000 || height > 0x8000) {
    return std::nullopt;
  }
  auto icon = static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(resource), IMAGE_ICON,
                                            static_cast<int>(width), static_cast<int>(height),
                                            LR_DEFAULTCOLOR));
  if (icon == nullptr) return std::nullopt;
  auto image = rgba_from_icon(icon, width, height);
  // Loaded without LR_SHARED, the icon belongs to this function. It can go now, since `image`
  // holds its own copy of the pixels.
  DestroyIcon(icon);
  return image;
}

std::optional<RgbaImage> Win32Host::program_icon(std::uint32_t width, std::uint32_t height) {
  return read_icon_resource(GetModuleHandleW(nullptr), kProgramIconResource, width, height);
}

// The caller owns the returned icon and releases it with DestroyIcon. Null for a size below 1 or
// when loading fails.
HICON Win32Host::load_program_icon(int width, int height) {
  if (width < 1 || height < 1) return nullptr;
  return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr),
                                       MAKEINTRESOURCEW(kProgramIconResource), IMAGE_ICON, width,
                                       height, LR_DEFAULTCOLOR));
}

Expected<std::string, std::string> Win32Host::program_path() {
  // wide_call() does not fit here: when the buffer is too small, GetModuleFileNameW cuts the path
  // short and returns the buffer size, not the size needed. Only a result below the buffer size
  // proves the path is whole.
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    DWORD got = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (got == 0) {
      return Unexpected("GetModuleFileNameW failed (error " + std::to_string(GetLastError()) + ")");
    }
    if (got < buffer.size()) {
      buffer.resize(got);
      return utf8_from_wide(buffer);
    }
    // Doubling from 260 gives 520, 1040 and so on up to 33280, the first size past this limit. If
    // the path is still cut short there, the search ends with an error.
    if (buffer.size() >= 32768) return Unexpected(std::string("the program path is too long"));
    buffer.resize(buffer.size() * 2);  // cut short: try a larger buffer
  }
}

Expected<std::string, std::string> Win32Host::current_directory() {
  auto dir = wide_call([](DWORD size, wchar_t* out) { return GetCurrentDirectoryW(size, out); });
  if (!dir) {
    return Unexpected("GetCurrentDirectoryW failed (error " + std::to_string(GetLastError()) + ")");
  }
  return *dir;
}

std::optional<std::string> Win32Host::known_folder(KnownFolder folder) {
  const KNOWNFOLDERID* id = nullptr;
  switch (folder) {
    case KnownFolder::Audio:
      id = &FOLDERID_Music;
      break;
    case KnownFolder::LocalAppData:
      id = &FOLDERID_LocalAppData;
      break;
    case KnownFolder::RoamingAppData:
      id = &FOLDERID_RoamingAppData;
      break;
    case KnownFolder::Documents:
      id = &FOLDERID_Documents;
      break;
    case KnownFolder::Downloads:
      id = &FOLDERID_Downloads;
      break;
    case KnownFolder::Pictures:
      id = &FOLDERID_Pictures;
      break;
    case KnownFolder::Public:
      id = &FOLDERID_Public;
      break;
    case KnownFolder::Videos:
      id = &FOLDERID_Videos;
      break;
    case KnownFolder::Desktop:
      id = &FOLDERID_Desktop;
      break;
    case KnownFolder::Profile:
      id = &FOLDERID_Profile;
      break;
    case KnownFolder::Templates:
      id = &FOLDERID_Templates;
      break;
  }
  // Reached with null only for a value outside the cases above.
  if (id == nullptr) return std::nullopt;
  PWSTR path = nullptr;
  HRESULT hr = SHGetKnownFolderPath(*id, KF_FLAG_DEFAULT, nullptr, &path);
  std::optional<std::string> result;
  if (SUCCEEDED(hr) && path) result = utf8_from_wide(path);
  CoTaskMemFree(path);  // also when the call failed
  return result;
}

std::string Win32Host::temp_directory() {
  using GetTempPath2Fn = DWORD(WINAPI*)(DWORD, LPWSTR);
  // Looked up once by name, as not every Windows has this function. Being static, the pointer can
  // be used in the lambda below without a capture, which wide_call() requires.
  static const auto get_temp_path2 = [] {
    HMODULE kernel32 = GetModuleHandleW(L"kernel32.dll");
    return kernel32 ? reinterpret_cast<GetTempPath2Fn>(
                          reinterpret_cast<void*>(GetProcAddress(kernel32, "GetTempPath2W")))
                    : nullptr;
  }();
  std::optional<std::string> dir;
  if (get_temp_path2) {
    dir = wide_call([](DWORD size, wchar_t* out) { return get_temp_path2(size, out); });
  }
  // Runs when the newer function is missing and also when it failed. If this call fails as well,
  // the result is an empty string.
  if (!dir) dir = wide_call([](DWORD size, wchar_t* out) { return GetTempPathW(size, out); });
  return dir.value_or(std::string());
}

std::vector<std::string> Win32Host::arguments() {
  auto program = program_path();
  // If the program path cannot be determined, the split still runs, with an empty path in its
  // place.
  return split_windows_command_line(utf8_from_wide(GetCommandLineW()),
                                    program ? *program : std::string());
}

}  // namespace quenora::host::win32
