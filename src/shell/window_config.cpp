#include "shell/window_config.hpp"

#include <span>
#include <utility>

#include "support/text.hpp"

namespace quenora::shell {
namespace {

using json_decode::field;
using json_decode::RecordField;
using json_decode::required_field;
using W = WindowConfig;

// Wire order of the window record. Changing the order changes the expected
// list the page sees in "unknown field" errors.
constexpr RecordField<W> kWindowFields[] = {
    field<&W::label>("label"),
    field<&W::create>("create"),
    field<&W::url>("url"),
    field<&W::user_agent>("userAgent", "user-agent"),
    field<&W::drag_drop_enabled>("dragDropEnabled", "drag-drop-enabled"),
    field<&W::center>("center"),
    field<&W::x>("x"),
    field<&W::y>("y"),
    field<&W::width>("width"),
    field<&W::height>("height"),
    field<&W::min_width>("minWidth", "min-width"),
    field<&W::min_height>("minHeight", "min-height"),
    field<&W::max_width>("maxWidth", "max-width"),
    field<&W::max_height>("maxHeight", "max-height"),
    field<&W::prevent_overflow>("preventOverflow", "prevent-overflow"),
    field<&W::resizable>("resizable"),
    field<&W::maximizable>("maximizable"),
    field<&W::minimizable>("minimizable"),
    field<&W::closable>("closable"),
    field<&W::title>("title"),
    field<&W::fullscreen>("fullscreen"),
    field<&W::focus>("focus"),
    field<&W::focusable>("focusable"),
    field<&W::transparent>("transparent"),
    field<&W::maximized>("maximized"),
    field<&W::visible>("visible"),
    field<&W::decorations>("decorations"),
    field<&W::always_on_bottom>("alwaysOnBottom", "always-on-bottom"),
    field<&W::always_on_top>("alwaysOnTop", "always-on-top"),
    field<&W::visible_on_all_workspaces>("visibleOnAllWorkspaces", "visible-on-all-workspaces"),
    field<&W::content_protected>("contentProtected", "content-protected"),
    field<&W::skip_taskbar>("skipTaskbar", "skip-taskbar"),
    field<&W::window_classname>("windowClassname"),
    field<&W::no_redirection_bitmap>("noRedirectionBitmap", "no-redirection-bitmap"),
    field<&W::theme>("theme"),
    field<&W::title_bar_style>("titleBarStyle", "title-bar-style"),
    field<&W::traffic_light_position>("trafficLightPosition", "traffic-light-position"),
    field<&W::hidden_title>("hiddenTitle", "hidden-title"),
    field<&W::accept_first_mouse>("acceptFirstMouse", "accept-first-mouse"),
    field<&W::tabbing_identifier>("tabbingIdentifier", "tabbing-identifier"),
    field<&W::additional_browser_args>("additionalBrowserArgs", "additional-browser-args"),
    field<&W::shadow>("shadow"),
    field<&W::window_effects>("windowEffects", "window-effects"),
    field<&W::incognito>("incognito"),
    field<&W::parent>("parent"),
    field<&W::proxy_url>("proxyUrl", "proxy-url"),
    field<&W::zoom_hotkeys_enabled>("zoomHotkeysEnabled", "zoom-hotkeys-enabled"),
    field<&W::browser_extensions_enabled>("browserExtensionsEnabled", "browser-extensions-enabled"),
    field<&W::use_https_scheme>("useHttpsScheme", "use-https-scheme"),
    field<&W::devtools>("devtools"),
    field<&W::background_color>("backgroundColor", "background-color"),
    field<&W::background_throttling>("backgroundThrottling", "background-throttling"),
    field<&W::javascript_disabled>("javascriptDisabled", "javascript-disabled"),
    field<&W::allow_link_preview>("allowLinkPreview", "allow-link-preview"),
    field<&W::disable_input_accessory_view>("disableInputAccessoryView",
                                            "disable-input-accessory-view",
                                            "disable_input_accessory_view"),
    field<&W::data_directory>("dataDirectory", "data-directory"),
    field<&W::data_store_identifier>("dataStoreIdentifier", "data-store-identifier"),
    field<&W::scroll_bar_style>("scrollBarStyle", "scroll-bar-style"),
    field<&W::limit_navigations_to_app_bound_domains>("limitNavigationsToAppBoundDomains",
                                                      "limit-navigations-to-app-bound-domains"),
    field<&W::activity_name>("activityName", "activity-name"),
    field<&W::created_by_activity_name>("createdByActivityName", "created-by-activity-name"),
    field<&W::requested_by_scene_identifier>("requestedBySceneIdentifier",
                                             "requested-by-scene-identifier"),
    field<&W::general_autofill_enabled>("generalAutofillEnabled", "general-autofill-enabled"),
};
// Adding or removing a field means changing this number too. An entry counts once however many
// spellings it has, so the three spellings of disableInputAccessoryView add one. The check sees
// the count only: a key bound to the wrong member of the same type still compiles.
static_assert(std::size(kWindowFields) == 63);

// This table is decoded with SequenceForm::positional, so its order matters beyond error texts:
// `[10, 20]` means width 10 and height 20, and swapping the entries would exchange them without
// any compile error.
constexpr RecordField<PreventOverflowMargin> kMarginFields[] = {
    required_field<&PreventOverflowMargin::width>("width"),
    required_field<&PreventOverflowMargin::height>("height"),
};

// Order is significant as in the margin table: `[12, 8]` is x 12, y 8.
constexpr RecordField<LogicalPosition> kLogicalPositionFields[] = {
    required_field<&LogicalPosition::x>("x"),
    required_field<&LogicalPosition::y>("y"),
};

constexpr RecordField<WindowEffectsConfig> kEffectsFields[] = {
    required_field<&WindowEffectsConfig::effects>("effects"),
    field<&WindowEffectsConfig::state>("state"),
    field<&WindowEffectsConfig::radius>("radius"),
    field<&WindowEffectsConfig::color>("color"),
    field<&WindowEffectsConfig::interactive>("interactive"),
};

// Enumerations whose text is compared lower-cased and never refused.
Expected<std::string, std::string> lowercase_text(const Json& value) {
  if (!value.is_string()) return Unexpected(json_decode::invalid_type(value, "a string"));
  return ascii_lower(value.get_ref<const std::string&>());
}

}  // namespace

// Leaves `url` at its default; resolve_webview_url reads `path` for this kind and never looks at
// `url`.
WebviewUrl WebviewUrl::app_path(std::string path) {
  WebviewUrl u;
  u.kind = Kind::app;
  u.path = std::move(path);
  return u;
}

WebviewUrl WebviewUrl::external(Url url) {
  WebviewUrl u;
  u.kind = Kind::external;
  // Drops whatever path a default-constructed WebviewUrl starts with, so an external address never
  // carries an application path as well.
  u.path.clear();
  u.url = std::move(url);
  return u;
}

// Reads the same table the decoder uses, so a field added there shows up here without further
// work.
std::vector<std::string_view> window_config_keys() {
  return json_decode::accepted_keys(std::span<const RecordField<W>>(kWindowFields));
}

// Members not set here, the label and the URL among them, keep the defaults of WindowConfig. When
// changing the numbers, keep the starting size at or above the minimum: 1280 against 360 wide, 800
// against 560 high.
WindowConfig main_window_config() {
  WindowConfig main;
  main.title = "Quenora";
  main.width = 1280;
  main.height = 800;
  main.min_width = 360;
  main.min_height = 560;
  main.center = true;
  return main;
}

}  // namespace quenora::shell

