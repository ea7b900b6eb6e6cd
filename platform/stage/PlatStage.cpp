//===- platform/stage/PlatStage.cpp - Web stages over the embedded engine -===//
#include "platform/stage/PlatStage.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPointer>
#include <QTimer>
#include <QVariantMap>
#include <QWebChannel>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <QWindow>
#include <QGuiApplication>
#if QT_CONFIG(xcb)
#include <xcb/xcb.h>
#endif

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/win/PlatOverlay.h"
#include "platform/win/PlatWinInternal.h"

namespace plat {

namespace {

// Run as root, the engine ends the whole program at its start unless its
// sandbox is turned off.
bool EngineRefusesToStart() {
  if (::geteuid() != 0)
    return false;
  if (const char* off = std::getenv("QTWEBENGINE_DISABLE_SANDBOX"); off != nullptr && *off != '\0')
    return false;
  const char* flags = std::getenv("QTWEBENGINE_CHROMIUM_FLAGS");
  return flags == nullptr || std::strstr(flags, "--no-sandbox") == nullptr;
}

// The engine shares its GL contexts with the application's: the attribute
// must be set before the application is made.
[[maybe_unused]] const bool kSharedContexts = [] {
  if (QCoreApplication::instance() == nullptr)
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  return true;
}();

/// How long a page may take to load or to answer before the stage gives up
/// on it (a page that hangs must not hang the program).
constexpr int kPageWaitMs = 30000;

enum class Mode { kEmpty, kComponent, kPage };

/// How many page requests are being answered (on the main thread). While
/// one is, the engine runs no further messages of its own: a stage then
/// neither waits for a page's answer nor for a load.
int gRequestDepth = 0;

struct InRequest {
  InRequest() { ++gRequestDepth; }
  ~InRequest() { --gRequestDepth; }
  InRequest(const InRequest&) = delete;
  InRequest& operator=(const InRequest&) = delete;
};

QString JsonString(const std::string& text) {
  const QByteArray array =
      QJsonDocument(QJsonArray{QString::fromStdString(text)}).toJson(QJsonDocument::Compact);
  return QString::fromUtf8(array.mid(1, array.size() - 2));
}

QVariant ToVariant(const StageValue& value) {
  return std::visit(
      [](const auto& v) -> QVariant {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, bool>)
          return QVariant(v);
        else if constexpr (std::is_same_v<T, uint32_t>)
          return QVariant(static_cast<double>(v));
        else if constexpr (std::is_same_v<T, StagePoint>)
          return QVariantMap{{"x", v.x}, {"y", v.y}};
        else if constexpr (std::is_same_v<T, StageRect>)
          return QVariantMap{{"x", v.x}, {"y", v.y}, {"width", v.width}, {"height", v.height}};
        else
          return QVariant(QString::fromStdString(v));
      },
      value);
}

std::optional<StageValue> FromVariant(const QVariant& value) {
  switch (value.typeId()) {
  case QMetaType::Bool: return StageValue(value.toBool());
  case QMetaType::QString: return StageValue(value.toString().toStdString());
  case QMetaType::Int:
  case QMetaType::UInt:
  case QMetaType::LongLong:
  case QMetaType::ULongLong:
  case QMetaType::Double: {
    const double d = value.toDouble();
    if (!(d >= 0 && d <= 4294967295.0))
      return std::nullopt;
    return StageValue(static_cast<uint32_t>(d));
  }
  case QMetaType::QVariantMap: {
    const QVariantMap map = value.toMap();
    auto number = [&](const char* key, double& out) {
      const QVariant v = map.value(key);
      bool ok = false;
      out = v.toDouble(&ok);
      return ok && v.isValid();
    };
    StageRect rect;
    if (!number("x", rect.x) || !number("y", rect.y))
      return std::nullopt;
    if (number("width", rect.width) && number("height", rect.height))
      return StageValue(rect);
    return StageValue(StagePoint{rect.x, rect.y});
  }
  default: return std::nullopt;
  }
}

} // namespace

