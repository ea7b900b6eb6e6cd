// CApplication.cpp - start-up and shut-down of the application object, its interface registry, alerts and preferences.
#include "fetchora/shell/CApplication.h"

#include "fetchora/imagelibrary/imaging/PtComponentLoad.h"
#include "fetchora/ptplatform/gui/AppUtils.h"
#include "fetchora/ptplatform/gui/LocaleSettings.h"
#include "fetchora/ptplatform/gui/PtPixmaps.h"
#include "fetchora/ptplatform/gui/PtZString.h"
#include "fetchora/ptplatform/public/includes/PtBundle.h"
#include "fetchora/ptplatform/public/includes/PtPlatform.h"
#include "fetchora/shell/CController.h"
#include "fetchora/shell/CFetchoraMgr.h"
#include "fetchora/shell/IPtPreferences.h"
#include "fetchora/shell/PtComponent.h"
#include "fetchora/shell/PtEvent.h"
#include "fetchora/shellbase/PtModelMediaIdList.h"
#include "fetchora/tovikqt/widgets/PtMessageBox.h"
#include "fetchora/tovikqt/widgets/PtGlobalPalette.h"
#include "fetchora/tovikqt/widgets/PtWindowStyle.h"
#include "fetchora/ptplatform/public/includes/PtPostEvent.h"

#include <QDebug>
#include <QDir>
#include <QPalette>
#include <QStyleFactory>
#include <QTranslator>
#include <QWidget>

#include <cstdint>

namespace {

// Starts and stops the download program and serves the interface its libraries call. The
// constructor only sets the module path and parses the arguments; init() then builds the look, the
// components, the controller and the module's dialog in that order, and uninit() takes them down
// from the controller backwards. The controller pointer is the hub: events are posted to it,
// alerts take their parent window from it, and it is null outside the span between init() and
// uninit(). The preferences module is separate: it is loaded at the first request and released in
// the destructor.
const unsigned short* Utf16(const QString& s)
{
  return reinterpret_cast<const unsigned short*>(s.utf16());
}

typedef void (*SetAppWindowProc)(uintptr_t window);

} // namespace

QByteArray qxf_mac_encoder(const QString& name)
{
  return name.toUtf8();
}

CApplication::CApplication(QString& id, int& argc, char** argv)
    : QtSingleApplication(id, argc, argv), mArgc(argc), mArgv(argv)
{
  // A path of more than 256 UTF-16 units is cut. The local also keeps the buffer alive that Utf16
  // points into.
  QString path = AppUtils::g_applicationPath.left(256);
  mModuleLoader.SetModulePath(Utf16(path));
  try {
    buildArgList();
  } catch (...) {
    // The list keeps the arguments parsed before the failure.
  }
}

CApplication::~CApplication()
{
  if (mInitialised)
    uninit();
  if (mPreferences) {
    // Gives up the application's own reference; callers of getIPtPreferences hold and release
    // theirs separately.
    mPreferences->DecrRefCount();
    mPreferences = nullptr;
  }
  // The module stays loaded: code it handed out may still be referenced.
  PtReleaseModuleRef(mPreferencesBundle);
}

void CApplication::buildArgList()
{
  // Qt has taken its own options out of argc and argv by now.
  QStringList args;
  // Index 0 is the program's own name, so parsing starts at 1.
  for (int i = 1; i < mArgc; ++i)
    args.push_back(QString::fromUtf8(mArgv[i]));
  mArgList.parse(args);
}

