# Installation layout and the Debian package (`make package`, or `cpack -G DEB` in a build).
include(GNUInstallDirs)

install(TARGETS tessivane tessivane-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/linux/tessivane.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/resources/tessivane.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/linux/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tessivane)

set(CPACK_PACKAGE_NAME tessivane)
set(CPACK_PACKAGE_VENDOR "Tessivane")
set(CPACK_PACKAGE_CONTACT "Tessivane developers <dev@tessivane.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Listing workstation: photograph, weigh, describe and publish products")
set(CPACK_PACKAGE_DESCRIPTION
    "Tessivane photographs a product with a webcam, reads its weight from a JK01 serial scale, \
keeps it in a local SQLite catalogue and publishes it to a MARVU marketplace, a Shopify shop or \
a WooCommerce site. It also exports ZIP archives, prints shelf labels as PDF and updates \
itself. The package holds the window (tessivane) and the command-line companion \
(tessivane-cli).")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${TESSIVANE_VENDOR_SITE_URL}")
# The shared libraries are found by dpkg-shlibdeps; what the program starts or loads by name
# is listed here: ffmpeg crops videos, GStreamer's plugins carry the cameras and recordings.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "ffmpeg, libqt6multimedia6")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, gstreamer1.0-plugins-bad, \
gstreamer1.0-plugins-ugly, gstreamer1.0-libav, gnome-keyring")
set(CPACK_GENERATOR DEB)
include(CPack)
