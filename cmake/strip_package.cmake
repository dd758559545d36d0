# Run by CPack before it packs the staged files: every program is stripped as Debian
# strips its own (the symbols, and the .comment and .note sections that only say which
# compiler built it). Links are left alone: they point at programs stripped here.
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
