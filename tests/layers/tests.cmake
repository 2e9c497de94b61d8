# The layers and the hosts can see only what the build gives them: an include
# of the core from a platform host, of a platform from the core, or of one
# host from another does not compile. Each row preprocesses one include with
# exactly the include folders the library compiles with (its own and those
# of the libraries it links), as a file of that library would; the rule
# itself is the libraries' include folders (quenora_layer, quenora_platform
# in the top CMakeLists.txt), these are its probes. A hidden header must
# fail for being not found; the visible rows show that the probe works.
#
#   <library> <header> visible|hidden
set(QUENORA_INCLUDE_PROBES
  # The core sees the seam, never a platform.
  quenora_shell    host/host.hpp                            visible
  quenora_shell    platform/headless/headless_host.hpp      hidden
  quenora_bridge   platform/headless/headless_webview.hpp   hidden
  quenora_app      platform/posix/posix_thread.hpp          hidden
  quenora_acl      shell/shell.hpp                          hidden
  quenora_support  host/host.hpp                            hidden
  # A host sees its own folder, the seam and support; not the core, not
  # another host.
  quenora_headless platform/headless/headless_host.hpp      visible
  quenora_headless host/host.hpp                            visible
  quenora_headless support/text.hpp                         visible
  quenora_headless shell/shell.hpp                          hidden
  quenora_headless bridge/ipc_scheme.hpp                    hidden
  quenora_headless app/context.hpp                          hidden
  quenora_headless platform/gtk/gtk_host.hpp                hidden
  quenora_headless platform/chromium/chromium_host.hpp      hidden
  quenora_headless platform/win32/win32_host.hpp            hidden)
if(TARGET quenora_posix)
  list(APPEND QUENORA_INCLUDE_PROBES
    quenora_posix  platform/posix/single_instance.hpp       visible
    quenora_posix  platform/headless/headless_host.hpp      hidden
    quenora_posix  shell/shell.hpp                          hidden)
endif()
if(TARGET quenora_gtk)
  list(APPEND QUENORA_INCLUDE_PROBES
    quenora_gtk    platform/gtk/gtk_host.hpp                visible
    quenora_gtk    platform/posix/posix_thread.hpp          visible
    quenora_gtk    platform/chromium/chromium_host.hpp      hidden
    quenora_gtk    platform/headless/headless_host.hpp      hidden
    quenora_gtk    shell/shell.hpp                          hidden
    quenora_gtk    commands/window_commands.hpp             hidden)
endif()
if(TARGET quenora_chromium)
  list(APPEND QUENORA_INCLUDE_PROBES
    quenora_chromium platform/chromium/chromium_host.hpp    visible
    quenora_chromium platform/gtk/gtk_host.hpp              hidden
    quenora_chromium bridge/ipc_scheme.hpp                  hidden)
endif()
if(TARGET quenora_win32)
  list(APPEND QUENORA_INCLUDE_PROBES
    quenora_win32  platform/win32/win32_host.hpp            visible
    quenora_win32  platform/headless/headless_host.hpp      hidden
    quenora_win32  shell/shell.hpp                          hidden)
endif()

set(probe_work ${CMAKE_BINARY_DIR}/include-probes)
# The compiler's own folders stay out of the flags, as they stay out of a
# compile's: an -I of one would come before the compiler's search order.
set(implicit_dirs)
foreach(dir IN LISTS CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES)
  string(REGEX REPLACE "([][+.*()^$?|\\\\])" "\\\\\\1" dir "${dir}")
  list(APPEND implicit_dirs "${dir}")
endforeach()
list(JOIN implicit_dirs "|" implicit_dirs)
set(probe_rows ${QUENORA_INCLUDE_PROBES})
set(probed_libraries)
while(probe_rows)
  list(POP_FRONT probe_rows library header expect)
  # The library's include folders as its compile sees them, its link
  # closure's included; one flag a line.
  set(flags_file ${probe_work}/${library}.flags)
  if(NOT library IN_LIST probed_libraries)
    set(dirs "$<TARGET_PROPERTY:${library},INCLUDE_DIRECTORIES>")
    if(implicit_dirs)
      set(dirs "$<FILTER:${dirs},EXCLUDE,^(${implicit_dirs})$>")
    endif()
    file(GENERATE OUTPUT ${flags_file} CONTENT "$<$<BOOL:${dirs}>:-I$<JOIN:${dirs},\n-I>\n>")
    list(APPEND probed_libraries ${library})
  endif()
  string(MAKE_C_IDENTIFIER "${library}_${header}" name)
  add_test(NAME include_rule_${name}_${expect}
           COMMAND ${CMAKE_COMMAND} -DCOMPILER=${CMAKE_CXX_COMPILER} -DFLAGS=${flags_file}
                   -DHEADER=${header} -DEXPECT=${expect} -DSOURCE=${CMAKE_SOURCE_DIR}/src
                   -DWORK=${probe_work}/${name}
                   -P ${CMAKE_CURRENT_LIST_DIR}/include_probe.cmake)
endwhile()
