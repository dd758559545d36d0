# Installing as a Debian program installs: the suite's programs together in one folder
# (each program finds the others beside itself), the commands a person types on the
# PATH, the manual pages compressed, the package's README, copyright and changelog; and a
# .deb built by CPack that lintian passes.
include(GNUInstallDirs)

set(TILL_SUITE_INSTALL_DIR ${CMAKE_INSTALL_LIBEXECDIR}/till)
install(TARGETS tillmain roster ${TILL_STANDINS} RUNTIME DESTINATION ${TILL_SUITE_INSTALL_DIR})
install(TARGETS tilldata RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The two programs a shop starts by hand are on the PATH as links into the suite folder;
# the stand-ins keep their short names out of it.
file(RELATIVE_PATH till_bin_to_suite /${CMAKE_INSTALL_BINDIR} /${TILL_SUITE_INSTALL_DIR})
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/bin-links)
foreach(prog tillmain roster)
  file(CREATE_LINK ${till_bin_to_suite}/${prog} ${CMAKE_BINARY_DIR}/bin-links/${prog} SYMBOLIC)
  install(FILES ${CMAKE_BINARY_DIR}/bin-links/${prog} DESTINATION ${CMAKE_INSTALL_BINDIR})
endforeach()

# The changelog says which version this is, as Debian's do: a version without its entry
# is a release nobody has described yet.
file(STRINGS ${CMAKE_SOURCE_DIR}/packaging/changelog till_changelog_top LIMIT_COUNT 1)
if(NOT till_changelog_top MATCHES "^till \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog begins with '${till_changelog_top}', not with an "
                      "entry for version ${PROJECT_VERSION}: describe the release there first")
endif()

# Manual pages with the version of the build, and the changelog, compressed as Debian
# keeps them (-n: no name or time stamp inside, so the same text gives the same bytes).
set(till_gzipped)
function(till_gzip source out)
  add_custom_command(OUTPUT ${out}
    COMMAND gzip -9n -c ${source} > ${out}
    DEPENDS ${source} VERBATIM)
  set(till_gzipped ${till_gzipped} ${out} PARENT_SCOPE)
endfunction()
foreach(page tillmain roster tilldata)
  configure_file(${CMAKE_SOURCE_DIR}/man/${page}.1 ${CMAKE_BINARY_DIR}/man/${page}.1 @ONLY)
  till_gzip(${CMAKE_BINARY_DIR}/man/${page}.1 ${CMAKE_BINARY_DIR}/man/${page}.1.gz)
  install(FILES ${CMAKE_BINARY_DIR}/man/${page}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
till_gzip(${CMAKE_SOURCE_DIR}/packaging/changelog ${CMAKE_BINARY_DIR}/changelog.gz)
add_custom_target(man_pages ALL DEPENDS ${till_gzipped})

# The documentation folder: a README written for the installed suite, and what it points
# to; no licence has been given yet, which the copyright file says.
install(FILES ${CMAKE_SOURCE_DIR}/packaging/README.md ${CMAKE_SOURCE_DIR}/packaging/copyright
              ${CMAKE_SOURCE_DIR}/docs/sale-durability.md ${CMAKE_BINARY_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME till)
set(CPACK_PACKAGE_CONTACT "Till developers <till@example.invalid>")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
# The synopsis, then the extended description, each of its lines within Debian's 80
# columns (with the space that control files put before it).
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "point-of-sale station and customer reports for a text console
A multi-station point-of-sale station (tillmain) and a customer report
program (roster) for an 80x25 colour text console, sharing one set of
fixed-layout data files with record locks, with the data-set tool tilldata
and small stand-ins for the suite's other programs.")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The runtime libraries (the ncursesw runtime among them) named from the programs
# themselves, as Debian's own packages do.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Stripped as Debian strips its programs (the symbols and the sections no program needs,
# .comment with the compiler's name), and lintian's overrides added, once CPack has put
# the files together.
set(CPACK_STRIP_FILES OFF)
set(CPACK_TILL_STRIP "${CMAKE_STRIP}")
set(CPACK_TILL_LINTIAN_OVERRIDES ${CMAKE_SOURCE_DIR}/packaging/lintian-overrides)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/package_staging.cmake)
include(CPack)
