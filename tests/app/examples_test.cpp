// Every row's example, as the reference shows it, run on the whole shell:
// each call is handed to its group as routing hands it over (the ones the
// main window is not granted too), with the values it names made first, and
// must answer what the reference says. A row with required arguments and no
// example of its own fails here: its call without arguments is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "app/group_dispatch.hpp"
#include "app/page_api.hpp"
#include "app/shell_harness.hpp"
#include "support/json.hpp"

namespace quenora::app {
namespace {

using testing::call;
using testing::error_text;
using testing::ShellHarness;

// `args` with each "$name" string replaced by the value made for it.
std::string with_values(std::string args, const std::map<std::string, std::string>& made) {
  for (const auto& [name, value] : made) {
    const std::string quoted = "\"" + name + "\"";
    for (auto at = args.find(quoted); at != std::string::npos; at = args.find(quoted)) {
      args.replace(at, quoted.size(), value);
    }
  }
  return args;
}

struct Split {
  std::string group, command;
};
Split split(const std::string& full_name) {
  const auto bar = full_name.find('|');
  return {full_name.substr(7, bar - 7), full_name.substr(bar + 1)};
}

std::string first_number(const bridge::InvokeResult& result) {
  const Json value = Json::parse(result.body);
  return std::to_string(value.is_array() ? value.at(0).get<std::uint32_t>()
                                         : value.get<std::uint32_t>());
}

TEST(Examples, EveryRowsExampleAnswersWhatTheReferenceShows) {
  ShellHarness shell;
  // The windows the examples name besides the main one (closed, destroyed,
  // their web view closed).
  for (const char* label : {"settings", "report", "help"}) {
    const auto made =
        call(shell, "window", "create", R"({"options":{"label":")" + std::string(label) + "\"}}");
    ASSERT_FALSE(error_text(made).has_value()) << *error_text(made);
  }

  std::vector<PageApiCommand> examples;
  for (const auto& [group, commands] : page_api_model().groups) {
    for (const auto& command : commands) {
      if (command.has_row) examples.push_back(command);
    }
  }
  // Ending the application ends the loop every other example needs: last.
  std::stable_partition(examples.begin(), examples.end(),
                        [](const PageApiCommand& c) { return c.full_name != "plugin:app|exit"; });
  ASSERT_FALSE(examples.empty());

  for (const auto& example : examples) {
    SCOPED_TRACE(example.full_name + " " + example.example_args);
    std::map<std::string, std::string> made{{"$channel", "\"__CHANNEL__:1\""}, {"$callback", "1"}};
    for (const auto& value : example_values()) {
      const auto target = split(std::string(value.command));
      const auto answer =
          call(shell, target.group, target.command, with_values(std::string(value.args), made));
      ASSERT_TRUE(answer.result && !error_text(answer))
          << value.name << ": " << (answer.result ? answer.result->body : "no answer");
      made[std::string(value.name)] = first_number(*answer.result);
    }
    const auto target = split(example.full_name);
    const auto answer =
        call(shell, target.group, target.command, with_values(example.example_args, made));
    ASSERT_TRUE(answer.handled);
    ASSERT_TRUE(answer.result.has_value()) << "no answer";
    const auto error = error_text(answer);
    if (example.example_rejects) {
      EXPECT_EQ(error.value_or("(resolved)"), example.example_answer);
      continue;
    }
    EXPECT_FALSE(error.has_value()) << *error;
    if (error) continue;
    if (!example.example_answer.empty()) {
      EXPECT_EQ(Json::parse(answer.result->body), Json::parse(example.example_answer));
    }
  }
}

}  // namespace
}  // namespace quenora::app
