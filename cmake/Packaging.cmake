# Install rules and the Debian package (cpack -G DEB).
#
# The program looks for welcome.htm and demo/ beside its own executable, so on Linux all three
# live together in lib/flanoir/ and bin/flanoir links to the executable. Elsewhere they are
# installed together in bin/.

if(NOT (UNIX AND NOT APPLE))
    install(TARGETS Flanoir RUNTIME DESTINATION bin)
    install(FILES ${FLANOIR_WELCOME_PAGE} DESTINATION bin)
    install(DIRECTORY resources/demo DESTINATION bin)
    return()
endif()

set(FLANOIR_PACKAGE_NAME flanoir)
set(FLANOIR_PROGRAM_DIR lib/${FLANOIR_PACKAGE_NAME})
set(FLANOIR_DOC_DIR share/doc/${FLANOIR_PACKAGE_NAME})
set(FLANOIR_DEBIAN_SOURCE_DIR ${CMAKE_CURRENT_SOURCE_DIR}/resources/debian)
set(FLANOIR_DEBIAN_BINARY_DIR ${CMAKE_CURRENT_BINARY_DIR}/debian)

install(TARGETS Flanoir RUNTIME DESTINATION ${FLANOIR_PROGRAM_DIR})
# A stripped install (cpack, cmake --install --strip) also drops the compilers' version notes,
# as Debian's own packages do.
install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
        execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
            \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${FLANOIR_PROGRAM_DIR}/Flanoir\"
            COMMAND_ERROR_IS_FATAL ANY)
    endif()")
install(FILES ${FLANOIR_WELCOME_PAGE} DESTINATION ${FLANOIR_PROGRAM_DIR})
install(DIRECTORY resources/demo DESTINATION ${FLANOIR_PROGRAM_DIR})
# The installed copy's settings go to each user's folder, root's included: nothing is ever written
# beside the executable, so removing the package leaves nothing behind.
install(FILES ${FLANOIR_DEBIAN_SOURCE_DIR}/packaged DESTINATION ${FLANOIR_PROGRAM_DIR})

# Relative, so the link holds under any install prefix and inside the package.
file(MAKE_DIRECTORY ${FLANOIR_DEBIAN_BINARY_DIR})
file(CREATE_LINK ../${FLANOIR_PROGRAM_DIR}/Flanoir ${FLANOIR_DEBIAN_BINARY_DIR}/flanoir SYMBOLIC)
install(FILES ${FLANOIR_DEBIAN_BINARY_DIR}/flanoir DESTINATION bin)

install(FILES resources/flanoir.desktop DESTINATION share/applications)
# The unit waits for the program's readiness message, which only a build with libsystemd sends
# (desktop/CMakeLists.txt).
if(TARGET PkgConfig::LIBSYSTEMD)
    install(FILES ${FLANOIR_DEBIAN_SOURCE_DIR}/flanoir.service DESTINATION lib/systemd/user)
endif()
install(FILES resources/icons/flanoir.svg DESTINATION share/icons/hicolor/scalable/apps)

# Debian compresses manual pages and changelogs with gzip -9n: no name or time stamp inside, so
# the package is the same from one build to the next.
function(flanoir_compress source compressed)
    string(REGEX REPLACE "\\.gz$" "" uncompressed ${compressed})
    add_custom_command(OUTPUT ${compressed}
        COMMAND ${CMAKE_COMMAND} -E copy ${source} ${uncompressed}
        COMMAND gzip -9nf ${uncompressed}
        DEPENDS ${source}
        VERBATIM)
endfunction()
set(FLANOIR_MAN_PAGE ${FLANOIR_DEBIAN_BINARY_DIR}/flanoir.1.gz)
set(FLANOIR_CHANGELOG ${FLANOIR_DEBIAN_BINARY_DIR}/changelog.Debian.gz)
# The manual page carries the version.
configure_file(${FLANOIR_DEBIAN_SOURCE_DIR}/flanoir.1 ${FLANOIR_DEBIAN_BINARY_DIR}/man/flanoir.1
    @ONLY)
flanoir_compress(${FLANOIR_DEBIAN_BINARY_DIR}/man/flanoir.1 ${FLANOIR_MAN_PAGE})
flanoir_compress(${FLANOIR_DEBIAN_SOURCE_DIR}/changelog ${FLANOIR_CHANGELOG})
add_custom_target(flanoir_debian_files ALL DEPENDS ${FLANOIR_MAN_PAGE} ${FLANOIR_CHANGELOG})

install(FILES ${FLANOIR_MAN_PAGE} DESTINATION share/man/man1)
install(FILES ${FLANOIR_DEBIAN_SOURCE_DIR}/copyright ${FLANOIR_CHANGELOG}
    DESTINATION ${FLANOIR_DOC_DIR})
# A fleet's Prometheus: the scrape job for its kiosks and the alerts on their figures.
install(FILES resources/prometheus/flanoir-scrape.yml resources/prometheus/flanoir-rules.yml
    DESTINATION ${FLANOIR_DOC_DIR}/examples/prometheus)
install(FILES ${FLANOIR_DEBIAN_SOURCE_DIR}/lintian-overrides
    DESTINATION share/lintian/overrides RENAME ${FLANOIR_PACKAGE_NAME})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${FLANOIR_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Ternisk)
set(CPACK_PACKAGE_CONTACT "Ternisk <contact@ternisk.fr>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "http://www.ternisk.fr/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The fonts the program's classic look asks for, and those its pages ask for; Qt's Wayland
# platform, so that a Wayland session shows the program natively and its compositor can hold the
# screen.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "fonts-liberation2 | fonts-liberation, fonts-dejavu-core, qt6-wayland")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# A cross-build (cmake/toolchain-aarch64-linux-gnu.cmake) is packed for the architecture it was
# built for, not this machine's, and dpkg-shlibdeps looks up the libraries of that architecture:
# it reads DEB_HOST_ARCH, which cpack sets from the project's file for whoever runs it.
if(CMAKE_CROSSCOMPILING)
    execute_process(
        COMMAND dpkg-architecture --host-type ${CMAKE_LIBRARY_ARCHITECTURE} -qDEB_HOST_ARCH
        OUTPUT_VARIABLE CPACK_DEBIAN_PACKAGE_ARCHITECTURE OUTPUT_STRIP_TRAILING_WHITESPACE
        COMMAND_ERROR_IS_FATAL ANY)
    set(CPACK_PROJECT_CONFIG_FILE ${FLANOIR_DEBIAN_BINARY_DIR}/cross-architecture.cmake)
    file(CONFIGURE OUTPUT ${CPACK_PROJECT_CONFIG_FILE}
        CONTENT "set(ENV{DEB_HOST_ARCH} @CPACK_DEBIAN_PACKAGE_ARCHITECTURE@)\n" @ONLY)
endif()
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "walks a web site by itself, for showrooms and kiosks
Flanoir shows the pages of a web site in an embedded browser and, a chosen
number of seconds after each page has loaded, follows a random link of that
page that stays inside the site; when there is none, it goes back to the
site's base address. It runs unattended, in a window or full screen: shop
windows, trade fairs, kiosks, site demonstrations, random browsing tests.

Its interface is in French. A small demo site is included, so the walk can
be tried offline.")
include(CPack)
