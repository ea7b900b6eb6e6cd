//===- core/startup/CoreStartup.cpp - The core as a program starts it -----===//

#include "core/startup/CoreStartup.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <string>
#include <thread>

#include "core/extensions/CorePreferences.h"
#include "core/fs/FileSystemExtension.h"
#include "core/nodes/MessageData.h"
#include "core/operators/MetadataWriteJob.h"
#include "core/fileops/FileOperators.h"
#include "core/fileops/PendingMetadataWrites.h"
#include "core/cache/CacheElement.h"
#include "core/cache/CacheRelay.h"
#include "core/cache/CacheJobs.h"
#include "core/cache/InfosetKinds.h"
#include "core/cache/KelvraNode.h"
#include "core/search/SearchExtensions.h"
#include "core/services/CoreLifecycle.h"
#include "core/services/CoreServiceHooks.h"
#include "core/services/FormatLibraryCalls.h"
#include "core/services/ImageStore.h"
#include "core/services/KelvraController.h"
#include "core/cachebuild/FSCacheBuilder.h"
#include "core/cacheexport/CacheExportRegistration.h"
#include "core/foldercache/FolderCache.h"
#include "core/startup/NodeStoreCalls.h"
#include "formats/handlers/FBFormatReader.h"
#include "formats/handlers/FormatEngines.h"
#include "formats/handlers/GloamFormat.h"
#include "formats/handlers/QuickTimeMedia.h"
#include "formats/handlers/pdf/FBPDFFormat.h"
#include "formats/pixels/ColorTransform.h"
#include "formats/pixels/Pixels.h"
#include "formats/pixels/PixelsCache.h"
#include "formats/pixels/VLMInitParams.h"
#include "formats/startup/VLMInit.h"
#include "framework/files/CContainer.h"
#include "framework/runtime/CProcess.h"
#include "framework/runtime/CProcessEvent.h"
#include "framework/runtime/KelvraLog.h"
#include "framework/windows/CDesktop.h"
#include "platform/app/PlatBundle.h"

