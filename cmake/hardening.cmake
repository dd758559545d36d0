# A Release build (what the package and an install are made from) gets Debian's hardening
# flags, as dpkg-buildflags gives them with every hardening feature on: the fortified C
# library functions, the strong stack protector, full RELRO with BIND_NOW. The
# optimisation and the debug information stay the build type's. The debug and sanitizer
# builds keep their own flags (the sanitizers do not go with _FORTIFY_SOURCE). Without
# dpkg-buildflags (another system) the same features are asked of the compiler by name.
option(TILL_HARDEN "Build a Release with Debian's hardening flags" ON)

if(TILL_HARDEN AND CMAKE_BUILD_TYPE STREQUAL "Release" AND NOT TILL_SANITIZE)
  find_program(TILL_DPKG_BUILDFLAGS dpkg-buildflags)
  if(TILL_DPKG_BUILDFLAGS)
    foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
      # Run in the source folder: the file-prefix map it adds then makes the file names
      # built into the programs relative to the source, whichever folder it was in.
      execute_process(
        COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                ${TILL_DPKG_BUILDFLAGS} --get ${kind}
        WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
        OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
      separate_arguments(till_${kind} UNIX_COMMAND "${flags}")
    endforeach()
    set(till_hardening_compile ${till_CPPFLAGS} ${till_CXXFLAGS})
    set(till_hardening_link ${till_LDFLAGS})
  else()
    set(till_hardening_compile -D_FORTIFY_SOURCE=2 -fstack-protector-strong -Wformat
                               -Werror=format-security)
    set(till_hardening_link -Wl,-z,relro -Wl,-z,now)
  endif()
  # Stack clash protection, and control-flow protection where the processor has it
  # (x86), as later versions of dpkg-buildflags give them on amd64. (A program takes the
  # control-flow marking only when every object linked into it has it, which Debian 12's
  # own start files do not: there the instructions are in, and the marking waits.)
  include(CheckCXXCompilerFlag)
  foreach(flag -fstack-clash-protection -fcf-protection)
    string(MAKE_C_IDENTIFIER "TILL_HAS${flag}" has_flag)
    check_cxx_compiler_flag(${flag} ${has_flag})
    if(${has_flag} AND NOT flag IN_LIST till_hardening_compile)
      list(APPEND till_hardening_compile ${flag})
    endif()
  endforeach()
  list(FILTER till_hardening_compile EXCLUDE REGEX "^-g|^-O")
  add_compile_options(${till_hardening_compile})
  add_link_options(${till_hardening_link})
  string(JOIN " " till_hardening_text ${till_hardening_compile} ${till_hardening_link})
  message(STATUS "Hardening flags: ${till_hardening_text}")
endif()
