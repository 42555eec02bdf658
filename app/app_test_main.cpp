// Test entry of the app core: the same executable also runs the child
// scenarios that the logging and lock tests watch from outside.
#include <gtest/gtest.h>

#include "app/app_test_util.h"

int main(int argc, char** argv) {
  if (firebase::testing::RunChildMainIfAsked(argc, argv)) return 0;
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
