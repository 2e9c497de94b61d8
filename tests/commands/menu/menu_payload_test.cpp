/*
 * Feeds JSON texts to the menu decoders and checks the typed value that comes out, or the exact
 * error text when nothing fits. Literals are parsed into Json first, then json_decode::decode
 * gives an Expected that holds either the value or an error. A decoded menu item or icon keeps its
 * chosen form in a variant, so the tests read it by index or with std::get.
 */
#include "commands/menu/menu_payload.hpp"

#include <gtest/gtest.h>

#include <string>

namespace quenora::commands {
namespace {

// Json::parse throws on malformed text, so a typo in a test literal ends the test with an
// exception and is not mistaken for a refused payload.
Expected<MenuItemPayload, std::string> payload(const std::string& json) {
  return json_decode::decode<MenuItemPayload>(Json::parse(json));
}

// A submenu payload with `levels` submenus nested in each other.
std::string nested_submenus(int levels) {
  // The openings are written first and then as many closings, so two levels give
  // {"text":"s","items":[{"text":"s","items":[]}]}. Zero levels would give an empty text, which
  // does not parse.
  std::string json;
  for (int i = 0; i < levels; ++i) json += R"({"text":"s","items":[)";
  for (int i = 0; i < levels; ++i) json += "]}";
  return json;
}

// The order must match the alternatives of the payload's form variant, because the test compares
// its index() with these numbers: kExisting is 0 and kPlain is 5.
enum Form { kExisting, kPredefined, kCheck, kIcon, kSubmenu, kPlain };

TEST(MenuItemPayloadDecode, TakesTheFirstFormThatFits) {
  const struct {
    const char* json;
    Form form;
  } cases[] = {
      {R"([7, "MenuItem"])", kExisting},
      {R"([4294967295, "Submenu"])", kExisting},
      {R"({"item":"Copy"})", kPredefined},
      {R"({"item":{"About":null},"text":"Über"})", kPredefined},
      {R"({"text":"C","checked":true})", kCheck},
      {R"({"text":"C","checked":false,"id":"c","enabled":false,"accelerator":"Ctrl+C",
           "handler":"__CHANNEL__:3","note":"ignored"})",
       kCheck},
      {R"({"text":"I","icon":"Add"})", kIcon},
      {R"({"text":"I","icon":"icon.png"})", kIcon},  // a path: refused only when resolved
      {R"({"text":"I","icon":{"rgba":[1,2,3,4],"width":1,"height":1}})", kIcon},
      {R"({"text":"S","items":[]})", kSubmenu},
      // The icon is the submenu's own: "items" rules the icon form out.
      {R"({"text":"S","items":[],"icon":"Add"})", kSubmenu},
      {R"({"text":"P"})", kPlain},
      {R"({"text":"P","id":null,"enabled":null,"unknown":[1,2]})", kPlain},
  };
  for (const auto& c : cases) {
    auto decoded = payload(c.json);
    // Asserting first matters, as the next check reads through decoded, which holds no value after
    // a refusal. A failure here ends the whole test, so later rows are not tried.
    ASSERT_TRUE(decoded) << c.json << ": " << decoded.error();
    EXPECT_EQ(decoded->form.index(), static_cast<std::size_t>(c.form)) << c.json;
  }
}

TEST(MenuItemPayloadDecode, RefusesWhatFitsNoForm) {
  // A refusal gives the one general error even when the fault lies deep inside: the child
  // {"bogus":1} makes its parent submenu fail too. A handler must carry the channel prefix, so "7"
  // is refused while "__CHANNEL__:3" decodes.
  for (const char* json :
       {"null", "5", R"("Copy")", "{}", R"({"id":"x"})", "[7]", R"([7, "Bogus"])",
        R"([-1, "MenuItem"])", R"([1, "Menu", 3])", R"({"text":5})",
        // A form's own key with a wrong value does not fall through to the plain item.
        R"({"text":"C","checked":"yes"})", R"({"text":"I","icon":true})",
        R"({"text":"S","items":"none"})", R"({"text":"S","items":[{"bogus":1}]})",
        // Keys of two different forms.
        R"({"text":"C","checked":true,"icon":"Add"})", R"({"item":"Copy","id":"x"})",
        R"({"item":"Nope"})", R"({"text":"P","handler":"7"})", R"({"text":"P","enabled":1})"}) {
    auto decoded = payload(json);
    ASSERT_FALSE(decoded) << json;
    EXPECT_EQ(decoded.error(), kNoPayloadForm) << json;
  }
}

