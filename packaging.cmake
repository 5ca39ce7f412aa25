# A Debian package of the installed tree: cpack -G DEB in a build folder. Its dependencies are the
# shared libraries the programs link (found by dpkg-shlibdeps) and what they need at run time
# without linking it: a Japanese font for the interface and the desktop's file-type database.
set(CPACK_PACKAGE_NAME utamark)
set(CPACK_PACKAGE_VENDOR "Utamark developers")
set(CPACK_PACKAGE_CONTACT "Utamark developers <utamark@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "editor for time-tagged karaoke lyrics")
set(CPACK_PACKAGE_DESCRIPTION
  "Open a lyrics text and the song, play it, and press a key as each character is sung: the\n\
playback time becomes a time tag in front of that character. Saves .kra tagged text and SAMI\n\
captions. Japanese user interface.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY utamark)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic | fonts-noto-cjk, shared-mime-info")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "desktop-file-utils, hicolor-icon-theme")
set(CPACK_GENERATOR DEB)
include(CPack)
