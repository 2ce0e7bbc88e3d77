# Debian package of vorn, made with CPack from a configured build:
#
#   cmake -S . -B build-deb -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_BUILD_TYPE=Release
#   cmake --build build-deb && (cd build-deb && cpack -G DEB)
#
# The catalog directory is compiled into the binary, so the package installs exactly
# where the build was configured to install: a package is only made from a build whose
# prefix is /usr and whose VORN_LOCALEDIR lies under it (the CPackProjectConfig.cmake
# written below refuses anything else when the generator runs).

set(CPACK_PACKAGE_NAME "vorn")
set(CPACK_PACKAGE_VENDOR "${VORN_RIGHTS_HOLDER}")
set(CPACK_PACKAGE_VERSION "${VORN_VERSION_STRING}")
# Also the Debian package's Maintainer field.
set(CPACK_PACKAGE_CONTACT "The vorn developers <vorn@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "output the last part of files, and follow them as they grow")
set(CPACK_PACKAGE_DESCRIPTION
    "vorn writes the last lines or bytes of files, or of standard input,
and with -f or -F keeps writing data as it is appended. Following by
name survives log rotation: a file that is renamed, removed and
re-created is opened again and written from its start. Counts may
carry multiplier suffixes, and the historical one-argument forms such
as -20 and +5 are accepted.")
set(CPACK_PACKAGE_HOMEPAGE_URL "${VORN_HOME_PAGE}")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_PACKAGING_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}")
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR "DEB")

set(CPACK_DEBIAN_PACKAGE_SECTION "utils")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# dpkg-shlibdeps (Debian: dpkg-dev) computes the exact library dependencies, and CPack
# needs file(1) to find the binaries to ask it about; without them the package names the
# C and C++ run-time libraries the binary is linked with.
find_program(VORN_DPKG_SHLIBDEPS dpkg-shlibdeps)
find_program(VORN_FILE file)
if(VORN_DPKG_SHLIBDEPS AND VORN_FILE)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1")
endif()

# Read by cpack for every generator: it refuses to make a Debian package whose binary
# would look for its message catalogs anywhere but where the package puts them.
set(CPACK_PROJECT_CONFIG_FILE "${CMAKE_BINARY_DIR}/CPackProjectConfig.cmake")
file(WRITE "${CPACK_PROJECT_CONFIG_FILE}" "\
if(CPACK_GENERATOR STREQUAL \"DEB\")
  if(NOT CPACK_PACKAGING_INSTALL_PREFIX STREQUAL \"/usr\")
    message(FATAL_ERROR \"The Debian package installs under /usr, but this build was \"
      \"configured with the prefix \${CPACK_PACKAGING_INSTALL_PREFIX}. Configure a build \"
      \"with -DCMAKE_INSTALL_PREFIX=/usr and run cpack there.\")
  endif()
  if(NOT \"${VORN_LOCALEDIR_VALUE}\" STREQUAL \"/usr/share/locale\")
    message(FATAL_ERROR \"The Debian package installs its catalogs in /usr/share/locale, \"
      \"but the binary of this build looks in ${VORN_LOCALEDIR_VALUE}. Configure with \"
      \"-DVORN_LOCALEDIR=/usr/share/locale, or leave it unset with the prefix /usr.\")
  endif()
endif()
")

include(CPack)
