//===- core/fs/ComputerModel.cpp - The computer and its volumes ===//

#include "core/fs/ComputerModel.h"

#include <algorithm>
#include <mutex>

#include <boost/make_shared.hpp>
#include <boost/weak_ptr.hpp>

#include "core/extensions/ModelLock.h"
#include "core/nodes/Infoset.h"
#include "core/cache/CacheElement.h"
#include "core/cache/InfosetKinds.h"
#include "core/cache/InfosetStatus.h"
#include "framework/menus/CMenuItem.h"
#include "framework/runtime/CSystemTime.h"
#include "framework/text/NumberConversion.h"
#include "platform/fs/PlatFS.h"
#include "platform/fs/PlatMounts.h"
#include "platform/sys/PlatSys.h"
#include "platform/theme/PlatIcons.h"

namespace KelvraCore {

using Tarvo::CString;

namespace {

// Kind 6 stands apart from the other kinds: its cookie is a time rather than the fixed text, and
// ComputeChildrenInfoset reports its progress and its result under that cookie.
constexpr int32_t kChildrenKind = 6;
constexpr uint32_t kAllBits = 0xFFFFFFFFu;
constexpr uint32_t kIsContainer = 0x4;
constexpr const char* kCookie = "ComputerModelCookie";

// The size of kPrefix counts its terminator, so 11 gives 10 characters to match. "Automount/x"
// passes, as its A is lowered before the comparison, while "automount" has 9 bytes and fails the
// length test before any byte is read.
bool IsAutomountName(const CString& name) {
  const std::string bytes = name.UTF8String();
  static constexpr char kPrefix[] = "automount/";
  if (bytes.size() < sizeof kPrefix - 1)
    return false;
  for (std::size_t i = 0; i + 1 < sizeof kPrefix; ++i) {
    char c = bytes[i];
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
    if (c != kPrefix[i])
      return false;
  }
  return true;
}

/// Every live computer model, reached by the one volume handler of the
/// process.
class VolumeEventRelay {
public:
  // The relay is allocated once and never deleted, because the installed handler keeps its address
  // as user data and may still be called while static objects are being destroyed.
  static VolumeEventRelay& Get() {
    static VolumeEventRelay* relay = new VolumeEventRelay();
    return *relay;
  }

  /// Records the model and answers the handler, installing it when called
  /// on the main thread; null while it is not installed.
  plat::EventHandlerRef Register(const boost::shared_ptr<ExtensionModel>& model) {
    std::lock_guard<std::mutex> hold(fLock);
    // Models leave the list only here: a destroyed model stays as an expired entry until the next
    // Register call drops it.
    fModels.erase(std::remove_if(fModels.begin(), fModels.end(),
                                 [](const auto& weak) { return weak.expired(); }),
                  fModels.end());
    const bool known = std::any_of(fModels.begin(), fModels.end(),
                                   [&](const auto& weak) { return weak.lock() == model; });
    if (!known)
      fModels.push_back(model);
    // The test and the installation share the lock, so two threads cannot both install the
    // handler. Off the main thread the result stays null until some call on the main thread has
    // installed it; after that every thread gets the same handler.
    if (fHandler == nullptr && plat::sys::IsMainThread()) {
      static const plat::EventTypeSpec kTypes[] = {
          {plat::fs::kEventClassVolume, plat::fs::kEventVolumeMounted},
          {plat::fs::kEventClassVolume, plat::fs::kEventVolumeUnmounted}};
      plat::InstallEventHandler(plat::GetApplicationEventTarget(), &Handle, 2, kTypes, this,
                                &fHandler);
    }
    return fHandler;
  }

private:
  static plat::OSStatus Handle(plat::EventHandlerCallRef, plat::EventRef event, void* data) {
    auto* relay = static_cast<VolumeEventRelay*>(data);
    std::vector<boost::weak_ptr<ExtensionModel>> models;
    {
      // The list is copied so that the lock is free before any model runs. HandleVolumeEvent takes
      // a volume mutex, and holding both would tie the two locks in an order that Register's
      // callers could reverse.
      std::lock_guard<std::mutex> hold(relay->fLock);
      models = relay->fModels;
    }
    for (const auto& weak : models)
      if (auto model = boost::dynamic_pointer_cast<ComputerModel>(weak.lock()))
        model->HandleVolumeEvent(event);
    return plat::noErr;
  }