int CApplication::init()
{
  // 1. Qt 6 takes C strings as UTF-8: there is no locale codec to install.
  LocaleSettings::setCurrentKeyboardLocaleID();

  // 2. Palette, and the font now on the platform that wants it early.
  mPalette = PtGlobalPalette::getGlobalPalette();
  // Step 6 tests the opposite condition, so the font is set once: before the style for type 5,
  // after it for the others.
  if (PtOSType() == 5)
    setFont(mPalette->getPrimaryFont(QFont::Normal));

  // 3-5. Style. The platform's own style does not exist here, so the
  // program's style becomes the application's (which then owns it).
  mWindowStyle = new PtWindowStyle;
  // The created style only answers whether the name is known and is deleted at once. In that case
  // the application keeps the style it has, and mWindowStyle stays ours to delete.
  if (QStyle* probe = QStyleFactory::create(QStringLiteral("macintosh"))) {
    mNativeStyle = true;
    delete probe;
  } else if (!AppUtils::isVista()) {
    setStyle(mWindowStyle);
  }
  AppUtils::mIsXPStyle = mNativeStyle;

  // 6. Font and palette.
  if (PtOSType() != 5)
    setFont(mPalette->getPrimaryFont(QFont::Normal));
  setPalette(QPalette(mPalette->getBackgroundColor()));

  // 7, 8. Bitmaps and the imaging components.
  mPixmaps = new PtPixmaps;
  PtComponentLoad::InitializeComponents();

  // 9. Translated menu accelerators.
  if (LocaleSettings::mCurrentLocale != 1) {
    const QChar sep = QDir::separator();
    const QString file = AppUtils::getSharedAssetPath(QStringLiteral("locales")) + sep + QStringLiteral("en_us") + sep +
                         QStringLiteral("menus.qm");
    // Installing a translator does not pass ownership to Qt, so uninit deletes it whether or not
    // the file was loaded.
    mTranslator = new QTranslator;
    if (mTranslator->load(file))
      installTranslator(mTranslator);
    else
      qDebug("Localized xx_xx.qm file not found. Accelerators will not be translated! Build the release project to "
             "rectify this. Or see translations\\readme.txt.");
  }

  // 10. Controller.
  auto* controller = new CController;
  // Stored before its init runs, so that the getters and postEvent already find it during that
  // call and uninit can delete it if the call fails.
  mController.store(controller);
  if (mArgList.hasArg(kBackGroundParam))
    controller->setBackgroundFlag(true);
  if (const int result = controller->init()) {
    uninit();
    return result;
  }

  // 11-14. The built-in module and its dialog.
  IPtBase* module = nullptr;
  if (!PtModuleMain(&module) || !module) {
    uninit();
    return -1;
  }
  QWidget* dialog = nullptr;
  IPtComponentProperties* properties = nullptr;
  IPtModuleMgr* manager = nullptr;
  // The dialog needs a chain of two queries: the module gives the properties, and the properties
  // give the manager. A failure anywhere leaves dialog null, which is checked once after the
  // references are released.
  if (module->QueryInterface(IPtComponentPropertiesID, reinterpret_cast<void**>(&properties)) && properties) {
    // The application is handed over before the manager builds the dialog, so that the module can
    // already call back into it.
    properties->setIPtApplication(this);
    if (properties->QueryInterface(IPtModuleMgrID, reinterpret_cast<void**>(&manager)) && manager) {
      PtModelMediaIdList media;
      dialog = manager->constructUIWidget(nullptr, media, mArgList);
      if (dialog) {
        controller->setDesktopWidget(dialog);
        setMainWidget(dialog);
        dialog->show();
      }
    }
  }
  // These releases run on success and failure alike. Each query that succeeded holds a reference
  // of its own, and a failed one leaves its pointer null.
  if (properties)
    properties->DecrRefCount();
  if (manager)
    manager->DecrRefCount();
  module->DecrRefCount();
  if (!dialog) {
    uninit();
    return -1;
  }

  // 15. A plug-in support library already in the process learns the window.
  const QString support = mModuleLoader.moduleFile(QStringLiteral("vqpluginsupport.dll"));
  // This step is optional: with no file, no loaded library or no entry point, start-up simply goes
  // on.
  if (!support.isEmpty()) {
    if (PtBundle* bundle = PtGetModuleHandle(Utf16(support))) {
      if (void* entry = PtGetProcAddress(bundle, Utf16(QStringLiteral("VQPlugin_VQADSetVQADAppWindow"))))
        reinterpret_cast<SetAppWindowProc>(entry)(static_cast<uintptr_t>(dialog->winId()));
      PtReleaseModuleRef(bundle);
    }
  }

  // 16.
  processEvents(QEventLoop::ExcludeUserInputEvents);
  // Set last, so the destructor calls uninit only after a complete start; a failed init has
  // already cleaned up by itself.
  mInitialised = true;
  return 0;
}

