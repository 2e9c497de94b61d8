# The page API documents. docs/page-api.md and docs/quenora.d.ts must be what
# quenora_page_api prints from the command tables and the catalogue; the
# example page type-checks against the declarations with tsc (Debian:
# node-typescript), and each of the deliberately wrong calls beside it fails
# on its own.
# Checked by the plain Linux build (the documents are the same for every
# build); the sanitizer and fuzz builds make only the unit suite, which runs
# the generator itself (tests/app/page_api_test.cpp).
if(CMAKE_CROSSCOMPILING OR QUENORA_SANITIZE OR QUENORA_FUZZ OR NOT TARGET quenora_page_api)
  return()
endif()

set(QUENORA_PAGE_API_OUT ${CMAKE_BINARY_DIR}/page-api)
file(MAKE_DIRECTORY ${QUENORA_PAGE_API_OUT})
add_test(NAME page_api_generate COMMAND quenora_page_api --write ${QUENORA_PAGE_API_OUT})
set_tests_properties(page_api_generate PROPERTIES FIXTURES_SETUP page_api_generated)
foreach(doc page-api.md quenora.d.ts)
  add_test(NAME page_api_current_${doc}
           COMMAND ${CMAKE_COMMAND} -DGENERATED=${QUENORA_PAGE_API_OUT}/${doc}
                   -DCOMMITTED=${CMAKE_SOURCE_DIR}/docs/${doc}
                   -P ${CMAKE_CURRENT_LIST_DIR}/check_current.cmake)
  set_tests_properties(page_api_current_${doc} PROPERTIES FIXTURES_REQUIRED page_api_generated)
endforeach()

find_program(QUENORA_TSC tsc)
find_program(QUENORA_NODE node)
if(QUENORA_TSC AND QUENORA_NODE)
  add_test(NAME page_api_typescript
           COMMAND ${QUENORA_TSC} --pretty false -p ${CMAKE_SOURCE_DIR}/examples/page-api/tsconfig.json)
  add_test(NAME page_api_typescript_wrong_calls
           COMMAND ${QUENORA_NODE} ${CMAKE_CURRENT_LIST_DIR}/typescript_negative.mjs ${QUENORA_TSC}
                   ${CMAKE_SOURCE_DIR}/examples/page-api/tsconfig.json
                   ${CMAKE_SOURCE_DIR}/examples/page-api/wrong-calls.ts
                   ${CMAKE_BINARY_DIR}/page-api-wrong-calls)
else()
  quenora_test_not_registered(
    "tsc or node not found (Debian: node-typescript, nodejs): the page declarations are not type-checked")
endif()
