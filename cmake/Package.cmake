# The Debian package: cmake --build build --target package writes fareboard_<version>_<arch>.deb.
# Its dependencies are the shared libraries the programs link (dpkg-shlibdeps) and the data the
# program reads at run time: fonts, the sound font, the speech data and the MeCab dictionary.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME fareboard)
set(CPACK_PACKAGE_VENDOR "The fareboard developers")
set(CPACK_PACKAGE_CONTACT "${FB_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${FB_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "simulator of the fare display board of a Japanese bus")
set(CPACK_PACKAGE_DESCRIPTION
  "fareboard is a desktop simulator of the fare display board of a Japanese
route bus. For every numbered boarding ticket the board shows the fare owed
at the coming stop, with the name of the next stop scrolling on a dot
display. A control panel sets the route and steps the board stop by stop,
with step sounds, chimes and spoken announcements.

The hy3 tool converts fare data to and from spreadsheets (CSV) and imports
routes from GTFS-JP feeds. Sample routes, sounds and ticket designs are
included; each user keeps settings of their own under ~/.config/fareboard.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# SDL2 and libsndfile (opened with the first sound) and libzip (with the first zip feed) are not linked, so
# dpkg-shlibdeps does not see them; libflite1 holds the English voices as libraries: named here so that
# they are there whether or not dpkg-shlibdeps finds the program linking them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "libsdl2-2.0-0 (>= 2.0.16), libsndfile1 (>= 1.0.20), libzip4 (>= 1.0), fonts-ipafont-gothic, fonts-ipafont-mincho, fonts-dseg, timgm6mb-soundfont, espeak-ng-data, mecab-ipadic-utf8, libflite1")
# Qt's own dialogs in Japanese; without them they show in English. Open JTalk with its dictionary
# and voice speaks Japanese naturally; without them espeak-ng speaks (the voice is in contrib). The
# board's Korean and Chinese stop names are drawn from NanumGothic and WenQuanYi Zen Hei; without
# them the board says so and draws what another font has.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
  "qt6-translations-l10n, open-jtalk, open-jtalk-mecab-naist-jdic, hts-voice-nitech-jp-atr503-m001, fonts-nanum, fonts-wqy-zenhei")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
include(CPack)
