// CQuixClient.cpp - starting the plug-in layer, opening the sink, listing sources and opening them.
#include "fetchora/engine/CQuixClient.h"

#include "fetchora/engine/FetchoraEngineApp.h"
#include "fetchora/imagelibrary/imaging/PtImageFile.h"
#include "fetchora/ptplatform/gui/AppUtils.h"
#include "fetchora/ptplatform/public/includes/PtBundle.h"
#include "fetchora/shellbase/IPtApplication.h"

#include <QDebug>
#include <QDir>
#include <QFile>

#include <cstring>

// Starts the plug-in layer in init, hands the sink and its interfaces to the caller, then lists
// and opens sources on request. init picks the folder, loads plug-ins, starts the managers, opens
// the sink's source and gives its log callbacks to the log writer; uninit and the destructor undo
// this while plug-in code is still loaded. The calls that list media or show a plug-in's own
// window do nothing until init has succeeded; they open a new source through createSource and
// release it before returning. Source records filled by a plug-in are checked before they are
// used.
unsigned char UIdUSBManager[16] = {0x66, 0x05, 0x1d, 0x4a, 0xef, 0x59, 0x46, 0xef,
                                   0x94, 0xf8, 0x16, 0xc5, 0x12, 0xa5, 0x3b, 0x37};

namespace {

const uint16_t* Ucs(const QString& s)
{
  // The pointer reads the string's own zero-terminated buffer, so it holds only while s lives
  // unchanged. A temporary passed inside a call lasts until that call returns; anything used
  // longer needs a named QString.
  return reinterpret_cast<const uint16_t*>(s.utf16());
}

// Releases a plug-in interface at the end of a scope.
template <class I> struct Held {
  I* p = nullptr;
  ~Held()
  {
    // Destructors are noexcept by default, so an exception leaving Release would end the process.
    // A null p, left when an interface is not offered, needs no release.
    if (p) {
      try {
        p->Release();
      } catch (...) {
      }
    }
  }
  void** out()
  {
    // Lets a call store its result straight into p. Use it while p is null: an earlier reference
    // would be overwritten without its Release.
    return reinterpret_cast<void**>(&p);
  }
};

// A plug-in's source record after Next: the header must still be ours and
// every text ends within its array.
bool CheckedSource(CPropSource& r)
{
  // After false the record is as the plug-in left it, with texts that may lack an end, so callers
  // drop it unread.
  if (!QuixHeaderIs<CPropSource>(&r.hdr))
    return false;
  QuixTerminate(r.name);
  QuixTerminate(r.displayName);
  QuixTerminate(r.managerDescription);
  QuixTerminate(r.fourthText);
  return true;
}

} // namespace

CQuixClient::~CQuixClient()
{
  // The log writer holds the sink's callbacks: they go before the sink's
  // code is unloaded.
  logWriter.Clear();
  if (initialised)
    uninit();
  else
    manager.ShutdownFramework(); // managers started by a failed init
  // Unloading comes last because the Release and shutdown calls above still run code inside the
  // plug-ins.
  manager.UnloadAllFxPlugins();
}

QString CQuixClient::pluginFolder()
{
  QString app = AppUtils::g_applicationPath;
  if (app.isEmpty())
    app = QString::fromStdString(PtApplicationFolder());
  app = QDir::cleanPath(app);
  // cleanPath folds the "./" away. This is the result whenever the setting is absent, unreadable,
  // empty or leads out of the application folder.
  const QString fallback = QDir::cleanPath(AppUtils::buildFilePath(app, QStringLiteral("./quixplugins")));

  const QString settings = app + QDir::separator() + QStringLiteral("qxf_common_config.xml");
  if (!QFile::exists(settings))
    return fallback;
  uint16_t value[1024] = {};
  static const QString key = QStringLiteral("QuixPluginsPath");
  if (!AppUtils::getCommonSettingsStr(Ucs(key), nullptr, value, 1024))
    return fallback;
  const QString configured = QString::fromUtf16(reinterpret_cast<const char16_t*>(value));
  if (configured.isEmpty())
    return fallback;
  // Always relative to the application folder, and never outside it.
  const QString joined = QDir::cleanPath(AppUtils::buildFilePath(app, configured));
  // The slash belongs to the prefix: with app "/opt/app", a joined "/opt/app2/x" would pass a bare
  // prefix test but fails this one. For app "/" no slash is added, since no cleaned path starts
  // with "//". The application folder itself is accepted.
  if (joined != app && !joined.startsWith(app == QLatin1String("/") ? app : app + QLatin1Char('/'))) {
    qDebug() << "Quix: plug-in folder setting leaves the application folder, ignored:" << configured;
    return fallback;
  }
  return joined;
}

