//===- platform/stage/StageView.cpp - The web engine's side of a stage ----===//
//
// Built as the module libkelvra-stage.so (StageView.h), which alone links
// the web engine.
//
//===----------------------------------------------------------------------===//
#include "platform/stage/StageView.h"
#include "platform/text/PlatShownText.h"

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

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

namespace plat {

namespace {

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
  StageBridge(StageViewOwner& owner, StageHost& host) : fOwner(&owner), fHost(&host) {}

  /// The stage goes: calls still on their way and requests waiting to be
  /// answered reach nobody.
  void Forget() {
    fOwner = nullptr;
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
    request.stageVisible = fOwner->StageVisible();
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

  StageViewOwner* fOwner;
  StageHost* fHost;
};

// The view -------------------------------------------------------------------------------------

class WebStageView final : public QObject, public StageView {
public:
  WebStageView(StageViewOwner& owner, StageHost& host) : fOwner(owner), fHost(host) {
    fView = new QWebEngineView();
    // The view's window is made, and made anew, as a top-level window before
    // it goes into the overlay: a window manager must never take it for one
    // of its own (openbox framed it elsewhere, leaving the overlay blank).
    fView->setWindowFlags(Qt::FramelessWindowHint | Qt::BypassWindowManagerHint);
    fView->setAttribute(Qt::WA_NativeWindow);
    fView->installEventFilter(this);
    fPage = new StagePage(fView);
    fView->setPage(fPage);
    fChannel = new QWebChannel(fPage);
    fBridge = new StageBridge(owner, host);
    fChannel->registerObject(QStringLiteral("kelvraHost"), fBridge);
    SetMode(Mode::kEmpty, QString());
    QObject::connect(fPage, &QWebEnginePage::loadingChanged, this,
                     [this](const QWebEngineLoadingInfo& info) { OnLoading(info); });
    // The overlay's own window must exist first: a child made before its
    // parent has one would go to the screen's root.
    if (QWindow* overlay = fOwner.OverlayWindow())
      overlay->create();
    fView->setGeometry(0, 0, 1, 1);
    fView->show();
    KeepInOverlay();
    // Keys pressed right after a click in the page, before the program has
    // taken the click, reach the host window (the manager gave it the
    // keyboard at the click); they are the page's until its window has the
    // keyboard or the host window is clicked, and wait for the page to have
    // it (the page takes no keys before), a second at most.
    fHostQt = fOwner.HostWindow();
    if (fHostQt != nullptr)
      fHostQt->installEventFilter(this);
    QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* focus) {
      if (focus != nullptr && focus == fView->windowHandle())
        HandHeldKeysToPage(); // before the keys that come to the page's window now
    });
  }

  ~WebStageView() override {
    // The view leaves the overlay before the overlay goes, and goes itself
    // once the engine's calls into it have returned.
    fView->hide();
    if (fHostQt != nullptr)
      fHostQt->removeEventFilter(this);
    fView->removeEventFilter(this);
    for (QObject* child : fView->children())
      child->removeEventFilter(this);
    if (QWindow* handle = fView->windowHandle())
      handle->setParent(nullptr);
    // The channel's object goes too; it may be answering a call from the
    // page now, so it goes later, and hears nothing more of this stage.
    fBridge->Forget();
    fChannel->deregisterObject(fBridge);
    fBridge->deleteLater();
    fView->deleteLater();
  }

  bool LoadComponent(const std::string& folder) override {
    const QFileInfo dir(QString::fromStdString(folder));
    const QFileInfo index(QDir(dir.absoluteFilePath()).filePath(QStringLiteral("index.html")));
    if (!dir.isDir() || !index.isFile())
      return false;
    SetMode(Mode::kComponent, dir.canonicalFilePath());
    fQueued.clear();
    fLoading = true;
    fLoadOk = false;
    fLoadingUrl = QUrl::fromLocalFile(index.canonicalFilePath());
    fPage->load(fLoadingUrl);
    fBaseWidth = fView->width();
    KeepInOverlay();
    // Inside a page request the load goes on later; calls wait for it.
    if (gRequestDepth > 0)
      return true;
    const bool loaded = WaitForLoad();
    if (!loaded && !fLoading)
      SetMode(Mode::kEmpty, QString());
    return loaded;
  }

  bool ShowPage(const std::string& address) override {
    const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
    const QString scheme = url.scheme();
    if (!url.isValid() || (scheme != "http" && scheme != "https" && scheme != "file"))
      return false;
    SetMode(Mode::kPage, QString());
    fLoading = false;
    fQueued.clear();
    fBaseWidth = fView->width();
    fPage->load(url);
    Zoom();
    return true;
  }

