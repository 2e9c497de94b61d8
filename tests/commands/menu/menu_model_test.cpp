/*
 * Exercises the menu model: building menus and items from JSON, nesting and removing them, reading
 * their state back, showing them as application or window menus, and passing activations to page
 * handlers. The tests share a fixture in which the model works with a resource table, fake web
 * views that record scripts, and a list of change notices. A handle in the table and the item it
 * names have separate lives: an item lasts while a handle or a menu still holds it. Tests
 * therefore look at snapshots for what is drawn, at the table for handles, and at the scripts for
 * what the page was told.
 */
#include "commands/menu/menu_model.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bridge/fake_webviews.hpp"
#include "commands/image_value.hpp"
#include "page_script_text.hpp"

namespace quenora::commands {
namespace {

using bridge::testing::FakeWebViews;

const shell::WebViewRef kMain{"main", 1};

// The counter sits behind a shared pointer so that copies of the returned function draw from one
// sequence. Starting at 1000 leaves small ids free: the tests use 5, 7 and 99 as handles that name
// nothing.
RandomSource counting_ids() {
  auto next = std::make_shared<std::uint32_t>(1000);
  return [next] { return (*next)++; };
}

// A failed decode is recorded with its JSON and gives an empty list, so the test goes on to its
// own checks. Refusals by the model itself are only meaningful for payloads that pass this step.
std::vector<MenuItemPayload> payloads(const std::string& json) {
  auto decoded = json_decode::decode<std::vector<MenuItemPayload>>(Json::parse(json));
  EXPECT_TRUE(decoded) << json;
  return decoded ? std::move(*decoded) : std::vector<MenuItemPayload>{};
}

MenuItemOptions options(const std::string& json) {
  auto decoded = json_decode::decode<MenuItemOptions>(Json::parse(json));
  EXPECT_TRUE(decoded) << json;
  return decoded ? std::move(*decoded) : MenuItemOptions{};
}

using testing::run_callback_script;

class MenuModelTest : public ::testing::Test {
 protected:
  MenuModelTest() { webviews.add(kMain); }

  MenuModel make_model() {
    return MenuModel(MenuEnvironment{
        webviews, queue,
        [](std::string_view text) -> Expected<void, std::string> {
          // Text containing "++" is refused, so "Ctrl++" fails while "Ctrl+K" passes. The model is
          // expected to put "menu error: " in front of this message.
          if (text.find("++") != std::string_view::npos) {
            return Unexpected("Found empty token while parsing accelerator: " + std::string(text));
          }
          return {};
        },
        [this](const MenuPlace& place) {
          // The concurrency test can bring this callback in from several threads, so the list is
          // written under the same mutex that changes() takes.
          std::lock_guard lock(mutex);
          shown_changes.push_back(place);
        }});
  }

  // A new menu or item; fails the test when it cannot be made.
  MenuDescriptor make(MenuKind kind, const std::string& json = "{}", std::uint32_t handler = 1) {
    auto made = model.create(caller, kind, options(json), bridge::ChannelRef{handler});
    // GoogleTest evaluates the streamed message only when the check fails, so error() is not
    // called on a successful result.
    EXPECT_TRUE(made) << json << ": " << made.error();
    return made ? *made : MenuDescriptor{};
  }

  // The labels of a menu's direct children, in order.
  std::vector<std::string> labels(ResourceId rid, MenuKind kind = MenuKind::Menu) {
    auto snapshot = model.snapshot(caller, rid, kind);
    EXPECT_TRUE(snapshot) << snapshot.error();
    std::vector<std::string> out;
    if (snapshot) {
      for (const auto& item : snapshot->items) out.push_back(item.text);
    }
    return out;
  }

  // Hands over the notices gathered so far and leaves the list empty, so each call shows only what
  // happened since the previous one. A call whose result is ignored just discards the notices of
  // the setup.
  std::vector<MenuPlace> changes() {
    std::lock_guard lock(mutex);
    return std::exchange(shown_changes, {});
  }

