// What the stand-ins for WebView2's libraries (planted_webview2.cpp) saw of
// their last call, for the tests that load them into their own process:
// planted_last_call() returns it.
#pragma once

#include <windows.h>

namespace quenora::planted {

struct LastCall {
  int calls = 0;
  BOOL flag = FALSE;
  int runtime_kind = -1;
  bool has_folder = false;
  wchar_t user_data_folder[1024] = {};
  wchar_t browser_arguments[2048] = {};
  int channel_search_kind = -1;
  HRESULT result = S_OK;
};

using LastCallFn = const LastCall*(__cdecl*)();
inline constexpr char kLastCallExport[] = "planted_last_call";

}  // namespace quenora::planted
