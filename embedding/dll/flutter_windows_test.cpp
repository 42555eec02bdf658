// Tests of flutter_windows.dll through its C interface, with a test
// application (test_data/app.so) whose body each test sets. Application
// bodies run on the application thread and only record; the checks run on
// the main thread, which pumps messages with bounded waits.
#include "embedding/flutter_windows.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/win/unique_resource.h"
#include "embedding/app_interface.h"
#include "embedding/dll/testing/embedding_test_util.h"
#include "gtest/gtest.h"

namespace {

using Bytes = std::vector<uint8_t>;
using quillet::testing::HostWindow;
using quillet::testing::PumpUntil;
using quillet::testing::Send;
using quillet::testing::TestAppFixture;

// Pumps until everything posted to this thread before now has been handled:
// posts a marker behind it and waits for the marker.
void PumpPending() {
  // The window procedure below is a lambda without captures, as a WNDPROC must be, so it can reach
  // this flag only because the flag is static.
  static bool seen = false;
  // Made on the first call and kept for later ones. A window's messages go to the thread that
  // created it, so each later call has to come from that same thread.
  static const HWND marker_window = [] {
    WNDCLASSEXW window_class = {};
    window_class.cbSize = sizeof(window_class);
    window_class.lpfnWndProc = [](HWND hwnd, UINT message, WPARAM wparam,
                                  LPARAM lparam) -> LRESULT {
      if (message == WM_APP) {
        seen = true;
        return 0;
      }
      return DefWindowProcW(hwnd, message, wparam, lparam);
    };
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = L"QuilletTestMarker";
    RegisterClassExW(&window_class);
    return CreateWindowExW(0, L"QuilletTestMarker", L"", 0, 0, 0, 0, 0,
                           HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr),
                           nullptr);
  }();
  // Cleared before the post; the true left by an earlier call would end the wait at once.
  seen = false;
  // Posted messages are taken in the order they were posted, so the marker comes out behind what
  // already waits. Timer and paint messages are made only when no posted ones are left, so this
  // wait does not cover them.
  PostMessageW(marker_window, WM_APP, 0, 0);
  EXPECT_TRUE(PumpUntil([] { return seen; }));
}

// Takes the characters without a closing zero, the form in which the embedding channel's commands
// are sent and its answers compared.
Bytes BytesOf(const std::string& text) {
  return Bytes(text.begin(), text.end());
}

// Gives each test either an engine alone, in engine_, or a controller with its engine, in
// controller_. TearDown destroys whatever these two still hold, so a test that destroys one itself
// must set the pointer back to null.
class FlutterWindowsTest : public TestAppFixture {
 protected:
  // Stops the engines before the fixture clears the application's body.
  void TearDown() override {
    if (controller_ != nullptr)
      FlutterDesktopViewControllerDestroy(controller_);
    if (engine_ != nullptr) FlutterDesktopEngineDestroy(engine_);
    TestAppFixture::TearDown();
  }

  // An engine over test_data, given relative to the executable.
  FlutterDesktopEngineRef CreateEngine(std::vector<const char*> args = {}) {
    // Fields not set here stay zero, among them the entry point's name; the arguments test counts
    // on that when it expects the name main.
    FlutterDesktopEngineProperties properties = {};
    properties.assets_path = L"test_data\\flutter_assets";
    properties.icu_data_path = L"test_data\\icudtl.dat";
    properties.aot_library_path = L"test_data\\app.so";
    properties.dart_entrypoint_argc = static_cast<int>(args.size());
    // The pointer array ends with this call, before the caller runs the engine, so the arguments
    // can reach the application only if creation has taken them over.
    properties.dart_entrypoint_argv = args.empty() ? nullptr : args.data();
    return FlutterDesktopEngineCreate(&properties);
  }

  // Runs an engine without a view.
  FlutterDesktopEngineRef StartEngine() {
    // Stored before the run is tried, so that TearDown destroys the engine even when running it
    // fails.
    engine_ = CreateEngine();
    EXPECT_NE(engine_, nullptr);
    EXPECT_TRUE(FlutterDesktopEngineRun(engine_, nullptr));
    return engine_;
  }

  // Runs an engine with a view of the given size.
  FlutterDesktopViewControllerRef StartController(int width, int height) {
    // Not kept in engine_, or TearDown would destroy it a second time after the controller. Tests
    // that need it ask the controller for it.
    FlutterDesktopEngineRef engine = CreateEngine();
    // EXPECT rather than ASSERT, since ASSERT returns without a value and so fits only void
    // functions. Callers check the result themselves.
    EXPECT_NE(engine, nullptr);
    controller_ = FlutterDesktopViewControllerCreate(width, height, engine);
    EXPECT_NE(controller_, nullptr);
    return controller_;
  }

