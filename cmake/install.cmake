# The one installer: make install, make suite and the Debian package all go
# through these rules (cmake --install).
#
# The programs and their data live in lib/corvane3/corv310, written literally:
# that folder is drive S: of every user, not a library folder, and on Debian
# CMAKE_INSTALL_LIBDIR would put the multiarch triplet into it. The folder
# holds no cv3.cfg: the programs know an installed suite by that, and each
# user's lives on their own drive C:. Its rules are the component corv310,
# which make suite lays out as a suite folder of its own.
include(GNUInstallDirs)
set(CV3_SUITE_DIR lib/corvane3/corv310)

install(TARGETS ${CV3_PROGRAMS} RUNTIME DESTINATION ${CV3_SUITE_DIR} COMPONENT corv310)
file(GLOB cv3_city_pages CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/worldclock/help/*.txt)
install(FILES ${cv3_city_pages} DESTINATION ${CV3_SUITE_DIR}/help COMPONENT corv310)
file(GLOB cv3_machines CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/sysinfo/machines/*)
install(FILES ${cv3_machines} DESTINATION ${CV3_SUITE_DIR}/machines COMPONENT corv310)

# The commands are relative links, so the tree works wherever DESTDIR puts it,
# and a program run through one still finds its folder (/proc/self/exe).
file(RELATIVE_PATH cv3_to_suite /${CMAKE_INSTALL_BINDIR} /${CV3_SUITE_DIR})
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/commands)
foreach(p ${CV3_PROGRAMS})
  file(CREATE_LINK ${cv3_to_suite}/${p} ${CMAKE_BINARY_DIR}/commands/${p} SYMBOLIC)
  install(FILES ${CMAKE_BINARY_DIR}/commands/${p} DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${CMAKE_SOURCE_DIR}/man/${p}.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/man/corvane3.7 DESTINATION ${CMAKE_INSTALL_MANDIR}/man7)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/LICENSE
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${CMAKE_SOURCE_DIR}/corvane3.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

get_filename_component(cv3_install_folder ${CV3_SUITE_DIR} DIRECTORY)
# CMake's own uninstall pattern: take away what the last install of this build
# folder wrote, as its install_manifest.txt lists it.
configure_file(${CMAKE_SOURCE_DIR}/cmake/uninstall.cmake.in ${CMAKE_BINARY_DIR}/cmake_uninstall.cmake
               @ONLY)
add_custom_target(uninstall COMMAND ${CMAKE_COMMAND} -P ${CMAKE_BINARY_DIR}/cmake_uninstall.cmake)
