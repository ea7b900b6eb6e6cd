// PtComponentLoad.cpp - the imaging components' start-up and shut-down in their fixed order.
#include "fetchora/imagelibrary/imaging/PtComponentLoad.h"

#include "fetchora/imagelibrary/imaging/PtColorMgr.h"
#include "fetchora/imagelibrary/imaging/PtImageFile.h"
#include "fetchora/imagelibrary/media/VQPluginSupport.h"
#include "fetchora/imagelibrary/metadata/MDEntry.h"
#include "fetchora/ptplatform/gui/AppUtils.h"
#include "fetchora/ptplatform/gui/LocaleSettings.h"
#include "fetchora/ptplatform/gui/PtZString.h"
#include "fetchora/ptplatform/public/includes/PtBundle.h"
#include "fetchora/shellbase/IPtApplication.h"
#include "fetchora/shellbase/PtImagingStatics.h"
#include "fetchora/shellbase/PtModuleFiles.h"
#include "fetchora/support/ZQStartup.h"

#include <QDir>

#include <cstdio>

using ZIB_T_NMT::CYCX;

namespace ImageLibrary {

// Starts the imaging components in a fixed order and stops them again, and keeps the application
// pointer through which progress and log texts leave this code. InitializeComponents runs the
// steps one after another: the address procedure obtained by InitZIBHost is what
// InitPelkoComponents passes to the colour engine, and the colour manager made there supplies the
// monitor profile that is logged. Texts for the splash screen and the log are dropped while the
// application pointer is null. A flag set at the very end of start-up decides whether
// TerminateComponents does anything.
IPtApplication* gPtApp = nullptr;

void setPtApplication(IPtApplication* app)
{
  gPtApp = app;
}

IPtApplication* getPtApplication()
{
  return gPtApp;
}

} // namespace ImageLibrary

ZIBAddressProc PtComponentLoad::gm_ZIBAddressProc = nullptr;
PtColorMgr* PtComponentLoad::gm_pColorMgr = nullptr;
bool PtComponentLoad::mhVQPluginLib = false;
PtBundle* PtComponentLoad::mhFileInfoLib = nullptr;
bool PtComponentLoad::mbFileInfoInited = false;
bool PtComponentLoad::gm_isComponentLoadInited = false;

namespace {

QString ComponentLoadLocalised(const char* key)
{
  return PtZString::getZString(QString::fromLatin1(key));
}

void Status(const char* key)
{
  if (IPtApplication* app = ImageLibrary::gPtApp)
    app->setSplashStatus(ComponentLoadLocalised(key));
}

const unsigned short* Utf16(const QString& text)
{
  // The pointer leads into text's own buffer. For a temporary argument it lasts until the end of
  // the calling statement, which is enough for a call but not for storing.
  return reinterpret_cast<const unsigned short*>(text.utf16());
}

QString FromUtf16(const unsigned short* text)
{
  return QString::fromUtf16(reinterpret_cast<const char16_t*>(text));
}

typedef bool (*FileInfoInitProc)();

// The folder list the last InitVQPlugin handed over.
QString gPluginFolderList;

} // namespace

//===-- PtExComponent ---------------------------------------------------------------===//

PtExComponent::PtExComponent(const QString& message, int32_t code, const PtExWhere& where, const PtException* cause)
    : PtException(where, cause), mCode(code)
{
  // Zeros fill the number up to four digits: code 0 gives "Error:0000", 26 gives "Error:001a". A
  // 32-bit code takes eight digits at most, so the text fits the buffer.
  char text[32];
  std::snprintf(text, sizeof text, "Error:%4.4x", static_cast<unsigned>(code));
  mMessage = message + QLatin1Char(' ') + QString::fromLatin1(text);
}

PtExComponent::PtExComponent(const PtExComponent& other)
    : PtException(other), mCode(other.mCode), mMessage(other.mMessage)
{
}

PtExComponent::~PtExComponent() = default;

const unsigned short* PtExComponent::what() const
{
  // Points into mMessage, so the text is good only as long as this exception object lives.
  return reinterpret_cast<const unsigned short*>(mMessage.utf16());
}

PtExComponent* PtExComponent::cloneMe() const
{
  // The copy comes from new, so the caller has to delete it.
  return new PtExComponent(*this);
}

