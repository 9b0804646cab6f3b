# What a Linux install holds beyond the programs (manual pages, bash completion, AppStream
# metainfo, the copyright and changelog files), and the Debian package that CPack makes of it:
#   cpack --config BUILD/CPackConfig.cmake -D CPACK_OUTPUT_FILE_PREFIX=$PWD/dist
# (tools/release/make-packages runs it).
include(GNUInstallDirs)

set(PARVEX_APP_ID "org.example.parvex" CACHE STRING
    "AppStream component id (reverse DNS of the project's home)")
set(PARVEX_HOMEPAGE "https://parvex.example.org/" CACHE STRING "The project's home page")
set(PARVEX_SCREENSHOT_URL "${PARVEX_HOMEPAGE}parvex-window.png" CACHE STRING
    "Address of the screenshot named in the AppStream metainfo (docs/parvex-window.png)")
set(PARVEX_MAINTAINER "Parvex developers <parvex@example.org>" CACHE STRING
    "Maintainer named in the Debian package")
# The release date follows SOURCE_DATE_EPOCH when it is set, so that packages can be rebuilt
# byte for byte.
string(TIMESTAMP PARVEX_RELEASE_DATE "%Y-%m-%d" UTC)
string(TIMESTAMP PARVEX_RELEASE_TIME "%a, %d %b %Y %H:%M:%S +0000" UTC)

set(staging ${PROJECT_BINARY_DIR}/packaging)
configure_file(packaging/linux/parvex.metainfo.xml
               ${staging}/${PARVEX_APP_ID}.metainfo.xml @ONLY)
configure_file(packaging/linux/changelog.in ${staging}/changelog @ONLY)

# Manual pages and the changelog are installed compressed, without a time stamp in the gzip
# header (-n), as Debian wants them.
set(compressed)
foreach(page parvex parvex-cli parvex-sim)
    list(APPEND compressed ${staging}/${page}.1.gz)
    add_custom_command(OUTPUT ${staging}/${page}.1.gz
        COMMAND sh -c "gzip -9nc '${PROJECT_SOURCE_DIR}/docs/man/${page}.1' > '${staging}/${page}.1.gz'"
        DEPENDS ${PROJECT_SOURCE_DIR}/docs/man/${page}.1 VERBATIM)
endforeach()
add_custom_command(OUTPUT ${staging}/changelog.gz
    COMMAND sh -c "gzip -9nc '${staging}/changelog' > '${staging}/changelog.gz'"
    DEPENDS ${staging}/changelog VERBATIM)
list(APPEND compressed ${staging}/changelog.gz)
add_custom_target(parvex_package_files ALL DEPENDS ${compressed})

install(FILES ${staging}/parvex-cli.1.gz ${staging}/parvex-sim.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES packaging/linux/parvex-cli.bash-completion
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME parvex-cli)
install(FILES packaging/linux/copyright ${staging}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
if(PARVEX_WITH_QT)
    install(FILES ${staging}/parvex.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    install(FILES ${staging}/${PARVEX_APP_ID}.metainfo.xml
            DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME parvex)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Parvex developers")
set(CPACK_PACKAGE_CONTACT ${PARVEX_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "find Tessaron encoders on the local network")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${PARVEX_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${PARVEX_HOMEPAGE})
# The Qt 6, C++ and C runtime packages, found from the programs' own library needs.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
# The extended description: CPack puts the summary above it and indents its lines.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Parvex finds the networked encoder devices of the Tessaron family on the
local IPv4 network by UDP broadcast, lists every device that answers and
shows its network settings. It opens a device's web page, asks a device to
reset or to blink its LEDs, and can send the search to a custom broadcast
address for VPN and routed networks.

The package holds the window (parvex), the command line for scripts
(parvex-cli, with table, JSON or CSV output) and a device simulator for
tests and demonstrations (parvex-sim).")
include(CPack)
