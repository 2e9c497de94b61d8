// Compile-time check of the WebView2 declarations in webview2_abi.hpp.
//
// The runtime finds a method by its vtable slot alone, so a declaration that
// is one slot off, or that takes a parameter of the wrong type, still
// compiles and then crashes or misbehaves inside the browser. The numbers and
// parameter lists below are a second, independent transcription of the
// interface facts: every method the Windows host calls is checked for its
// slot (as computed from the declarations) and its exact type, and every
// interface for its vtable length and base. This translation unit has no
// code to run; it only has to compile. It is built into quenora_win32_tests
// (tests/win32/tests.cmake), so the test command cannot pass without it.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <type_traits>

#include "platform/win32/webview2_abi.hpp"

namespace {

using namespace quenora::host::win32::webview2;

// ---------------------------------------------------------------------------
// Interface ids are read from their text form at compile time.

constexpr bool same_guid(const GUID& a, const GUID& b) {
  // Compared member by member, so that the result is a constant expression a static_assert can
  // use; memcmp over the two structures could not run at compile time.
  if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
  // Data4 is a built-in array of eight bytes. Writing a.Data4 == b.Data4 would compare two
  // addresses rather than the bytes, so they are walked one at a time.
  for (int i = 0; i < 8; ++i) {
    if (a.Data4[i] != b.Data4[i]) return false;
  }
  return true;
}

// IUnknown's own id, whose last group splits into C0 00 | 00 00 00 00 00 46.
static_assert(
    same_guid(detail::guid_from_text("00000000-0000-0000-C000-000000000046"),
              GUID{0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}}));
// The same id written in two notations, which also tests the text reader. The first three groups
// of the text are the integers Data1 to Data3; the last two, AC83 and 423A6793775E, are the eight
// bytes of Data4 in reading order: AC 83, then 42 3A 67 93 77 5E.
static_assert(
    same_guid(IID_ICoreWebView2,
              GUID{0x76ECEACB, 0x0462, 0x4D94, {0xAC, 0x83, 0x42, 0x3A, 0x67, 0x93, 0x77, 0x5E}}));
// Upper and lower case digits read the same.
static_assert(same_guid(detail::guid_from_text("db75dfc7-a857-4632-a398-6969dde26c0a"),
                        IID_ICoreWebView2_22));
// Each interface names its own id.
static_assert(&ICoreWebView2Controller::iid == &IID_ICoreWebView2Controller);

