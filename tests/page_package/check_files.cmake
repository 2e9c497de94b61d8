# cmake -DGENERATED=<folder quenora_page_api wrote> -DCOMMITTED=<packages/quenora-api> -P check_files.cmake
# The generated folder of the package holds exactly the files the generator
# prints: none it no longer prints is left behind, none it prints is missing
# (each one is then compared by page_package_current_*).
file(GLOB_RECURSE generated RELATIVE ${GENERATED} ${GENERATED}/src/generated/*)
file(GLOB_RECURSE committed RELATIVE ${COMMITTED} ${COMMITTED}/src/generated/*)
list(SORT generated)
list(SORT committed)
if(NOT generated STREQUAL committed)
  message(FATAL_ERROR "${COMMITTED}/src/generated holds [${committed}], the generator prints "
                      "[${generated}]: run `quenora_page_api --write-package packages/quenora-api` "
                      "from the source folder, remove what it no longer prints and commit the result")
endif()
