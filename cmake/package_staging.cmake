# Run by CPack on the files it has put together for the package, before it packs them:
# every program is stripped as Debian strips its own (the symbols, and the .comment and
# .note sections that only say which compiler built it; links are left alone, they point
# at programs stripped here), and lintian's overrides go in, which only the package needs.
set(usr "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_DIRECTORY}/*")
foreach(file ${staged})
  if(IS_SYMLINK "${file}")
    continue()
  endif()
  file(READ "${file}" magic LIMIT 4 HEX)
  if(NOT magic STREQUAL "7f454c46")  # ELF
    continue()
  endif()
  execute_process(
    COMMAND "${CPACK_TILL_STRIP}" --remove-section=.comment --remove-section=.note "${file}"
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "could not strip ${file}")
  endif()
endforeach()
file(MAKE_DIRECTORY "${usr}/share/lintian/overrides")
configure_file("${CPACK_TILL_LINTIAN_OVERRIDES}" "${usr}/share/lintian/overrides/till" COPYONLY)
file(CHMOD "${usr}/share/lintian/overrides/till" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ
     WORLD_READ)