  std::mutex fLock;
  std::vector<boost::weak_ptr<ExtensionModel>> fModels;
  plat::EventHandlerRef fHandler = nullptr;
};

} // namespace

// Construction ---------------------------------------------------------------------------------

ComputerModel::ComputerModel() {
  fLocationId = 3;
  fName = CString("$$$/Kelvra/ComputerModel/Computer=Computer");
  fName.ConvertZString();
  fDisplayName = fName;
  // Kind 0 gets no record here, and GetCacheStatus answers it before looking one up.
  for (int32_t kind = 1; kind < kKindCount; ++kind) {
    Kind(kind).cookie =
        kind == kChildrenKind ? Tarvo::FloatToString(Tarvo::CSystemTime::Now().Seconds())
                              : CString(kCookie);
    Kind(kind).state = kIdle;
  }
}

// The handler of the process stays installed; it reaches only live models.
ComputerModel::~ComputerModel() {
  ModelMutexLocker hold(fVolumeMutex);
  fVolumes.clear();
  fRegistered.reset();
}

void ComputerModel::Terminate() {
  {
    // The scope ends before the base's Terminate, so the base never runs under the volume mutex.
    // Once the registration is gone, a Compute call given a null element finds nothing to fill and
    // returns.
    ModelMutexLocker hold(fVolumeMutex);
    fRegistered.reset();
  }
  FileSystemModel::Terminate();
}

// Interest ------------------------------------------------------------------------------------

CacheElementRef ComputerModel::Registered(const CacheElementRef& given) {
  if (given)
    return given;
  ModelMutexLocker hold(fVolumeMutex);
  return fRegistered;
}

void ComputerModel::VerifyExternalChanges() {
  ModelMutexLocker hold(fVolumeMutex);
  if (!fRegistered)
    return;
  // Only a good children infoset is downgraded. One that is in progress or already bad keeps its
  // status, so a listing under way is not disturbed.
  auto children = fRegistered->GetChildrenInfoset();
  if (children && children->GetStatus() == kStatusGood)
    fRegistered->SetChildrenStatus(InfosetStatus(CString("verify-external-changes"), kStatusBad, 2));
}

// The element is stored only after the volume list has been rebuilt, and the rebuild runs outside
// this method's own locks because it reads the disk. A null element that replaces a registered one
// still rebuilds the list and clears the registration, but fills no infoset. Children are not
// computed here; they wait for ComputeChildrenInfoset.
void ComputerModel::RegisterInterest(const CacheElementRef& element) {
  {
    ModelMutexLocker hold(fVolumeMutex);
    if (element == fRegistered)
      return;
  }
  RebuildVolumeList();
  {
    ModelMutexLocker hold(fVolumeMutex);
    fRegistered = element;
  }
  if (!element)
    return;
  ComputeImmediateInfoset(element);
  ComputeItemInfoset(element);
  ComputeItemContentInfoset(element);
}

// The argument is not looked at: whichever element is registered is dropped.
void ComputerModel::UnregisterInterest(const CacheElementRef&) {
  ModelMutexLocker hold(fVolumeMutex);
  fRegistered.reset();
}

void ComputerModel::RegisterStructuralInterest(const CacheElementRef& element) {
  // RegisterInterest locks the same mutex again, so this relies on the mutex letting its owner
  // enter twice.
  ModelMutexLocker hold(fVolumeMutex);
  if (element != fRegistered)
    RegisterInterest(element);
}

CString ComputerModel::SetName(const CString&) { return CString(); }

// Cookies and refresh ---------------------------------------------------------------------------

int32_t ComputerModel::GetCacheStatus(int32_t kind, const CString&, const CString&,
                                      const CString& cookie, int32_t) {
  if (kind == 0)
    return 0;
  // The range test must come before Kind, which is asked only for 1 to kKindCount - 1. As an
  // example, "ComputerModelCookie" is good for kind 1 but bad for kind 6, whose record holds a
  // time.
  if (kind < 0 || kind >= kKindCount)
    return kStatusBad;
  ModelMutexLocker hold(fMutex);
  return static_cast<const CString&>(Kind(kind).cookie) == cookie ? kStatusGood : kStatusBad;
}

void ComputerModel::RefreshInfoset(const CacheElementRef& element, int32_t kind,
                                   const CString& nameSpace, const CString& name, int32_t priority,
                                   int32_t level, int32_t extra, int32_t option) {
  if (kind == 3) {
    ComputeItemContentInfoset(element);
  } else if (kind == 0 && nameSpace.EqualsASCII("all")) {
    // The list names each kind from 1 to 13 once. The inner calls carry a nonzero kind and an
    // empty name space, so the recursion is one level deep; kind 3 comes back to the branch above
    // and the rest go to the base.
    for (int32_t each : {1, 2, 6, 7, 10, 13, 9, 8, 3, 4, 5, 11, 12})
      RefreshInfoset(element, each, CString(), CString(), priority, level, 0, option);
  } else {
    FileSystemModel::RefreshInfoset(element, kind, nameSpace, name, priority, level, extra,
                                    option);
  }
}

// Infosets -----------------------------------------------------------------------------------

void ComputerModel::ComputeImmediateInfoset(const CacheElementRef& given) {
  const CacheElementRef element = Registered(given);
  if (!element)
    return;
  element->SetCreationDate(0);
  element->SetModificationDate(0);
  element->SetName(fName);
  element->SetFileUrl(CString());
  element->SetDisplayPath(fName);
  element->SetSize(0);
  // All descriptors are cleared first, so bits left from an earlier computation cannot survive
  // beside the container bit.
  element->RemoveDescriptors(kAllBits);
  element->AddDescriptors(kIsContainer);
  // The status is set last, so the infoset is not marked good before its fields are in place.
  element->SetImmediateStatus(InfosetStatus(GetKindRecord(1).cookie, kStatusGood, 2));
}

void ComputerModel::ComputeItemInfoset(const CacheElementRef& given) {
  const CacheElementRef element = Registered(given);
  if (!element)
    return;
  element->RemoveCapabilities(kAllBits);
  element->RemoveItemFlags(kAllBits);
  element->AddItemFlags(KelvraCore::kItemNeverWritable);
  element->SetItemStatus(InfosetStatus(GetKindRecord(2).cookie, kStatusGood, 2));
}

void ComputerModel::ComputeItemContentInfoset(const CacheElementRef& given) {
  const CacheElementRef element = Registered(given);
  if (!element)
    return;
  element->SetHasSubContainers(true);
  element->SetDynamicMediaType(1);
  element->SetItemContentStatus(InfosetStatus(GetKindRecord(3).cookie, kStatusGood, 2));
}

void ComputerModel::ComputeLinkTargetInfoset(const CacheElementRef& given, bool) {
  const CacheElementRef element = Registered(given);
  if (!element)
    return;
  element->SetLinkTarget(CString());
  element->SetLinkTargetStatus(InfosetStatus(GetKindRecord(11).cookie, kStatusGood, 0));
}

void ComputerModel::ComputeIconInfoset(const CacheElementRef& given) {
  const CacheElementRef element = Registered(given);
  if (!element)
    return;
  // The icon theme's computer.
  plat::IconRef ref = plat::NewGenericIconRef(plat::GenericIcon::kComputer);
  element->SetIcon(boost::make_shared<Tarvo::CMaskIcon>(ref));
  plat::ReleaseIconRef(ref);
  element->SetIconStatus(InfosetStatus(GetKindRecord(4).cookie, kStatusGood, 0));
}

void ComputerModel::ComputeBadgesInfoset(const CacheElementRef& given) {
  const CacheElementRef element = Registered(given);
  if (!element)
    return;
  element->SetBadgesStatus(InfosetStatus(GetKindRecord(5).cookie, kStatusGood, 0));
}

void ComputerModel::ComputeChildrenInfoset(const CacheElementRef& given, int32_t) {
  const CacheElementRef element = Registered(given);
  if (!element)
    return;
  const CString cookie = GetKindRecord(kChildrenKind).cookie;
  // The cookie is read once and used for both statuses, and the in-progress mark comes before the
  // slow volume listing.
  element->SetChildrenStatus(InfosetStatus(cookie, kStatusInProgress, 2));
  RebuildVolumeList();
  std::vector<Volume> volumes;
  {
    ModelMutexLocker hold(fVolumeMutex);
    // The loop works on references, so a replacement for a terminated model lands in fVolumes as
    // well as in the copy taken below. Each volume model's own mutex is taken inside the volume
    // mutex; code that takes both must keep that order.
    for (Volume& volume : fVolumes) {
      bool terminated;
      {
        ModelMutexLocker modelHold(volume.model->fMutex);
        terminated = volume.model->fTerminated;
      }
      if (terminated)
        volume.model = boost::make_shared<FileSystemModel>(volume.model->GetSpec(), URL(), 0);
    }
    volumes = fVolumes;
  }
  for (const Volume& volume : volumes) {
    // Children are added from the copy, with the volume mutex released. AddChild may answer a
    // different model from the one offered, and then no summary is refreshed for that child.
    const ExtensionModelRef kept = element->AddChild(volume.model->GetURI(), volume.model, 1, 0);
    if (kept == volume.model)
      RefreshChildSummary(*volume.model);
  }
  element->SetChildrenStatus(InfosetStatus(cookie, kStatusGood, 2));
}

// Volumes --------------------------------------------------------------------------------------

boost::shared_ptr<FileSystemModel> ComputerModel::MakeVolumeModel(const std::string& root,
                                                                 const std::string& name) {
  if (root.empty() || IsAutomountName(CString::FromUTF8(name)))
    return nullptr;
  ZFileSpec spec(CString::FromUTF8(root));
  CString path;
  if (spec.GetFullPath(path, true, true, true) != 0 || path.IsEmpty())
    return nullptr;
  auto model = boost::make_shared<FileSystemModel>(spec, URL(), 0);
  // The model's own name is tested as well, since it can differ from the volume name that passed
  // the first test.
  if (IsAutomountName(model->GetName()))
    return nullptr;
  return model;
}

void ComputerModel::RebuildVolumeList() {
  std::vector<Volume> volumes;
  plat::fs::VolumeInfo info;
  // Volume indexes start at 1, and the first nonzero answer ends the listing. Volumes for which no
  // model could be made are skipped without ending it.
  for (unsigned long index = 1; plat::fs::GetVolumeInfoByIndex(index, info) == 0; ++index)
    if (auto model = MakeVolumeModel(info.mountPoint, info.name))
      volumes.push_back({info.refNum, model});
  bool wantHandler;
  {
    ModelMutexLocker hold(fVolumeMutex);
    // The whole list is swapped at once, so other threads see either the old or the new one.
    // Pointers from FindVolume do not survive this.
    fVolumes = std::move(volumes);
    wantHandler = fVolumeEventHandler == nullptr;
  }
  if (!wantHandler)
    return;
  // The relay's lock is never held while a model's volume mutex is taken.
  plat::fs::StartMountMonitor();
  // shared_from_this needs a model already owned by a shared pointer, so the list cannot be built
  // from the constructor. A null handler is stored as it is, which makes the next rebuild ask
  // again.
  plat::EventHandlerRef handler = VolumeEventRelay::Get().Register(shared_from_this());
  ModelMutexLocker hold(fVolumeMutex);
  fVolumeEventHandler = handler;
}

bool ComputerModel::HasVolumeEventHandler() {
  ModelMutexLocker hold(fVolumeMutex);
  return fVolumeEventHandler != nullptr;
}

plat::OSStatus ComputerModel::HandleVolumeEvent(plat::EventRef event) {
  uint32_t value = 0;
  if (event == nullptr || !event->GetParameter(plat::kEventParamDirectObject, value))
    return plat::noErr;
  // The parameter arrives as 32 bits and the low 16 are the signed reference number: 0xFFFFFF9C
  // becomes -100.
  const auto refNum = static_cast<int16_t>(value);
  // The volume's model is made before the lock: it reads the disk.
  boost::shared_ptr<FileSystemModel> mounted;
  if (event->Kind() == plat::fs::kEventVolumeMounted) {
    {
      ModelMutexLocker hold(fVolumeMutex);
      // This early test only saves reading the disk for a volume already listed.
      if (FindVolume(refNum))
        return plat::noErr;
    }
    plat::fs::VolumeInfo info;
    if (plat::fs::GetVolumeInfo(refNum, info) != 0)
      return plat::noErr;
    mounted = MakeVolumeModel(info.mountPoint, info.name);
    if (!mounted)
      return plat::noErr;
  }
  ModelMutexLocker hold(fVolumeMutex);
  bool changed = false;
  // A mount that yielded no model has returned by now, so a null pointer here means the event was
  // not a mount, and it is handled as an unmount.
  if (mounted) {
    // The lock was released while the model was made, so a rebuild may have listed the volume
    // meanwhile; without this second test it would appear twice.
    if (!FindVolume(refNum)) {
      fVolumes.push_back({refNum, mounted});
      changed = true;
    }
  } else {
    auto it = std::find_if(fVolumes.begin(), fVolumes.end(),
                           [&](const Volume& volume) { return volume.refNum == refNum; });
    if (it != fVolumes.end()) {
      fVolumes.erase(it);
      changed = true;
    }
  }
  // The children turn bad only when the list really changed. An unmount of an unlisted volume,
  // such as an automount one, leaves them as they are.
  if (changed && fRegistered)
    fRegistered->SetChildrenStatus(InfosetStatus(CString("Outofdate"), kStatusBad, 0));
  return plat::noErr;
}

// The pointer refers into fVolumes and is valid only until the list next changes.
const ComputerModel::Volume* ComputerModel::FindVolume(int16_t refNum) const {
  for (const Volume& volume : fVolumes)
    if (volume.refNum == refNum)
      return &volume;
  return nullptr;
}

// The copy shares the models, so they stay alive for the caller even after an unmount removes them
// from the list.
std::vector<ComputerModel::Volume> ComputerModel::GetVolumes() {
  ModelMutexLocker hold(fVolumeMutex);
  return fVolumes;
}

} // namespace KelvraCore
