/*
 * Checks that four engine options given to the web view follow the window record, first as
 * main_window_config returns it and then after edits.
 */
#include "shell/window_options.hpp"

#include <gtest/gtest.h>

#include "app/app_config.hpp"

namespace quenora::shell {
namespace {

TEST(WebviewOptions, EngineOptionsComeFromTheRecord) {
  shell::WindowConfig record = shell::main_window_config();
  host::WebViewOptions main = webview_options(record);
  EXPECT_FALSE(main.additional_browser_args);
  EXPECT_FALSE(main.browser_extensions);
  EXPECT_FALSE(main.overlay_scroll_bars);
  EXPECT_TRUE(main.general_autofill);

  // Each of the four fields now moves away from the value checked above, so a mapping that
  // returned constants would fail here.
  record.additional_browser_args = "--lang=es";
  record.browser_extensions_enabled = true;
  record.scroll_bar_style = shell::ScrollBarStyle::fluent_overlay;
  record.general_autofill_enabled = false;
  host::WebViewOptions other = webview_options(record);
  EXPECT_EQ(other.additional_browser_args, std::optional<std::string>("--lang=es"));
  EXPECT_TRUE(other.browser_extensions);
  EXPECT_TRUE(other.overlay_scroll_bars);
  EXPECT_FALSE(other.general_autofill);
}

}  // namespace
}  // namespace quenora::shell