  FakeWebViews webviews;
  bridge::DataQueue queue;
  NativeResourceTable table{counting_ids()};
  MenuCaller caller{table, kMain};
  std::mutex mutex;
  std::vector<MenuPlace> shown_changes;
  // Stays last: make_model passes webviews and queue and captures the fixture for mutex and
  // shown_changes. Members are built in declaration order and destroyed in reverse, so all of
  // these exist before the model and outlive it.
  MenuModel model = make_model();
};

TEST_F(MenuModelTest, NewCheckItemTakesDefaultsAndAGeneratedId) {
  auto check = make(MenuKind::Check, R"({"text":"Wrap lines"})");
  auto other = make(MenuKind::Check, R"({"text":"Other"})");
  EXPECT_FALSE(check.id.empty());
  EXPECT_NE(check.id, other.id);
  EXPECT_NE(check.rid, other.rid);
  // A new menu or item is answered to the page as the pair [rid, id]; descriptors of children
  // carry the kind as a third element.
  EXPECT_EQ(check.to_json(), Json::array({check.rid, check.id}));
  EXPECT_EQ(model.is_checked(caller, check.rid).value(), false);
  EXPECT_EQ(model.is_enabled(caller, check.rid, MenuKind::Check).value(), true);
  EXPECT_EQ(model.text(caller, check.rid, MenuKind::Check).value(), "Wrap lines");

  auto chosen = make(MenuKind::MenuItem, R"({"id":"save","text":"&Save","enabled":false})");
  EXPECT_EQ(chosen.id, "save");
  EXPECT_EQ(model.is_enabled(caller, chosen.rid, MenuKind::MenuItem).value(), false);
}

TEST_F(MenuModelTest, ChildrenGoWhereEachOperationPutsThem) {
  // Every row adds A and then B to a menu holding X, Y. Prepend puts each one at the front in
  // turn, giving A X Y and then B A X Y, so the pair ends up reversed. Insert moves its position
  // on after each item: at 1, A goes to 1 and B to 2, which keeps the pair in order.
  const struct {
    const char* name;
    std::function<Expected<void, std::string>(MenuModel&, const MenuCaller&, ResourceId,
                                              std::vector<MenuItemPayload>)>
        add;
    std::vector<std::string> order;
  } cases[] = {
      {"append",
       [](auto& m, auto& c, auto r, auto p) { return m.append(c, r, MenuKind::Menu, p); },
       {"X", "Y", "A", "B"}},
      {"prepend",
       [](auto& m, auto& c, auto r, auto p) { return m.prepend(c, r, MenuKind::Menu, p); },
       {"B", "A", "X", "Y"}},
      {"insert at 0",
       [](auto& m, auto& c, auto r, auto p) { return m.insert(c, r, MenuKind::Menu, p, 0); },
       {"A", "B", "X", "Y"}},
      {"insert at 1",
       [](auto& m, auto& c, auto r, auto p) { return m.insert(c, r, MenuKind::Menu, p, 1); },
       {"X", "A", "B", "Y"}},
      {"insert at the end",
       [](auto& m, auto& c, auto r, auto p) { return m.insert(c, r, MenuKind::Menu, p, 2); },
       {"X", "Y", "A", "B"}},
      {"insert past the end",
       [](auto& m, auto& c, auto r, auto p) {
         // A position past the end means the end. Moving the largest size_t on by one would wrap
         // to 0 and put B in front of X, which the expected order rules out.
         return m.insert(c, r, MenuKind::Menu, p, std::numeric_limits<std::size_t>::max());
       },
       {"X", "Y", "A", "B"}},
  };
  for (const auto& c : cases) {
    // A fresh menu for each row, since items added by an earlier row would shift the positions of
    // the next.
    auto menu = make(MenuKind::Menu, R"({"items":[{"text":"X"},{"text":"Y"}]})");
    auto added = c.add(model, caller, menu.rid, payloads(R"([{"text":"A"},{"text":"B"}])"));
    ASSERT_TRUE(added) << c.name << ": " << added.error();
    EXPECT_EQ(labels(menu.rid), c.order) << c.name;
  }
}

// The answer has two layers: the outer one fails when the call itself is refused, the inner one is
// empty when no direct child has the id. An id that sits deeper is thus a success holding nothing,
// sent as null, and is found only by asking the submenu that holds it.
TEST_F(MenuModelTest, GetLooksAtDirectChildrenOnly) {
  auto menu = make(MenuKind::Menu, R"({"items":[
      {"id":"top","text":"Top"},
      {"id":"sub","text":"Sub","items":[{"id":"deep","text":"Deep"}]}]})");
  auto top = model.get(caller, menu.rid, MenuKind::Menu, "top");
  ASSERT_TRUE(top);
  ASSERT_TRUE(*top);
  EXPECT_EQ((*top)->id, "top");
  EXPECT_EQ((*top)->kind, MenuKind::MenuItem);
  EXPECT_EQ(model.text(caller, (*top)->rid, MenuKind::MenuItem).value(), "Top");

  auto deep = model.get(caller, menu.rid, MenuKind::Menu, "deep");
  ASSERT_TRUE(deep);
  EXPECT_FALSE(*deep);
  EXPECT_EQ(to_json(*deep), Json(nullptr));

  auto sub = model.get(caller, menu.rid, MenuKind::Menu, "sub");
  ASSERT_TRUE(sub && *sub);
  auto found = model.get(caller, (*sub)->rid, MenuKind::Submenu, "deep");
  ASSERT_TRUE(found && *found);
  EXPECT_EQ(to_json(*found), Json::array({(*found)->rid, "deep", "MenuItem"}));
}

TEST_F(MenuModelTest, EveryAnswerRegistersTheItemsAfresh) {
  auto menu = make(MenuKind::Menu,
                   R"({"items":[{"id":"a","text":"A"},{"id":"c","text":"C","checked":true}]})");
  const std::size_t before = table.size();
  auto first = model.items(caller, menu.rid, MenuKind::Menu);
  auto second = model.items(caller, menu.rid, MenuKind::Menu);
  ASSERT_TRUE(first && second);
  // Two children answered twice make 2 x 2 = 4 new entries; a handle given out earlier for the
  // same item is not reused.
  EXPECT_EQ(table.size(), before + 4);
  ASSERT_EQ(first->size(), 2u);
  ASSERT_EQ(second->size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ((*first)[i].id, (*second)[i].id);
    EXPECT_NE((*first)[i].rid, (*second)[i].rid);
  }
  // Both handles name the same item.
  ASSERT_TRUE(model.set_checked(caller, (*first)[1].rid, false));
  EXPECT_EQ(model.is_checked(caller, (*second)[1].rid).value(), false);

  EXPECT_EQ(to_json(*first), Json::array({Json::array({(*first)[0].rid, "a", "MenuItem"}),
                                          Json::array({(*first)[1].rid, "c", "Check"})}));
  // No children is sent as an empty array, unlike a single missing item, which is sent as null.
  EXPECT_EQ(to_json(std::vector<ItemDescriptor>{}), Json::array());
}

