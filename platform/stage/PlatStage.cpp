//===- platform/stage/PlatStage.cpp - Web stages over the embedded engine -===//
//
// The stage's overlay and place; the engine's view inside it comes from
// the module that StageView.h describes, loaded by the first stage.
//
//===----------------------------------------------------------------------===//
#include "platform/stage/PlatStage.h"

#include <QCoreApplication>
#include <QOpenGLContext>
#include <QSurfaceFormat>
#include <QWindow>

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/app/PlatBundle.h"
#include "platform/app/PlatLibraries.h"
#include "platform/stage/StageView.h"
#include "platform/win/PlatOverlay.h"
#include "platform/win/PlatWinInternal.h"

QT_BEGIN_NAMESPACE
// Qt's GUI library exports this for the web engine.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
QT_END_NAMESPACE

namespace plat {

namespace {

// Run as root, the engine ends the whole program at its start unless its
// sandbox is turned off: a program a user starts as root turns it off, as
// the engine requires there, and says so once.
void PrepareEngineForUser() {
  if (::geteuid() != 0)
    return;
  if (const char* off = std::getenv("QTWEBENGINE_DISABLE_SANDBOX"); off != nullptr && *off != '\0')
    return;
  if (const char* flags = std::getenv("QTWEBENGINE_CHROMIUM_FLAGS");
      flags != nullptr && std::strstr(flags, "--no-sandbox") != nullptr)
    return;
  ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
  std::fprintf(stderr, "Running as root: the web panels' engine runs without its sandbox, as it must for root.\n");
}

/// The application's shared OpenGL context, made by the first stage: the
/// engine shares its pages' textures through it and looks for it as its
/// libraries load. The application would make one itself at its start
/// (Qt::AA_ShareOpenGLContexts), which loads the OpenGL driver, under
/// Xvfb the largest library the program would have, into every start.
void ShareOpenGLContexts() {
  if (QOpenGLContext::globalShareContext() != nullptr)
    return;
  auto* context = new QOpenGLContext;
  context->setFormat(QSurfaceFormat::defaultFormat());
  context->create();
  qt_gl_set_global_share_context(context);
  qAddPostRoutine([] {
    delete QOpenGLContext::globalShareContext();
    qt_gl_set_global_share_context(nullptr);
  });
}

std::mutex gModuleLock;
std::string gModulePath;

/// The module's maker, loaded on the first call; null when the module is
/// missing, may not be loaded or lacks it.
StageViewMaker ViewMaker() {
  static const StageViewMaker maker = [] {
    std::string path;
    {
      std::lock_guard<std::mutex> hold(gModuleLock);
      path = gModulePath.empty() ? app::MainBundle().frameworks + "/libkelvra-stage.so" : gModulePath;
    }
    ShareOpenGLContexts();
    ::dlerror();
    void* module = app::OpenLibrary(path);
    const auto made = reinterpret_cast<StageViewMaker>(app::LibraryFunction(module, kStageViewMaker));
    if (made == nullptr) {
      const char* why = ::dlerror();
      std::fprintf(stderr, "stages: the web engine's module %s could not be loaded (%s); no web stage shows\n",
                   path.c_str(),
                   why != nullptr ? why : module != nullptr ? "it lacks its maker" : "missing or not safe to load");
    }
    return made;
  }();
  return maker;
}

} // namespace

void SetStageModulePath(const std::string& path) {
  std::lock_guard<std::mutex> hold(gModuleLock);
  gModulePath = path;
}

// The stage ---------------------------------------------------------------------------------------

class Stage::Impl final : public StageViewOwner {
public:
  Impl(WindowRef hostWindow, WindowRef overlay) : fHostWindow(hostWindow), fOverlay(overlay) {}

