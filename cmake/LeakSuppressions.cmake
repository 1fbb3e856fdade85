# In a sanitizer build every executable carries the leak checker's suppressions of prebuilt
# libraries (lsan-suppressions.txt), so a test, a script or a developer running one needs no
# environment for them. quorvale_leak_suppressions(target) adds them.
set(quorvale_lsan_source "")
if(QUORVALE_SANITIZE OR QUORVALE_FUZZ)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               ${CMAKE_CURRENT_LIST_DIR}/lsan-suppressions.txt)
  file(READ ${CMAKE_CURRENT_LIST_DIR}/lsan-suppressions.txt quorvale_lsan_suppressions)
  set(quorvale_lsan_source ${CMAKE_BINARY_DIR}/lsan_suppressions.cpp)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/lsan_suppressions.cpp.in ${quorvale_lsan_source} @ONLY)
endif()

function(quorvale_leak_suppressions target)
  if(quorvale_lsan_source)
    target_sources(${target} PRIVATE ${quorvale_lsan_source})
    set_source_files_properties(${quorvale_lsan_source} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON
                                SKIP_PRECOMPILE_HEADERS ON)
  endif()
endfunction()