TEST(MenuItemPayloadDecode, ReadsEveryMemberOfEachForm) {
  // The handler "+12" shows that a plus sign before the channel number is accepted and yields 12.
  auto check = payload(
      R"({"id":"c","text":"Check","enabled":false,"checked":true,"accelerator":"Ctrl+K",
          "handler":"__CHANNEL__:+12"})");
  ASSERT_TRUE(check);
  const auto& c = std::get<CheckPayload>(check->form);
  EXPECT_EQ(c.id, "c");
  EXPECT_EQ(c.text, "Check");
  EXPECT_EQ(c.enabled, false);
  EXPECT_TRUE(c.checked);
  EXPECT_EQ(c.accelerator, "Ctrl+K");
  EXPECT_EQ(c.handler, bridge::ChannelRef{12});

  auto submenu = payload(
      R"({"text":"S","icon":7,"items":[[3,"Check"],{"item":"Separator"},{"text":"leaf"}]})");
  ASSERT_TRUE(submenu);
  const auto& s = std::get<SubmenuPayload>(submenu->form);
  EXPECT_EQ(s.text, "S");
  ASSERT_TRUE(s.icon);
  // The number 7 is read as a resource id and sits two variants deep: the icon holds an image
  // value, and that holds the id. std::get throws if another alternative is active.
  EXPECT_EQ(std::get<ResourceId>(std::get<ImageValue>(s.icon->form).form), 7u);
  ASSERT_EQ(s.items.size(), 3u);
  EXPECT_EQ(std::get<MenuItemRef>(s.items[0].form), (MenuItemRef{3, MenuKind::Check}));
  EXPECT_EQ(std::get<PredefinedPayload>(s.items[1].form).item.role,
            host::PredefinedRole::Separator);
  EXPECT_EQ(std::get<PlainPayload>(s.items[2].form).text, "leaf");

  auto about = payload(
      R"({"item":{"About":{"name":"Quenora","version":"1.0.0","shortVersion":"1.0",
          "authors":["Brevalon"],"websiteLabel":"Home","icon":{"rgba":[9,9,9,9],"width":1,
          "height":1}}}})");
  ASSERT_TRUE(about);
  const auto& item = std::get<PredefinedPayload>(about->form).item;
  EXPECT_EQ(item.role, host::PredefinedRole::About);
  ASSERT_TRUE(item.about);
  EXPECT_EQ(item.about->name, "Quenora");
  EXPECT_EQ(item.about->short_version, "1.0");
  EXPECT_EQ(item.about->authors, (std::vector<std::string>{"Brevalon"}));
  EXPECT_EQ(item.about->website_label, "Home");
  EXPECT_FALSE(item.about->icon);  // resolved when the item is made
  // The image waits here beside the About data. One pixel takes 1 * 1 * 4 = 4 bytes, which is why
  // rgba lists four values.
  ASSERT_TRUE(item.about_icon);
  EXPECT_EQ(std::get<RgbaImage>(item.about_icon->form), (RgbaImage{1, 1, {9, 9, 9, 9}}));
}

TEST(MenuItemPayloadDecode, NestingIsBoundedWithoutFallingBackToAPlainItem) {
  // The limit itself is accepted and one level more is refused. The refusal must be the general
  // error, because an item with text but an over-deep list would look like a plain item if its
  // "items" key were ignored.
  EXPECT_TRUE(payload(nested_submenus(kMaxMenuDepth)));
  auto deep = payload(nested_submenus(kMaxMenuDepth + 1));
  ASSERT_FALSE(deep);
  EXPECT_EQ(deep.error(), kNoPayloadForm);
  // Far deeper than any stack would take if it were walked.
  EXPECT_FALSE(payload(nested_submenus(100000)));
}

TEST(IconValueDecode, NamesAStockIconElseAnImage) {
  auto stock = json_decode::decode<IconValue>(Json("UserGuest"));
  ASSERT_TRUE(stock);
  EXPECT_EQ(std::get<NativeIcon>(stock->form), NativeIcon::UserGuest);
  EXPECT_EQ(native_icon_name(NativeIcon::IChatTheater), "IChatTheater");

  // Names are exact: anything else is an image path.
  auto path = json_decode::decode<IconValue>(Json("add"));
  ASSERT_TRUE(path);
  EXPECT_EQ(std::get<ImageValue::FilePath>(std::get<ImageValue>(path->form).form).path, "add");

  // -1 is refused although a number such as 7 is a valid resource id, and the last row has no
  // height.
  for (const char* json : {"true", "null", "{}", "-1", R"({"rgba":[1],"width":1})"}) {
    auto refused = json_decode::decode<IconValue>(Json::parse(json));
    ASSERT_FALSE(refused) << json;
    EXPECT_EQ(refused.error(), kNoIconForm) << json;
  }
}

