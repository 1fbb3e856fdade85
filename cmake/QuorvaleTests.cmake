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
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "LC_ALL=C.UTF-8")
  foreach(loc IN LISTS ARG_LOCALES)
    gtest_discover_tests(${name} TEST_PREFIX "${loc}/" DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "LC_ALL=${loc}")
  endforeach()
endfunction()
