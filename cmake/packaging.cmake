# `cmake --install` puts the program into bin/ under the prefix; `cpack` builds
# a Debian package and a .tar.gz of the installed tree, both named with the
# client version. Only the program is installed: the simulator and the tests
# stay in the build tree.
include(GNUInstallDirs)
# `cmake --install` and `cpack` take the program as built and build nothing
# themselves (by default they would build every target: tests, simulator), so
# build it first: cmake --build build --target vorlasdk.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)
if(WIN32)
  # vorlasdk.zip, as the download server hands it out for "win": the program at
  # the top and the licence texts of the libraries linked into it.
  install(TARGETS vorlasdk RUNTIME DESTINATION .)
  if(VORLA_WINDOWS_CROSS)
    install(DIRECTORY ${VORLA_WINDOWS_DEPS}/share/licenses/ DESTINATION licenses)
  endif()
else()
  install(TARGETS vorlasdk RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

set(CPACK_PACKAGE_NAME vorlasdk)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Vorla")
set(CPACK_PACKAGE_CONTACT "Vorla platform team <platform@vorla.test>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Console client of the Vorla platform: promotes, regenerations, developer containers")
set(CPACK_STRIP_FILES ON)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME vorlasdk)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
else()
  set(CPACK_GENERATOR DEB TGZ)
  set(CPACK_PACKAGE_FILE_NAME "vorlasdk-${PROJECT_VERSION}-${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}")
endif()
# The Debian package names itself vorlasdk_25050902_<arch>.deb and takes its
# runtime dependencies from the shared libraries the program loads.
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded on first use (dlopen), so the scan above does not see it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsecret-1-0")
include(CPack)
