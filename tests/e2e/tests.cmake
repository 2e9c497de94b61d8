# The rest of a desktop the real-engine tests need (a drag source, a settings
# manager), as a program of its own beside the one under test.
set(QUENORA_E2E_DESKTOP_ARGS)
if(TARGET PkgConfig::GTKHOST)
  pkg_check_modules(E2E_X11 IMPORTED_TARGET x11)
  if(E2E_X11_FOUND)
    add_executable(quenora-e2e-desktop ${CMAKE_CURRENT_LIST_DIR}/desktop/e2e_desktop.cpp)
    target_link_libraries(quenora-e2e-desktop PRIVATE PkgConfig::GTKHOST PkgConfig::E2E_X11)
    set(QUENORA_E2E_DESKTOP_ARGS --desktop $<TARGET_FILE:quenora-e2e-desktop>)
  endif()
endif()

# Real-engine tests: the built program in a real window under Xvfb and
# openbox, with test pages served from loopback. Needs the GTK host and a
# build whose frontend URL is the test origin.
#
# The test command's Linux build must register them on both engines: one
# that lost the GTK host (its -dev packages missing, so the host fell back to
# headless), the Chromium program or the test origin fails to configure.
if(QUENORA_REQUIRE_TESTS AND NOT CMAKE_CROSSCOMPILING AND NOT QUENORA_SANITIZE AND NOT QUENORA_FUZZ)
  if(NOT QUENORA_HOST STREQUAL "gtk" OR NOT TARGET quenora-webext)
    quenora_test_not_registered("the GTK host is not built (host: ${QUENORA_HOST}; Debian: "
                                "libgtk-3-dev, libwebkit2gtk-4.1-dev): no real-engine tests")
  endif()
  if(NOT TARGET quenora-chromium)
    quenora_test_not_registered("no Chromium program (-DQUENORA_CHROMIUM_PROGRAM=ON): "
                                "no real-engine tests on Chromium")
  endif()
  if(NOT QUENORA_FRONTEND_URL STREQUAL "http://127.0.0.1:47801/")
    quenora_test_not_registered("the real-engine tests need -DQUENORA_FRONTEND_URL=http://127.0.0.1:47801/")
  endif()
endif()
if(QUENORA_HOST STREQUAL "gtk" AND TARGET quenora AND TARGET quenora-webext)
  if(NOT QUENORA_FRONTEND_URL STREQUAL "http://127.0.0.1:47801/")
    message(STATUS "Real-engine tests not registered: they need -DQUENORA_FRONTEND_URL=http://127.0.0.1:47801/")
  else()
    find_package(Python3 REQUIRED COMPONENTS Interpreter)
    add_test(NAME e2e_real_engine
             COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/run_e2e.py
                     --program $<TARGET_FILE:quenora>
                     --extension $<TARGET_FILE:quenora-webext> ${QUENORA_E2E_DESKTOP_ARGS}
                     --page-api $<TARGET_FILE:quenora_page_api>)
    set_tests_properties(e2e_real_engine PROPERTIES
      TIMEOUT 330
      RESOURCE_LOCK quenora_e2e_ports
      ENVIRONMENT "DBUS_SESSION_BUS_ADDRESS=disabled:")
    # What the program keeps for its user across runs: downloads, cookies,
    # one program per profile, links handed to the desktop.
    add_test(NAME e2e_real_engine_product
             COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/run_product_e2e.py
                     --program $<TARGET_FILE:quenora>)
    set_tests_properties(e2e_real_engine_product PROPERTIES
      TIMEOUT 300
      RESOURCE_LOCK quenora_e2e_ports
      ENVIRONMENT "DBUS_SESSION_BUS_ADDRESS=disabled:")
  endif()
endif()

# The same suite on the Chromium program, when the build makes one.
if(TARGET quenora-chromium AND QUENORA_FRONTEND_URL STREQUAL "http://127.0.0.1:47801/")
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  add_test(NAME e2e_real_engine_chromium
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/run_e2e.py
                   --engine chromium --program $<TARGET_FILE:quenora-chromium>
                   ${QUENORA_E2E_DESKTOP_ARGS} --page-api $<TARGET_FILE:quenora_page_api>)
  set_tests_properties(e2e_real_engine_chromium PROPERTIES
    TIMEOUT 330
    RESOURCE_LOCK quenora_e2e_ports
    ENVIRONMENT "DBUS_SESSION_BUS_ADDRESS=disabled:")
  # Its profile across runs, one program per profile, the browser's own keys
  # and offers, new windows that send nothing.
  add_test(NAME e2e_real_engine_chromium_product
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/run_chromium_product_e2e.py
                   --program $<TARGET_FILE:quenora-chromium>)
  set_tests_properties(e2e_real_engine_chromium_product PROPERTIES
    TIMEOUT 300
    RESOURCE_LOCK quenora_e2e_ports
    ENVIRONMENT "DBUS_SESSION_BUS_ADDRESS=disabled:")
endif()

# The development shells beside the product programs: the development
# features on the real engines, and the product's lack of them.
foreach(engine gtk chromium)
  if(engine STREQUAL "gtk")
    set(dev_program quenora-dev)
    set(product_program quenora)
    set(test_name e2e_real_engine_development)
  else()
    set(dev_program quenora-chromium-dev)
    set(product_program quenora-chromium)
    set(test_name e2e_real_engine_chromium_development)
  endif()
  if(TARGET ${dev_program} AND TARGET ${product_program} AND
     QUENORA_FRONTEND_URL STREQUAL "http://127.0.0.1:47801/")
    find_package(Python3 REQUIRED COMPONENTS Interpreter)
    add_test(NAME ${test_name}
             COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/run_dev_e2e.py
                     --engine ${engine} --program $<TARGET_FILE:${dev_program}>
                     --product $<TARGET_FILE:${product_program}>)
    set_tests_properties(${test_name} PROPERTIES
      TIMEOUT 300
      RESOURCE_LOCK quenora_e2e_ports
      ENVIRONMENT "DBUS_SESSION_BUS_ADDRESS=disabled:")
  endif()
endforeach()