// The page ----------------------------------------------------------------------------------------

class StagePage : public QWebEnginePage {
public:
  explicit StagePage(QObject* parent) : QWebEnginePage(parent) {}
  Mode mode = Mode::kEmpty;
  /// The component's folder, canonical, while mode is kComponent.
  QString folder;

protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override {
    if (mode == Mode::kPage) {
      const QString scheme = url.scheme();
      return scheme == "http" || scheme == "https" || scheme == "file" || scheme == "about";
    }
    if (mode != Mode::kComponent || !url.isLocalFile())
      return url.toString() == "about:blank";
    const QString path = QFileInfo(url.toLocalFile()).canonicalFilePath();
    return !path.isEmpty() && (path == folder || path.startsWith(folder + '/'));
  }
  void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int, const QString&) override {}
  QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }
};

// The channel object ------------------------------------------------------------------------------

class StageBridge : public QObject {
  Q_OBJECT
public:
  StageBridge(Stage& stage, StageHost& host) : fStage(&stage), fHost(&host) {}

  /// The stage goes: calls still on their way and requests waiting to be
  /// answered reach nobody.
  void Forget() {
    fStage = nullptr;
    fHost = nullptr;
  }

  Q_INVOKABLE QVariant call(const QString& text) {
    InRequest inRequest;
    StageRequest request;
    request.kind = StageRequestKind::kCall;
    request.text = text.toStdString();
    StageAnswer answer;
    if (fHost == nullptr)
      return QVariant();
    fHost->HandleStageRequest(request, answer);
    return answer.text ? QVariant(QString::fromStdString(*answer.text)) : QVariant();
  }
  Q_INVOKABLE void trace(const QString& text) {
    InRequest inRequest;
    StageRequest request;
    request.kind = StageRequestKind::kTrace;
    request.text = text.toStdString();
    StageAnswer answer;
    if (fHost != nullptr)
      fHost->HandleStageRequest(request, answer);
  }
  Q_INVOKABLE QVariant stageProperty(double number) {
    InRequest inRequest;
    StageRequest request;
    request.kind = StageRequestKind::kGetProperty;
    if (number >= 0 && number <= 4294967295.0)
      request.property = static_cast<uint32_t>(number);
    if (fHost == nullptr)
      return QVariant();
    request.stageVisible = fStage->IsVisible();
    StageAnswer answer;
    if (fHost->HandleStageRequest(request, answer) != 0 || !answer.value)
      return QVariant();
    return ToVariant(*answer.value);
  }
  Q_INVOKABLE bool setStageProperty(double number, const QVariant& value) {
    StageRequest request;
    request.kind = StageRequestKind::kSetProperty;
    if (number >= 0 && number <= 4294967295.0)
      request.property = static_cast<uint32_t>(number);
    if (value.isValid() && !value.isNull())
      request.value = FromVariant(value);
    return Later(request);
  }
  Q_INVOKABLE bool resize(double width, double height) {
    StageRequest request;
    request.kind = StageRequestKind::kResize;
    request.size = StagePoint{width, height};
    return Later(request);
  }
  Q_INVOKABLE bool close() {
    StageRequest request;
    request.kind = StageRequestKind::kClose;
    return Later(request);
  }
  Q_INVOKABLE bool newStage(bool hasChannel) {
    InRequest inRequest;
    StageRequest request;
    request.kind = StageRequestKind::kNewStage;
    request.hasChannel = hasChannel;
    StageAnswer answer;
    return fHost != nullptr && fHost->HandleStageRequest(request, answer) == 0;
  }

private:
  /// Requests that may dispose of the stage (and this object) are answered
  /// after the channel's own message handling has returned.
  bool Later(const StageRequest& request) {
    QPointer<StageBridge> self(this);
    QTimer::singleShot(0, this, [self, request] {
      if (self == nullptr || self->fHost == nullptr)
        return;
      StageAnswer answer;
      self->fHost->HandleStageRequest(request, answer);
    });
    return true;
  }