// Two refusals are told apart. A kind the operation does not support gives the unexpected-kind
// error, whatever the rid. A supported kind whose rid names nothing, or names an item of another
// kind, gives the invalid-resource error with that rid.
TEST_F(MenuModelTest, OperationsRefuseKindsTheyDoNotTake) {
  auto menu = make(MenuKind::Menu);
  auto item = make(MenuKind::MenuItem, R"({"text":"i"})");
  auto copy = make(MenuKind::Predefined, R"({"item":"Copy"})");
  auto sub = make(MenuKind::Submenu, R"({"text":"s"})");
  const std::string unexpected(kUnexpectedMenuKind);

  const struct {
    const char* name;
    std::function<std::optional<std::string>()> run;
    std::string error;
  } cases[] = {
      {"text of a Menu", [&] { return model.text(caller, menu.rid, MenuKind::Menu).error(); },
       unexpected},
      {"is_enabled of a Predefined",
       [&] { return model.is_enabled(caller, copy.rid, MenuKind::Predefined).error(); },
       unexpected},
      {"set_accelerator of a Submenu",
       [&] { return model.set_accelerator(caller, sub.rid, MenuKind::Submenu, "F2").error(); },
       unexpected},
      {"set_icon of a MenuItem",
       [&] { return model.set_icon(caller, item.rid, MenuKind::MenuItem, std::nullopt).error(); },
       unexpected},
      {"append to a MenuItem",
       [&] { return model.append(caller, item.rid, MenuKind::MenuItem, {}).error(); }, unexpected},
      {"popup of a Predefined",
       [&] { return model.snapshot(caller, copy.rid, MenuKind::Predefined).error(); }, unexpected},
      // The kind is checked before the id is looked up.
      {"text of a Menu that does not exist",
       [&] { return model.text(caller, 424242, MenuKind::Menu).error(); }, unexpected},
      {"a rid given with another kind",
       [&] { return model.text(caller, item.rid, MenuKind::Check).error(); },
       invalid_resource_id(item.rid)},
      {"is_checked of a plain item", [&] { return model.is_checked(caller, item.rid).error(); },
       invalid_resource_id(item.rid)},
      {"a Submenu as the application menu",
       [&] { return model.set_as_app_menu(caller, sub.rid).error(); },
       invalid_resource_id(sub.rid)},
      {"a Menu as an item of another",
       [&] {
         // In a payload, a pair such as [1000,"Menu"] refers to an existing resource, while an
         // object describes a new item. The pair decodes without complaint, so the refusal of a
         // Menu as a child comes from append.
         return model
             .append(caller, sub.rid, MenuKind::Submenu,
                     payloads("[[" + std::to_string(menu.rid) + R"(,"Menu"]])"))
             .error();
       },
       unexpected},
      {"an unknown item",
       [&] {
         return model.append(caller, sub.rid, MenuKind::Submenu, payloads(R"([[5,"Check"]])"))
             .error();
       },
       invalid_resource_id(5)},
  };
  for (const auto& c : cases) EXPECT_EQ(c.run(), c.error) << c.name;
  // None of the refused appends may have left anything behind in the submenu.
  EXPECT_EQ(labels(sub.rid, MenuKind::Submenu), std::vector<std::string>{});
}

TEST_F(MenuModelTest, ASubmenuCannotContainItself) {
  auto outer = make(MenuKind::Submenu, R"({"text":"outer","items":[{"text":"inner","items":[]}]})");
  auto inner = model.items(caller, outer.rid, MenuKind::Submenu).value().at(0);
  const std::string outer_ref = "[[" + std::to_string(outer.rid) + R"(,"Submenu"]])";

  // The first pair appends outer to itself, the second appends it to its own child, which would
  // make the loop outer, inner, outer. Comparing only the target with the new item would catch the
  // first and miss the second.
  for (auto [rid, kind] :
       {std::pair{outer.rid, MenuKind::Submenu}, std::pair{inner.rid, inner.kind}}) {
    auto refused = model.append(caller, rid, kind, payloads(outer_ref));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), kSubmenuCycle);
  }
  // A refused link changes neither side: outer still holds just inner, and inner is still empty.
  EXPECT_EQ(labels(outer.rid, MenuKind::Submenu), std::vector<std::string>{"inner"});
  EXPECT_EQ(labels(inner.rid, MenuKind::Submenu), std::vector<std::string>{});

  // The same submenu in two places is no cycle.
  auto menu = make(MenuKind::Menu);
  const std::string inner_ref = "[[" + std::to_string(inner.rid) + R"(,"Submenu"]])";
  ASSERT_TRUE(model.append(caller, menu.rid, MenuKind::Menu, payloads(inner_ref)));
  EXPECT_EQ(labels(menu.rid), std::vector<std::string>{"inner"});
}

