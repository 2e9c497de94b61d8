# The fuzz targets' entry functions, built without libFuzzer, replay the
# checked-in corpus as part of the unit suite. A fuzz build (QUENORA_FUZZ)
# compiles them once, for its fuzz programs (fuzz/CMakeLists.txt), and the
# unit suite links those same objects.
if(QUENORA_FUZZ)
  target_link_libraries(quenora_tests PRIVATE quenora_fuzz_entries)
else()
  file(GLOB QUENORA_FUZZ_ENTRY_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/fuzz/*_fuzz.cpp)
  target_sources(quenora_tests PRIVATE ${QUENORA_FUZZ_ENTRY_SOURCES}
                                       ${CMAKE_SOURCE_DIR}/fuzz/fuzz_support.cpp)
  target_include_directories(quenora_tests PRIVATE ${CMAKE_SOURCE_DIR}/fuzz)
endif()
target_compile_definitions(quenora_tests PRIVATE QUENORA_FUZZ_CORPUS="${CMAKE_SOURCE_DIR}/fuzz/corpus")
