#include "app/page_api.hpp"

#include <algorithm>
#include <set>
#include <stdexcept>

#include "acl/capability.hpp"
#include "acl/command_authority.hpp"
#include "app/app_config.hpp"
#include "app/groups.hpp"
#include "bridge/channel.hpp"
#include "bridge/event_group.hpp"
#include "bridge/event_name.hpp"
#include "commands/app_commands.hpp"
#include "commands/command_docs.hpp"
#include "commands/image_commands.hpp"
#include "commands/menu/menu_commands.hpp"
#include "commands/path_commands.hpp"
#include "commands/resources_commands.hpp"
#include "commands/webview_commands.hpp"
#include "commands/window_commands.hpp"
#include "support/json.hpp"

namespace quenora::app {

namespace docs = commands::docs;

const std::vector<PageApiGroup>& page_api_groups() {
  static const std::vector<PageApiGroup> groups = [] {
    std::vector<PageApiGroup> listed;
    for (const auto& group : command_groups()) {
      if (group.make && group.rows != nullptr) listed.push_back({group.name, group.rows()});
    }
    return listed;
  }();
  return groups;
}

namespace {

// One argument as the page writes it.
struct Argument {
  std::string key;
  std::string type;  // TypeScript
  bool optional = false;
};

// One command of the reference.
struct Entry {
  std::string group;
  std::string command;
  std::string full_name;  // "plugin:window|title"
  // Why no group answers it, when none does: "Command {} not found" or "plugin {} not found".
  std::string unhandled;
  const bridge::CommandInfo* row = nullptr;
  const bridge::CommandDoc* doc = nullptr;  // the row's
  bool granted = false;
  bool gate_exempt = false;  // the channel group's fetch
  std::vector<Argument> arguments;
};

struct Group {
  std::string name;
  bool registered = false;
  std::vector<Entry> entries;
};

std::string type_of(const bridge::ParamInfo& param) {
  auto ts = docs::parameter_type(param.type);
  if (!ts) {
    throw std::logic_error("no TypeScript type for a parameter `" + std::string(param.key) + "` (" +
                           param.type.name() + "): add it to commands/command_docs.cpp");
  }
  return *ts;
}

std::vector<Argument> arguments_of(const bridge::CommandInfo& row) {
  std::vector<Argument> args;
  // A row whose target key is one of its own parameters lists it there.
  if ((row.runs_on == bridge::RunsOn::Window || row.runs_on == bridge::RunsOn::WebView) &&
      !row.target.among_parameters) {
    args.push_back({"label", "string", true});
  }
  for (const auto& param : row.params) {
    args.push_back({std::string(param.key), type_of(param), param.optional});
  }
  return args;
}

bool granted_to(const acl::CommandAuthority& authority, const std::string& key,
                const std::string& label) {
  if (authority.find_denied(key) != nullptr) return false;
  const auto* grants = authority.find_allowed(key);
  if (grants == nullptr) return false;
  return std::any_of(grants->begin(), grants->end(), [&](const acl::CommandGrant& grant) {
    return grant.context.is_local() && grant.matches_labels(label, label);
  });
}

std::set<std::string> catalogued_commands(const acl::PermissionCatalogue& catalogue,
                                          std::string_view group) {
  std::set<std::string> names;
  const auto* manifest = acl::find_manifest(catalogue, "core:" + std::string(group));
  if (manifest == nullptr) return names;
  for (const auto& [id, permission] : manifest->permissions) {
    for (const auto& command : permission.commands_allowed) names.insert(command);
  }
  return names;
}

std::string main_window_label() {
  auto config = build_app_config();
  if (!config || config->windows.empty()) return "main";
  return config->windows.front().label;
}

struct Model {
  std::string main_label;
  std::vector<Group> groups;
};

Model build_model() {
  auto authority = acl::build_application_authority(application_catalogue());
  if (!authority) throw std::logic_error("the compiled-in authority: " + authority.error());
  const auto& catalogue = (*authority)->catalogue();
  Model model;
  model.main_label = main_window_label();

  auto entry_of = [&](std::string_view group, std::string_view command) {
    Entry entry;
    entry.group = group;
    entry.command = command;
    entry.full_name = acl::command_table_key("core:" + std::string(group), command);
    entry.granted = granted_to(**authority, entry.full_name, model.main_label);
    return entry;
  };

  std::set<std::string> registered;
  for (const auto& source : page_api_groups()) {
    Group group;
    group.name = source.name;
    group.registered = true;
    registered.insert(group.name);
    for (const auto& row : source.rows) {
      Entry entry = entry_of(source.name, row.name);
      entry.row = &row;
      entry.doc = &row.doc;
      entry.arguments = arguments_of(row);
      if (source.name == bridge::kChannelGroup) {
        entry.full_name = bridge::kFetchCommand;
        entry.gate_exempt = true;
        entry.granted = true;
      }
      group.entries.push_back(std::move(entry));
    }
    // Catalogued on purpose without a handler.
    if (const GroupEntry* listed = find_group_entry(source.name)) {
      for (auto command : listed->without_handler) {
        Entry entry = entry_of(source.name, command);
        entry.unhandled = "Command " + std::string(command) + " not found";
        group.entries.push_back(std::move(entry));
      }
    }
    model.groups.push_back(std::move(group));
  }
  // Catalogued groups that no group answers (before the channel group).
  auto channel = std::prev(model.groups.end());
  for (const auto& [key, manifest] : catalogue) {
    if (key == acl::kCoreManifestKey) continue;
    const std::string name = key.substr(std::string("core:").size());
    if (registered.count(name)) continue;
    Group group;
    group.name = name;
    for (const auto& command : catalogued_commands(catalogue, name)) {
      Entry entry = entry_of(name, command);
      entry.unhandled = "plugin " + name + " not found";
      group.entries.push_back(std::move(entry));
    }
    channel = std::next(model.groups.insert(channel, std::move(group)));
  }
  return model;
}

// The example of a row: its own, or a call without arguments.
bridge::CommandExample example_of(const Entry& entry) {
  if (entry.doc != nullptr && entry.doc->example) return *entry.doc->example;
  return bridge::CommandExample{};
}

// An example's arguments as the page writes them: "$name" strings become
// the names of the values they stand for.
std::string example_js(std::string_view args) {
  std::string out(args);
  for (const auto& value : example_values()) {
    const std::string quoted = "\"" + std::string(value.name) + "\"";
    for (auto at = out.find(quoted); at != std::string::npos; at = out.find(quoted)) {
      out.replace(at, quoted.size(), value.name.substr(1));
    }
  }
  for (std::string_view given : {"$channel", "$callback"}) {
    const std::string quoted = "\"" + std::string(given) + "\"";
    for (auto at = out.find(quoted); at != std::string::npos; at = out.find(quoted)) {
      out.replace(at, quoted.size(), given.substr(1));
    }
  }
  return out;
}

std::string result_type(const Entry& entry) {
  if (!entry.unhandled.empty()) return "never";
  return entry.doc != nullptr ? std::string(entry.doc->result) : "unknown";
}

// The errors of an entry: its own, then the ones its kind of row shares.
std::vector<std::string> errors_of(const Entry& entry) {
  std::vector<std::string> errors;
  if (!entry.unhandled.empty()) return {entry.unhandled};
  if (entry.doc != nullptr) errors = entry.doc->errors;
  if (entry.row != nullptr) {
    if (entry.row->runs_on == bridge::RunsOn::Window) {
      errors.emplace_back(bridge::kWindowNotFound);
    }
    if (entry.row->runs_on == bridge::RunsOn::WebView) {
      errors.emplace_back(bridge::kWebViewNotFound);
    }
    if (entry.row->runs_on == bridge::RunsOn::Window ||
        entry.row->runs_on == bridge::RunsOn::WebView) {
      errors.push_back(std::string(entry.row->target.loop_closed));
    }
  }
  for (auto& error : errors) {
    // "{}" of a text that names its own command.
    if (auto at = error.find("command `{}`"); at != std::string::npos) {
      error.replace(at, 12, "command `" + entry.command + "`");
    }
  }
  return errors;
}

// What `label` means for a row that runs on a window or a web view.
std::string_view target_text(bridge::RunsOn runs_on) {
  switch (runs_on) {
    case bridge::RunsOn::Window:
      return " `label` names the target window; absent, null or empty: the calling page's "
             "window.";
    case bridge::RunsOn::WebView:
      return " `label` names the target web view; absent, null or empty: the calling page's "
             "web view.";
    case bridge::RunsOn::Caller:
    case bridge::RunsOn::Pool:
      break;
  }
  return "";
}

std::string grant_text(const Entry& entry, const std::string& main_label) {
  if (entry.gate_exempt) return "Callable from every page, without a grant.";
  if (!entry.granted) {
    return "Not granted: a call is refused with \"Command " + entry.full_name +
           " not allowed by ACL\".";
  }
  if (!entry.unhandled.empty()) {
    return "Granted to the window \"" + main_label + "\", but always answered \"" +
           entry.unhandled + "\".";
  }
  return "Granted to the window \"" + main_label + "\".";
}

// Markdown -------------------------------------------------------------------

const char* const kMarkdownIntro = R"(# Quenora page API

This is the native bridge as the hosted application's pages see it. It is
generated by the `quenora_page_api` target from the command tables, the
documentation written beside each row and the permission catalogue; do not
edit it by hand. The TypeScript declarations of the same API are in
[`quenora.d.ts`](quenora.d.ts).

## Calling a command

```ts
const bridge = window.__KAVRA_INTERNALS__; // absent in a plain browser
if (bridge) {
  const title = await bridge.invoke("plugin:window|title");
  await bridge.invoke("plugin:path|join", { paths: ["C:\\a", "b"] });
}
```

`invoke(cmd, args, options)` sends one call and returns a promise. `args` is
one object of named arguments (`{}` when left out); its keys are the
arguments below, in lower camel case. The promise resolves with the
command's result (JSON, or an `ArrayBuffer` for raw bytes) and rejects with
an error text, a string. Besides each command's own errors, any call can be
rejected with:

- "Command plugin:{group}|{command} not allowed by ACL": the capability does
  not grant the command to the calling page (only pages of the hosted
  application's origin in the main window are granted anything). A command
  that does not exist at all, a misspelled `plugin:path|jion` say, gets the
  same text: the access check runs before the call is routed to its group
  and refuses whatever no grant names, so the call never reaches the point
  where it would be "not found". A development build says on standard error
  which of the two it is, once per command;
- "invalid args `{key}` for command `{command}`: {reason}": an argument is
  missing or has the wrong JSON type, for example "invalid args `event` for
  command `listen`: command listen missing required key event". An optional
  argument may be left out or given as null.

Results and event payloads give positions and sizes in device pixels.

## Transports and the page's Content-Security-Policy

`invoke` sends each call as a POST to the bridge's own address,
`http://ipc.localhost/<command>`. Once such a POST fails in a document (the
engine refuses to send it, or its reply cannot be read), the console shows
the warning "IPC custom protocol failed, Kavra will now use the postMessage
interface instead" and that document sends the failed call again, and every
later call, over the web view's message channel (`window.ipc.postMessage`),
for as long as it lives; a reload starts with the POST again. A development
build also says so on standard error, once per document, with the likely
cause. A call runs at most once whichever way it comes: a call sent again
gets the answer of its first run, and a call of a document that has ended (a
reload while calls were in flight) runs nowhere else.

What the promise settles with is the same on both transports:

| Result | POST to `http://ipc.localhost/` | Message channel |
|---|---|---|
| a JSON value | the value | the value |
| raw bytes (`plugin:image\|rgba`) | an `ArrayBuffer` | an `ArrayBuffer` (the shell writes the bytes into its reply as an array of numbers; the invoke script makes the `ArrayBuffer`) |
| a failure | the error text | the error text |

What changes on the message channel: every reply is a script the shell runs
in the page, so a large reply is written out in full (a 16 KiB byte result
becomes about 60 KB of script text) where the POST carries it as it is; a
reply that arrives after its document has ended is dropped on both. A
message the shell cannot read only writes a console error and leaves its
promise pending, where a POST it cannot read is rejected with the reason.

The sources the bridge needs in the page's policy, the same on every engine
(WebView2 in the product, Chromium and WebKitGTK in development: each engine
checks the page's requests against these addresses, whatever it does with
them afterwards):

| Directive | Source | For |
|---|---|---|
| `connect-src` | `http://ipc.localhost` | every call (`https://ipc.localhost` in a web view that uses the https scheme) |
| `connect-src`, or the directive of what loads it (`img-src`, `script-src`, ...) | `http://kavra.localhost` | content of the application scheme, if the page loads any |

For example `Content-Security-Policy: connect-src 'self' http://ipc.localhost`.
Without `http://ipc.localhost` the bridge still works, over the message
channel, as above; without `http://kavra.localhost` the application scheme's
content does not load.

## Page globals

The shell installs these before any script of the page runs. Every property
is read-only. In a plain browser, or a page the shell does not serve, none
of them exists: the declarations type each one as possibly absent, so that a
page checks before use.

| Global | What it is |
|---|---|
| `window.isKavra` | `true` |
| `window.__KAVRA_INTERNALS__.invoke(cmd, args?, options?)` | calls a command; `options.headers` adds request headers |
| `window.__KAVRA_INTERNALS__.transformCallback(callback, once?)` | registers a callback, returns its id (a random unsigned 32-bit number); `once` removes it after its first call |
| `window.__KAVRA_INTERNALS__.unregisterCallback(id)` | removes a callback |
| `window.__KAVRA_INTERNALS__.runCallback(id, data)` | calls a callback (the shell delivers replies, channel messages and events this way) |
| `window.__KAVRA_INTERNALS__.callbacks` | the callback map, id to callback |
| `window.__KAVRA_INTERNALS__.convertFileSrc(path, protocol?)` | `http://{protocol}.localhost/{encoded path}`, protocol `asset` by default |
| `window.__KAVRA_INTERNALS__.metadata` | `{ currentWindow: { label }, currentWebview: { label } }` |
| `window.__KAVRA_INTERNALS__.plugins.path` | `{ sep: "\\", delimiter: ";" }` |
| `window.__KAVRA_INTERNALS__.ipc(message)`, `.postMessage(message)` | the transport behind `invoke` |
| `window.__KAVRA_INTERNALS__.__KAVRA_PATTERN__` | `{ pattern: "brownfield" }` |
| `window.__KAVRA_EVENT_PLUGIN_INTERNALS__.unregisterListener(event, eventId)` | drops the callback of a listener (call `plugin:event\|unlisten` too) |
| `window.__internal_unstable_listeners_function_id__` | the event delivery function |
| `window.__internal_unstable_listeners_object_id__` | the listener table, made by the first listen |
| `window.ipc.postMessage(text)` | the web view's message channel |

## Base directories

The `directory` codes of `plugin:path|resolve_directory`, the folder each
means in the Windows program (its known folder, read with
`SHGetKnownFolderPath`) and on the Linux hosts. On Linux every folder reads as
a Windows path on drive Z: (`/home/ana` is `Z:\home\ana`), so that the path
rules are the same everywhere. The application folders end with the
application identifier `py.brevalon.escritorio`.

| Code | Name | Windows | Linux |
|---|---|---|---|
| 1 | `$AUDIO` | FOLDERID_Music | the XDG music folder |
| 2 | `$CACHE` | FOLDERID_LocalAppData | `$XDG_DATA_HOME` (`~/.local/share`) |
| 3 | `$CONFIG` | FOLDERID_RoamingAppData | `$XDG_CONFIG_HOME` (`~/.config`) |
| 4 | `$DATA` | FOLDERID_RoamingAppData | `$XDG_CONFIG_HOME` |
| 5 | `$LOCALDATA` | FOLDERID_LocalAppData | `$XDG_DATA_HOME` |
| 6 | `$DOCUMENT` | FOLDERID_Documents | the XDG documents folder |
| 7 | `$DOWNLOAD` | FOLDERID_Downloads | the XDG download folder |
| 8 | `$PICTURE` | FOLDERID_Pictures | the XDG pictures folder |
| 9 | `$PUBLIC` | FOLDERID_Public | the XDG public-share folder |
| 10 | `$VIDEO` | FOLDERID_Videos | the XDG videos folder |
| 11 | `$RESOURCE` | the folder of `quenora.exe` | the program's folder |
| 12 | `$TEMP` | `GetTempPath2W`, with its trailing `\` | `$TMPDIR` or `/tmp`, with a trailing `\` |
| 13 | `$APPCONFIG` | FOLDERID_RoamingAppData`\py.brevalon.escritorio` | `$XDG_CONFIG_HOME\py.brevalon.escritorio` |
| 14 | `$APPDATA` | FOLDERID_RoamingAppData`\py.brevalon.escritorio` | `$XDG_CONFIG_HOME\py.brevalon.escritorio` |
| 15 | `$APPLOCALDATA` | FOLDERID_LocalAppData`\py.brevalon.escritorio` | `$XDG_DATA_HOME\py.brevalon.escritorio` |
| 16 | `$APPCACHE` | FOLDERID_LocalAppData`\py.brevalon.escritorio` | `$XDG_DATA_HOME\py.brevalon.escritorio` |
| 17 | `$APPLOG` | FOLDERID_LocalAppData`\py.brevalon.escritorio\logs` | `$XDG_DATA_HOME\py.brevalon.escritorio\logs` |
| 18 | `$DESKTOP` | FOLDERID_Desktop | the XDG desktop folder |
| 19 | `$EXE` | none: "unknown path" | none: "unknown path" |
| 20 | `$FONT` | none: "unknown path" | none: "unknown path" |
| 21 | `$HOME` | FOLDERID_Profile | `$HOME` |
| 22 | `$RUNTIME` | none: "unknown path" | none: "unknown path" |
| 23 | `$TEMPLATE` | FOLDERID_Templates | the XDG templates folder |

The "XDG" folders are the user directories as the GTK program reads them
(`xdg-user-dirs`); the Chromium program takes `~/Music`, `~/Documents`,
`~/Downloads`, `~/Pictures`, `~/Public`, `~/Videos`, `~/Desktop` and
`~/Templates`. A folder the system does not know answers "unknown path".

## Accelerators

A menu item's `accelerator` (and `plugin:menu|set_accelerator`) is text such
as `CmdOrCtrl+Shift+S`, `ctrl + s` or `Alt+F4`: parts split at `+`, white
space around each part ignored, every part but the last a modifier, the last
the key, all in any letter case.

- Modifiers: `Alt` (also `Option`); `Control` (`Ctrl`, and `CmdOrCtrl`,
  `CmdOrControl`, `CommandOrCtrl`, `CommandOrControl`: the "command or control"
  key is Control here); `Super` (`Meta`, `Cmd`, `Command`: the Windows logo
  key); `Shift`. Repeating one changes nothing.
- The key: its KeyboardEvent `code` name (`KeyA`, `Digit1`, `Home`, `F5`,
  `NumpadAdd`, `AudioVolumeMute`) or a short alias (`A`, `1`, `Esc`, `NumPlus`,
  `VolumeMute`).
- `+` is never a key: `Ctrl+`, `Ctrl++` fail; the plus key is `Shift+Equal`,
  or `NumAdd` on the numeric keypad.

The failures, each inside "menu error: {}": "Found empty token while parsing
accelerator: {text}" (an empty part), "Invalid accelerator format: \"{text}\",
an accelerator should have the modifiers first and only one main key, for
example: \"Shift + Alt + K\"" (a part before the last is no modifier),
"Unrecognized accelerator key: \"{part}\"" (the last part names no key), in
that order. A development build's F5, Ctrl+R, F12 and Ctrl+Shift+I give way
to a menu accelerator on the same key.
)";

const char* const kMarkdownEvents = R"(
## Listening for events

```ts
const bridge = window.__KAVRA_INTERNALS__; // absent in a plain browser
if (bridge) {
  const eventId = await bridge.invoke("plugin:event|listen", {
    event: "kavra://resize",
    target: { kind: "Window", label: "main" },
    handler: bridge.transformCallback((e) => console.log(e.payload.width, e.payload.height)),
  });
  // later
  window.__KAVRA_EVENT_PLUGIN_INTERNALS__?.unregisterListener("kavra://resize", eventId);
  await bridge.invoke("plugin:event|unlisten", { event: "kavra://resize", eventId });
}
```

In the declarations the event commands are typed by the event name. The
shell's own events all begin with `kavra://`; a name that begins with
`kavra:` in any case and is not one of them is a misspelling, and a type
error, as is a name the event-name rule refuses. A shell event's payload is
the one listed below, and a handler written in place, as above, gets that
event's object. Any other name the rule allows is the page's own, with an
unknown payload unless the page declares it in `Quenora.AppEvents`.

The handler is called with `{ event, id, payload }`. A channel argument (the
`handler` of a menu item) is the text `__CHANNEL__:` followed by a callback
id; its callback gets `{ message, index }` for each message and
`{ end: true, index }` at the end.
)";

// The anchor a heading gets: lower case, spaces as "-", no punctuation but
// "-" and "_".
std::string anchor(std::string_view heading) {
  std::string out;
  for (char c : heading) {
    if (c >= 'A' && c <= 'Z')
      out += static_cast<char>(c - 'A' + 'a');
    else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_')
      out += c;
    else if (c == ' ')
      out += '-';
  }
  return out;
}

std::string md_code(std::string_view text) {
  // A code span holding backticks is fenced by two.
  if (text.find('`') != std::string_view::npos) return "`` " + std::string(text) + " ``";
  return "`" + std::string(text) + "`";
}

std::string md_cell(std::string text) {
  std::string out;
  for (char c : text) {
    if (c == '|')
      out += "\\|";
    else
      out += c;
  }
  return out;
}

// What the examples' names stand for, made as the list says.
std::string markdown_example_values() {
  std::string out =
      "\n## Examples\n\n"
      "Each command below shows one call; the test suites run every one of them on\n"
      "the shell (the ones the main window is granted in real web views too), so\n"
      "what they show is what the shell does. `invoke` is\n"
      "`window.__KAVRA_INTERNALS__.invoke`; `callback` is a callback id from\n"
      "`transformCallback`, `channel` is `\"__CHANNEL__:\" + callback`; the other\n"
      "names are made first, each by the call shown (and a label other than\n"
      "\"main\", such as \"settings\", names a window opened before):\n\n"
      "| Name | What it is | Made by |\n|---|---|---|\n";
  for (const auto& value : example_values()) {
    out += "| `" + std::string(value.name.substr(1)) + "` | " + std::string(value.what) + " | " +
           md_cell(md_code(std::string(value.command) + " " + example_js(value.args))) + " |\n";
  }
  return out;
}

void markdown_entry(std::string& out, const Entry& entry, const std::string& main_label) {
  out += "### `" + entry.full_name + "`\n\n";
  out += grant_text(entry, main_label);
  if (entry.row != nullptr && !entry.row->target.among_parameters) {
    out += target_text(entry.row->runs_on);
  }
  out += "\n\n";
  if (entry.doc != nullptr) out += std::string(entry.doc->summary) + "\n\n";
  if (entry.row != nullptr) {
    if (entry.arguments.empty()) {
      out += "Arguments: none.\n\n";
    } else {
      out += "| Argument | Type | Required |\n|---|---|---|\n";
      for (const auto& arg : entry.arguments) {
        out += "| `" + arg.key + "` | " + md_cell(md_code(arg.type)) + " | " +
               (arg.optional ? "no" : "yes") + " |\n";
      }
      out += "\n";
    }
  }
  out += "Result: " + md_code(result_type(entry)) + "\n\n";
  if (entry.row != nullptr) {
    const auto example = example_of(entry);
    out += "Example:\n\n```ts\nawait invoke(\"" + entry.full_name + "\"";
    if (example.args != "{}") out += ", " + example_js(example.args);
    out += ");";
    if (example.rejects) {
      out += " // rejects with \"" + std::string(example.answer) + "\"";
    } else if (!example.answer.empty()) {
      out += " // " + std::string(example.answer);
    }
    out += "\n```\n\n";
  }
  const auto errors = errors_of(entry);
  if (!errors.empty()) {
    out += "Errors:\n\n";
    for (const auto& error : errors) out += "- \"" + error + "\"\n";
    out += "\n";
  }
}

void markdown_events(std::string& out) {
  out += "## Events the shell emits\n\n";
  out +=
      "Listen for them with `plugin:event|listen`. \"The window\" is the target\n"
      "`{ kind: \"Window\", label }`, \"the label\" `{ kind: \"AnyLabel\", label }`,\n"
      "\"everyone\" `{ kind: \"Any\" }`. Menu items report their activations on their\n"
      "handler channel instead (the message is the item's menu id).\n\n";
  out += "| Event | Target | Payload | Example | When |\n|---|---|---|---|---|\n";
  for (const auto& event : docs::event_docs()) {
    out += "| `" + std::string(event.name) + "` | " + std::string(event.target) + " | " +
           md_cell(md_code(event.payload)) + " | " + md_cell(md_code(event.example)) + " | " +
           std::string(event.summary) + " |\n";
  }
  out += "\n";
}

void markdown_types(std::string& out) {
  out += "## Types\n\n";
  out += "The TypeScript types named above (namespace `Quenora` of the declarations).\n\n";
  for (const auto& type : docs::named_types()) {
    out += "### `" + type.name + "`\n\n" + type.summary + "\n\n```ts\ntype " + type.name + " = " +
           type.definition + ";\n```\n\n";
    if (type.name == "BaseDirectory") {
      out += "| Code | Folder |\n|---|---|\n";
      for (auto i = static_cast<int>(commands::BaseDirectory::Audio);
           i <= static_cast<int>(commands::BaseDirectory::Template); ++i) {
        out += "| " + std::to_string(i) + " | `" +
               std::string(commands::variable_name(static_cast<commands::BaseDirectory>(i))) +
               "` |\n";
      }
      out += "\n";
    }
  }
}

// TypeScript -------------------------------------------------------------------

const char* const kDeclarationsHead =
    R"(// Quenora page API: the globals the shell installs into every page and the
// commands the main window may call, with their arguments and results.
// Generated by the quenora_page_api target from the command tables, their
// rows' documentation and the permission catalogue; do not edit by hand.
// The reference is docs/page-api.md. Needs TypeScript 4.5 or newer and its
// DOM library ("lib": ["dom", ...]).
//
// The hosted application also runs in plain browsers, where none of these
// globals exists: they are all declared as possibly absent, so that a page
// checks before use (`const bridge = window.__KAVRA_INTERNALS__; if (bridge)
// ...`); tsc holds a page to it under "strict" (or "strictNullChecks").

declare namespace Quenora {
)";

// The part of the namespace after the generated tables, up to the invoke
// overloads of the event commands (printed from the rows) and after them.
const char* const kDeclarationsTail = R"(
  type CommandName = keyof Commands;
  type Args<C extends CommandName> = Commands[C]["args"];
  type Result<C extends CommandName> = Commands[C]["result"];

