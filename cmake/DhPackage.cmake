# `cpack` builds the Debian package datehunt_<version>_amd64.deb from the install rules, with its
# dependencies computed by dpkg-shlibdeps.
set(CPACK_PACKAGE_NAME datehunt)
set(CPACK_PACKAGE_VENDOR "The DATEHUNT developers")
set(CPACK_PACKAGE_CONTACT "${DH_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "find the source lines a planned change touches")
# Debian's long description: lines shorter than 80 characters, " ." between paragraphs.
set(CPACK_PACKAGE_DESCRIPTION
    "DATEHUNT finds the lines of program source, chiefly fixed-format COBOL,
that a planned change touches, and turns them into reports a maintenance
team can plan with: the scan report, a cross reference by term, file and
line, a summary with each hit line once, and statistics with a cost
estimate. Every report is a printable text file and a comma-delimited file
for a spreadsheet.
.
The package holds the windowed program datehunt, the command-line program
dhbatch and the installer starter setup.")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR}/packages)
include(CPack)
