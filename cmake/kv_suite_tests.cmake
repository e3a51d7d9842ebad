# Run by ctest when it reads the test list (a TEST_INCLUDE_FILES script):
# lists one GoogleTest program's tests and adds one ctest entry per test
# suite, which runs the program once with --gtest_filter=<suite>.*, so that
# the program's start (the sanitizer runtime, Qt, the X connection) is paid
# once per suite instead of once per test. GoogleTest still reports every
# test in the output that --output-on-failure shows.
#
# Expects: KV_PROGRAM (the program's path), KV_PREFIX (the entry names'
# prefix), KV_LIST_ENV (environment for the listing, a ;-list of NAME=VALUE),
# KV_PROPERTIES (set_tests_properties arguments for every entry).

set(list_file "${KV_PROGRAM}.suites")
if(NOT EXISTS "${KV_PROGRAM}")
  add_test("${KV_PREFIX}_NOT_BUILT" "${KV_PROGRAM}")
  return()
endif()
if(NOT EXISTS "${list_file}" OR "${KV_PROGRAM}" IS_NEWER_THAN "${list_file}")
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${KV_LIST_ENV} "${KV_PROGRAM}" --gtest_list_tests
                  OUTPUT_VARIABLE listing RESULT_VARIABLE rc TIMEOUT 300)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cannot list the tests of ${KV_PROGRAM} (${rc}):\n${listing}")
  endif()
  set(suites "")
  string(REPLACE "\n" ";" lines "${listing}")
  foreach(line IN LISTS lines)
    # Suite lines start in the first column and end in a dot (a comment on
    # the type parameter may follow); test lines are indented.
    if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
      list(APPEND suites "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  file(WRITE "${list_file}" "${suites}")
endif()
file(READ "${list_file}" suites)
foreach(suite IN LISTS suites)
  set(name "${KV_PREFIX}.${suite}")
  add_test("${name}" "${KV_PROGRAM}" "--gtest_filter=${suite}.*")
  if(KV_PROPERTIES)
    set_tests_properties("${name}" PROPERTIES ${KV_PROPERTIES})
  endif()
endforeach()
