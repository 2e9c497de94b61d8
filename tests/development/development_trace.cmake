# Whether a built program carries the development build's code: the names of
# the variables only a development build reads (its own origin, the
# certificate it trusts) are in its file, and only there; so is, in the
# Chromium programs, the browser switch that trusts the certificate.
#
#   cmake -DPROGRAM=<file> -DEXPECT=absent|present -P development_trace.cmake
set(traces QUENORA_DEV_URL QUENORA_DEV_CERT)
get_filename_component(name "${PROGRAM}" NAME)
if(name MATCHES "chromium")
  list(APPEND traces "ignore-certificate-errors-spki-list")
endif()
foreach(trace IN LISTS traces)
  file(STRINGS "${PROGRAM}" hits REGEX "${trace}")
  if(EXPECT STREQUAL "absent" AND hits)
    message(FATAL_ERROR "${PROGRAM} holds development code (${trace}): ${hits}")
  elseif(EXPECT STREQUAL "present" AND NOT hits)
    message(FATAL_ERROR "${PROGRAM} holds no development code (${trace})")
  endif()
endforeach()
message(STATUS "${PROGRAM}: development code ${EXPECT}")
