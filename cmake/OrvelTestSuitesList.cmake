# Run after a test program links (cmake -P, see OrvelTestSuites.cmake): lists the
# program's tests and writes one CTest test per suite into OUT_FILE.
include("${ARGS_FILE}")

execute_process(
  COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests "--gtest_filter=${TEST_FILTER}"
  WORKING_DIRECTORY "${TEST_WORKING_DIR}"
  TIMEOUT 60
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE errors
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${TEST_EXECUTABLE} --gtest_list_tests failed (${result}):\n${listing}\n${errors}")
endif()

# Suites start at the line's beginning and end in '.', optionally followed by a
# comment (typed suites: "Suite/0.  # TypeParam = int"); their tests are indented.
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(script "")
set(count 0)
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ ]*)\\.( *#.*)?$")
    set(suite "${CMAKE_MATCH_1}")
    set(name "${TEST_PREFIX}${suite}")
    string(APPEND script "add_test([==[${name}]==] [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${suite}.*]==])\n")
    set(properties "")
    foreach(item IN LISTS TEST_PROPERTIES)
      string(APPEND properties " [==[${item}]==]")
    endforeach()
    string(APPEND script "set_tests_properties([==[${name}]==] PROPERTIES${properties})\n")
    if(suite MATCHES "^DISABLED_|/DISABLED_")
      string(APPEND script "set_tests_properties([==[${name}]==] PROPERTIES DISABLED TRUE)\n")
    endif()
    math(EXPR count "${count} + 1")
  elseif(NOT line MATCHES "^ " AND NOT line STREQUAL "")
    message(FATAL_ERROR "${TEST_EXECUTABLE} --gtest_list_tests: unexpected line '${line}'")
  endif()
endforeach()
if(count EQUAL 0 AND TEST_FILTER STREQUAL "*")
  message(FATAL_ERROR "${TEST_EXECUTABLE} lists no tests")
endif()
file(WRITE "${OUT_FILE}" "${script}")