  interface InvokeOptions {
    /** Extra request headers. */
    headers?: Record<string, string> | Headers;
  }

  /** The rest of an invoke call: the arguments may be left out when none is required. */
  type InvokeRest<C extends CommandName> = {} extends Args<C>
    ? [args?: Args<C>, options?: InvokeOptions]
    : [args: Args<C>, options?: InvokeOptions];

  /** What `invoke` hands to the transport. */
  interface InvokeMessage {
    cmd: string;
    callback: number;
    error: number;
    payload: unknown;
    options?: InvokeOptions;
  }

  /** The event object a listener's callback gets. */
  interface Event<T> {
    event: string;
    id: number;
    payload: T;
  }

  /**
   * The page's own events and their payloads: declare them by merging into
   * this interface (`declare global { namespace Quenora { interface AppEvents
   * { "order-saved": { id: number } } } }` in a module), and their names and
   * payloads are checked as the shell's are.
   */
  interface AppEvents {}

  /** The events whose payloads the types know: the shell's and the page's declared ones. */
  type KnownEvents = Events & AppEvents;

  /**
   * An event name as the event commands take it: a known event, or a name of
   * the page's own (see `CustomEventName`).
   */
  type EventName<E extends string> = E extends keyof KnownEvents ? E : CustomEventName<E, KnownEvents>;

