# GoogleTest and GoogleMock compiled for the target from Debian's sources.
set(QUILLET_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest source")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory(${QUILLET_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
quillet_test_code(gtest gtest_main gmock gmock_main)

# GoogleTest's and GoogleMock's headers, with the standard headers the tests
# use most, precompiled once per build and taken by every test
# (quillet_add_test; parsing them was a third of a test's compile). The
# tests compile with the same options as this target, so its header is
# valid for all of them.
add_library(quillet_test_pch OBJECT ${PROJECT_SOURCE_DIR}/cmake/test_pch.cpp)
target_link_libraries(quillet_test_pch PRIVATE GTest::gtest GTest::gmock)
target_precompile_headers(quillet_test_pch PRIVATE
  <gmock/gmock.h> <gtest/gtest.h>
  <cstdint> <filesystem> <functional> <map> <memory> <optional> <string>
  <vector> $<$<BOOL:${WIN32}>:<windows.h$<ANGLE-R>>)
quillet_test_code(quillet_test_pch)
