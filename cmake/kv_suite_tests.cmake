# Run by ctest when it reads the test list (a TEST_INCLUDE_FILES script):
# lists one GoogleTest program's tests and adds one ctest entry per test
# suite, which runs the program once with --gtest_filter=<suite>.*, so that
# the program's start (the sanitizer runtime, Qt, the X connection) is paid
# once per suite instead of once per test. GoogleTest still reports every
# test in the output that --output-on-failure shows.
#
# Expects: KV_PROGRAM (the program's path; it lists its tests without a
# display), KV_PREFIX (the entry names' prefix), KV_PROPERTIES
# (set_tests_properties arguments for every entry), KV_COST (what one test
# of the program costs, against others: ctest starts the costliest entries
# first, so that a long suite does not start last), KV_ALONE (suites that
# move the display's one pointer: they run with no other test beside them,
# whose windows could take their clicks), KV_WHOLE (ON: one entry runs the
# whole program, for programs whose tests open no window: their start is
# most of a small suite's time).

set(list_file "${KV_PROGRAM}.suites")
if(NOT EXISTS "${KV_PROGRAM}")
  add_test("${KV_PREFIX}_NOT_BUILT" "${KV_PROGRAM}")
  return()
endif()
if(NOT EXISTS "${list_file}" OR "${KV_PROGRAM}" IS_NEWER_THAN "${list_file}")
  execute_process(COMMAND "${KV_PROGRAM}" --gtest_list_tests
                  OUTPUT_VARIABLE listing RESULT_VARIABLE rc TIMEOUT 300)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cannot list the tests of ${KV_PROGRAM} (${rc}):\n${listing}")
  endif()
  # The list holds each suite as <name>=<number of tests>.
  set(suites "")
  set(suite "")
  string(REPLACE "\n" ";" lines "${listing}")
  foreach(line IN LISTS lines)
    # Suite lines start in the first column and end in a dot (a comment on
    # the type parameter may follow); test lines are indented.
    if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
      if(suite)
        list(APPEND suites "${suite}=${count}")
      endif()
      set(suite "${CMAKE_MATCH_1}")
      set(count 0)
    elseif(line MATCHES "^  [^ ]")
      math(EXPR count "${count} + 1")
    endif()
  endforeach()
  if(suite)
    list(APPEND suites "${suite}=${count}")
  endif()
  file(WRITE "${list_file}" "${suites}")
endif()
file(READ "${list_file}" suites)
if(KV_WHOLE)
  set(total 0)
  foreach(entry IN LISTS suites)
    string(REGEX REPLACE "^.*=" "" count "${entry}")
    math(EXPR total "${total} + ${count}")
  endforeach()
  add_test("${KV_PREFIX}" "${KV_PROGRAM}")
  math(EXPR cost "${total} * ${KV_COST}")
  set_tests_properties("${KV_PREFIX}" PROPERTIES COST ${cost} ${KV_PROPERTIES})
  return()
endif()
foreach(entry IN LISTS suites)
  string(REGEX REPLACE "=[0-9]+$" "" suite "${entry}")
  string(REGEX REPLACE "^.*=" "" count "${entry}")
  set(name "${KV_PREFIX}.${suite}")
  add_test("${name}" "${KV_PROGRAM}" "--gtest_filter=${suite}.*")
  math(EXPR cost "${count} * ${KV_COST}")
  set_tests_properties("${name}" PROPERTIES COST ${cost} ${KV_PROPERTIES})
  # (ctest reads this file without a project's policies: no IN_LIST here)
  list(FIND KV_ALONE "${suite}" alone)
  if(NOT alone EQUAL -1)
    set_tests_properties("${name}" PROPERTIES RUN_SERIAL TRUE)
  endif()
endforeach()
