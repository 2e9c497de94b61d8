// The plain rules between the shell and WebView2: scheme filters and URLs,
// browser arguments, response headers, runtime versions, settings, colours.
#include "platform/win32/webview2_mapping.hpp"

#include <gtest/gtest.h>
#include <shlwapi.h>

#include "platform/win32/webview2_callbacks.hpp"
#include "platform/win32/webview2_requests.hpp"
#include "support/utf16.hpp"

namespace quenora::host::win32::webview2 {
namespace {

TEST(WebView2Mapping, SchemeRequestsMapToTheSchemeUrlsTheShellSees) {
  const std::vector<std::string> schemes = {"ipc", "kavra"};
  struct Case {
    const char* uri;
    bool https;
    const char* scheme;  // nullptr: not a scheme of ours
    const char* url;
  };
  const Case cases[] = {
      {"http://ipc.localhost/plugin%3Aapp%7Cversion", false, "ipc",
       "ipc://localhost/plugin%3Aapp%7Cversion"},
      {"http://kavra.localhost/", false, "kavra", "kavra://localhost/"},
      {"http://kavra.localhost/a/b.html?q=1#top", false, "kavra",
       "kavra://localhost/a/b.html?q=1#top"},
      {"HTTP://IPC.localhost/x", false, "ipc", "ipc://localhost/x"},
      {"https://ipc.localhost/x", true, "ipc", "ipc://localhost/x"},
      {"https://ipc.localhost/x", false, nullptr, nullptr},
      {"http://ipc.localhost/x", true, nullptr, nullptr},
      {"http://ipcx.localhost/", false, nullptr, nullptr},
      {"http://example.com/ipc.localhost/", false, nullptr, nullptr},
      // Other hosts the filters "http://ipc.*" and "http://kavra.*" let
      // through are real sites, left to the network.
      {"http://ipc.example.com/x", false, nullptr, nullptr},
      {"http://kavra.cdn.test/x", false, nullptr, nullptr},
      {"https://kavra.cdn.test/x", true, nullptr, nullptr},
      {"http://ipc.localhost.example.com/x", false, nullptr, nullptr},
      {"http://ipc.localhostx/x", false, nullptr, nullptr},
      {"http://kavra.localhost", false, "kavra", "kavra://localhost"},
      {"http://kavra.localhost?q=1", false, "kavra", "kavra://localhost?q=1"},
      {"", false, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.uri);
    auto mapped = map_request_url(c.uri, schemes, c.https);
    if (!c.scheme) {
      EXPECT_FALSE(mapped);
      continue;
    }
    // A fatal check, because the lines after it dereference the result.
    ASSERT_TRUE(mapped);
    EXPECT_EQ(mapped->scheme, c.scheme);
    EXPECT_EQ(mapped->url, c.url);
  }
  EXPECT_EQ(request_filter("ipc", false), L"http://ipc.*");
  EXPECT_EQ(request_filter("kavra", true), L"https://kavra.*");
}

// The first parameter is the record's own argument string and the second its proxy. With neither,
// the result is the shell's default text. A proxy is appended to that default, but a given
// argument string replaces everything, so the proxy passed along with "--lang=es" leaves no trace.
TEST(WebView2Mapping, BrowserArguments) {
  const std::wstring shell =
      L"--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection "
      L"--autoplay-policy=no-user-gesture-required";
  EXPECT_EQ(browser_arguments(std::nullopt, std::nullopt), shell);
  EXPECT_EQ(browser_arguments(std::string("--lang=es"), std::string("http://p.test:3128")),
            L"--lang=es")
      << "the record's arguments replace the shell's, proxy included";
  // The proxy is rebuilt from its parts, not pasted in: the trailing slash goes.
  EXPECT_EQ(browser_arguments(std::nullopt, std::string("http://proxy.test:3128/")),
            shell + L" --proxy-server=http://proxy.test:3128");
  EXPECT_EQ(browser_arguments(std::nullopt, std::string("http://proxy.test/")),
            shell + L" --proxy-server=http://proxy.test:80");
  EXPECT_EQ(browser_arguments(std::nullopt, std::string("socks5://10.0.0.1:1080")),
            shell + L" --proxy-server=socks5://10.0.0.1:1080");
  // An unsupported proxy scheme is dropped and the rest of the arguments stay as they were, so the
  // web view still starts.
  EXPECT_EQ(browser_arguments(std::nullopt, std::string("ftp://proxy.test:21")), shell)
      << "no other kind of proxy";
}

// Headers go to WebView2 as one block of text with CR LF between lines, so a value holding CR, LF
// or NUL could end its line early and add a header of its own. Such entries are left out whole,
// not trimmed, and so are names that are empty or contain a space. An empty value is legal and
// stays.
TEST(WebView2Mapping, ResponseHeadersKeepOnlyWhatCannotSplitTheHeaderBlock) {
  Headers headers{{"Content-Type", "text/plain"},
                  {"Access-Control-Allow-Origin", "https://app.test"},
                  {"X-Bad", "a\r\nSet-Cookie: s=1"},
                  {"X-Bad-Too", std::string("a\0b", 3)},
                  {"Bad Name", "x"},
                  {"", "x"},
                  {"X-Empty", ""},
                  {"X-Utf8", "\xc3\xb1"}};
  // The separator stands between headers, with none after the last. Order is kept, and UTF-8 is
  // decoded: the two bytes C3 B1 become the single character U+00F1.
  EXPECT_EQ(response_headers_text(headers),
            L"Content-Type: text/plain\r\nAccess-Control-Allow-Origin: https://app.test\r\n"
            L"X-Empty: \r\nX-Utf8: \u00f1");
  EXPECT_EQ(response_headers_text(Headers{}), L"");
  EXPECT_EQ(reason_phrase(200), L"OK");
  EXPECT_EQ(reason_phrase(413), L"Payload Too Large");
  EXPECT_EQ(reason_phrase(500), L"Internal Server Error");
  // Codes without a phrase of their own still get some text: 299 falls back to "OK" and 599 to
  // "Error".
  EXPECT_EQ(reason_phrase(299), L"OK");
  EXPECT_EQ(reason_phrase(599), L"Error");
}

TEST(WebView2Mapping, RuntimeVersions) {
  struct Case {
    const wchar_t* version;
    bool supported;
  };
  const Case cases[] = {
      {L"145.0.3800.47", true},  {L"145.0.3800.48", true},
      {L"146.0.1.0", true},      {L"145.1", true},
      {L"145.0.3800.46", false}, {L"145", false},
      {L"120.0.2210.91", false}, {L"", false},
      {L"abc", false},           {L"145.0.3800.47.1", false},
      {L"145..3800.47", false},  {L"9999999999.0", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(utf8_from_wide(c.version));
    EXPECT_EQ(is_supported_version(c.version), c.supported);
  }
  // The version is the last component of the folder path, and a trailing backslash does not turn
  // it into an empty one.
  EXPECT_EQ(version_of_install_folder(L"C:\\Program Files (x86)\\Microsoft\\EdgeWebView\\"
                                      L"Application\\146.0.3848.0"),
            L"146.0.3848.0");
  EXPECT_EQ(version_of_install_folder(L"C:\\rt\\145.0.3800.47\\"), L"145.0.3800.47");
  EXPECT_EQ(channel_search_kind(L"1"), COREWEBVIEW2_CHANNEL_SEARCH_KIND_LEAST_STABLE);
  EXPECT_EQ(channel_search_kind(L"0"), COREWEBVIEW2_CHANNEL_SEARCH_KIND_MOST_STABLE);
  // Empty text gives the same order as "0": most stable first.
  EXPECT_EQ(channel_search_kind(L""), COREWEBVIEW2_CHANNEL_SEARCH_KIND_MOST_STABLE);
}

// The colour is packed as RGBA with red in the top byte, so 0x11223344 gives R 0x11, G 0x22, B
// 0x33 and alpha 0x44. WebView2 accepts a background that is fully opaque or fully transparent, so
// the partial alpha 0x44 is raised to 255, while 0x00 stays 0.
TEST(WebView2Mapping, DefaultBackground) {
  WebViewOptions options;
  // With neither a colour nor transparency asked for, there is no value, which differs from a
  // value of transparent black.
  EXPECT_FALSE(default_background(options));
  options.background_rgba = 0x11223344u;
  auto colour = default_background(options);
  ASSERT_TRUE(colour);
  EXPECT_EQ(colour->A, 255);
  EXPECT_EQ(colour->R, 0x11);
  EXPECT_EQ(colour->G, 0x22);
  EXPECT_EQ(colour->B, 0x33);
  options.background_rgba = 0x11223300u;
  EXPECT_EQ(default_background(options)->A, 0);
  options.transparent = true;
  colour = default_background(options);
  EXPECT_EQ(colour->A, 0) << "transparency wins over a colour";
}

// A page counts as lost when the browser process or the main renderer exits. A frame's renderer or
// a utility process can go while the page itself stays, so those kinds give no reason.
TEST(WebView2Mapping, PageLossAndEditing) {
  EXPECT_TRUE(page_loss_reason(COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED));
  EXPECT_TRUE(page_loss_reason(COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED));
  EXPECT_FALSE(page_loss_reason(COREWEBVIEW2_PROCESS_FAILED_KIND_FRAME_RENDER_PROCESS_EXITED));
  EXPECT_FALSE(page_loss_reason(COREWEBVIEW2_PROCESS_FAILED_KIND_UTILITY_PROCESS_EXITED));
}

TEST(WebView2Mapping, EditItemsAreTheirShortcutsKeyPresses) {
  // Ctrl (modifier bit 2) and the letter of the Windows shortcut; the
  // engine's editing command rides on the key going down only.
  struct Case {
    EditingCommand command;
    const wchar_t* down;
  };
  // The virtual key code is the capital letter's ASCII value: 67 is C, 88 is X. Redo is Ctrl+Y
  // (89), the Windows habit, not Ctrl+Shift+Z. The JSON is compared as exact text, so reordering
  // its fields or adding spaces fails here.
  const Case cases[] = {
      {EditingCommand::Copy,
       LR"({"type":"rawKeyDown","modifiers":2,"windowsVirtualKeyCode":67,"key":"c","code":"KeyC","commands":["copy"]})"},
      {EditingCommand::Cut,
       LR"({"type":"rawKeyDown","modifiers":2,"windowsVirtualKeyCode":88,"key":"x","code":"KeyX","commands":["cut"]})"},
      {EditingCommand::Paste,
       LR"({"type":"rawKeyDown","modifiers":2,"windowsVirtualKeyCode":86,"key":"v","code":"KeyV","commands":["paste"]})"},
      {EditingCommand::SelectAll,
       LR"({"type":"rawKeyDown","modifiers":2,"windowsVirtualKeyCode":65,"key":"a","code":"KeyA","commands":["selectAll"]})"},
      {EditingCommand::Undo,
       LR"({"type":"rawKeyDown","modifiers":2,"windowsVirtualKeyCode":90,"key":"z","code":"KeyZ","commands":["undo"]})"},
      {EditingCommand::Redo,
       LR"({"type":"rawKeyDown","modifiers":2,"windowsVirtualKeyCode":89,"key":"y","code":"KeyY","commands":["redo"]})"},
  };
  for (const Case& c : cases) {
    const EditingKeys keys = editing_keys(c.command);
    EXPECT_EQ(keys.down, c.down);
  }
  // The key going up repeats the modifier and key but carries no "commands"; with it the edit
  // could run twice.
  EXPECT_EQ(
      editing_keys(EditingCommand::Paste).up,
      LR"({"type":"keyUp","modifiers":2,"windowsVirtualKeyCode":86,"key":"v","code":"KeyV"})");
}

TEST(WebView2Options, TheOptionsObjectAnswersWhatTheRuntimeReads) {
  EnvironmentSettings settings;
  settings.additional_browser_arguments = L"--a";
  settings.browser_extensions = true;
  settings.scroll_bar_style = COREWEBVIEW2_SCROLLBAR_STYLE_FLUENT_OVERLAY;
  auto options = EnvironmentOptions::make(settings);

  LPWSTR text = nullptr;
  ASSERT_EQ(options->get_AdditionalBrowserArguments(&text), S_OK);
  EXPECT_EQ(take_string(text), L"--a");
  ASSERT_EQ(options->get_Language(&text), S_OK);
  // The getter has to write null itself: the variable still holds the pointer from the call
  // before, so leaving it untouched would fail here.
  EXPECT_EQ(text, nullptr) << "never set: null with S_OK";
  ASSERT_EQ(options->get_TargetCompatibleBrowserVersion(&text), S_OK);
  // The settings above name no target version, so this is the default, the same number as the
  // minimum in the RuntimeVersions test.
  EXPECT_EQ(take_string(text), L"145.0.3800.47");
  ASSERT_EQ(options->put_Language(L"es-PY"), S_OK);
  ASSERT_EQ(options->get_Language(&text), S_OK);
  EXPECT_EQ(take_string(text), L"es-PY");

  auto options6 = options.query<ICoreWebView2EnvironmentOptions6>();
  auto options7 = options.query<ICoreWebView2EnvironmentOptions7>();
  auto options8 = options.query<ICoreWebView2EnvironmentOptions8>();
  ASSERT_TRUE(options6 && options7 && options8);
  BOOL enabled = FALSE;
  EXPECT_EQ(options6->get_AreBrowserExtensionsEnabled(&enabled), S_OK);
  EXPECT_TRUE(enabled);
  COREWEBVIEW2_SCROLLBAR_STYLE style{};
  EXPECT_EQ(options8->get_ScrollBarStyle(&style), S_OK);
  EXPECT_EQ(style, COREWEBVIEW2_SCROLLBAR_STYLE_FLUENT_OVERLAY);
  COREWEBVIEW2_RELEASE_CHANNELS channels{};
  EXPECT_EQ(options7->get_ReleaseChannels(&channels), S_OK);
  // No release channels were set either; the default has the four low bits on.
  EXPECT_EQ(static_cast<std::uint32_t>(channels), 0xFu);
  // Every interface leads back to the same object.
  ComPtr<IUnknown> a, b;
  // COM identity: asking any interface of an object for IUnknown must give the same pointer, even
  // where the object has several base interfaces and the interface pointers themselves differ.
  options6->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(a.put()));
  options8->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(b.put()));
  EXPECT_EQ(a.get(), b.get());
  EXPECT_FALSE(options.query<ICoreWebView2Environment>());
}

TEST(WebView2Callbacks, AHandlerAnswersItsOwnInterfaceAndGoesWithItsLastReference) {
  // The counter is shared by the whole process, so the test measures against its starting value
  // instead of zero.
  const long before = live_callbacks();
  {
    auto handler =
        callback<ICoreWebView2ExecuteScriptCompletedHandler>([](HRESULT, LPCWSTR) { return S_OK; });
    EXPECT_EQ(live_callbacks(), before + 1);
    ComPtr<IUnknown> unknown;
    ASSERT_EQ(handler->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(unknown.put())), S_OK);
    EXPECT_EQ(static_cast<void*>(unknown.get()), static_cast<void*>(handler.get()));
    EXPECT_TRUE(handler.query<ICoreWebView2ExecuteScriptCompletedHandler>());
    // Starts as a non-null pointer so that the check below proves a refused query clears the
    // output, as COM requires.
    void* other = &other;
    EXPECT_EQ(handler->QueryInterface(IID_ICoreWebView2, &other), E_NOINTERFACE);
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(handler->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
  }
  // The inner scope has released both the handler and the extra IUnknown reference, so the count
  // returns to where it was. A reference leaked by QueryInterface would keep it one higher.
  EXPECT_EQ(live_callbacks(), before);
}

TEST(WebView2Requests, StreamsAreReadWholeUpToTheLimit) {
  // 3,145,745 bytes: three MiB plus 17, so the size is no multiple of a round buffer and a reader
  // that stops after one block or loses a short last one is caught.
  const std::string body(3 * (1u << 20) + 17, 'x');
  // SHCreateMemStream copies the bytes, so the stream does not depend on the string. The temporary
  // pointer made in each call below lives until read_stream has returned.
  auto make_stream = [](const std::string& bytes) {
    return ComPtr<IStream>::adopt(SHCreateMemStream(reinterpret_cast<const BYTE*>(bytes.data()),
                                                    static_cast<UINT>(bytes.size())));
  };
  std::string out;
  HRESULT error = S_OK;
  // The limit is inclusive: a body of exactly that size is accepted.
  EXPECT_TRUE(read_stream(make_stream(body).get(), body.size(), out, error));
  EXPECT_EQ(out, body);
  // One byte over the limit returns false with S_OK in the error, which is how a caller tells an
  // oversized body from a stream that failed.
  EXPECT_FALSE(read_stream(make_stream(body).get(), body.size() - 1, out, error));
  EXPECT_EQ(error, S_OK) << "too large is not a read error";
  // A request without a body has no stream. That is a success with an empty result, and what the
  // earlier reads left in the string has to be cleared.
  EXPECT_TRUE(read_stream(nullptr, 10, out, error));
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(read_stream(make_stream("").get(), 0, out, error));
}

}  // namespace
}  // namespace quenora::host::win32::webview2
