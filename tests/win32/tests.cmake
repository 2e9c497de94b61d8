# Tests of the Windows host. They make real windows, menus and processes; under
# Wine they run with its null graphics driver, without a display
# (scripts/build-windows.sh prepares the Wine prefix).
if(TARGET quenora_win32)
  file(GLOB QUENORA_WIN32_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*_test.cpp)
  # The independent slot check of the WebView2 declarations has no code of
  # its own: compiled into the test program, a slot that moved stops the build.
  add_executable(quenora_win32_tests ${QUENORA_WIN32_TEST_SOURCES}
                                     ${CMAKE_CURRENT_LIST_DIR}/webview2_abi_check.cpp)
  # The development build's parts too: they are tested against the fakes.
  target_link_libraries(quenora_win32_tests PRIVATE quenora_win32_development quenora_core
                        GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(quenora_win32_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
  # The program tests start the built quenora.exe and read its icon.
  add_dependencies(quenora_win32_tests quenora)
  target_compile_definitions(quenora_win32_tests PRIVATE
    QUENORA_PROGRAM_FILE="$<TARGET_FILE:quenora>")
  # Stand-ins for WebView2's libraries, each alone in a folder of its own:
  # the loader (planted where the program must not look for it), a runtime's
  # client library (in a private runtime's layout), one of a runtime that no
  # longer exports the entry point the program calls, and a loader that finds
  # only an old runtime.
  set(QUENORA_PLANTED_DIR ${CMAKE_BINARY_DIR}/tests/planted)
  set(QUENORA_PLANTED_SOURCE ${CMAKE_CURRENT_LIST_DIR}/planted_webview2.cpp)
  add_library(planted_webview2_loader SHARED ${QUENORA_PLANTED_SOURCE})
  add_library(planted_webview2_runtime SHARED ${QUENORA_PLANTED_SOURCE})
  add_library(planted_webview2_newer_runtime SHARED ${QUENORA_PLANTED_SOURCE})
  add_library(planted_webview2_old_loader SHARED ${QUENORA_PLANTED_SOURCE})
  target_compile_definitions(planted_webview2_newer_runtime PRIVATE QUENORA_PLANTED_NO_ENTRY)
  target_compile_definitions(planted_webview2_old_loader PRIVATE
    "QUENORA_PLANTED_VERSION=L\"120.0.2210.55\"")
  foreach(planted planted_webview2_loader planted_webview2_runtime planted_webview2_newer_runtime
          planted_webview2_old_loader)
    target_link_libraries(${planted} PRIVATE ole32)
    target_include_directories(${planted} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_CURRENT_LIST_DIR}/..)
    # No runtime libraries of the compiler to look for beside it.
    target_link_options(${planted} PRIVATE -static-libgcc -static-libstdc++)
    # Two of them share each file name: their import libraries may not.
    set_target_properties(${planted} PROPERTIES ARCHIVE_OUTPUT_NAME ${planted})
  endforeach()
  set_target_properties(planted_webview2_loader PROPERTIES PREFIX "" OUTPUT_NAME WebView2Loader
    RUNTIME_OUTPUT_DIRECTORY ${QUENORA_PLANTED_DIR}/loader)
  set_target_properties(planted_webview2_old_loader PROPERTIES PREFIX "" OUTPUT_NAME WebView2Loader
    RUNTIME_OUTPUT_DIRECTORY ${QUENORA_PLANTED_DIR}/old-loader)
  set_target_properties(planted_webview2_runtime PROPERTIES PREFIX ""
    OUTPUT_NAME EmbeddedBrowserWebView
    RUNTIME_OUTPUT_DIRECTORY ${QUENORA_PLANTED_DIR}/runtime/EBWebView/x64)
  set_target_properties(planted_webview2_newer_runtime PROPERTIES PREFIX ""
    OUTPUT_NAME EmbeddedBrowserWebView
    RUNTIME_OUTPUT_DIRECTORY ${QUENORA_PLANTED_DIR}/newer-runtime/EBWebView/x64)
  add_dependencies(quenora_win32_tests planted_webview2_loader planted_webview2_runtime
                   planted_webview2_newer_runtime planted_webview2_old_loader)
  target_compile_definitions(quenora_win32_tests PRIVATE
    QUENORA_PLANTED_LOADER="$<TARGET_FILE:planted_webview2_loader>"
    QUENORA_PLANTED_OLD_LOADER="$<TARGET_FILE:planted_webview2_old_loader>"
    QUENORA_PLANTED_RUNTIME_FOLDER="${QUENORA_PLANTED_DIR}/runtime"
    QUENORA_PLANTED_NEWER_RUNTIME_FOLDER="${QUENORA_PLANTED_DIR}/newer-runtime")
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
