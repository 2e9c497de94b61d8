/*
 * Checks the scripts that are put into each web view: their order, the values embedded in them and
 * the quoting of those values. render_process_scripts() prepares what depends on the invoke key
 * and the command groups, and build_webview_scripts() then adds the labels and the scheme choice
 * for one web view. Embedded values mostly appear as JSON inside a single-quoted JavaScript string
 * passed to JSON.parse, so they are escaped twice. The remaining tests check the single builders
 * that feed these two steps.
 */
#include "bridge/init_scripts.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge/event_scripts.hpp"
#include "bridge/page_scripts.hpp"

namespace quenora::bridge {
namespace {

// The command groups with scripts, in registration order.
std::vector<std::pair<std::string, std::string>> groups() {
  return {
      {"path", path_group_script_template()},
      {"event", event_group_script_template()},
      {"window", window_group_script_template()},
  };
}

// A missing needle fails the test but does not stop it. The npos returned then is the largest
// size_t, so a later EXPECT_LT can still pass when the missing text is on its right side; the
// failure recorded here is what counts.
std::size_t position(const std::string& text, std::string_view needle) {
  const std::size_t at = text.find(needle);
  EXPECT_NE(at, std::string::npos) << "missing: " << needle;
  return at;
}

TEST(InitScripts, ListOrderAndFlags) {
  const ProcessScripts process =
      render_process_scripts("K3y", {{"alpha", "window.__a = 1"}, {"beta", "window.__b = 2"}});
  const auto list = build_webview_scripts(process, "main", "side", false);
  // Four fixed scripts plus one for each of the two groups. The assertion must stop the test,
  // because the indexing below relies on the size.
  ASSERT_EQ(list.size(), 6u);
  // Bootstrap, invoke transport (with the key), metadata (with the labels),
  // core bundle (plain-http scheme URLs), then each group's script wrapped,
  // in registration order.
  position(list[0].text, "Object.defineProperty(window, 'isKavra', { value: true })");
  position(list[1].text, R"(JSON.parse('"K3y"'))");
  EXPECT_EQ(list[2].text,
            "Object.defineProperty(window.__KAVRA_INTERNALS__, 'metadata', { value: { "
            "currentWindow: { label: \"main\" }, currentWebview: { label: \"side\" } } });");
  position(list[3].text, R"(JSON.parse('{"pattern":"brownfield"}'))");
  position(list[3].text, R"(JSON.parse('"http"'))");
  EXPECT_EQ(list[4].text, "(function () { window.__a = 1 })();");
  EXPECT_EQ(list[5].text, "(function () { window.__b = 2 })();");
  for (const auto& entry : list) EXPECT_TRUE(entry.main_frame_only);
}

// Uses the real group templates and both scheme choices, so a placeholder without a substitution
// in these scripts shows up here.
TEST(InitScripts, NoMarkerSurvivesRendering) {
  const ProcessScripts process = render_process_scripts("K3y", groups());
  for (bool https : {false, true}) {
    for (const auto& entry : build_webview_scripts(process, "main", "main", https, true)) {
      EXPECT_EQ(entry.text.find("__TEMPLATE_"), std::string::npos) << entry.text;
      EXPECT_EQ(entry.text.find("__RAW_"), std::string::npos) << entry.text;
    }
  }
}

TEST(InitScripts, InvokeScriptEmbedsKeyAndTransportValues) {
  // The key holds a single quote and one backslash. JSON doubles the backslash, then the
  // JavaScript literal doubles both again and escapes the quote, which gives `ab\'c\\\\d`. Leaving
  // out either step would change the key the page reads or break the script.
  const ProcessScripts process = render_process_scripts("ab'c\\d", {});
  EXPECT_EQ(process.invoke_key, "ab'c\\d");
  EXPECT_TRUE(process.group_scripts.empty());
  const std::string& s = process.invoke_script;
  position(s, R"(JSON.parse('"ab\'c\\\\d"'))");
  position(s, R"(JSON.parse('"windows"'))");
  position(s, R"(JSON.parse('"plugin:__KAVRA_CHANNEL__|fetch"'))");
  position(s, "function processIpcMessage(");
}

// The function wrapper keeps a group's `let` and `const` names local, so two groups can declare
// the same name without a clash.
TEST(InitScripts, GroupScriptWrapping) {
  EXPECT_EQ(wrap_group_script("let a = 1"), "(function () { let a = 1 })();");
  const ProcessScripts process = render_process_scripts("k", {{"g", "x()"}});
  ASSERT_EQ(process.group_scripts.size(), 1u);
  EXPECT_EQ(process.group_scripts[0], "(function () { x() })();");
}

TEST(InitScripts, GroupTemplatesHaveTheirValues) {
  const std::string path = path_group_script_template();
  // Four backslashes in the script become two once JavaScript has read the literal, and one after
  // JSON.parse.
  position(path, R"(sep: JSON.parse('"\\\\"'))");
  position(path, R"(delimiter: JSON.parse('";"'))");
  position(event_group_script_template(), unregister_listener_function());
  position(window_group_script_template(), R"(JSON.parse('"windows"'))");
}

// Each part is located by rendering it separately with the same arguments and searching for it in
// the bundle, so this checks order and inclusion, not the parts' own text.
TEST(InitScripts, CoreBundleOrderSchemeAndFreeze) {
  const std::string bundle = core_bundle_script("k", false);
  const std::size_t pattern = position(bundle, pattern_script());
  const std::size_t dispatch = position(bundle, dispatch_script());
  const std::size_t core = position(bundle, core_script("k", false));
  const std::size_t events = position(bundle, event_initialization_script());
  EXPECT_LT(pattern, dispatch);
  EXPECT_LT(dispatch, core);
  EXPECT_LT(core, events);
  EXPECT_EQ(bundle.find(kFreezePrototypeStatement), std::string::npos);

  // The freeze statement is left out by default. When requested, it has to come before the first
  // part of the bundle, so that those parts already run with it in effect.
  const std::string frozen = core_bundle_script("k", false, true);
  EXPECT_LT(position(frozen, kFreezePrototypeStatement), position(frozen, pattern_script()));

  position(core_script("k", false), R"(JSON.parse('"http"'))");
  position(core_script("k", true), R"(JSON.parse('"https"'))");
  position(pattern_script(), R"(JSON.parse('{"pattern":"brownfield"}'))");
  position(dispatch_script(), R"(JSON.parse('""'))");
}

TEST(InitScripts, MetadataLabelsAreJsonStringLiterals) {
  EXPECT_EQ(metadata_script("main", "main"),
            "Object.defineProperty(window.__KAVRA_INTERNALS__, 'metadata', { value: { "
            "currentWindow: { label: \"main\" }, currentWebview: { label: \"main\" } } });");
  // The labels are double-quoted literals here, so a double quote and a backslash are escaped
  // while a single quote passes unchanged.
  const std::string odd = metadata_script("a\"b\\c", "w'v");
  position(odd, R"(label: "a\"b\\c")");
  position(odd, R"(label: "w'v")");
}

TEST(InitScripts, MessageShimText) {
  EXPECT_EQ(kIpcMessageShim,
            "Object.defineProperty(window, 'ipc', { value: Object.freeze({ postMessage: s => "
            "window.chrome.webview.postMessage(s) }) });");
}

// A name that gives empty text would otherwise leave a hole in a rendered script, so the lookup is
// checked for each name on its own.
TEST(InitScripts, EveryTemplateIsEmbedded) {
  for (const char* name : {"bootstrap", "invoke", "process-ipc-message", "pattern", "ipc", "core",
                           "bundle", "path", "event", "drag-region"}) {
    EXPECT_FALSE(page_script(name).empty()) << name;
  }
}

}  // namespace
}  // namespace quenora::bridge
