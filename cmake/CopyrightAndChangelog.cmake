# SPDX-License-Identifier: MIT
# The copyright and the changelog in the documentation folder, as every installed program of
# a distribution has them: the Debian package's own files, so that `cmake --install` and the
# package say the same. The changelog is compressed without a time stamp, so it builds the
# same each time. A package build turns this off: debhelper installs both itself.
option(PELK_INSTALL_COPYRIGHT_AND_CHANGELOG "Install the copyright and the changelog into the documentation folder" ON)
if(NOT PELK_INSTALL_COPYRIGHT_AND_CHANGELOG)
    return()
endif()
# A release tarball carries no debian/ (a distribution's packaging travels beside it): its
# copyright is the licence itself, and there is no changelog to install.
if(NOT EXISTS ${PROJECT_SOURCE_DIR}/debian/changelog OR NOT EXISTS ${PROJECT_SOURCE_DIR}/debian/copyright)
    install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)
    return()
endif()
find_program(GZIP_EXECUTABLE gzip REQUIRED)
set(pelk_changelog ${PROJECT_SOURCE_DIR}/debian/changelog)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/changelog.gz
    COMMAND ${GZIP_EXECUTABLE} -9 -n -c ${pelk_changelog} > ${PROJECT_BINARY_DIR}/changelog.gz
    DEPENDS ${pelk_changelog}
    VERBATIM)
add_custom_target(package_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/changelog.gz)
install(FILES ${PROJECT_SOURCE_DIR}/debian/copyright ${PROJECT_BINARY_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