TEST_F(MenuModelTest, NestingIsBoundedAboveAndBelowTheNewLink) {
  // A chain of submenus `levels` deep, made from one payload; the top's rid.
  auto chain = [&](int levels) {
    // For levels = 3 this opens top and two nested submenus, then closes all three. The innermost
    // has an empty items list, which is enough to make it a submenu rather than a plain item.
    std::string json = R"({"text":"top","items":[)";
    for (int i = 1; i < levels; ++i) json += R"({"text":"s","items":[)";
    for (int i = 1; i < levels; ++i) json += "]}";
    json += "]}";
    return make(MenuKind::Submenu, json).rid;
  };
  // The deepest submenu of a chain, reached through `get`-free walking.
  auto bottom = [&](ResourceId rid) {
    // Follows the first child until a submenu has none, so it suits only chains made purely of
    // submenus: a plain item at the end would be asked for children as a Submenu and refused. Each
    // step also registers new handles in the table.
    for (;;) {
      auto children = model.items(caller, rid, MenuKind::Submenu).value();
      if (children.empty()) return rid;
      rid = children.front().rid;
    }
  };
  auto ref = [](ResourceId rid) { return "[[" + std::to_string(rid) + R"(,"Submenu"]])"; };

  // Menu + 63 submenus fills the depth exactly.
  auto menu = make(MenuKind::Menu);
  ASSERT_TRUE(
      model.append(caller, menu.rid, MenuKind::Menu, payloads(ref(chain(kMaxMenuDepth - 1)))));
  // The menu itself counts as one level, so a chain of kMaxMenuDepth below it is one too many. The
  // chain appended before does not add to this: depth is measured along a single path, not over
  // all children.
  auto too_deep =
      model.append(caller, menu.rid, MenuKind::Menu, payloads(ref(chain(kMaxMenuDepth))));
  ASSERT_FALSE(too_deep);
  EXPECT_EQ(too_deep.error(), menu_too_deep());

  // Two chains that would just fit together on their own, joined below a
  // menu that already shows the upper one: the menu above counts too.
  auto upper = chain(34);
  auto lower = chain(30);
  auto shown = make(MenuKind::Menu);
  ASSERT_TRUE(model.append(caller, shown.rid, MenuKind::Menu, payloads(ref(upper))));
  // The two chains alone make 34 + 30 = 64 levels, which would be allowed; with the shown menu on
  // top the path is 1 + 34 + 30 = 65. Measuring only from the link downwards, or only the two
  // joined parts, would let this through.
  auto joined = model.append(caller, bottom(upper), MenuKind::Submenu, payloads(ref(lower)));
  ASSERT_FALSE(joined);
  EXPECT_EQ(joined.error(), menu_too_deep());
  // Plain items still go anywhere.
  EXPECT_TRUE(
      model.append(caller, bottom(upper), MenuKind::Submenu, payloads(R"([{"text":"leaf"}])")));
}

TEST_F(MenuModelTest, ItemsMadeBeforeAFailingElementStayAdded) {
  auto menu = make(MenuKind::Menu, R"({"items":[{"text":"X"}]})");
  // Elements are added one at a time and not rolled back: A is in the menu when the unknown handle
  // 99 stops the list, and C is never reached.
  auto failed = model.append(caller, menu.rid, MenuKind::Menu,
                             payloads(R"([{"text":"A"},[99,"MenuItem"],{"text":"C"}])"));
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), invalid_resource_id(99));
  EXPECT_EQ(labels(menu.rid), (std::vector<std::string>{"X", "A"}));

  // The same holds for insert: B is already at the front when D's accelerator is refused, so the
  // order becomes B, X, A.
  auto bad_accelerator =
      model.insert(caller, menu.rid, MenuKind::Menu,
                   payloads(R"([{"text":"B"},{"text":"D","accelerator":"Ctrl++"}])"), 0);
  ASSERT_FALSE(bad_accelerator);
  EXPECT_EQ(bad_accelerator.error(),
            "menu error: Found empty token while parsing accelerator: Ctrl++");
  EXPECT_EQ(labels(menu.rid), (std::vector<std::string>{"B", "X", "A"}));

  // A `new` that fails adds nothing to the table.
  const std::size_t before = table.size();
  // The first child is valid and the second is not, so any handle registered before the whole menu
  // was complete would show up in the table size at the end.
  auto made =
      model.create(caller, MenuKind::Menu, options(R"({"items":[{"text":"A"},[99,"Icon"]]})"),
                   bridge::ChannelRef{1});
  ASSERT_FALSE(made);
  EXPECT_EQ(made.error(), invalid_resource_id(99));
  // Text alone doesn't make a predefined item; it must say which one it is.
  auto predefined =
      model.create(caller, MenuKind::Predefined, options(R"({"text":"x"})"), bridge::ChannelRef{1});
  ASSERT_FALSE(predefined);
  EXPECT_EQ(predefined.error(), kPredefinedItemRequired);
  EXPECT_EQ(table.size(), before);
}

