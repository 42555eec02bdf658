// The source of quillet_test_pch (cmake/googletest.cmake), a target that
// exists for its precompiled header.
