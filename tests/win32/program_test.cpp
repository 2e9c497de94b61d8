// quenora.exe on the Windows host: until the web view exists, start-up makes
// the main window, cannot give it its web view and ends with 101 and the
// fatal text on standard error.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "support/utf16.hpp"

namespace quenora {
namespace {

struct Outcome {
  DWORD code = 0;
  std::string error_output;
};

// Runs the program with its standard error in a pipe; fails the test when it
// does not end within the deadline.
Outcome run_program(const std::wstring& arguments) {
  Outcome outcome;
  SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
  HANDLE read_end = nullptr, write_end = nullptr;
  if (!CreatePipe(&read_end, &write_end, &inherit, 0)) {
    ADD_FAILURE() << "CreatePipe failed";
    return outcome;
  }
  SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = write_end;
  startup.hStdError = write_end;
  std::wstring command = L"\"" + wide_from_utf8(QUENORA_PROGRAM_FILE) + L"\" " + arguments;
  PROCESS_INFORMATION process{};
  BOOL started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                nullptr, &startup, &process);
  CloseHandle(write_end);
  if (!started) {
    CloseHandle(read_end);
    ADD_FAILURE() << "cannot start " << QUENORA_PROGRAM_FILE << " (error " << GetLastError() << ")";
    return outcome;
  }
  // The text is short: it fits the pipe, so the program never waits on it.
  if (WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0) {
    TerminateProcess(process.hProcess, 1);
    ADD_FAILURE() << "the program did not end";
  }
  char buffer[4096];
  DWORD available = 0, got = 0;
  while (PeekNamedPipe(read_end, nullptr, 0, nullptr, &available, nullptr) && available > 0 &&
         ReadFile(read_end, buffer, sizeof(buffer), &got, nullptr) && got > 0) {
    outcome.error_output.append(buffer, got);
  }
  CloseHandle(read_end);
  GetExitCodeProcess(process.hProcess, &outcome.code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return outcome;
}

TEST(Win32Program, EndsWith101WhenItCannotMakeItsWebView) {
  for (const wchar_t* arguments : {L"", L"--any \"argument ñ\""}) {
    Outcome outcome = run_program(arguments);
    EXPECT_EQ(outcome.code, 101u);
    const std::string& text = outcome.error_output;
    EXPECT_EQ(text.rfind("Failed to setup app: ", 0), 0u) << text;
    EXPECT_NE(text.find("the WebView2 web view is not built yet"), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace quenora
