// What no one command table says for itself, written down for the page's
// developers: how each parameter type is written in TypeScript, the named
// types those expressions use, and the events the shell emits. What each
// command does, answers and fails with is written beside its row
// (`Command::about`, src/bridge/command_table.hpp).
//
// The page API generator (src/app/page_api.*, the quenora_page_api target)
// takes everything else from the code: the argument keys, their types and
// whether they may be left out come from the rows' parameter declarations,
// the grants from the compiled-in capability. It writes docs/page-api.md and
// docs/quenora.d.ts; a test fails when they are not what it prints.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace quenora::commands::docs {

// How a parameter's decoded type is written in TypeScript.
struct ParamTypeDoc {
  std::type_index type;
  std::string ts;
};

// A type the TypeScript expressions above name (declared in the Quenora
// namespace of the declarations).
struct NamedType {
  std::string name;
  std::string definition;  // the TypeScript type expression
  std::string summary;
};

// An event the shell itself emits.
struct EventDoc {
  std::string_view name;
  std::string_view target;   // whom it is sent to
  std::string_view payload;  // TypeScript type of the payload
  std::string_view example;  // an example payload, JSON text
  std::string_view summary;
};

const std::vector<ParamTypeDoc>& parameter_types();
// The TypeScript type of a parameter that decodes to `type`; none when the
// type has no entry (a test holds every row's parameters to the list).
std::optional<std::string> parameter_type(std::type_index type);

const std::vector<NamedType>& named_types();
const std::vector<EventDoc>& event_docs();

}  // namespace quenora::commands::docs
