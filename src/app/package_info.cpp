/*
 * Derives the package metadata from the configuration, checking the version before filling
 * anything in, so a failure leaves no partial record.
 */
#include "app/package_info.hpp"

namespace quenora::app {

Expected<PackageInfo, std::string> build_package_info(const AppConfig& config) {
  if (!config.version) return Unexpected(std::string("the configuration has no version"));
  auto version = SemVer::parse(*config.version);
  if (!version) {
    return Unexpected("invalid package version `" + *config.version + "`: " + version.error());
  }
  PackageInfo info;
  // Set before `name`, which falls back to it when there is no product name.
  info.package_name = "brevalon";
  info.name = config.product_name.value_or(info.package_name);
  info.version = std::move(*version);
  info.description = "Quenora para Windows";
  return info;
}

}  // namespace quenora::app