  /** The payload of an event: known for the shell's events and the page's declared ones. */
  type EventPayload<E extends string> = E extends keyof KnownEvents ? KnownEvents[E] : unknown;

  /** A known event's `payload` argument: required unless the event's payload may be null. */
  type EventPayloadArg<P> = null extends P ? { payload?: P | null } : { payload: P };

  /**
   * A callback id from `transformCallback`, carrying in the types what its
   * callback takes, so that a listener's handler must take the event object
   * of the event it listens for. (The member exists only in the types; its
   * name cannot be written as a property access.)
   */
  type CallbackId<T> = number & { readonly " callback data": (data: T) => void };

  interface Internals {
    /**
     * Calls a command; rejects with the error text (a string).
     * Only the commands the main window can call are typed
     * (`UncallableCommands` lists the others and what they answer).
     * The result has the same type over either transport (a POST to
     * http://ipc.localhost/, or the message channel once a POST has failed):
     * JSON as its value, raw bytes as an ArrayBuffer. The page's
     * Content-Security-Policy must allow `connect-src http://ipc.localhost`
     * for the POST; without it every call goes over the message channel.
     *
     * The event commands are typed by the event name: a shell event's name
     * must be spelled as the shell emits it, its payload is the shell's, and
     * a listener's handler (an id from `transformCallback`) gets the event
     * object of that event; any other name the event-name rule allows is the
     * page's own, with an unknown payload (or the one it declares in
     * `AppEvents`). A handler written in place for an undeclared name of the
     * page's own takes no type from the name: give its parameter a type
     * (`(e: Quenora.Event<unknown>) => ...`) or make it beforehand.
     */
)";

const char* const kDeclarationsInternals = R"(
    /** Registers a callback and returns its id; `once` removes it after its first call. */
    transformCallback<T = unknown>(callback?: (data: T) => unknown, once?: boolean): CallbackId<T>;
    unregisterCallback(id: number): void;
    runCallback(id: number, data: unknown): unknown;
    readonly callbacks: Map<number, (data: unknown) => unknown>;
    /** `http://{protocol}.localhost/{encoded path}`; protocol "asset" by default. */
    convertFileSrc(filePath: string, protocol?: string): string;
    readonly metadata: {
      readonly currentWindow: { readonly label: string };
      readonly currentWebview: { readonly label: string };
    };
    readonly plugins: {
      readonly path: { readonly sep: "\\"; readonly delimiter: ";" };
    };
    readonly ipc: (message: InvokeMessage) => void;
    readonly postMessage: (message: InvokeMessage) => void;
    readonly __KAVRA_PATTERN__: { readonly pattern: "brownfield" };
  }

