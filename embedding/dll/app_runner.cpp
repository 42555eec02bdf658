/*
 * Start gives the module's entry function a table of C functions and calls it on a new thread;
 * those functions cast the table's engine pointer back to the AppChannel and forward the call
 * there. Runner and thread share one ThreadState by reference count, so either may go first. Stop
 * stops the channel, then waits for the event that the thread sets as its last step, and joins
 * only after that.
 */
#include "embedding/dll/app_runner.h"

#include <cstdio>
#include <system_error>
#include <utility>

namespace quillet {
namespace embedder {

// Everything the application may still touch while its thread runs: the
// table of engine functions, the arguments and the channel.
struct AppRunner::ThreadState {
  // Holds raw pointers into the members below, as argv does into arguments, so once Start has
  // filled this object it must stay in place with its strings unchanged.
  QuilletEngineApi api = {};
  std::string assets_path_utf8;
  std::string entry_point;
  std::vector<std::string> arguments;
  std::vector<const char*> argv;
  std::shared_ptr<AppChannel> channel;
  // Manual-reset event, set when the entry returns.
  quillet::win::UniqueHandle ended;
};

namespace {

AppChannel* ChannelOf(void* engine) { return static_cast<AppChannel*>(engine); }

// The receiver runs on the calling thread before this returns, whatever result Send gave. The
// reply bytes live in this local vector, so a receiver must copy what it wants to keep.
QuilletSendResult SendMessageFromApp(void* engine, const char* channel,
                                     const uint8_t* message,
                                     size_t message_size,
                                     QuilletReplyReceiver receiver,
                                     void* user_data) {
  std::vector<uint8_t> reply;
  QuilletSendResult result = ChannelOf(engine)->Send(
      channel != nullptr ? channel : "", message, message_size, &reply);
  if (receiver != nullptr) receiver(reply.data(), reply.size(), user_data);
  return result;
}

void DrawTextFromApp(void* engine, const char* text) {
  ChannelOf(engine)->RequestText(text != nullptr ? text : "");
}

void CloseWindowFromApp(void* engine) { ChannelOf(engine)->RequestClose(); }

bool WaitForStopFromApp(void* engine, uint32_t timeout_ms) {
  return ChannelOf(engine)->WaitForStop(timeout_ms);
}

}  // namespace

AppRunner::AppRunner(quillet::win::UniqueModule module,
                     QuilletAppMainFunction entry,
                     std::shared_ptr<AppChannel> channel,
                     std::string assets_path_utf8)
    : module_(std::move(module)),
      entry_(entry),
      channel_(std::move(channel)),
      assets_path_utf8_(std::move(assets_path_utf8)) {}

AppRunner::~AppRunner() {
  Stop();
  // The module is freed here, after the thread has ended, unless Stop
  // abandoned it.
  module_.reset();
}

bool AppRunner::Start(std::vector<std::string> arguments,
                      std::string entry_point) {
  // started_ is set only on success and never cleared: a failed attempt may be repeated, but a
  // stopped application cannot be started again.
  if (started_) return false;
  auto state = std::make_shared<ThreadState>();
  state->assets_path_utf8 = assets_path_utf8_;
  state->entry_point = std::move(entry_point);
  state->arguments = std::move(arguments);
  // The pointers are taken after the move into state: a short string may keep its characters
  // inside the object, so pointers into the parameter would dangle.
  for (const std::string& argument : state->arguments) {
    state->argv.push_back(argument.c_str());
  }
  state->channel = channel_;
  state->ended.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!state->ended) return false;

  QuilletEngineApi& api = state->api;
  api.struct_size = sizeof(QuilletEngineApi);
  api.engine = channel_.get();
  api.assets_path = state->assets_path_utf8.c_str();
  api.entry_point = state->entry_point.c_str();
  api.send_message = SendMessageFromApp;
  api.draw_text = DrawTextFromApp;
  api.close_window = CloseWindowFromApp;
  api.wait_for_stop = WaitForStopFromApp;

  QuilletAppMainFunction entry = entry_;
  try {
    // Captures copies and not this, so the thread can outlive the runner.
    thread_ = std::thread([state, entry] {
      const int argc = static_cast<int>(state->argv.size());
      const int status =
          entry(&state->api, argc, argc > 0 ? state->argv.data() : nullptr);
      if (status != 0) {
        std::fprintf(stderr, "The application ended with status %d.\n", status);
      }
      SetEvent(state->ended.get());
    });
  } catch (const std::system_error& error) {
    std::fprintf(stderr, "Cannot start the application thread: %s\n",
                 error.what());
    return false;
  }
  state_ = std::move(state);
  started_ = true;
  return true;
}

bool AppRunner::Stop(DWORD timeout_ms) {
  channel_->Stop();
  // With no thread to wait for, the members give the answer: never started is true; stopped
  // earlier still has its module, so true; abandoned earlier has released it, so false. The
  // destructor's Stop after an earlier one therefore does not wait again.
  if (!thread_.joinable()) return module_.is_valid() || !started_;
  if (WaitForSingleObject(state_->ended.get(), timeout_ms) == WAIT_OBJECT_0) {
    thread_.join();
    return true;
  }
  std::fprintf(stderr,
               "The application did not stop within %lu ms; it is left "
               "running.\n",
               static_cast<unsigned long>(timeout_ms));
  // The thread keeps its state through its own reference; the module must
  // stay loaded because its code still runs.
  thread_.detach();
  // Deliberately never freed.
  module_.release();
  return false;
}

}  // namespace embedder
}  // namespace quillet
