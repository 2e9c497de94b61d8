// The generated half of the page package (packages/quenora-api/): the
// package manifest with the product's version, one function per command the
// main window may call, grouped as the command groups are, their TypeScript
// declarations with the events the shell emits, and the argument rows the
// package's test double checks calls against. Printed from the same model as
// the page API reference (app/page_api.hpp), so that the package cannot drift
// from the command tables, the grants and the documentation entries.
//
// The quenora_page_api target writes them (`--write-package DIR`); the
// committed files must be what it prints.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace quenora::app {

// The generated files, as paths relative to the package's folder and their
// text, in a fixed order.
std::vector<std::pair<std::string, std::string>> page_package_files();

}  // namespace quenora::app