bool CQuixClient::init(PtQuixSource& sink, QString& appName, QString& sinkName, ISource*& sinkSource,
                       ISinkStateInfo*& stateInfo, ISinkUtilHandler*& utilHandler,
                       ISinkUICapabilities*& uiCapabilities, ISinkAdvancedCapabilities*& advancedCapabilities,
                       IQXFPostProcessing*& postProcessing, ISinkManager*& sinkManager, bool& capability1,
                       bool& capability2, bool& capability4, bool& capability8, bool& capability16,
                       bool& sequenceNumbersOffered, char& nameSeparator, char& dateSeparator, QString& namingText)
{
  try {
    // 1. Plug-ins.
    const QString folder = pluginFolder();
    // One of the kQuixNameUnits units is needed for the terminating zero, so a path of exactly
    // that length is refused too.
    if (folder.size() >= kQuixNameUnits) {
      qDebug() << "Quix: plug-in folder refused, name too long:" << folder;
      return false;
    }
    manager.SetPluginPath(Ucs(folder));
    if (manager.LoadAllFxPlugins() <= 0)
      return false;

    // 2. The first plug-in of type 2 is not wanted here.
    manager.resetCursor();
    FxPluginInfo scratch;
    while (manager.GetNextFxPlugin(scratch) == kQuixOk) {
      // The loop ends with the first match, so a second plug-in of type 2 would stay loaded.
      if (scratch.pluginType == 2) {
        manager.UnloadPlugin(scratch);
        break;
      }
    }

    // 3. Managers.
    if (manager.StartFramework() != kQuixOk)
      return false;

    // 4, 5. The sink and its source.
    if (!getPutPlugin(sink))
      return false;
    // From here on sinkSource belongs to the caller: init does not release it, unlike the
    // interfaces wrapped in Held, which serve only inside this method.
    sinkSource = nullptr;
    if (manager.CreateSource(sink.source.sourceManagerId, sink.source.name, &sinkSource) != kQuixOk || !sinkSource)
      return false;

    // 6, 7. Naming options.
    Held<ISinkInfo> sinkInfo;
    Held<ISinkNamingOptions> naming;
    sinkSource->QueryInterface(kIdSinkInfo, sinkInfo.out());
    sinkSource->QueryInterface(kIdSinkNamingOptions, naming.out());
    if (naming.p) {
      naming.p->SetTGLExtensions(Ucs(PtImageFile::getTGLSupportedExtensions()));
      naming.p->SetDynamicExtensions(Ucs(PtImageFile::getDynamicExtensions()));
      // The plug-in writes into locals, and the caller's value is replaced only when the getter
      // reports kQuixOk. The defaults passed in therefore survive a sink that does not answer.
      char c = 0;
      if (naming.p->GetNameSeparator(&c) == kQuixOk)
        nameSeparator = c;
      if (naming.p->GetDateSeparator(&c) == kQuixOk)
        dateSeparator = c;
      bool offered = false;
      if (naming.p->GetSequenceNumbersOffered(&offered) == kQuixOk)
        sequenceNumbersOffered = offered;
      uint16_t text[1024] = {};
      if (naming.p->GetNamingText(text, 1024) == kQuixOk) {
        // fromUtf16 without a length reads up to a zero, so the array must have one even when the
        // plug-in filled all 1024 units.
        QuixTerminate(text);
        namingText = QString::fromUtf16(reinterpret_cast<const char16_t*>(text));
      }
    }

    // 8. Sink information.
    Held<IFileFormat> formats;
    // formats is declared outside this block because the log writer needs it again in step 10; its
    // Held gives the reference back when init ends.
    if (sinkInfo.p) {
      if (sinkInfo.p->GetFileFormats(&formats.p) == kQuixOk && formats.p)
        manager.SetSupportedFileFormats(formats.p);
      void* appInterface = nullptr;
      sinkInfo.p->GetApplicationInterface(&appInterface);
      if (appInterface) {
        IPtApplication* app = Fetchora::gPtApp;
        // The registry keeps an earlier registration; then this reference
        // has no owner and goes back at once.
        if (!app || !app->addInterfacePtr(1, appInterface))
          static_cast<IFxBase*>(appInterface)->Release();
      }
      ISinkStateInfo* state = nullptr;
      sinkInfo.p->GetStateInfo(&state);
      if (state)
        stateInfo = state;
      int32_t flags = 0;
      if (sinkInfo.p->GetCapabilityFlags(&flags) == kQuixOk) {
        // Bits are added to what the caller passed in: flags 0x05 turn on capability1 and
        // capability4 and leave the other three as they were.
        capability1 = capability1 || (flags & 0x01);
        capability2 = capability2 || (flags & 0x02);
        capability4 = capability4 || (flags & 0x04);
        capability8 = capability8 || (flags & 0x08);
        capability16 = capability16 || (flags & 0x10);
      }
      ISinkUtilHandler* util = nullptr;
      sinkInfo.p->GetUtilHandler(&util);
      if (util)
        utilHandler = util;
    }

    // 9. User-interface capabilities.
    void* face = nullptr;
    // uiCapabilities and advancedCapabilities keep the caller's value when the sink lacks the
    // interface, whereas postProcessing and sinkManager below become null.
    if (sinkSource->QueryInterface(kIdSinkUICapabilities, &face) && face)
      uiCapabilities = static_cast<ISinkUICapabilities*>(face);
    face = nullptr;
    if (sinkSource->QueryInterface(kIdSinkAdvancedCapabilities, &face) && face)
      advancedCapabilities = static_cast<ISinkAdvancedCapabilities*>(face);

    // 10. Log callbacks.
    Held<IQXFLogCallbacks> logCallbacks;
    sinkSource->QueryInterface(kIdQXFLogCallbacks, logCallbacks.out());
    if (logCallbacks.p) {
      logWriter.SetQXFLogCallbacks(logCallbacks.p);
      if (formats.p)
        logWriter.SetFileFormatInfo(formats.p);
    }

    // 11. Post-processing and the sink manager.
    face = nullptr;
    postProcessing = sinkSource->QueryInterface(kIdQXFPostProcessing, &face) ? static_cast<IQXFPostProcessing*>(face)
                                                                            : nullptr;
    face = nullptr;
    sinkManager = sinkSource->QueryInterface(kIdSinkManager, &face) ? static_cast<ISinkManager*>(face) : nullptr;

    // 12, 13. Names.
    const QString displayName = sink.displayName();
    manager.SetApplicationName(Ucs(displayName));
    appName = displayName;
    sinkName = sink.name();
    logWriter.SetAppInfo(displayName, QStringLiteral("4.0"));

    // Set only after every step has passed; until then the media calls refuse to work and the
    // destructor takes the ShutdownFramework path instead of uninit.
    initialised = true;
    return true;
  } catch (...) {
    initialised = false;
    return false;
  }
}

