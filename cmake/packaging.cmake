# The Debian package: `cpack -G DEB` in the release build makes rodozez_VERSION_ARCH.deb with the
# two programs, the desktop entry, the icons, the AppStream metainfo and the manual page.
set(CPACK_PACKAGE_NAME rodozez)
set(CPACK_PACKAGE_VENDOR "Rodozez")
set(CPACK_PACKAGE_CONTACT "Rodozez developers <rodozez@example.invalid>")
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
set(CPACK_GENERATOR DEB)
include(CPack)
