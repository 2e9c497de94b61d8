#include "commands/path_commands.hpp"

#include <array>
#include <exception>
#include <utility>
#include <vector>

#include "bridge/command_args.hpp"
#include "bridge/init_scripts.hpp"
#include "commands/windows_path.hpp"
#include "support/error_text.hpp"
#include "support/text.hpp"

namespace quenora::commands {
namespace {

using bridge::Call;
using bridge::Optional;
using bridge::Reply;
using bridge::Required;
using host::KnownFolder;

constexpr std::string_view kUnknownPath = "unknown path";
constexpr std::string_view kNoCurrentDirectory = "failed to read current dir: {}";
constexpr std::string_view kNoParent = "path does not have a parent";
constexpr std::string_view kNoExtension = "path does not have an extension";
constexpr std::string_view kNoBasename = "path does not have a basename";

// Where each code's folder comes from, in code order.
enum class Source { Known, ApplicationKnown, ApplicationLog, Resource, Temp, None };

// The folder is read for the Known, ApplicationKnown and ApplicationLog sources; rows with another
// source leave it at its default.
struct DirectoryRule {
  std::string_view variable;
  Source source;
  KnownFolder folder;
};

// The position of a row is its code on the wire, counted from 1: "$AUDIO" is 1, "$RESOURCE" is 11
// and "$TEMPLATE" is 23. A row put in the middle would shift the codes of all rows after it.
constexpr std::array<DirectoryRule, 23> kDirectories = {{
    {"$AUDIO", Source::Known, KnownFolder::Audio},
    {"$CACHE", Source::Known, KnownFolder::LocalAppData},
    {"$CONFIG", Source::Known, KnownFolder::RoamingAppData},
    {"$DATA", Source::Known, KnownFolder::RoamingAppData},
    {"$LOCALDATA", Source::Known, KnownFolder::LocalAppData},
    {"$DOCUMENT", Source::Known, KnownFolder::Documents},
    {"$DOWNLOAD", Source::Known, KnownFolder::Downloads},
    {"$PICTURE", Source::Known, KnownFolder::Pictures},
    {"$PUBLIC", Source::Known, KnownFolder::Public},
    {"$VIDEO", Source::Known, KnownFolder::Videos},
    {"$RESOURCE", Source::Resource, {}},
    {"$TEMP", Source::Temp, {}},
    {"$APPCONFIG", Source::ApplicationKnown, KnownFolder::RoamingAppData},
    {"$APPDATA", Source::ApplicationKnown, KnownFolder::RoamingAppData},
    {"$APPLOCALDATA", Source::ApplicationKnown, KnownFolder::LocalAppData},
    {"$APPCACHE", Source::ApplicationKnown, KnownFolder::LocalAppData},
    {"$APPLOG", Source::ApplicationLog, KnownFolder::LocalAppData},
    {"$DESKTOP", Source::Known, KnownFolder::Desktop},
    {"$EXE", Source::None, {}},
    {"$FONT", Source::None, {}},
    {"$HOME", Source::Known, KnownFolder::Profile},
    {"$RUNTIME", Source::None, {}},
    {"$TEMPLATE", Source::Known, KnownFolder::Templates},
}};

const DirectoryRule& rule_of(BaseDirectory directory) {
  // Indexing is unchecked, so the value must lie between 1 and the table size. The decoder ensures
  // this for codes that come from a page.
  return kDirectories[static_cast<std::size_t>(directory) - 1];
}

// Replies carry page text back as JSON strings, which must be UTF-8.
Reply answer(const Expected<std::string, std::string>& outcome) {
  if (outcome) return Json(utf8_lossy(*outcome));
  return Reply::error(utf8_lossy(outcome.error()));
}

// A function that is not set in the environment gives "unknown path" instead of being called, and
// so does a folder the system cannot name.
Expected<std::string, std::string> base_folder(const PathEnvironment& environment,
                                               BaseDirectory directory) {
  const auto& rule = rule_of(directory);
  auto known = [&](KnownFolder folder) -> std::optional<std::string> {
    if (!environment.known_folder) return std::nullopt;
    return environment.known_folder(folder);
  };
  switch (rule.source) {
    case Source::Known:
    case Source::ApplicationKnown:
    case Source::ApplicationLog: {
      auto folder = known(rule.folder);
      if (!folder) return Unexpected(std::string(kUnknownPath));
      if (rule.source == Source::Known) return std::move(*folder);
      // Application folders lie one level below the known folder. With the identifier "my.app",
      // "$APPDATA" is "my.app" under the roaming folder, and "$APPLOG" is "my.app\logs" under the
      // local one.
      auto path = winpath::push(*folder, environment.identifier);
      if (rule.source == Source::ApplicationLog) path = winpath::push(path, "logs");
      return path;
    }
    case Source::Resource: {
      if (!environment.program_path) return Unexpected(std::string(kUnknownPath));
      const auto program = environment.program_path();
      if (!program) return Unexpected(std::string(kUnknownPath));
      // Resources are looked for beside the program, so "C:\App\run.exe" gives "C:\App".
      const auto folder = winpath::parent(*program);
      if (!folder) return Unexpected(std::string(kUnknownPath));
      return std::string(*folder);
    }
    case Source::Temp:
      if (!environment.temp_directory) return Unexpected(std::string(kUnknownPath));
      return environment.temp_directory();
    // "$EXE", "$FONT" and "$RUNTIME" keep their codes but have no folder here, so they end in the
    // error below.
    case Source::None:
      break;
  }
  return Unexpected(std::string(kUnknownPath));
}

// A page-given path made harmless below the resource folder: prefixes and "."
// go, a root becomes "_root_" and ".." becomes "_up_". Names of verbatim paths
// may hold "/", which is a separator again once the name leaves the verbatim
// path, so they are split the same way.
std::string resource_relative(std::string_view path) {
  const auto parsed = winpath::parse(path);
  std::string out;
  // The separator goes between names and not before the first, so the result never starts with a
  // backslash and stays relative.
  auto add = [&](std::string_view name) {
    if (!out.empty()) out += '\\';
    out += name;
  };
  auto add_name = [&](std::string_view name) {
    if (name.empty() || name == ".") return;
    add(name == ".." ? "_up_" : name);
  };
  // The prefix is left out simply by not being added. "C:\a\..\b" becomes "_root_\a\_up_\b".
  if (parsed.has_root()) add("_root_");
  for (const auto& component : parsed.components) {
    switch (component.kind) {
      case winpath::ComponentKind::CurrentDir:
        break;
      case winpath::ComponentKind::ParentDir:
        add("_up_");
        break;
      case winpath::ComponentKind::Normal: {
        auto name = component.text;
        // Takes off one part per slash. The verbatim name "a/../b" yields "a", "_up_" and "b";
        // kept whole, its ".." would become a step upwards once joined to the folder.
        for (auto slash = name.find('/'); slash != std::string_view::npos; slash = name.find('/')) {
          add_name(name.substr(0, slash));
          name.remove_prefix(slash + 1);
        }
        // What follows the last slash, or the whole name if it has none; after a trailing slash
        // this is empty and add_name drops it.
        add_name(name);
        break;
      }
    }
  }
  return out;
}

Expected<std::string, std::string> resolve_directory_text(const PathEnvironment& environment,
                                                          BaseDirectory directory,
                                                          const std::optional<std::string>& path) {
  auto base = base_folder(environment, directory);
  if (!base) return base;
  winpath::PathBuffer folder(std::move(*base));
  if (path) {
    // The rewriting applies to the resource folder alone; for the other codes the page's path is
    // pushed as given.
    if (directory == BaseDirectory::Resource) {
      const auto relative = resource_relative(*path);
      // A first name such as C:x would replace the folder if appended as a path.
      if (winpath::parse(relative).prefix_kind) {
        folder.append_text(relative);
      } else {
        folder.push(relative);
      }
    } else {
      folder.push(*path);
    }
  }
  return winpath::simplify_verbatim(std::move(folder).take());
}

std::string join(const std::vector<std::string>& paths) {
  std::string joined;
  for (const auto& path : paths) {
    joined += path;
    // Elements are strung together as text, not pushed one by one, so a later element does not
    // replace the earlier ones. An empty element adds nothing, not even a separator.
    if (!path.empty() && path.back() != '/' && path.back() != '\\') joined += '\\';
  }
  auto out = winpath::simplify_verbatim(winpath::normalize_textual(joined));
  // An empty result means the current folder and is answered as ".".
  return out.empty() ? "." : out;
}

std::string normalize(const std::string& path) {
  auto out = winpath::simplify_verbatim(winpath::normalize_textual(path));
  if (out.empty()) {
    // These tests look at the path as given, not at the normalized text, which is empty here.
    if (path == "..") return "..";
    if (path.empty() || path == ".") return ".";
  }
  if (!path.empty() && (path.back() == '/' || path.back() == '\\')) out += '\\';
  return out;
}

Expected<std::string, std::string> dirname(const std::string& path) {
  const auto parent = winpath::parent(path);
  if (!parent) return Unexpected(std::string(kNoParent));
  return winpath::simplify_verbatim(std::string(*parent));
}

Expected<std::string, std::string> extname(const std::string& path) {
  const auto name = winpath::file_name(path);
  if (!name || *name == "..") return Unexpected(std::string(kNoExtension));
  const auto text = utf8_lossy(*name);
  const auto dot = text.rfind('.');
  if (dot == std::string::npos || dot == 0) {
    return Unexpected(std::string(kNoExtension));
  }
  return text.substr(dot + 1);
}

Expected<std::string, std::string> basename(const std::string& path,
                                            const std::optional<std::string>& ext) {
  const auto name = winpath::file_name(path);
  if (!name) return Unexpected(std::string(kNoBasename));
  auto text = utf8_lossy(*name);
  if (ext && text.ends_with(*ext)) text.resize(text.size() - ext->size());
  return text;
}

// One function per command: compute, answer.

Reply run_resolve_directory(PathCommands& group, const Call&, BaseDirectory directory,
                            std::optional<std::string> path) {
  return answer(resolve_directory_text(group.environment(), directory, path));
}

Reply run_resolve(PathCommands& group, const Call&, std::vector<std::string> paths) {
  const auto& environment = group.environment();
  auto current = environment.current_directory
                     ? environment.current_directory()
                     : Expected<std::string, std::string>(Unexpected(std::string("unavailable")));
  if (!current) return Reply::error(utf8_lossy(fill_text(kNoCurrentDirectory, {current.error()})));
  winpath::PathBuffer path(std::move(*current));
  for (const auto& element : paths) path.push(element);
  return answer(winpath::simplify_verbatim(winpath::normalize_replacing(path.text())));
}

Reply run_join(PathCommands&, const Call&, std::vector<std::string> paths) {
  return answer(join(paths));
}

// The commands that take a single "path" text.
template <auto Compute>
Reply run_on_path(PathCommands&, const Call&, std::string path) {
  // Compute may return a plain string, as normalize does, or an Expected, as dirname and extname
  // do; answer accepts both because a string converts to a successful Expected.
  return answer(Compute(path));
}

Reply run_basename(PathCommands&, const Call&, std::string path, std::optional<std::string> ext) {
  return answer(basename(path, ext));
}

Reply run_is_absolute(PathCommands&, const Call&, std::string path) {
  // The result is a boolean and cannot fail, so it skips answer and its UTF-8 conversion.
  return Json(winpath::is_absolute(path));
}

}  // namespace

std::string_view variable_name(BaseDirectory directory) { return rule_of(directory).variable; }

PathEnvironment PathEnvironment::of_system(host::SystemFacts& system, std::string identifier) {
  PathEnvironment environment;
  // This and the other functions hold a reference to the system, which must therefore outlive the
  // environment and the PathCommands it is moved into.
  environment.known_folder = [&system](KnownFolder folder) { return system.known_folder(folder); };
  environment.temp_directory = [&system] { return system.temp_directory(); };
  environment.program_path = [&system] { return system.program_path(); };
  environment.current_directory = [&system] { return system.current_directory(); };
  environment.identifier = std::move(identifier);
  return environment;
}

PathCommands::PathCommands(bridge::CommandRuntime runtime, PathEnvironment environment)
    : TableGroup(runtime), environment_(std::move(environment)) {}

std::string PathCommands::page_script() const { return bridge::path_group_script_template(); }

const bridge::CommandTable<PathCommands>& PathCommands::commands() {
  using bridge::command;
  using bridge::RunsOn;
  static const bridge::CommandTable<PathCommands> table{
      command("resolve_directory", RunsOn::Caller, &run_resolve_directory,
              Required<BaseDirectory>{"directory"}, Optional<std::string>{"path"})
          .about("The folder a base-directory code stands for, with `path` appended by the Windows "
                 "rules (an absolute `path` replaces the folder).",
                 "string", {std::string(kUnknownPath)})
          .example(R"({"directory":14,"path":"report.pdf"})"),
      command("resolve", RunsOn::Caller, &run_resolve, Required<std::vector<std::string>>{"paths"})
          .about("The paths appended one after the other to the current directory, normalized: an "
                 "absolute path.",
                 "string", {std::string(kNoCurrentDirectory)})
          .example(R"({"paths":["docs","report.pdf"]})"),
      command("normalize", RunsOn::Caller, &run_on_path<&normalize>, Required<std::string>{"path"})
          .about("The path with `.` and `..` steps worked out, by the Windows rules.", "string")
          .example(R"({"path":"C:\\a\\b\\..\\c"})", R"("C:\\a\\c")"),
      command("join", RunsOn::Caller, &run_join, Required<std::vector<std::string>>{"paths"})
          .about("The paths joined with `\\`; a later element never restarts the path. `.` for no "
                 "elements.",
                 "string")
          .example(R"({"paths":["C:\\a","b"]})", R"("C:\\a\\b")"),
      command("dirname", RunsOn::Caller, &run_on_path<&dirname>, Required<std::string>{"path"})
          .about("The path without its last component.", "string", {std::string(kNoParent)})
          .example(R"({"path":"C:\\a\\b.txt"})", R"("C:\\a")"),
      command("extname", RunsOn::Caller, &run_on_path<&extname>, Required<std::string>{"path"})
          .about("The extension of the path's file name, without the dot.", "string",
                 {std::string(kNoExtension)})
          .example(R"({"path":"C:\\a\\b.txt"})", R"("txt")"),
      command("basename", RunsOn::Caller, &run_basename, Required<std::string>{"path"},
              Optional<std::string>{"ext"})
          .about("The path's file name, without `ext` when the name ends with it.", "string",
                 {std::string(kNoBasename)})
          .example(R"({"path":"C:\\a\\b.txt","ext":".txt"})", R"("b")"),
      command("is_absolute", RunsOn::Caller, &run_is_absolute, Required<std::string>{"path"})
          .about("Whether the path is absolute (`C:\\a`, `\\\\server\\share\\a`).", "boolean")
          .example(R"({"path":"C:\\a"})", R"(true)"),
  };
  return table;
}

}  // namespace quenora::commands

namespace quenora::json_decode {

Expected<commands::BaseDirectory, Error> Decode<commands::BaseDirectory>::from(const Json& value) {
  auto code = Decode<std::uint16_t>::from(value);
  if (!code) return Unexpected(std::move(code).error());
  // Zero must be refused as well as 24 and above, because rule_of subtracts 1 and indexes without
  // a check.
  if (*code < 1 || *code > commands::kDirectories.size()) {
    std::string message = "invalid value: " + std::to_string(*code) + ", expected one of: ";
    // Lists the codes from the table size, so the message follows the table: "invalid value: 24,
    // expected one of: 1, 2, 3" and so on up to 23.
    for (std::size_t i = 1; i <= commands::kDirectories.size(); ++i) {
      if (i > 1) message += ", ";
      message += std::to_string(i);
    }
    return Unexpected(std::move(message));
  }
  return static_cast<commands::BaseDirectory>(*code);
}

}  // namespace quenora::json_decode