int32_t CQuixClient::uninit()
{
  // Gives back the reference init registered under number 1, then removes the entry so that nobody
  // can fetch a pointer to a released object. Both happen before the framework shuts down.
  if (IPtApplication* app = Fetchora::gPtApp) {
    void* provider = nullptr;
    if (app->getInterfacePtr(1, provider) && provider) {
      try {
        static_cast<IFxBase*>(provider)->Release();
      } catch (...) {
      }
    }
    app->removeInterfacePtr(1);
  }
  initialised = false;
  return manager.ShutdownFramework();
}

bool CQuixClient::getPutPlugin(PtQuixSource& out)
{
  try {
    Held<IEnumSourceManager> managers;
    if (manager.EnumSupportedSourceManagers(&managers.p) != kQuixOk || !managers.p)
      return false;
    CPropSourceManager r;
    QuixSetHeader(r);
    managers.p->Reset();
    while (managers.p->Next(&r.hdr) == kQuixOk) {
      // The start value 2 is neither 1 nor 4, so a manager whose status call leaves cap untouched
      // is not taken for a sink.
      eSourceManagerCap cap = 2;
      manager.GetPluginPushPullStatus(r.id, cap);
      if (cap != 1 && cap != 4)
        continue;
      Held<IEnumSource> sources;
      if (manager.EnumSources(r.id, &sources.p) != kQuixOk || !sources.p)
        continue;
      sources.p->Reset();
      // A new record for each manager, copied to out only once it has passed the check, so out is
      // unchanged on false. Only the first source of a manager is considered; if that fails, the
      // search moves to the next manager.
      PtQuixSource found;
      if (sources.p->Next(&found.source.hdr) == kQuixOk && CheckedSource(found.source)) {
        found.pushPullStatus = cap;
        out = found;
        return true;
      }
    }
    return false;
  } catch (...) {
    return false;
  }
}

