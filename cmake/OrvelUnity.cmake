# Unity builds of the subsystem folders and their test executables: each
# folder's sources and its test sources are compiled in batches of
# ORVEL_UNITY_BATCH_SIZE files, one translation unit per batch, so
# that GoogleTest, GoogleMock and the project's headers are parsed, and their
# inline functions and templates compiled, once per batch instead of once per
# file. Under ASan+UBSan at -O0 that is most of a test file's cost (measured on
# issue 96: a batch of 8 files costs about a third of the 8 files alone).
# The asan preset (CI's build) turns it on; the default preset builds every
# file alone, so a missing include still shows there.
option(ORVEL_UNITY_BUILD "Compile the sources and test sources in batches (unity build)" OFF)
set(ORVEL_UNITY_BATCH_SIZE 8 CACHE STRING "Sources per unity batch")

# Files of one folder share a translation unit, so a helper declared at
# file scope or in an anonymous namespace must have a name no other file of
# the folder declares, and a using-directive reaches the files after it: a
# clash shows as a compile error in a Unity/unity_<n>_cxx.cxx batch. Give the
# helper a name of its own (and qualify the use) rather than compiling the file
# alone; every folder compiles as a single batch too
# (-DORVEL_UNITY_BATCH_SIZE=0), which is how to check a folder whole.

# A batch hides a file that compiles only beside its batch-mates (an include, a
# using-declaration or a helper that an earlier file of the batch brought), which
# the default preset then fails to build. So every unity target has the CTest
# test "alone.<target>" (scripts/check-alone): each file of its batches compiled
# alone with the batch's command and -fsyntax-only, a test program's GoogleTest
# headers from a precompiled header. "alone.selftest" shows it refusing a file
# that leans on a batch-mate.
#   orvel_alone_test(<target> <number of sources> [GTEST])
# The tsan preset has the same batches and its run is for races: it leaves the check to asan's.
function(orvel_alone_test target count)
  if(NOT ORVEL_BUILD_TESTS OR ORVEL_SANITIZE STREQUAL "thread")
    return()
  endif()
  set(gtest "")
  if("GTEST" IN_LIST ARGN)
    set(gtest --gtest)
  endif()
  add_test(NAME alone.${target}
           COMMAND "${PROJECT_SOURCE_DIR}/scripts/check-alone" ${gtest} "${PROJECT_BINARY_DIR}/compile_commands.json"
                   ${target})
  # The largest folders first, so that they do not finish alone at the end of a parallel run.
  set_tests_properties(alone.${target} PROPERTIES LABELS alone COST ${count})
  if(NOT TEST alone.selftest)
    add_test(NAME alone.selftest COMMAND "${PROJECT_SOURCE_DIR}/scripts/check-alone-selftest" "${CMAKE_CXX_COMPILER}")
    set_tests_properties(alone.selftest PROPERTIES LABELS alone)
  endif()
endfunction()

# orvel_unity_tests(<test target>)
function(orvel_unity_tests target)
  if(NOT ORVEL_UNITY_BUILD)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${ORVEL_UNITY_BATCH_SIZE})
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  list(LENGTH sources count)
  orvel_alone_test(${target} ${count} GTEST)
endfunction()

# Sources that compile alone even in a unity build: a folder or a file, relative
# to the top folder, each with the reason it cannot share a batch. Prefer a
# rename to an entry here; an entry is for code that cannot be changed (for
# instance, generated or third-party sources that define the same names).
set(ORVEL_UNITY_SOURCES_ALONE
  # Each control, dialog and window file keeps its own file-local state table and
  # layout constants under the same names (States, StateOf, kWidth, kPadding...),
  # and the window files' local names meet the X11 headers' macros.
  platform/winui
  # The plug-in layer's files each define their own singleton holders and tags,
  # and the AngelScript headers' declarations depend on what came before them.
  plugin
  # The element files of the skin factory each keep a local IsEmpty, and the skin
  # model's headers do not yet compile after every other file of the folder.
  skin
  # The capture value wrappers' instantiation units: each compiles the folder's
  # wrapper instances once, on its own and beside the others; in a batch they would
  # lose both.
  datamodel/capture/wrappers/CaptureValueWrapper.cpp
  skinui/loader/SkinUILayoutWrapperInstances.cpp
  skinui/loader/SkinUITextWrapperInstances.cpp
  skinui/loader/SkinUIWidgetWrapperInstances.cpp
  app/GeneralPrefsPaneWrappers.cpp
  plugingui/editor/PluginGUIWrapperInstances.cpp
  plugingui/setup/SetupDialogWrapperInstances.cpp
  plugingui/settings/SettingsDialogWrappers.cpp
  hosting/windows/WindowsWrapperInstances.cpp
)

# orvel_unity_sources(<OBJECT library> <sources>...)
function(orvel_unity_sources target)
  if(NOT ORVEL_UNITY_BUILD)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${ORVEL_UNITY_BATCH_SIZE})
  set(batched 0)
  foreach(source IN LISTS ARGN)
    file(RELATIVE_PATH path "${PROJECT_SOURCE_DIR}" "${source}")
    foreach(alone IN LISTS ORVEL_UNITY_SOURCES_ALONE)
      string(FIND "${path}" "${alone}/" at)
      if(path STREQUAL alone OR at EQUAL 0)
        set_source_files_properties("${source}" PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endforeach()
    get_source_file_property(alone "${source}" SKIP_UNITY_BUILD_INCLUSION)
    if(NOT alone)
      math(EXPR batched "${batched} + 1")
    endif()
  endforeach()
  if(batched GREATER 0)
    orvel_alone_test(${target} ${batched})
  endif()
endfunction()