  Stage* fStage;
  StageHost* fHost;
};

// The stage ---------------------------------------------------------------------------------------

class Stage::Impl : public QObject {
public:
  Impl(WindowRef hostWindow, WindowRef overlay, StageHost& host)
      : fHostWindow(hostWindow), fOverlay(overlay), fHost(host) {}

  /// Puts the view's window inside the overlay: Qt makes the view's window
  /// anew (with the screen as parent) when the engine's first page view
  /// asks for another kind of surface.
  void KeepInOverlay() {
    QWindow* handle = fView != nullptr ? fView->windowHandle() : nullptr;
    Window* overlay = LiveWindow(fOverlay);
    if (handle == nullptr || overlay == nullptr || handle->parent() == overlay->qt)
      return;
    overlay->qt->create();
    handle->setParent(overlay->qt);
    handle->setGeometry(0, 0, fView->width(), fView->height());
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::WinIdChange && watched == fView) {
      QTimer::singleShot(0, this, [this] { KeepInOverlay(); });
    } else if (event->type() == QEvent::ChildAdded && watched == fView) {
      if (QObject* child = static_cast<QChildEvent*>(event)->child(); child != nullptr && child->isWidgetType())
        child->installEventFilter(this);
    } else if (event->type() == QEvent::MouseButtonPress) {
      fHost.StageMouseDown();
    } else if (event->type() == QEvent::KeyPress && watched != fView) {
      // The page's window has the keyboard, so the host window never sees
      // these keys: a key with Command that the page does not use for
      // editing goes to the host window's menus first.
      const auto* key = static_cast<QKeyEvent*>(event);
      if ((key->modifiers() & Qt::ControlModifier) && !PageEditKey(key))
        return OfferKeyToMenus(LiveWindow(fHostWindow), key);
    }
    return false;
  }

  /// The keys the page's fields and selection edit with.
  static bool PageEditKey(const QKeyEvent* key) {
    static constexpr QKeySequence::StandardKey kEdit[] = {
        QKeySequence::Undo, QKeySequence::Redo, QKeySequence::Cut, QKeySequence::Copy,
        QKeySequence::Paste, QKeySequence::SelectAll, QKeySequence::Deselect,
        QKeySequence::MoveToNextWord, QKeySequence::MoveToPreviousWord,
        QKeySequence::SelectNextWord, QKeySequence::SelectPreviousWord,
        QKeySequence::MoveToStartOfDocument, QKeySequence::MoveToEndOfDocument,
        QKeySequence::SelectStartOfDocument, QKeySequence::SelectEndOfDocument,
        QKeySequence::DeleteStartOfWord, QKeySequence::DeleteEndOfWord};
    return std::any_of(std::begin(kEdit), std::end(kEdit), [key](auto k) { return key->matches(k); });
  }

  /// Runs the script in the page and waits for its result.
  std::optional<QVariant> Run(const QString& script) {
    struct Wait {
      QEventLoop loop;
      std::optional<QVariant> result;
      bool done = false;
    };
    auto wait = std::make_shared<Wait>();
    std::weak_ptr<Wait> weak = wait;
    fPage->runJavaScript(script, QWebEngineScript::MainWorld, [weak](const QVariant& result) {
      if (auto w = weak.lock()) {
        w->result = result;
        w->done = true;
        w->loop.quit();
      }
    });
    WaitFor(*wait, wait->loop);
    return wait->result;
  }

  template <class W> void WaitFor(W& w, QEventLoop& loop) {
    if (w.done)
      return;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(fPage, &QWebEnginePage::renderProcessTerminated, &loop, &QEventLoop::quit);
    timer.start(kPageWaitMs);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
  }

  /// The load ended: the calls that waited for it run in order.
  void OnLoaded(bool ok) {
    if (!fLoading)
      return;
    fLoading = false;
    fLoadOk = ok;
    std::vector<QString> queued;
    queued.swap(fQueued);
    if (ok)
      for (const QString& script : queued)
        fPage->runJavaScript(script, QWebEngineScript::MainWorld);
  }

  /// Waits for a load under way; whether the page loaded.
  bool WaitForLoad() {
    if (fLoading) {
      QEventLoop loop;
      QTimer timer;
      timer.setSingleShot(true);
      QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
      QObject::connect(fPage, &QWebEnginePage::renderProcessTerminated, &loop, &QEventLoop::quit);
      QObject::connect(fPage, &QWebEnginePage::loadingChanged, &loop, [this, &loop] {
        if (!fLoading)
          loop.quit();
      });
      timer.start(kPageWaitMs);
      loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    return !fLoading && fLoadOk;
  }

  /// The end of a load of ours: the end of an earlier page's load (the
  /// empty page the view starts with) is not it.
  void OnLoading(const QWebEngineLoadingInfo& info) {
    if (!fLoading || info.url() != fLoadingUrl || info.status() == QWebEngineLoadingInfo::LoadStartedStatus)
      return;
    OnLoaded(info.status() == QWebEngineLoadingInfo::LoadSucceededStatus);
  }

  void SetMode(Mode mode, const QString& folder) {
    fPage->mode = mode;
    fPage->folder = folder;
    QWebEngineSettings* settings = fPage->settings();
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, mode == Mode::kComponent);
    fPage->setWebChannel(mode == Mode::kComponent ? fChannel : nullptr, QWebEngineScript::MainWorld);
  }

  void Zoom() {
    if (!fScale || fBaseWidth <= 0) {
      fPage->setZoomFactor(1.0);
      return;
    }
    fPage->setZoomFactor(std::clamp(double(fView->width()) / fBaseWidth, 0.25, 5.0));
  }

  WindowRef fHostWindow;
  WindowRef fOverlay;
  StageHost& fHost;
  QWebEngineView* fView = nullptr;
  StagePage* fPage = nullptr;
  QWebChannel* fChannel = nullptr;
  /// The channel's object, which the stage owns.
  StageBridge* fBridge = nullptr;
  bool fVisible = false;
  bool fLoading = false;
  bool fLoadOk = false;
  QUrl fLoadingUrl;
  /// Calls made while a page loads inside a page request.
  std::vector<QString> fQueued;
  bool fScale = false;
  int fBaseWidth = 0;
};

