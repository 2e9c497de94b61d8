# cmake -DCOMPILER=<c++> -DFLAGS=<file of -I/-isystem flags> -DHEADER=<include>
#       -DEXPECT=visible|hidden -DSOURCE=<src folder> -DWORK=<folder> -P include_probe.cmake
#
# Preprocesses a file holding one `#include "<HEADER>"` with exactly the
# include folders a library compiles with. visible: it must succeed. hidden:
# it must fail, and fail because that header is not found, so that a probe
# broken for another reason never passes as a rule kept. The header must
# exist under SOURCE: a row naming a file that is gone would pass unseen.
if(NOT EXISTS ${SOURCE}/${HEADER})
  message(FATAL_ERROR "no ${SOURCE}/${HEADER}: the probe names a header that does not exist")
endif()
file(MAKE_DIRECTORY ${WORK})
string(MAKE_C_IDENTIFIER "${HEADER}" name)
set(probe ${WORK}/${name}.cpp)
file(WRITE ${probe} "#include \"${HEADER}\"\n")
file(STRINGS ${FLAGS} flags)
execute_process(COMMAND ${COMPILER} -std=c++20 ${flags} -E ${probe} -o ${WORK}/${name}.i
                RESULT_VARIABLE failed ERROR_VARIABLE errors OUTPUT_QUIET)
if(EXPECT STREQUAL "visible")
  if(failed)
    message(FATAL_ERROR "\"${HEADER}\" must be visible here and is not:\n${errors}")
  endif()
elseif(EXPECT STREQUAL "hidden")
  if(NOT failed)
    message(FATAL_ERROR "\"${HEADER}\" must not be visible here, and it is: the include compiled")
  endif()
  # The header itself not found (GCC's and clang's words), not one it includes.
  string(FIND "${errors}" "${HEADER}: No such file" gcc_missing)
  string(FIND "${errors}" "'${HEADER}' file not found" clang_missing)
  if(gcc_missing EQUAL -1 AND clang_missing EQUAL -1)
    message(FATAL_ERROR "\"${HEADER}\" failed for another reason than not being found:\n${errors}")
  endif()
else()
  message(FATAL_ERROR "EXPECT is visible or hidden, not \"${EXPECT}\"")
endif()
