# Whether a built program carries the development build's code: the names of
# the variables only a development build reads (its own origin, the
# certificate it trusts) are in its file, and only there; so is, in the
# Chromium programs, the browser switch that trusts the certificate, and in
# the Windows programs the interface id of WebView2's handler for a server
# certificate it could not verify (the bytes of the GUID as the program holds
# them: the handler exists only where the certificate's check was linked).
#
#   cmake -DPROGRAM=<file> -DEXPECT=absent|present -P development_trace.cmake
set(traces QUENORA_DEV_URL QUENORA_DEV_CERT)
get_filename_component(name "${PROGRAM}" NAME)
if(name MATCHES "chromium")
  list(APPEND traces "ignore-certificate-errors-spki-list")
endif()
if(name MATCHES "\\.exe$")
  # ICoreWebView2ServerCertificateErrorDetectedEventHandler,
  # 969B3A26-D85E-4795-8199-FEF57344DA22: Data1, Data2 and Data3 little-endian.
  # (A match across a byte boundary could only make the product check fail.)
  file(READ "${PROGRAM}" bytes HEX)
  string(FIND "${bytes}" "263a9b965ed895478199fef57344da22" at)
  if(EXPECT STREQUAL "absent" AND at GREATER_EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} holds development code (the server-certificate handler)")
  elseif(EXPECT STREQUAL "present" AND at LESS 0)
    message(FATAL_ERROR "${PROGRAM} holds no development code (the server-certificate handler)")
  endif()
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