  interface EventPluginInternals {
    /** Drops the callback of a listener (unlisten it with plugin:event|unlisten too). */
    unregisterListener(event: string, eventId: number): void;
  }

  /** The page-side listener table: event name, then event id. */
  type ListenerTable = {
    readonly [event: string]: { [eventId: string]: { target: EventTarget; handlerId: number } };
  };
}

// Every global is absent in a plain browser, and in a page the shell does
// not serve.
interface Window {
  /** `true` in the shell. */
  readonly isKavra?: true;
  /** The bridge. */
  readonly __KAVRA_INTERNALS__?: Quenora.Internals;
  readonly __KAVRA_EVENT_PLUGIN_INTERNALS__?: Quenora.EventPluginInternals;
  /** The event delivery function the shell calls. */
  readonly __internal_unstable_listeners_function_id__?: (
    eventData: { event: string; payload: unknown },
    ids: number[]
  ) => void;
  /** Made by the first listen. */
  readonly __internal_unstable_listeners_object_id__?: Quenora.ListenerTable;
  /** The web view's message channel. */
  readonly ipc?: { readonly postMessage: (message: string) => void };
}
)";

std::string ts_comment(std::string_view text, std::string_view indent) {
  // Keeps a comment's text from closing it.
  std::string body(text);
  for (std::size_t at = body.find("*/"); at != std::string::npos; at = body.find("*/", at)) {
    body.replace(at, 2, "* /");
  }
  return std::string(indent) + "/** " + body + " */\n";
}