// Every interface id, read once more from the published type library of the
// WebView2 SDK (the interface's uuid attribute), not from the declarations.
// The runtime answers QueryInterface by id alone: an id that is one digit off
// makes every optional interface look missing, or hands out the wrong vtable,
// and the fakes, which answer by the same constants, cannot notice.
#define CHECK_IID(Interface, text)                                       \
  static_assert(same_guid(Interface::iid, detail::guid_from_text(text)), \
                #Interface " has the id " text)

// A new interface needs an entry in three places that nothing ties together: a line here, its
// address in kAllIids, and a CHECK_INTERFACE or CHECK_HANDLER line. An interface left out of one
// of them still compiles, only without that check.
CHECK_IID(ICoreWebView2Environment, "B96D755E-0319-4E92-A296-23436F46A1FC");
CHECK_IID(ICoreWebView2Environment2, "41F3632B-5EF4-404F-AD82-2D606C5A9A21");
CHECK_IID(ICoreWebView2Environment3, "80A22AE3-BE7C-4CE2-AFE1-5A50056CDEEB");
CHECK_IID(ICoreWebView2Environment4, "20944379-6DCF-41D6-A0A0-ABC0FC50DE0D");
CHECK_IID(ICoreWebView2Environment5, "319E423D-E0D7-4B8D-9254-AE9475DE9B17");
CHECK_IID(ICoreWebView2Environment6, "E59EE362-ACBD-4857-9A8E-D3644D9459A9");
CHECK_IID(ICoreWebView2Environment7, "43C22296-3BBD-43A4-9C00-5C0DF6DD29A2");
CHECK_IID(ICoreWebView2Environment8, "D6EB91DD-C3D2-45E5-BD29-6DC2BC4DE9CF");
CHECK_IID(ICoreWebView2Environment9, "F06F41BF-4B5A-49D8-B9F6-FA16CD29F274");
CHECK_IID(ICoreWebView2Environment10, "EE0EB9DF-6F12-46CE-B53F-3F47B9C928E0");
CHECK_IID(ICoreWebView2EnvironmentOptions, "2FDE08A8-1E9A-4766-8C05-95A9CEB9D1C5");
CHECK_IID(ICoreWebView2EnvironmentOptions6, "57D29CC3-C84F-42A0-B0E2-EFFBD5E179DE");
CHECK_IID(ICoreWebView2EnvironmentOptions7, "C48D539F-E39F-441C-AE68-1F66E570BDC5");
CHECK_IID(ICoreWebView2EnvironmentOptions8, "7C7ECF51-E918-5CAF-853C-E9A2BCC27775");
CHECK_IID(ICoreWebView2Controller, "4D00C0D1-9434-4EB6-8078-8697A560334F");
CHECK_IID(ICoreWebView2Controller2, "C979903E-D4CA-4228-92EB-47EE3FA96EAB");
CHECK_IID(ICoreWebView2Controller3, "F9614724-5D2B-41DC-AEF7-73D62B51543B");
CHECK_IID(ICoreWebView2Controller4, "97D418D5-A426-4E49-A151-E1A10F327D9E");
CHECK_IID(ICoreWebView2ControllerOptions, "12AAE616-8CCB-44EC-BCB3-EB1831881635");
CHECK_IID(ICoreWebView2ControllerOptions2, "06C991D8-9E7E-11ED-A8FC-0242AC120002");
CHECK_IID(ICoreWebView2ControllerOptions3, "B32B191A-8998-57CA-B7CB-E04617E4CE4A");
// The text of this id must agree with the constant spelled out as numbers further up, so the two
// assertions also confirm each other.
CHECK_IID(ICoreWebView2, "76ECEACB-0462-4D94-AC83-423A6793775E");
CHECK_IID(ICoreWebView2_2, "9E8F0CF8-E670-4B5E-B2BC-73E061E3184C");
CHECK_IID(ICoreWebView2_3, "A0D6DF20-3B92-416D-AA0C-437A9C727857");
CHECK_IID(ICoreWebView2_4, "20D02D59-6DF2-42DC-BD06-F98A694B1302");
CHECK_IID(ICoreWebView2_5, "BEDB11B8-D63C-11EB-B8BC-0242AC130003");
CHECK_IID(ICoreWebView2_6, "499AADAC-D92C-4589-8A75-111BFC167795");
CHECK_IID(ICoreWebView2_7, "79C24D83-09A3-45AE-9418-487F32A58740");
CHECK_IID(ICoreWebView2_8, "E9632730-6E1E-43AB-B7B8-7B2C9E62E094");
CHECK_IID(ICoreWebView2_9, "4D7B2EAB-9FDC-468D-B998-A9260B5ED651");
CHECK_IID(ICoreWebView2_10, "B1690564-6F5A-4983-8E48-31D1143FECDB");
CHECK_IID(ICoreWebView2_11, "0BE78E56-C193-4051-B943-23B460C08BDB");
CHECK_IID(ICoreWebView2_12, "35D69927-BCFA-4566-9349-6B3E0D154CAC");
CHECK_IID(ICoreWebView2_13, "F75F09A8-667E-4983-88D6-C8773F315E84");
CHECK_IID(ICoreWebView2_14, "6DAA4F10-4A90-4753-8898-77C5DF534165");
CHECK_IID(ICoreWebView2_15, "517B2D1D-7DAE-4A66-A4F4-10352FFB9518");
CHECK_IID(ICoreWebView2_16, "0EB34DC9-9F91-41E1-8639-95CD5943906B");
CHECK_IID(ICoreWebView2_17, "702E75D4-FD44-434D-9D70-1A68A6B1192A");
CHECK_IID(ICoreWebView2_18, "7A626017-28BE-49B2-B865-3BA2B3522D90");
CHECK_IID(ICoreWebView2_19, "6921F954-79B0-437F-A997-C85811897C68");
CHECK_IID(ICoreWebView2_20, "B4BC1926-7305-11EE-B962-0242AC120002");
CHECK_IID(ICoreWebView2_21, "C4980DEA-587B-43B9-8143-3EF3BF552D95");
CHECK_IID(ICoreWebView2_22, "DB75DFC7-A857-4632-A398-6969DDE26C0A");
CHECK_IID(ICoreWebView2Settings, "E562E4F0-D7FA-43AC-8D71-C05150499F00");
CHECK_IID(ICoreWebView2Settings2, "EE9A0F68-F46C-4E32-AC23-EF8CAC224D2A");
CHECK_IID(ICoreWebView2Settings3, "FDB5AB74-AF33-4854-84F0-0A631DEB5EBA");
CHECK_IID(ICoreWebView2Settings4, "CB56846C-4168-4D53-B04F-03B6D6796FF2");
CHECK_IID(ICoreWebView2Settings5, "183E7052-1D03-43A0-AB99-98E043B66B39");
CHECK_IID(ICoreWebView2Settings6, "11CB3ACD-9BC8-43B8-83BF-F40753714F87");
CHECK_IID(ICoreWebView2Settings7, "488DC902-35EF-42D2-BC7D-94B65C4BC49C");
CHECK_IID(ICoreWebView2Settings8, "9E6B0E8F-86AD-4E81-8147-A9B5EDB68650");
CHECK_IID(ICoreWebView2Settings9, "0528A73B-E92D-49F4-927A-E547DDDAA37D");
CHECK_IID(ICoreWebView2Profile, "79110AD3-CD5D-4373-8BC3-C60658F17A5F");
CHECK_IID(ICoreWebView2Profile2, "FA740D4B-5EAE-4344-A8AD-74BE31925397");
CHECK_IID(ICoreWebView2WebResourceRequestedEventArgs, "453E667F-12C7-49D4-BE6D-DDBE7956F57A");
CHECK_IID(ICoreWebView2WebResourceRequestedEventArgs2, "9C562C24-B219-4D7F-92F6-B187FBBADD56");
CHECK_IID(ICoreWebView2WebResourceRequest, "97055CD4-512C-4264-8B5F-E3F446CEA6A5");
CHECK_IID(ICoreWebView2WebResourceResponse, "AAFCC94F-FA27-48FD-97DF-830EF75AAEC9");
CHECK_IID(ICoreWebView2HttpRequestHeaders, "E86CAC0E-5523-465C-B536-8FB9FC8C8C60");
CHECK_IID(ICoreWebView2HttpResponseHeaders, "03C5FF5A-9B45-4A88-881C-89A9F328619C");
CHECK_IID(ICoreWebView2HttpHeadersCollectionIterator, "0702FC30-F43B-47BB-AB52-A42CB552AD9F");
CHECK_IID(ICoreWebView2Deferral, "C10E7F7B-B585-46F0-A623-8BEFBF3E4EE0");
CHECK_IID(ICoreWebView2WebMessageReceivedEventArgs, "0F99A40C-E962-4207-9E92-E3D542EFF849");
CHECK_IID(ICoreWebView2NavigationStartingEventArgs, "5B495469-E119-438A-9B18-7604F25F2E49");
CHECK_IID(ICoreWebView2NavigationCompletedEventArgs, "30D68B7D-20D9-4752-A9CA-EC8448FBB5C1");
CHECK_IID(ICoreWebView2ContentLoadingEventArgs, "0C8A1275-9B6B-4901-87AD-70DF25BAFA6E");
CHECK_IID(ICoreWebView2NewWindowRequestedEventArgs, "34ACB11C-FC37-4418-9132-F9C21D1EAFB9");
CHECK_IID(ICoreWebView2ProcessFailedEventArgs, "8155A9A4-1474-4A86-8CAE-151B0FA6B8CA");
CHECK_IID(ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
          "4E8A3389-C9D8-4BD2-B6B5-124FEE6CC14D");
CHECK_IID(ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
          "6C4819F3-C9B7-4260-8127-C9F5BDE7F68C");
CHECK_IID(ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler,
          "B99369F3-9B11-47B5-BC6F-8E7895FCEA17");
CHECK_IID(ICoreWebView2ExecuteScriptCompletedHandler, "49511172-CC67-4BCA-9923-137112F4C4CC");
CHECK_IID(ICoreWebView2WebMessageReceivedEventHandler, "57213F19-00E6-49FA-8E07-898EA01ECBD2");
CHECK_IID(ICoreWebView2WebResourceRequestedEventHandler, "AB00B74C-15F1-4646-80E8-E76341D25D71");
CHECK_IID(ICoreWebView2NavigationStartingEventHandler, "9ADBE429-F36D-432B-9DDC-F8881FBD76E3");
CHECK_IID(ICoreWebView2NavigationCompletedEventHandler, "D33A35BF-1C49-4F98-93AB-006E0533FE1C");
CHECK_IID(ICoreWebView2ContentLoadingEventHandler, "364471E7-F2BE-4910-BDBA-D72077D51C4B");
CHECK_IID(ICoreWebView2NewWindowRequestedEventHandler, "D4C185FE-C81C-4989-97AF-2D3FA7AB5651");
CHECK_IID(ICoreWebView2WindowCloseRequestedEventHandler, "5C19E9E0-092F-486B-AFFA-CA8231913039");
CHECK_IID(ICoreWebView2ContainsFullScreenElementChangedEventHandler,
          "E45D98B1-AFEF-45BE-8BAF-6C7728867F73");
CHECK_IID(ICoreWebView2DocumentTitleChangedEventHandler, "F5F2B923-953E-4042-9F95-F3A118E1AFD4");
CHECK_IID(ICoreWebView2ProcessFailedEventHandler, "79E0AEA4-990B-42D9-AA1D-0FCC2E5BC7F1");
CHECK_IID(ICoreWebView2ClearBrowsingDataCompletedHandler, "E9710A06-1D1D-49B2-8234-226F35846AE5");
// The six interfaces for the keyboard, the DevTools-protocol call and files
// posted with a page message.
CHECK_IID(ICoreWebView2AcceleratorKeyPressedEventArgs, "9F760F8A-FB79-42BE-9990-7B56900FA9C7");
CHECK_IID(ICoreWebView2AcceleratorKeyPressedEventHandler, "B29C7E28-FA79-41A8-8E44-65811C76DCB2");
CHECK_IID(ICoreWebView2CallDevToolsProtocolMethodCompletedHandler,
          "5C4889F0-5EF6-4C5A-952C-D8F1B92D0574");
CHECK_IID(ICoreWebView2WebMessageReceivedEventArgs2, "06FC7AB7-C90C-4297-9389-33CA01CF6D5E");
CHECK_IID(ICoreWebView2ObjectCollectionView, "0F36FD87-4F69-4415-98DA-888F89FB9A33");
CHECK_IID(ICoreWebView2File, "F2C19559-6BC1-4583-A757-90021BE9AFEC");
CHECK_IID(ICoreWebView2ServerCertificateErrorDetectedEventArgs,
          "012193ED-7C13-48FF-969D-A84C1F432A14");
CHECK_IID(ICoreWebView2Certificate, "C5FB2FCE-1CAC-4AEE-9C79-5ED0362EAAE0");
CHECK_IID(ICoreWebView2ServerCertificateErrorDetectedEventHandler,
          "969B3A26-D85E-4795-8199-FEF57344DA22");

// Two interfaces sharing an id would make QueryInterface hand out the wrong
// vtable: every id is distinct.
constexpr const GUID* kAllIids[] = {
    &IID_ICoreWebView2,
    &IID_ICoreWebView2_2,
    &IID_ICoreWebView2_3,
    &IID_ICoreWebView2_4,
    &IID_ICoreWebView2_5,
    &IID_ICoreWebView2_6,
    &IID_ICoreWebView2_7,
    &IID_ICoreWebView2_8,
    &IID_ICoreWebView2_9,
    &IID_ICoreWebView2_10,
    &IID_ICoreWebView2_11,
    &IID_ICoreWebView2_12,
    &IID_ICoreWebView2_13,
    &IID_ICoreWebView2_14,
    &IID_ICoreWebView2_15,
    &IID_ICoreWebView2_16,
    &IID_ICoreWebView2_17,
    &IID_ICoreWebView2_18,
    &IID_ICoreWebView2_19,
    &IID_ICoreWebView2_20,
    &IID_ICoreWebView2_21,
    &IID_ICoreWebView2_22,
    &IID_ICoreWebView2Environment,
    &IID_ICoreWebView2Environment2,
    &IID_ICoreWebView2Environment3,
    &IID_ICoreWebView2Environment4,
    &IID_ICoreWebView2Environment5,
    &IID_ICoreWebView2Environment6,
    &IID_ICoreWebView2Environment7,
    &IID_ICoreWebView2Environment8,
    &IID_ICoreWebView2Environment9,
    &IID_ICoreWebView2Environment10,
    &IID_ICoreWebView2EnvironmentOptions,
    &IID_ICoreWebView2EnvironmentOptions6,
    &IID_ICoreWebView2EnvironmentOptions7,
    &IID_ICoreWebView2EnvironmentOptions8,
    &IID_ICoreWebView2Controller,
    &IID_ICoreWebView2Controller2,
    &IID_ICoreWebView2Controller3,
    &IID_ICoreWebView2Controller4,
    &IID_ICoreWebView2ControllerOptions,
    &IID_ICoreWebView2ControllerOptions2,
    &IID_ICoreWebView2ControllerOptions3,
    &IID_ICoreWebView2Settings,
    &IID_ICoreWebView2Settings2,
    &IID_ICoreWebView2Settings3,
    &IID_ICoreWebView2Settings4,
    &IID_ICoreWebView2Settings5,
    &IID_ICoreWebView2Settings6,
    &IID_ICoreWebView2Settings7,
    &IID_ICoreWebView2Settings8,
    &IID_ICoreWebView2Settings9,
    &IID_ICoreWebView2Profile,
    &IID_ICoreWebView2Profile2,
    &IID_ICoreWebView2WebResourceRequestedEventArgs,
    &IID_ICoreWebView2WebResourceRequestedEventArgs2,
    &IID_ICoreWebView2WebResourceRequest,
    &IID_ICoreWebView2WebResourceResponse,
    &IID_ICoreWebView2HttpRequestHeaders,
    &IID_ICoreWebView2HttpResponseHeaders,
    &IID_ICoreWebView2HttpHeadersCollectionIterator,
    &IID_ICoreWebView2Deferral,
    &IID_ICoreWebView2WebMessageReceivedEventArgs,
    &IID_ICoreWebView2NavigationStartingEventArgs,
    &IID_ICoreWebView2NavigationCompletedEventArgs,
    &IID_ICoreWebView2ContentLoadingEventArgs,
    &IID_ICoreWebView2NewWindowRequestedEventArgs,
    &IID_ICoreWebView2ProcessFailedEventArgs,
    &IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
    &IID_ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
    &IID_ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler,
    &IID_ICoreWebView2ExecuteScriptCompletedHandler,
    &IID_ICoreWebView2WebMessageReceivedEventHandler,
    &IID_ICoreWebView2WebResourceRequestedEventHandler,
    &IID_ICoreWebView2NavigationStartingEventHandler,
    &IID_ICoreWebView2NavigationCompletedEventHandler,
    &IID_ICoreWebView2ContentLoadingEventHandler,
    &IID_ICoreWebView2NewWindowRequestedEventHandler,
    &IID_ICoreWebView2WindowCloseRequestedEventHandler,
    &IID_ICoreWebView2ContainsFullScreenElementChangedEventHandler,
    &IID_ICoreWebView2DocumentTitleChangedEventHandler,
    &IID_ICoreWebView2ProcessFailedEventHandler,
    &IID_ICoreWebView2ClearBrowsingDataCompletedHandler,
    &IID_ICoreWebView2AcceleratorKeyPressedEventArgs,
    &IID_ICoreWebView2AcceleratorKeyPressedEventHandler,
    &IID_ICoreWebView2CallDevToolsProtocolMethodCompletedHandler,
    &IID_ICoreWebView2WebMessageReceivedEventArgs2,
    &IID_ICoreWebView2ObjectCollectionView,
    &IID_ICoreWebView2File,
    &IID_ICoreWebView2ServerCertificateErrorDetectedEventArgs,
    &IID_ICoreWebView2Certificate,
    &IID_ICoreWebView2ServerCertificateErrorDetectedEventHandler,
};

// Compares each pair of entries in kAllIids once and stops at the first two that are equal. It
// compares the ids, not the pointers, so the same interface listed twice fails as well as two
// interfaces given one id.
constexpr bool all_distinct() {
  // Taken from the array itself, so an id added to kAllIids joins the comparison without a count
  // to keep up to date.
  const std::size_t n = std::size(kAllIids);
  for (std::size_t i = 0; i < n; ++i) {
    // Starts one past i: an entry compared with itself would always be equal, and the pairs with a
    // smaller j were already compared. For n entries this makes n(n-1)/2 comparisons; three
    // entries give 0-1, 0-2 and 1-2.
    for (std::size_t j = i + 1; j < n; ++j) {
      if (same_guid(*kAllIids[i], *kAllIids[j])) return false;
    }
  }
  return true;
}
// A failure here does not say which two ids are equal. The CHECK_IID lines above name their
// interface, so look there first.
static_assert(all_distinct());

// ---------------------------------------------------------------------------
// Interfaces: base and full vtable length (IUnknown's three slots included).
// An interface must derive from exactly the base named here, and no data
// member may sit beside the vtable pointer.

#define CHECK_INTERFACE(Interface, Base, length)                                                  \
  static_assert(std::is_base_of_v<Base, Interface>, #Interface " derives from " #Base);           \
  static_assert(detail::vtable_length<Base> == Interface::slot::before_first_ + 1,                \
                #Interface " continues after " #Base);                                            \
  static_assert(Interface::slot::vtable_length == (length), #Interface " has " #length " slots"); \
  static_assert(sizeof(Interface) == sizeof(void*), #Interface " is a bare vtable pointer")

// The length counts inherited slots. IUnknown fills slots 0 to 2, so a length of 8 leaves five
// methods of its own, in slots 3 to 7. The second assertion of the macro ties the start of the
// numbering to the base: before_first_ must be 2, one less than IUnknown's length of 3.
CHECK_INTERFACE(ICoreWebView2Environment, IUnknown, 8);
// In a chain each length builds on the one before: the base ends at 8, so the one method added
// here takes slot 8 and the length becomes 9. A slot missing from a base would move the methods of
// the interfaces derived from it, which is why the links are checked one by one.
CHECK_INTERFACE(ICoreWebView2Environment2, ICoreWebView2Environment, 9);
CHECK_INTERFACE(ICoreWebView2Environment3, ICoreWebView2Environment2, 11);
CHECK_INTERFACE(ICoreWebView2Environment4, ICoreWebView2Environment3, 12);
CHECK_INTERFACE(ICoreWebView2Environment5, ICoreWebView2Environment4, 14);
CHECK_INTERFACE(ICoreWebView2Environment6, ICoreWebView2Environment5, 15);
CHECK_INTERFACE(ICoreWebView2Environment7, ICoreWebView2Environment6, 16);
CHECK_INTERFACE(ICoreWebView2Environment8, ICoreWebView2Environment7, 19);
CHECK_INTERFACE(ICoreWebView2Environment9, ICoreWebView2Environment8, 20);
// Three methods on top of the base's 20, in slots 20 to 22. The checks of
// CreateCoreWebView2ControllerOptions at 20 and CreateCoreWebView2ControllerWithOptions at 21 rest
// on this count.
CHECK_INTERFACE(ICoreWebView2Environment10, ICoreWebView2Environment9, 23);

// The options interfaces are separate IUnknown-based interfaces, not a chain.
CHECK_INTERFACE(ICoreWebView2EnvironmentOptions, IUnknown, 11);
// Numbering starts again at 3 because the base is IUnknown: one get and one put fill slots 3 and
// 4, which gives 5.
CHECK_INTERFACE(ICoreWebView2EnvironmentOptions6, IUnknown, 5);
// Two properties with a get and a put each: slots 3 to 6.
CHECK_INTERFACE(ICoreWebView2EnvironmentOptions7, IUnknown, 7);
CHECK_INTERFACE(ICoreWebView2EnvironmentOptions8, IUnknown, 5);
// is_base_of_v also holds for indirect bases, so the test for IUnknown alone would still pass if
// this interface derived from the first options interface. These two assertions rule that out.
static_assert(
    !std::is_base_of_v<ICoreWebView2EnvironmentOptions, ICoreWebView2EnvironmentOptions6>);
static_assert(
    !std::is_base_of_v<ICoreWebView2EnvironmentOptions, ICoreWebView2EnvironmentOptions8>);

// The last slot, 25, is get_CoreWebView2, checked further down, so a count that is off by one
// shows up in both places.
CHECK_INTERFACE(ICoreWebView2Controller, IUnknown, 26);
CHECK_INTERFACE(ICoreWebView2Controller2, ICoreWebView2Controller, 28);
// The longest step in the controller chain: eight slots, 28 to 35. The host's checked methods use
// none of them, but put_AllowExternalDrop in the next interface lands on 37 only if all eight are
// declared.
CHECK_INTERFACE(ICoreWebView2Controller3, ICoreWebView2Controller2, 36);
CHECK_INTERFACE(ICoreWebView2Controller4, ICoreWebView2Controller3, 38);

// Four methods of its own, slots 3 to 6; put_IsInPrivateModeEnabled is the last of them.
CHECK_INTERFACE(ICoreWebView2ControllerOptions, IUnknown, 7);
CHECK_INTERFACE(ICoreWebView2ControllerOptions2, ICoreWebView2ControllerOptions, 9);
CHECK_INTERFACE(ICoreWebView2ControllerOptions3, ICoreWebView2ControllerOptions2, 11);

// 58 methods of its own, in slots 3 to 60, the last being remove_WindowCloseRequested. The later
// versions of the interface are built on this count, so a slot dropped or added here would move
// the methods of all of them.
CHECK_INTERFACE(ICoreWebView2, IUnknown, 61);
// Seven methods in slots 61 to 67. get_Environment is the last, so its check at 67 also proves
// that the six before it are in place.
CHECK_INTERFACE(ICoreWebView2_2, ICoreWebView2, 68);
CHECK_INTERFACE(ICoreWebView2_3, ICoreWebView2_2, 73);
CHECK_INTERFACE(ICoreWebView2_4, ICoreWebView2_3, 77);
CHECK_INTERFACE(ICoreWebView2_5, ICoreWebView2_4, 79);
CHECK_INTERFACE(ICoreWebView2_6, ICoreWebView2_5, 80);
CHECK_INTERFACE(ICoreWebView2_7, ICoreWebView2_6, 81);
CHECK_INTERFACE(ICoreWebView2_8, ICoreWebView2_7, 88);
CHECK_INTERFACE(ICoreWebView2_9, ICoreWebView2_8, 97);
CHECK_INTERFACE(ICoreWebView2_10, ICoreWebView2_9, 99);
CHECK_INTERFACE(ICoreWebView2_11, ICoreWebView2_10, 102);
CHECK_INTERFACE(ICoreWebView2_12, ICoreWebView2_11, 105);
// One method only, get_Profile, whose slot 105 is the length of the base interface.
CHECK_INTERFACE(ICoreWebView2_13, ICoreWebView2_12, 106);
// Adds slots 106 to 108; the certificate error event takes the first two.
CHECK_INTERFACE(ICoreWebView2_14, ICoreWebView2_13, 109);
CHECK_INTERFACE(ICoreWebView2_15, ICoreWebView2_14, 113);
CHECK_INTERFACE(ICoreWebView2_16, ICoreWebView2_15, 116);
CHECK_INTERFACE(ICoreWebView2_17, ICoreWebView2_16, 117);
CHECK_INTERFACE(ICoreWebView2_18, ICoreWebView2_17, 119);
CHECK_INTERFACE(ICoreWebView2_19, ICoreWebView2_18, 121);
CHECK_INTERFACE(ICoreWebView2_20, ICoreWebView2_19, 122);
CHECK_INTERFACE(ICoreWebView2_21, ICoreWebView2_20, 123);
// Adds slots 123 and 124. The resource filter that takes source kinds is at 123, directly after
// everything inherited.
CHECK_INTERFACE(ICoreWebView2_22, ICoreWebView2_21, 125);

// 18 methods of its own, slots 3 to 20. The put methods checked below all sit on even slots, each
// one after the slot of its get, and since the later settings interfaces add an even number of
// slots, that pattern goes on to slot 38.
CHECK_INTERFACE(ICoreWebView2Settings, IUnknown, 21);
CHECK_INTERFACE(ICoreWebView2Settings2, ICoreWebView2Settings, 23);
CHECK_INTERFACE(ICoreWebView2Settings3, ICoreWebView2Settings2, 25);
// The one step in this chain that adds four slots instead of two: 25 to 28, with
// put_IsGeneralAutofillEnabled in the last.
CHECK_INTERFACE(ICoreWebView2Settings4, ICoreWebView2Settings3, 29);
CHECK_INTERFACE(ICoreWebView2Settings5, ICoreWebView2Settings4, 31);
CHECK_INTERFACE(ICoreWebView2Settings6, ICoreWebView2Settings5, 33);
CHECK_INTERFACE(ICoreWebView2Settings7, ICoreWebView2Settings6, 35);
CHECK_INTERFACE(ICoreWebView2Settings8, ICoreWebView2Settings7, 37);
CHECK_INTERFACE(ICoreWebView2Settings9, ICoreWebView2Settings8, 39);

CHECK_INTERFACE(ICoreWebView2Profile, IUnknown, 10);
// Adds slots 10 to 12. The methods checked below are at 10 and 12, so the one between them has to
// be declared even though no check names it.
CHECK_INTERFACE(ICoreWebView2Profile2, ICoreWebView2Profile, 13);

CHECK_INTERFACE(ICoreWebView2WebResourceRequestedEventArgs, IUnknown, 8);
// The added method takes slot 8, the length of the base. Code that holds the base interface must
// ask for this one with QueryInterface before it calls that slot: the base's vtable is only
// promised to have eight entries.
CHECK_INTERFACE(ICoreWebView2WebResourceRequestedEventArgs2,
                ICoreWebView2WebResourceRequestedEventArgs, 9);
CHECK_INTERFACE(ICoreWebView2WebResourceRequest, IUnknown, 10);
CHECK_INTERFACE(ICoreWebView2WebResourceResponse, IUnknown, 10);
CHECK_INTERFACE(ICoreWebView2HttpRequestHeaders, IUnknown, 9);
CHECK_INTERFACE(ICoreWebView2HttpResponseHeaders, IUnknown, 8);
// The three methods in slots 3 to 5 are all checked below; together they make up the loop over a
// request's headers.
CHECK_INTERFACE(ICoreWebView2HttpHeadersCollectionIterator, IUnknown, 6);
CHECK_INTERFACE(ICoreWebView2Deferral, IUnknown, 4);

CHECK_INTERFACE(ICoreWebView2WebMessageReceivedEventArgs, IUnknown, 6);
// Seven methods in slots 3 to 9. put_Cancel is at 8, so the length is what proves that one more
// slot follows it.
CHECK_INTERFACE(ICoreWebView2NavigationStartingEventArgs, IUnknown, 10);
CHECK_INTERFACE(ICoreWebView2NavigationCompletedEventArgs, IUnknown, 6);
CHECK_INTERFACE(ICoreWebView2ContentLoadingEventArgs, IUnknown, 5);
CHECK_INTERFACE(ICoreWebView2NewWindowRequestedEventArgs, IUnknown, 11);
CHECK_INTERFACE(ICoreWebView2ProcessFailedEventArgs, IUnknown, 4);
// Six methods in slots 3 to 8. GetDeferral-like methods after put_Action are not checked by name,
// so slot 8 is covered by the length alone.
CHECK_INTERFACE(ICoreWebView2ServerCertificateErrorDetectedEventArgs, IUnknown, 9);
CHECK_INTERFACE(ICoreWebView2Certificate, IUnknown, 11);

// ---------------------------------------------------------------------------
// Methods the host calls or implements: slot and exact type.

#define CHECK_METHOD(Interface, method, index, parameters)                                       \
  static_assert(Interface::slot::method == (index), #Interface "::" #method " at slot " #index); \
  static_assert(std::is_same_v<decltype(&Interface::method),                                     \
                               HRESULT(STDMETHODCALLTYPE Interface::*) parameters>,              \
                #Interface "::" #method " takes " #parameters)

using ControllerCompleted = ICoreWebView2CreateCoreWebView2ControllerCompletedHandler;

// Environment: controller creation, responses for the custom schemes.
CHECK_METHOD(ICoreWebView2Environment, CreateCoreWebView2Controller, 3,
             (HWND, ControllerCompleted*));
// The parameter list is passed to the macro in its own parentheses, so its commas do not split it
// into several macro arguments, and it becomes the parameter part of the member pointer type as it
// stands. Names are left out because they are no part of the type.
CHECK_METHOD(ICoreWebView2Environment, CreateWebResourceResponse, 4,
             (IStream*, int, LPCWSTR, LPCWSTR, ICoreWebView2WebResourceResponse**));
CHECK_METHOD(ICoreWebView2Environment, get_BrowserVersionString, 5, (LPWSTR*));
// A method has to be checked on the interface that declares it. The type of a pointer to an
// inherited method names the base class, so checking CreateWebResourceResponse through
// ICoreWebView2Environment10 would fail even though it can be called there.
CHECK_METHOD(ICoreWebView2Environment10, CreateCoreWebView2ControllerOptions, 20,
             (ICoreWebView2ControllerOptions**));
// Differs from CreateCoreWebView2Controller at slot 3 by the options in the middle, and reports to
// the same type of completion handler.
CHECK_METHOD(ICoreWebView2Environment10, CreateCoreWebView2ControllerWithOptions, 21,
             (HWND, ICoreWebView2ControllerOptions*, ControllerCompleted*));

// Environment options, implemented by the shell.
CHECK_METHOD(ICoreWebView2EnvironmentOptions, get_AdditionalBrowserArguments, 3, (LPWSTR*));
CHECK_METHOD(ICoreWebView2EnvironmentOptions, put_AdditionalBrowserArguments, 4, (LPCWSTR));
CHECK_METHOD(ICoreWebView2EnvironmentOptions, get_Language, 5, (LPWSTR*));
CHECK_METHOD(ICoreWebView2EnvironmentOptions, put_Language, 6, (LPCWSTR));
CHECK_METHOD(ICoreWebView2EnvironmentOptions, get_TargetCompatibleBrowserVersion, 7, (LPWSTR*));
CHECK_METHOD(ICoreWebView2EnvironmentOptions, put_TargetCompatibleBrowserVersion, 8, (LPCWSTR));
// BOOL is a four-byte integer. With bool* in its place the two sides would disagree on how many
// bytes are written through the pointer; is_same tells the two types apart.
CHECK_METHOD(ICoreWebView2EnvironmentOptions, get_AllowSingleSignOnUsingOSPrimaryAccount, 9,
             (BOOL*));
CHECK_METHOD(ICoreWebView2EnvironmentOptions, put_AllowSingleSignOnUsingOSPrimaryAccount, 10,
             (BOOL));
// Slot 3 again, as in the first options interface: each of these interfaces has a vtable of its
// own, so a slot number means something only together with its interface.
CHECK_METHOD(ICoreWebView2EnvironmentOptions6, get_AreBrowserExtensionsEnabled, 3, (BOOL*));
CHECK_METHOD(ICoreWebView2EnvironmentOptions6, put_AreBrowserExtensionsEnabled, 4, (BOOL));
CHECK_METHOD(ICoreWebView2EnvironmentOptions7, get_ChannelSearchKind, 3,
             (COREWEBVIEW2_CHANNEL_SEARCH_KIND*));
CHECK_METHOD(ICoreWebView2EnvironmentOptions7, put_ChannelSearchKind, 4,
             (COREWEBVIEW2_CHANNEL_SEARCH_KIND));
// Unlike the search kind, this value is a set of bits that can be combined; the check near the end
// of the file covers its four flags.
CHECK_METHOD(ICoreWebView2EnvironmentOptions7, get_ReleaseChannels, 5,
             (COREWEBVIEW2_RELEASE_CHANNELS*));
CHECK_METHOD(ICoreWebView2EnvironmentOptions7, put_ReleaseChannels, 6,
             (COREWEBVIEW2_RELEASE_CHANNELS));
CHECK_METHOD(ICoreWebView2EnvironmentOptions8, get_ScrollBarStyle, 3,
             (COREWEBVIEW2_SCROLLBAR_STYLE*));
CHECK_METHOD(ICoreWebView2EnvironmentOptions8, put_ScrollBarStyle, 4,
             (COREWEBVIEW2_SCROLLBAR_STYLE));

// Controller.
CHECK_METHOD(ICoreWebView2Controller, get_IsVisible, 3, (BOOL*));
// Get and put are neighbours, so a declaration that is one slot off would pass a BOOL where the
// other side expects the address of one. The slot and the type are checked together for that
// reason.
CHECK_METHOD(ICoreWebView2Controller, put_IsVisible, 4, (BOOL));
CHECK_METHOD(ICoreWebView2Controller, get_Bounds, 5, (RECT*));
// The rectangle goes by value here and by pointer in get_Bounds. Both declarations would compile,
// but only this one matches how the runtime reads its argument.
CHECK_METHOD(ICoreWebView2Controller, put_Bounds, 6, (RECT));
CHECK_METHOD(ICoreWebView2Controller, get_ZoomFactor, 7, (double*));
CHECK_METHOD(ICoreWebView2Controller, put_ZoomFactor, 8, (double));
// Slots 9 to 11 are not checked by name. This index still proves that exactly three slots are
// declared between put_ZoomFactor at 8 and this method.
CHECK_METHOD(ICoreWebView2Controller, MoveFocus, 12, (COREWEBVIEW2_MOVE_FOCUS_REASON));
// Registering an event writes a token through the second pointer; removing it takes that token
// back by value. The caller has to keep the token for as long as it may want to remove the
// handler.
CHECK_METHOD(ICoreWebView2Controller, add_AcceleratorKeyPressed, 19,
             (ICoreWebView2AcceleratorKeyPressedEventHandler*, EventRegistrationToken*));
CHECK_METHOD(ICoreWebView2Controller, remove_AcceleratorKeyPressed, 20, (EventRegistrationToken));
// An empty list still has to be written as (), since it becomes the parameter part of the member
// pointer type.
CHECK_METHOD(ICoreWebView2Controller, NotifyParentWindowPositionChanged, 23, ());
CHECK_METHOD(ICoreWebView2Controller, Close, 24, ());
CHECK_METHOD(ICoreWebView2Controller, get_CoreWebView2, 25, (ICoreWebView2**));
// Slot 26 equals the length of ICoreWebView2Controller: the first method of a derived interface
// follows the last inherited one without a gap.
CHECK_METHOD(ICoreWebView2Controller2, get_DefaultBackgroundColor, 26, (COREWEBVIEW2_COLOR*));
CHECK_METHOD(ICoreWebView2Controller2, put_DefaultBackgroundColor, 27, (COREWEBVIEW2_COLOR));
CHECK_METHOD(ICoreWebView2Controller4, put_AllowExternalDrop, 37, (BOOL));

// Controller options.
CHECK_METHOD(ICoreWebView2ControllerOptions, put_IsInPrivateModeEnabled, 6, (BOOL));
// Same name as the method of ICoreWebView2Controller2, but another interface and another slot, 10
// instead of 27. The color has the same layout in both.
CHECK_METHOD(ICoreWebView2ControllerOptions3, put_DefaultBackgroundColor, 10, (COREWEBVIEW2_COLOR));

// Core web view.
CHECK_METHOD(ICoreWebView2, get_Settings, 3, (ICoreWebView2Settings**));
CHECK_METHOD(ICoreWebView2, get_Source, 4, (LPWSTR*));
CHECK_METHOD(ICoreWebView2, Navigate, 5, (LPCWSTR));
// Slot 6 lies between Navigate and this method without a check of its own; it has to be declared
// all the same, or everything from here on would move down by one.
CHECK_METHOD(ICoreWebView2, add_NavigationStarting, 7,
             (ICoreWebView2NavigationStartingEventHandler*, EventRegistrationToken*));
CHECK_METHOD(ICoreWebView2, add_ContentLoading, 9,
             (ICoreWebView2ContentLoadingEventHandler*, EventRegistrationToken*));
CHECK_METHOD(ICoreWebView2, add_NavigationCompleted, 15,
             (ICoreWebView2NavigationCompletedEventHandler*, EventRegistrationToken*));
CHECK_METHOD(ICoreWebView2, add_ProcessFailed, 25,
             (ICoreWebView2ProcessFailedEventHandler*, EventRegistrationToken*));
// This handler and the one ExecuteScript takes have the same Invoke parameters, HRESULT and
// LPCWSTR. Only the handler type named here, and the id behind it, tell them apart.
CHECK_METHOD(ICoreWebView2, AddScriptToExecuteOnDocumentCreated, 27,
             (LPCWSTR, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler*));
CHECK_METHOD(ICoreWebView2, ExecuteScript, 29,
             (LPCWSTR, ICoreWebView2ExecuteScriptCompletedHandler*));
CHECK_METHOD(ICoreWebView2, Reload, 31, ());
// In the pairs checked here the remove method follows its add directly: 7 and 8 for this event, 34
// and 35 for web messages, 59 and 60 for the close request. Remove takes the token by value, so a
// pointer passed by habit does not compile.
CHECK_METHOD(ICoreWebView2, remove_NavigationStarting, 8, (EventRegistrationToken));
CHECK_METHOD(ICoreWebView2, remove_ContentLoading, 10, (EventRegistrationToken));
CHECK_METHOD(ICoreWebView2, remove_ProcessFailed, 26, (EventRegistrationToken));
CHECK_METHOD(ICoreWebView2, remove_WebMessageReceived, 35, (EventRegistrationToken));
CHECK_METHOD(ICoreWebView2, remove_NewWindowRequested, 45, (EventRegistrationToken));
CHECK_METHOD(ICoreWebView2, remove_ContainsFullScreenElementChanged, 53, (EventRegistrationToken));
CHECK_METHOD(ICoreWebView2, remove_WebResourceRequested, 56, (EventRegistrationToken));
CHECK_METHOD(ICoreWebView2, remove_WindowCloseRequested, 60, (EventRegistrationToken));
// The first two parameters have the same type, so this check cannot notice if a caller swaps them:
// the method's name comes first, its parameters as JSON second.
CHECK_METHOD(ICoreWebView2, CallDevToolsProtocolMethod, 36,
             (LPCWSTR, LPCWSTR, ICoreWebView2CallDevToolsProtocolMethodCompletedHandler*));
CHECK_METHOD(ICoreWebView2, add_WebMessageReceived, 34,
             (ICoreWebView2WebMessageReceivedEventHandler*, EventRegistrationToken*));
CHECK_METHOD(ICoreWebView2, add_NewWindowRequested, 44,
             (ICoreWebView2NewWindowRequestedEventHandler*, EventRegistrationToken*));
CHECK_METHOD(ICoreWebView2, add_DocumentTitleChanged, 46,
             (ICoreWebView2DocumentTitleChangedEventHandler*, EventRegistrationToken*));
CHECK_METHOD(ICoreWebView2, get_DocumentTitle, 48, (LPWSTR*));
CHECK_METHOD(ICoreWebView2, OpenDevToolsWindow, 51, ());
CHECK_METHOD(ICoreWebView2, add_ContainsFullScreenElementChanged, 52,
             (ICoreWebView2ContainsFullScreenElementChangedEventHandler*, EventRegistrationToken*));
CHECK_METHOD(ICoreWebView2, get_ContainsFullScreenElement, 54, (BOOL*));
CHECK_METHOD(ICoreWebView2, add_WebResourceRequested, 55,
             (ICoreWebView2WebResourceRequestedEventHandler*, EventRegistrationToken*));
// Registering for WebResourceRequested at slot 55 is not enough: the event is raised for requests
// that match a filter added here.
CHECK_METHOD(ICoreWebView2, AddWebResourceRequestedFilter, 57,
             (LPCWSTR, COREWEBVIEW2_WEB_RESOURCE_CONTEXT));
CHECK_METHOD(ICoreWebView2, add_WindowCloseRequested, 59,
             (ICoreWebView2WindowCloseRequestedEventHandler*, EventRegistrationToken*));
// The first method checked beyond the original interface. A caller holding ICoreWebView2 has to
// query for ICoreWebView2_2 first; calling slot 67 on a vtable of 61 entries would read past its
// end.
CHECK_METHOD(ICoreWebView2_2, get_Environment, 67, (ICoreWebView2Environment**));
CHECK_METHOD(ICoreWebView2_13, get_Profile, 105, (ICoreWebView2Profile**));
// The same first two parameters as AddWebResourceRequestedFilter, plus the set of request sources.
// It stands at 123, the length of ICoreWebView2_21.
CHECK_METHOD(ICoreWebView2_22, AddWebResourceRequestedFilterWithRequestSourceKinds, 123,
             (LPCWSTR, COREWEBVIEW2_WEB_RESOURCE_CONTEXT,
              COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS));

// Settings.
CHECK_METHOD(ICoreWebView2Settings, put_IsScriptEnabled, 4, (BOOL));
// The settings are switched through their put methods, so the gets are not checked. Their place
// shows in the even numbers: slot 5 between this method and put_IsScriptEnabled belongs to one.
CHECK_METHOD(ICoreWebView2Settings, put_IsWebMessageEnabled, 6, (BOOL));
CHECK_METHOD(ICoreWebView2Settings, put_IsStatusBarEnabled, 10, (BOOL));
CHECK_METHOD(ICoreWebView2Settings, put_AreDevToolsEnabled, 12, (BOOL));
CHECK_METHOD(ICoreWebView2Settings, put_AreDefaultContextMenusEnabled, 14, (BOOL));
CHECK_METHOD(ICoreWebView2Settings, put_IsZoomControlEnabled, 18, (BOOL));
// The only string among the settings checked here; the others take a BOOL.
CHECK_METHOD(ICoreWebView2Settings2, put_UserAgent, 22, (LPCWSTR));
CHECK_METHOD(ICoreWebView2Settings3, put_AreBrowserAcceleratorKeysEnabled, 24, (BOOL));
CHECK_METHOD(ICoreWebView2Settings4, put_IsGeneralAutofillEnabled, 28, (BOOL));
CHECK_METHOD(ICoreWebView2Settings5, put_IsPinchZoomEnabled, 30, (BOOL));
CHECK_METHOD(ICoreWebView2Settings6, put_IsSwipeNavigationEnabled, 32, (BOOL));
// The last slot of the chain, 38 of a length of 39. It is right only if the eight interfaces below
// it all have their full number of slots.
CHECK_METHOD(ICoreWebView2Settings9, put_IsNonClientRegionSupportEnabled, 38, (BOOL));

// Profile.
CHECK_METHOD(ICoreWebView2Profile2, ClearBrowsingData, 10,
             (COREWEBVIEW2_BROWSING_DATA_KINDS, ICoreWebView2ClearBrowsingDataCompletedHandler*));
// Takes no set of data kinds, only the handler. Slot 11 between the two methods is not checked by
// name, but it must exist for this one to be at 12.
CHECK_METHOD(ICoreWebView2Profile2, ClearBrowsingDataAll, 12,
             (ICoreWebView2ClearBrowsingDataCompletedHandler*));

// Web-resource interception.
CHECK_METHOD(ICoreWebView2WebResourceRequestedEventArgs, get_Request, 3,
             (ICoreWebView2WebResourceRequest**));
// A pointer by value, not a pointer to a pointer: the handler gives a response to the event, while
// get_Request at slot 3 hands an object out.
CHECK_METHOD(ICoreWebView2WebResourceRequestedEventArgs, put_Response, 5,
             (ICoreWebView2WebResourceResponse*));
// A handler that cannot answer before it returns takes a deferral here and later ends the wait
// with Complete, slot 3 of ICoreWebView2Deferral. Without that call the request stays open.
CHECK_METHOD(ICoreWebView2WebResourceRequestedEventArgs, GetDeferral, 6, (ICoreWebView2Deferral**));
CHECK_METHOD(ICoreWebView2WebResourceRequestedEventArgs, get_ResourceContext, 7,
             (COREWEBVIEW2_WEB_RESOURCE_CONTEXT*));
CHECK_METHOD(ICoreWebView2WebResourceRequestedEventArgs2, get_RequestedSourceKind, 8,
             (COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS*));
CHECK_METHOD(ICoreWebView2WebResourceRequest, get_Uri, 3, (LPWSTR*));
CHECK_METHOD(ICoreWebView2WebResourceRequest, get_Method, 5, (LPWSTR*));
// The body of the request as a stream. A request without a body has none to give, so the caller
// has to check the pointer as well as the result.
CHECK_METHOD(ICoreWebView2WebResourceRequest, get_Content, 7, (IStream**));
CHECK_METHOD(ICoreWebView2WebResourceRequest, get_Headers, 9, (ICoreWebView2HttpRequestHeaders**));
CHECK_METHOD(ICoreWebView2WebResourceResponse, put_Content, 4, (IStream*));
CHECK_METHOD(ICoreWebView2WebResourceResponse, get_Headers, 5,
             (ICoreWebView2HttpResponseHeaders**));
// The status code is a plain int by value, as in CreateWebResourceResponse; the reason phrase is a
// separate call at slot 9.
CHECK_METHOD(ICoreWebView2WebResourceResponse, put_StatusCode, 7, (int));
CHECK_METHOD(ICoreWebView2WebResourceResponse, put_ReasonPhrase, 9, (LPCWSTR));
CHECK_METHOD(ICoreWebView2HttpRequestHeaders, GetHeader, 3, (LPCWSTR, LPWSTR*));
CHECK_METHOD(ICoreWebView2HttpRequestHeaders, Contains, 5, (LPCWSTR, BOOL*));
// The way to visit all request headers. GetHeader at slot 3 needs a name to look for, while the
// iterator needs none.
CHECK_METHOD(ICoreWebView2HttpRequestHeaders, GetIterator, 8,
             (ICoreWebView2HttpHeadersCollectionIterator**));
// Name first, then value. Both are LPCWSTR, so the type check cannot tell the order, as with the
// two strings of CallDevToolsProtocolMethod.
CHECK_METHOD(ICoreWebView2HttpResponseHeaders, AppendHeader, 3, (LPCWSTR, LPCWSTR));
// Hands out two strings at once, name and value, and both belong to the caller afterwards. A loop
// asks get_HasCurrentHeader, reads the pair here and then calls MoveNext.
CHECK_METHOD(ICoreWebView2HttpHeadersCollectionIterator, GetCurrentHeader, 3, (LPWSTR*, LPWSTR*));
CHECK_METHOD(ICoreWebView2HttpHeadersCollectionIterator, get_HasCurrentHeader, 4, (BOOL*));
CHECK_METHOD(ICoreWebView2HttpHeadersCollectionIterator, MoveNext, 5, (BOOL*));
CHECK_METHOD(ICoreWebView2Deferral, Complete, 3, ());

// Event arguments.
CHECK_METHOD(ICoreWebView2WebMessageReceivedEventArgs, get_Source, 3, (LPWSTR*));
CHECK_METHOD(ICoreWebView2WebMessageReceivedEventArgs, get_WebMessageAsJson, 4, (LPWSTR*));
// Has the same type as get_WebMessageAsJson, so swapping the two declarations would pass every
// type check. The slot number is the only thing that tells 4, the JSON text, from 5, the plain
// string. This one fails when the page posted something other than a string.
CHECK_METHOD(ICoreWebView2WebMessageReceivedEventArgs, TryGetWebMessageAsString, 5, (LPWSTR*));
CHECK_METHOD(ICoreWebView2NavigationStartingEventArgs, get_Uri, 3, (LPWSTR*));
CHECK_METHOD(ICoreWebView2NavigationStartingEventArgs, get_IsUserInitiated, 4, (BOOL*));
// Again a twin of its neighbour: get_IsUserInitiated has the same BOOL* parameter, so only the
// slots 4 and 5 keep the two apart.
CHECK_METHOD(ICoreWebView2NavigationStartingEventArgs, get_IsRedirected, 5, (BOOL*));
// Slots 6 and 7 lie between this and the last get without a check by name. One missing there would
// send a cancel to another method.
CHECK_METHOD(ICoreWebView2NavigationStartingEventArgs, put_Cancel, 8, (BOOL));
CHECK_METHOD(ICoreWebView2NavigationCompletedEventArgs, get_IsSuccess, 3, (BOOL*));
CHECK_METHOD(ICoreWebView2NavigationCompletedEventArgs, get_WebErrorStatus, 4,
             (COREWEBVIEW2_WEB_ERROR_STATUS*));
CHECK_METHOD(ICoreWebView2ContentLoadingEventArgs, get_IsErrorPage, 3, (BOOL*));
CHECK_METHOD(ICoreWebView2NewWindowRequestedEventArgs, get_Uri, 3, (LPWSTR*));
// Setting this tells the runtime that the host has dealt with the request itself, so that it opens
// no window of its own.
CHECK_METHOD(ICoreWebView2NewWindowRequestedEventArgs, put_Handled, 6, (BOOL));
CHECK_METHOD(ICoreWebView2ProcessFailedEventArgs, get_ProcessFailedKind, 3,
             (COREWEBVIEW2_PROCESS_FAILED_KIND*));
// Slot 106 is the length of ICoreWebView2_13. The event exists only from this interface on, so a
// runtime that does not offer it cannot report certificate errors this way.
CHECK_METHOD(ICoreWebView2_14, add_ServerCertificateErrorDetected, 106,
             (ICoreWebView2ServerCertificateErrorDetectedEventHandler*, EventRegistrationToken*));
CHECK_METHOD(ICoreWebView2_14, remove_ServerCertificateErrorDetected, 107,
             (EventRegistrationToken));
CHECK_METHOD(ICoreWebView2ServerCertificateErrorDetectedEventArgs, get_ErrorStatus, 3,
             (COREWEBVIEW2_WEB_ERROR_STATUS*));
CHECK_METHOD(ICoreWebView2ServerCertificateErrorDetectedEventArgs, get_RequestUri, 4, (LPWSTR*));
CHECK_METHOD(ICoreWebView2ServerCertificateErrorDetectedEventArgs, get_ServerCertificate, 5,
             (ICoreWebView2Certificate**));
CHECK_METHOD(ICoreWebView2ServerCertificateErrorDetectedEventArgs, get_Action, 6,
             (COREWEBVIEW2_SERVER_CERTIFICATE_ERROR_ACTION*));
// The answer to the certificate error goes back through this method, by value; the runtime sees
// just the number, which is why the three values are checked below.
CHECK_METHOD(ICoreWebView2ServerCertificateErrorDetectedEventArgs, put_Action, 7,
             (COREWEBVIEW2_SERVER_CERTIFICATE_ERROR_ACTION));
CHECK_METHOD(ICoreWebView2Certificate, ToPemEncoding, 9, (LPWSTR*));
// The numbers cross the boundary without their names. Note that ALWAYS_ALLOW is 0: an action
// variable initialized with {} means allow, not default, so code has to name the value it wants.
static_assert(COREWEBVIEW2_SERVER_CERTIFICATE_ERROR_ACTION_ALWAYS_ALLOW == 0 &&
              COREWEBVIEW2_SERVER_CERTIFICATE_ERROR_ACTION_CANCEL == 1 &&
              COREWEBVIEW2_SERVER_CERTIFICATE_ERROR_ACTION_DEFAULT == 2);
// Six methods in slots 3 to 8. Slot 6 is the one that has no check by name below.
CHECK_INTERFACE(ICoreWebView2AcceleratorKeyPressedEventArgs, IUnknown, 9);
CHECK_INTERFACE(ICoreWebView2WebMessageReceivedEventArgs2, ICoreWebView2WebMessageReceivedEventArgs,
                7);
// Slot 6 is the length of the base interface, so the older event arguments end just before it. The
// view it returns holds the objects posted along with the message.
CHECK_METHOD(ICoreWebView2WebMessageReceivedEventArgs2, get_AdditionalObjects, 6,
             (ICoreWebView2ObjectCollectionView**));
CHECK_INTERFACE(ICoreWebView2ObjectCollectionView, IUnknown, 5);
CHECK_METHOD(ICoreWebView2ObjectCollectionView, get_Count, 3, (UINT32*));
// The element comes back as a bare IUnknown, because the collection does not know what it holds.
// The caller has to query it for ICoreWebView2File before it can ask for a path.
CHECK_METHOD(ICoreWebView2ObjectCollectionView, GetValueAtIndex, 4, (UINT32, IUnknown**));
CHECK_INTERFACE(ICoreWebView2File, IUnknown, 4);
CHECK_METHOD(ICoreWebView2File, get_Path, 3, (LPWSTR*));
CHECK_METHOD(ICoreWebView2AcceleratorKeyPressedEventArgs, get_KeyEventKind, 3,
             (COREWEBVIEW2_KEY_EVENT_KIND*));
CHECK_METHOD(ICoreWebView2AcceleratorKeyPressedEventArgs, get_VirtualKey, 4, (UINT*));
// INT*, not LPARAM*: the value has four bytes here, while an LPARAM has eight on 64-bit Windows.
// With a pointer to an LPARAM the upper half would be left unwritten.
CHECK_METHOD(ICoreWebView2AcceleratorKeyPressedEventArgs, get_KeyEventLParam, 5, (INT*));
CHECK_METHOD(ICoreWebView2AcceleratorKeyPressedEventArgs, get_Handled, 7, (BOOL*));
// Takes the value by value and follows its get at slot 7, the same pairing as for the properties
// above.
CHECK_METHOD(ICoreWebView2AcceleratorKeyPressedEventArgs, put_Handled, 8, (BOOL));

// Handlers, implemented by the shell: IUnknown plus Invoke at slot 3.
#define CHECK_HANDLER(Handler, parameters) \
  CHECK_INTERFACE(Handler, IUnknown, 4);   \
  CHECK_METHOD(Handler, Invoke, 3, parameters)

// Completion handlers get the HRESULT of the operation first and the result second. On failure
// there may be no object, so Invoke has to look at the HRESULT before it uses the pointer.
CHECK_HANDLER(ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
              (HRESULT, ICoreWebView2Environment*));
CHECK_HANDLER(ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
              (HRESULT, ICoreWebView2Controller*));
CHECK_HANDLER(ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler, (HRESULT, LPCWSTR));
CHECK_HANDLER(ICoreWebView2ExecuteScriptCompletedHandler, (HRESULT, LPCWSTR));
// Event handlers get the sender and the event's arguments instead of an HRESULT. The arguments
// type has to be the one whose slots are checked above, as Invoke calls straight into its vtable.
CHECK_HANDLER(ICoreWebView2WebMessageReceivedEventHandler,
              (ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs*));
CHECK_HANDLER(ICoreWebView2WebResourceRequestedEventHandler,
              (ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs*));
CHECK_HANDLER(ICoreWebView2NavigationStartingEventHandler,
              (ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs*));
CHECK_HANDLER(ICoreWebView2NavigationCompletedEventHandler,
              (ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs*));
CHECK_HANDLER(ICoreWebView2ContentLoadingEventHandler,
              (ICoreWebView2*, ICoreWebView2ContentLoadingEventArgs*));
CHECK_HANDLER(ICoreWebView2NewWindowRequestedEventHandler,
              (ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs*));
// The event carries no data of its own, so its arguments are a plain IUnknown. The events for the
// full-screen element and the document title below do the same; their handlers ask the sender for
// the new state.
CHECK_HANDLER(ICoreWebView2WindowCloseRequestedEventHandler, (ICoreWebView2*, IUnknown*));
CHECK_HANDLER(ICoreWebView2ContainsFullScreenElementChangedEventHandler,
              (ICoreWebView2*, IUnknown*));
CHECK_HANDLER(ICoreWebView2DocumentTitleChangedEventHandler, (ICoreWebView2*, IUnknown*));
CHECK_HANDLER(ICoreWebView2ProcessFailedEventHandler,
              (ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs*));
// The one handler here with a single parameter: clearing data has no result besides its success.
CHECK_HANDLER(ICoreWebView2ClearBrowsingDataCompletedHandler, (HRESULT));
CHECK_HANDLER(ICoreWebView2ServerCertificateErrorDetectedEventHandler,
              (ICoreWebView2*, ICoreWebView2ServerCertificateErrorDetectedEventArgs*));
// The sender is the controller, not the web view, because the event is registered on
// ICoreWebView2Controller. Declaring ICoreWebView2* would compile in the handler and then call
// into the wrong vtable.
CHECK_HANDLER(ICoreWebView2AcceleratorKeyPressedEventHandler,
              (ICoreWebView2Controller*, ICoreWebView2AcceleratorKeyPressedEventArgs*));
CHECK_HANDLER(ICoreWebView2CallDevToolsProtocolMethodCompletedHandler, (HRESULT, LPCWSTR));

// A placeholder slot holds its place but cannot be called.
template <class T>
concept can_stop = requires(T* view) {
  // The call has to depend on the template parameter: then an ill-formed call makes the concept
  // false, whereas outside a template it would be a compile error.
  view->Stop();
};
// Stop must not be callable from outside, although its slot is counted in the 61 of the interface.
// The assertion would also hold if the name were gone altogether; the length and the slots checked
// above guard against that.
static_assert(!can_stop<ICoreWebView2>);

// ---------------------------------------------------------------------------
// Values passed by value across the boundary.

static_assert(sizeof(COREWEBVIEW2_WEB_RESOURCE_CONTEXT) == 4);
// The get methods write these enums through a pointer, so their size fixes how many bytes the
// other side writes. An enum declared with a smaller underlying type would let the runtime write
// past the variable.
static_assert(sizeof(COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS) == 4);
static_assert(sizeof(COREWEBVIEW2_MOVE_FOCUS_REASON) == 4);
static_assert(sizeof(COREWEBVIEW2_BROWSING_DATA_KINDS) == 4);
static_assert(sizeof(COREWEBVIEW2_SCROLLBAR_STYLE) == 4);
static_assert(sizeof(COREWEBVIEW2_CHANNEL_SEARCH_KIND) == 4);
static_assert(sizeof(COREWEBVIEW2_RELEASE_CHANNELS) == 4);
static_assert(sizeof(COREWEBVIEW2_PROCESS_FAILED_KIND) == 4);
static_assert(sizeof(COREWEBVIEW2_WEB_ERROR_STATUS) == 4);
static_assert(sizeof(COREWEBVIEW2_BOUNDS_MODE) == 4);
static_assert(sizeof(COREWEBVIEW2_PREFERRED_COLOR_SCHEME) == 4);
static_assert(sizeof(COREWEBVIEW2_KEY_EVENT_KIND) == 4);
// The key messages the accelerator event reports, in the reference's order:
// WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN, WM_SYSKEYUP.
static_assert(COREWEBVIEW2_KEY_EVENT_KIND_KEY_DOWN == 0);
// The four values count up one by one, and key down and key up alternate: 0 and 2 are presses, 1
// and 3 releases. The system variants are the messages Windows sends for keys pressed with Alt.
static_assert(COREWEBVIEW2_KEY_EVENT_KIND_KEY_UP == 1);
static_assert(COREWEBVIEW2_KEY_EVENT_KIND_SYSTEM_KEY_DOWN == 2);
static_assert(COREWEBVIEW2_KEY_EVENT_KIND_SYSTEM_KEY_UP == 3);

// "All request sources" is every bit set, so it must survive as 0xFFFFFFFF.
static_assert(static_cast<std::uint32_t>(COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_ALL) ==
              0xFFFFFFFFu);
// The four flags together fill exactly the lowest four bits. The comparison sees a flag that is
// missing or lies outside them, but not two flags that have changed places.
static_assert((COREWEBVIEW2_RELEASE_CHANNELS_STABLE | COREWEBVIEW2_RELEASE_CHANNELS_BETA |
               COREWEBVIEW2_RELEASE_CHANNELS_DEV | COREWEBVIEW2_RELEASE_CHANNELS_CANARY) == 0xF);

// Alpha first, four bytes, so it travels in one register.
static_assert(sizeof(COREWEBVIEW2_COLOR) == 4);
// With four one-byte members at offsets 0 to 3 and a size of 4 there is no padding. As a
// little-endian number alpha is the lowest byte: A=FF, R=11, G=22, B=33 reads as 0x332211FF. A
// COLORREF has red there, so a color must be converted member by member, not copied as a number.
static_assert(offsetof(COREWEBVIEW2_COLOR, A) == 0);
static_assert(offsetof(COREWEBVIEW2_COLOR, R) == 1);
static_assert(offsetof(COREWEBVIEW2_COLOR, G) == 2);
static_assert(offsetof(COREWEBVIEW2_COLOR, B) == 3);

// The runtime writes the token through a pointer when an event is registered and gets it back by
// value on removal, so both the size and the one 64-bit member must match.
static_assert(sizeof(EventRegistrationToken) == 8);
static_assert(std::is_same_v<decltype(EventRegistrationToken::value), INT64>);

// The Windows type, not C++ bool with its one byte; the BOOL and BOOL* parameters checked above
// depend on this width.
static_assert(sizeof(BOOL) == 4);
// Checked against the Windows macro instead of a number: ERROR_INVALID_STATE is 5023, or 139F in
// hex, and the macro turns it into 0x8007139F. It differs from the 0x80070005 of a folder that
// cannot be written, so the two cases can be told apart.
static_assert(kUserDataFolderInUse == HRESULT_FROM_WIN32(ERROR_INVALID_STATE));

}  // namespace
