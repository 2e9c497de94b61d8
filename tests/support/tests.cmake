# The event-name rule's table of alphanumeric code points is committed; this
# checks that it is still what the generator makes from the Unicode data
# files installed here (Debian: unicode-data), so every build, on every
# platform, uses the one Unicode version the table names.
set(QUENORA_UCD_DIR /usr/share/unicode CACHE PATH "Unicode Character Database files")
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND AND EXISTS ${QUENORA_UCD_DIR}/UnicodeData.txt
   AND EXISTS ${QUENORA_UCD_DIR}/DerivedCoreProperties.txt)
  set(generated ${CMAKE_BINARY_DIR}/generated/unicode_alnum_table.inc)
  add_test(NAME unicode_alnum_table_generate
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/gen_unicode_alnum.py
                   ${QUENORA_UCD_DIR} ${generated})
  set_tests_properties(unicode_alnum_table_generate PROPERTIES FIXTURES_SETUP unicode_table)
  add_test(NAME unicode_alnum_table_current
           COMMAND ${CMAKE_COMMAND} -E compare_files ${generated}
                   ${CMAKE_SOURCE_DIR}/src/support/unicode_alnum_table.inc)
  set_tests_properties(unicode_alnum_table_current PROPERTIES FIXTURES_REQUIRED unicode_table)
else()
  quenora_test_not_registered(
    "python3 or the Unicode data files in ${QUENORA_UCD_DIR} not found (Debian: unicode-data): the table check is not registered")
endif()

# An enumeration's name table compiles only with one name per enumerator.
foreach(row "matching|" "one_too_few|one entry per enumerator" "one_too_many|one entry per enumerator"
        "added_enumerator|one entry per enumerator" "gap|without gaps")
  string(REPLACE "|" ";" row "${row}")
  list(GET row 0 case)
  list(GET row 1 expect)
  add_test(NAME enum_names_${case}
           COMMAND ${CMAKE_COMMAND} -DCOMPILER=${CMAKE_CXX_COMPILER} -DSOURCE=${CMAKE_SOURCE_DIR}/src
                   -DCASE=${case} "-DEXPECT=${expect}" -DWORK=${CMAKE_BINARY_DIR}/enum-names-probes
                   -P ${CMAKE_CURRENT_LIST_DIR}/enum_names_probe.cmake)
endforeach()