std::unique_ptr<Stage> Stage::Create(WindowRef host, StageHost& owner) {
  if (!HaveWindows() || LiveWindow(host) == nullptr || EngineRefusesToStart())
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
  auto impl = std::make_unique<Impl>(host, overlay, owner);
  std::unique_ptr<Stage> stage(new Stage(std::move(impl)));
  Impl& i = *stage->fImpl;

  i.fView = new QWebEngineView();
  // The view's window is made, and made anew, as a top-level window before
  // it goes into the overlay: a window manager must never take it for one
  // of its own (openbox framed it elsewhere, leaving the overlay blank).
  i.fView->setWindowFlags(Qt::FramelessWindowHint | Qt::BypassWindowManagerHint);
  i.fView->setAttribute(Qt::WA_NativeWindow);
  i.fView->installEventFilter(&i);
  i.fPage = new StagePage(i.fView);
  i.fView->setPage(i.fPage);
  i.fChannel = new QWebChannel(i.fPage);
  i.fBridge = new StageBridge(*stage, owner);
  i.fChannel->registerObject(QStringLiteral("kelvraHost"), i.fBridge);
  i.SetMode(Mode::kEmpty, QString());
  QObject::connect(i.fPage, &QWebEnginePage::loadingChanged, &i,
                   [&i](const QWebEngineLoadingInfo& info) { i.OnLoading(info); });
  // The overlay's own window must exist first: a child made before its
  // parent has one would go to the screen's root.
  LiveWindow(overlay)->qt->create();
  i.fView->setGeometry(0, 0, 1, 1);
  i.fView->show();
  i.KeepInOverlay();
  return stage;
}