bool CQuixClient::getConnectedCameraList(std::vector<PtQuixSource>& list, QString wanted, bool& found)
{
  list.clear();
  found = false;
  bool result = false;
  try {
    Held<IEnumSourceManager> managers;
    if (manager.EnumSupportedSourceManagers(&managers.p) == kQuixOk && managers.p) {
      CPropSourceManager r;
      QuixSetHeader(r);
      managers.p->Reset();
      while (managers.p->Next(&r.hdr) == kQuixOk) {
        // Here the start value 2 works the other way round: a manager that does not report its
        // status counts as a device manager. The test below is on the bit, so 2 and 3 pass while 1
        // and 4 do not.
        eSourceManagerCap cap = 2;
        manager.GetPluginPushPullStatus(r.id, cap);
        if (!(cap & 2))
          continue;
        Held<IEnumSource> sources;
        if (manager.EnumSources(r.id, &sources.p) != kQuixOk || !sources.p)
          continue;
        sources.p->Reset();
        PtQuixSource s;
        while (sources.p->Next(&s.source.hdr) == kQuixOk) {
          // A record with a damaged header ends the listing of this manager only; sources already
          // collected stay and the next manager is still asked.
          if (!CheckedSource(s.source))
            break;
          if (s.source.sourceType != kSourceScanner) {
            s.pushPullStatus = cap;
            list.push_back(s);
            // Compared with name(), not the display name. A scanner with the wanted name does not
            // count as found, as it never reaches this line.
            if (!wanted.isEmpty() && wanted == s.name())
              found = true;
          }
          // s is reused, so its header is written anew before the plug-in sees it again.
          QuixSetHeader(s.source);
        }
      }
      result = true;
    }
  } catch (...) {
    result = false;
  }
  // Holds even when the listing failed, so callers must look at the result as well as found.
  if (wanted.isEmpty())
    found = true;
  return result;
}

bool CQuixClient::getConnectedCameraList(std::vector<PtQuixSource>& list, QString wanted)
{
  bool found = false;
  const bool result = getConnectedCameraList(list, wanted, found);
  // A failed listing adds no placeholder, because it cannot tell whether the device is absent. An
  // empty wanted adds none either, as found is then true.
  if (result && !found) {
    PtQuixSource placeholder;
    QuixCopyText(placeholder.source.name, kQuixNameUnits, Ucs(wanted));
    placeholder.source.sourceType = kSourceVolume;
    placeholder.source.sourceClass = kSourceVolume;
    std::memcpy(placeholder.source.sourceManagerId, UIdUSBManager, 16);
    list.push_back(placeholder);
  }
  return result;
}

