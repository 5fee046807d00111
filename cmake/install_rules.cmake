# What `make install` (cmake --install) puts where: the two programs, their desktop entries with
# the icon and the AppStream description (software centres read it), their
# man pages (compressed, as Debian wants them) and the user documentation. The Debian package
# build leaves the man pages and documents to debhelper (DITDAH_INSTALL_DOCS=OFF), which
# installs, compresses and names them the Debian way.
include(GNUInstallDirs)
option(DITDAH_INSTALL_DOCS "Install the man pages and the documents" ON)

install(TARGETS ditdah1 ditdah2 RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES desktop/ditdah1.desktop desktop/ditdah2.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES desktop/ditdah.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES desktop/org.ditdah.ditdah.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

if(NOT DITDAH_INSTALL_DOCS)
  return()
endif()

set(DITDAH_MAN_PAGES ditdah1.1 ditdah2.1)
find_program(GZIP_PROGRAM gzip)
set(installed_man_pages)
foreach(page ${DITDAH_MAN_PAGES})
  set(source ${PROJECT_SOURCE_DIR}/man/${page})
  if(GZIP_PROGRAM)
    # -n keeps the name and time stamp out, so the package is the same on every build.
    set(compressed ${PROJECT_BINARY_DIR}/man/${page}.gz)
    add_custom_command(OUTPUT ${compressed}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
      COMMAND ${GZIP_PROGRAM} -9 -n -c ${source} > ${compressed}
      DEPENDS ${source}
      COMMENT "Compressing man page ${page}")
    list(APPEND installed_man_pages ${compressed})
  else()
    list(APPEND installed_man_pages ${source})
  endif()
endforeach()
add_custom_target(man_pages ALL DEPENDS ${installed_man_pages})
install(FILES ${installed_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

install(FILES README.md CHANGELOG.md LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
