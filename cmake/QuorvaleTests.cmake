# One test executable per layer, built from every *_test.cpp beside the code.
# The core's tests run twice: in the C locale and under de_DE.UTF-8, because numbers in
# texts and files must never pick up a decimal comma.
# QT marks a test executable of the Qt layers (for its precompiled headers).
function(quorvale_test_executable name)
  cmake_parse_arguments(ARG "QT" "" "SOURCES;LIBS;LOCALES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/cmake/test_main.cpp)
  quorvale_warnings(${name})
  quorvale_leak_suppressions(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock)
  if(ARG_QT)
    quorvale_precompiled_headers(${name} QT TESTS)
  else()
    quorvale_precompiled_headers(${name} TESTS)
  endif()
  target_compile_definitions(${name} PRIVATE QUORVALE_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/testdata")
  if(QUORVALE_SANITIZE_THREAD)
    # The thread checker's build names the tests it runs itself (core/CMakeLists.txt).
  elseif(QUORVALE_SANITIZE)
    quorvale_test_shards(${name} "" "C.UTF-8")
    foreach(loc IN LISTS ARG_LOCALES)
      quorvale_test_shards(${name} "${loc}/" "${loc}")
    endforeach()
  else()
    # Labelled after their executable, so that a run can leave one executable's tests out.
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "LC_ALL=C.UTF-8" LABELS ${name})
    foreach(loc IN LISTS ARG_LOCALES)
      gtest_discover_tests(${name} TEST_PREFIX "${loc}/" DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "LC_ALL=${loc}" LABELS ${name})
    endforeach()
  endif()
endfunction()

# Under the sanitizers a test process takes a good part of a second to start (the
# application's with its Qt set-up on top), which one process per test would pay thousands of
# times. There each executable's tests run in QUORVALE_TEST_SHARDS processes instead, an entry
# each (scripts/run-test-shard); the tests of one process run one after another in it, so what
# a test leaves behind meets the tests after it, as in any run of the whole executable.
set(QUORVALE_TEST_SHARDS 8 CACHE STRING "Processes per test executable in a sanitizer build")
function(quorvale_test_shards name prefix locale)
  math(EXPR last "${QUORVALE_TEST_SHARDS} - 1")
  foreach(shard RANGE ${last})
    set(test "${prefix}${name}.shard-${shard}-of-${QUORVALE_TEST_SHARDS}")
    add_test(NAME ${test} COMMAND ${PROJECT_SOURCE_DIR}/scripts/run-test-shard
             $<TARGET_FILE:${name}> ${shard} ${QUORVALE_TEST_SHARDS})
    set_tests_properties(${test} PROPERTIES ENVIRONMENT "LC_ALL=${locale}")
    # Without timings of an earlier run ctest starts the costliest entries first: the Qt
    # layers' shards take several times the core's, and started last they would end the run
    # alone.
    if(NOT name STREQUAL "quorvale_core_tests")
      set_tests_properties(${test} PROPERTIES COST 100)
    endif()
  endforeach()
endfunction()
