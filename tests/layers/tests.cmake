# The layers and the hosts can see only what the build gives them: an include
# of a platform from the core, of the core from a platform host, or of one
# host from another does not compile. Each probe preprocesses one include
# with exactly the include folders the library compiles with (its own and
# those of the libraries it links), as a file of that library would. The
# rule itself is the libraries' include folders (quenora_layer and
# quenora_platform in the top CMakeLists.txt); these are its probes, and a
# new host is probed as it is declared, with no row of its own here. A
# hidden header must fail for being not found; the visible probes show that
# a probe sees what its library may include.
#
# QUENORA_INCLUDE_PROBES rows: <library> <header> visible|hidden
set(QUENORA_INCLUDE_PROBES
  # The layers see the ones below them only.
  quenora_shell    host/host.hpp                            visible
  quenora_support  host/host.hpp                            hidden
  quenora_acl      shell/shell.hpp                          hidden
  quenora_shell    bridge/router.hpp                        hidden)

# Every platform folder, by one of its headers; the core sees none of them.
file(GLOB platform_folders LIST_DIRECTORIES true RELATIVE ${CMAKE_SOURCE_DIR}/src/platform
     ${CMAKE_SOURCE_DIR}/src/platform/*)
set(platform_names)
foreach(folder IN LISTS platform_folders)
  file(GLOB headers RELATIVE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/src/platform/${folder}/*.hpp)
  if(NOT headers)
    continue()
  endif()
  list(SORT headers)
  list(GET headers 0 platform_header_${folder})
  list(APPEND platform_names ${folder})
  foreach(layer IN LISTS QUENORA_LAYERS)
    list(APPEND QUENORA_INCLUDE_PROBES quenora_${layer} ${platform_header_${folder}} hidden)
  endforeach()
endforeach()
# Each platform library of this build sees its own folder, the seam and
# support; not the core above the seam, and no other platform's folder
# except a helper library it links (posix).
get_property(platform_libraries GLOBAL PROPERTY QUENORA_PLATFORM_NAMES)
foreach(name IN LISTS platform_libraries)
  get_target_property(links quenora_${name} LINK_LIBRARIES)
  list(APPEND QUENORA_INCLUDE_PROBES
    quenora_${name} ${platform_header_${name}} visible
    quenora_${name} host/host.hpp              visible
    quenora_${name} support/text.hpp           visible
    quenora_${name} shell/shell.hpp            hidden
    quenora_${name} bridge/router.hpp          hidden
    quenora_${name} app/startup.hpp            hidden)
  foreach(other IN LISTS platform_names)
    if(other STREQUAL name OR quenora_${other} IN_LIST links)
      continue()
    endif()
    list(APPEND QUENORA_INCLUDE_PROBES quenora_${name} ${platform_header_${other}} hidden)
  endforeach()
endforeach()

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
