# GoogleTest and GoogleMock compiled for the target from Debian's sources.
set(QUILLET_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest source")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory(${QUILLET_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
quillet_not_shipped(gtest gtest_main gmock gmock_main)
quillet_test_code(gtest gtest_main gmock gmock_main)
