# Tests of the GTK host. Include this file after quenora_gtk and quenora-webext
# exist (with GoogleTest found). The host tests open real windows: run them
# with DISPLAY pointing at an X server with a window manager (Xvfb and
# openbox); without a display they are skipped, or fail when
# QUENORA_REQUIRE_DISPLAY is set (the test command sets it).
if(TARGET quenora_gtk AND TARGET quenora-webext)
  file(GLOB QUENORA_GTK_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*_test.cpp)
  # The tests read back what the X server holds for a window with Xlib.
  pkg_check_modules(QUENORA_TEST_X11 REQUIRED IMPORTED_TARGET x11)
  add_executable(quenora_gtk_tests ${QUENORA_GTK_TEST_SOURCES} ${CMAKE_CURRENT_LIST_DIR}/x11_properties.cpp)
  target_link_libraries(quenora_gtk_tests PRIVATE quenora_gtk quenora_core PkgConfig::QUENORA_TEST_X11
                                                  GTest::gtest GTest::gtest_main)
  # The host loads its web-process extension from <program dir>/webext.
  set_target_properties(quenora_gtk_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
  add_dependencies(quenora_gtk_tests quenora-webext)
  # One X display is shared by every host test: they run one at a time.
  gtest_discover_tests(quenora_gtk_tests DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "DBUS_SESSION_BUS_ADDRESS=disabled:"
                                  RESOURCE_LOCK x_display)
endif()
