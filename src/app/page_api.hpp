// The page API reference and the page's TypeScript declarations, generated
// from the code so that they cannot drift from it: the groups' command rows
// (names, argument keys, types and optionality, where each runs), the
// permission catalogue and the compiled-in capability (what the main window
// may call), each row's documentation (its summary, result and error texts)
// and commands/command_docs.hpp (parameter types, named types, events).
//
// The quenora_page_api target (tools/page_api) prints them; the committed
// docs/page-api.md and docs/quenora.d.ts must be what it prints.
#pragma once

#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "bridge/command_table.hpp"

namespace quenora::app {

// A registered group's name and rows, in registration order, the channel
// group last (from the group list, app/groups.hpp).
struct PageApiGroup {
  std::string_view name;
  std::vector<bridge::CommandInfo> rows;
};
const std::vector<PageApiGroup>& page_api_groups();

// The model both documents are printed from, for the other generators (the
// page package, app/page_package.hpp): every command of every group as the
// reference lists it.
struct PageApiArgument {
  std::string key;
  std::string type;  // TypeScript
  bool optional = false;
  std::type_index decoded = typeid(std::string);  // the type the value decodes to
};
struct PageApiCommand {
  std::string group;
  std::string command;
  std::string full_name;  // "plugin:window|title"
  std::string unhandled;  // the rejection of a command no group answers; empty otherwise
  bool granted = false;   // to the main window
  bool gate_exempt = false;
  bool has_row = false;  // false: catalogued without a handler
  std::vector<PageApiArgument> arguments;
  std::string summary;
  std::string result;  // TypeScript
  std::vector<std::string> errors;
  // The example (rows only): its arguments (JSON text, "$name" strings for
  // the values of example_values()), and the JSON text of what it resolves
  // with (empty: any value), or the rejection's text when `example_rejects`.
  std::string example_args;
  std::string example_answer;
  bool example_rejects = false;
};
struct PageApiModel {
  std::string main_label;
  std::vector<std::pair<std::string, std::vector<PageApiCommand>>> groups;
};
PageApiModel page_api_model();

// Whether a page of the window the model describes can ever get an answer
// other than a rejection from the command: it is granted, a group answers
// it, and its result is not `never`. Only these are callable in the types.
bool page_api_callable(const PageApiCommand& command);

// The TypeScript both sets of page declarations share (docs/quenora.d.ts
// inside its namespace, the page package's generated module at its top
// level, `exported` with each name exported): the named types, the commands
// the main window can call, the ones it cannot with the rejection each gets,
// the events the shell emits, and the event-name rule as types.
std::string page_api_typescript_types(const PageApiModel& model, bool exported);

// The values the examples name ("$menu"), made afresh before each example,
// in this order, by calling `command` with `args` (which may name the ones
// before, and "$channel", a channel of the page's, or "$callback", a
// callback id): the resolved number, or the first element of a [resource
// id, menu id] answer.
struct ExampleValue {
  std::string_view name;
  std::string_view command;
  std::string_view args;
  std::string_view what;  // for the reference
};
const std::vector<ExampleValue>& example_values();

// Every row's example as JSON, for the suites that run them: {"values":
// [{name, cmd, args}], "examples": [{cmd, args, answer?, rejects, granted}]}
// (args and answer as JSON values).
std::string page_api_examples();

// docs/page-api.md
std::string page_api_markdown();
// docs/quenora.d.ts
std::string page_api_declarations();

}  // namespace quenora::app