const Entry* find_entry(const Model& model, std::string_view full_name) {
  for (const auto& group : model.groups) {
    for (const auto& entry : group.entries) {
      if (entry.full_name == full_name) return &entry;
    }
  }
  return nullptr;
}

// What the drag-region script does, as far as the capability lets it.
std::string drag_region_text(const Model& model) {
  auto does = [&](std::string_view command, std::string_view effect) {
    const Entry* entry = find_entry(model, command);
    const bool granted = entry != nullptr && entry->granted && entry->unhandled.empty();
    return "`" + std::string(command) + "`, " +
           (granted ? std::string(effect)
                    : "which the main window is not granted: nothing happens");
  };
  return "\nA press on an element with the attribute `data-kavra-drag-region` (empty or\n"
         "`true`: on the element itself; `deep`: anywhere inside it) calls " +
         does("plugin:window|start_dragging", "which moves the window with the mouse") +
         "; a double click calls " +
         does("plugin:window|internal_toggle_maximize", "which toggles maximization") +
         ". Buttons, links, inputs and other clickable elements inside a region do not drag.\n";
}

}  // namespace

std::string page_api_markdown() {
  const Model model = build_model();
  std::string out = kMarkdownIntro;
  out += drag_region_text(model);
  out += kMarkdownEvents;
  out += markdown_example_values();
  out += "\n## Commands\n\n";
  out += "| Group | Commands | Granted to the main window |\n|---|---|---|\n";
  for (const auto& group : model.groups) {
    const auto granted = std::count_if(group.entries.begin(), group.entries.end(),
                                       [](const Entry& e) { return e.granted; });
    out += "| [`" + group.name + "`](#" + anchor("Group " + group.name) + ") | " +
           std::to_string(group.entries.size()) + " | " + std::to_string(granted) + " |\n";
  }
  out += "\n";
  for (const auto& group : model.groups) {
    out += "## Group " + group.name + "\n\n";
    if (!group.registered) {
      out +=
          "The catalogue lists this group, but the shell has no such group: every call "
          "that passes the access check is answered \"plugin " +
          group.name + " not found\".\n\n";
    }
    out += "| Command | Main window | Result |\n|---|---|---|\n";
    for (const auto& entry : group.entries) {
      out += "| [`" + entry.command + "`](#" + anchor(entry.full_name) + ") | " +
             (entry.granted ? "granted" : "refused") + " | " +
             md_cell(md_code(result_type(entry))) + " |\n";
    }
    out += "\n";
    for (const auto& entry : group.entries) markdown_entry(out, entry, model.main_label);
  }
  markdown_events(out);
  markdown_types(out);
  // One newline at the end.
  while (out.size() > 1 && out[out.size() - 1] == '\n' && out[out.size() - 2] == '\n') {
    out.pop_back();
  }
  return out;
}

