# Unity builds of the test executables: each folder's test sources are compiled
# in batches of ORVEL_UNITY_BATCH_SIZE files, one translation unit per batch, so
# that GoogleTest, GoogleMock and the project's headers are parsed, and their
# inline functions and templates compiled, once per batch instead of once per
# file. Under ASan+UBSan at -O0 that is most of a test file's cost (measured on
# issue 96: a batch of 8 files costs about a third of the 8 files alone).
# The asan preset (CI's build) turns it on; the default preset builds every
# file alone, so a missing include still shows there.
option(ORVEL_UNITY_BUILD "Compile the test sources in batches (unity build)" OFF)
set(ORVEL_UNITY_BATCH_SIZE 8 CACHE STRING "Test sources per unity batch")

# Files of one test folder share a translation unit, so a helper declared at
# file scope or in an anonymous namespace must have a name no other file of
# the folder declares, and a using-directive reaches the files after it: a
# clash shows as a compile error in a Unity/unity_<n>_cxx.cxx batch. Give the
# helper a name of its own (and qualify the use) rather than compiling the file
# alone; every folder compiles as a single batch too
# (-DORVEL_UNITY_BATCH_SIZE=0), which is how to check a folder whole.

# orvel_unity_tests(<test target>)
function(orvel_unity_tests target)
  if(NOT ORVEL_UNITY_BUILD)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${ORVEL_UNITY_BATCH_SIZE})
endfunction()
