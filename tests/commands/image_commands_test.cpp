/*
 * Sends commands to the image group synchronously, compares the exact replies and then looks at
 * the resource tables behind them. The test bodies share the fixture's tables with the group, so a
 * test can create an image by command and read the stored object, or plant a resource and ask for
 * it by command. Errors arrive as JSON strings, so expected texts are dumped through Json before
 * they are compared.
 */
#include "commands/image_commands.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "bridge/page_json.hpp"
#include "commands/image_value.hpp"
#include "group_call.hpp"

namespace quenora::commands {
namespace {

using bridge::InvokeResult;
using shell::WebViewRef;
using Kind = InvokeResult::Kind;

// A resource kind other than Image. It can sit in the same table under a valid id, so a lookup by
// id alone would find it.
class Menu : public Resource {
 public:
  std::string_view type_name() const override { return "Menu"; }
};

class ImageCommandsTest : public ::testing::Test {
 protected:
  // Runs the command synchronously; unknown commands give nullopt.
  std::optional<InvokeResult> call(const shell::WebViewRef& webview, const std::string& command,
                                   bridge::InvokeBody body) {
    // An unhandled command gives an empty optional silently; a handled one without a result does
    // so too, but fails the test first.
    auto call = testing::call_group(group, webview, command, std::move(body));
    if (!call.handled) return std::nullopt;
    EXPECT_TRUE(call.result.has_value()) << command << " was not answered";
    return call.result;
  }
  // A null webview means the call comes from main. An unanswered command fails the test but still
  // yields a default result, so later comparisons never read an empty optional.
  InvokeResult run(const std::string& command, Json body,
                   const shell::WebViewRef* webview = nullptr) {
    auto r = call(webview ? *webview : main, command, std::move(body));
    EXPECT_TRUE(r) << command;
    return r.value_or(InvokeResult{});
  }
  ResourceId create(Json body) {
    auto r = run("new", std::move(body));
    EXPECT_EQ(r.kind, Kind::Json) << r.body;
    return Json::parse(r.body).get<ResourceId>();
  }
  static std::string invalid(ResourceId id) {
    return Json("The resource id " + std::to_string(id) + " is invalid.").dump();
  }

