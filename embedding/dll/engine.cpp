#include "embedding/dll/engine.h"

#include <objbase.h>

#include <cstdio>
#include <optional>
#include <utility>

#include "base/win/unique_resource.h"
#include "base/win/utf16.h"
#include "embedding/app_interface.h"
#include "embedding/dll/util.h"

namespace quillet {
namespace embedder {

namespace {

// Posted by the mailbox; wparam holds the MailboxEvent.
constexpr UINT kMailboxMessage = WM_APP + 1;
// Posted after the view rendered a frame.
constexpr UINT kFrameDoneMessage = WM_APP + 2;

std::nullptr_t Fail(const std::string& reason) {
  std::fprintf(stderr, "Engine creation failed: %s\n", reason.c_str());
  return nullptr;
}

// The COM apartment of the calling thread (the main thread, which answers
// the embedding's queries): what plugins that use COM find there.
std::string MainThreadApartment() {
  APTTYPE type = APTTYPE_CURRENT;
  APTTYPEQUALIFIER qualifier = APTTYPEQUALIFIER_NONE;
  if (FAILED(CoGetApartmentType(&type, &qualifier))) return "none";
  switch (type) {
    case APTTYPE_STA:
    case APTTYPE_MAINSTA:
      return "single-threaded";
    case APTTYPE_MTA:
      return "multi-threaded";
    default:
      return "neutral";
  }
}

// `wide` in UTF-8 for messages and the application; a path that is not
// valid UTF-16 gives an empty string rather than a substituted one.
std::string Utf8(const std::wstring& wide) {
  return quillet::win::Utf16ToUtf8Strict(wide).value_or(std::string());
}

}  // namespace

std::unique_ptr<Engine> Engine::Create(
    const FlutterDesktopEngineProperties& properties) {
  if (properties.assets_path == nullptr ||
      properties.icu_data_path == nullptr ||
      properties.aot_library_path == nullptr) {
    return Fail("the project lacks its assets, ICU data or application path.");
  }
  const std::optional<std::wstring> assets_path =
      ResolveAgainstExecutable(properties.assets_path);
  const std::optional<std::wstring> icu_data_path =
      ResolveAgainstExecutable(properties.icu_data_path);
  const std::optional<std::wstring> application_path =
      ResolveAgainstExecutable(properties.aot_library_path);
  if (!assets_path || !icu_data_path || !application_path) {
    return Fail(
        "the executable's folder is unknown, so the project's relative "
        "paths cannot be resolved.");
  }
  const std::wstring& assets = *assets_path;
  const std::wstring& icu_data = *icu_data_path;
  const std::wstring& application = *application_path;

  const DWORD assets_attributes = GetFileAttributesW(assets.c_str());
  if (assets_attributes == INVALID_FILE_ATTRIBUTES ||
      (assets_attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    return Fail("no assets folder at " + Utf8(assets) + ".");
  }
  const DWORD icu_attributes = GetFileAttributesW(icu_data.c_str());
  if (icu_attributes == INVALID_FILE_ATTRIBUTES ||
      (icu_attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return Fail("no ICU data file at " + Utf8(icu_data) + ".");
  }
  // The application is a DLL whatever its file name; its own dependencies
  // are looked up beside it and in the default folders (the executable's
  // and the system's), never in the working directory or PATH.
  quillet::win::UniqueModule module(LoadLibraryExW(
      application.c_str(), nullptr,
      LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS));
  if (!module) {
    return Fail("cannot load the application " + Utf8(application) +
                " (error " + std::to_string(GetLastError()) + ").");
  }
  auto entry = reinterpret_cast<QuilletAppMainFunction>(reinterpret_cast<void*>(
      GetProcAddress(module.get(), QUILLET_APP_ENTRY_SYMBOL)));
  if (entry == nullptr) {
    return Fail("the application " + Utf8(application) +
                " does not export " QUILLET_APP_ENTRY_SYMBOL ".");
  }

  static const ATOM window_class =
      RegisterEmbeddingClass(kEngineWindowClassName, Engine::WindowProc);
  std::unique_ptr<Engine> engine(new Engine());
  if (window_class != 0) {
    engine->window_ =
        CreateWindowExW(0, kEngineWindowClassName, L"", 0, 0, 0, 0, 0,
                        HWND_MESSAGE, nullptr, EmbeddingModule(), engine.get());
  }
  if (engine->window_ == nullptr) {
    return Fail("cannot create the engine's window (error " +
                std::to_string(GetLastError()) + ").");
  }
  engine->channel_ =
      std::make_shared<AppChannel>(engine->window_, kMailboxMessage);
  engine->runner_ = std::make_unique<AppRunner>(std::move(module), entry,
                                                engine->channel_, Utf8(assets));
  engine->messenger_ = new Messenger(engine->channel_);
  if (properties.dart_entrypoint_argv != nullptr) {
    for (int i = 0; i < properties.dart_entrypoint_argc; ++i) {
      const char* argument = properties.dart_entrypoint_argv[i];
      engine->arguments_.emplace_back(argument != nullptr ? argument : "");
    }
  }
  if (properties.dart_entrypoint != nullptr) {
    engine->entry_point_ = properties.dart_entrypoint;
  }
  return engine;
}

Engine::~Engine() {
  *alive_ = false;
  // Create gave up before the engine was complete (no window): nothing else
  // was made, and the application's module is freed by its owner there.
  if (runner_ == nullptr) return;
  // The application first: a message it waits on is answered empty and it
  // is told to stop; the replies owed to the host come empty.
  std::vector<HostReply> due = channel_->Stop();
  runner_->Stop();
  RunHostReplies(due);
  // Then the plugins, while their messenger still works, in creation order.
  // A handler may ask for another registrar; those run too.
  for (size_t i = 0; i < registrars_.size(); ++i) {
    FlutterDesktopOnPluginRegistrarDestroyed handler =
        registrars_[i]->destruction_handler;
    registrars_[i]->destruction_handler = nullptr;
    if (handler != nullptr) {
      handler(reinterpret_cast<FlutterDesktopPluginRegistrarRef>(
          registrars_[i].get()));
    }
  }
  messenger_->Detach();
  messenger_->Release();
  messenger_ = nullptr;
  view_.reset();
  SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
  DestroyWindow(window_);
  // Frees the application's module if its thread has ended.
  runner_.reset();
}

bool Engine::Run(const char* entry_point) {
  std::string name;
  if (entry_point != nullptr && entry_point[0] != '\0') {
    name = entry_point;
  } else if (!entry_point_.empty()) {
    name = entry_point_;
  } else {
    name = "main";
  }
  return runner_->Start(arguments_, std::move(name));
}

bool Engine::CreateView(int width, int height) {
  view_ = std::make_unique<View>(width, height, [this] { OnFrameRendered(); });
  if (view_->hwnd() == nullptr) {
    view_.reset();
    return false;
  }
  return true;
}

Registrar* Engine::GetRegistrar(const std::string& name) {
  for (const auto& registrar : registrars_) {
    if (registrar->name() == name) return registrar.get();
  }
  registrars_.push_back(std::make_unique<Registrar>(this, name));
  return registrars_.back().get();
}

void Engine::SetNextFrameCallback(VoidCallback callback, void* user_data) {
  next_frame_callback_ = callback;
  next_frame_user_data_ = user_data;
  next_frame_after_ = frames_rendered_;
}

void Engine::ReloadSystemFonts() {
  ++font_reloads_;
  if (view_ != nullptr) view_->ReloadFonts();
}

void Engine::ForceRedraw() {
  if (view_ != nullptr) view_->DrawFrame();
}

std::vector<uint8_t> Engine::AnswerEmbeddingQuery(
    const std::vector<uint8_t>& query) const {
  const std::string text(query.begin(), query.end());
  std::string answer;
  if (text == "registrars") {
    for (const auto& registrar : registrars_) {
      answer += registrar->name();
      answer += '\n';
    }
  } else if (text == "font-reloads") {
    answer = std::to_string(font_reloads_);
  } else if (text == "com-apartment") {
    answer = MainThreadApartment();
  }
  return std::vector<uint8_t>(answer.begin(), answer.end());
}

LRESULT CALLBACK Engine::WindowProc(HWND hwnd, UINT message, WPARAM wparam,
                                    LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                      reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* engine =
      reinterpret_cast<Engine*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (engine != nullptr) {
    if (message == kMailboxMessage) {
      engine->HandleMailbox();
      return 0;
    }
    if (message == kFrameDoneMessage) {
      engine->OnFrameDone();
      return 0;
    }
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

void Engine::HandleMailbox() {
  // Whatever the event announces, everything waiting is handled: a lost
  // notification (a full message queue) would otherwise leave the
  // application waiting on its message until shutdown. Handlers and reply
  // functions may shut the engine down under this.
  std::shared_ptr<bool> alive = alive_;
  DeliverAppMessages();
  if (!*alive) return;
  if (std::optional<std::string> text = channel_->TakeText()) {
    if (view_ != nullptr) view_->SetText(*text);
  }
  RunHostReplies(channel_->TakeHostReplies());
  if (!*alive) return;
  if (channel_->TakeCloseRequest()) CloseTopLevelWindow();
}

void Engine::DeliverAppMessages() {
  std::shared_ptr<bool> alive = alive_;
  while (*alive) {
    std::optional<AppMessage> message = channel_->TakeMessage();
    if (!message) break;
    if (message->channel == QUILLET_EMBEDDING_CHANNEL) {
      const std::vector<uint8_t> answer = AnswerEmbeddingQuery(message->bytes);
      channel_->Complete(message->id, answer.data(), answer.size());
      continue;
    }
    std::optional<Messenger::Handler> handler =
        messenger_->FindHandler(message->channel);
    if (!handler) {
      channel_->Complete(message->id, nullptr, 0);
      continue;
    }
    FlutterDesktopMessage incoming = {};
    incoming.struct_size = sizeof(incoming);
    incoming.channel = message->channel.c_str();
    incoming.message = message->bytes.data();
    incoming.message_size = message->bytes.size();
    // The handle is the message's number, not a pointer: a stale or repeated
    // answer finds nothing instead of freed memory.
    incoming.response_handle =
        reinterpret_cast<const FlutterDesktopMessageResponseHandle*>(
            static_cast<uintptr_t>(message->id));
    handler->callback(reinterpret_cast<FlutterDesktopMessengerRef>(messenger_),
                      &incoming, handler->user_data);
  }
}

void Engine::RunHostReplies(const std::vector<HostReply>& replies) {
  for (const HostReply& reply : replies) {
    reply.reply(nullptr, 0, reply.user_data);
  }
}

void Engine::CloseTopLevelWindow() {
  if (view_ == nullptr) return;
  HWND root = GetAncestor(view_->hwnd(), GA_ROOT);
  // While the view is still parked in its message-only parent there is no
  // window a user could close.
  if (root == nullptr || root == view_->hwnd() ||
      GetAncestor(root, GA_PARENT) != GetDesktopWindow()) {
    std::fputs(
        "The application asked to close its window, but the view has no "
        "top-level window.\n",
        stderr);
    return;
  }
  PostMessageW(root, WM_CLOSE, 0, 0);
}

void Engine::OnFrameRendered() {
  ++frames_rendered_;
  PostMessageW(window_, kFrameDoneMessage, 0, 0);
}

void Engine::OnFrameDone() {
  if (next_frame_callback_ == nullptr ||
      frames_rendered_ <= next_frame_after_) {
    return;
  }
  VoidCallback callback = next_frame_callback_;
  void* user_data = next_frame_user_data_;
  next_frame_callback_ = nullptr;
  next_frame_user_data_ = nullptr;
  callback(user_data);
}

}  // namespace embedder
}  // namespace quillet
