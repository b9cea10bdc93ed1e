# Helpers shared by every folder's CMakeLists.txt.

# A stand-in of the platform: a shared library with default visibility, so
# that every deliverable loaded into one process sees the same registry,
# store, clock and class table.
function(plh_host_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} SHARED ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# A deliverable's own code or the support library: compiled with hidden
# visibility so that each deliverable keeps its own copy of the support
# library's state even when several are loaded into one process; and
# without GNU unique symbols, which would keep a library loaded for good, so
# that a deliverable is unloaded as its process ends (the sandbox's restart).
function(plh_hidden target)
  set_target_properties(${target} PROPERTIES
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-fno-gnu-unique>)
endfunction()

# The tests' own code is compiled at -O1 in an optimised tree: the code under
# test keeps the tree's level, and a test file compiles in a quarter less time.
# At -O1, g++ 12 takes strings that operator+ builds from temporaries for
# reads and writes out of bounds (in its own <string>): those flow warnings
# are off in the tests' code of that tree; the sanitizer tree, built without
# optimisation and with every warning, checks bounds as the tests run.
set(PLH_TEST_GCC_FLOW_WARNINGS -Wno-array-bounds -Wno-stringop-overread -Wno-stringop-overflow -Wno-restrict)
set(PLH_TEST_OPTIONS $<$<NOT:$<CONFIG:Debug>>:-O1 $<$<CXX_COMPILER_ID:GNU>:${PLH_TEST_GCC_FLOW_WARNINGS}>>)

# Every test file includes the test framework, whose headers take a few
# seconds of each file's compile: they are compiled once, in a program of its
# own that has no tests, and every test program reuses that precompiled
# header, as their compile flags are the same.
set(PLH_TEST_HEADERS <gtest/gtest.h> <algorithm> <filesystem> <functional> <memory> <sstream> <string> <vector>)
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/test_headers.cpp
     CONTENT "// Compiles the header that the test programs share.\n")
add_executable(test_headers EXCLUDE_FROM_ALL ${PROJECT_BINARY_DIR}/test_headers.cpp)
target_link_libraries(test_headers PRIVATE GTest::gtest GTest::gtest_main)
target_compile_options(test_headers PRIVATE ${PLH_TEST_OPTIONS})
target_precompile_headers(test_headers PRIVATE ${PLH_TEST_HEADERS})

# One test program per folder, from tests/*.cpp, labelled with the folder;
# each may use the shared test support (testsupport/).
function(plh_tests name label)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} testsupport GTest::gtest GTest::gtest_main GTest::gmock)
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${PLH_TEST_OPTIONS})
  target_precompile_headers(${name} REUSE_FROM test_headers)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS ${label}
    TEST_PREFIX "${label}.")
endfunction()

# A deliverable: built into the one folder that holds them all, side by side
# as they are installed, so that each finds what it starts (the error-log
# server program) beside itself, in the build tree as in an installation.
set(PLH_DELIVERABLES_DIR ${PROJECT_BINARY_DIR}/deliverables)
function(plh_deliverable target)
  set_target_properties(${target} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${PLH_DELIVERABLES_DIR}
    LIBRARY_OUTPUT_DIRECTORY ${PLH_DELIVERABLES_DIR})
endfunction()