//===-- The plug-in library's procedures -------------------------------------------------===//

void updateSplash(const char* text)
{
  // A null text is looked up as an empty string.
  if (IPtApplication* app = ImageLibrary::gPtApp)
    app->setSplashStatus(PtZString::getZString(QString::fromUtf8(text ? text : "")));
}

void updateLog(int level, const char* text)
{
  QString line = QString::fromUtf8(text ? text : "");
  if (line.startsWith(QLatin1Char('$')))
    line = PtZString::getZString(line);
  if (IPtApplication* app = ImageLibrary::gPtApp)
    app->log(static_cast<eLogFileLevel>(level), line);
}

//===-- Steps ---------------------------------------------------------------------------===//

void PtComponentLoad::ZIBErrorProc(const char*) {}

void PtComponentLoad::InitZIBHost()
{
  // A null address procedure is the sign of failure. The value is kept in the static because
  // InitPelkoComponents needs it, so this step has to come first.
  gm_ZIBAddressProc = ZIBHostInit(nullptr, nullptr, &PtComponentLoad::ZIBErrorProc);
  if (!gm_ZIBAddressProc)
    throw PtExComponent(ComponentLoadLocalised("$$$/PtComponent/ZIBInitErr=Cannot Initialize ZIB"), 0,
                        PtExWhere("PtComponentLoad", __LINE__), nullptr);
}

void PtComponentLoad::InitPelkoComponents()
{
  // The engine must be running before the manager is asked for, since making the manager fetches
  // profiles and builds a transform with it. The reference taken here is the one that
  // FiniPelkoComponents gives back.
  if (!YCXInitialize(gm_ZIBAddressProc, 0))
    throw PtExComponent(ComponentLoadLocalised("$$$/PtComponent/YCXInitErr=YCX failed to initialize"), 0,
                        PtExWhere("PtComponentLoad", __LINE__), nullptr);
  gm_pColorMgr = PtColorMgr::getInstance();
}

void PtComponentLoad::FiniPelkoComponents()
{
  // The manager owns engine profiles and a transform, so its reference is given back while the
  // engine still runs. The static is only a bare pointer and is cleared with it.
  PtColorMgr::releaseInstance();
  gm_pColorMgr = nullptr;
  YCXTerminate();
}

QString PtComponentLoad::util_form_locale_string(const QString& token)
{
  // Missing parts read as empty strings: "JA_jp" gives "ja_JP", "de" gives "de_" and an empty
  // token gives "_". Text after a second underscore is dropped.
  const QStringList parts = token.split(QLatin1Char('_'));
  QString formed = parts.value(0).toLower() + QLatin1Char('_');
  if (parts.size() > 1)
    formed += parts.value(1).toUpper();
  return formed;
}

QString PtComponentLoad::get_locale_specific_path()
{
  return QDir::toNativeSeparators(kLocale + util_form_locale_string(LocaleSettings::mCurrentLocaleToken) +
                                  kPluginsPath);
}

void PtComponentLoad::InitVQPlugin()
{
  // One entry found is enough to count the library as present; after that the remaining names are
  // not looked up.
  mhVQPluginLib = false;
  for (const char* name : {"VQPlugin_VQADInit", "VQPlugin_VQADSetPluginPath", "VQPlugin_VQADFindReader"})
    mhVQPluginLib = mhVQPluginLib || VQPluginSupport::entry(name) != nullptr;
  if (!mhVQPluginLib)
    return;
  // The two callbacks and the folder list are handed over before the library's own init is called,
  // so they are in place when it runs. An entry that the library lacks is passed over.
  if (auto set = VQPluginSupport::proc<VQADSetUpdateSplashFunctProc>("VQPlugin_VQADSetUpdateSplashFunct"))
    set(&updateSplash);
  if (auto set = VQPluginSupport::proc<VQADSetUpdateLogfunctProc>("VQPlugin_VQADSetUpdateLogfunct"))
    set(&updateLog);

  // This default stands alone when the setting is missing or empty. With a setting "X" the list
  // becomes "X;", the TGL path, ";" and the locale path.
  QString folders = QStringLiteral("plugins");
  unsigned short value[1024] = {};
  if (AppUtils::getCommonSettingsStr(Utf16(QStringLiteral("VQPluginPath")), nullptr, value, 1024) && value[0]) {
    folders = FromUtf16(value);
    unsigned short common[6] = {};
    // Six units hold "false" with its terminator. Only the first four characters are compared,
    // case included.
    const bool useCommon =
        AppUtils::getCommonSettingsStr(Utf16(QStringLiteral("UseCommonTGL")), nullptr, common, 6) &&
        FromUtf16(common).left(4) == QLatin1String("true");
    folders += QLatin1Char(';') + AppUtils::getTGLPath(useCommon);
    folders += QLatin1Char(';') + get_locale_specific_path();
  }
  gPluginFolderList = folders;
  if (auto set = VQPluginSupport::proc<VQADSetPluginPathProc>("VQPlugin_VQADSetPluginPath"))
    set(folders.toLatin1().constData());
  if (auto init = VQPluginSupport::proc<VQADInitProc>("VQPlugin_VQADInit"))
    init();
}

