// The "image" command group: RGBA images as resources of the calling web
// view's table. Commands run on the thread routing delivers them on.
//
//   new        (rgba: [u8], width: u32, height: u32) -> the new image's id
//   rgba       (rid)  -> raw bytes: a copy of the image's pixels
//   size       (rid)  -> {"width":W,"height":H}
//   from_bytes, from_path -> always fail: no image decoder is built in
//
// `rgba` and `size` look only in the calling web view's own table.
#pragma once

#include <string_view>

#include "bridge/command_table.hpp"
#include "commands/resource_table.hpp"

namespace quenora::commands {

inline constexpr std::string_view kFromBytesUnsupported =
    "image from_bytes is only supported when PNG or ICO image support is built into the program";
inline constexpr std::string_view kFromPathUnsupported =
    "image from_path is only supported when PNG or ICO image support is built into the program";

class ImageCommands final : public bridge::TableGroup<ImageCommands> {
 public:
  // `tables` must outlive the group.
  ImageCommands(bridge::CommandRuntime runtime, ResourceTables& tables);

  // The name pages use after "plugin:"; the group list (app/groups.cpp) and
  // everything made from it take it from here.
  static constexpr std::string_view kName = "image";
  std::string_view name() const override { return kName; }
  static const bridge::CommandTable<ImageCommands>& commands();

  ResourceTables& tables() { return tables_; }

 private:
  ResourceTables& tables_;
};

}  // namespace quenora::commands
