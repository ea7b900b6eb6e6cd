//===- formats/pluginhost/PluginHost.cpp - Plug-in host start and stop ----===//
#include "formats/pluginhost/PluginHost.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "common/FolderUtilities.h"
#include "common/ZFileSpec.h"
#include "formats/handlers/FormatEngines.h"
#include "formats/handlers/FileFormatManager.h"
#include "formats/handlers/FormatHostSuites.h"
#include "formats/handlers/GloamConverter.h"
#include "formats/handlers/PluginFileFormat.h"
#include "formats/pixels/VLMInitParams.h"
#include "formats/pluginhost/FileBackedZIBStream.h"
#include "formats/pluginhost/HostSuites.h"
#include "formats/pluginhost/QZHostErrors.h"
#include "formats/pluginhost/RaveloCache.h"
#include "formats/pluginruntime/QZFileSpecs.h"
#include "formats/pluginruntime/RuntimeInternal.h"
#include "framework/runtime/CKeyboard.h"

namespace Velmira {

namespace {

bool spInited = false;
QZPlugin* sHostPluginRef = nullptr;
QZSuite* sKelvraHostSuiteRef = nullptr;
PluginJournal sJournal;
std::string sHelpPluginName = "Tovik Help Center";

uint32_t LiveModifiers() { return Tarvo::CKeyboard::Modifiers(false).GetMacModifiers(); }
QZModifierProbe sModifierProbe = LiveModifiers;

constexpr const char* kHostName = "Tovik Kelvra";

int32_t KelvraHostZero() { return 0; }
const HostProc sKelvraHostSuite[2] = {reinterpret_cast<HostProc>(KelvraHostZero),
                                      reinterpret_cast<HostProc>(KelvraHostZero)};

// Host procedures --------------------------------------------------------------------

void* Allocate(int32_t size, void*) {
  return size < 0 ? nullptr : std::malloc(std::size_t(size ? size : 1));
}
void Free(void* block, void*) { std::free(block); }
void* Reallocate(void* block, int32_t size, void*) {
  return size < 0 ? nullptr : std::realloc(block, std::size_t(size ? size : 1));
}
void Nothing() {}
void NoReport(QZErr, void*) {}

std::string PluginPath(QZPlugin* plugin) {
  if (!plugin || plugin == sHostPluginRef)
    return {};
  QZPlatformFileSpecification spec = {};
  if (qz::kPluginsSuite.GetPluginFileSpecification(plugin, &spec) != 0)
    return {};
  plat::fs::Ref ref;
  if (qz::RefFromSpec(spec, ref) != 0)
    return {};
  return ref.path;
}

bool IsWord(QZWord word, const char* text) { return word && std::strcmp(word, text) == 0; }

void Notify(int32_t kind, void* data, void*) {
  if ((kind != kQZNotifyCallingPlugin && kind != kQZNotifyPluginCallReturned) || !data ||
      !sJournal.IsOpen())
    return;
  const auto* notice = static_cast<const QZCallNotice*>(data);
  // Loading (no selector), "Reload" and "Startup" are journalled.
  if (notice->selector && !IsWord(notice->selector, "Reload") &&
      !IsWord(notice->selector, "Startup"))
    return;
  const std::string path = PluginPath(notice->plugin);
  if (path.empty())
    return;
  if (kind == kQZNotifyCallingPlugin)
    sJournal.Enter(path);
  else
    sJournal.Leave(path, notice->result != 0 && notice->result != kQZSuiteNotFound);
}

QZBool FilterItem(int32_t kind, const void* item) {
  switch (kind) {
  case kQZFilterAddFile: {
    const auto* spec = static_cast<const QZPlatformFileSpecification*>(item);
    return spec && spec->name[0] > 0 && spec->name[1] == '~';
  }
  case kQZFilterFindPlugin: {
    auto* file = const_cast<QZFile*>(static_cast<const QZFile*>(item));
    QZFileInfo info = {};
    if (qz::kFilesSuite.GetFileInfo(file, &info) == 0 &&
        info.fileType == uint32_t(QZ_FOURCC('F', 'N', 'P', 'G')) &&
        info.creator == uint32_t(QZ_FOURCC('F', 'N', 'K', '5')))
      return 1;
    return sJournal.IsOpen() && file && sJournal.ShouldSkip(file->ref.path);
  }
  case kQZFilterPlainStartup: return 1;
  default: return 0;
  }
}

QZBool DeferStartup(QZPlugin* plugin) {
  QZWord name = nullptr;
  bool defer =
      qz::kPluginsSuite.GetPluginName(plugin, &name) == 0 && name && sHelpPluginName == name;
  if (!defer) {
    const PIProperty* kind = nullptr;
    if (qz::kPluginsSuite.FindPluginProperty(plugin, kQZVendorTovik, kQZPropKind, 0, &kind) == 0 &&
        kind && kind->propertyLength >= 4) {
      uint32_t word;
      std::memcpy(&word, QZ_PROPERTY_DATA(kind), 4);
      defer = word == uint32_t(QZ_FOURCC('F', 'N', 'P', 'G'));
    }
  }
  if (defer)
    qz::kPluginsSuite.SetPluginBroken(plugin, 1);
  return defer ? 1 : 0;
}

QZHostProcs MakeHostProcs() {
  QZHostProcs p = {};
  p.allocateBlock = p.allocateRecord = Allocate;
  p.freeBlock = p.freeRecord = Free;
  p.reallocateBlock = p.reallocateRecord = Reallocate;
  p.notify = Notify;
  p.spare1 = p.terminate = p.spare2 = Nothing;
  p.reportError = NoReport;
  p.filterItem = FilterItem;
  p.deferStartup = DeferStartup;
  return p;
}
QZHostProcs sHostProcs;

std::string FolderBeside(const char* leaf) {
  if (!gVLMParamsPtr || !gVLMParamsPtr->applicationFolder || !*gVLMParamsPtr->applicationFolder)
    return {};
  const std::string path = std::string(gVLMParamsPtr->applicationFolder) + "/../lib/kelvra/" + leaf;
  char resolved[PATH_MAX];
  struct stat st;
  if (!realpath(path.c_str(), resolved) || stat(resolved, &st) != 0 || !S_ISDIR(st.st_mode))
    return {};
  return resolved;
}

void HandOver(const QZPlatformFileSpecification& spec, bool& runtimeStarted) {
  try {
    QZErr err;
    if (runtimeStarted) {
      err = qz::kFilesSuite.AddFiles(nullptr, &spec);
    } else {
      err = QZStartupRuntime(&sHostProcs, &spec, 0);
      if (err == 0)
        runtimeStarted = true;
    }
    if (err)
      throw QZErrException(err);
  } catch (const QZErrException&) {
    // this folder is skipped; the next one is tried
  }
}

void HandOverPath(const std::string& path, bool& runtimeStarted) {
  if (path.empty())
    return;
  QZPlatformFileSpecification spec = {};
  if (QZMakeFileSpecification(path.c_str(), &spec) == 0)
    HandOver(spec, runtimeStarted);
}

int32_t SendFormatMessage(QZPlugin* plugin, const char* caller, const char* selector,
                          QZMessageData* message) {
  return StMessageInfo(message, false).SendMessage(plugin, caller, selector);
}

/// Lends the format layer's plug-in handlers the message-info store and
/// message sending.
void InstallMessageProcs() {
  SetPluginMessageProcs({sXJMessageInfo->AddData, sXJMessageInfo->GetData,
                         sXJMessageInfo->RemoveAllData, SendFormatMessage, IsHostMainThread});
}

std::string CachePath() {
  return gVLMParamsPtr && gVLMParamsPtr->cacheFile ? std::string(gVLMParamsPtr->cacheFile)
                                                   : std::string();
}

} // namespace

bool IsQZStarted() { return spInited; }
QZPlugin* HostPlugin() { return sHostPluginRef; }
void SetQZModifierProbe(QZModifierProbe probe) { sModifierProbe = probe ? probe : LiveModifiers; }
void SetHelpPluginName(const std::string& name) { sHelpPluginName = name; }

std::string GetLocalPluginsDirectory() { return FolderBeside("plugins"); }
std::string GetRequiredDirectory() { return FolderBeside("required"); }

QZErr AppPluginMain(QZWord caller, QZWord selector, void* message) {
  if (IsWord(caller, "QZ Properties") && message) {
    auto* m = static_cast<QZPropertiesMessage*>(message);
    if (IsWord(selector, "Acquire")) {
      if (m->vendorID == uint32_t(kQZVendorTovik) && m->propertyKey == uint32_t(kQZPropExports)) {
        const uint32_t n = uint32_t((std::strlen(kHostName) + 1 + 3) & ~std::size_t(3));
        const uint32_t total = 16 + 12 + n;
        auto* p = static_cast<unsigned char*>(std::calloc(1, total));
        if (!p)
          return kQZOutOfMemory;
        const uint32_t head[6] = {
            uint32_t(kQZVendorTovik), uint32_t(kQZPropExports), 0, n + 12, 1, n + 4};
        std::memcpy(p, head, sizeof head);
        std::memcpy(p + 24, kHostName, std::strlen(kHostName));
        const uint32_t one = 1;
        std::memcpy(p + 24 + n, &one, 4);
        m->property = reinterpret_cast<PIProperty*>(p);
        m->cacheable = 0;
      }
      return 0;
    }
    if (IsWord(selector, "Release")) {
      std::free(m->property);
      m->property = nullptr;
      return 0;
    }
  }
  return 0;
}

void StartupAllProviders() {
  std::vector<SSuiteProvider*> providers = HostProviders();
  // The format layer's file-format suite after the property suite, its
  // express-view suites last.
  for (std::size_t i = 0; i < providers.size(); ++i) {
    providers[i]->Startup();
    if (i == 6)
      if (int32_t err = StartupFileFormatSuite())
        throw QZErrException(err);
  }
  if (int32_t err = StartupExpressViewSuite())
    throw QZErrException(err);
}

void ShutdownAllProviders() {
  for (SSuiteProvider* p : HostProviders())
    p->Shutdown();
  ShutdownFileFormatSuite();
  ShutdownExpressViewSuite();
}

void StartupQZ() {
  SetHostMainThread();
  InstallMessageProcs();
  sHostProcs = MakeHostProcs();
  const std::string cache = CachePath();
  if (!cache.empty())
    sJournal.Open(cache);
  bool runtimeStarted = false;
  const uint32_t mods = sModifierProbe();
  const bool requiredOnly = (mods & 0x800) && (mods & 0x200) && !(mods & 0x100);
  if (!requiredOnly) {
    ZFileSpec shared;
    using KelvraCommon::FolderUtilities;
    if (FolderUtilities::GetFixedSpec(FolderUtilities::kFileFormatsFolder, shared, false, false) ==
        0) {
      Tarvo::CString path;
      if (shared.GetFullPath(path, true, false, false) == 0)
        HandOverPath(path.UTF8String(), runtimeStarted);
    }
    HandOverPath(GetLocalPluginsDirectory(), runtimeStarted);
  }
  HandOverPath(GetRequiredDirectory(), runtimeStarted);

  if (runtimeStarted) {
    spInited = true;
    StartupAllProviders();
    QZAddHostPlugin(nullptr, AppPluginMain, nullptr, "Ravelo 2 Adapter", nullptr, &sHostPluginRef,
                    "Brisca Host plug-in");
    // The built-in raw converter, started with the plug-ins found on disk.
    AddGloamConverterPlugin();
    const void* basic = nullptr;
    if (qz::kBasicSuite.AcquireSuite(kQZBasicSuite, 4, &basic) == 0)
      qz::kBasicSuite.ReleaseSuite(kQZBasicSuite, 4);
    qz::kSuitesSuite.AddSuite(nullptr, nullptr, "Kelvra Host Suite", 1, 1, sKelvraHostSuite,
                              &sKelvraHostSuiteRef);
    sVQAdapterHostSuite.Startup();
  }
  if (!spInited) {
    sJournal.Close();
    return;
  }
  bool restored = false;
  if (gVLMParamsPtr && gVLMParamsPtr->usePluginCache && !cache.empty() &&
      RaveloCache::CheckCacheValid(cache, gVLMParamsPtr->createSum, gVLMParamsPtr->modSum))
    restored = RaveloCache::RestoreQZFileList(cache);
  if (!restored)
    if (QZErr err = QZReadFileProperties(nullptr, nullptr))
      throw QZErrException(err);
  if (QZErr err = QZStartupPlugins())
    throw QZErrException(err);
}

void ShutdownQZ(int& createSum, int& modSum) {
  if (!spInited)
    return;
  QZBeginShutdown();
  ShutdownAllProviders();
  const std::string cache = CachePath();
  if (gVLMParamsPtr && gVLMParamsPtr->usePluginCache && !cache.empty()) {
    int32_t c = 0, m = 0;
    RaveloCache::CacheQZFileList(cache, c, m);
    createSum = c;
    modSum = m;
  }
  // The handlers of plug-in formats go with their plug-ins.
  for (unsigned long i = FileFormatManager::GetCount(); i-- > 0;)
    if (auto* format = dynamic_cast<PluginFileFormat*>(FileFormatManager::GetNth(i)))
      FileFormatManager::Instance()->RemoveFormat(format);
  QZShutdownRuntime();
  sJournal.Close();
  sHostPluginRef = nullptr;
  RaveloCache::fCreateDateCheck = RaveloCache::fModDateCheck = 0;
  spInited = false; // nothing is left to stop; a later start begins afresh
}

namespace {
int32_t StartupQZProc() {
  StartupQZ();
  return 0;
}
void ShutdownQZProc(int& a, int& b) { ShutdownQZ(a, b); }
} // namespace

void InstallPluginHost() {
  InstallMessageProcs();
  SetPluginHostProcs({StartupQZProc, ShutdownQZProc, FileBackedZIBStream::FreeStreamsJustInCase});
}

} // namespace Velmira
