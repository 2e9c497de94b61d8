# Tests of the Windows host. They make real windows, menus and processes; under
# Wine they run with its null graphics driver, without a display
# (scripts/build-windows.sh prepares the Wine prefix).
if(TARGET quenora_win32)
  file(GLOB QUENORA_WIN32_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*_test.cpp)
  add_executable(quenora_win32_tests ${QUENORA_WIN32_TEST_SOURCES})
  target_link_libraries(quenora_win32_tests PRIVATE quenora_win32 quenora_core GTest::gtest GTest::gmock
                        GTest::gtest_main)
  target_include_directories(quenora_win32_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
  # The program tests start the built quenora.exe and read its icon.
  add_dependencies(quenora_win32_tests quenora)
  target_compile_definitions(quenora_win32_tests PRIVATE
    QUENORA_PROGRAM_FILE="$<TARGET_FILE:quenora>")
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
    message(WARNING "python3 not found: the program window test is not registered")
  endif()
endif()