TEST_F(MenuModelTest, PredefinedItemsHaveTheirDefaultLabels) {
  // The item name serves twice: it goes in as JSON and must come back from predefined_role_name,
  // so each row also checks that the names round-trip. The label is what the item shows when no
  // text is given.
  const struct {
    const char* item;
    const char* label;
  } cases[] = {
      {"Separator", ""},
      {"Copy", "&Copy"},
      {"Cut", "Cu&t"},
      {"Paste", "&Paste"},
      {"SelectAll", "Select &All"},
      {"Undo", "Undo"},
      {"Redo", "Redo"},
      {"Minimize", "&Minimize"},
      {"Maximize", "Ma&ximize"},
      {"Fullscreen", "Toggle Full Screen"},
      {"Hide", "&Hide"},
      {"HideOthers", "Hide Others"},
      {"ShowAll", "Show All"},
      {"CloseWindow", "Close"},
      {"Quit", "&Exit"},
      {"Services", "Services"},
      {"BringAllToFront", "Bring All to Front"},
      {"About", "&About"},
  };
  auto menu = make(MenuKind::Menu);
  for (const auto& c : cases) {
    auto made = make(MenuKind::Predefined, R"({"item":")" + std::string(c.item) + R"("})");
    EXPECT_EQ(model.text(caller, made.rid, MenuKind::Predefined).value(), c.label) << c.item;
    // Each item is made a second time, now from a payload inside append, so that both ways of
    // making one must agree on label and role.
    ASSERT_TRUE(model.append(caller, menu.rid, MenuKind::Menu,
                             payloads(R"([{"item":")" + std::string(c.item) + R"("}])")));
  }
  auto snapshot = model.snapshot(caller, menu.rid, MenuKind::Menu).value();
  // Checked before the loop, which uses the position in the snapshot to index the table of cases.
  ASSERT_EQ(snapshot.items.size(), std::size(cases));
  for (std::size_t i = 0; i < snapshot.items.size(); ++i) {
    EXPECT_EQ(snapshot.items[i].text, cases[i].label);
    EXPECT_EQ(predefined_role_name(snapshot.items[i].predefined->role), cases[i].item);
  }

  auto named = make(MenuKind::Predefined, R"({"item":"Copy","text":"Copiar"})");
  EXPECT_EQ(model.text(caller, named.rid, MenuKind::Predefined).value(), "Copiar");
}

TEST_F(MenuModelTest, RemoveTakesOutOneChild) {
  auto menu = make(MenuKind::Menu, R"({"items":[{"text":"A"},{"text":"B"},{"text":"C"}]})");
  auto children = model.items(caller, menu.rid, MenuKind::Menu).value();
  ASSERT_TRUE(
      model.remove(caller, menu.rid, MenuKind::Menu, {children[1].rid, MenuKind::MenuItem}));
  EXPECT_EQ(labels(menu.rid), (std::vector<std::string>{"A", "C"}));

  // The handle still names item B, but B is no longer in this menu. That is why the error says it
  // is not a child, rather than that the resource is invalid.
  auto again =
      model.remove(caller, menu.rid, MenuKind::Menu, {children[1].rid, MenuKind::MenuItem});
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error(), kNotAChild);

  // With B gone, position 1 is C. The removed item comes back under a handle and can still be read
  // through it.
  auto removed = model.remove_at(caller, menu.rid, MenuKind::Menu, 1).value();
  ASSERT_TRUE(removed);
  EXPECT_EQ(model.text(caller, removed->rid, MenuKind::MenuItem).value(), "C");
  EXPECT_EQ(labels(menu.rid), (std::vector<std::string>{"A"}));
  // Only A is left, so position 1 is past the end. That is a success holding nothing, not an
  // error.
  EXPECT_FALSE(model.remove_at(caller, menu.rid, MenuKind::Menu, 1).value());
}

TEST_F(MenuModelTest, ItemStateIsReadBackAndDrawn) {
  // Held here as well as in the table, so that the address of its pixels can be compared with the
  // drawn icon later.
  auto image = std::make_shared<Image>(RgbaImage{1, 1, {1, 2, 3, 4}});
  const ResourceId image_rid = table.add(image);
  // The fields present decide the kind: checked makes a Check, icon makes an Icon item, and items
  // makes a Submenu even when an icon is given too. An icon can be a name, as in "Folder", or the
  // handle of an image in the caller's table.
  auto menu = make(MenuKind::Menu, R"({"items":[
      {"id":"c","text":"&Check","checked":true,"accelerator":"Ctrl+K"},
      {"id":"i","text":"Icon","icon":"Folder"},
      {"id":"s","text":"Sub","enabled":false,"items":[],"icon":)" +
                                       std::to_string(image_rid) + "}]}");
  auto children = model.items(caller, menu.rid, MenuKind::Menu).value();
  ASSERT_EQ(children.size(), 3u);

  ASSERT_TRUE(model.set_text(caller, children[0].rid, MenuKind::Check, "&Checked"));
  ASSERT_TRUE(model.set_accelerator(caller, children[0].rid, MenuKind::Check, std::nullopt));
  ASSERT_TRUE(model.set_icon(caller, children[1].rid, MenuKind::Icon,
                             IconValue{ImageValue{RgbaImage{1, 1, {5, 6, 7, 8}}}}));
  // An image given as a file path is refused, and the icon set just before must survive: the
  // snapshot below still shows the pixels 5, 6, 7, 8.
  auto refused = model.set_icon(caller, children[1].rid, MenuKind::Icon,
                                IconValue{ImageValue{ImageValue::FilePath{"icon.png"}}});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), kImageFromPathRefused);
  // The text is checked before it is stored, so the accelerator cleared above is still empty in
  // the snapshot.
  auto bad = model.set_accelerator(caller, children[0].rid, MenuKind::Check, "Shift++");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error(), "menu error: Found empty token while parsing accelerator: Shift++");

  auto drawn = model.snapshot(caller, menu.rid, MenuKind::Menu).value();
  const auto& check = drawn.items[0];
  EXPECT_EQ(check.kind, MenuKind::Check);
  EXPECT_EQ(check.text, "&Checked");
  EXPECT_TRUE(check.checked);
  EXPECT_FALSE(check.accelerator);
  const auto& icon = drawn.items[1];
  ASSERT_TRUE(icon.icon);
  EXPECT_EQ(*std::get<std::shared_ptr<const RgbaImage>>(*icon.icon),
            (RgbaImage{1, 1, {5, 6, 7, 8}}));
  const auto& sub = drawn.items[2];
  EXPECT_FALSE(sub.enabled);
  ASSERT_TRUE(sub.icon);
  // The image resource's pixels, not a copy.
  EXPECT_EQ(std::get<std::shared_ptr<const RgbaImage>>(*sub.icon).get(), &image->pixels());

  ASSERT_TRUE(model.set_icon(caller, children[2].rid, MenuKind::Submenu, std::nullopt));
  EXPECT_FALSE(model.snapshot(caller, menu.rid, MenuKind::Menu)->items[2].icon);
}

