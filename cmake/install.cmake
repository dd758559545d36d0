# Installing as a Debian program installs: the suite's programs together in one folder
# (each program finds the others beside itself), the commands a person types on the
# PATH, the manual pages compressed, the README; and a .deb built by CPack.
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

# Manual pages, compressed as Debian keeps them (-n: no name or time stamp inside, so the
# same page gives the same bytes).
set(till_man_pages)
foreach(page tillmain roster tilldata)
  set(out ${CMAKE_BINARY_DIR}/man/${page}.1.gz)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND gzip -9n -c ${CMAKE_SOURCE_DIR}/man/${page}.1 > ${out}
    DEPENDS ${CMAKE_SOURCE_DIR}/man/${page}.1 VERBATIM)
  list(APPEND till_man_pages ${out})
endforeach()
add_custom_target(man_pages ALL DEPENDS ${till_man_pages})
install(FILES ${till_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME till)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "point-of-sale station and customer reports for a text console")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "A multi-station point-of-sale station (tillmain) and a customer report program\n"
       "(roster) for an 80x25 colour text console, sharing one set of fixed-layout data\n"
       "files with record locks, with the data-set tool tilldata and small stand-ins for\n"
       "the suite's other programs.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Till developers <till@example.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The runtime libraries (the ncursesw runtime among them) named from the programs
# themselves, as Debian's own packages do.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)

# Both ways of installing are tested from what they put down: a scratch prefix, and the
# package unpacked into a scratch root.
foreach(how prefix package)
  add_test(NAME install.${how}
           COMMAND ${CMAKE_SOURCE_DIR}/tests/install/install_test.sh ${how} ${CMAKE_BINARY_DIR})
  set_tests_properties(install.${how} PROPERTIES TIMEOUT 300 SKIP_RETURN_CODE 77)
endforeach()
