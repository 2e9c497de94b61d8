# Tests of the Windows host. They make real windows, menus and processes; under
# Wine they run with its null graphics driver, without a display
# (scripts/build-windows.sh prepares the Wine prefix).
if(TARGET quenora_win32)
  file(GLOB QUENORA_WIN32_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*_test.cpp)
  # The independent slot check of the WebView2 declarations has no code of
  # its own: compiled into the test program, a slot that moved stops the build.
  add_executable(quenora_win32_tests ${QUENORA_WIN32_TEST_SOURCES}
                                     ${CMAKE_CURRENT_LIST_DIR}/webview2_abi_check.cpp)
  target_link_libraries(quenora_win32_tests PRIVATE quenora_win32 quenora_core GTest::gtest GTest::gmock
                        GTest::gtest_main)
  target_include_directories(quenora_win32_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
  # The program tests start the built quenora.exe and read its icon.
  add_dependencies(quenora_win32_tests quenora)
  target_compile_definitions(quenora_win32_tests PRIVATE
    QUENORA_PROGRAM_FILE="$<TARGET_FILE:quenora>")
  # Stand-ins for WebView2's libraries, each alone in a folder of its own:
  # the loader (planted where the program must not look for it) and a
  # runtime's client library (in a private runtime's layout).
  set(QUENORA_PLANTED_DIR ${CMAKE_BINARY_DIR}/tests/planted)
  add_library(planted_webview2_loader SHARED ${CMAKE_CURRENT_LIST_DIR}/planted_webview2.c)
  add_library(planted_webview2_runtime SHARED ${CMAKE_CURRENT_LIST_DIR}/planted_webview2.c)
  target_link_libraries(planted_webview2_loader PRIVATE ole32)
  target_link_libraries(planted_webview2_runtime PRIVATE ole32)
  set_target_properties(planted_webview2_loader PROPERTIES PREFIX "" OUTPUT_NAME WebView2Loader
    RUNTIME_OUTPUT_DIRECTORY ${QUENORA_PLANTED_DIR}/loader)
  set_target_properties(planted_webview2_runtime PROPERTIES PREFIX ""
    OUTPUT_NAME EmbeddedBrowserWebView
    RUNTIME_OUTPUT_DIRECTORY ${QUENORA_PLANTED_DIR}/runtime/EBWebView/x64)
  add_dependencies(quenora_win32_tests planted_webview2_loader planted_webview2_runtime)
  target_compile_definitions(quenora_win32_tests PRIVATE
    QUENORA_PLANTED_LOADER="$<TARGET_FILE:planted_webview2_loader>"
    QUENORA_PLANTED_RUNTIME_FOLDER="${QUENORA_PLANTED_DIR}/runtime")
  # The program's icon group, as quenora.exe carries it: windows given the
  # program's icon draw each size from it.
  set(QUENORA_TEST_RC ${CMAKE_CURRENT_BINARY_DIR}/win32_test_icon.rc)
  file(WRITE ${QUENORA_TEST_RC} "32512 ICON \"${CMAKE_SOURCE_DIR}/resources/icons/icon.ico\"\n")
  target_sources(quenora_win32_tests PRIVATE ${QUENORA_TEST_RC})
  # One program: a test program start under Wine costs more than the tests.
  add_test(NAME quenora_win32_tests COMMAND quenora_win32_tests)
endif()

# quenora.exe opening its window, seen on a display of its own through Wine's
# X11 driver; the screenshot stays in the build folder.
if(TARGET quenora AND CMAKE_CROSSCOMPILING_EMULATOR)
  find_package(Python3 COMPONENTS Interpreter)
  if(Python3_Interpreter_FOUND)
    add_test(NAME quenora_program_window
             COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/program_window.py
                     --wine ${CMAKE_CROSSCOMPILING_EMULATOR} --program $<TARGET_FILE:quenora>
                     --screenshot ${CMAKE_BINARY_DIR}/quenora-window.png)
  else()
    quenora_test_not_registered("python3 not found: the program window test is not registered")
  endif()
endif()
