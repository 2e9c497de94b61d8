# Page-script tests: a small renderer writes the scripts exactly as the shell
# installs them, then Node.js runs them against a stub window. A cross build
# runs its own renderer through the emulator (Wine), so the scripts checked
# are the ones the Windows program renders.
if(CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
  quenora_test_not_registered(
    "no emulator for the cross build (Debian: wine64): the page-script tests are not registered")
  return()
endif()

add_executable(render_page_scripts ${CMAKE_CURRENT_LIST_DIR}/scripts/render_page_scripts.cpp)
target_link_libraries(render_page_scripts PRIVATE quenora_core quenora_headless)
# The Windows web view's drop script is a header of the Win32 host, free of
# Windows types; every build renders it.
target_include_directories(render_page_scripts PRIVATE ${CMAKE_SOURCE_DIR}/src)
set(QUENORA_RENDERER $<TARGET_FILE:render_page_scripts>)
if(CMAKE_CROSSCOMPILING)
  # Node.js starts the renderer itself for the generated event scripts: it
  # gets a launcher that goes through the emulator.
  set(QUENORA_RENDERER ${CMAKE_BINARY_DIR}/render_page_scripts.sh)
  list(JOIN CMAKE_CROSSCOMPILING_EMULATOR "\" \"" emulator)
  file(GENERATE OUTPUT ${QUENORA_RENDERER}
       CONTENT "#!/bin/sh\nexec \"${emulator}\" \"$<TARGET_FILE:render_page_scripts>\" \"$@\"\n"
       FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
                        WORLD_EXECUTE)
endif()

find_program(QUENORA_NODE node)
if(QUENORA_NODE)
  set(QUENORA_PAGE_SCRIPTS_OUT ${CMAKE_BINARY_DIR}/page-scripts)
  add_test(NAME page_scripts_render
           COMMAND render_page_scripts ${QUENORA_PAGE_SCRIPTS_OUT})
  set_tests_properties(page_scripts_render PROPERTIES FIXTURES_SETUP page_scripts_rendered)

  # Files listed explicitly: how `node --test` treats a directory argument has
  # changed between Node.js releases.
  file(GLOB QUENORA_PAGE_SCRIPT_TESTS CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_LIST_DIR}/scripts/*.test.mjs)
  add_test(NAME page_scripts
           COMMAND ${QUENORA_NODE} --test ${QUENORA_PAGE_SCRIPT_TESTS}
           WORKING_DIRECTORY ${CMAKE_CURRENT_LIST_DIR}/scripts)
  set_tests_properties(page_scripts PROPERTIES
    FIXTURES_REQUIRED page_scripts_rendered
    ENVIRONMENT "QUENORA_PAGE_SCRIPTS_DIR=${QUENORA_PAGE_SCRIPTS_OUT};QUENORA_RENDER_PAGE_SCRIPTS=${QUENORA_RENDERER}")
else()
  quenora_test_not_registered("node not found (Debian: nodejs): the page-script tests are not registered")
endif()