namespace {

// The shell's events all carry this prefix; a page's own name beginning with
// it (in any case) is taken for a misspelling of one of them.
constexpr std::string_view kShellEventPrefix = "kavra:";

bool names_event(const PageApiArgument& arg) { return arg.decoded == typeid(bridge::EventName); }

// A command whose arguments name an event: typed by the name.
bool event_command(const PageApiCommand& command) {
  return std::any_of(command.arguments.begin(), command.arguments.end(), names_event);
}

std::string ts_string(std::string_view text) { return Json(std::string(text)).dump(); }

std::string ts_args(const PageApiCommand& command) {
  if (!command.has_row || command.gate_exempt) return "{ [key: string]: unknown }";
  // No key at all: `{}` would let any object through.
  if (command.arguments.empty()) return "Record<string, never>";
  std::string out = "{ ";
  for (std::size_t i = 0; i < command.arguments.size(); ++i) {
    const auto& arg = command.arguments[i];
    if (i > 0) out += "; ";
    out += arg.key + (arg.optional ? "?: " + arg.type + " | null" : ": " + arg.type);
  }
  return out + " }";
}

// What a page gets from a command it cannot call: the one rejection, or the
// handler's own errors for a command that always fails.
std::vector<std::string> rejections_of(const PageApiCommand& command) {
  if (!command.granted) return {"Command " + command.full_name + " not allowed by ACL"};
  if (!command.unhandled.empty()) return {command.unhandled};
  return command.errors;
}

// The ASCII characters the event-name rule refuses, as the shell's own rule
// answers them; the types cannot tell Unicode letters and digits from other
// characters, so everything beyond ASCII is left to the shell.
std::string refused_event_characters() {
  std::string out;
  for (int c = 0; c < 0x80; ++c) {
    const std::string text(1, static_cast<char>(c));
    if (bridge::is_valid_event_name(text)) continue;
    if (!out.empty()) out += " | ";
    if (c < 0x20 || c == 0x7f) {
      static const char* const hex = "0123456789abcdef";
      out += "\"\\u00";
      out += hex[c >> 4];
      out += hex[c & 0xf];
      out += '"';
    } else {
      out += ts_string(text);
    }
  }
  return out;
}

// The arguments of one overload of an event command: `known`, for the event
// K of the known events; otherwise for a page's own event name E.
std::string event_overload_args(const PageApiCommand& command, bool known) {
  std::string out = "{ ";
  bool payload = false;
  bool first = true;
  for (const auto& arg : command.arguments) {
    std::string member;
    if (names_event(arg)) {
      member = "event: " + std::string(known ? "K" : "CustomEventName<E, KnownEvents>");
    } else if (arg.key == "payload" && arg.decoded == typeid(Json)) {
      // A known event's payload is its own, required unless it may be null.
      if (known) {
        payload = true;
        continue;
      }
      member = "payload?: unknown";
    } else if (arg.key == "handler") {
      // A listener's callback: for a known event it takes that event's object.
      member = std::string("handler: ") + (known ? "CallbackId<Event<KnownEvents[K]>>" : "number");
    } else {
      member = arg.key + (arg.optional ? "?: " + arg.type + " | null" : ": " + arg.type);
    }
    out += (first ? "" : "; ") + member;
    first = false;
  }
  out += " }";
  if (payload) out += " & EventPayloadArg<KnownEvents[K]>";
  return out;
}

std::string event_overloads(const PageApiModel& model) {
  std::string out;
  for (const auto& [group, commands] : model.groups) {
    for (const auto& command : commands) {
      if (!page_api_callable(command) || !event_command(command)) continue;
      const std::string cmd = ts_string(command.full_name);
      const std::string result = "Promise<" + command.result + ">";
      // The known events first, as one union told apart by the name, so that
      // a handler's callback written in place takes its event's object.
      out += "    invoke(cmd: " + cmd +
             ", args: { [K in keyof KnownEvents & string]: " + event_overload_args(command, true) +
             " }[keyof KnownEvents & string], options?: InvokeOptions): " + result + ";\n";
      // The same for a name known only as a type parameter (a page's own
      // generic wrapper).
      out += "    invoke<K extends keyof KnownEvents & string>(cmd: " + cmd +
             ", args: " + event_overload_args(command, true) +
             ", options?: InvokeOptions): " + result + ";\n";
      out += "    invoke<E extends string>(cmd: " + cmd +
             ", args: " + event_overload_args(command, false) +
             ", options?: InvokeOptions): " + result + ";\n";
    }
  }
  return out;
}

std::string event_command_names(const PageApiModel& model) {
  std::string out;
  for (const auto& [group, commands] : model.groups) {
    for (const auto& command : commands) {
      if (!page_api_callable(command) || !event_command(command)) continue;
      out += (out.empty() ? "" : " | ") + ts_string(command.full_name);
    }
  }
  return out.empty() ? "never" : out;
}

}  // namespace

