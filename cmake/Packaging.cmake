# `cmake --install` puts the programs in bin/ with their manual pages, vembra-cli's bash
# completion, and the desktop integration (vembra's own rule is in shell/, the desktop entry,
# icons, AppStream description and MIME type come from desktop/). `cpack -G DEB` builds two
# Debian packages of the same files: morvik-cli (component "cli": vembra-cli alone, without
# Qt and the font, for servers and scripts) and morvik (component "desktop": vembra and its
# desktop integration), which depends on morvik-cli.
include(GNUInstallDirs)
install(TARGETS vembra-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT cli)
install(FILES ${CMAKE_SOURCE_DIR}/cli/vembra-cli.bash-completion
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        RENAME vembra-cli COMPONENT cli)

# A Debian revision of our own, so that the package's changelog is changelog.Debian.
set(MORVIK_DEBIAN_REVISION 1)
set(MORVIK_DEBIAN_VERSION ${PROJECT_VERSION}-${MORVIK_DEBIAN_REVISION})

# Files that go into the packages compressed, as Debian wants them: gzip -9 without name and
# time, so that two builds of the same sources give the same bytes.
find_program(MORVIK_GZIP gzip REQUIRED)
set(MORVIK_PACKAGING_DIR ${CMAKE_BINARY_DIR}/packaging)
function(morvik_gzip source target)
    add_custom_command(
        OUTPUT ${target}
        COMMAND ${MORVIK_GZIP} -9 -n -c ${source} > ${target}
        DEPENDS ${source}
        VERBATIM)
endfunction()

# The manual pages carry the version; vembra(1) goes with the desktop program.
set(MORVIK_MAN_PAGES)
foreach(page vembra vembra-cli)
    configure_file(${CMAKE_SOURCE_DIR}/docs/man/${page}.1 ${MORVIK_PACKAGING_DIR}/${page}.1 @ONLY)
    morvik_gzip(${MORVIK_PACKAGING_DIR}/${page}.1 ${MORVIK_PACKAGING_DIR}/${page}.1.gz)
    list(APPEND MORVIK_MAN_PAGES ${MORVIK_PACKAGING_DIR}/${page}.1.gz)
endforeach()
configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog.Debian.in
               ${MORVIK_PACKAGING_DIR}/changelog.Debian @ONLY)
morvik_gzip(${MORVIK_PACKAGING_DIR}/changelog.Debian ${MORVIK_PACKAGING_DIR}/changelog.Debian.gz)
add_custom_target(morvik-packaging-files ALL
    DEPENDS ${MORVIK_MAN_PAGES} ${MORVIK_PACKAGING_DIR}/changelog.Debian.gz)

install(FILES ${MORVIK_PACKAGING_DIR}/vembra-cli.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT cli)
set(MORVIK_PACKAGES cli morvik-cli)
if(TARGET vembra)
    install(FILES ${MORVIK_PACKAGING_DIR}/vembra.1.gz
            DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT desktop)
    list(APPEND MORVIK_PACKAGES desktop morvik)
endif()
# Each package has its copyright and changelog in its own documentation directory.
set(MORVIK_COMPONENTS cli)
set(MORVIK_PACKAGE_NAMES morvik-cli)
if(TARGET vembra)
    list(APPEND MORVIK_COMPONENTS desktop)
    list(APPEND MORVIK_PACKAGE_NAMES morvik)
endif()
foreach(component package IN ZIP_LISTS MORVIK_COMPONENTS MORVIK_PACKAGE_NAMES)
    install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright
                  ${MORVIK_PACKAGING_DIR}/changelog.Debian.gz
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component})
endforeach()

set(CPACK_PACKAGE_NAME morvik)
set(CPACK_PACKAGE_VENDOR "Morvik")
# A placeholder address under .invalid (RFC 2606), which lintian accepts as a mail address.
set(CPACK_PACKAGE_CONTACT "Morvik developers <maintainers@morvik.invalid>")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${CPACK_PACKAGE_CONTACT})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${MORVIK_DEBIAN_REVISION})
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${MORVIK_COMPONENTS})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Directories in the package are 0755 whatever the builder's umask.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# The libraries the programs link against (Qt, liblhasa, ...) become the dependencies.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)

# Descriptions: a synopsis, then the long description in lines that fit 80 columns.
set(MORVIK_DESCRIPTION_COMMON
    "Morvik encrypts a file for a recipient's public key code, or for the\n"
    "owner's own later use, and restores files made for the owner's code under\n"
    "their original names, optionally packing them into LHA archives first.\n"
    "The transform is a keyed obfuscation, not modern cryptography.\n")
set(CPACK_DEBIAN_CLI_PACKAGE_NAME morvik-cli)
string(CONCAT CPACK_DEBIAN_CLI_DESCRIPTION
    "protect files with a key derived from a password (command line)\n"
    ${MORVIK_DESCRIPTION_COMMON}
    "This package holds vembra-cli, the command-line companion, on its own:\n"
    "it needs neither Qt nor a display, for servers and scripts.")
set(CPACK_DEBIAN_DESKTOP_PACKAGE_NAME morvik)
string(CONCAT CPACK_DEBIAN_DESKTOP_DESCRIPTION
    "protect files with a key derived from a password (desktop program)\n"
    ${MORVIK_DESCRIPTION_COMMON}
    "This package holds vembra, the desktop program, with its menu entry,\n"
    "icon and the file type of encrypted files.")
# The Japanese font and Qt's Japanese texts (the file dialog, the standard buttons) are used
# at run time without being linked; on a Wayland session without XWayland the program needs
# Qt's Wayland plugin.
set(CPACK_DEBIAN_DESKTOP_PACKAGE_DEPENDS
    "morvik-cli (= ${MORVIK_DEBIAN_VERSION}), fonts-ipafont-gothic, qt6-translations-l10n")
set(CPACK_DEBIAN_DESKTOP_PACKAGE_RECOMMENDS "qt6-wayland")
include(CPack)
