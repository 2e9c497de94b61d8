# The product programs hold none of the development build's code; the
# development shells the tests build beside them do (so the check can see it).
# Sanitizer and fuzz builds build the unit suite only, never the programs.
if(NOT QUENORA_DEVELOPMENT AND NOT QUENORA_SANITIZE AND NOT QUENORA_FUZZ)
  foreach(program quenora quenora-chromium)
    if(TARGET ${program})
      add_test(NAME product_${program}_has_no_development_code
               COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${program}> -DEXPECT=absent
                       -P ${CMAKE_CURRENT_LIST_DIR}/development_trace.cmake)
    endif()
  endforeach()
  foreach(program quenora-dev quenora-chromium-dev)
    if(TARGET ${program})
      add_test(NAME ${program}_has_development_code
               COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${program}> -DEXPECT=present
                       -P ${CMAKE_CURRENT_LIST_DIR}/development_trace.cmake)
    endif()
  endforeach()
endif()
