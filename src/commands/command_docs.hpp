// What the command tables do not say of themselves, written down for the
// page's developers: what each command does and answers and the fixed texts
// of its own failures, how each parameter type is written in TypeScript, the
// named types those expressions use, and the events the shell emits.
//
// The page API generator (src/app/page_api.*, the quenora_page_api target)
// takes everything else from the code: the argument keys, their types and
// whether they may be left out come from the rows' parameter declarations,
// the grants from the compiled-in capability. It writes docs/page-api.md and
// docs/quenora.d.ts; a test fails when they are not what it prints, and
// another when a row has no entry here or an entry names no row.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace quenora::commands::docs {

struct CommandDoc {
  std::string_view group;
  std::string_view command;
  // What the command does and what it answers.
  std::string_view summary;
  // The TypeScript type of the value the promise resolves with.
  std::string_view result;
  // The fixed texts of its own failures, "{}" where the text carries a value.
  // The texts every command of a kind shares (argument decoding, the target
  // window or web view) are added by the generator.
  std::vector<std::string> errors;
};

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

const std::vector<CommandDoc>& command_docs();
// The full names ("plugin:image|rgba") of the commands whose result is raw
// bytes (documented as an ArrayBuffer), for the invoke transport's script.
std::vector<std::string> byte_result_commands();
const CommandDoc* find_command_doc(std::string_view group, std::string_view command);

const std::vector<ParamTypeDoc>& parameter_types();
// The TypeScript type of a parameter that decodes to `type`; none when the
// type has no entry (a test holds every row's parameters to the list).
std::optional<std::string> parameter_type(std::type_index type);

const std::vector<NamedType>& named_types();
const std::vector<EventDoc>& event_docs();

}  // namespace quenora::commands::docs
