# Tests of the Chromium host: its parts that need no browser (the DevTools
# pipe client against a scripted peer, its CBOR, the browser's switches) and the
# host against Debian's chromium (on the X display when there is one, else
# headless). Without a browser those are skipped, or fail when
# QUENORA_REQUIRE_BROWSER is set (the test command sets it).
if(TARGET quenora_chromium)
  file(GLOB QUENORA_CHROMIUM_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*_test.cpp)
  add_executable(quenora_chromium_tests ${QUENORA_CHROMIUM_TEST_SOURCES})
  target_link_libraries(quenora_chromium_tests PRIVATE quenora_chromium quenora_core GTest::gtest GTest::gtest_main)
  gtest_discover_tests(quenora_chromium_tests DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "DBUS_SESSION_BUS_ADDRESS=disabled:"
                                  RESOURCE_LOCK x_display)
endif()
