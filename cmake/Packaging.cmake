# `cmake --install` puts the programs in bin/ (vembra's own rule is in shell/, the desktop entry
# and icons come from desktop/); `cpack -G DEB` builds a Debian package of the same files with
# the libraries they need.
include(GNUInstallDirs)
install(TARGETS vembra-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

set(CPACK_PACKAGE_NAME morvik)
set(CPACK_PACKAGE_VENDOR "Morvik")
set(CPACK_PACKAGE_CONTACT "Morvik maintainers <morvik@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "protects files with a key derived from a password")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Morvik encrypts a file for a recipient's public key code, or for the owner's own later\n"
    "use, and restores files made for the owner's code under their original names, optionally\n"
    "packing them into LHA archives first. vembra is the desktop program, vembra-cli the\n"
    "command-line companion. The transform is a keyed obfuscation, not modern cryptography.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# The libraries the programs link against (Qt, liblhasa, ...) become the dependencies; the
# Japanese font and Qt's Japanese texts are used at run time without being linked.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
set(CPACK_STRIP_FILES ON)
include(CPack)