int PtComponentLoad::UnInitVQPlugin()
{
  if (!mhVQPluginLib)
    return 0;
  auto stop = VQPluginSupport::proc<VQADUnInitProc>("VQPlugin_VQADUnInit");
  return stop ? stop() : 0;
}

void PtComponentLoad::InitFileInfo()
{
  const QString file = PtModuleFileForBundle(QStringLiteral("../Frameworks/VandelithFileInfo.framework"));
  // A missing library is not an error: the step returns quietly and start-up goes on.
  mhFileInfoLib = file.isEmpty() ? nullptr : PtLoadLibrary(Utf16(file));
  if (!mhFileInfoLib)
    return;
  if (auto init = reinterpret_cast<FileInfoInitProc>(PtGetProcAddress(mhFileInfoLib, Utf16(QStringLiteral("Init")))))
    mbFileInfoInited = init();
}

//===-- Start-up and shut-down ---------------------------------------------------------------===//

void PtComponentLoad::InitializeComponents()
{
  Status("$$$/PtApplication/InitZIBHost=Initializing ZIB Host...");
  InitZIBHost();
  Status("$$$/PtApplication/InitPelko=Initializing Pelko Components...");
  InitPelkoComponents();

  // The monitor profile's description in the log; failures only drop the line.
  try {
    // A counted copy, given back at the end of this block.
    const PtColorProfile monitor = gm_pColorMgr->getMainMonitorProfile();
    YCXString description = nullptr;
    if (CYCX::ProfileDescription(monitor.get(), &description) == 0) {
      char text[512] = {};
      uint32_t length = 0;
      if (CYCX::StringASCII(description, text, &length, sizeof text) == 0 && ImageLibrary::gPtApp)
        ImageLibrary::gPtApp->log(static_cast<eLogFileLevel>(5),
                                  QStringLiteral("Monitor color profile: %1").arg(QString::fromLatin1(text)));
      CYCX::UnReferenceString(description);
    }
  } catch (const KVVException&) {
  }

  Status("$$$/PtApplication/InitPluginHost=Initializing Plug-in Host...");
  InitVQPlugin();
  Status("$$$/PtApplication/InitZQ=Initializing ZQ Host...");
  PtZQInit();
  // An empty list adds nothing: a trailing "," would read as an empty extension.
  QString extensions = PtImageFile::getDynamicExtensions();
  // The list is read from the plug-in library, so this has to stay after InitVQPlugin.
  if (ImageLibrary::gPtApp && !extensions.isEmpty())
    ImageLibrary::gPtApp->appendDynamicExtensions(extensions);
  VandelithMetaLib::initialise();
  InitFileInfo();
  gm_isComponentLoadInited = true;
}

void PtComponentLoad::TerminateComponents()
{
  // Also makes a second call harmless, since the flag is cleared below.
  if (!gm_isComponentLoadInited)
    return;
  // The plug-in library goes first. The colour engine was started with the host's address
  // procedure, so it ends before the host does.
  UnInitVQPlugin();
  PtZQTerm();
  FiniPelkoComponents();
  ZIBHostTerminate();
  gm_isComponentLoadInited = false;
  gm_ZIBAddressProc = nullptr;
}
