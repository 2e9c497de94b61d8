#include "app/context.hpp"

#include <exception>

#include "app/groups.hpp"

namespace quenora::app {

std::optional<RgbaImage> read_default_window_icon(host::SystemFacts& system) {
  auto [width, height] = system.standard_icon_size();
  // Each side is corrected on its own, so 0 x 48 becomes 32 x 48. This must precede the casts,
  // where -1 would turn into 4294967295.
  if (width < 1) width = 32;
  if (height < 1) height = 32;
  return system.program_icon(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height));
}

Expected<Context, std::string> build_context(host::SystemFacts& system) {
  Context context;
  auto config = build_app_config();
  if (!config) return Unexpected(config.error());
  context.config = std::move(*config);
  auto package = build_package_info(context.config);
  if (!package) return Unexpected(package.error());
  context.package = std::move(*package);
  context.default_window_icon = read_default_window_icon(system);
  auto authority = acl::build_application_authority(application_catalogue());
  if (!authority) return Unexpected(authority.error());
  context.authority = std::move(*authority);
  return context;
}

Expected<Context, ContextThreadError> build_context_on_thread(
    host::Host& host, const std::function<Expected<Context, std::string>()>& build) {
  std::optional<Context> result;
  const bool ran = host.run_on_own_thread(kContextThreadName, kContextThreadStack, [&] {
    try {
      auto built = build();
      // The error text is dropped here: `result` stays empty, which becomes BuildFailed below.
      if (built) result.emplace(std::move(*built));
    } catch (...) {
      result.reset();
    }
  });
  // Tested first, because `result` is empty in this case too.
  if (!ran) return Unexpected(ContextThreadError::ThreadNotCreated);
  if (!result) return Unexpected(ContextThreadError::BuildFailed);
  return std::move(*result);
}

}  // namespace quenora::app
