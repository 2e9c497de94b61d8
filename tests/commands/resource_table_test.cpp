/*
 * Checks the tables that give shared resources numeric ids, using a scripted number source so that
 * each expected id is known in advance. The first cases use a single table for adding, typed
 * lookup and closing. The last ones use the set of tables kept per web view and per window label,
 * where dropping a table must free its resources without running their close action.
 */
#include "commands/resource_table.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace quenora::commands {
namespace {

// Plays the given numbers in order, then keeps counting up from the last.
RandomSource playing(std::vector<std::uint32_t> numbers) {
  // List and position sit behind a shared_ptr, so copies of the function continue one sequence.
  // The list must not be empty, as the fallback reads back().
  auto state =
      std::make_shared<std::pair<std::vector<std::uint32_t>, std::size_t>>(std::move(numbers), 0);
  return [state] {
    auto& [list, next] = *state;
    if (next < list.size()) return list[next++];
    // Once {10} is used up, next goes to 2 and the result is 10 + (2 - 1) = 11, then 12. The cast
    // keeps both returns at 32 bits, which the lambda's deduced return type needs.
    return list.back() + static_cast<std::uint32_t>(++next - list.size());
  };
}

class Thing : public Resource {
 public:
  explicit Thing(int* closes = nullptr) : closes_(closes) {}
  std::string_view type_name() const override { return "Thing"; }
  void close() override {
    if (closes_) ++*closes_;
  }

 private:
  int* closes_;
};

class OtherThing : public Resource {
 public:
  std::string_view type_name() const override { return "OtherThing"; }
};

// Inherits the name "Thing", so a lookup that compared names would take it for one; the exact type
// check must refuse it.
class DerivedThing : public Thing {};

TEST(NativeResourceTable, DrawsAgainWhileTheIdIsInUse) {
  // The second add draws 7 again and moves on to 9; the third skips 7 and 9 and gets the largest
  // 32-bit value, which is a valid id.
  NativeResourceTable table(playing({7, 7, 9, 7, 9, 0xffffffffu}));
  EXPECT_EQ(table.add(std::make_shared<Thing>()), 7u);
  EXPECT_EQ(table.add(std::make_shared<Thing>()), 9u);
  EXPECT_EQ(table.add(std::make_shared<Thing>()), 0xffffffffu);
  EXPECT_EQ(table.size(), 3u);
}

TEST(NativeResourceTable, GetChecksTheExactTypeAndTheId) {
  NativeResourceTable table(playing({1, 2, 3}));
  auto thing = std::make_shared<Thing>();
  const auto a = table.add(thing);
  const auto b = table.add(std::make_shared<OtherThing>());
  const auto c = table.add(std::make_shared<DerivedThing>());

  auto found = table.get<Thing>(a);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->get(), thing.get());

  const struct {
    ResourceId id;
    bool thing;
    bool other;
  } cases[] = {{a, true, false}, {b, false, true}, {c, false, false}, {4, false, false}};
  for (const auto& k : cases) {
    auto as_thing = table.get<Thing>(k.id);
    auto as_other = table.get<OtherThing>(k.id);
    EXPECT_EQ(bool(as_thing), k.thing) << k.id;
    EXPECT_EQ(bool(as_other), k.other) << k.id;
    if (!as_thing) {
      EXPECT_EQ(as_thing.error(), "The resource id " + std::to_string(k.id) + " is invalid.");
    }
  }
}

TEST(NativeResourceTable, CloseRemovesAndRunsTheCloseActionOnce) {
  // 4000000000 is above 2147483647, so an id squeezed through a signed int would show up wrong in
  // the error text.
  NativeResourceTable table(playing({4000000000u, 5}));
  int closes = 0;
  const auto id = table.add(std::make_shared<Thing>(&closes));
  const auto kept = table.add(std::make_shared<Thing>());

  ASSERT_TRUE(table.close(id));
  EXPECT_EQ(closes, 1);
  EXPECT_FALSE(table.get<Thing>(id));
  EXPECT_TRUE(table.get<Thing>(kept));

  auto again = table.close(id);
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error(), "The resource id 4000000000 is invalid.");
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(table.size(), 1u);
}

TEST(RandomIds, ReadFourBytesInNativeOrder) {
  auto source = ids_from_random_bytes([](std::span<std::uint8_t> out) {
    ASSERT_EQ(out.size(), 4u);
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<std::uint8_t>(0x11 * (i + 1));
  });
  const std::uint8_t bytes[4] = {0x11, 0x22, 0x33, 0x44};
  std::uint32_t expected = 0;
  // Copying the bytes gives the host's own order: 0x44332211 on a little-endian machine,
  // 0x11223344 on a big-endian one.
  std::memcpy(&expected, bytes, 4);
  EXPECT_EQ(source(), expected);
}

TEST(ResourceTables, WebViewTablesBelongToOneWebViewAndWindowTablesToALabel) {
  ResourceTables tables(playing({10}));
  const shell::WebViewRef first{"main", 1};
  // Same label but another id, as when a web view is made anew; it must not see the first one's
  // resources.
  const shell::WebViewRef replacement{"main", 2};

  EXPECT_EQ(tables.find_webview_table(first), nullptr);  // lookups create nothing
  auto table = tables.webview_table(first);
  EXPECT_EQ(tables.webview_table(first), table);
  EXPECT_EQ(tables.find_webview_table(first), table);
  EXPECT_NE(tables.webview_table(replacement), table);

  EXPECT_EQ(tables.find_window_table("main"), nullptr);
  auto window = tables.window_table("main");
  EXPECT_EQ(tables.window_table("main"), window);
  EXPECT_NE(tables.window_table("other"), window);
  EXPECT_NE(window, table);
}

TEST(ResourceTables, DroppingATableReleasesItsResourcesWithoutClosingThem) {
  ResourceTables tables(playing({10}));
  const shell::WebViewRef webview{"main", 1};
  int closes = 0;
  auto thing = std::make_shared<Thing>(&closes);
  std::weak_ptr<Thing> watch = thing;
  // Moving the pointer in gives up the test's own reference, so the weak pointer can expire only
  // once the table lets go.
  tables.webview_table(webview)->add(std::move(thing));
  tables.window_table("main")->add(std::make_shared<Thing>(&closes));

  tables.drop_webview(webview);
  tables.drop_window("main");
  tables.drop_window("never-there");
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(closes, 0);
  EXPECT_EQ(tables.find_webview_table(webview), nullptr);
  EXPECT_EQ(tables.find_window_table("main"), nullptr);
  EXPECT_EQ(tables.webview_table(webview)->size(), 0u);  // a later use starts afresh
}

}  // namespace
}  // namespace quenora::commands