ISource* CQuixClient::createSource(PtQuixSource& source, int32_t& result)
{
  ISource* s = nullptr;
  result = manager.CreateSource(source.source.sourceManagerId, source.source.name, &s);
  // Makes the two outputs agree: a source comes back exactly when result is kQuixOk. Success
  // without a source becomes kQuixErrFail, and a source delivered along with an error is released.
  if (result == kQuixOk && !s)
    result = kQuixErrFail;
  if (result != kQuixOk && s) {
    s->Release();
    s = nullptr;
  }
  return s;
}

bool CQuixClient::checkDeviceExists(PtQuixSource& source)
{
  if (source.source.sourceClass == kSourceClassAlwaysPresent)
    return true;
  try {
    int32_t result = kQuixErrFail;
    Held<ISource> s;
    // Opening the source is the test itself; Held closes it again at once. Unlike the media calls,
    // this one does not ask for initialised.
    s.p = createSource(source, result);
    return result == kQuixOk;
  } catch (...) {
    return false;
  }
}

bool CQuixClient::getTopLevelMediaAtSource(PtQuixSource source, IEnumMediaItem** out, bool flag)
{
  if (!initialised)
    return false;
  try {
    int32_t result = kQuixErrFail;
    Held<ISource> s;
    s.p = createSource(source, result);
    return s.p && s.p->EnumMediaItems(kEnumTopLevelMedia, out, flag) == kQuixOk;
  } catch (...) {
    return false;
  }
}

bool CQuixClient::getFoldersAtSource(PtQuixSource source, IEnumMediaItem** out, bool flag)
{
  if (!initialised)
    return false;
  try {
    int32_t result = kQuixErrFail;
    Held<ISource> s;
    s.p = createSource(source, result);
    // The flag arrives inverted at EnumMediaItems, while getTopLevelMediaAtSource passes it as
    // given.
    return s.p && s.p->EnumMediaItems(kEnumFolders, out, !flag) == kQuixOk;
  } catch (...) {
    return false;
  }
}

int32_t CQuixClient::getAllMediaAtSource(PtQuixSource source, IEnumMediaItem** out, uint32_t& count)
{
  if (!initialised)
    return 0;
  try {
    int32_t result = kQuixErrFail;
    Held<ISource> s;
    s.p = createSource(source, result);
    if (!s.p)
      return result;
    count = 0;
    Held<ISourceMediaCount> counter;
    s.p->QueryInterface(kIdSourceMediaCount, counter.out());
    // The counter is optional. A count of 0 can therefore mean no media, no counter interface or a
    // count the source does not know; in each case the enumeration goes on. Any other counter
    // error returns before *out is touched.
    if (counter.p) {
      result = counter.p->GetMediaCount(count);
      if (result == kQuixErrCountUnknown) {
        count = 0;
        result = kQuixOk;
      }
      if (result != kQuixOk)
        return result;
    }
    return s.p->EnumMediaItems(kEnumAllMedia, out, false);
  } catch (...) {
    return kQuixErrException;
  }
}

int32_t CQuixClient::showUI(PtQuixSource source, IEnumMediaItem** items, void* parentWindow)
{
  if (!initialised)
    return 0;
  try {
    int32_t result = kQuixErrFail;
    Held<ISource> s;
    s.p = createSource(source, result);
    if (!s.p)
      return result;
    return s.p->ShowUI(parentWindow, items);
  } catch (...) {
    return kQuixErrException;
  }
}

bool CQuixClient::addLaunchFolder(const QString& path)
{
  // An empty path, or one without room for its terminating zero, is refused before it reaches the
  // manager.
  if (path.isEmpty() || path.size() >= kQuixNameUnits)
    return false;
  return manager.AddLaunchFolder(Ucs(path)) == kQuixOk;
}
