// The page API reference and the page's TypeScript declarations, generated
// from the code so that they cannot drift from it: the groups' command rows
// (names, argument keys, types and optionality, where each runs), the
// permission catalogue and the compiled-in capability (what the main window
// may call), and the documentation entries beside the tables
// (commands/command_docs.hpp: results, error texts, events).
//
// The quenora_page_api target (tools/page_api) prints them; the committed
// docs/page-api.md and docs/quenora.d.ts must be what it prints.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "bridge/command_table.hpp"

namespace quenora::app {

// A registered group's name and rows, in registration order, the channel
// group last.
struct PageApiGroup {
  std::string_view name;
  std::vector<bridge::CommandInfo> rows;
};
const std::vector<PageApiGroup>& page_api_groups();

// docs/page-api.md
std::string page_api_markdown();
// docs/quenora.d.ts
std::string page_api_declarations();

}  // namespace quenora::app
