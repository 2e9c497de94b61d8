# cmake -DGENERATED=<printed file> -DCOMMITTED=<file in packages/quenora-api/> -P check_current.cmake
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${GENERATED} ${COMMITTED}
                RESULT_VARIABLE differs)
if(differs)
  message(FATAL_ERROR "${COMMITTED} is not what quenora_page_api prints (${GENERATED}): run "
                      "`quenora_page_api --write-package packages/quenora-api` from the source "
                      "folder and commit the result")
endif()
