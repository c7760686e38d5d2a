# Installing on Linux as players install it: the programs in bin, the desktop entry, the icon
# and the AppStream metainfo; scripts/package makes a .deb of it with CPack. (The archiver is
# carried inside both programs and needs no file of its own.)
include(GNUInstallDirs)

install(TARGETS gobshelf-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(GOBSHELF_BUILD_UI)
  install(TARGETS gobshelf RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/linux/gobshelf.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${PROJECT_SOURCE_DIR}/src/ui/icons/gobshelf.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/linux/io.github.gobshelf.Gobshelf.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME gobshelf)
set(CPACK_PACKAGE_VENDOR "Gobshelf")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "Files, installs and starts level packages for Jedi Knight and Mysteries of the Sith")
set(CPACK_PACKAGE_DESCRIPTION
  "Drop downloaded level packages (.gob and .goo files) into your levels folder: Gobshelf files\n\
each one away into an archive, keeps a catalogue of them, installs and uninstalls them in the\n\
games' Episode folders, shows what is inside an installed episode and starts the games with a\n\
package, a mod or a single level. gobshelf is the desktop program, gobshelf-cli the same from\n\
the command line.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Gobshelf developers")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The libraries' packages found by dpkg-shlibdeps from what the programs link (Qt and the C++
# runtime), and those of the archiver they carry inside, which it cannot see (libarchive,
# zlib); wine is only suggested (for starting the Windows games).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libarchive13 (>= 3.6), zlib1g")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "wine, unar")
set(CPACK_STRIP_FILES ON)
include(CPack)
