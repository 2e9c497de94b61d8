// Package metadata, reported to the page by the app commands and shown in
// the about box.
#pragma once

#include <string>

#include "app/app_config.hpp"
#include "support/expected.hpp"
#include "support/semver.hpp"

namespace quenora::app {

struct PackageInfo {
  std::string name;          // the product name
  SemVer version;            // the configuration's version text, parsed
  std::string authors;       // empty
  std::string description;   // "Quenora para Windows"
  std::string package_name;  // "brevalon"
};

// Built from the configuration's product name and version. A version text
// that is missing or not a semantic version fails; start-up treats that as
// fatal.
Expected<PackageInfo, std::string> build_package_info(const AppConfig& config);

}  // namespace quenora::app