// The about box's icon is read from the caller's table when the item is
// made; a reference to no image refuses the item.
TEST_F(MenuModelTest, AnAboutItemsIconIsResolvedWhenItIsMade) {
  const ResourceId image_rid = table.add(std::make_shared<Image>(RgbaImage{1, 1, {1, 2, 3, 4}}));
  auto about = make(MenuKind::Predefined,
                    R"({"item":{"About":{"name":"Q","icon":)" + std::to_string(image_rid) + "}}}");
  auto menu = make(MenuKind::Menu);
  // The item is added by its handle, so the about details read from the snapshot below are those
  // resolved when it was created.
  ASSERT_TRUE(model.append(caller, menu.rid, MenuKind::Menu,
                           payloads("[[" + std::to_string(about.rid) + R"(,"Predefined"]])")));
  const auto drawn = model.snapshot(caller, menu.rid, MenuKind::Menu).value();
  ASSERT_EQ(drawn.items.size(), 1u);
  ASSERT_TRUE(drawn.items[0].predefined);
  const auto& box = drawn.items[0].predefined->about;
  ASSERT_TRUE(box);
  EXPECT_EQ(box->name, "Q");
  EXPECT_EQ(box->icon, (RgbaImage{1, 1, {1, 2, 3, 4}}));

  // The table's ids start at 1000: 7 names nothing.
  auto missing = model.create(caller, MenuKind::Predefined,
                              options(R"({"item":{"About":{"icon":7}}})"), bridge::ChannelRef{1});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "The resource id 7 is invalid.");
}

TEST_F(MenuModelTest, SlotsAnswerThePreviousMenuAsAFreshResource) {
  auto first = make(MenuKind::Menu, R"({"id":"first"})");
  auto second = make(MenuKind::Menu, R"({"id":"second"})");

  auto none = model.set_as_app_menu(caller, first.rid);
  ASSERT_TRUE(none);
  EXPECT_FALSE(*none);
  EXPECT_EQ(to_json(*none), Json(nullptr));

  // Replacing a menu answers the one that was in the slot, with its own id but a new rid. The new
  // handle works like the old one, as the snapshot call shows.
  auto replaced = model.set_as_app_menu(caller, second.rid);
  ASSERT_TRUE(replaced && *replaced);
  EXPECT_EQ((*replaced)->id, "first");
  EXPECT_NE((*replaced)->rid, first.rid);
  EXPECT_EQ(to_json(*replaced), Json::array({(*replaced)->rid, "first"}));
  EXPECT_TRUE(model.snapshot(caller, (*replaced)->rid, MenuKind::Menu));
  EXPECT_EQ(model.app_menu()->id, "second");

  // Window slots are per window and fall back to the application menu.
  EXPECT_FALSE(model.set_as_window_menu(caller, first.rid, "main").value());
  EXPECT_FALSE(model.set_as_window_menu(caller, first.rid, "other").value());
  EXPECT_EQ(model.set_as_window_menu(caller, second.rid, "main").value()->id, "first");
  // By now "main" holds second, having replaced first, "other" holds first, and "elsewhere" has no
  // menu of its own. shown_menu falls back to the application menu for it, while window_menu
  // reports just the window's own slot and so is empty.
  EXPECT_EQ(model.shown_menu("main")->id, "second");
  EXPECT_EQ(model.shown_menu("other")->id, "first");
  EXPECT_EQ(model.shown_menu("elsewhere")->id, "second");
  EXPECT_FALSE(model.window_menu("elsewhere"));
  // Forgetting a window empties its slot, so "other" now shows the application menu.
  model.forget_window("other");
  EXPECT_EQ(model.shown_menu("other")->id, "second");
}

