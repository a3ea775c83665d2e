# Installation and the Debian package. The editor lives in one folder of its
# own, <prefix>/lib/velk, with what it needs beside it: VelkSys.cfg (it reads
# it from its current folder at every start), the user guide "Описание"
# (opened from the program's folder) and sample tables. <prefix>/bin/velk is
# a small command that starts it there; velk-cli goes to <prefix>/bin.
#
#   cmake --install build --prefix /opt/velk     # or any prefix
#   cmake --build build --target package         # build/velk_<version>_<arch>.deb

set(VELK_INSTALL_DIR "lib/velk" CACHE STRING "Folder of the editor, its configuration and its guide, below the prefix")
set(VELK_INSTALL_BINDIR "bin" CACHE STRING "Folder of the velk and velk-cli commands, below the prefix")

install(TARGETS velk-cli RUNTIME DESTINATION ${VELK_INSTALL_BINDIR})

if(TARGET velk)
  install(TARGETS velk RUNTIME DESTINATION ${VELK_INSTALL_DIR})
  install(FILES ${CMAKE_SOURCE_DIR}/examples/VelkSys.cfg DESTINATION ${VELK_INSTALL_DIR})
  # The guide: its pages and pictures (not the scripts that make them).
  file(GLOB VELK_GUIDE_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/guide/*.htm ${CMAKE_SOURCE_DIR}/docs/guide/*.png)
  install(FILES ${VELK_GUIDE_FILES} DESTINATION "${VELK_INSTALL_DIR}/Описание")
  file(GLOB VELK_SAMPLE_TABLES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/examples/*.orv ${CMAKE_SOURCE_DIR}/examples/*.bdt)
  install(FILES ${VELK_SAMPLE_TABLES} DESTINATION ${VELK_INSTALL_DIR}/examples)

  # The velk command finds the editor's folder relative to its own.
  file(RELATIVE_PATH VELK_COMMAND_TO_DIR "/prefix/${VELK_INSTALL_BINDIR}" "/prefix/${VELK_INSTALL_DIR}")
  configure_file(${CMAKE_CURRENT_LIST_DIR}/velk-command.sh.in ${CMAKE_BINARY_DIR}/velk-command @ONLY)
  install(PROGRAMS ${CMAKE_BINARY_DIR}/velk-command DESTINATION ${VELK_INSTALL_BINDIR} RENAME velk)

  # The editor in the build folder gets the same neighbours, so that it
  # works when the desktop starts it there (its desktop entry runs it in its
  # own folder) and its guide command finds the guide.
  add_custom_target(velk_beside_program ALL
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/examples/VelkSys.cfg
            ${CMAKE_BINARY_DIR}/VelkSys.cfg
    COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_BINARY_DIR}/Описание"
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${VELK_GUIDE_FILES} "${CMAKE_BINARY_DIR}/Описание"
    COMMENT "VelkSys.cfg and the user guide beside the editor"
    VERBATIM)
  add_dependencies(velk velk_beside_program)
endif()

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "velk")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Editor of hierarchical tables and small databases")
set(CPACK_PACKAGE_DESCRIPTION
    "VELK edits tables whose leftmost columns are the levels of a tree and whose cells may hold sums and formulas, and small databases built from such tables. Tables (.orv) and bases (.bdt) are registered with the desktop at the first start.")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "VELK developers <velk@localhost>")
set(CPACK_DEBIAN_PACKAGE_SECTION "editors")
# The libraries the programs link (Qt 6, the C++ runtime) as dpkg-shlibdeps
# finds them, and the table font.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation")
# The desktop's helpers: the opener of the guide, the caches of file types
# and desktop entries, the user-dirs lookup of the desktop folder; Qt's own
# Russian texts for the standard buttons and the file dialogs.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, shared-mime-info, desktop-file-utils, xdg-user-dirs, qt6-translations-l10n")
include(CPack)