  QWindow* OverlayWindow() override {
    Window* overlay = LiveWindow(fOverlay);
    return overlay != nullptr ? overlay->qt : nullptr;
  }
  QWindow* HostWindow() override {
    Window* host = LiveWindow(fHostWindow);
    return host != nullptr ? host->qt : nullptr;
  }
  bool StageVisible() const override { return fVisible; }
  bool OfferKeyToMenus(QKeyEvent* key) override { return plat::OfferKeyToMenus(LiveWindow(fHostWindow), key); }

  WindowRef fHostWindow;
  WindowRef fOverlay;
  bool fVisible = false;
  std::unique_ptr<StageView> fView;
};

std::unique_ptr<Stage> Stage::Create(WindowRef host, StageHost& owner) {
  if (!HaveWindows() || LiveWindow(host) == nullptr)
    return nullptr;
  PrepareEngineForUser();
  const StageViewMaker makeView = ViewMaker();
  if (makeView == nullptr)
    return nullptr;
  Rect content{};
  if (GetWindowBounds(host, kWindowContentRgn, &content) != noErr)
    return nullptr;
  WindowRef overlay = nullptr;
  const Rect first{content.top, content.left, static_cast<int16_t>(content.top + 1),
                   static_cast<int16_t>(content.left + 1)};
  if (CreateNewWindow(kOverlayWindowClass, 0, first, &overlay) != noErr)
    return nullptr;
  if (SetOverlayParent(overlay, host) != noErr) {
    DisposeWindow(overlay);
    return nullptr;
  }
  std::unique_ptr<Stage> stage(new Stage(std::make_unique<Impl>(host, overlay)));
  stage->fImpl->fView.reset(makeView(*stage->fImpl, owner));
  return stage;
}

Stage::Stage(std::unique_ptr<Impl> impl) : fImpl(std::move(impl)) {}

Stage::~Stage() {
  // The view leaves the overlay before the overlay goes.
  fImpl->fView.reset();
  DisposeWindow(fImpl->fOverlay);
}

WindowRef Stage::GetWindow() const { return fImpl->fOverlay; }

bool Stage::LoadComponent(const std::string& folder) { return fImpl->fView->LoadComponent(folder); }

bool Stage::LoadMovieFile(const std::string&) { return false; }

bool Stage::ShowPage(const std::string& address) { return fImpl->fView->ShowPage(address); }

void Stage::SetScaleOnResize(bool scale) { fImpl->fView->SetScaleOnResize(scale); }

bool Stage::GetScaleOnResize() const { return fImpl->fView->GetScaleOnResize(); }

int32_t Stage::Invoke(const std::string& request, std::string& answer) {
  return fImpl->fView->Invoke(request, answer);
}

std::optional<std::string> Stage::Evaluate(const std::string& script) { return fImpl->fView->Evaluate(script); }

void Stage::SetBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  auto clamp16 = [](int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, -32768, 32767)); };
  right = std::max(right, left + 1);
  bottom = std::max(bottom, top + 1);
  const Rect bounds{clamp16(top), clamp16(left), clamp16(bottom), clamp16(right)};
  SetWindowBounds(fImpl->fOverlay, kWindowContentRgn, bounds);
  fImpl->fView->SetSize(bounds.right - bounds.left, bounds.bottom - bounds.top);
}

void Stage::SetVisible(bool visible) {
  fImpl->fVisible = visible;
  if (visible)
    ShowWindow(fImpl->fOverlay);
  else
    HideWindow(fImpl->fOverlay);
}

bool Stage::IsVisible() const { return fImpl->fVisible; }

void Stage::Focus(bool nextPart) { fImpl->fView->Focus(nextPart); }

bool Stage::HasFocus() const { return fImpl->fView->HasFocus(); }

bool Stage::SendEditCommand(StageEdit command) { return fImpl->fView->SendEditCommand(command); }

std::string Stage::GetAddress() const { return fImpl->fView->GetAddress(); }

std::string Stage::GetComponentFolder() const { return fImpl->fView->GetComponentFolder(); }

} // namespace plat