Stage::Stage(std::unique_ptr<Impl> impl) : fImpl(std::move(impl)) {}

Stage::~Stage() {
  Impl& i = *fImpl;
  // The view leaves the overlay before the overlay goes, and goes itself
  // once the engine's calls into it have returned.
  if (i.fView != nullptr) {
    i.fView->hide();
    i.fView->removeEventFilter(&i);
    for (QObject* child : i.fView->children())
      child->removeEventFilter(&i);
    if (QWindow* handle = i.fView->windowHandle())
      handle->setParent(nullptr);
    // The channel's object goes too; it may be answering a call from the
    // page now, so it goes later, and hears nothing more of this stage.
    i.fBridge->Forget();
    i.fChannel->deregisterObject(i.fBridge);
    i.fBridge->deleteLater();
    i.fView->deleteLater();
  }
  DisposeWindow(i.fOverlay);
}

WindowRef Stage::GetWindow() const { return fImpl->fOverlay; }

bool Stage::LoadComponent(const std::string& folder) {
  Impl& i = *fImpl;
  const QFileInfo dir(QString::fromStdString(folder));
  const QFileInfo index(QDir(dir.absoluteFilePath()).filePath(QStringLiteral("index.html")));
  if (!dir.isDir() || !index.isFile())
    return false;
  i.SetMode(Mode::kComponent, dir.canonicalFilePath());
  i.fQueued.clear();
  i.fLoading = true;
  i.fLoadOk = false;
  i.fLoadingUrl = QUrl::fromLocalFile(index.canonicalFilePath());
  i.fPage->load(i.fLoadingUrl);
  i.fBaseWidth = i.fView->width();
  i.KeepInOverlay();
  // Inside a page request the load goes on later; calls wait for it.
  if (gRequestDepth > 0)
    return true;
  const bool loaded = i.WaitForLoad();
  if (!loaded && !i.fLoading)
    i.SetMode(Mode::kEmpty, QString());
  return loaded;
}

bool Stage::LoadMovieFile(const std::string&) { return false; }

bool Stage::ShowPage(const std::string& address) {
  Impl& i = *fImpl;
  const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
  const QString scheme = url.scheme();
  if (!url.isValid() || (scheme != "http" && scheme != "https" && scheme != "file"))
    return false;
  i.SetMode(Mode::kPage, QString());
  i.fLoading = false;
  i.fQueued.clear();
  i.fBaseWidth = i.fView->width();
  i.fPage->load(url);
  i.Zoom();
  return true;
}

void Stage::SetScaleOnResize(bool scale) {
  fImpl->fScale = scale;
  fImpl->fBaseWidth = fImpl->fView->width();
  fImpl->Zoom();
}

bool Stage::GetScaleOnResize() const { return fImpl->fScale; }

int32_t Stage::Invoke(const std::string& request, std::string& answer) {
  const QString script =
      QStringLiteral("(function(t){var s=window.kelvraStage;"
                     "if(!s||typeof s.invoke!=='function')return null;"
                     "try{var r=s.invoke(t);return [r===undefined||r===null?'':String(r)];}"
                     "catch(e){return null;}})(%1)")
          .arg(JsonString(request));
  Impl& i = *fImpl;
  if (gRequestDepth > 0) {
    // No answer can come while a page request is answered: the call goes
    // in order, after a load under way.
    if (i.fLoading)
      i.fQueued.push_back(script);
    else
      i.fPage->runJavaScript(script, QWebEngineScript::MainWorld);
    answer.clear();
    return 0;
  }
  if (i.fLoading && !i.WaitForLoad())
    return kStageNoAnswerErr;
  const std::optional<QVariant> result = i.Run(script);
  if (!result)
    return kStageNoAnswerErr;
  const QVariantList list = result->toList();
  if (list.size() != 1)
    return kStageNoInvokeErr;
  answer = list.front().toString().toStdString();
  return 0;
}

