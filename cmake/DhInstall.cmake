# What `cmake --install` puts where: the programs, the shipped files, the manual pages made from
# the programs' own --help, the shell completions, the desktop entry, its icons and the AppStream
# metadata.
include(GNUInstallDirs)

foreach(program dhbatch datehunt setup)
  if(TARGET ${program})
    target_compile_definitions(${program} PRIVATE DH_VERSION="${PROJECT_VERSION}")
  endif()
endforeach()

set(DH_APP_ID org.datehunt.datehunt)
set(DH_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)
set(DH_SHARE_DIR ${CMAKE_INSTALL_DATADIR}/datehunt)
set(DH_ZSH_COMPLETION_DIR ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions CACHE STRING
    "Where the zsh completion goes, below the prefix")

install(TARGETS dhbatch RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${DH_SHIPPED_FILES} DESTINATION ${DH_SHARE_DIR})
if(CMAKE_CROSSCOMPILING)
  return()
endif()

if(TARGET datehunt)
  install(TARGETS datehunt RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
# setup starts the installer that stands beside it, so it is a tool to copy into a distribution
# folder, not a command for the search path.
if(TARGET setup)
  install(TARGETS setup RUNTIME DESTINATION ${DH_SHARE_DIR})
endif()

# Manual pages: help2man reads the programs' --help and --version at build time, so a page never
# documents an option the program lacks. Without help2man the tree builds without them.
find_program(DH_HELP2MAN help2man)
set(DH_MAN_DIR ${CMAKE_BINARY_DIR}/man)
set(DH_MAN_PAGES)
if(DH_HELP2MAN)
  set(make_page ${DH_PACKAGING_DIR}/man/make_man_page.sh)
  add_custom_command(
    OUTPUT ${DH_MAN_DIR}/dhbatch.1 ${DH_MAN_DIR}/dhbatch.1.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${DH_MAN_DIR}
    COMMAND bash ${make_page} ${DH_MAN_DIR}/dhbatch.1 $<TARGET_FILE:dhbatch>
            ${DH_PACKAGING_DIR}/man/dhbatch.h2m --commands
    DEPENDS dhbatch ${make_page} ${DH_PACKAGING_DIR}/man/dhbatch.h2m
    COMMENT "Manual page dhbatch(1)")
  list(APPEND DH_MAN_PAGES ${DH_MAN_DIR}/dhbatch.1.gz)
  if(TARGET datehunt AND TARGET setup)
    add_custom_command(
      OUTPUT ${DH_MAN_DIR}/datehunt.1 ${DH_MAN_DIR}/datehunt.1.gz
      COMMAND ${CMAKE_COMMAND} -E make_directory ${DH_MAN_DIR}
      COMMAND bash ${make_page} ${DH_MAN_DIR}/datehunt.1 $<TARGET_FILE:datehunt>
              ${DH_PACKAGING_DIR}/man/datehunt.h2m --setup $<TARGET_FILE:setup>
      DEPENDS datehunt setup ${make_page} ${DH_PACKAGING_DIR}/man/datehunt.h2m
      COMMENT "Manual page datehunt(1)")
    list(APPEND DH_MAN_PAGES ${DH_MAN_DIR}/datehunt.1.gz)
  endif()
  add_custom_target(dh_man_pages ALL DEPENDS ${DH_MAN_PAGES})
  install(FILES ${DH_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
  message(STATUS "help2man not found: no manual pages")
endif()

install(FILES ${DH_PACKAGING_DIR}/completions/dhbatch.bash
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME dhbatch)
install(FILES ${DH_PACKAGING_DIR}/completions/_dhbatch DESTINATION ${DH_ZSH_COMPLETION_DIR})
install(FILES ${DH_PACKAGING_DIR}/completions/dhbatch.fish
        DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d)

if(TARGET datehunt)
  install(FILES ${DH_PACKAGING_DIR}/${DH_APP_ID}.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${DH_PACKAGING_DIR}/${DH_APP_ID}.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  file(GLOB icon_dirs LIST_DIRECTORIES true ${DH_PACKAGING_DIR}/icons/*)
  foreach(d ${icon_dirs})
    get_filename_component(size ${d} NAME)
    file(GLOB icon ${d}/datehunt.*)
    install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}/apps)
  endforeach()
endif()

install(FILES ${DH_PACKAGING_DIR}/debian/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

# Debian wants the change log compressed the same way on every build.
set(DH_PACKAGE_MAINTAINER "DATEHUNT developers <datehunt@example.org>" CACHE STRING
    "Maintainer of the Debian package and signer of its change log")
configure_file(${DH_PACKAGING_DIR}/debian/changelog.in ${CMAKE_BINARY_DIR}/packaging/changelog @ONLY)
set(DH_CHANGELOG_GZ ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(
  OUTPUT ${DH_CHANGELOG_GZ}
  COMMAND sh -c "gzip -9n < \"$1\" > \"$2.tmp\" && mv -f \"$2.tmp\" \"$2\"" sh
          ${CMAKE_BINARY_DIR}/packaging/changelog ${DH_CHANGELOG_GZ}
  DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog
  VERBATIM)
add_custom_target(dh_changelog ALL DEPENDS ${DH_CHANGELOG_GZ})
install(FILES ${DH_CHANGELOG_GZ} DESTINATION ${CMAKE_INSTALL_DOCDIR})
if(TARGET setup)
  install(FILES ${DH_PACKAGING_DIR}/debian/lintian-overrides
          DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME datehunt)
endif()