  void SetScaleOnResize(bool scale) override {
    fScale = scale;
    fBaseWidth = fView->width();
    Zoom();
  }

  bool GetScaleOnResize() const override { return fScale; }

  int32_t Invoke(const std::string& request, std::string& answer) override {
    const QString script =
        QStringLiteral("(function(t){var s=window.kelvraStage;"
                       "if(!s||typeof s.invoke!=='function')return null;"
                       "try{var r=s.invoke(t);return [r===undefined||r===null?'':String(r)];}"
                       "catch(e){return null;}})(%1)")
            .arg(JsonString(request));
    if (gRequestDepth > 0) {
      // No answer can come while a page request is answered: the call goes
      // in order, after a load under way.
      if (fLoading)
        fQueued.push_back(script);
      else
        fPage->runJavaScript(script, QWebEngineScript::MainWorld);
      answer.clear();
      return 0;
    }
    if (fLoading && !WaitForLoad())
      return kStageNoAnswerErr;
    const std::optional<QVariant> result = Run(script);
    if (!result)
      return kStageNoAnswerErr;
    const QVariantList list = result->toList();
    if (list.size() != 1)
      return kStageNoInvokeErr;
    answer = list.front().toString().toStdString();
    return 0;
  }

  std::optional<std::string> Evaluate(const std::string& script) override {
    if (gRequestDepth > 0 || (fLoading && !WaitForLoad()))
      return std::nullopt;
    const std::optional<QVariant> result = Run(QString::fromStdString(script));
    if (!result)
      return std::nullopt;
    return result->toString().toStdString();
  }

  void SetSize(int width, int height) override {
    fView->setGeometry(0, 0, width, height);
    KeepInOverlay();
    Zoom();
  }

  void Focus(bool nextPart) override {
    if (QWindow* handle = fView->windowHandle())
      handle->requestActivate();
#if QT_CONFIG(xcb)
    // The view's window lies inside our overlay, which no window manager
    // gives the keyboard: the keys go to it only once it holds the X focus
    // (Qt's own request for it may carry an older time, which the server
    // ignores).
    // The click that asked for it may still be handed round: the focus is
    // given once more when that is done.
    const auto give = [view = QPointer<QWebEngineView>(fView)] {
      if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
        if (xcb_connection_t* c = x11->connection(); c != nullptr && view && view->isVisible()) {
          xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, static_cast<xcb_window_t>(view->winId()),
                              XCB_CURRENT_TIME);
          xcb_flush(c);
        }
    };
    give();
    QTimer::singleShot(50, fView, give);
#endif
    fView->setFocus(Qt::OtherFocusReason);
    if (nextPart) {
      QWidget* target = fView->focusProxy() != nullptr ? fView->focusProxy() : fView;
      QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
      QKeyEvent release(QEvent::KeyRelease, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
      QCoreApplication::sendEvent(target, &press);
      QCoreApplication::sendEvent(target, &release);
    }
  }

  bool HasFocus() const override {
    return fView->hasFocus() || (fView->focusProxy() != nullptr && fView->focusProxy()->hasFocus());
  }

  bool SendEditCommand(StageEdit command) override {
    switch (command) {
    case StageEdit::kCut: fPage->triggerAction(QWebEnginePage::Cut); return true;
    case StageEdit::kCopy: fPage->triggerAction(QWebEnginePage::Copy); return true;
    case StageEdit::kPaste: fPage->triggerAction(QWebEnginePage::Paste); return true;
    case StageEdit::kSelectAll: fPage->triggerAction(QWebEnginePage::SelectAll); return true;
    case StageEdit::kClear: fPage->runJavaScript(QStringLiteral("document.execCommand('delete')")); return true;
    }
    return false;
  }

  std::string GetAddress() const override { return fPage->url().toString().toStdString(); }

