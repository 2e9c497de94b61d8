/*
 * Runs the path command group against a fixed environment and compares each answer with an
 * expected JSON value or error text. The environment's lambdas return constants in place of system
 * lookups, so the expected paths do not depend on the machine. Most tests list Case rows and give
 * them to expect_all, which sends each row through call and compares the resulting PathOutcome.
 * Tests that need a failing lookup replace one lambda before they build their own group, since the
 * environment is moved into it, and pass that group to the longer overload of call.
 */
#include "commands/path_commands.hpp"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <utility>

#include "group_call.hpp"

namespace quenora::commands {
namespace {

using bridge::Invoke;
using bridge::InvokeBody;
using bridge::InvokeResult;
using host::KnownFolder;

// Prints on one line and swaps bad bytes for U+FFFD. The default error handler throws on invalid
// UTF-8, and some cases below hold such bytes on purpose, so a failing row could not be printed
// without this.
std::string shown(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// What a call was answered with: a JSON value or an error text.
struct PathOutcome {
  // The two factories fill exactly one of these members. Both stay empty when a handled call got
  // no reply, a state that equals neither an ok nor a fail outcome.
  std::optional<Json> value;
  std::optional<std::string> error;

  static PathOutcome ok(Json value) { return {std::move(value), std::nullopt}; }
  static PathOutcome fail(std::string error) { return {std::nullopt, std::move(error)}; }
  friend bool operator==(const PathOutcome&, const PathOutcome&) = default;
};

std::ostream& operator<<(std::ostream& out, const PathOutcome& outcome) {
  if (outcome.value) return out << "ok " << shown(*outcome.value);
  if (outcome.error) return out << "error " << *outcome.error;
  return out << "no answer";
}

PathEnvironment test_environment() {
  // Static because the lambda below reads the map without capturing it and runs after this
  // function has returned.
  static const std::map<KnownFolder, std::string> folders = {
      {KnownFolder::Audio, R"(C:\Users\u\Music)"},
      {KnownFolder::LocalAppData, R"(C:\Users\u\AppData\Local)"},
      {KnownFolder::RoamingAppData, R"(C:\Users\u\AppData\Roaming)"},
      {KnownFolder::Documents, R"(C:\Users\u\Documents)"},
      {KnownFolder::Downloads, R"(C:\Users\u\Downloads)"},
      {KnownFolder::Pictures, R"(C:\Users\u\Pictures)"},
      {KnownFolder::Public, R"(C:\Users\Public)"},
      {KnownFolder::Videos, R"(C:\Users\u\Videos)"},
      {KnownFolder::Desktop, R"(C:\Users\u\Desktop)"},
      {KnownFolder::Profile, R"(C:\Users\u)"},
      // Templates: the lookup fails.
  };
  PathEnvironment environment;
  environment.known_folder = [](KnownFolder folder) -> std::optional<std::string> {
    auto it = folders.find(folder);
    if (it == folders.end()) return std::nullopt;
    return it->second;
  };
  // Ends in a separator, unlike the folders above. Directory code 12 returns it unchanged, and
  // adding "x" gives Temp\x with no second separator.
  environment.temp_directory = [] { return std::string(R"(C:\Users\u\AppData\Local\Temp\)"); };
  environment.program_path = []() -> Expected<std::string, std::string> {
    return std::string(R"(C:\Program Files\Quenora\quenora.exe)");
  };
  environment.current_directory = []() -> Expected<std::string, std::string> {
    return std::string(R"(C:\cwd)");
  };
  environment.identifier = "py.brevalon.escritorio";
  return environment;
}

struct Case {
  std::string command;
  // A brace list made up of pairs that start with a string becomes an object, so {{"paths", {"a",
  // "b"}}} is {"paths": ["a", "b"]}. An empty list is written Json::array() because empty braces
  // would give null.
  Json args;
  PathOutcome expected;
};

class PathCommandsTest : public ::testing::Test {
 protected:
  // Runs one command; a call that is handled must be answered exactly then.
  PathOutcome call(PathCommands& group, std::string command, InvokeBody body) {
    auto call = testing::call_group(group, {"main", 1}, command, std::move(body),
                                    "https://escritorio.brevalon.py/");
    EXPECT_TRUE(call.handled) << command;
    auto& reply = call.result;
    // The empty outcome makes the caller's comparison fail and print "no answer", so a missing
    // reply needs no check of its own.
    if (!reply) return {};
    if (reply->kind == InvokeResult::Kind::Error) {
      // An error body is itself JSON, a quoted string, so it is parsed to get the plain text that
      // the expected values hold.
      return PathOutcome::fail(Json::parse(reply->body).get<std::string>());
    }
    // EXPECT and not ASSERT: a fatal assertion returns without a value and would not compile in a
    // function that returns an outcome.
    EXPECT_EQ(reply->kind, InvokeResult::Kind::Json);
    return PathOutcome::ok(Json::parse(reply->body));
  }
  PathOutcome call(std::string command, Json args) {
    return call(group_, std::move(command), args);
  }

  void expect_all(const std::vector<Case>& cases) {
    for (const auto& c : cases) {
      // Does not stop at the first mismatch, so one run reports each failing row with its command
      // and arguments.
      EXPECT_EQ(call(c.command, c.args), c.expected) << c.command << " " << shown(c.args);
    }
  }

  PathCommands group_{bridge::CommandRuntime{}, test_environment()};
};

TEST_F(PathCommandsTest, ComputesPaths) {
  const auto ok = PathOutcome::ok;
  const auto fail = PathOutcome::fail;
  const std::vector<Case> cases = {
      // join: later elements never restart the path.
      {"join", {{"paths", {"a", "b"}}}, ok(R"(a\b)")},
      {"join", {{"paths", {"a", "", "b"}}}, ok(R"(a\b)")},
      {"join", {{"paths", {"a", "/b"}}}, ok(R"(a\b)")},
      {"join", {{"paths", Json::array()}}, ok(".")},
      {"join", {{"paths", {R"(C:\x)", "..", "y"}}}, ok(R"(C:\y)")},
      {"join", {{"paths", {"a", ".."}}}, ok(".")},
      {"join", {{"paths", {R"(\\?\C:\a)", "b"}}}, ok(R"(C:\a\b)")},

      // resolve, from C:\cwd: absolute elements restart the path.
      {"resolve", {{"paths", {R"(C:\a)", "b"}}}, ok(R"(C:\a\b)")},
      {"resolve", {{"paths", {R"(C:\a)", R"(D:\b)"}}}, ok(R"(D:\b)")},
      {"resolve", {{"paths", Json::array()}}, ok(R"(C:\cwd)")},
      {"resolve", {{"paths", {"x", "..", "..", ".."}}}, ok(R"(C:\)")},
      {"resolve", {{"paths", {"a/./b", "../c"}}}, ok(R"(C:\cwd\a\c)")},
      {"resolve", {{"paths", {R"(\y)"}}}, ok(R"(C:\y)")},
      {"resolve", {{"paths", {"D:y"}}}, ok("D:y")},
      {"resolve", {{"paths", {R"(\\server\share\..)"}}}, ok(R"(\\server\share\)")},
      {"resolve", {{"paths", {R"(\\?\C:\a)", "b"}}}, ok(R"(C:\a\b)")},
      {"resolve", {{"paths", {R"(\\?\C:\a)", "CON"}}}, ok(R"(\\?\C:\a\CON)")},
      {"resolve", {{"paths", {R"(\\?\C:\a)", "b."}}}, ok(R"(\\?\C:\a\b.)")},

      // normalize: an input ending in a separator keeps one.
      {"normalize", {{"path", ".."}}, ok("..")},
      {"normalize", {{"path", "."}}, ok(".")},
      {"normalize", {{"path", ""}}, ok(".")},
      {"normalize", {{"path", "a/b/../c"}}, ok(R"(a\c)")},
      {"normalize", {{"path", "../a"}}, ok("a")},
      {"normalize", {{"path", "a/"}}, ok(R"(a\)")},
      {"normalize", {{"path", R"(C:\)"}}, ok(R"(C:\\)")},
      {"normalize", {{"path", "a/.."}}, ok("")},
      {"normalize", {{"path", "./"}}, ok(R"(\)")},
      {"normalize", {{"path", R"(\\?\C:\a\..\b\)"}}, ok(R"(C:\b\)")},

      // dirname
      {"dirname", {{"path", R"(C:\a\b)"}}, ok(R"(C:\a)")},
      {"dirname", {{"path", "a"}}, ok("")},
      {"dirname", {{"path", R"(C:\)"}}, fail("path does not have a parent")},
      {"dirname", {{"path", ""}}, fail("path does not have a parent")},
      {"dirname", {{"path", R"(\\?\C:\a\b)"}}, ok(R"(C:\a)")},

      // extname
      {"extname", {{"path", "b.txt"}}, ok("txt")},
      {"extname", {{"path", "a.b.c"}}, ok("c")},
      {"extname", {{"path", "a."}}, ok("")},
      {"extname", {{"path", R"(C:\x.d\)"}}, ok("d")},
      {"extname", {{"path", "..b"}}, ok("b")},
      {"extname", {{"path", ".bashrc"}}, fail("path does not have an extension")},
      {"extname", {{"path", "b"}}, fail("path does not have an extension")},
      {"extname", {{"path", R"(a\..)"}}, fail("path does not have an extension")},
      {"extname", {{"path", R"(C:\)"}}, fail("path does not have an extension")},

      // basename
      {"basename", {{"path", R"(C:\a\b.txt)"}}, ok("b.txt")},
      {"basename", {{"path", R"(C:\a\b.txt)"}, {"ext", ".txt"}}, ok("b")},
      {"basename", {{"path", R"(C:\a\b.txt)"}, {"ext", "b.txt"}}, ok("")},
      {"basename", {{"path", R"(C:\a\b.txt)"}, {"ext", ".md"}}, ok("b.txt")},
      {"basename", {{"path", R"(C:\a\b.txt)"}, {"ext", nullptr}}, ok("b.txt")},
      {"basename", {{"path", R"(a\.)"}}, ok("a")},
      {"basename", {{"path", R"(C:\)"}}, fail("path does not have a basename")},
      {"basename", {{"path", R"(a\..)"}}, fail("path does not have a basename")},

      // is_absolute
      {"is_absolute", {{"path", R"(C:\a)"}}, ok(true)},
      {"is_absolute", {{"path", R"(\\server\share\a)"}}, ok(true)},
      {"is_absolute", {{"path", R"(\a)"}}, ok(false)},
      {"is_absolute", {{"path", "C:a"}}, ok(false)},
      {"is_absolute", {{"path", "a"}}, ok(false)},
  };
  expect_all(cases);
}

// A relative path is appended as text and not normalized: "logs/a.txt" keeps its forward slash,
// and an empty path still adds a separator after the app folder. A null path counts as not given
// and adds nothing.
TEST_F(PathCommandsTest, ResolvesDirectories) {
  const auto ok = PathOutcome::ok;
  const auto fail = PathOutcome::fail;
  const std::string app_data = R"(C:\Users\u\AppData\Roaming\py.brevalon.escritorio)";
  const std::string resource = R"(C:\Program Files\Quenora)";
  // Under code 11 each ".." becomes a folder named _up_ and a root becomes _root_, while "."
  // disappears. C:\Windows\..\x therefore loses its drive and turns into _root_\Windows\_up_\x.
  // Codes 19, 20 and 22 decode but have no folder; they give the same text as code 23, whose
  // lookup fails, and a path argument does not change that.
  const std::vector<Case> cases = {
      {"resolve_directory", {{"directory", 14}}, ok(app_data)},
      {"resolve_directory", {{"directory", 14}, {"path", nullptr}}, ok(app_data)},
      {"resolve_directory",
       {{"directory", 14}, {"path", "logs/a.txt"}},
       ok(app_data + R"(\logs/a.txt)")},
      {"resolve_directory", {{"directory", 14}, {"path", ""}}, ok(app_data + "\\")},
      // An absolute path replaces the folder.
      {"resolve_directory", {{"directory", 14}, {"path", R"(C:\Windows)"}}, ok(R"(C:\Windows)")},
      {"resolve_directory", {{"directory", 14}, {"path", R"(\\?\C:\data)"}}, ok(R"(C:\data)")},
      {"resolve_directory",
       {{"directory", 17}},
       ok(R"(C:\Users\u\AppData\Local\py.brevalon.escritorio\logs)")},
      {"resolve_directory", {{"directory", 12}}, ok(R"(C:\Users\u\AppData\Local\Temp\)")},
      {"resolve_directory",
       {{"directory", 12}, {"path", "x"}},
       ok(R"(C:\Users\u\AppData\Local\Temp\x)")},

      // $RESOURCE keeps every path below the program's folder.
      {"resolve_directory", {{"directory", 11}}, ok(resource)},
      {"resolve_directory", {{"directory", 11}, {"path", "a/../b"}}, ok(resource + R"(\a\_up_\b)")},
      {"resolve_directory",
       {{"directory", 11}, {"path", R"(C:\Windows\..\x)"}},
       ok(resource + R"(\_root_\Windows\_up_\x)")},
      {"resolve_directory",
       {{"directory", 11}, {"path", R"(\\server\share\.\x)"}},
       ok(resource + R"(\_root_\x)")},
      {"resolve_directory", {{"directory", 11}, {"path", "./a"}}, ok(resource + R"(\a)")},
      {"resolve_directory", {{"directory", 11}, {"path", "C:C:x"}}, ok(resource + R"(\C:x)")},
      {"resolve_directory",
       {{"directory", 11}, {"path", R"(\\?\x\a/../b)"}},
       ok(resource + R"(\_root_\a\_up_\b)")},

      {"resolve_directory", {{"directory", 19}}, fail("unknown path")},
      {"resolve_directory", {{"directory", 20}}, fail("unknown path")},
      {"resolve_directory", {{"directory", 22}, {"path", "x"}}, fail("unknown path")},
      {"resolve_directory", {{"directory", 23}}, fail("unknown path")},  // lookup fails
  };
  expect_all(cases);
}

TEST_F(PathCommandsTest, EveryDirectoryCodeReadsItsFolder) {
  const std::string app = R"(\py.brevalon.escritorio)";
  // Codes may share a folder: 3 and 4 are both the roaming one, 2 and 5 the local one. The codes
  // left out, 19, 20, 22 and 23, are those the loop expects to fail.
  const std::map<int, std::string> folders = {
      {1, R"(C:\Users\u\Music)"},
      {2, R"(C:\Users\u\AppData\Local)"},
      {3, R"(C:\Users\u\AppData\Roaming)"},
      {4, R"(C:\Users\u\AppData\Roaming)"},
      {5, R"(C:\Users\u\AppData\Local)"},
      {6, R"(C:\Users\u\Documents)"},
      {7, R"(C:\Users\u\Downloads)"},
      {8, R"(C:\Users\u\Pictures)"},
      {9, R"(C:\Users\Public)"},
      {10, R"(C:\Users\u\Videos)"},
      {11, R"(C:\Program Files\Quenora)"},
      {12, R"(C:\Users\u\AppData\Local\Temp\)"},
      {13, R"(C:\Users\u\AppData\Roaming)" + app},
      {14, R"(C:\Users\u\AppData\Roaming)" + app},
      {15, R"(C:\Users\u\AppData\Local)" + app},
      {16, R"(C:\Users\u\AppData\Local)" + app},
      {17, R"(C:\Users\u\AppData\Local)" + app + R"(\logs)"},
      {18, R"(C:\Users\u\Desktop)"},
      {21, R"(C:\Users\u)"},
  };
  for (int code = 1; code <= 23; ++code) {
    auto it = folders.find(code);
    const auto expected =
        it != folders.end() ? PathOutcome::ok(it->second) : PathOutcome::fail("unknown path");
    EXPECT_EQ(call("resolve_directory", {{"directory", code}}), expected) << code;
  }
  EXPECT_EQ(variable_name(BaseDirectory::Audio), "$AUDIO");
  EXPECT_EQ(variable_name(BaseDirectory::AppLog), "$APPLOG");
  EXPECT_EQ(variable_name(BaseDirectory::Template), "$TEMPLATE");
}

TEST_F(PathCommandsTest, RefusesArgumentsItCannotDecode) {
  // Lists each code that decodes, including 19, 20, 22 and 23, which get past this check and then
  // answer "unknown path".
  const std::string one_of =
      ", expected one of: 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, "
      "21, 22, 23";
  const std::string directory = "invalid args `directory` for command `resolve_directory`: ";
  const auto fail = PathOutcome::fail;
  // A directory passes two checks in turn. It must first fit u16, so 70000 and -1 are refused with
  // "expected u16"; then it must be a listed code, so 65535 fits but gets the list of codes. An
  // array in place of the argument object reads as a missing key, not as a wrong type.
  const std::vector<Case> cases = {
      {"join", Json::object(),
       fail("invalid args `paths` for command `join`: command join missing required key paths")},
      {"join",
       {{"paths", "a"}},
       fail("invalid args `paths` for command `join`: invalid type: string \"a\", expected a "
            "sequence")},
      {"resolve",
       {{"paths", {"a", 1}}},
       fail("invalid args `paths` for command `resolve`: invalid type: integer `1`, expected a "
            "string")},
      {"normalize", Json::array({"a"}),
       fail("invalid args `path` for command `normalize`: command normalize missing required key "
            "path")},
      {"basename",
       {{"path", "a"}, {"ext", 5}},
       fail("invalid args `ext` for command `basename`: invalid type: integer `5`, expected a "
            "string")},
      {"resolve_directory", Json::object(),
       fail(directory + "command resolve_directory missing required key directory")},
      {"resolve_directory",
       {{"directory", "x"}},
       fail(directory + "invalid type: string \"x\", expected u16")},
      {"resolve_directory",
       {{"directory", 1.5}},
       fail(directory + "invalid type: floating point `1.5`, expected u16")},
      {"resolve_directory",
       {{"directory", 70000}},
       fail(directory + "invalid value: integer `70000`, expected u16")},
      {"resolve_directory",
       {{"directory", -1}},
       fail(directory + "invalid value: integer `-1`, expected u16")},
      {"resolve_directory", {{"directory", 0}}, fail(directory + "invalid value: 0" + one_of)},
      {"resolve_directory", {{"directory", 24}}, fail(directory + "invalid value: 24" + one_of)},
      {"resolve_directory",
       {{"directory", 65535}},
       fail(directory + "invalid value: 65535" + one_of)},
      {"resolve_directory",
       {{"directory", 14}, {"path", 5}},
       fail("invalid args `path` for command `resolve_directory`: invalid type: integer `5`, "
            "expected a string")},
  };
  expect_all(cases);

  // A bytes payload has no named members to look up, so it gets its own text and not the missing
  // key one.
  EXPECT_EQ(call(group_, "dirname", bridge::RawBytes{"C:\\a"}),
            fail("invalid args `path` for command `dirname`: command dirname expected a value for "
                 "key path but the IPC call used a bytes payload"));
}

TEST_F(PathCommandsTest, LeavesUnknownCommandsToTheRouter) {
  // Names match exactly, including case and spaces. The text "sep" is a property in the page
  // script, not a command.
  for (const std::string command : {"", "Resolve", "join ", "sep", "resolve_directory|x"}) {
    // Set by the resolver. It must stay false, because a group that returns false has left the
    // call for someone else to answer.
    bool answered = false;
    const shell::WebViewRef webview{"main", 1};
    Invoke invoke{command, Json::object(),
                  {},      "",
                  webview, bridge::Resolver([&](InvokeResult) { answered = true; })};
    EXPECT_FALSE(group_.handle(invoke)) << command;
    EXPECT_FALSE(answered) << command;
  }
}

TEST_F(PathCommandsTest, ResolveReportsAnUnreadableCurrentDirectory) {
  auto environment = test_environment();
  environment.current_directory = []() -> Expected<std::string, std::string> {
    return Unexpected(std::string("Access is denied. (os error 5)"));
  };
  PathCommands group(bridge::CommandRuntime{}, std::move(environment));
  const auto expected =
      PathOutcome::fail("failed to read current dir: Access is denied. (os error 5)");
  EXPECT_EQ(call(group, "resolve", Json{{"paths", Json::array()}}), expected);
  // Read first, even when an absolute element would not need it.
  EXPECT_EQ(call(group, "resolve", Json{{"paths", {R"(C:\a)"}}}), expected);
  // The other commands do not read it.
  EXPECT_EQ(call(group, "join", Json{{"paths", {"a"}}}), PathOutcome::ok("a"));
}

TEST_F(PathCommandsTest, ResourceFolderNeedsTheProgramPath) {
  auto environment = test_environment();
  // The error text "gone" does not reach the answer, unlike the current directory's error in
  // resolve: without a program path the folder is just unknown.
  environment.program_path = []() -> Expected<std::string, std::string> {
    return Unexpected(std::string("gone"));
  };
  PathCommands group(bridge::CommandRuntime{}, std::move(environment));
  EXPECT_EQ(call(group, "resolve_directory", Json{{"directory", 11}, {"path", "a"}}),
            PathOutcome::fail("unknown path"));
}

// JSON read from the page is always valid UTF-8, but a path text held in
// memory may not be: names are read with U+FFFD in place of bad bytes, and
// every reply stays valid JSON.
TEST_F(PathCommandsTest, ReplacesInvalidUtf8InReplies) {
  const auto ok = PathOutcome::ok;
  const std::vector<Case> cases = {
      {"basename", {{"path", "C:\\a\\b\xff.txt"}}, ok("b\xef\xbf\xbd.txt")},
      {"basename", {{"path", "b\xff.txt"}, {"ext", ".txt"}}, ok("b\xef\xbf\xbd")},
      {"extname", {{"path", "a.t\xffx"}}, ok("t\xef\xbf\xbdx")},
      {"dirname", {{"path", "C:\\\xff\\b"}}, ok("C:\\\xef\xbf\xbd")},
      {"join", {{"paths", {"\xff", "b"}}}, ok("\xef\xbf\xbd\\b")},
      {"normalize", {{"path", "\\\\?\\C:\\\xff"}}, ok("\\\\?\\C:\\\xef\xbf\xbd")},
      {"resolve_directory",
       {{"directory", "\xff"}},
       PathOutcome::fail("invalid args `directory` for command `resolve_directory`: invalid type: "
                         "string \"\xef\xbf\xbd\", expected u16")},
  };
  expect_all(cases);
}

TEST_F(PathCommandsTest, HandlesHugeArrays) {
  const std::size_t count = 200000;
  Json names = Json::array();
  // Even positions add a folder and odd ones remove it. The count is even, so nothing is left
  // over: resolve ends where it began and join gives ".".
  for (std::size_t i = 0; i < count; ++i) names.push_back(i % 2 ? ".." : "a");
  EXPECT_EQ(call("resolve", {{"paths", names}}), PathOutcome::ok(R"(C:\cwd)"));
  EXPECT_EQ(call("join", {{"paths", names}}), PathOutcome::ok("."));

  Json deep = Json::array();
  for (std::size_t i = 0; i < count; ++i) deep.push_back("a");
  const auto joined = call("join", {{"paths", deep}});
  ASSERT_TRUE(joined.value);
  // 200000 one-letter names and the 199999 separators between them make 399999 characters.
  EXPECT_EQ(joined.value->get<std::string>().size(), 2 * count - 1);
}

TEST_F(PathCommandsTest, PublishesSeparatorAndDelimiter) {
  const auto script = group_.page_script();
  // The raw literal puts four backslashes in the script. The JavaScript string turns them into
  // two, and JSON.parse turns those into the single backslash the page sees.
  EXPECT_NE(script.find(R"(sep: JSON.parse('"\\\\"'))"), std::string::npos) << script;
  EXPECT_NE(script.find(R"(delimiter: JSON.parse('";"'))"), std::string::npos) << script;
  EXPECT_EQ(group_.name(), "path");
}

}  // namespace
}  // namespace quenora::commands