TEST(PredefinedValueDecode, AcceptsNamesAndTheAboutMapAndExplainsTheRest) {
  // The bare name "About" leaves the metadata unset, while a map can carry it. In {"Quit":null}
  // the null is accepted as no data, where the 1 in {"Copy":1} below is refused.
  auto about = json_decode::decode<PredefinedValue>(Json::parse(R"("About")"));
  ASSERT_TRUE(about);
  EXPECT_EQ(about->role, host::PredefinedRole::About);
  EXPECT_FALSE(about->about);
  auto quit = json_decode::decode<PredefinedValue>(Json::parse(R"({"Quit":null})"));
  ASSERT_TRUE(quit);
  EXPECT_EQ(quit->role, host::PredefinedRole::Quit);

  // The texts are compared in full, so a new role or a changed order in the decoder's list of
  // names needs the same edit here.
  const struct {
    const char* json;
    const char* error;
  } refused[] = {
      {R"("copy")",
       "unknown variant `copy`, expected one of `Separator`, `Copy`, `Cut`, `Paste`, `SelectAll`, "
       "`Undo`, `Redo`, `Minimize`, `Maximize`, `Fullscreen`, `Hide`, `HideOthers`, `ShowAll`, "
       "`CloseWindow`, `Quit`, `Services`, `BringAllToFront`, `About`"},
      {"5", "invalid type: integer `5`, expected enum PredefinedMenuItem"},
      {R"({"Copy":null,"Cut":null})", "invalid value: map, expected map with a single key"},
      {R"({"About":{"name":5}})", "invalid type: integer `5`, expected a string"},
      {R"({"Copy":1})", "invalid type: integer `1`, expected unit variant"},
  };
  for (const auto& c : refused) {
    auto r = json_decode::decode<PredefinedValue>(Json::parse(c.json));
    ASSERT_FALSE(r) << c.json;
    EXPECT_EQ(r.error(), c.error) << c.json;
  }
}

TEST(MenuKindDecode, NamesAreExact) {
  const std::pair<const char*, MenuKind> kinds[] = {
      {"Menu", MenuKind::Menu},
      {"MenuItem", MenuKind::MenuItem},
      {"Predefined", MenuKind::Predefined},
      {"Submenu", MenuKind::Submenu},
      {"Check", MenuKind::Check},
      {"Icon", MenuKind::Icon},
  };
  for (const auto& [name, kind] : kinds) {
    auto decoded = json_decode::decode<MenuKind>(Json(std::string(name)));
    ASSERT_TRUE(decoded) << name;
    EXPECT_EQ(*decoded, kind);
    // This closes the round trip: name to kind by decoding, then kind back to the same name.
    EXPECT_EQ(menu_kind_name(kind), name);
  }
  auto wrong = json_decode::decode<MenuKind>(Json("menu"));
  ASSERT_FALSE(wrong);
  EXPECT_EQ(wrong.error(),
            "unknown variant `menu`, expected one of `Menu`, `MenuItem`, `Predefined`, "
            "`Submenu`, `Check`, `Icon`");
}

TEST(MenuItemRefDecode, IsAPairOfIdAndKind) {
  // Too short and too long arrays give different texts: one element reports the tuple size it
  // needs, three report that fewer were expected.
  const struct {
    const char* json;
    const char* error;
  } refused[] = {
      {"{}", "invalid type: map, expected a tuple of size 2"},
      {"[1]", "invalid length 1, expected a tuple of size 2"},
      {R"([1,"Check",2])", "invalid length 3, expected fewer elements in array"},
      {R"(["1","Check"])", R"(invalid type: string "1", expected u32)"},
  };
  for (const auto& c : refused) {
    auto r = json_decode::decode<MenuItemRef>(Json::parse(c.json));
    ASSERT_FALSE(r) << c.json;
    EXPECT_EQ(r.error(), c.error) << c.json;
  }
}

TEST(MenuItemOptionsDecode, IgnoresUnknownKeysAndChecksKnownOnes) {
  // Keys of several forms may stand together here, such as "checked" with "icon", a pair that a
  // menu item payload refuses.
  auto options = json_decode::decode<MenuItemOptions>(Json::parse(
      R"({"id":"x","text":"T","enabled":false,"checked":true,"accelerator":"F1",
          "item":"Copy","icon":"Add","items":[{"text":"a"}],"colour":"red"})"));
  ASSERT_TRUE(options);
  EXPECT_EQ(options->id, "x");
  EXPECT_EQ(options->enabled, false);
  EXPECT_EQ(options->checked, true);
  EXPECT_EQ(options->item->role, host::PredefinedRole::Copy);
  ASSERT_TRUE(options->items);
  EXPECT_EQ(options->items->size(), 1u);

  // Errors of nested values reach the caller unchanged: the empty object as second child gives the
  // payload error, and a false icon gives the icon error.
  const struct {
    const char* json;
    std::string error;
  } refused[] = {
      {R"("x")", R"(invalid type: string "x", expected struct MenuItemOptions)"},
      {R"({"enabled":"no"})", R"(invalid type: string "no", expected a boolean)"},
      {R"({"items":[{"text":"a"},{}]})", std::string(kNoPayloadForm)},
      {R"({"icon":false})", std::string(kNoIconForm)},
  };
  for (const auto& c : refused) {
    auto r = json_decode::decode<MenuItemOptions>(Json::parse(c.json));
    ASSERT_FALSE(r) << c.json;
    EXPECT_EQ(r.error(), c.error) << c.json;
  }
}

}  // namespace
}  // namespace quenora::commands
