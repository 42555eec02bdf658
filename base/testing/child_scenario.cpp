// The scenario registry and the child's side of a run; the parent's side is
// per platform (child_scenario_windows.cpp, child_scenario_posix.cpp).
#include "base/testing/child_scenario.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace quillet {
namespace testing {
namespace {

struct ChildScenario {
  std::string name;
  std::function<void()> body;
};

std::vector<ChildScenario>& Scenarios() {
  static std::vector<ChildScenario> scenarios;
  return scenarios;
}

}  // namespace

bool RegisterChildScenario(const char* name, std::function<void()> body) {
  Scenarios().push_back({name, std::move(body)});
  return true;
}

bool RunChildMainIfAsked(int argc, char** argv) {
  if (argc < 3 || std::strcmp(argv[1], "--child") != 0) return false;
  for (const ChildScenario& scenario : Scenarios()) {
    if (scenario.name == argv[2]) {
      scenario.body();
      std::fflush(stdout);
      return true;
    }
  }
  std::fprintf(stderr, "unknown child scenario %s\n", argv[2]);
  std::exit(99);
}

}  // namespace testing
}  // namespace quillet
