#include "commands/image_commands.hpp"

#include <memory>
#include <string>

#include "bridge/command_args.hpp"
#include "commands/image_value.hpp"

namespace quenora::commands {

namespace {

using bridge::Invoke;
using bridge::Required;

void create(ResourceTables& tables, Invoke& call) {
  auto args = decode_args(call.command, call.body, Required<ByteArray>{"rgba"},
                          Required<std::uint32_t>{"width"}, Required<std::uint32_t>{"height"});
  if (!args) return call.resolver.reject(args.error());
  auto& [rgba, width, height] = *args;
  auto image = std::make_shared<Image>(RgbaImage{width, height, std::move(rgba.bytes)});
  call.resolver.resolve(tables.webview_table(call.webview)->add(std::move(image)));
}

// The image `rid` of the caller's own table, or the rejection already sent.
std::shared_ptr<Image> caller_image(ResourceTables& tables, Invoke& call) {
  auto args = decode_args(call.command, call.body, Required<ResourceId>{"rid"});
  if (!args) {
    call.resolver.reject(args.error());
    return nullptr;
  }
  const ResourceId rid = std::get<0>(*args);
  auto table = tables.find_webview_table(call.webview);
  if (!table) {
    call.resolver.reject(invalid_resource_id(rid));
    return nullptr;
  }
  auto image = table->get<Image>(rid);
  if (!image) {
    call.resolver.reject(image.error());
    return nullptr;
  }
  return std::move(*image);
}

void rgba(ResourceTables& tables, Invoke& call) {
  auto image = caller_image(tables, call);
  if (!image) return;
  const auto& bytes = image->rgba();
  call.resolver.resolve_raw(std::string(bytes.begin(), bytes.end()));
}

void size(ResourceTables& tables, Invoke& call) {
  auto image = caller_image(tables, call);
  if (!image) return;
  call.resolver.resolve_json_text("{\"width\":" + std::to_string(image->width()) +
                                  ",\"height\":" + std::to_string(image->height()) + "}");
}

}  // namespace

ImageCommands::ImageCommands(ResourceTables& tables) : tables_(tables) {}

bool ImageCommands::handle(Invoke& invoke) {
  const std::string& command = invoke.command;
  if (command == "new") {
    create(tables_, invoke);
  } else if (command == "rgba") {
    rgba(tables_, invoke);
  } else if (command == "size") {
    size(tables_, invoke);
  } else if (command == "from_bytes") {
    invoke.resolver.reject(kFromBytesUnsupported);
  } else if (command == "from_path") {
    invoke.resolver.reject(kFromPathUnsupported);
  } else {
    return false;
  }
  return true;
}

}  // namespace quenora::commands