  // Distinct ids, in no particular order.
  ResourceTables tables{
      [next = std::make_shared<std::uint32_t>(0)] { return (++*next) * 2654435761u; }};
  // Built after the tables and destroyed before them. The id source above multiplies a counter by
  // an odd number, which keeps distinct counters distinct modulo 2^32: 1 gives 2654435761 and 2
  // gives 1013904226. Copies of the source share the counter through the shared_ptr.
  ImageCommands group{bridge::CommandRuntime{}, tables};
  const shell::WebViewRef main{"main", 1};
  const shell::WebViewRef other{"other", 2};
};

TEST_F(ImageCommandsTest, NewSizeAndRgbaRoundTrip) {
  const auto id = create({{"rgba", {255, 0, 0, 255}}, {"width", 1}, {"height", 1}});
  auto size = run("size", {{"rid", id}});
  EXPECT_EQ(size.kind, Kind::Json);
  EXPECT_EQ(size.body, R"({"width":1,"height":1})");
  auto rgba = run("rgba", {{"rid", id}});
  EXPECT_EQ(rgba.kind, Kind::Raw);
  // The explicit length is needed because the second byte is zero, where a plain C string would
  // end.
  EXPECT_EQ(rgba.body, std::string("\xff\x00\x00\xff", 4));

  auto image = tables.webview_table(main)->get<Image>(id);
  ASSERT_TRUE(image);
  EXPECT_EQ((*image)->pixels(), (RgbaImage{1, 1, {255, 0, 0, 255}}));
}

TEST_F(ImageCommandsTest, NewKeepsAnyByteCountAndEachCallGetsItsOwnId) {
  // 100 by 100 pixels would take 40000 bytes, yet an empty array is kept; the next call pairs
  // three bytes with the largest u32 width.
  const auto a = create({{"rgba", Json::array()}, {"width", 100}, {"height", 100}});
  const auto b = create({{"rgba", {1, 2, 3}}, {"width", 4294967295u}, {"height", 0}});
  EXPECT_NE(a, b);
  EXPECT_EQ(run("size", {{"rid", a}}).body, R"({"width":100,"height":100})");
  EXPECT_EQ(run("size", {{"rid", b}}).body, R"({"width":4294967295,"height":0})");
  EXPECT_EQ(run("rgba", {{"rid", a}}).body, "");
  EXPECT_EQ(tables.webview_table(main)->size(), 2u);
}

TEST_F(ImageCommandsTest, NewTakesPixelsTheTransportReadIntoBytes) {
  // "rgba" of "new" is the one member read only as bytes.
  const auto members = group.byte_array_members("new");
  ASSERT_EQ(members.size(), 1u);
  EXPECT_EQ(members[0], "rgba");
  EXPECT_TRUE(group.byte_array_members("rgba").empty());
  EXPECT_TRUE(group.byte_array_members("nonexistent").empty());

  // Given the member list, the reader turns the array into a binary value, so "new" receives bytes
  // here instead of an array of numbers.
  auto body = bridge::read_page_json(R"({"rgba":[255,0,7,128],"width":1,"height":1})", {}, members);
  ASSERT_TRUE(body);
  ASSERT_TRUE((*body)["rgba"].is_binary());
  const auto id = create(std::move(*body));
  auto image = tables.webview_table(main)->get<Image>(id);
  ASSERT_TRUE(image);
  EXPECT_EQ((*image)->pixels(), (RgbaImage{1, 1, {255, 0, 7, 128}}));
}

TEST_F(ImageCommandsTest, BadArgumentsAreRefusedAndAddNothing) {
  // The integers sit just past their limits: 256 is one above the largest u8, 4294967296 one above
  // the largest u32, and -1 one below zero.
  const struct {
    const char* command;
    Json body;
    const char* error;
  } cases[] = {
      {"new",
       {{"width", 1}, {"height", 1}},
       "invalid args `rgba` for command `new`: command new missing required key rgba"},
      {"new",
       {{"rgba", {0, 256}}, {"width", 1}, {"height", 1}},
       "invalid args `rgba` for command `new`: invalid value: integer `256`, expected u8"},
      {"new",
       {{"rgba", "AAAA"}, {"width", 1}, {"height", 1}},
       "invalid args `rgba` for command `new`: invalid type: string \"AAAA\", expected a sequence"},
      {"new",
       {{"rgba", {0}}, {"width", -1}, {"height", 1}},
       "invalid args `width` for command `new`: invalid value: integer `-1`, expected u32"},
      {"new",
       {{"rgba", {0}}, {"width", 1}, {"height", 1.5}},
       "invalid args `height` for command `new`: invalid type: floating point `1.5`, expected u32"},
      {"size", Json::object(),
       "invalid args `rid` for command `size`: command size missing "
       "required key rid"},
      {"rgba",
       {{"rid", 4294967296ull}},
       "invalid args `rid` for command `rgba`: invalid value: integer `4294967296`, expected u32"},
  };
  for (const auto& c : cases) {
    auto r = run(c.command, c.body);
    EXPECT_EQ(r.kind, Kind::Error) << c.body.dump();
    EXPECT_EQ(r.body, Json(c.error).dump()) << c.body.dump();
  }
  // Raw bytes have no keys, so the first argument is already refused. run() takes a Json body,
  // hence the direct use of call().
  auto raw = call(main, "new", bridge::RawBytes{"\x01\x02"});
  ASSERT_TRUE(raw);
  EXPECT_EQ(raw->body, Json("invalid args `rgba` for command `new`: command new expected a value "
                            "for key rgba but the IPC call used a bytes payload")
                           .dump());
  EXPECT_EQ(tables.webview_table(main)->size(), 0u);
}

TEST_F(ImageCommandsTest, SizeAndRgbaFindOnlyImagesOfTheCallersOwnTable) {
  const auto image = create({{"rgba", {1, 2, 3, 4}}, {"width", 1}, {"height", 1}});
  // The menu is in the right table but has the wrong type; the two images after it have the right
  // type but sit in the wrong tables.
  const auto menu = tables.webview_table(main)->add(std::make_shared<Menu>());
  const auto in_window =
      tables.window_table("main")->add(std::make_shared<Image>(RgbaImage{1, 1, {0, 0, 0, 0}}));
  const auto in_app = tables.app_table().add(std::make_shared<Image>(RgbaImage{}));

  const struct {
    const shell::WebViewRef* caller;
    ResourceId rid;
  } refused[] = {
      {&main, menu},       // another kind
      {&main, in_window},  // not the web view's table
      {&main, in_app},     //
      {&main, 12345},      // unknown
      {&other, image},     // another web view's image
  };
  // One text serves every reason, so a caller cannot tell an id held in another table from one
  // that does not exist.
  for (const auto& c : refused) {
    for (const char* command : {"size", "rgba"}) {
      auto r = run(command, {{"rid", c.rid}}, c.caller);
      EXPECT_EQ(r.kind, Kind::Error) << command << " " << c.rid;
      EXPECT_EQ(r.body, invalid(c.rid)) << command;
    }
  }
  EXPECT_EQ(tables.webview_table(main)->size(), 2u);
}

TEST_F(ImageCommandsTest, RgbaRepliesWithACopy) {
  const auto id = create({{"rgba", {10, 20, 30, 40}}, {"width", 1}, {"height", 1}});
  auto first = run("rgba", {{"rid", id}});
  // If the reply shared storage with the image, the second read would begin with 'x' instead of
  // 0x0a.
  first.body[0] = 'x';
  EXPECT_EQ(run("rgba", {{"rid", id}}).body, std::string("\x0a\x14\x1e\x28", 4));
}

TEST_F(ImageCommandsTest, FromBytesAndFromPathAlwaysFail) {
  const bridge::InvokeBody bodies[] = {Json::object(), Json{{"bytes", {137, 80, 78, 71}}},
                                       Json{{"path", "icon.png"}}, Json("x"),
                                       bridge::RawBytes{"\x89PNG"}};
  for (const auto& body : bodies) {
    auto bytes = call(main, "from_bytes", body);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->kind, Kind::Error);
    EXPECT_EQ(bytes->body, Json(kFromBytesUnsupported).dump());
    auto path = call(main, "from_path", body);
    ASSERT_TRUE(path);
    EXPECT_EQ(path->body, Json(kFromPathUnsupported).dump());
  }
  for (auto text : {kFromBytesUnsupported, kFromPathUnsupported}) {
    EXPECT_NE(text.find("PNG or ICO"), std::string_view::npos);
  }
  // Null here means that the failing calls did not even create a table for the web view.
  EXPECT_EQ(tables.find_webview_table(main), nullptr);
}

TEST_F(ImageCommandsTest, OtherCommandsAreLeftToTheRouter) {
  // Names match exactly: "New" differs in case, and "from_bytes2" merely begins with a known name.
  for (const char* name : {"close", "New", "", "from_bytes2"}) {
    EXPECT_FALSE(call(main, name, Json::object())) << name;
  }
}

}  // namespace
}  // namespace quenora::commands
