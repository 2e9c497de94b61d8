# The page package (packages/quenora-api/). Its generated files must be what
# quenora_page_api --write-package prints from the command tables; its own
# tests run under Node's test runner against the package's test double; its
# declarations type-check for right uses and refuse each wrong one (tsc,
# Debian: node-typescript); npm pack makes a tarball that installs,
# type-checks and runs.
# Checked by the plain Linux build, as the page API documents are.
if(CMAKE_CROSSCOMPILING OR QUENORA_SANITIZE OR QUENORA_FUZZ OR NOT TARGET quenora_page_api)
  return()
endif()

set(QUENORA_PAGE_PACKAGE ${CMAKE_SOURCE_DIR}/packages/quenora-api)
set(QUENORA_PAGE_PACKAGE_OUT ${CMAKE_BINARY_DIR}/page-package)
add_test(NAME page_package_generate
         COMMAND quenora_page_api --write-package ${QUENORA_PAGE_PACKAGE_OUT})
set_tests_properties(page_package_generate PROPERTIES FIXTURES_SETUP page_package_generated)
foreach(file package.json src/generated/commands.js src/generated/commands.d.ts
             src/generated/rows.js)
  string(MAKE_C_IDENTIFIER ${file} name)
  add_test(NAME page_package_current_${name}
           COMMAND ${CMAKE_COMMAND} -DGENERATED=${QUENORA_PAGE_PACKAGE_OUT}/${file}
                   -DCOMMITTED=${QUENORA_PAGE_PACKAGE}/${file}
                   -P ${CMAKE_CURRENT_LIST_DIR}/check_current.cmake)
  set_tests_properties(page_package_current_${name} PROPERTIES FIXTURES_REQUIRED page_package_generated)
endforeach()
add_test(NAME page_package_generated_files
         COMMAND ${CMAKE_COMMAND} -DGENERATED=${QUENORA_PAGE_PACKAGE_OUT}
                 -DCOMMITTED=${QUENORA_PAGE_PACKAGE} -P ${CMAKE_CURRENT_LIST_DIR}/check_files.cmake)
set_tests_properties(page_package_generated_files PROPERTIES FIXTURES_REQUIRED page_package_generated)

find_program(QUENORA_NODE node)
find_program(QUENORA_TSC tsc)
find_program(QUENORA_NPM npm)
if(QUENORA_NODE)
  add_test(NAME page_package_node
           COMMAND ${QUENORA_NODE} --test ${QUENORA_PAGE_PACKAGE}/test/)
else()
  quenora_test_not_registered("node not found (Debian: nodejs): the page package is not tested")
endif()
if(QUENORA_NODE AND QUENORA_TSC)
  add_test(NAME page_package_types
           COMMAND ${QUENORA_NODE} ${QUENORA_PAGE_PACKAGE}/checks/typecheck.mjs ${QUENORA_TSC}
                   ${CMAKE_BINARY_DIR}/page-package-types)
  # Each wrong use on its own, so that one cannot hide behind another's error.
  add_test(NAME page_package_types_wrong_uses
           COMMAND ${QUENORA_NODE} ${CMAKE_SOURCE_DIR}/tests/page_api/typescript_negative.mjs
                   ${QUENORA_TSC} ${QUENORA_PAGE_PACKAGE}/checks/tsconfig.json
                   ${QUENORA_PAGE_PACKAGE}/checks/wrong.ts ${CMAKE_BINARY_DIR}/page-package-wrong-uses)
else()
  quenora_test_not_registered(
    "tsc or node not found (Debian: node-typescript, nodejs): the page package's declarations are not type-checked")
endif()
if(QUENORA_NODE AND QUENORA_NPM AND QUENORA_TSC)
  add_test(NAME page_package_pack
           COMMAND ${QUENORA_NODE} ${QUENORA_PAGE_PACKAGE}/checks/pack.mjs ${QUENORA_NPM}
                   ${QUENORA_TSC} ${CMAKE_BINARY_DIR}/page-package-pack)
else()
  quenora_test_not_registered(
    "npm, tsc or node not found (Debian: nodejs, node-typescript): the page package is not packed")
endif()
