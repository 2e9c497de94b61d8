// Facts about the system and the program, as the seam asks for them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/host.hpp"

namespace quenora::host::gtk {

void fill_random(std::span<std::uint8_t> out);
Expected<std::string, std::string> read_program_path();
// The folder of the program file ("" when it cannot be read).
std::string program_directory();
Expected<std::string, std::string> read_current_directory();
std::optional<std::string> user_folder(KnownFolder folder);
std::string temp_folder();
// `icon` at the given size: as it is at its own size, scaled otherwise.
std::optional<RgbaImage> scaled_icon(const RgbaImage& icon, std::uint32_t width,
                                     std::uint32_t height);

}  // namespace quenora::host::gtk