// Also runs after a partial init, when some members are still null and deleting them does nothing.
// The controller pointer is swapped for null before the delete begins, so code running inside the
// controller's destructor gets null from the getters instead of a half-destroyed object.
void CApplication::uninit()
{
  // Deleting the controller deletes the dialog and stops the workers and the
  // platform layer.
  delete mController.exchange(nullptr);
  mMainWidget = nullptr;
  PtComponentLoad::TerminateComponents();
  delete mPixmaps;
  mPixmaps = nullptr;
  // Once it is the application's style, Qt owns it.
  if (mWindowStyle && style() != mWindowStyle)
    delete mWindowStyle;
  mWindowStyle = nullptr;
  delete mPalette;
  mPalette = nullptr;
  delete mTranslator;
  mTranslator = nullptr;
  mInitialised = false;
}

void CApplication::activateMainWidget()
{
  QWidget* w = mMainWidget.data();
  if (!w)
    return;
  // show() alone would leave a minimised window minimised.
  if (w->isMinimized())
    w->showNormal();
  w->show();
  w->raise();
  w->activateWindow();
}

//===-- Interface -------------------------------------------------------------===//

IQeController* CApplication::getIQeController()
{
  return mController.load();
}

IPtController* CApplication::getIPtController()
{
  return mController.load();
}

// Takes the event over from the caller, who must not use it afterwards. An event that is not a
// PtEvent, or one that arrives while there is no controller, is deleted here and never delivered.
void CApplication::postEvent(IPtEvent* event)
{
  auto* e = dynamic_cast<PtEvent*>(event);
  CController* controller = mController.load();
  if (!e || !controller) {
    delete event;
    return;
  }
  PtPostEvent(controller, e);
}

PtGlobalPalette* CApplication::getGlobalPalette() const
{
  // Before init and after uninit there is no stored palette, so the shared one is asked for.
  return mPalette ? mPalette : PtGlobalPalette::getGlobalPalette();
}

QStyle* CApplication::getCustomWindowsStyle()
{
  return mWindowStyle;
}

QFont CApplication::getPrimaryFont(int size, QFont::Weight weight)
{
  return PtGlobalPalette::createFont(getGlobalPalette()->getPrimaryFontName(), size, weight, true);
}

void CApplication::appendDynamicExtensions(QString& more)
{
  AppUtils::appendDynamicImageExtensions(more);
}

bool CApplication::addInterfacePtr(eInterfaceID id, void* p)
{
  std::lock_guard<std::mutex> guard(mRegistryLock);
  // emplace does not replace: a second registration of the same id returns false and the first
  // pointer stays. The map does not own what it points to.
  return mInterfaceRegistry.emplace(id, p).second;
}

bool CApplication::removeInterfacePtr(eInterfaceID id)
{
  std::lock_guard<std::mutex> guard(mRegistryLock);
  return mInterfaceRegistry.erase(id) == 1;
}

bool CApplication::getInterfacePtr(eInterfaceID id, void*& out)
{
  std::lock_guard<std::mutex> guard(mRegistryLock);
  const auto it = mInterfaceRegistry.find(id);
  if (it == mInterfaceRegistry.end())
    return false;
  out = it->second;
  // An id registered with a null pointer sets out to null and still returns false, while an
  // unknown id leaves out untouched.
  return it->second != nullptr;
}

