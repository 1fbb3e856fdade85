# House warnings: on for our own targets, and clean.
function(quorvale_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
    -Wold-style-cast -Wcast-align -Woverloaded-virtual -Wconversion -Wno-sign-conversion
    -Wimplicit-fallthrough -Wnull-dereference)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wduplicated-cond -Wlogical-op)
  endif()
  if(CMAKE_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # A unity build reads each unit as an included file, so g++ takes a unit's own file-local
    # types for a header's, which they are not.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
  if(QUORVALE_SANITIZE_THREAD)
    # The thread checker's instrumentation misleads g++ 12's flow analysis into warnings about
    # standard-library code that plain builds do not raise.
    target_compile_options(${target} PRIVATE -Wno-maybe-uninitialized -Wno-null-dereference)
  endif()
endfunction()
