# The GTK program's installed layout, as the Debian package has it
# (scripts/build-deb.sh runs `cmake --install` with the prefix /usr):
#
#   bin/quenora                                   the program
#   lib/<triplet>/quenora/quenora-webext.so       its web-process extension
#   share/applications/quenora.desktop            the menu entry
#   share/icons/hicolor/<n>x<n>/apps/quenora.png  the icons
#
# The program looks for its extension in webext/ beside itself (a build
# folder), then at QUENORA_WEBEXT_INSTALL_DIR relative to its own folder, so
# an installed tree works under any prefix. Included from the top-level
# CMakeLists.txt after the GTK program's targets exist.
if(CMAKE_LIBRARY_ARCHITECTURE)
  set(QUENORA_WEBEXT_INSTALL_LIBDIR lib/${CMAKE_LIBRARY_ARCHITECTURE}/quenora)
else()
  set(QUENORA_WEBEXT_INSTALL_LIBDIR lib/quenora)
endif()
target_compile_definitions(quenora_gtk PRIVATE
  QUENORA_WEBEXT_INSTALL_DIR="../${QUENORA_WEBEXT_INSTALL_LIBDIR}")

install(TARGETS quenora RUNTIME DESTINATION bin)
if(TARGET quenora-webext)
  install(TARGETS quenora-webext LIBRARY DESTINATION ${QUENORA_WEBEXT_INSTALL_LIBDIR}
          PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endif()
install(FILES ${CMAKE_CURRENT_LIST_DIR}/quenora.desktop DESTINATION share/applications)
foreach(size 16 24 32 48 64 128 256)
  install(FILES ${CMAKE_SOURCE_DIR}/resources/icons/${size}x${size}.png
          DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME quenora.png)
endforeach()
