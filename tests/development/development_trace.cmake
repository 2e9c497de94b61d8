# Whether a built program carries the development build's code: the name of
# the variable only a development build reads is in its file, and only there.
#
#   cmake -DPROGRAM=<file> -DEXPECT=absent|present -P development_trace.cmake
file(STRINGS "${PROGRAM}" hits REGEX "QUENORA_DEV_URL")
if(EXPECT STREQUAL "absent" AND hits)
  message(FATAL_ERROR "${PROGRAM} holds development code: ${hits}")
elseif(EXPECT STREQUAL "present" AND NOT hits)
  message(FATAL_ERROR "${PROGRAM} holds no development code")
endif()
message(STATUS "${PROGRAM}: development code ${EXPECT}")