namespace KelvraCore {
namespace {

using Tarvo::CString;

// The format library -----------------------------------------------------------------------

std::mutex gApplicationFolderLock;
std::string gApplicationFolder; // empty: the program's own folder

std::string ApplicationFolder() {
  std::lock_guard<std::mutex> guard(gApplicationFolderLock);
  return gApplicationFolder.empty() ? plat::app::MainBundle().executable : gApplicationFolder;
}

void InitFormatLibrary(void*, const std::string& pluginCacheFile) {
  Velmira::VLMInitParams params;
  const std::string folder = ApplicationFolder();
  params.applicationFolder = Velmira::VLMCopyString(folder.c_str());
  params.applicationFolder2 = Velmira::VLMCopyString(folder.c_str());
  params.usePluginCache = pluginCacheFile.empty() ? 0 : 1;
  params.cacheFile = Velmira::VLMCopyString(pluginCacheFile.empty() ? nullptr : pluginCacheFile.c_str());
  params.processName = Velmira::VLMCopyString("Kelvra");
  Velmira::VLMInit(params);
}

void ShutdownFormatLibrary() {
  int createSum = 0, modSum = 0;
  Velmira::VLMShutdown(createSum, modSum);
}

/// The format layer's renditions, libraries, colour settings and pixel
/// caches, as the core services call them.
Velmira::PixelsPtr MakeProof(Velmira::FBFileFormat* handler, const ZFileSpec& file, unsigned long size,
                             Velmira::ThumbnailMetaInfo& info, bool& needsMovieLibrary) {
  return Velmira::MakeProofFromFile(handler, file, size, info, needsMovieLibrary, false);
}

void GetNonRawHandling(int32_t& first, int32_t& second) {
  Velmira::GloamFormat::GetNonRawHandling(&first, &second);
}

bool DisplayRawPreferences(Velmira::FBFileFormat* handler) {
  Velmira::GloamFormat* converter = Velmira::GloamFormat::Instance();
  return converter && handler == converter && converter->DisplayPreferences();
}

void ClearPixelsCache(int32_t which) {
  static const uint32_t kBits[3] = {Velmira::kThumbnailCacheBit, Velmira::kPreviewCacheBit,
                                    Velmira::kFullsizeCacheBit};
  if (which >= 0 && which < 3)
    Velmira::ClearPixelsCaches(kBits[which]);
}

FormatLibraryCalls FormatLayerCalls() {
  FormatLibraryCalls calls;
  calls.makeProofFromFile = MakeProof;
  calls.makeDraftFromFile = Velmira::MakeDraftFromFile;
  calls.makeFromQuickTime = Velmira::MakeFromQuickTime;
  calls.hasQuickTimeInitBeenAttempted = Velmira::HasQuickTimeInitBeenAttempted;
  calls.isQuickTimeAvailable = Velmira::IsQuickTimeAvailable;
  calls.isSupportLibraryStarted = Velmira::IsTovikKSQStarted;
  calls.initializeSupportLibrary = Velmira::InitializeTovikKSQ;
  calls.getNonRawHandling = GetNonRawHandling;
  calls.displayGloamPreferences = DisplayRawPreferences;
  calls.updateColorSettings = Velmira::VLMUpdateColorSettings;
  calls.clearPixelsCache = ClearPixelsCache;
  return calls;
}

// The node layer --------------------------------------------------------------------------

void InitNodeLayer() { KelvraNode::Initialize(); }

void ShutdownNodeLayer() {
  KelvraNode::ClearNodeCache();
  KelvraNode::Shutdown();
}

// The image store behind the cache element's image files ----------------------------------

CString ElementName(const CacheElement& element) { return element.GetName(); }
CString ElementParentPath(const CacheElement& element) { return element.GetParentPath(); }
uint32_t ElementParentPathHash(const CacheElement& element) { return element.GetParentPathHash(); }

Velmira::PixelsPtr ElementPixels(const CacheElement& element, int32_t kind) {
  switch (kind) {
  case ImageStore::kThumbnail:
    if (auto infoset = element.GetThumbnailInfoset())
      return infoset->GetPixels();
    break;
  case ImageStore::kPreview:
    if (auto infoset = element.GetPreviewInfoset())
      return infoset->GetPixels();
    break;
  case ImageStore::kFullsize:
    if (auto infoset = element.GetFullsizeInfoset())
      return infoset->GetPixels();
    break;
  default:
    break;
  }
  return Velmira::PixelsPtr();
}

class ImageStoreFiles : public CachedImagePaths {
public:
  bool GetCachedImagePath(const CacheElement& element, int32_t code, CString& path,
                          bool createFolder) override {
    ImageStore* store = GetImageStore();
    return store && store->GetImagePath(element, code, path, createFolder);
  }
  bool GetCachedMoviePath(const CacheElement& element, CString& path, bool createFolder) override {
    ImageStore* store = GetImageStore();
    return store && store->GetMoviePath(element, path, createFolder);
  }
  bool WriteCachedImage(const CacheElement& element, int32_t code,
                        const boost::shared_ptr<Velmira::Pixels>& pixels, CString& path) override {
    ImageStore* store = GetImageStore();
    if (!store || !pixels || !pixels->Base())
      return false;
    Tarvo::CMemoryContainer encoded(64 * 1024);
    if (!pixels->ToJPEGStream(&encoded, 10, true))
      return false;
    return store->WriteImageData(element, code, encoded.Block().Data(), encoded.Block().Size(), &path);
  }
  bool WriteCachedImageData(const CacheElement& element, int32_t code, const uint8_t* bytes,
                            size_t count) override {
    ImageStore* store = GetImageStore();
    return store && store->WriteImageData(element, code, bytes, count, nullptr);
  }
  void RenameCachedImages(const CacheElement& element, const CString& newName) override {
    if (ImageStore* store = GetImageStore())
      store->RenameImages(element, newName);
  }
  void MoveCachedImages(const CacheElement& source, const CacheElement& target) override {
    if (ImageStore* store = GetImageStore())
      store->MoveImages(source, target);
  }
  void MoveCachedImageFolders(const CString& newFolder, const CString& oldFolder) override {
    if (ImageStore* store = GetImageStore())
      store->MoveContainerFolders(newFolder, oldFolder);
  }
};

// The monitors' colour transforms -----------------------------------------------------

/// The late start's first step, the transforms from the working spaces to
/// each monitor's profile, is built on a thread of its own while the store
/// opens, once the format library has started, and is there when the late
/// start asks for it. The desktop and its monitors are made here, on the
/// main thread, as the toolkit's screens are made there; a build that
/// failed on the thread is made again by the late start.
class MonitorTransformsAhead {
public:
  MonitorTransformsAhead() = default;
  MonitorTransformsAhead(const MonitorTransformsAhead&) = delete;
  MonitorTransformsAhead& operator=(const MonitorTransformsAhead&) = delete;
  void Start() {
    try {
      Tarvo::CDesktop::Get(true);
      fThread = std::thread([] {
        try {
          Velmira::MonitorTransformMgr::Instance();
        } catch (...) {
        }
      });
    } catch (...) {
      // Made by the late start, on this thread.
    }
  }
  ~MonitorTransformsAhead() { Join(); }
  void Join() {
    if (fThread.joinable())
      fThread.join();
  }

private:
  std::thread fThread;
};

// What the node store reaches of the core ------------------------------------------------

/// The controller's test of the cache volume's free space, every tenth
/// store update and when the store cannot be opened.
void CheckCacheVolumeSpace() { GetCacheRelay().CheckCacheVolumeSpace(); }

/// The application's callback as it is when the message is posted.
void PostToApplication(int32_t kind, const boost::shared_ptr<MessageData>& message) {
  AppMessageCallback* callback = GetAppMessageCallback();
  if (callback && *callback)
    (*callback)(kind, message);
}

ImageStoreFiles* gImageFiles = nullptr;
std::atomic<AppMessageCallback> gApplicationMessages{nullptr};
std::atomic<bool> gStarted{false};

// The application's messages -------------------------------------------------------------

/// What a message of the core asks, done on the main thread: a worker's
/// pixel request served, the media or the support library started there;
/// any other message (an alert's text) is logged.
void HandleCoreMessage(int32_t kind, const boost::shared_ptr<MessageData>& message) {
  if (!gStarted.load())
    return;
  const FormatLibraryCalls& calls = GetFormatLibraryCalls();
  switch (kind) {
  case kAppMessageMainThreadRequest:
    ServeMainThreadRequest();
    break;
  case kAppMessageStartMediaLibrary:
    if (calls.isQuickTimeAvailable)
      calls.isQuickTimeAvailable();
    break;
  case kAppMessageStartSupportLibrary:
    if (calls.initializeSupportLibrary)
      calls.initializeSupportLibrary();
    break;
  default:
    KelvraCommon::LogString("Core message %d: %s", static_cast<int>(kind),
                            message ? message->GetName().UTF8String().c_str() : "");
    break;
  }
}

/// A message of the core, posted to the process: the library starts at
/// priority 127, everything else at -50.
class CoreMessageEvent : public Tarvo::CProcessEvent {
public:
  CoreMessageEvent(int32_t kind, const boost::shared_ptr<MessageData>& message)
      : CProcessEvent(kind >= 11 && kind <= 13 ? 127 : -50), fKind(kind), fMessage(message) {}
  void Execute() override { HandleCoreMessage(fKind, fMessage); }
  /// It serves no messenger.
  int HeldMessengers(Tarvo::CMessenger**) const override { return 0; }

private:
  int32_t fKind;
  boost::shared_ptr<MessageData> fMessage;
};

/// The core's application-message callback, from any thread. Without a
/// process there is no main loop to serve the message: it is logged.
void PostCoreMessage(int32_t kind, const boost::shared_ptr<MessageData>& message) {
  if (!Tarvo::CProcess::Post(new CoreMessageEvent(kind, message)))
    KelvraCommon::LogString("Core message %d without a process to serve it", static_cast<int>(kind));
}

} // namespace

bool IsCoreStarted() { return gStarted.load(); }

void SetApplicationFolder(const std::string& folder) {
  std::lock_guard<std::mutex> guard(gApplicationFolderLock);
  gApplicationFolder = folder;
}

void SetApplicationMessageCallback(AppMessageCallback callback) { gApplicationMessages.store(callback); }

// Memory of large pictures ----------------------------------------------------------------

// The core decodes, resizes and frees pictures of tens of megapixels one
// after another (a 24 MP picture decodes into 96 MB). glibc gives each
// thread an arena of its own whose heaps hold no block over 64 MB, so
// every such block was mapped afresh and faulted in page by page: on a
// virtual machine that costs several times the decoding. One arena that
// keeps blocks up to 512 MB in its heap and up to 256 MB of freed memory
// at its top serves the next picture from the memory of the last.
void KeepOneHeapArena() {
  static std::once_flag once;
  std::call_once(once, [] {
    ::mallopt(M_ARENA_MAX, 1);
    ::mallopt(M_MMAP_THRESHOLD, 512 << 20);
    ::mallopt(M_TRIM_THRESHOLD, 256 << 20);
  });
}

bool StartCore() {
  if (gStarted.load())
    return true;
  // The zone is read once here, before any core thread turns times to
  // local ones; localtime_r on those threads then only reads it.
  tzset();
  KeepOneHeapArena();
  MonitorTransformsAhead transforms;
  InstallFileOperators();
  CoreLifecycleCalls calls;
  calls.initFormatLibrary = InitFormatLibrary;
  calls.initNodeLayer = InitNodeLayer;
  // The late start registers the built-in handlers (JPEG, image-editor
  // documents, PDF, EPS, Scitex, 3D) with the format registry.
  calls.lateInitializePlugIns = Velmira::FBFormatReader::LateInitializePlugIns;
  // The search nodes, collections and recent items come with the file
  // system and go with it.
  calls.registerFileSystemExtension = [] {
    RegisterFileSystemExtension();
    RegisterSearchExtensions();
  };
  calls.beginStoreThreadUse = startup::BeginNodeStoreUse;
  calls.endStoreThreadUse = startup::EndNodeStoreUse;
  calls.closeSqlStore = startup::CloseNodeStore;
  calls.shutdownFolderCaches = ShutdownFolderCaches;
  calls.shutdownFormatLibrary = ShutdownFormatLibrary;
  calls.shutdownFileSystemExtension = [] {
    UnregisterSearchExtensions();
    UnregisterFileSystemExtension();
  };
  calls.shutdownNodeLayer = ShutdownNodeLayer;
  // Every core worker stops the PDF engine it started before it ends.
  calls.shutdownPdfForThread = Velmira::FBPDFFormat::ShutdownKobrel;
  SetCoreLifecycleCalls(calls);
  SetFormatLibraryCalls(FormatLayerCalls());
  // The folder-tree builder behind the build-cache operator, and the
  // worker that writes each folder's exported cache pair: without the
  // builder the operator fails at once, without the worker every queued
  // export is dropped unwritten.
  RegisterCacheBuilder();
  RegisterCacheExportWorker();
  CoreServiceHooks hooks = GetCoreServiceHooks();
  hooks.checkCacheVolumeSpace = CheckCacheVolumeSpace;
  SetCoreServiceHooks(hooks);

  ImageStoreElementCalls elementCalls;
  elementCalls.getName = ElementName;
  elementCalls.getParentPath = ElementParentPath;
  elementCalls.getParentPathHash = ElementParentPathHash;
  elementCalls.getPixels = ElementPixels;
  elementCalls.shouldPersistFullsize = startup::NodeStorePersistsFullsize;
  SetImageStoreElementCalls(elementCalls);

  CoreInitParams params;
  // An application's own callback, else the core's, which serves the
  // requests on the main loop itself.
  const AppMessageCallback application = gApplicationMessages.load();
  params.appMessage = application ? application : PostCoreMessage;
  FBCoreInitalize(nullptr, params, false);
  if (!IsCoreInitialized())
    return false;
  transforms.Start();
  // The node store's alerts while it opens reach the application.
  startup::NodeStoreServices services;
  services.postMessage = PostToApplication;
  services.persistFullsize = GetPersistFullsizeFlag();
  startup::InstallNodeStoreServices(services);
  // The node store registers the cache folder the image store lies in.
  if (!startup::OpenNodeStore() || !GetImageStore(true)) {
    KelvraCommon::LogString("The core's stores could not be opened");
    transforms.Join();
    CoreShutdown();
    startup::RemoveNodeStoreServices();
    return false;
  }
  gImageFiles = new ImageStoreFiles();
  SetCachedImagePaths(gImageFiles);
  transforms.Join();
  CoreLateStart();
  gStarted.store(true);
  // The metadata writes that waited for their files when the last run
  // ended land as those files settle.
  PendingMetadataWrites::Get().Start(nullptr, true);
  return true;
}

int32_t FlushStoreUpdates() {
  KelvraController* controller = GetKelvraController();
  if (!controller)
    return 0;
  int32_t ran = 0;
  StoreUpdateManager* updates = controller->GetStoreUpdateManager();
  while (ManagedJobRef job = updates->GetNextJob()) {
    try {
      job->Run();
    } catch (...) {
      // As on a controller thread: a failed write ends only its job.
    }
    ++ran;
  }
  return ran;
}

int32_t PendingStoreUpdates() {
  KelvraController* controller = GetKelvraController();
  return controller ? controller->GetStoreUpdateManager()->GetJobCount() : 0;
}

void StopCore() {
  if (!gStarted.exchange(false))
    return;
  PendingMetadataWrites& pending = PendingMetadataWrites::Get();
  pending.EndWatch();
  if (KelvraController* controller = GetKelvraController()) {
    // The running jobs end and no other starts; the loads still queued are
    // dropped and the store updates written while the store is open. A
    // metadata write not made yet (halted between its tries, or queued) is
    // kept with the pending ones, and the next start lands it.
    controller->HaltThreads();
    KeepQueuedMetadataWrites();
    CancelQueuedJobs(*controller->GetLoadPixelsToMemoryManager());
    FlushStoreUpdates();
  }
  pending.Stop();
  CoreShutdown();
  startup::RemoveNodeStoreServices();
  SetFormatLibraryCalls(FormatLibraryCalls());
  CoreServiceHooks hooks = GetCoreServiceHooks();
  hooks.checkCacheVolumeSpace = nullptr;
  SetCoreServiceHooks(hooks);
  SetCachedImagePaths(nullptr);
  delete gImageFiles;
  gImageFiles = nullptr;
}

} // namespace KelvraCore
