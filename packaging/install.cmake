# What `cmake --install` puts where, and the Debian package CPack makes of it (the "package"
# presets, or scripts/package). Sections: the layout, the desktop files, the package.
include(GNUInstallDirs)

# The application's id: the name of its desktop entry, icon and metainfo file.
set(BRAKKALOR_APP_ID "org.brakkalor.Brakkalor")
# A reminder names the desktop entry, so that the desktop shows it with the game's name and icon.
target_compile_definitions(brk_backends PRIVATE BRAKKALOR_APP_ID="${BRAKKALOR_APP_ID}")
set(BRK_PACKAGING "${CMAKE_SOURCE_DIR}/packaging")

# ---- the layout ------------------------------------------------------------------------------

# Debian keeps games in games/ beside bin/ (the package preset sets that); elsewhere bin/.
set(BRAKKALOR_INSTALL_BINDIR "${CMAKE_INSTALL_BINDIR}"
    CACHE STRING "Where the game's program is installed, relative to the prefix")
# The installed game finds its data through this path, relative to the folder of its executable,
# so that the whole tree can move (another prefix, a staging folder) and still run.
set(BRK_INSTALLED_DATA "${CMAKE_INSTALL_DATADIR}/brakkalor/data")
file(RELATIVE_PATH BRK_DATA_FROM_BIN "/prefix/${BRAKKALOR_INSTALL_BINDIR}" "/prefix/${BRK_INSTALLED_DATA}")
# Only a binary inside this build folder falls back to the source tree's data: an installed one
# must never read files of the machine it was built on.
target_compile_definitions(brk_app PRIVATE BRAKKALOR_INSTALLED_DATA="${BRK_DATA_FROM_BIN}"
                                           BRAKKALOR_BUILD_TREE="${CMAKE_BINARY_DIR}")

install(TARGETS brakkalor RUNTIME DESTINATION "${BRAKKALOR_INSTALL_BINDIR}")
install(DIRECTORY "${CMAKE_SOURCE_DIR}/data/" DESTINATION "${BRK_INSTALLED_DATA}")

# ---- the desktop files -----------------------------------------------------------------------

install(FILES "${BRK_PACKAGING}/${BRAKKALOR_APP_ID}.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${BRK_PACKAGING}/${BRAKKALOR_APP_ID}.metainfo.xml" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
set(BRK_ICON_SIZES 16 22 24 32 48 64 128 256 512)
foreach(size IN LISTS BRK_ICON_SIZES)
  install(FILES "${BRK_PACKAGING}/icons/${size}.png"
          DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps"
          RENAME "${BRAKKALOR_APP_ID}.png")
endforeach()
install(FILES "${BRK_PACKAGING}/icons/scalable.svg"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps"
        RENAME "${BRAKKALOR_APP_ID}.svg")

# The release notes and the manual page name this release: a version raised in src/core/version.h
# must be described there too.
file(STRINGS "${BRK_PACKAGING}/changelog" BRK_CHANGELOG_TOP LIMIT_COUNT 1)
if(NOT BRK_CHANGELOG_TOP MATCHES "^brakkalor \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog must begin with the entry of release ${PROJECT_VERSION}")
endif()
file(STRINGS "${BRK_PACKAGING}/brakkalor.6" BRK_MANUAL_TOP LIMIT_COUNT 1)
if(NOT BRK_MANUAL_TOP MATCHES "\"brakkalor ${PROJECT_VERSION}\"")
  message(FATAL_ERROR "packaging/brakkalor.6 must name release ${PROJECT_VERSION} on its .TH line")
endif()
file(READ "${BRK_PACKAGING}/${BRAKKALOR_APP_ID}.metainfo.xml" BRK_METAINFO)
if(NOT BRK_METAINFO MATCHES "<release version=\"${PROJECT_VERSION}\"")
  message(FATAL_ERROR "packaging/${BRAKKALOR_APP_ID}.metainfo.xml lists no release ${PROJECT_VERSION}")
endif()

# Debian keeps a package's copyright, release notes and manual page compressed, without a
# time stamp (gzip -n) so that two builds give the same bytes.
set(BRK_DOC_BUILD "${CMAKE_BINARY_DIR}/packaging")
add_custom_command(
  OUTPUT "${BRK_DOC_BUILD}/changelog.gz" "${BRK_DOC_BUILD}/brakkalor.6.gz"
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${BRK_DOC_BUILD}"
  COMMAND gzip -9n -c "${BRK_PACKAGING}/changelog" > "${BRK_DOC_BUILD}/changelog.gz"
  COMMAND gzip -9n -c "${BRK_PACKAGING}/brakkalor.6" > "${BRK_DOC_BUILD}/brakkalor.6.gz"
  DEPENDS "${BRK_PACKAGING}/changelog" "${BRK_PACKAGING}/brakkalor.6"
  COMMENT "Compressing the release notes and the manual page"
  VERBATIM)
add_custom_target(brk_packaging_docs ALL DEPENDS "${BRK_DOC_BUILD}/changelog.gz" "${BRK_DOC_BUILD}/brakkalor.6.gz")
install(FILES "${BRK_PACKAGING}/copyright" "${BRK_DOC_BUILD}/changelog.gz" DESTINATION "${CMAKE_INSTALL_DOCDIR}")
install(FILES "${BRK_DOC_BUILD}/brakkalor.6.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man6")

# ---- the package -----------------------------------------------------------------------------

set(BRAKKALOR_PACKAGE_CONTACT "Brakkalor developers <brakkalor@example.org>"
    CACHE STRING "The maintainer named in the Debian package")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME brakkalor)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "${BRAKKALOR_PACKAGE_CONTACT}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The synopsis, then the long description (CPack indents its lines as the control file wants).
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "arcade driving game on an endless road
Brakkalor is an arcade driving game: the car drives itself along an endless
road and climbs through six gears, and the player steers it around
obstacles, collects coins and pickups, and spends the coins on a collection
of cars. Fourteen levels, eleven languages, keyboard, mouse and touch.")
# The libraries come from the binary (dpkg-shlibdeps). The rest is loaded at run time: the two
# fonts the labels are drawn with, and GL (through libepoxy) for the window and offscreen pictures.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, fonts-wqy-microhei, libgl1, libegl1")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri, libegl-mesa0")
include(CPack)