std::optional<std::string> Stage::Evaluate(const std::string& script) {
  if (gRequestDepth > 0 || (fImpl->fLoading && !fImpl->WaitForLoad()))
    return std::nullopt;
  const std::optional<QVariant> result = fImpl->Run(QString::fromStdString(script));
  if (!result)
    return std::nullopt;
  return result->toString().toStdString();
}

void Stage::SetBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  Impl& i = *fImpl;
  auto clamp16 = [](int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, -32768, 32767)); };
  right = std::max(right, left + 1);
  bottom = std::max(bottom, top + 1);
  const Rect bounds{clamp16(top), clamp16(left), clamp16(bottom), clamp16(right)};
  SetWindowBounds(i.fOverlay, kWindowContentRgn, bounds);
  i.fView->setGeometry(0, 0, bounds.right - bounds.left, bounds.bottom - bounds.top);
  i.KeepInOverlay();
  i.Zoom();
}

void Stage::SetVisible(bool visible) {
  fImpl->fVisible = visible;
  if (visible)
    ShowWindow(fImpl->fOverlay);
  else
    HideWindow(fImpl->fOverlay);
}

bool Stage::IsVisible() const { return fImpl->fVisible; }

void Stage::Focus(bool nextPart) {
  Impl& i = *fImpl;
  if (QWindow* handle = i.fView->windowHandle())
    handle->requestActivate();
#if QT_CONFIG(xcb)
  // The view's window lies inside our overlay, which no window manager
  // gives the keyboard: the keys go to it only once it holds the X focus
  // (Qt's own request for it may carry an older time, which the server
  // ignores).
  // The click that asked for it may still be handed round: the focus is
  // given once more when that is done.
  const auto give = [view = QPointer<QWebEngineView>(i.fView)] {
    if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
      if (xcb_connection_t* c = x11->connection(); c != nullptr && view && view->isVisible()) {
        xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, static_cast<xcb_window_t>(view->winId()),
                            XCB_CURRENT_TIME);
        xcb_flush(c);
      }
  };
  give();
  QTimer::singleShot(50, i.fView, give);
#endif
  i.fView->setFocus(Qt::OtherFocusReason);
  if (nextPart) {
    QWidget* target = i.fView->focusProxy() != nullptr ? i.fView->focusProxy() : i.fView;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
    QCoreApplication::sendEvent(target, &press);
    QCoreApplication::sendEvent(target, &release);
  }
}

bool Stage::HasFocus() const {
  const QWidget* view = fImpl->fView;
  return view->hasFocus() || (view->focusProxy() != nullptr && view->focusProxy()->hasFocus());
}

bool Stage::SendEditCommand(StageEdit command) {
  QWebEnginePage* page = fImpl->fPage;
  switch (command) {
  case StageEdit::kCut: page->triggerAction(QWebEnginePage::Cut); return true;
  case StageEdit::kCopy: page->triggerAction(QWebEnginePage::Copy); return true;
  case StageEdit::kPaste: page->triggerAction(QWebEnginePage::Paste); return true;
  case StageEdit::kSelectAll: page->triggerAction(QWebEnginePage::SelectAll); return true;
  case StageEdit::kClear: page->runJavaScript(QStringLiteral("document.execCommand('delete')")); return true;
  }
  return false;
}

std::string Stage::GetAddress() const { return fImpl->fPage->url().toString().toStdString(); }

std::string Stage::GetComponentFolder() const {
  return fImpl->fPage->mode == Mode::kComponent ? fImpl->fPage->folder.toStdString() : std::string();
}

} // namespace plat

#include "PlatStage.moc"