bool page_api_callable(const PageApiCommand& command) {
  return command.granted && (command.has_row || command.gate_exempt) && command.unhandled.empty() &&
         command.result != "never";
}

std::string page_api_typescript_types(const PageApiModel& model, bool exported) {
  const std::string lead = exported ? "export " : "";
  const std::string in = exported ? "" : "  ";
  const std::string in2 = in + "  ";
  std::string out;
  for (const auto& type : docs::named_types()) {
    out += ts_comment(type.summary, in);
    out += in + lead + "type " + type.name + " = " + type.definition + ";\n";
  }

  out += "\n" + in + "/** The commands the window \"" + model.main_label +
         "\" can call: their arguments and results. */\n";
  out += in + lead + "interface Commands {\n";
  for (const auto& [group, commands] : model.groups) {
    for (const auto& command : commands) {
      if (!page_api_callable(command)) continue;
      if (!command.summary.empty()) out += ts_comment(command.summary, in2);
      out += in2 + ts_string(command.full_name) + ": { args: " + ts_args(command) +
             "; result: " + command.result + " };\n";
    }
  }
  out += in + "}\n\n";

  out += in + "/**\n" + in + " * The commands the window \"" + model.main_label +
         "\" can never call: not granted\n" + in +
         " * to it, answered by no group, or always failing. Each one's text is what\n" + in +
         " * every call of it is rejected with. Not callable through `invoke`.\n" + in + " */\n";
  out += in + lead + "interface UncallableCommands {\n";
  for (const auto& [group, commands] : model.groups) {
    for (const auto& command : commands) {
      if (page_api_callable(command)) continue;
      std::string texts;
      for (const auto& text : rejections_of(command)) {
        texts += (texts.empty() ? "" : " | ") + ts_string(text);
      }
      out += in2 + ts_string(command.full_name) + ": " + (texts.empty() ? "string" : texts) + ";\n";
    }
  }
  out += in + "}\n\n";

  out += in + "/** The payloads of the events the shell emits. */\n";
  out += in + lead + "interface Events {\n";
  for (const auto& event : docs::event_docs()) {
    if (std::string_view(event.name).substr(0, kShellEventPrefix.size()) != kShellEventPrefix) {
      throw std::logic_error("the shell's event " + std::string(event.name) +
                             " does not begin with " + std::string(kShellEventPrefix) +
                             ", which tells the shell's events from the page's own");
    }
    out += ts_comment(event.summary, in2);
    out += in2 + ts_string(event.name) + ": " + std::string(event.payload) + ";\n";
  }
  out += in + "}\n\n";

  out += in + "/** The commands whose arguments name an event. */\n";
  out += in + lead + "type EventCommandName = " + event_command_names(model) + ";\n\n";
  out += in +
         "/** An ASCII character the event-name rule refuses (it takes letters, digits, "
         "\"-\", \"/\", \":\" and \"_\"). */\n";
  out += in + lead + "type EventNameRefusedCharacter = " + refused_event_characters() + ";\n";
  out += in +
         "/** Whether no character of a name is one the rule refuses; characters beyond "
         "ASCII are left to the shell (it takes Unicode letters and digits). */\n";
  out += in + lead +
         "type EventNameRuleAllows<S extends string> = S extends `${infer C}${infer Rest}`\n" + in +
         "  ? C extends EventNameRefusedCharacter ? false : EventNameRuleAllows<Rest>\n" + in +
         "  : true;\n";
  out += in + "/**\n" + in +
         " * A name of the page's own events: one the event-name rule allows that is\n" + in +
         " * none of `Known`'s names and does not begin with \"" + std::string(kShellEventPrefix) +
         "\" in any case. The shell's\n" + in +
         " * events are all \"kavra://\" names, so such a name is a misspelling of one\n" + in +
         " * of them (or one the shell never emits). A name known only as `string`\n" + in +
         " * passes.\n" + in + " */\n";
  out += in + lead + "type CustomEventName<E extends string, Known = Events> = string extends E\n" +
         in + "  ? E\n" + in + "  : E extends keyof Known\n" + in + "    ? never\n" + in +
         "    : Lowercase<E> extends `" + std::string(kShellEventPrefix) + "${string}`\n" + in +
         "      ? never\n" + in + "      : EventNameRuleAllows<E> extends true\n" + in +
         "        ? E\n" + in + "        : never;\n";
  return out;
}

