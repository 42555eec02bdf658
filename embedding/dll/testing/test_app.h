// The test application's hook: the test program loads the application
// module itself and sets the body that the entry function runs.
#ifndef QUILLET_EMBEDDING_DLL_TESTING_TEST_APP_H_
#define QUILLET_EMBEDDING_DLL_TESTING_TEST_APP_H_

#include "embedding/app_interface.h"

#if defined(__cplusplus)
extern "C" {
#endif

typedef int (*TestAppBody)(const QuilletEngineApi* engine, int argc,
                           const char* const* argv, void* context);

// Exported by the test application as "TestAppSetBody". Without a body the
// entry function returns 0 at once.
typedef void (*TestAppSetBodyFunction)(TestAppBody body, void* context);

#if defined(__cplusplus)
}  // extern "C"
#endif

#endif  // QUILLET_EMBEDDING_DLL_TESTING_TEST_APP_H_
