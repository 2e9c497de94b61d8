# Builds resources/icons/32x32.rgba into the core library as the default
# window icon (app/embedded_icon.hpp).
#
# Included from the top-level CMakeLists.txt after quenora_app exists, it adds
# a generated source to that target. The same file, run as a script
#   cmake -DIN=<32x32.rgba> -DOUT=<embedded_icon.cpp> -P EmbedIcon.cmake
# writes that source.
if(CMAKE_SCRIPT_MODE_FILE)
  file(READ "${IN}" hex HEX)
  string(LENGTH "${hex}" hex_length)
  math(EXPR byte_count "${hex_length} / 2")
  # One line per 32 bytes keeps the generated file readable.
  set(bytes "")
  set(pos 0)
  while(pos LESS hex_length)
    string(SUBSTRING "${hex}" ${pos} 64 line)
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," line "${line}")
    string(APPEND bytes "    ${line}\n")
    math(EXPR pos "${pos} + 64")
  endwhile()
  set(body "// Generated from resources/icons/32x32.rgba at build time; do not edit.\n")
  string(APPEND body "#include \"app/embedded_icon.hpp\"\n\n")
  string(APPEND body "namespace quenora::app {\nnamespace {\n")
  string(APPEND body "constexpr std::uint8_t kPixels[${byte_count}] = {\n${bytes}};\n")
  string(APPEND body "static_assert(sizeof kPixels == kEmbeddedIconSize * kEmbeddedIconSize * 4,\n")
  string(APPEND body "              \"32x32.rgba must hold 32 x 32 RGBA pixels\");\n")
  string(APPEND body "}  // namespace\n\n")
  string(APPEND body "std::span<const std::uint8_t> embedded_icon_rgba() { return kPixels; }\n\n")
  string(APPEND body "}  // namespace quenora::app\n")
  file(WRITE "${OUT}.tmp" "${body}")
  file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
  file(REMOVE "${OUT}.tmp")
  return()
endif()

set(QUENORA_ICON_RGBA ${CMAKE_SOURCE_DIR}/resources/icons/32x32.rgba)
set(QUENORA_ICON_CPP ${CMAKE_BINARY_DIR}/generated/embedded_icon.cpp)
add_custom_command(
  OUTPUT ${QUENORA_ICON_CPP}
  COMMAND ${CMAKE_COMMAND} -DIN=${QUENORA_ICON_RGBA} -DOUT=${QUENORA_ICON_CPP}
          -P ${CMAKE_CURRENT_LIST_FILE}
  DEPENDS ${QUENORA_ICON_RGBA} ${CMAKE_CURRENT_LIST_FILE}
  COMMENT "Embedding the default window icon")
target_sources(quenora_app PRIVATE ${QUENORA_ICON_CPP})
