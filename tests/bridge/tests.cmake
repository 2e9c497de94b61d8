# Page-script tests: a small renderer writes the scripts exactly as the shell
# installs them, then Node.js runs them against a stub window. The scripts are
# the same text on every platform, so a cross build leaves them to the native
# one.
if(CMAKE_CROSSCOMPILING)
  return()
endif()

add_executable(render_page_scripts ${CMAKE_CURRENT_LIST_DIR}/scripts/render_page_scripts.cpp)
target_link_libraries(render_page_scripts PRIVATE quenora_core)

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
    ENVIRONMENT "QUENORA_PAGE_SCRIPTS_DIR=${QUENORA_PAGE_SCRIPTS_OUT};QUENORA_RENDER_PAGE_SCRIPTS=$<TARGET_FILE:render_page_scripts>")
else()
  message(WARNING "node not found: the page-script tests are not registered")
endif()