  std::string GetComponentFolder() const override {
    return fPage->mode == Mode::kComponent ? fPage->folder.toStdString() : std::string();
  }

private:
  /// Puts the view's window inside the overlay: Qt makes the view's window
  /// anew (with the screen as parent) when the engine's first page view
  /// asks for another kind of surface.
  void KeepInOverlay() {
    QWindow* handle = fView->windowHandle();
    QWindow* overlay = fOwner.OverlayWindow();
    if (handle == nullptr || overlay == nullptr || handle->parent() == overlay)
      return;
    overlay->create();
    handle->setParent(overlay);
    handle->setGeometry(0, 0, fView->width(), fView->height());
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == fHostQt && fHostQt != nullptr) {
      if (event->type() == QEvent::MouseButtonPress) {
        fKeysToPage = false;
        HandHeldKeysToPage();
      } else if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) && fKeysToPage &&
                 fView->isVisible() && fOwner.StageVisible()) {
        const auto* key = static_cast<const QKeyEvent*>(event);
        if (fHeldKeys.empty())
          QTimer::singleShot(1000, this, [this] { HandHeldKeysToPage(); });
        fHeldKeys.push_back(std::make_unique<QKeyEvent>(
            key->type(), key->key(), key->modifiers(), key->nativeScanCode(), key->nativeVirtualKey(),
            key->nativeModifiers(), key->text(), key->isAutoRepeat(), key->count()));
        if (QGuiApplication::focusWindow() == fView->windowHandle())
          HandHeldKeysToPage();
        return true;
      }
      return false;
    }
    if (event->type() == QEvent::WinIdChange && watched == fView) {
      QTimer::singleShot(0, this, [this] { KeepInOverlay(); });
    } else if (event->type() == QEvent::ChildAdded && watched == fView) {
      if (QObject* child = static_cast<QChildEvent*>(event)->child(); child != nullptr && child->isWidgetType())
        child->installEventFilter(this);
    } else if (event->type() == QEvent::MouseButtonPress) {
      fKeysToPage = fView->windowHandle() == nullptr || QGuiApplication::focusWindow() != fView->windowHandle();
      fHost.StageMouseDown();
    } else if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) && fKeysToPage &&
               !fHandingOver) {
      // The page's window has the keyboard now: the keys the host window
      // got before this one go first.
      fKeysToPage = false;
      if (!fHeldKeys.empty()) {
        HandHeldKeysToPage();
        QCoreApplication::sendEvent(watched, event);
        return true;
      }
      return eventFilter(watched, event);
    } else if (event->type() == QEvent::KeyPress && watched != fView) {
      // The page's window has the keyboard, so the host window never sees
      // these keys: a key with Command that the page does not use for
      // editing goes to the host window's menus first.
      auto* key = static_cast<QKeyEvent*>(event);
      if ((key->modifiers() & Qt::ControlModifier) && !PageEditKey(key))
        return fOwner.OfferKeyToMenus(key);
    }
    return false;
  }

  /// The keys the host window got that are the page's, sent on to the view
  /// in their order as the page's own keys are.
  void HandHeldKeysToPage() {
    std::vector<std::unique_ptr<QKeyEvent>> keys;
    keys.swap(fHeldKeys);
    QPointer<QWidget> target = fView->focusProxy() != nullptr ? fView->focusProxy() : fView;
    const bool handing = std::exchange(fHandingOver, true);
    for (const std::unique_ptr<QKeyEvent>& key : keys)
      if (target != nullptr)
        QCoreApplication::sendEvent(target, key.get());
    fHandingOver = handing;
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
    const bool loaded = info.status() == QWebEngineLoadingInfo::LoadSucceededStatus;
    if (loaded && std::getenv("KELVRA_SHOWN_TEXT_CHECK") != nullptr) {
      // The page's title and text, for the shown-text check.
      fPage->runJavaScript(QStringLiteral("document.title + '\\n' + (document.body ? document.body.innerText : '')"),
                           QWebEngineScript::MainWorld, [](const QVariant& text) {
                             for (const QString& line : text.toString().split(QLatin1Char('\n')))
                               if (!line.trimmed().isEmpty())
                                 plat::text::NoteShownText(line.toStdString());
                           });
    }
    OnLoaded(loaded);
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

  StageViewOwner& fOwner;
  StageHost& fHost;
  QWebEngineView* fView = nullptr;
  /// The host window, whose keys are the page's while fKeysToPage.
  QPointer<QWindow> fHostQt;
  /// Set at a click in the page while its window has not the keyboard.
  bool fKeysToPage = false;
  /// The host window's keys that wait for the page to have the keyboard.
  std::vector<std::unique_ptr<QKeyEvent>> fHeldKeys;
  /// Set while they are sent on.
  bool fHandingOver = false;
  StagePage* fPage = nullptr;
  QWebChannel* fChannel = nullptr;
  /// The channel's object, which the view owns.
  StageBridge* fBridge = nullptr;
  bool fLoading = false;
  bool fLoadOk = false;
  QUrl fLoadingUrl;
  /// Calls made while a page loads inside a page request.
  std::vector<QString> fQueued;
  bool fScale = false;
  int fBaseWidth = 0;
};

} // namespace plat

extern "C" __attribute__((visibility("default"))) plat::StageView* KelvraMakeStageView(plat::StageViewOwner& owner,
                                                                                       plat::StageHost& host) {
  return new plat::WebStageView(owner, host);
}

#include "StageView.moc"