TEST_F(MenuModelTest, ShownMenusReportTheirChanges) {
  auto menu =
      make(MenuKind::Menu, R"({"items":[{"text":"Sub","items":[{"id":"deep","text":"x"}]}]})");
  auto hidden = make(MenuKind::Menu, R"({"items":[{"text":"h"}]})");
  auto sub = model.items(caller, menu.rid, MenuKind::Menu).value().at(0);
  // The first value() unwraps the result of the call, the second the child that was found.
  auto deep = model.get(caller, sub.rid, MenuKind::Submenu, "deep").value().value();

  ASSERT_TRUE(model.set_as_app_menu(caller, menu.rid));
  ASSERT_TRUE(model.set_as_window_menu(caller, menu.rid, "main"));
  // A place without a window label is the application menu. A menu set in both places is reported
  // once for each, the application first.
  EXPECT_EQ(changes(), (std::vector<MenuPlace>{{std::nullopt}, {"main"}}));

  // The change is two levels down, yet both places showing the outer menu are reported: a notice
  // depends on where the item's ancestors are shown, not on the item's own parent alone.
  ASSERT_TRUE(model.set_text(caller, deep.rid, MenuKind::MenuItem, "y"));
  EXPECT_EQ(changes(), (std::vector<MenuPlace>{{std::nullopt}, {"main"}}));
  EXPECT_EQ(model.shown_menu("main")->items[0].items[0].text, "y");

  // This menu is in no slot, so there is nothing to redraw and no notice.
  ASSERT_TRUE(model.append(caller, hidden.rid, MenuKind::Menu, payloads(R"([{"text":"a"}])")));
  EXPECT_TRUE(changes().empty());

  // Once taken out of the shown menu, the submenu's changes are its own.
  ASSERT_TRUE(model.remove_at(caller, menu.rid, MenuKind::Menu, 0));
  // Taking the submenu out is itself a change in both places. Reading the two notices here also
  // clears them, so the next check sees only what set_enabled caused.
  EXPECT_EQ(changes().size(), 2u);
  ASSERT_TRUE(model.set_enabled(caller, deep.rid, MenuKind::MenuItem, false));
  EXPECT_TRUE(changes().empty());
}

TEST_F(MenuModelTest, TheDefaultMenuHasFourSubmenus) {
  auto made = model.create_default(
      caller, application_about("Quenora", "1.0.0", "© Brevalon", std::string("Brevalon S.A.")));
  ASSERT_TRUE(made);
  auto submenus = model.items(caller, made->rid, MenuKind::Menu).value();
  ASSERT_EQ(submenus.size(), 4u);
  // The Window and Help submenus have fixed ids by which they can be found; the first two only
  // need to differ from each other.
  EXPECT_EQ(submenus[2].id, kWindowMenuId);
  EXPECT_EQ(submenus[3].id, kHelpMenuId);
  EXPECT_NE(submenus[0].id, submenus[1].id);

  // Each item with its default label.
  using R = host::PredefinedRole;
  struct Item {
    R role;
    std::string text;
  };
  const struct {
    const char* label;
    std::vector<Item> items;
  } expected[] = {
      {"File", {{R::CloseWindow, "Close"}, {R::Quit, "&Exit"}}},
      {"Edit",
       {{R::Undo, "Undo"},
        {R::Redo, "Redo"},
        {R::Separator, ""},
        {R::Cut, "Cu&t"},
        {R::Copy, "&Copy"},
        {R::Paste, "&Paste"},
        {R::SelectAll, "Select &All"}}},
      {"Window",
       {{R::Minimize, "&Minimize"}, {R::Maximize, "Ma&ximize"}, {R::CloseWindow, "Close"}}},
      {"Help", {{R::About, "&About"}}},
  };
  auto drawn = model.snapshot(caller, made->rid, MenuKind::Menu).value();
  for (std::size_t i = 0; i < 4; ++i) {
    const auto& submenu = drawn.items[i];
    EXPECT_EQ(submenu.kind, MenuKind::Submenu);
    EXPECT_EQ(submenu.text, expected[i].label);
    // The count is asserted first because the inner loop reads the expected items at the same
    // positions.
    ASSERT_EQ(submenu.items.size(), expected[i].items.size()) << expected[i].label;
    for (std::size_t j = 0; j < submenu.items.size(); ++j) {
      const auto& item = submenu.items[j];
      EXPECT_EQ(item.kind, MenuKind::Predefined);
      EXPECT_EQ(item.predefined->role, expected[i].items[j].role);
      EXPECT_EQ(item.text, expected[i].items[j].text);
    }
  }
  const auto& about = drawn.items[3].items[0].predefined->about;
  ASSERT_TRUE(about);
  EXPECT_EQ(about->name, "Quenora");
  EXPECT_EQ(about->version, "1.0.0");
  EXPECT_EQ(about->copyright, "© Brevalon");
  EXPECT_EQ(about->authors, (std::vector<std::string>{"Brevalon S.A."}));
  // Without a publisher the list of authors is unset, not an empty list.
  EXPECT_FALSE(application_about("Q", "1", std::nullopt, std::nullopt).authors);
}

TEST_F(MenuModelTest, ActivationReachesTheHandlerAndTheEndFollowsTheItem) {
  auto item = make(MenuKind::MenuItem, R"({"id":"save","text":"Save"})", 9);
  auto menu = make(MenuKind::Menu);
  ASSERT_TRUE(model.append(caller, menu.rid, MenuKind::Menu,
                           payloads("[[" + std::to_string(item.rid) + R"(,"MenuItem"]])")));
  webviews.clear_scripts();

  // Messages to a handler are numbered from 0, and the closing notice takes the next number: here
  // 0 and 1 for the two activations and 2 for the end. An id that no item has sends nothing.
  model.activate("save");
  model.activate("nobody");
  EXPECT_EQ(webviews.scripts(),
            std::vector<std::string>{run_callback_script(9, R"({ message: "save", index: 0 })")});

  // The page lets go of its handle; the menu still holds the item.
  ASSERT_TRUE(table.close(item.rid));
  model.activate("save");
  EXPECT_EQ(webviews.scripts().size(), 2u);
  EXPECT_EQ(webviews.scripts().back(), run_callback_script(9, R"({ message: "save", index: 1 })"));

  // Out of the menu and out of the table: the item is gone, and its handler ends.
  auto removed = model.remove_at(caller, menu.rid, MenuKind::Menu, 0).value().value();
  EXPECT_EQ(webviews.scripts().size(), 2u);
  ASSERT_TRUE(table.close(removed.rid));
  EXPECT_EQ(webviews.scripts().back(), run_callback_script(9, "{ end: true, index: 2 }"));
  // The count stays at 3, two messages and one end: an item that has ended no longer answers to
  // its id.
  model.activate("save");
  EXPECT_EQ(webviews.scripts().size(), 3u);
}

