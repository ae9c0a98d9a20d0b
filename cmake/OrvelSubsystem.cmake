# One OBJECT library per subsystem folder, so that self-registering classes are
# never dropped by the linker, plus one GoogleTest executable per folder.
#
#   orvel_subsystem(<folder> [DEPENDS <lower folders>...] [LIBRARIES <link items>...])
#
# The library is orvel_<folder>; its tests are every .cpp under tests/<folder>/.
# A nested folder such as platform/wingdi names its targets with '_' for '/':
# orvel_platform_wingdi and platform_wingdi_tests; DEPENDS takes the folder path.
# Deleting through a pointer to an incomplete type runs no destructor: an error, not a warning.
set(ORVEL_WARNINGS -Wall -Wextra $<$<COMPILE_LANGUAGE:CXX>:-Werror=delete-incomplete>)
# GCC 12 at -O3 reports an overlapping copy inside libstdc++'s `"text" + std::string`
# (GCC bug 105329, fixed in 13): a false alarm on an everyday idiom, silenced for that
# compiler only.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
   AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND ORVEL_WARNINGS $<$<COMPILE_LANGUAGE:CXX>:-Wno-restrict>)
endif()
include(${CMAKE_CURRENT_LIST_DIR}/OrvelUnity.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/OrvelTestSuites.cmake)

# The test programs' main (GoogleTest's, with a skipped run told apart), compiled once for all of them.
if(ORVEL_BUILD_TESTS)
  add_library(orvel_test_main OBJECT ${PROJECT_SOURCE_DIR}/tests/common/GTestMain.cpp)
  target_compile_definitions(orvel_test_main PRIVATE ORVEL_TEST_ALL_SKIPPED=${ORVEL_TEST_ALL_SKIPPED})
  target_link_libraries(orvel_test_main PUBLIC GTest::gtest)
endif()

function(orvel_subsystem name)
  cmake_parse_arguments(ARG "" "" "DEPENDS;LIBRARIES" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       "${PROJECT_SOURCE_DIR}/${name}/*.cpp" "${PROJECT_SOURCE_DIR}/${name}/*.c")
  string(REPLACE "/" "_" key "${name}")
  set(target orvel_${key})
  add_library(${target} OBJECT ${sources})
  orvel_unity_sources(${target} ${sources})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${target} PRIVATE ${ORVEL_WARNINGS})
  target_link_libraries(${target} PUBLIC Threads::Threads ${ARG_LIBRARIES})

  # Transitive closure of the folders this one builds on, lowest first.
  set(closure "")
  foreach(dep IN LISTS ARG_DEPENDS)
    string(REPLACE "/" "_" dep "${dep}")
    get_property(dep_closure GLOBAL PROPERTY ORVEL_CLOSURE_${dep})
    list(APPEND closure ${dep_closure} ${dep})
    target_link_libraries(${target} PUBLIC orvel_${dep})
  endforeach()
  list(REMOVE_DUPLICATES closure)
  set_property(GLOBAL PROPERTY ORVEL_CLOSURE_${key} ${closure})
  set_property(GLOBAL APPEND PROPERTY ORVEL_SUBSYSTEMS ${key})

  if(ORVEL_BUILD_TESTS AND EXISTS "${PROJECT_SOURCE_DIR}/tests/${name}")
    file(GLOB_RECURSE test_sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tests/${name}/*.cpp")
    if(test_sources)
      set(test_target ${key}_tests)
      set(objects "")
      foreach(dep IN LISTS closure ITEMS ${key})
        list(APPEND objects $<TARGET_OBJECTS:orvel_${dep}>)
      endforeach()
      add_executable(${test_target} ${test_sources} ${objects} $<TARGET_OBJECTS:orvel_test_main>)
      target_compile_options(${test_target} PRIVATE ${ORVEL_WARNINGS})
      target_link_libraries(${test_target} PRIVATE ${target} GTest::gtest GTest::gmock)
      orvel_unity_tests(${test_target})
      orvel_test_suites(${test_target} PROPERTIES LABELS ${key})
    endif()
  endif()
endfunction()
