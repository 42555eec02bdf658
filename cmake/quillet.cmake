# Shared helpers for the subsystem folders.

# quillet_add_library(<name> SOURCES ... [DEPS ...])
# One static library per subsystem folder; headers are included by folder,
# as "base/log.h", from the repository root.
function(quillet_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# quillet_not_shipped(<target> ...)
# Targets that never ship: tests, their libraries and helper programs,
# GoogleTest, benchmarks and tools. The Windows build compiles them without
# debug information, which only the symbol files of what ships need
# (packaging moves it there) and which costs about a third of a test's
# compile time. The native builds keep it for the sanitizers' reports.
function(quillet_not_shipped)
  if(WIN32)
    foreach(target ${ARGN})
      target_compile_options(${target} PRIVATE -g0)
    endforeach()
  endif()
endfunction()

# quillet_test_code(<target> ...)
# The tests, their support libraries and GoogleTest: code the tests check
# with, not code they check, so it is compiled for a quick build, not for
# speed; the libraries under test keep their build's own flags. Under clang
# (for Windows and natively, with the sanitizers) that is -O0, which halves
# a test's compile. Under GCC it is -O1: it takes a quarter off as -O0
# does, and -O0's objects are so large that linking the tests would cost
# more than the compiles save. (Benchmarks are not test code: their floors
# must be compiled as the product is.)
# Test code never ships, so this marks it not shipped too.
function(quillet_test_code)
  quillet_not_shipped(${ARGN})
  foreach(target ${ARGN})
    target_compile_options(${target} PRIVATE
      $<IF:$<CXX_COMPILER_ID:GNU>,-O1,-O0>)
  endforeach()
endfunction()

# quillet_add_test(<name> SOURCES ... [DEPS ...] [NO_GTEST_MAIN])
# One GoogleTest executable per subsystem, run through Wine by ctest (or
# natively in the native build).
function(quillet_add_test name)
  cmake_parse_arguments(ARG "NO_GTEST_MAIN" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  if(ARG_NO_GTEST_MAIN)
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock)
  else()
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest_main GTest::gmock)
  endif()
  quillet_test_code(${name})
  target_precompile_headers(${name} REUSE_FROM quillet_test_pch)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES TIMEOUT 600)
  if(NOT WIN32)
    # The local application-data folder of a native test (LocalAppDataFolder
    # in base/file_util_posix.cpp, under AppDataDir) is a folder of its own
    # in the build tree, never the user's.
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT
      QUILLET_DATA_DIR=${CMAKE_CURRENT_BINARY_DIR}/${name}-data)
  endif()
endfunction()

# quillet_add_fuzzer(<name> SOURCES ... [DEPS ...])
# A libFuzzer target: the sources define LLVMFuzzerTestOneInput, and the
# executable is built with -fsanitize=fuzzer,address,undefined. Built only
# natively with QUILLET_FUZZ ON (cmake/native.cmake); elsewhere the call
# adds nothing.
function(quillet_add_fuzzer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  if(WIN32 OR NOT QUILLET_FUZZ)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
endfunction()
