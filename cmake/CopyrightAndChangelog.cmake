# SPDX-License-Identifier: MIT
# What every Debian package carries in its documentation folder: the copyright and the
# changelog (compressed, without a time stamp, so the package builds the same each time).
find_program(GZIP_EXECUTABLE gzip REQUIRED)
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in ${PROJECT_BINARY_DIR}/packaging/changelog @ONLY)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/packaging/changelog.gz
    COMMAND ${GZIP_EXECUTABLE} -9 -n -f -k ${PROJECT_BINARY_DIR}/packaging/changelog
    DEPENDS ${PROJECT_BINARY_DIR}/packaging/changelog
    VERBATIM)
add_custom_target(package_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${PROJECT_BINARY_DIR}/packaging/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The Debian package: `cpack -G DEB` in a build folder configured with -DPELK_BUILD_BATCH=ON.
# It holds what `cmake --install` installs under /usr: both programs, the desktop entry, the
# icon, the AppStream metainfo, the man pages, the copyright and the changelog.
if(NOT (PELK_BUILD_GUI AND PELK_BUILD_BATCH))
    message(STATUS "No Debian package: it holds both programs; configure with -DPELK_BUILD_BATCH=ON for cpack")
    return()
endif()
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pelk)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "PELK calculator developers")
set(CPACK_PACKAGE_CONTACT "PELK calculator developers <pelk@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "calculator of scaled scores and premorbid estimates for the PELK")
set(CPACK_PACKAGE_DESCRIPTION
    "A desktop calculator for clinicians and researchers who have given a person
the PELK. From a raw PELK score (0 to 50) it derives the scaled score, the
estimated true score and its 95% confidence interval; with the NART option it
also estimates the premorbid PELK raw score from the NART error score and gives
the discrepancy with its one-tailed probability. Reports can be saved and
printed. The command-line program pelk-batch scores a whole sample from a CSV
file with the same routines.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Library dependencies come from dpkg-shlibdeps; Qt's platform plugins are loaded at run
# time, so no library names them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
# "Courier New" of reports and printouts resolves to Liberation Mono.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation2")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