// Loads the module at the first call and keeps one reference for the application. A failed load
// stores nothing, so the next call tries again from the start. Each successful call adds a
// reference that the caller must release with DecrRefCount.
IPtPreferences* CApplication::getIPtPreferences()
{
  if (!mPreferences) {
    const QString file = mModuleLoader.moduleFile(QStringLiteral("prefrences.dll"));
    if (file.isEmpty())
      return nullptr;
    PtBundle* bundle = PtLoadLibrary(Utf16(file));
    if (!bundle)
      return nullptr;
    auto entry = reinterpret_cast<PtModuleMainProc>(PtGetProcAddress(bundle, Utf16(QStringLiteral("PtModuleMain"))));
    IPtBase* component = nullptr;
    if (!entry || !entry(&component) || !component) {
      PtUnloadLibrary(bundle);
      return nullptr;
    }
    IPtPreferences* preferences = nullptr;
    const bool found = component->QueryInterface(IPtPreferencesID, reinterpret_cast<void**>(&preferences)) && preferences;
    // The component is released before any unload below, because DecrRefCount runs code that lives
    // in the module. The preferences pointer keeps its own reference.
    component->DecrRefCount();
    if (!found) {
      PtUnloadLibrary(bundle);
      return nullptr;
    }
    mPreferences = preferences;
    mPreferencesBundle = bundle;
    const QString data = AppUtils::getAppDataPath(false);
    // The length is in UTF-16 units, not bytes: "/tmp" passes 4.
    mPreferences->setDataFolder(Utf16(data), static_cast<unsigned int>(data.size()));
  }
  mPreferences->IncrRefCount();
  return mPreferences;
}

//===-- Alerts ----------------------------------------------------------------===//

QWidget* CApplication::alertParent() const
{
  CController* controller = mController.load();
  // Without a controller the alert has no parent, so it can also be shown early in start-up or
  // after uninit.
  return controller ? controller->getDesktopWidget() : nullptr;
}

bool CApplication::startupAlert(const QString& key)
{
  const int chosen = PtMessageBox::warning(
      alertParent(), AppUtils::getAppName(), PtZString::getZString(key),
      PtZString::getZString(QStringLiteral("$$$/PtEmailPanel/Continue=Continue")), PtZString::getStopString(),
      QString(), -1, 0);
  // Buttons count from 0, so Continue is 0 and Stop is 1. Any other result, such as -1, also lets
  // start-up go on.
  return chosen != 1;
}

void CApplication::okAlert(const QString& key, bool critical)
{
  const QString caption = AppUtils::getAppName();
  const QString text = PtZString::getZString(key);
  if (critical)
    PtMessageBox::critical(alertParent(), caption, text, PtZString::getOKString(), QString(), QString(), -1, 0);
  else
    PtMessageBox::warning(alertParent(), caption, text, PtZString::getOKString(), QString(), QString(), -1, 0);
}

bool CApplication::lowMemoryStartupAlert()
{
  return startupAlert(QStringLiteral(
      "$$$/CApplication/LowMemoryStartup=Your system is low on memory, and the application may not run properly.\n\n"
      "Try closing some applications, increasing the amount of virtual memory, or adding memory to your system."));
}

bool CApplication::lowDiskSpaceStartupAlert()
{
  return startupAlert(QStringLiteral(
      "$$$/CApplication/LowDiskSpaceStartup=Your system is low on disk space, and the  application may not run "
      "properly.\n\nTry removing some files to free up disk space."));
}

void CApplication::lowMemoryAlert()
{
  okAlert(QStringLiteral("$$$/CApplication/LowMemory=Your system is low on memory, and the application cannot "
                         "perform this operaton.\n\nTry closing some applications, increasing the amount of virtual "
                         "memory, or adding memory to your system."),
          false);
}

void CApplication::lowDiskSpaceAlert()
{
  okAlert(QStringLiteral("$$$/CApplication/LowDiskSpace=Your system is low on disk space, and the application "
                         "cannot perform this operation.\n\nTry removing some files to free up disk space."),
          false);
}

void CApplication::fileErrorAlert()
{
  okAlert(QStringLiteral("$$$/CApplication/FileError=An error occurred while reading files or writing files to "
                         "disk. The disk may be full or there may be a problem with the source media."),
          false);
}

void CApplication::missingFilesAlert()
{
  // The only alert here shown as critical; the others that offer just OK are warnings.
  okAlert(QStringLiteral("$$$/CApplication/MissingFilesMessage=Cannot start or continue because of missing "
                         "file(s). Please reinstall."),
          true);
}
