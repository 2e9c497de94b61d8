# Cross-builds quenora.exe for 64-bit Windows with mingw-w64 on Debian:
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
# The posix thread variant of the compilers is the one with std::thread and
# std::mutex. Tests run under Wine (wine64) when it is installed; the caller
# provides WINEPREFIX and a running wineserver (scripts/build-windows.sh does).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(QUENORA_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${QUENORA_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUENORA_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${QUENORA_MINGW_PREFIX}-windres)

# Libraries and headers come from the target's tree only; the build machine's
# /usr/include would shadow the Windows C library.
set(CMAKE_FIND_ROOT_PATH /usr/${QUENORA_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# CTest runs the test programs through Wine. Debian's wine64 package keeps its
# loader out of PATH unless the `wine` package is installed too.
find_program(QUENORA_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(QUENORA_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QUENORA_WINE})
endif()
