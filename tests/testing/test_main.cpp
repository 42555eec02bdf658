// Entry of the end-to-end tests: the process becomes DPI-aware before any
// test looks at a window, so that what it reads of Quillet's windows are
// physical pixels at every DPI the tests set.
#include <gtest/gtest.h>

#include "tests/testing/window_capture.h"

int main(int argc, char** argv) {
  quillet::testing::MakeProcessDpiAware();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
