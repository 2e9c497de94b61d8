#include "commands/image_commands.hpp"

#include <memory>
#include <string>

#include "commands/image_value.hpp"
#include "support/geometry_json.hpp"

namespace quenora::commands {

namespace {

using bridge::Call;
using bridge::command;
using bridge::Reply;
using bridge::Required;
using bridge::RunsOn;

Reply create(ImageCommands& group, const Call& call, ByteArray rgba, std::uint32_t width,
             std::uint32_t height) {
  // The decoded bytes are moved into the image, so a large picture is not copied again on its way
  // into the table.
  auto image = std::make_shared<Image>(RgbaImage{width, height, std::move(rgba.bytes)});
  return Json(group.tables().webview_table(call.caller())->add(std::move(image)));
}

// The image `rid` of the caller's own table, or the rejection text.
Expected<std::shared_ptr<Image>, std::string> caller_image(ImageCommands& group, const Call& call,
                                                           ResourceId rid) {
  // The lookup does not create a table. A caller that has none gets the invalid-id rejection, as
  // no id of its own can exist yet.
  auto table = group.tables().find_webview_table(call.caller());
  if (!table) return Unexpected(invalid_resource_id(rid));
  return table->get<Image>(rid);
}

Reply rgba(ImageCommands& group, const Call& call, ResourceId rid) {
  auto image = caller_image(group, call, rid);
  if (!image) return Unexpected(std::move(image).error());
  const auto& bytes = (*image)->rgba();
  // The pixels go out as raw bytes, not as a JSON array of numbers; a 2 by 2 image with four bytes
  // a pixel answers 16 bytes.
  return Reply::raw(std::string(bytes.begin(), bytes.end()));
}

Reply size(ImageCommands& group, const Call& call, ResourceId rid) {
  auto image = caller_image(group, call, rid);
  if (!image) return Unexpected(std::move(image).error());
  return Reply::json_text(size_json((*image)->width(), (*image)->height()));
}

Reply from_bytes(ImageCommands&, const Call&) { return Reply::error(kFromBytesUnsupported); }
Reply from_path(ImageCommands&, const Call&) { return Reply::error(kFromPathUnsupported); }

}  // namespace

ImageCommands::ImageCommands(bridge::CommandRuntime runtime, ResourceTables& tables)
    : TableGroup(runtime), tables_(tables) {}

const bridge::CommandTable<ImageCommands>& ImageCommands::commands() {
  static const bridge::CommandTable<ImageCommands> table{
      command("new", RunsOn::Caller, &create, Required<ByteArray>{"rgba"},
              Required<std::uint32_t>{"width"}, Required<std::uint32_t>{"height"})
          .about("Makes an image resource from RGBA bytes (4 a pixel, rows top to bottom); the "
                 "byte count is not checked. Answers its resource id.",
                 "number")
          .example(R"({"rgba":[255,0,0,255,0,0,255,255],"width":2,"height":1})"),
      command("rgba", RunsOn::Caller, &rgba, Required<ResourceId>{"rid"})
          .about("A copy of the image's RGBA bytes.", "ArrayBuffer",
                 {std::string(kInvalidResourceId)})
          .example(R"({"rid":"$image"})"),
      command("size", RunsOn::Caller, &size, Required<ResourceId>{"rid"})
          .about("The image's width and height.", "ImageSize", {std::string(kInvalidResourceId)})
          .example(R"({"rid":"$image"})", R"({"width":1,"height":1})"),
      command("from_bytes", RunsOn::Caller, &from_bytes)
          .about("Always fails: no image decoder is built in.", "never",
                 {std::string(kFromBytesUnsupported)})
          .example_rejected(R"({"bytes":[137,80,78,71]})", kFromBytesUnsupported),
      command("from_path", RunsOn::Caller, &from_path)
          .about("Always fails: no image decoder is built in.", "never",
                 {std::string(kFromPathUnsupported)})
          .example_rejected(R"({"path":"icon.png"})", kFromPathUnsupported),
  };
  return table;
}

}  // namespace quenora::commands