  // Clearing the pointer keeps TearDown from destroying the engine twice and lets a test start
  // another one, as the loop over odd answers does.
  void DestroyEngine() {
    FlutterDesktopEngineDestroy(engine_);
    engine_ = nullptr;
  }

  FlutterDesktopEngineRef engine_ = nullptr;
  FlutterDesktopViewControllerRef controller_ = nullptr;
};

TEST_F(FlutterWindowsTest, EngineCreationChecksTheProjectFiles) {
  struct Case {
    const char* name;
    const wchar_t* assets;
    const wchar_t* icu_data;
    const wchar_t* application;
    bool created;
  };
  // The first row is the good one. The others spoil one path each, except the row that moves all
  // three into a folder that is not there. The row with flutter_windows.dll names a real library,
  // so that it fails for what the library lacks and not for a missing file.
  const Case cases[] = {
      {"relative paths under the executable's folder",
       L"test_data\\flutter_assets", L"test_data\\icudtl.dat",
       L"test_data\\app.so", true},
      {"no data folder", L"no_data\\flutter_assets", L"no_data\\icudtl.dat",
       L"no_data\\app.so", false},
      {"no application", L"test_data\\flutter_assets", L"test_data\\icudtl.dat",
       L"test_data\\missing.so", false},
      {"no ICU data", L"test_data\\flutter_assets", L"test_data\\missing.dat",
       L"test_data\\app.so", false},
      {"assets path is a file", L"test_data\\icudtl.dat",
       L"test_data\\icudtl.dat", L"test_data\\app.so", false},
      {"a library without the entry function", L"test_data\\flutter_assets",
       L"test_data\\icudtl.dat", L"flutter_windows.dll", false},
      {"missing path", nullptr, L"test_data\\icudtl.dat", L"test_data\\app.so",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FlutterDesktopEngineProperties properties = {};
    properties.assets_path = c.assets;
    properties.icu_data_path = c.icu_data;
    properties.aot_library_path = c.application;
    FlutterDesktopEngineRef engine = FlutterDesktopEngineCreate(&properties);
    // EXPECT, so that one wrong row does not hide the rows after it.
    EXPECT_EQ(engine != nullptr, c.created);
    // In the rows where creation is refused this passes null, so the test also needs a destroy
    // that accepts null.
    FlutterDesktopEngineDestroy(engine);
  }
  // Absolute paths are taken as they are.
  FlutterDesktopEngineProperties properties = {};
  // The properties hold bare pointers, so the strings are named variables that last until the
  // engine has been created; c_str() of a temporary would dangle.
  const std::wstring assets = TestDataPath(L"flutter_assets");
  const std::wstring icu_data = TestDataPath(L"icudtl.dat");
  const std::wstring application = TestDataPath(L"app.so");
  properties.assets_path = assets.c_str();
  properties.icu_data_path = icu_data.c_str();
  properties.aot_library_path = application.c_str();
  FlutterDesktopEngineRef engine = FlutterDesktopEngineCreate(&properties);
  EXPECT_NE(engine, nullptr);
  // This engine was created but never run, and destroying it must still succeed.
  EXPECT_TRUE(FlutterDesktopEngineDestroy(engine));
  EXPECT_EQ(FlutterDesktopEngineCreate(nullptr), nullptr);
}

TEST_F(FlutterWindowsTest, ApplicationGetsItsArgumentsOnItsOwnThread) {
  std::mutex mutex;
  std::vector<std::string> received;
  std::string entry_point;
  std::string assets_path;
  DWORD app_thread = 0;
  std::atomic<bool> done{false};
  SetBody(
      [&](const QuilletEngineApi* api, const std::vector<std::string>& args) {
        // Held until the body returns, so the main thread, which takes the same mutex after seeing
        // done, reads the results only when all of them are written.
        std::lock_guard<std::mutex> lock(mutex);
        received = args;
        entry_point = api->entry_point;
        assets_path = api->assets_path;
        app_thread = GetCurrentThreadId();
        done = true;
        return 0;
      });
  // The second argument is one non-ASCII character as two UTF-8 bytes and the third is empty:
  // neither may be converted, dropped or used to end the list early.
  engine_ = CreateEngine({"a", "\xC3\xA9", ""});
  ASSERT_NE(engine_, nullptr);
  EXPECT_FALSE(done) << "the application runs only once the engine runs";
  ASSERT_TRUE(FlutterDesktopEngineRun(engine_, nullptr));
  // An engine runs once; a second run is refused and must not disturb the first.
  EXPECT_FALSE(FlutterDesktopEngineRun(engine_, nullptr));
  ASSERT_TRUE(PumpUntil([&] { return done.load(); }));
  std::lock_guard<std::mutex> lock(mutex);
  EXPECT_EQ(received, (std::vector<std::string>{"a", "\xC3\xA9", ""}));
  // Neither the properties nor the run named an entry point, so this is the default.
  EXPECT_EQ(entry_point, "main");
  // Only this part is looked for, because the path was given relative to the executable's folder
  // and what precedes it depends on where that is.
  EXPECT_NE(assets_path.find("test_data\\flutter_assets"), std::string::npos)
      << assets_path;
  EXPECT_NE(app_thread, GetCurrentThreadId());
}

TEST_F(FlutterWindowsTest, MessagesReachHandlersOnTheMainThread) {
  struct Exchange {
    const char* channel;
    Bytes message;
    Bytes expected_reply;
  };
  // Large enough to show that long messages arrive whole. The bytes count up modulo 256, so the
  // last one, at index 299999, is 223, and the reversed reply starts with 223, 222, 221. A lost or
  // shifted piece would break the pattern.
  Bytes large(300000);
  for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<uint8_t>(i);
  Bytes large_reversed(large.rbegin(), large.rend());
  // The echo handler answers with the message reversed.
  const std::vector<Exchange> exchanges = {
      {"test/echo", {1, 2, 3}, {3, 2, 1}},
      {"test/echo", {}, {}},
      {"test/echo", large, large_reversed},
      {"test/no-handler", {7, 8}, {}},
      {"test/removed", {9}, {}},
      {"test/echo", {0, 0xFF}, {0xFF, 0}},
  };
  std::mutex mutex;
  std::vector<Bytes> replies;
  std::vector<QuilletSendResult> results;
  std::atomic<bool> done{false};
  SetBody([&](const QuilletEngineApi* api, const std::vector<std::string>&) {
    // Read here without the lock: the table is const and complete before the engine starts.
    for (const Exchange& exchange : exchanges) {
      QuilletSendResult result;
      // Send waits for the main thread's answer, so the mutex is taken only afterwards, for the
      // two push_backs.
      Bytes reply = Send(api, exchange.channel, exchange.message, &result);
      std::lock_guard<std::mutex> lock(mutex);
      replies.push_back(reply);
      results.push_back(result);
    }
    done = true;
    return 0;
  });
  StartEngine();
  FlutterDesktopMessengerRef messenger =
      FlutterDesktopEngineGetMessenger(engine_);
  ASSERT_NE(messenger, nullptr);
  EXPECT_TRUE(FlutterDesktopMessengerIsAvailable(messenger));
  // Needs no lock, because the handler runs on the thread that pumps. The thread ids recorded here
  // are what checks that.
  struct Seen {
    std::vector<DWORD> threads;
    std::vector<std::string> channels;
  } seen;
  auto echo = [](FlutterDesktopMessengerRef messenger,
                 const FlutterDesktopMessage* message, void* user_data) {
    auto* seen = static_cast<Seen*>(user_data);
    seen->threads.push_back(GetCurrentThreadId());
    seen->channels.push_back(message->channel);
    Bytes reversed(message->message, message->message + message->message_size);
    std::reverse(reversed.begin(), reversed.end());
    // The response handle ties the answer to this one message; the channel's name plays no part in
    // it.
    FlutterDesktopMessengerSendResponse(messenger, message->response_handle,
                                        reversed.data(), reversed.size());
  };
  // The application may already have sent its first message, but handlers run only while this
  // thread pumps. Setting them all before PumpUntil is therefore early enough.
  FlutterDesktopMessengerSetCallback(messenger, "test/echo", echo, &seen);
  FlutterDesktopMessengerSetCallback(messenger, "test/removed", echo, &seen);
  // A null callback removes the handler set just above, so messages to test/removed are treated
  // like those to a channel that never had one.
  FlutterDesktopMessengerSetCallback(messenger, "test/removed", nullptr,
                                     nullptr);
  ASSERT_TRUE(PumpUntil([&] { return done.load(); }));

  std::lock_guard<std::mutex> lock(mutex);
  ASSERT_EQ(replies.size(), exchanges.size());
  for (size_t i = 0; i < exchanges.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(replies[i], exchanges[i].expected_reply);
    // A message without a handler counts as replied, with no bytes. The result is what tells this
    // from a send cut short by shutdown.
    EXPECT_EQ(results[i], kQuilletSendReplied);
  }
  // Four of the six exchanges go to test/echo. The one to test/removed would add an entry here if
  // its handler were still in place.
  EXPECT_EQ(seen.channels, std::vector<std::string>(4, "test/echo"));
  for (DWORD thread : seen.threads) EXPECT_EQ(thread, GetCurrentThreadId());
}

TEST_F(FlutterWindowsTest, ResponsesMayComeLaterFromAnyThreadOnce) {
  // Stored only after both replies are written, so once the main thread reads 1 it can read them
  // without a mutex.
  std::atomic<int> done{0};
  Bytes first_reply;
  Bytes second_reply;
  SetBody([&](const QuilletEngineApi* api, const std::vector<std::string>&) {
    first_reply = Send(api, "test/later", {1});
    second_reply = Send(api, "test/later", {2});
    done = 1;
    return 0;
  });
  StartEngine();
  FlutterDesktopMessengerRef messenger =
      FlutterDesktopEngineGetMessenger(engine_);
  // The handler only stores the response handle and returns. The handle has to stay usable after
  // the callback, until somebody answers.
  std::vector<const FlutterDesktopMessageResponseHandle*> handles;
  FlutterDesktopMessengerSetCallback(
      messenger, "test/later",
      [](FlutterDesktopMessengerRef, const FlutterDesktopMessage* message,
         void* user_data) {
        static_cast<std::vector<const FlutterDesktopMessageResponseHandle*>*>(
            user_data)
            ->push_back(message->response_handle);
      },
      &handles);
  // Exactly one, since the application stays blocked in its first Send until that message is
  // answered; the second handle can appear only after answer(handles[0], 10).
  ASSERT_TRUE(PumpUntil([&] { return handles.size() == 1; }));
  auto answer = [messenger](const FlutterDesktopMessageResponseHandle* handle,
                            uint8_t value) {
    std::thread([=] {
      // The lock spans both the check and the send. Messenger::Detach takes the same lock first,
      // so the engine cannot go away between them.
      FlutterDesktopMessengerLock(messenger);
      if (FlutterDesktopMessengerIsAvailable(messenger)) {
        FlutterDesktopMessengerSendResponse(messenger, handle, &value, 1);
      }
      FlutterDesktopMessengerUnlock(messenger);
    }).join();
  };
  answer(handles[0], 10);
  ASSERT_TRUE(PumpUntil([&] { return handles.size() == 2; }));
  // A second answer to the first message goes nowhere; the second message
  // still gets its own.
  answer(handles[0], 11);
  answer(handles[1], 20);
  ASSERT_TRUE(PumpUntil([&] { return done.load() == 1; }));
  // The three values differ, so the stray 11 would be noticed whether it replaced the first reply
  // or slipped into the second.
  EXPECT_EQ(first_reply, Bytes{10});
  EXPECT_EQ(second_reply, Bytes{20});
}

// Handlers that answer in ways the application must be shielded from.
void AnswerTwice(FlutterDesktopMessengerRef messenger,
                 const FlutterDesktopMessage* message, void*) {
  const uint8_t first = 10;
  const uint8_t second = 11;
  FlutterDesktopMessengerSendResponse(messenger, message->response_handle,
                                      &first, 1);
  FlutterDesktopMessengerSendResponse(messenger, message->response_handle,
                                      &second, 1);
}
// A length of 5 with no data to read: the length must not be believed, and the application gets an
// empty reply.
void AnswerWithoutData(FlutterDesktopMessengerRef messenger,
                       const FlutterDesktopMessage* message, void*) {
  FlutterDesktopMessengerSendResponse(messenger, message->response_handle,
                                      nullptr, 5);
}

TEST_F(FlutterWindowsTest, OddAnswersGiveTheApplicationASoundReply) {
  const struct {
    const char* name;
    FlutterDesktopMessageCallback handler;
    Bytes expected;
  } rows[] = {
      // Answered once: a second answer changes nothing, even given before
      // the application has taken the first (answered back to back on the
      // main thread, it almost always comes before the application wakes).
      {"two answers: the first", AnswerTwice, Bytes{10}},
      {"no data but a length: empty", AnswerWithoutData, Bytes{}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::atomic<bool> done{false};
    // A filler that no row expects, so that a reply never written cannot pass for the empty one.
    Bytes reply{0xAA};
    SetBody([&](const QuilletEngineApi* api, const std::vector<std::string>&) {
      reply = Send(api, "test/odd", {1});
      done = true;
      return 0;
    });
    StartEngine();
    FlutterDesktopMessengerSetCallback(
        FlutterDesktopEngineGetMessenger(engine_), "test/odd", row.handler,
        nullptr);
    ASSERT_TRUE(PumpUntil([&] { return done.load(); }));
    EXPECT_EQ(reply, row.expected);
    // The body refers to this pass's reply and done, so its engine has to end before they go out
    // of scope. The next pass then starts an engine of its own.
    DestroyEngine();
  }
}

TEST_F(FlutterWindowsTest, ShutdownAnswersAWaitingApplicationAndStopsIt) {
  std::atomic<bool> ended{false};
  QuilletSendResult waited_result = kQuilletSendReplied;
  QuilletSendResult later_result = kQuilletSendReplied;
  Bytes waited_reply{0xAA};
  bool told_to_stop = false;
  SetBody([&](const QuilletEngineApi* api, const std::vector<std::string>&) {
    waited_reply = Send(api, "test/never", {1}, &waited_result);
    Send(api, "test/never", {2}, &later_result);
    told_to_stop = api->wait_for_stop(api->engine, 60000);
    ended = true;
    return 0;
  });
  StartEngine();
  FlutterDesktopMessengerRef messenger =
      FlutterDesktopEngineGetMessenger(engine_);
  const FlutterDesktopMessageResponseHandle* handle = nullptr;
  FlutterDesktopMessengerSetCallback(
      messenger, "test/never",
      [](FlutterDesktopMessengerRef, const FlutterDesktopMessage* message,
         void* user_data) {
        *static_cast<const FlutterDesktopMessageResponseHandle**>(user_data) =
            message->response_handle;
      },
      &handle);
  ASSERT_TRUE(PumpUntil([&] { return handle != nullptr; }));

  FlutterDesktopMessengerAddRef(messenger);
  DestroyEngine();
  // The application has ended before the engine was gone.
  EXPECT_TRUE(ended);
  EXPECT_EQ(waited_result, kQuilletSendStopped);
  EXPECT_TRUE(waited_reply.empty());
  EXPECT_EQ(later_result, kQuilletSendStopped);
  EXPECT_TRUE(told_to_stop);
  // The messenger outlives its engine as long as it is referenced.
  EXPECT_FALSE(FlutterDesktopMessengerIsAvailable(messenger));
  uint8_t late = 1;
  FlutterDesktopMessengerSendResponse(messenger, handle, &late, 1);
  EXPECT_FALSE(FlutterDesktopMessengerSend(messenger, "x", &late, 1));
  FlutterDesktopMessengerRelease(messenger);
}

TEST_F(FlutterWindowsTest, HostMessagesGetEmptyRepliesOnTheMainThread) {
  StartEngine();
  FlutterDesktopMessengerRef messenger =
      FlutterDesktopEngineGetMessenger(engine_);
  struct Replies {
    int count = 0;
    // Starts at a size no reply here has, so the 0 checked later must have been written by the
    // callback.
    size_t size = 99;
    DWORD thread = 0;
  } replies;
  auto on_reply = [](const uint8_t*, size_t size, void* user_data) {
    auto* replies = static_cast<Replies*>(user_data);
    ++replies->count;
    replies->size = size;
    replies->thread = GetCurrentThreadId();
  };
  const uint8_t message[] = {1, 2};
  // Sent without a reply callback, so it must add nothing to the count, which reaches 1 through
  // the next message alone.
  EXPECT_TRUE(FlutterDesktopMessengerSend(messenger, "test/host", message, 2));
  ASSERT_TRUE(FlutterDesktopMessengerSendWithReply(
      messenger, "test/host", message, 2, on_reply, &replies));
  EXPECT_EQ(replies.count, 0) << "the reply comes later, not in the call";
  ASSERT_TRUE(PumpUntil([&] { return replies.count == 1; }));
  EXPECT_EQ(replies.size, 0u);
  EXPECT_EQ(replies.thread, GetCurrentThreadId());
  // A reply still due at shutdown comes then, empty.
  ASSERT_TRUE(FlutterDesktopMessengerSendWithReply(
      messenger, "test/host", message, 2, on_reply, &replies));
  // Nothing is pumped between the send and this call, so the reply is still outstanding and the
  // count has to go from 1 to 2 inside the call.
  DestroyEngine();
  EXPECT_EQ(replies.count, 2);
}

// Answers with the message reversed.
void ReplyReversed(FlutterDesktopMessengerRef messenger,
                   const FlutterDesktopMessage* message, void*) {
  Bytes reversed(message->message, message->message + message->message_size);
  std::reverse(reversed.begin(), reversed.end());
  FlutterDesktopMessengerSendResponse(messenger, message->response_handle,
                                      reversed.data(), reversed.size());
}

// Removes from this thread's queue the engine's notification (WM_APP + 1)
// that `wparam` names, as a full queue would lose it. False when none came
// within the pump's time limit.
bool LoseNotification(WPARAM wparam) {
  // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 it
  // gives 0x20, that is 32 ms.
  const DWORD start = GetTickCount();
  while (GetTickCount() - start < quillet::testing::kPumpTimeoutMs) {
    MSG message;
    // Equal bounds take out this one message number and leave all others queued. The null window
    // means any window of this thread.
    while (PeekMessageW(&message, nullptr, WM_APP + 1, WM_APP + 1, PM_REMOVE)) {
      // PM_REMOVE has already taken it off the queue, so returning without dispatching it is what
      // loses it.
      if (message.wParam == wparam) return true;
      // Notifications of other kinds are passed on, so that only the named one goes missing.
      DispatchMessageW(&message);
    }
    // Sleeps until a message is posted, 20 ms at most. The result is not needed, since the loop
    // looks at the queue again either way.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_POSTMESSAGE);
  }
  return false;
}

TEST_F(FlutterWindowsTest, AMessageWhoseNotificationWasLostGoesWithTheNext) {
  std::atomic<bool> replied{false};
  Bytes reply;
  SetBody([&](const QuilletEngineApi* api, const std::vector<std::string>&) {
    reply = Send(api, "test/echo", {1, 2});
    replied = true;
    return 0;
  });
  StartEngine();
  FlutterDesktopMessengerRef messenger =
      FlutterDesktopEngineGetMessenger(engine_);
  FlutterDesktopMessengerSetCallback(messenger, "test/echo", ReplyReversed,
                                     nullptr);
  // The wparam with which the engine announces a waiting message; it has to match the engine's own
  // value.
  constexpr WPARAM kMessageWaits = 1;
  // Must come before any pumping, which would dispatch the notification and deliver the message in
  // the normal way.
  ASSERT_TRUE(LoseNotification(kMessageWaits));

  // The mailbox's next event, of another kind: the host sends the
  // application a message. The waiting message goes with it.
  const uint8_t message[] = {3};
  // The reply callback does nothing but is needed: Messenger::SendToApp queues an event only when
  // there is one to call.
  ASSERT_TRUE(FlutterDesktopMessengerSendWithReply(
      messenger, "test/host", message, 1, [](const uint8_t*, size_t, void*) {},
      nullptr));
  ASSERT_TRUE(PumpUntil([&] { return replied.load(); }));
  EXPECT_EQ(reply, (Bytes{2, 1}));
}

// Destruction handlers record the registrars in the order they ran.
std::vector<FlutterDesktopPluginRegistrarRef> destroyed_registrars;
// A destruction handler receives the registrar and no user data, so the record has to be a global.
void RecordDestroyed(FlutterDesktopPluginRegistrarRef registrar) {
  destroyed_registrars.push_back(registrar);
}
// Set first and then replaced, to show that a registrar keeps only its latest handler.
void NeverCalled(FlutterDesktopPluginRegistrarRef) { ADD_FAILURE(); }

TEST_F(FlutterWindowsTest, RegistrarsComeInCreationOrderAndGoAtShutdown) {
  std::mutex mutex;
  Bytes listed;
  Bytes font_reloads;
  Bytes unknown;
  std::atomic<bool> go{false};
  std::atomic<bool> done{false};
  SetBody([&](const QuilletEngineApi* api, const std::vector<std::string>&) {
    // Waits through wait_for_stop, so that if the test gives up before setting go, the shutdown
    // still ends the body.
    while (!go) {
      if (api->wait_for_stop(api->engine, 5)) return 1;
    }
    // Held across the sends without a deadlock, because the main thread takes the mutex only after
    // done, and until then it is free to pump and answer.
    std::lock_guard<std::mutex> lock(mutex);
    // The test sets no handler for this channel, so the answers come from the library itself.
    listed = Send(api, QUILLET_EMBEDDING_CHANNEL, BytesOf("registrars"));
    font_reloads =
        Send(api, QUILLET_EMBEDDING_CHANNEL, BytesOf("font-reloads"));
    unknown = Send(api, QUILLET_EMBEDDING_CHANNEL, BytesOf("what"));
    done = true;
    return 0;
  });
  StartEngine();
  // B is asked for before A, so that creation order and alphabetical order differ in the checks
  // below.
  FlutterDesktopPluginRegistrarRef b =
      FlutterDesktopEngineGetPluginRegistrar(engine_, "PluginB");
  FlutterDesktopPluginRegistrarRef a =
      FlutterDesktopEngineGetPluginRegistrar(engine_, "PluginA");
  // A known name gives back the same registrar, and the list must then show PluginB only once.
  EXPECT_EQ(FlutterDesktopEngineGetPluginRegistrar(engine_, "PluginB"), b);
  FlutterDesktopPluginRegistrarRef c =
      FlutterDesktopEngineGetPluginRegistrar(engine_, "PluginC");
  ASSERT_TRUE(a != nullptr && b != nullptr && c != nullptr);
  EXPECT_TRUE(a != b && b != c && a != c);
  EXPECT_EQ(FlutterDesktopPluginRegistrarGetMessenger(a),
            FlutterDesktopEngineGetMessenger(engine_));
  EXPECT_EQ(FlutterDesktopRegistrarGetTextureRegistrar(a),
            FlutterDesktopEngineGetTextureRegistrar(engine_));
  EXPECT_NE(FlutterDesktopRegistrarGetTextureRegistrar(a), nullptr);
  // This engine was started without a view. The test of the view checks the other case.
  EXPECT_EQ(FlutterDesktopPluginRegistrarGetView(a), nullptr);
  FlutterDesktopEngineReloadSystemFonts(engine_);
  FlutterDesktopEngineReloadSystemFonts(engine_);
  // Set after the registrars and both font reloads exist, so the body's questions see all of them.
  go = true;
  ASSERT_TRUE(PumpUntil([&] { return done.load(); }));
  {
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(std::string(listed.begin(), listed.end()),
              "PluginB\nPluginA\nPluginC\n");
    EXPECT_EQ(std::string(font_reloads.begin(), font_reloads.end()), "2");
    EXPECT_TRUE(unknown.empty());
  }
  // The record is global and may hold entries from an earlier pass in the same process.
  destroyed_registrars.clear();
  // Handlers are set in the order a, b, c, yet b, a, c is expected: creation order decides, not
  // the order of setting.
  FlutterDesktopPluginRegistrarSetDestructionHandler(a, RecordDestroyed);
  FlutterDesktopPluginRegistrarSetDestructionHandler(b, RecordDestroyed);
  FlutterDesktopPluginRegistrarSetDestructionHandler(c, NeverCalled);
  FlutterDesktopPluginRegistrarSetDestructionHandler(c, RecordDestroyed);
  EXPECT_TRUE(destroyed_registrars.empty());
  DestroyEngine();
  EXPECT_EQ(destroyed_registrars,
            (std::vector<FlutterDesktopPluginRegistrarRef>{b, a, c}));
}

TEST_F(FlutterWindowsTest, NextFrameCallbackRunsOnceAfterAFrame) {
  StartController(200, 100);
  ASSERT_NE(controller_, nullptr);
  FlutterDesktopEngineRef engine =
      FlutterDesktopViewControllerGetEngine(controller_);
  int calls = 0;
  auto count = [](void* user_data) { ++*static_cast<int*>(user_data); };
  FlutterDesktopEngineSetNextFrameCallback(engine, count, &calls);
  // Gives a callback posted too early the chance to run, so that the zero below means something.
  PumpPending();
  EXPECT_EQ(calls, 0) << "no frame was asked for";
  FlutterDesktopViewControllerForceRedraw(controller_);
  EXPECT_EQ(calls, 0) << "the callback runs from the message loop";
  ASSERT_TRUE(PumpUntil([&] { return calls == 1; }));
  FlutterDesktopViewControllerForceRedraw(controller_);
  PumpPending();
  EXPECT_EQ(calls, 1) << "once";
  // A callback set after a frame waits for the next one.
  FlutterDesktopViewControllerForceRedraw(controller_);
  // The redraw above was requested first and its frame is still pending in the queue. That frame
  // must not count for a callback set after it.
  FlutterDesktopEngineSetNextFrameCallback(engine, count, &calls);
  PumpPending();
  EXPECT_EQ(calls, 1);
  FlutterDesktopViewControllerForceRedraw(controller_);
  ASSERT_TRUE(PumpUntil([&] { return calls == 2; }));
}

TEST_F(FlutterWindowsTest, ViewIsAChildWindowTheApplicationDrawsAndCloses) {
  // The two threads take turns through this value: the main thread sets 1 and 3, the application 2
  // and 4, and each waits for the other's number before going on.
  std::atomic<int> step{0};
  SetBody([&](const QuilletEngineApi* api, const std::vector<std::string>&) {
    auto wait_for_step = [&](int wanted) {
      while (step != wanted) {
        // Also notices a shutdown, so a failed assertion on the main thread does not leave the
        // body looping.
        if (api->wait_for_stop(api->engine, 5)) return false;
      }
      return true;
    };
    if (!wait_for_step(1)) return 1;
    api->close_window(api->engine);  // no top-level window yet
    api->draw_text(api->engine, "Title\nfirst line\nsecond line");
    step = 2;
    if (!wait_for_step(3)) return 1;
    api->close_window(api->engine);
    step = 4;
    return 0;
  });
  StartController(320, 200);
  ASSERT_NE(controller_, nullptr);
  FlutterDesktopEngineRef engine =
      FlutterDesktopViewControllerGetEngine(controller_);
  HWND view = FlutterDesktopViewGetHWND(
      FlutterDesktopViewControllerGetView(controller_));
  ASSERT_TRUE(IsWindow(view));
  RECT client;
  GetClientRect(view, &client);
  EXPECT_EQ(client.right - client.left, 320);
  EXPECT_EQ(client.bottom - client.top, 200);
  EXPECT_TRUE(GetWindowLongPtrW(view, GWL_STYLE) & WS_CHILD);
  FlutterDesktopPluginRegistrarRef registrar =
      FlutterDesktopEngineGetPluginRegistrar(engine, "ViewUser");
  EXPECT_EQ(FlutterDesktopPluginRegistrarGetView(registrar),
            FlutterDesktopViewControllerGetView(controller_));

  // What the application draws is a frame of its own.
  int frames = 0;
  // Set before step becomes 1, or the frame from draw_text could come and go unseen.
  FlutterDesktopEngineSetNextFrameCallback(
      engine, [](void* user_data) { ++*static_cast<int*>(user_data); },
      &frames);
  step = 1;
  // Both are needed: step is set directly by the application's thread, while the frame arrives
  // through this thread's message loop and may be later.
  ASSERT_TRUE(PumpUntil([&] { return step == 2 && frames == 1; }));

  HostWindow host;
  SetParent(view, host.hwnd());
  EXPECT_EQ(GetAncestor(view, GA_ROOT), host.hwnd());
  // The first close request came before the view had a top-level window. If it were still queued
  // it would close the host now, so it gets its chance before the count is checked.
  PumpPending();
  EXPECT_EQ(host.closes(), 0);
  step = 3;
  ASSERT_TRUE(PumpUntil([&] { return host.closes() == 1; }));
  ASSERT_TRUE(PumpUntil([&] { return step == 4; }));

  // Shutting the controller down destroys the view with it.
  FlutterDesktopViewControllerDestroy(controller_);
  // Keeps TearDown from destroying the controller again.
  controller_ = nullptr;
  EXPECT_FALSE(IsWindow(view));
}

// The view's body text, which WM_GETFONT gives as a control's would, is 11
// points at the view's DPI: a point is 1/72 inch, a DPI unit 1/96 inch of
// logical size.
TEST_F(FlutterWindowsTest, TheViewsBodyTextIsElevenPoints) {
  StartController(200, 100);
  ASSERT_NE(controller_, nullptr);
  HWND view = FlutterDesktopViewGetHWND(
      FlutterDesktopViewControllerGetView(controller_));
  const HFONT font =
      reinterpret_cast<HFONT>(SendMessageW(view, WM_GETFONT, 0, 0));
  ASSERT_NE(font, nullptr);
  LOGFONTW face = {};
  ASSERT_EQ(GetObjectW(font, sizeof(face), &face), sizeof(face));
  const UINT dpi = FlutterDesktopGetDpiForHWND(view);
  // A negative height is the characters' em height in pixels.
  ASSERT_LT(face.lfHeight, 0);
  // Pixel heights are whole numbers, hence the tolerance. At 96 DPI, 11 points are 14.67 pixels; a
  // height of -15 gives 15 * 72 / 96 = 11.25, which is within 0.5.
  EXPECT_NEAR(-face.lfHeight * 72.0 / dpi, 11.0, 0.5)
      << "height " << face.lfHeight << " at " << dpi << " DPI";
}

TEST_F(FlutterWindowsTest, ViewControllerWithoutEngineFails) {
  EXPECT_EQ(FlutterDesktopViewControllerCreate(100, 100, nullptr), nullptr);
  // A value the call would have to overwrite: false means not handled, and the result must then
  // stay as it was.
  LRESULT result = 42;
  EXPECT_FALSE(FlutterDesktopViewControllerHandleTopLevelWindowProc(
      nullptr, nullptr, WM_SIZE, 0, 0, &result));
  EXPECT_EQ(result, 42);
}

TEST_F(FlutterWindowsTest, DpiComesFromTheMonitor) {
  // The screen's DC, given back at the end of the statement.
  const UINT screen_dpi = static_cast<UINT>(
      GetDeviceCaps(quillet::win::GetWindowDcOwned(nullptr).get(), LOGPIXELSX));
  // Falls back to the nearest monitor, so the handle is valid even if no monitor covers this
  // point.
  HMONITOR monitor = MonitorFromPoint(POINT{10, 10}, MONITOR_DEFAULTTONEAREST);
  EXPECT_EQ(FlutterDesktopGetDpiForMonitor(monitor), screen_dpi);
  EXPECT_EQ(FlutterDesktopGetDpiForMonitor(nullptr), screen_dpi);
  // Nothing is checked afterwards; the test only needs the call to return.
  FlutterDesktopResyncOutputStreams();
}

}  // namespace
