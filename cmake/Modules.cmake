# Helpers that declare one static library per module and one test executable per module.
# Sources are collected by folder so that adding a file needs no CMake edit.

# With YXO_UNITY, compiles the target's sources in unity batches. Names private
# to one source file (anonymous namespaces, static functions, using-directives)
# must then be unique within their module, whatever the batch size: give such
# a helper a distinctive name, or share one in an internal header.
# `make unity-check` compiles each module as one batch to prove it.
function(yxo_unity target)
  if(YXO_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${YXO_UNITY_BATCH})
  endif()
endfunction()

# Test sources get -Og in optimised builds: the code under test lives in the
# libraries, built -O2, and a test file's time goes to headers and the code
# its test macros expand to, which -Og compiles in about three quarters of
# the time -O1 takes (and -O2 more still).
set(YXO_TEST_OPT $<$<CONFIG:Release>:-Og>)
function(yxo_test_options target)
  target_compile_options(${target} PRIVATE ${YXO_TEST_OPT})
  yxo_unity(${target})
endfunction()

# A module: yxo_module(name DEPS ...).
function(yxo_module name)
  cmake_parse_arguments(M "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(srcs)
    add_library(yxo_${name} STATIC ${srcs})
    yxo_unity(yxo_${name})
    target_include_directories(yxo_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(yxo_${name} PUBLIC ${M_DEPS} PRIVATE yxo_warnings)
  else()
    # A module whose first sources have not landed yet.
    add_library(yxo_${name} INTERFACE)
    target_include_directories(yxo_${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(yxo_${name} INTERFACE ${M_DEPS})
  endif()
endfunction()

include(GoogleTest)

# One CTest entry per GoogleTest test, listed when ctest runs (not at build
# time), so `ctest -j` spreads the tests of one program over the cores.
# TOGETHER names GoogleTest filters ("Suite.*", "Prefix/Suite.*/*100*") whose
# tests run as one CTest entry each, in one process: their cases share what
# the process keeps between them (a started desktop program). Such an entry
# fails when its filter selects no test, and is started before the others
# where CTest has no times of its own yet, so that a long one does not end
# the run alone.
function(yxo_register_gtests target prefix)
  cmake_parse_arguments(R "" "" "TOGETHER" ${ARGN})
  set(apart)
  foreach(filter IN LISTS R_TOGETHER)
    add_test(NAME "${prefix}.${filter}" COMMAND ${target} "--gtest_filter=${filter}" --gtest_brief=1)
    set_tests_properties("${prefix}.${filter}" PROPERTIES FAIL_REGULAR_EXPRESSION " 0 tests from 0 test suites ran"
                                                         COST 1000)
    list(APPEND apart "${filter}")
  endforeach()
  if(apart)
    list(JOIN apart ":" joined)
    set(apart TEST_FILTER "-${joined}")
  endif()
  gtest_discover_tests(${target} TEST_PREFIX "${prefix}." EXTRA_ARGS --gtest_brief=1
                       DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 ${apart})
endfunction()

function(yxo_module_tests name)
  cmake_parse_arguments(M "" "" "DEPS;TOGETHER" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  # A module's benchmarks of its internals (tests/<module>/bench/) go into the
  # benchmark program, and its tests of a library linked alone
  # (tests/<module>/alone/) into a program of their own, not the test program.
  list(FILTER srcs EXCLUDE REGEX "/(bench|alone)/[^/]*\\.cpp$")
  if(NOT srcs)
    return()
  endif()
  add_executable(${name}_tests ${srcs})
  target_link_libraries(${name}_tests PRIVATE yxo_${name} ${M_DEPS} yxo_test_support GTest::gtest GTest::gtest_main yxo_warnings)
  target_compile_definitions(${name}_tests PRIVATE YXO_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures")
  yxo_test_options(${name}_tests)
  yxo_register_gtests(${name}_tests ${name} TOGETHER ${M_TOGETHER})
endfunction()