std::string page_api_declarations() {
  const PageApiModel model = page_api_model();
  std::string out = kDeclarationsHead;
  // The version stamp: which program and shell the declarations describe.
  auto config = build_app_config();
  const std::string version = config && config->version ? *config->version : "unknown";
  out.insert(
      out.find("\ndeclare namespace Quenora {"),
      "// For Quenora " + version + " (shell " + std::string(commands::kShellVersion) + ").\n");
  out +=
      "  /** The program version (`plugin:app|version`) these declarations describe. */\n"
      "  type Version = \"" +
      version +
      "\";\n"
      "  /** The shell version (`plugin:app|kavra_version`) they describe. */\n"
      "  type ShellVersion = \"" +
      std::string(commands::kShellVersion) + "\";\n";
  out += page_api_typescript_types(model, false);
  out += kDeclarationsTail;
  out += event_overloads(model);
  out +=
      "    invoke<C extends Exclude<CommandName, EventCommandName>>(cmd: C, ...rest: "
      "InvokeRest<C>): Promise<Result<C>>;";
  out += kDeclarationsInternals;
  return out;
}

PageApiModel page_api_model() {
  const Model model = build_model();
  PageApiModel out;
  out.main_label = model.main_label;
  for (const auto& group : model.groups) {
    std::vector<PageApiCommand> commands;
    for (const auto& entry : group.entries) {
      PageApiCommand command;
      command.group = entry.group;
      command.command = entry.command;
      command.full_name = entry.full_name;
      command.unhandled = entry.unhandled;
      command.granted = entry.granted;
      command.gate_exempt = entry.gate_exempt;
      command.has_row = entry.row != nullptr;
      // The row's parameters come last; a target `label` the dispatcher reads itself before them.
      const std::size_t first_param =
          entry.row != nullptr ? entry.arguments.size() - entry.row->params.size() : 0;
      for (std::size_t i = 0; i < entry.arguments.size(); ++i) {
        const auto& arg = entry.arguments[i];
        command.arguments.push_back({arg.key, arg.type, arg.optional,
                                     i < first_param ? std::type_index(typeid(std::string))
                                                     : entry.row->params[i - first_param].type});
      }
      if (entry.doc != nullptr) command.summary = entry.doc->summary;
      command.result = result_type(entry);
      command.errors = errors_of(entry);
      if (entry.row != nullptr) {
        const auto example = example_of(entry);
        command.example_args = example.args;
        command.example_answer = example.answer;
        command.example_rejects = example.rejects;
      }
      commands.push_back(std::move(command));
    }
    out.groups.emplace_back(group.name, std::move(commands));
  }
  return out;
}

const std::vector<ExampleValue>& example_values() {
  static const std::vector<ExampleValue> values{
      {"$image", "plugin:image|new", R"({"rgba":[255,0,0,255],"width":1,"height":1})",
       "the resource id of a 1 x 1 image"},
      {"$item", "plugin:menu|new",
       R"({"kind":"MenuItem","options":{"id":"open","text":"Abrir"},"handler":"$channel"})",
       "a MenuItem with the menu id \"open\""},
      {"$check", "plugin:menu|new",
       R"({"kind":"Check","options":{"text":"Barra de estado"},"handler":"$channel"})",
       "a Check item, not checked"},
      {"$icon", "plugin:menu|new",
       R"({"kind":"Icon","options":{"text":"Imprimir"},"handler":"$channel"})", "an Icon item"},
      {"$submenu", "plugin:menu|new",
       R"({"kind":"Submenu","options":{"text":"Archivo","items":[["$item","MenuItem"]]},)"
       R"("handler":"$channel"})",
       "a Submenu holding `item`"},
      {"$menu", "plugin:menu|new",
       R"({"kind":"Menu","options":{"items":[["$submenu","Submenu"]]},"handler":"$channel"})",
       "a Menu holding `submenu`"},
  };
  return values;
}

std::string page_api_examples() {
  Json values = Json::array();
  for (const auto& value : example_values()) {
    values.push_back(
        {{"name", value.name}, {"cmd", value.command}, {"args", Json::parse(value.args)}});
  }
  Json examples = Json::array();
  for (const auto& [group, commands] : page_api_model().groups) {
    for (const auto& command : commands) {
      if (!command.has_row) continue;
      Json example{{"cmd", command.full_name},
                   {"args", Json::parse(command.example_args)},
                   {"rejects", command.example_rejects},
                   {"granted", command.granted}};
      if (command.example_rejects) {
        example["answer"] = command.example_answer;
      } else if (!command.example_answer.empty()) {
        example["answer"] = Json::parse(command.example_answer);
      }
      examples.push_back(std::move(example));
    }
  }
  return Json{{"values", values}, {"examples", examples}}.dump(2) + "\n";
}

}  // namespace quenora::app
