# cmake -DCOMPILER=<c++> -DSOURCE=<src folder> -DWORK=<folder> -DCASE=<name>
#       -DEXPECT=<text the compiler must report, or empty to compile> -P enum_names_probe.cmake
#
# Compiles (syntax only) one enumeration and its name table, written as
# CASE says, and checks the table's count check: a table with one entry per
# enumerator compiles, any other fails with EnumTable's own message, so that
# a probe broken for another reason never passes as a check kept.
set(enum "enum class Colour { red, green, blue };")
set(names "\"red\", \"green\", \"blue\"")
if(CASE STREQUAL "one_too_few")
  set(names "\"red\", \"green\"")
elseif(CASE STREQUAL "one_too_many")
  set(names "\"red\", \"green\", \"blue\", \"cyan\"")
elseif(CASE STREQUAL "added_enumerator")
  set(enum "enum class Colour { red, green, blue, cyan };")
elseif(CASE STREQUAL "gap")
  set(enum "enum class Colour { red, green, blue = 3 };")
elseif(NOT CASE STREQUAL "matching")
  message(FATAL_ERROR "no probe case \"${CASE}\"")
endif()
file(MAKE_DIRECTORY ${WORK})
set(probe ${WORK}/${CASE}.cpp)
file(WRITE ${probe} "#include \"support/enum_names.hpp\"\n${enum}\n"
                    "constexpr quenora::EnumNames<Colour> kNames{${names}};\n"
                    "static_assert(kNames[Colour::green] == \"green\");\n")
execute_process(COMMAND ${COMPILER} -std=c++20 -I${SOURCE} -fsyntax-only ${probe}
                RESULT_VARIABLE failed ERROR_VARIABLE errors OUTPUT_QUIET)
if(EXPECT STREQUAL "")
  if(failed)
    message(FATAL_ERROR "the ${CASE} table must compile and does not:\n${errors}")
  endif()
else()
  if(NOT failed)
    message(FATAL_ERROR "the ${CASE} table must not compile, and it does")
  endif()
  string(FIND "${errors}" "${EXPECT}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the ${CASE} table failed without \"${EXPECT}\":\n${errors}")
  endif()
endif()
