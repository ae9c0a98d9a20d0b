# One CTest test per GoogleTest suite instead of one per test.
#
# A test process of the sanitizer build costs about half a CPU-second before its
# first test runs (loading and relocating a large instrumented program, the
# sanitizers' own set-up) and again at exit (the leak check), several times what
# most tests cost themselves. Thousands of one-test processes made that start-up
# the larger part of the test run; one process per suite runs the same tests.
#
#   orvel_test_suites(<test target> [TEST_FILTER <gtest filter>] [TEST_PREFIX <prefix>]
#                     [PROPERTIES <test properties>...])
#
# After each link, the program lists its tests (--gtest_list_tests, narrowed by
# TEST_FILTER) and each suite becomes the CTest test <prefix><suite>, which runs
# the program with --gtest_filter=<suite>.*. The output of a failed suite names
# each failed test ("[  FAILED  ] Suite.Test"); to run one test alone, run the
# program with --gtest_filter=Suite.Test. A suite whose every test skipped (no
# X server, no JACK server) exits with ORVEL_TEST_ALL_SKIPPED (tests/common/GTestMain.cpp), which
# CTest shows as skipped.
#
# Tests of one suite share a process, so a test must leave nothing behind that
# the next one trips over: threads, files, environment, process-wide settings.
set(ORVEL_TEST_ALL_SKIPPED 77)
set(ORVEL_TEST_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/OrvelTestSuitesList.cmake)

function(orvel_test_suites target)
  cmake_parse_arguments(ARG "" "TEST_FILTER;TEST_PREFIX" "PROPERTIES" ${ARGN})
  if(NOT ARG_TEST_FILTER)
    set(ARG_TEST_FILTER "*")
  endif()
  string(MAKE_C_IDENTIFIER "${target}${ARG_TEST_PREFIX}" key)
  set(out_file "${CMAKE_CURRENT_BINARY_DIR}/${key}_suites.cmake")
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${key}_suites_include.cmake")

  set(properties WORKING_DIRECTORY "${PROJECT_BINARY_DIR}" SKIP_RETURN_CODE ${ORVEL_TEST_ALL_SKIPPED}
      ${ARG_PROPERTIES})
  # The list script's inputs, the program's path among them, in a file of their own: lists pass whole.
  set(args_file "${CMAKE_CURRENT_BINARY_DIR}/${key}_suites_args.cmake")
  file(GENERATE OUTPUT "${args_file}" CONTENT
       "set(TEST_EXECUTABLE [==[$<TARGET_FILE:${target}>]==])
set(TEST_FILTER [==[${ARG_TEST_FILTER}]==])
set(TEST_PREFIX [==[${ARG_TEST_PREFIX}]==])
set(TEST_PROPERTIES [==[${properties}]==])
set(TEST_WORKING_DIR [==[${PROJECT_BINARY_DIR}]==])
set(OUT_FILE [==[${out_file}]==])
")
  add_custom_command(TARGET ${target} POST_BUILD
    BYPRODUCTS "${out_file}"
    COMMAND "${CMAKE_COMMAND}" -D "ARGS_FILE=${args_file}" -P "${ORVEL_TEST_SUITES_SCRIPT}"
    VERBATIM)

  file(WRITE "${include_file}"
       "if(EXISTS \"${out_file}\")\n"
       "  include(\"${out_file}\")\n"
       "else()\n"
       "  add_test(${key}_NOT_BUILT ${key}_NOT_BUILT)\n"
       "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
