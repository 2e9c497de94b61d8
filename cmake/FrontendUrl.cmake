# Refuses, at configure time, a hosted-application origin that the program could
# not parse: an absolute http or https URL with a host, an optional port and the
# path "/", nothing else.
function(quenora_check_frontend_url url)
  set(host "([A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?)(\\.[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?)*")
  set(ip6 "\\[[0-9A-Fa-f:.]+\\]")
  if(NOT url MATCHES "^https?://(${host}|${ip6})(:[0-9]+)?/$")
    message(FATAL_ERROR "QUENORA_FRONTEND_URL '${url}' is not an absolute http(s) URL with the path /")
  endif()
  if(url MATCHES ":([0-9]+)/$")
    if(CMAKE_MATCH_1 GREATER 65535)
      message(FATAL_ERROR "QUENORA_FRONTEND_URL '${url}' has a port above 65535")
    endif()
  endif()
endfunction()
