# Shared by the build and test scripts (sourced, not run): the generator and
# the compiler cache every build folder is configured with.
#
#   quenora_configure_args   the arguments every `cmake -S . -B ...` gets:
#                            Ninja when it is installed, ccache when it is.
#   quenora_test_build_args  what the test command's builds add: a warning
#                            fails the build, and so does a test the build
#                            cannot register (a tool or package missing).
#                            A user's own build gets neither, so a newer or
#                            older compiler's false positive never stops it.

quenora_configure_args=()
quenora_test_build_args=(-DCMAKE_COMPILE_WARNING_AS_ERROR=ON -DQUENORA_REQUIRE_TESTS=ON)
if command -v ninja >/dev/null; then quenora_configure_args+=(-G Ninja); fi
if command -v ccache >/dev/null; then
  quenora_configure_args+=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  # Paths relative to the checkout, so clones in other folders share objects;
  # objects compiled with the precompiled headers are kept too.
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
  export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-true}"
  export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
fi

# A build folder made with another generator cannot be configured again.
quenora_reset_if_other_generator() {
  local build="$1"
  [ -f "$build/CMakeCache.txt" ] || return 0
  local wanted="Ninja"
  command -v ninja >/dev/null || wanted="Unix Makefiles"
  if ! grep -q "^CMAKE_GENERATOR:INTERNAL=$wanted\$" "$build/CMakeCache.txt"; then
    rm -rf "$build"
  fi
}
