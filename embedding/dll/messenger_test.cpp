// The messenger's counted reference, compiled into the test: what it holds
// (its channel) goes with the last release, and not before.
#include "embedding/dll/messenger.h"

#include <windows.h>

#include <memory>

#include "embedding/dll/app_channel.h"
#include "gtest/gtest.h"

namespace quillet {
namespace embedder {
namespace {

TEST(Messenger, TheLastReleaseFreesIt) {
  auto channel = std::make_shared<AppChannel>(nullptr, WM_APP);
  const std::weak_ptr<AppChannel> held = channel;
  auto* messenger = new Messenger(std::move(channel));  // the engine's
  messenger->AddRef();
  messenger->AddRef();
  messenger->Release();
  messenger->Release();
  EXPECT_FALSE(held.expired()) << "freed while a reference remains";
  messenger->Release();
  EXPECT_TRUE(held.expired()) << "the last release leaked the messenger";
}

}  // namespace
}  // namespace embedder
}  // namespace quillet