TEST_F(MenuModelTest, PayloadHandlersAndCheckItemsOnActivation) {
  // Each child names its own handler, here 21 and 22, apart from the one passed for the menu. The
  // handlers count separately, so both first messages have index 0.
  auto menu = make(MenuKind::Menu, R"({"items":[
      {"id":"wrap","text":"Wrap","checked":false,"handler":"__CHANNEL__:21"},
      {"id":"plain","text":"Plain","handler":"__CHANNEL__:22"}]})");
  ASSERT_TRUE(model.set_as_app_menu(caller, menu.rid));
  // Discards the notice from setting the application menu, so that only activations are counted
  // below.
  changes();
  webviews.clear_scripts();

  model.activate("wrap");
  model.activate("plain");
  EXPECT_EQ(webviews.scripts(), (std::vector<std::string>{
                                    run_callback_script(21, R"({ message: "wrap", index: 0 })"),
                                    run_callback_script(22, R"({ message: "plain", index: 0 })")}));
  // A check item's mark flips when it is clicked, and the shown menu is redrawn.
  EXPECT_TRUE(model.app_menu()->items[0].checked);
  // Two items were activated but there is one notice: the plain item has no mark to flip, so
  // clicking it leaves the drawn menu as it was.
  EXPECT_EQ(changes(), std::vector<MenuPlace>{{std::nullopt}});
  model.activate("wrap");
  EXPECT_FALSE(model.app_menu()->items[0].checked);
}

// Ids chosen by the page need not be unique, so an activation goes to one living item, the newest
// with that id, and not to both.
TEST_F(MenuModelTest, AnIdChosenTwiceGoesToTheNewestLivingHandler) {
  auto older = make(MenuKind::MenuItem, R"({"id":"dup","text":"a"})", 31);
  auto newer = make(MenuKind::MenuItem, R"({"id":"dup","text":"b"})", 32);
  EXPECT_EQ(older.id, newer.id);
  webviews.clear_scripts();

  model.activate("dup");
  EXPECT_EQ(webviews.scripts().back(), run_callback_script(32, R"({ message: "dup", index: 0 })"));
  // The newer item is in no menu, so closing its only handle ends it and the id passes to the
  // older one. That handler starts at index 0, since the earlier activation never reached it.
  ASSERT_TRUE(table.close(newer.rid));
  model.activate("dup");
  EXPECT_EQ(webviews.scripts().back(), run_callback_script(31, R"({ message: "dup", index: 0 })"));
}

// The handler was already given to the call, so it must be told that nothing will come even though
// no item was made. With no message sent before, the end has index 0.
TEST_F(MenuModelTest, AFailedNewEndsItsHandler) {
  webviews.clear_scripts();
  ASSERT_FALSE(model.create(caller, MenuKind::MenuItem, options(R"({"accelerator":"A++"})"),
                            bridge::ChannelRef{41}));
  EXPECT_EQ(webviews.scripts(),
            std::vector<std::string>{run_callback_script(41, "{ end: true, index: 0 }")});
}

// Four threads add 50 items each to the shown menu and click each item once. A lost append would
// show as fewer than 200 items, and a lost or doubled click as an item left unchecked.
TEST_F(MenuModelTest, ConcurrentCallsKeepEveryItem) {
  auto menu = make(MenuKind::Menu);
  ASSERT_TRUE(model.set_as_app_menu(caller, menu.rid));
  constexpr int kThreads = 4;
  constexpr int kEach = 50;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // The thread number is captured by value, because the loop goes on changing t while the
    // threads run; a reference would mix up the ids and race.
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        std::string id = "t";
        id += std::to_string(t);
        id += '-';
        id += std::to_string(i);
        auto added =
            model.append(caller, menu.rid, MenuKind::Menu,
                         payloads(R"([{"text":"x","checked":false,"id":")" + id + R"("}])"));
        EXPECT_TRUE(added);
        // The item is appended and activated in the same thread, so it is sure to exist here; the
        // other threads are changing the same menu meanwhile.
        model.activate(id);
        EXPECT_TRUE(model.app_menu());
      }
    });
  }
  // All threads must be joined before the final snapshot, and before the vector goes: destroying a
  // thread that is still joinable ends the program.
  for (auto& thread : threads) thread.join();
  auto drawn = model.app_menu().value();
  ASSERT_EQ(drawn.items.size(), static_cast<std::size_t>(kThreads * kEach));
  EXPECT_TRUE(std::all_of(drawn.items.begin(), drawn.items.end(),
                          [](const auto& item) { return item.checked; }));
}

}  // namespace
}  // namespace quenora::commands