namespace quenora::json_decode {

using namespace shell;

Expected<WindowConfig, Error> Decode<WindowConfig>::from(const Json& value) {
  return decode_record<WindowConfig>(value, "WindowConfig", kWindowFields);
}

// No string is refused. Text that Url::parse accepts becomes an external address and all other
// text an application path, so a mistyped address surfaces, if at all, only when
// resolve_webview_url joins it to the base. A data URL that parses is likewise accepted here and
// turned down there.
Expected<WebviewUrl, Error> Decode<WebviewUrl>::from(const Json& value) {
  if (!value.is_string()) {
    return Unexpected(std::string("data did not match any variant of untagged enum WebviewUrl"));
  }
  const auto& text = value.get_ref<const std::string&>();
  if (auto url = Url::parse(text)) return WebviewUrl::external(std::move(*url));
  return WebviewUrl::app_path(text);
}

Expected<PreventOverflowMargin, Error> Decode<PreventOverflowMargin>::from(const Json& value) {
  return decode_record<PreventOverflowMargin>(value, "PreventOverflowMargin", kMarginFields,
                                              SequenceForm::positional);
}

// Accepts `true` or `false`, or a margin in either form its own decoder takes. The margin's
// specific error is discarded, so a margin lacking `height` reports the same general text as a
// number or a string would.
Expected<PreventOverflow, Error> Decode<PreventOverflow>::from(const Json& value) {
  if (value.is_boolean()) return PreventOverflow(value.get_ref<const bool&>());
  if (auto margin = decode<PreventOverflowMargin>(value)) return PreventOverflow(*margin);
  return Unexpected(std::string("data did not match any variant of untagged enum PreventOverflow"));
}

// "Dark" and "DARK" both give Dark; any other string, even a misspelt "drak", gives Light. Only a
// value that is not a string fails.
Expected<Theme, Error> Decode<Theme>::from(const Json& value) {
  auto text = lowercase_text(value);
  if (!text) return Unexpected(std::move(text).error());
  return *text == "dark" ? Theme::Dark : Theme::Light;
}

// Unknown strings fall back to `visible`, so a new style needs its own comparison here, written in
// lower case because the text has already been folded.
Expected<TitleBarStyle, Error> Decode<TitleBarStyle>::from(const Json& value) {
  auto text = lowercase_text(value);
  if (!text) return Unexpected(std::move(text).error());
  if (*text == "transparent") return TitleBarStyle::transparent;
  if (*text == "overlay") return TitleBarStyle::overlay;
  return TitleBarStyle::visible;
}

Expected<LogicalPosition, Error> Decode<LogicalPosition>::from(const Json& value) {
  return decode_record<LogicalPosition>(value, "LogicalPosition", kLogicalPositionFields,
                                        SequenceForm::positional);
}

Expected<Effect, Error> Decode<Effect>::from(const Json& value) {
  return decode_named(value, "Effect", kEffectNames);
}

Expected<EffectState, Error> Decode<EffectState>::from(const Json& value) {
  return decode_named(value, "EffectState", kEffectStateNames);
}

Expected<WindowEffectsConfig, Error> Decode<WindowEffectsConfig>::from(const Json& value) {
  return decode_record<WindowEffectsConfig>(value, "WindowEffectsConfig", kEffectsFields);
}

Expected<BackgroundThrottling, Error> Decode<BackgroundThrottling>::from(const Json& value) {
  return decode_named(value, "BackgroundThrottlingPolicy", kBackgroundThrottlingNames);
}

Expected<ScrollBarStyle, Error> Decode<ScrollBarStyle>::from(const Json& value) {
  return decode_named(value, "ScrollBarStyle", kScrollBarStyleNames);
}

}  // namespace quenora::json_decode
