# The installs tested from what they put down: `cmake --install` of this build into a
# scratch prefix; the README's Release build from a clean copy of the source, packaged,
# checked by lintian and unpacked into a scratch root; and two stations run from the
# installed programs by two users of one group. They skip (77) without the tools or
# the rights they need, unless TILL_REQUIRE_INSTALL_TOOLS is set (CI), when they fail.
add_test(NAME install.prefix
         COMMAND ${CMAKE_SOURCE_DIR}/tests/install/install_test.sh prefix ${CMAKE_BINARY_DIR})
add_test(NAME install.two_users
         COMMAND ${CMAKE_SOURCE_DIR}/tests/install/two_users_test.sh ${CMAKE_BINARY_DIR})
set_tests_properties(install.prefix install.two_users PROPERTIES TIMEOUT 300 SKIP_RETURN_CODE 77)
# The package is made from a build of its own (the programs alone, hardened), which
# the sanitizer build has no reason to make a second time.
if(NOT TILL_SANITIZE)
  add_test(NAME install.package
           COMMAND ${CMAKE_SOURCE_DIR}/tests/install/install_test.sh package ${CMAKE_BINARY_DIR})
  set_tests_properties(install.package PROPERTIES TIMEOUT 1800 SKIP_RETURN_CODE 77)
endif()
