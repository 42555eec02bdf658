// Test entry of executables whose tests run child scenarios: the same
// executable also runs the scenario that a test asked for in a child.
#include <gtest/gtest.h>

#include "base/testing/child_scenario.h"

int main(int argc, char** argv) {
  if (quillet::testing::RunChildMainIfAsked(argc, argv)) return 0;
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
