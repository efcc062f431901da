# The Debian package: `cpack -G DEB` in the release build makes rodozez_VERSION-1_ARCH.deb with the
# two programs, the desktop entry, the icons, the AppStream metainfo, the manual pages, and the
# copyright file and changelog Debian asks of every package. RODOZEZ_MAINTAINER (see the top
# CMakeLists.txt) names its maintainer.
include(GNUInstallDirs)
set(RODOZEZ_DEBIAN_RELEASE 1)
set(CPACK_PACKAGE_NAME rodozez)
set(CPACK_PACKAGE_VENDOR "Rodozez")
set(CPACK_PACKAGE_CONTACT "${RODOZEZ_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_RELEASE ${RODOZEZ_DEBIAN_RELEASE})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "total the network traffic of MRTG log files")
# The summary above is the synopsis; CPack indents these lines as the extended description.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Rodozez reads an MRTG log file once and totals the traffic between a start
and an end date, listing each counted entry and giving the totals in bytes,
KB, MB and GB in the user's regional formats. The package holds the desktop
program rodozez and the command rodozez-sum, which writes the same report
to standard output.")
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# The dependencies are read off the binaries (dpkg-shlibdeps), so they follow what is linked.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The collector's settings in /etc are the administrator's: dpkg keeps their changes on upgrade.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/conffiles)
set(CPACK_GENERATOR DEB)

# The licence in Debian's machine-readable form, and the changelog of the package's versions,
# compressed without a time stamp so that the same sources give the same package.
set(debian_doc ${CMAKE_INSTALL_DATADIR}/doc/rodozez)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright DESTINATION ${debian_doc})
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in
               ${PROJECT_BINARY_DIR}/packaging/changelog.Debian @ONLY)
set(debian_changelog ${PROJECT_BINARY_DIR}/packaging/changelog.Debian.gz)
add_custom_command(OUTPUT ${debian_changelog}
    COMMAND gzip -9n -c ${PROJECT_BINARY_DIR}/packaging/changelog.Debian > ${debian_changelog}
    DEPENDS ${PROJECT_BINARY_DIR}/packaging/changelog.Debian
    COMMENT "Compressing the Debian changelog")
add_custom_target(rodozez-debian-changelog ALL DEPENDS ${debian_changelog})
install(FILES ${debian_changelog} DESTINATION ${debian_doc})
include(CPack)
