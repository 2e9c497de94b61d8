# The Debian package of the GTK program: built from this build's program,
# checked by lintian, installed into this machine's system with apt-get (as
# root), started there on a loopback test page, removed and purged
# (tests/packaging/deb_test.py). Needs the GTK program with the test origin.
if(QUENORA_HOST STREQUAL "gtk" AND TARGET quenora AND TARGET quenora-webext AND
   QUENORA_FRONTEND_URL STREQUAL "http://127.0.0.1:47801/" AND NOT QUENORA_DEVELOPMENT)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  add_test(NAME deb_package
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/deb_test.py
                   --build-dir ${CMAKE_BINARY_DIR})
  set_tests_properties(deb_package PROPERTIES
    TIMEOUT 600
    # The loopback ports of the real-engine tests, and the system's package
    # database, which nothing else in the suite changes.
    RESOURCE_LOCK quenora_e2e_ports
    ENVIRONMENT "DBUS_SESSION_BUS_ADDRESS=disabled:")
endif()
