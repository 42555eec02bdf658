// The application of the embedding's tests: runs whatever body the test
// program set.
#include "embedding/dll/testing/test_app.h"

#include <atomic>

namespace {
std::atomic<TestAppBody> body{nullptr};
std::atomic<void*> body_context{nullptr};
}  // namespace

extern "C" __declspec(dllexport) void TestAppSetBody(TestAppBody new_body,
                                                     void* context) {
  body_context = context;
  body = new_body;
}

extern "C" __declspec(dllexport) int QuilletAppMain(
    const QuilletEngineApi* engine, int argc, const char* const* argv) {
  TestAppBody run = body;
  return run != nullptr ? run(engine, argc, argv, body_context) : 0;
}
