//===- core/fs/FileSystemModel.cpp - The model of a file or folder ===//

#include "core/fs/FileSystemModel.h"

#include <chrono>
#include <thread>

#include "common/FileSystemUtilities.h"
#include "core/extensions/CorePreferences.h"
#include "core/extensions/ModelLock.h"
#include "core/fs/ComputerModel.h"
#include "core/fs/FileOperatorMakers.h"
#include "core/nodes/SortCriterion.h"
#include "core/operators/EjectOperator.h"
#include "core/operators/LinkOperator.h"
#include "core/operators/NodeDrag.h"
#include "core/fs/FileSystemExtension.h"
#include "core/nodes/Callback.h"
#include "core/nodes/Infoset.h"
#include "core/cache/CacheElement.h"
#include "core/cache/InfosetStatus.h"
#include "core/services/DirEnumerate.h"
#include "core/services/FoldersMonitor.h"
#include "framework/docking/CDrag.h"
#include "framework/docking/CDrop.h"
#include "framework/files/CVolEntry.h"
#include "framework/support/CException.h"
#include "platform/dnd/PlatDnd.h"
#include "platform/fs/PlatFS.h"

namespace KelvraCore {

using KelvraCommon::FileSystemUtilities;
using Tarvo::CString;

namespace {

// This and kMetadataKind are infoset kinds, the numbers that CancelKind and the kind slots work
// with.
constexpr int32_t kFileSystemModelChildrenKind = 6;
constexpr int32_t kMetadataKind = 10;
// The four task values are single bits, so one extraction job can carry several tasks and
// CancelTasks can take one away without the others.
constexpr uint32_t kThumbnailTask = 1;
constexpr uint32_t kMetadataTask = 2;
constexpr uint32_t kPreviewTask = 8;
constexpr uint32_t kFullsizeTask = 16;
/// Candidates "name", "name 2" ... "name 90".
constexpr int kLastCandidate = 90;
// Counted in UTF-8 bytes, not characters: 128 two-byte characters make 256 bytes and are too long.
constexpr std::size_t kMaxLeafBytes = 255;
constexpr uint32_t kUnmovableFlavour = 0x51727A6D; // 'Qrzm'
// Limits the volume test in WouldAcceptDrop to the first 20 items; the comparison of volumes still
// runs for later ones.
constexpr std::size_t kDraggedItemsChecked = 20;

} // namespace

// Refuses an empty name, the two dot names, a name with a null byte and one over 255 bytes.
// CreateNewContainer tests the bare name and again each numbered candidate.
bool FileSystemModel::IsLeafName(const CString& name) {
  const std::string bytes = name.UTF8String();
  return !bytes.empty() && bytes != "." && bytes != ".." && bytes.find('\0') == std::string::npos &&
         bytes.size() <= kMaxLeafBytes;
}

namespace {

/// Whether a cached path can stand for the item: absolute and without a
/// "/.." component.
bool IsUsableCachedPath(const CString& path) {
  // Looks at the string's own bytes without copying them. A string of zero bytes gets an empty
  // view, so its pointer is not used.
  const std::string_view bytes =
      path.Bytes() == 0 ? std::string_view()
                        : std::string_view(reinterpret_cast<const char*>(path.UTF8Bytes()),
                                           path.Bytes());
  if (bytes.empty() || bytes[0] != '/')
    return false;
  // The dots must fill a whole component: "/a/../b" and "/a/.." are refused, "/a/..b" is accepted
  // because the byte after the dots is neither a slash nor the end.
  for (std::size_t at = bytes.find("/.."); at != std::string::npos; at = bytes.find("/..", at + 1))
    if (at + 3 == bytes.size() || bytes[at + 3] == '/')
      return false;
  return true;
}

// "/a/b" gives "/a", "/a" gives "/", and text without a slash gives an empty string.
std::string ParentOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : slash == 0 ? "/" : path.substr(0, slash);
}

/// The item's path as the file system has it now, without a trailing
/// separator (a folder's full path ends in one).
CString FullPathOf(const ZFileSpec& spec) {
  CString path;
  spec.GetFullPath(path, true, true, true);
  // The count test keeps the root, whose whole path is one slash.
  if (path.Count() > 1 && path.EndsWithASCII("/", true))
    path.TruncateToLength(path.Count() - 1);
  return path;
}

} // namespace

// Construction ------------------------------------------------------------------------------

// A listing makes one model for every child: the model and its count (one
// block with make_shared) stay within the allocator's small sizes (under
// 1,000 bytes), which are served without merging the blocks freed before.
static_assert(sizeof(FileSystemModel) <= 960, "a listed child's model is made in a small block");

FileSystemModel::FileSystemModel(const ZFileSpec& spec, const URL& url, int32_t locationId)
    : fFirstSpec(spec), fLocationId(static_cast<int8_t>(locationId)) {
  SettleFromSpec(url);
}

// The parameter is empty-handed after the move, so the shared set-up reads the member, through
// Spec().
FileSystemModel::FileSystemModel(ZFileSpec&& spec, const URL& url, int32_t locationId)
    : fFirstSpec(std::move(spec)), fLocationId(static_cast<int8_t>(locationId)) {
  SettleFromSpec(url);
}

// Fills path, URL, names and node URI in that order, as the URL may have to be made from the path.
// Both constructors with a spec end here.
void FileSystemModel::SettleFromSpec(const URL& url) {
  fFirstSpec.MakeCached();
  CString cached;
  Spec().GetCachedFullPath(cached, true);
  // A usable cached path spares the longer way of asking for the full path, which matters when a
  // listing makes a model for every child.
  if (IsUsableCachedPath(cached))
    fFullPath = cached;
  else
    Spec().GetFullPath(fFullPath, true, true, true);
  // Without its closing slash the path has the form FullPathOf gives, which Exists relies on when
  // it compares the two. The root keeps its slash.
  if (fFullPath.Count() > 1 && fFullPath.EndsWithASCII("/", true))
    fFullPath.TruncateToLength(fFullPath.Count() - 1);
  URL made;
  // A URL from the caller is used as it is. Otherwise it is made from the path, and a path that
  // makes no URL leaves it empty.
  if (!url.IsEmpty()) {
    made = url;
  } else if (fFullPath.NotEmpty()) {
    try {
      made = URL(fFullPath, URL::kPathMode);
    } catch (...) {
      made = URL();
    }
  }
  // The extra URL is allocated just for the case with a password, so ordinary models stay small.
  if (!made.GetPassword().IsEmpty())
    fPasswordURL = std::make_unique<const URL>(made);
  Spec().GetDisplayName(fDisplayName);
  fName = Spec().GetBaseName(true, false);
  static const CString kExtension("fs"); // one text shared by every model
  fURI.SetExtension(kExtension);
  fURI.SetURL(made);
}

FileSystemModel::FileSystemModel() = default;

// Covers a model that was never terminated: its jobs, enumerator and folder listener are dropped
// here.
FileSystemModel::~FileSystemModel() {
  ModelMutexLocker hold(fMutex);
  if (!fTerminated)
    TerminateLocked();
}

// Answers an empty reference for numbers outside 1 to 5 and for locations whose folder was not
// found.
ExtensionModelRef FileSystemModel::MakeWellKnownModel(int32_t locationId) {
  if (locationId <= 0 || locationId >= 6)
    return ExtensionModelRef();
  InitWellKnownLocations();
  // Comes before the URI lookup because the computer has a URI but no folder to build a
  // FileSystemModel from.
  if (locationId == 3)
    return ExtensionModelRef(new ComputerModel());
  const CString uri = GetWellKnownLocationUri(locationId);
  if (uri.IsEmpty())
    return ExtensionModelRef();
  return ExtensionModelRef(new FileSystemModel(GetWellKnownLocationFolder(locationId),
                                               KelvraURI(uri).GetURL(), locationId));
}

CString FileSystemModel::GetURI() const {
  ModelMutexLocker hold(fMutex);
  return fURI.AsString();
}

CString FileSystemModel::UriForPath(const CString& path) const { return MakeFileSystemUri(path); }

// Life and identity ---------------------------------------------------------------------------

void FileSystemModel::Initialize() {}

void FileSystemModel::Terminate() {
  ModelMutexLocker hold(fMutex);
  TerminateLocked();
}

// The caller must hold fMutex. The terminated flag is set before the enumerator is cancelled,
// since that flag is what makes late notices harmless.
void FileSystemModel::TerminateLocked() {
  fElement.reset();
  fFileInfo.reset();
  fTerminated = true;
  DropJobsLocked();
  if (const RCPtr<CDirEnumerate> enumerator = TakeEnumeratorLocked(); enumerator.get()) {
    // Its notices find the model terminated and are ignored.
    enumerator->Cancel();
  }
  DropFolderLinksLocked();
}

// Makes the block of rarely needed members on first use. Call it with fMutex held, and do not keep
// the reference past a call to TrimSeldomLocked, which may free the block.
FileSystemModel::Seldom& FileSystemModel::SeldomToWrite() {
  if (!fSeldom)
    fSeldom = std::make_unique<Seldom>();
  return *fSeldom;
}

// Frees the block once each of its members is empty. Each method that clears one of them calls
// this afterwards.
void FileSystemModel::TrimSeldomLocked() {
  if (fSeldom && !fSeldom->watcher && !fSeldom->callback && !fSeldom->enumerator.get() &&
      fSeldom->previewJobs.empty() && fSeldom->fullsizeJobs.empty())
    fSeldom.reset();
}

// Gives a bare pointer without a count, so it holds good only while fMutex is held.
CDirEnumerate* FileSystemModel::EnumeratorLocked() const {
  return fSeldom ? fSeldom->enumerator.get() : nullptr;
}

// Hands the model's reference to the caller and clears it here, which lets CancelKind stop the
// enumerator without the lock. The copy is made first because trimming may delete the member it
// came from.
RCPtr<CDirEnumerate> FileSystemModel::TakeEnumeratorLocked() {
  if (!fSeldom)
    return RCPtr<CDirEnumerate>();
  RCPtr<CDirEnumerate> enumerator = fSeldom->enumerator;
  fSeldom->enumerator = RCPtr<CDirEnumerate>();
  TrimSeldomLocked();
  return enumerator;
}

void FileSystemModel::DropFolderLinksLocked() {
  if (!fSeldom)
    return;
  // The watcher must forget the callback while both references still exist; after the resets there
  // is nothing left to remove it with.
  if (fSeldom->watcher && fSeldom->callback)
    fSeldom->watcher->RemoveListener(fSeldom->callback);
  fSeldom->watcher.reset();
  fSeldom->callback.reset();
  TrimSeldomLocked();
}

// Counts the item as existing only if it can be resolved afresh and still has the path this model
// was made for. An item that was moved or renamed is therefore gone for this model, and the
// surroundings are told.
bool FileSystemModel::Exists() {
  if (Spec().Exists()) {
    // Works on a copy, so clearing the cache leaves the model's own spec as it was.
    ZFileSpec current(Spec());
    current.ClearCache();
    Tarvo::FSRef ref;
    if (current.Resolve() == 0 && current.AsFSRef(ref) == 0 &&
        plat::fs::GetCatalogInfo(ref, 0, nullptr, nullptr, nullptr) != plat::fs::kFnfErr) {
      // Compared byte for byte, both without a closing slash.
      if (FullPathOf(current).UTF8String() == fFullPath.UTF8String())
        return true;
    }
  }
  // The parent's listing has to learn of the loss. A paused watcher is left alone; with no watcher
  // the cache element is purged directly.
  FolderWatcherRef parent = GetParentFolderWatcher(Spec());
  if (parent) {
    if (!parent->IsPaused())
      parent->NotifyChanged();
  } else {
    CacheElementRef element;
    {
      // The element is copied under the lock and purged after it, so the purge does not run with
      // fMutex held.
      ModelMutexLocker hold(fMutex);
      element = fElement;
    }
    if (element)
      element->Purge();
  }
  return false;
}

void FileSystemModel::VerifyExternalChanges() {
  ModelMutexLocker hold(fMutex);
  if (!fElement)
    return;
  // Checks the item itself first; what follows concerns its children. The element is tested again
  // afterwards because it is used below.
  CheckForChanges(nullptr);
  if (!fElement || !fSeldom || !fSeldom->watcher || fSeldom->watcher->IsPaused() ||
      !IsContainer())
    return;
  auto children = fElement->GetChildrenInfoset();
  // Only a good children infoset is marked bad, which leaves one in any other state as it is. The
  // change applies to containers with a watcher that is not paused.
  if (children && children->GetStatus() == kStatusGood)
    fElement->SetChildrenStatus(InfosetStatus(CString("verify-external-changes"), kStatusBad, 2));
}

ExtensionHandlerRef FileSystemModel::GetHandler() { return FileSystemExtension::Instance(); }

// Infosets --------------------------------------------------------------------------------------

void FileSystemModel::CancelRefresh(const CacheElementRef&, int32_t kind, const CString& nameSpace,
                                    const CString&) {
  // Kind 0 stands for all kinds, but only with the name space "all"; with another one the call
  // does nothing.
  if (kind == 0) {
    if (!nameSpace.EqualsASCII("all"))
      return;
    {
      ModelMutexLocker hold(fMutex);
      if (fExtractionJob.get()) {
        fExtractionJob->CancelTasks(kAllExtractionTaskBits);
        fExtractionJob = RCPtr<NewExtractor>();
      }
    }
    // The shared job is already gone, so this mainly settles the state of each kind and stops a
    // running enumerator.
    for (int32_t each : {1, 2, 13, 10, 6, 7, 8, 9})
      CancelKind(each);
  } else if (kind > 0 && kind < kKindCount) {
    CancelKind(kind);
  }
  ModelMutexLocker hold(fMutex);
  // Once its last task is cancelled the job is let go, so it is not kept for nothing.
  if (fExtractionJob.get() && fExtractionJob->GetRequestedTasks() == 0)
    fExtractionJob = RCPtr<NewExtractor>();
}

// Changes kinds that are running and no others, so a finished kind keeps its state. It may block
// until the enumerator has stopped.
void FileSystemModel::CancelKind(int32_t kind) {
  RCPtr<CDirEnumerate> stopping;
  {
    ModelMutexLocker hold(fMutex);
    // The slot refers to the stored values, so assigning to its state changes the model even
    // though the slot is const.
    const KindSlot record = Kind(kind);
    if (record.state != kRunning)
      return;
    record.state = kCancelRequested;
    uint32_t task = 0;
    // Kinds 10, 7, 8 and 9 map to the task bits 2, 1, 8 and 16. The children kind has an
    // enumerator in place of a task, and other kinds just have their state changed.
    switch (kind) {
    case kMetadataKind: task = kMetadataTask; break;
    case 7: task = kThumbnailTask; break;
    case 8: task = kPreviewTask; break;
    case 9: task = kFullsizeTask; break;
    case kFileSystemModelChildrenKind:
      stopping = TakeEnumeratorLocked();
      break;
    default: break;
    }
    if (task != 0 && fExtractionJob.get())
      fExtractionJob->CancelTasks(task);
  }
  // Waits after the block above has released its lock, because a notice still under way may need
  // fMutex to finish. The listener is taken off before the cancel, then activity is polled every
  // 10 milliseconds.
  if (stopping.get()) {
    stopping->SetCoreListener(boost::shared_ptr<CoreCallback>());
    stopping->Cancel();
    while (stopping->IsActive())
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// Registering the same element again does nothing, and a null one clears the model's element. A
// new element gets its immediate infoset computed unless it already has a good one.
void FileSystemModel::RegisterInterest(const CacheElementRef& element) {
  ModelMutexLocker hold(fMutex);
  if (element == fElement)
    return;
  fElement = element;
  if (!element)
    return;
  auto immediate = element->GetImmediateInfoset();
  if (!immediate || immediate->GetStatus() != kStatusGood)
    ComputeImmediateInfoset(element);
}

void FileSystemModel::UnregisterInterest(const CacheElementRef& element) {
  ModelMutexLocker hold(fMutex);
  // A newer element the model serves keeps it.
  if (!element || element == fElement)
    fElement.reset();
}

void FileSystemModel::RegisterStructuralInterest(const CacheElementRef& element) {
  ModelMutexLocker hold(fMutex);
  // Replacing an element here skips the immediate infoset; only a model that had none goes through
  // RegisterInterest. That call locks fMutex a second time on the same thread, so the mutex must
  // allow it.
  if (fElement) {
    if (fElement != element)
      fElement = element;
  } else {
    RegisterInterest(element);
  }
  if (Spec().Exists()) {
    Seldom& links = SeldomToWrite();
    if (!links.watcher)
      links.watcher = GetFolderWatcher(Spec());
    // The test for a callback keeps repeated calls from adding a second listener. shared_from_this
    // needs a model already owned by a shared pointer, so this cannot run from a constructor.
    if (links.watcher && links.watcher->IsSubscribed() && !links.callback) {
      links.callback = MakeModelNoticeCallback(shared_from_this());
      links.watcher->AddListener(links.callback);
    }
  }
  CheckForChanges(nullptr);
}

void FileSystemModel::UnregisterStructuralInterest(const CacheElementRef&) {
  // Ends the watching but keeps the element, which UnregisterInterest lets go.
  ModelMutexLocker hold(fMutex);
  DropFolderLinksLocked();
}

// Changing the item ------------------------------------------------------------------------------

CString FileSystemModel::CreateNewContainer(const CString& name) {
  // Its own reference keeps the watcher alive through the pause below, even if the model drops its
  // links meanwhile.
  FolderWatcherRef watcher;
  {
    ModelMutexLocker hold(fMutex);
    if (fSeldom)
      watcher = fSeldom->watcher;
  }
  CString answer;
  {
    PauseWatcherScope pause(watcher, true);
    plat::fs::Ref folder;
    bool isFolder = false;
    const std::string folderPath = fFullPath.UTF8String();
    // A name that is no leaf, or a path that is not a folder now, leaves the answer empty.
    if (IsLeafName(name) &&
        plat::fs::MakeRef(folderPath.c_str(), folder, &isFolder) == plat::fs::kNoErr && isFolder) {
      // For "New" the tries are "New", "New 2", "New 3" and so on to "New 90". If all are taken
      // the answer is empty.
      for (int n = 1; n <= kLastCandidate; ++n) {
        CString candidate(name);
        if (n > 1) {
          CString suffix(" ^0");
          suffix.ReplaceHatParam(0, CString(std::to_string(n).c_str()));
          candidate.Append(suffix);
        }
        // The number can make a name too long: 254 bytes pass alone, but with " 2" they are 256,
        // and the search ends.
        if (!IsLeafName(candidate))
          break;
        plat::fs::Ref made;
        // Making the folder is the test: a taken name (of a file or a
        // folder) answers -48 and nothing is replaced.
        const int16_t err = plat::fs::CreateFolder(folder, candidate.UTF8String(), &made);
        if (err == plat::fs::kDupFNErr)
          continue;
        // An error other than a taken name ends the search, as a new number is no answer to it.
        if (err != plat::fs::kNoErr)
          break;
        // A URI is given only if the new folder lies directly in this one. Its last component is
        // read back from the made path, so the answer carries the name as it was reported.
        if (ParentOf(made.path) == folder.path) {
          CString path(fFullPath);
          if (!path.EndsWithASCII("/", true))
            path.Append(CString("/"));
          std::string leaf = made.path.substr(made.path.find_last_of('/') + 1);
          path.Append(CString::FromUTF8(leaf));
          answer = UriForPath(path);
        }
        break;
      }
    }
  }
  // Must follow the end of the pause: while the watcher is paused this call would leave the
  // children infoset untouched, and the new folder would not be listed through it.
  VerifyExternalChanges();
  return answer;
}

// A volume has no valid parent spec, so the computer's URI stands in for it. An item with neither
// has an empty parent.
CString FileSystemModel::GetParent() {
  ZFileSpec parent = Spec().GetParentContainerSpec();
  if (parent.IsValid())
    return UriForPath(FullPathOf(parent));
  if (Spec().IsVolume())
    return GetWellKnownLocationUri(3);
  return CString();
}

// Answers without looking at the disk; Exists and ItemExists make the real checks.
bool FileSystemModel::PhysicalFileExists() { return true; }

CString FileSystemModel::GetPhysicalFileName() { return fName; }

// Sort order, criteria ----------------------------------------------------------------------------

bool FileSystemModel::SupportsUserSortOrder() {
  if (!Spec().IsDirectory() || Spec().IsPackage())
    return false;
  FileSystemUtilities::WriteableType access = FileSystemUtilities::kWriteable;
  FileSystemUtilities::CanWriteToDirectory(Spec(), access);
  // Milder than IsReadOnly: a locked folder on a writable volume still passes, and only a locked
  // volume is refused.
  return access != FileSystemUtilities::kVolumeLocked;
}

std::vector<SortCriterion> FileSystemModel::GetSortCriteria() { return {}; }

std::vector<FilterDescription> FileSystemModel::GetFilterCriteria() {
  // The qualified name reaches the function of the namespace. Unqualified, the call would find
  // this method and recurse without end.
  return ::KelvraCore::GetFilterCriteria();
}

bool FileSystemModel::SupportsFlatView() { return IsContainer() && Spec().Exists(); }

// Lock, rotate, drag and drop
// ------------------------------------------------------------------------

bool FileSystemModel::Lock() {
  if (FileSystemUtilities::SetFileLocked(Spec(), true, 0) != 0)
    return false;
  // Runs after a successful change so that the new lock state is noticed; a failed one returns
  // before it. Unlock does the same.
  CheckForChanges(nullptr);
  return true;
}

bool FileSystemModel::Unlock() {
  if (FileSystemUtilities::SetFileLocked(Spec(), false, 0) != 0)
    return false;
  CheckForChanges(nullptr);
  return true;
}

bool FileSystemModel::SupportsLosslessRotate(int32_t angle) {
  if (!fFileFormat)
    return false;
  // Starts at 0, so a format that leaves it unset is read as not able. Of the values it can take,
  // 2 alone is accepted.
  Velmira::FormatRotate ability = 0;
  fFileFormat->GetRotateAbility(Spec(), static_cast<unsigned long>(angle), ability);
  return ability == 2;
}

bool FileSystemModel::DoLosslessRotate(int32_t angle) {
  return fFileFormat &&
         fFileFormat->DoLosslessRotate(Spec(), static_cast<unsigned long>(angle)) == 0;
}

bool FileSystemModel::IsLocked() const { return FileSystemUtilities::IsFileLocked(Spec()); }

bool FileSystemModel::IsReadOnly() const {
  // Starts as writable, so the folder counts as read-only only when the call reports another
  // state.
  FileSystemUtilities::WriteableType access = FileSystemUtilities::kWriteable;
  FileSystemUtilities::CanWriteToDirectory(Spec(), access);
  return access != FileSystemUtilities::kWriteable;
}

// Decides whether the item can take the drag and which action to suggest. The item must be a
// writable container or an alias of one; then come the special flavour, the file types and finally
// the volumes of the dragged items.
bool FileSystemModel::WouldAcceptDrop(Tarvo::CDrop& drop) {
  drop.SetDropAction(0);
  bool isFolder = false;
  if (!Spec().IsAlias(&isFolder)) {
    if (!Spec().Exists() || !IsContainer() || IsLocked() || IsReadOnly())
      return false;
  } else {
    // The alias is resolved on a copy, so the model goes on standing for the alias itself. Without
    // user interface, an alias that cannot be resolved is refused.
    ZFileSpec target(Spec());
    bool wasAliased = false, targetIsFolder = false;
    if (target.ResolveAlias(&wasAliased, &targetIsFolder, ZFileSpec::kAliasNoUI) != 0 ||
        !wasAliased || !targetIsFolder)
      return false;
    if (!target.Exists() || !((target.IsDirectory() && !target.IsPackage()) || target.IsVolume()) ||
        FileSystemUtilities::IsFileLocked(target))
      return false;
    // Starts as locked, the opposite of IsReadOnly, so an answer that is never filled in refuses
    // the drop.
    FileSystemUtilities::WriteableType access = FileSystemUtilities::kFolderLocked;
    FileSystemUtilities::CanWriteToDirectory(target, access);
    if (access != FileSystemUtilities::kWriteable)
      return false;
  }

  plat::DragRef ref = drop.DragReference();
  const uint16_t count = plat::CountDragItems(ref);
  std::vector<uint32_t> items;
  // The test for 0 ends the loop when the 16-bit counter wraps. With 65,535 items, i <= count
  // would hold for ever.
  for (uint16_t i = 1; i <= count && i != 0; ++i) {
    uint32_t item = 0;
    if (plat::GetDragItemReferenceNumber(ref, i, &item) == 0)
      items.push_back(item);
  }
  for (uint32_t item : items) {
    uint32_t flags = 0;
    // One item with this flavour settles the matter at once: action 2, which Drop turns into a
    // copy.
    if (plat::GetFlavorFlags(ref, item, kUnmovableFlavour, &flags) == 0) {
      drop.SetDefaultAction(2);
      return true;
    }
  }

  Tarvo::CFlags<unsigned long> found;
  if (!drop.HasTypes(Tarvo::CFlags<unsigned long>(Tarvo::CDrop::kDropType_Files), found))
    return false;

  bool otherVolume = false;
  std::size_t checked = 0;
  for (uint32_t item : items) {
    std::vector<uint8_t> path;
    // Items that carry no file path are passed over and have no say in the action.
    if (plat::GetFlavorData(ref, item, plat::kDragFlavorTypeHFS, &path) != 0)
      continue;
    ZFileSpec dragged(CString::FromUTF8(std::string(path.begin(), path.end())));
    // A volume among the first 20 items is accepted at once, with no default action set.
    if (checked++ < kDraggedItemsChecked && dragged.IsVolume())
      return true;
    // A single item from another volume is enough to turn the whole drop into a copy.
    if (!FileSystemUtilities::SameVolume(dragged, Spec()))
      otherVolume = true;
  }
  // Suggests 2, a copy, when volumes differ or the drop cannot move, else 1, a move. Three files
  // from this volume in a drop that can move give 1.
  drop.SetDefaultAction(otherVolume || !drop.CanMove() ? 2 : 1);
  return true;
}

bool FileSystemModel::AddToDrag(Tarvo::CDrag& drag) {
  // A drag of our own class takes the file spec itself; other drags get the path as data.
  if (auto* nodes = dynamic_cast<NodeDrag*>(&drag)) {
    NodeDragItem item;
    item.SetFile(Spec());
    nodes->AddItem(item);
    return true;
  }
  const std::string path = fFullPath.UTF8String();
  // Drag items are numbered from 1, so with two items present the new one is number 3.
  // WouldAcceptDrop reads this flavour back as a UTF-8 path.
  const auto item = static_cast<unsigned long>(plat::CountDragItems(drag.DragReference())) + 1;
  drag.AddDataItem(item, plat::kDragFlavorTypeHFS, path.data(), static_cast<long>(path.size()), 0);
  return true;
}

// Operators
// ---------------------------------------------------------------------------------------------

OperatorRef FileSystemModel::Drop(Tarvo::CDrop& drop, const CallbackRef& listener, int32_t option,
                                  bool suppressUi, const CString& message) {
  const int32_t action = drop.GetDropAction();
  // The two number ranges are crossed: action 2 is purpose 1, a copy; action 1 is purpose 2, a
  // move; anything else is 0, a link.
  const int32_t purpose = action == 2 ? 1 : action == 1 ? 2 : 0;
  return MakeDropOperator(Spec(), &drop, listener, option, suppressUi, message, purpose);
}

OperatorRef FileSystemModel::CopyFrom(const NodeList& nodes, const CallbackRef& listener,
                                      int32_t option, bool suppressUi, const CString& message,
                                      const std::vector<CString>& names) {
  // The last argument is the purpose: 1 copies here, while MoveFrom passes 2 through the same
  // maker.
  return MakeMoveCopyOperator(Spec(), nodes, listener, option, suppressUi, message, names, 1);
}

OperatorRef FileSystemModel::Eject(const CallbackRef& listener, int32_t option, bool suppressUi,
                                   const CString& message) {
  return EjectOperator::Create(Spec(), listener, option, suppressUi, message);
}

OperatorRef FileSystemModel::LinkFrom(const NodeList&, const CallbackRef&, int32_t, bool,
                                      const CString&, const std::vector<CString>&) {
  return LinkOperator::Create();
}

OperatorRef FileSystemModel::MoveFrom(const NodeList& nodes, const CallbackRef& listener,
                                      int32_t option, bool suppressUi, const CString& message,
                                      const std::vector<CString>& names) {
  return MakeMoveCopyOperator(Spec(), nodes, listener, option, suppressUi, message, names, 2);
}

OperatorRef FileSystemModel::RenameFolder(const KelvraNodeRef& node, const CallbackRef& listener,
                                          int32_t option, bool suppressUi, const CString& message,
                                          const CString& newName) {
  return MakeRenameFolderOperator(node, listener, option, suppressUi, message, newName);
}

OperatorRef FileSystemModel::ResolveLink(const CallbackRef&, int32_t, bool, const CString&) {
  return OperatorRef();
}

OperatorRef FileSystemModel::Publish(const NodeList& nodes, const CString& publishTemplate,
                                     const CallbackRef& listener, int32_t option, bool suppressUi,
                                     const CString&) {
  // The template text goes on as the maker's settings. The message is not passed, as the maker
  // takes none.
  return MakePublishOperator(nodes, publishTemplate, listener, option, suppressUi);
}

// Own operations whose bodies come with the infoset computations
// ------------------------------------------


bool FileSystemModel::IsContainer() {
  // A package is a directory on disk but counts as a file here; a volume counts as a container in
  // any case.
  return (Spec().IsDirectory() && !Spec().IsPackage()) || Spec().IsVolume();
}

// Further operations
// -------------------------------------------------------------------------------------------

ZFileInformation* FileSystemModel::GetFileInformation() {
  ModelMutexLocker hold(fMutex);
  // Read on first request and kept until the pointer is reset, as TerminateLocked does. The caller
  // gets a bare pointer that the model owns.
  if (!fFileInfo) {
    // Read first: a change in between shows as a change at the next check.
    KeepChangeMarks(ReadChangeMarks(fFullPath));
    OSErr result = 0;
    fFileInfo = ZFileInformation::ReadNow(Spec(), result);
    // Keeps whether the read succeeded, which is what ItemExists answers with.
    fInfoFound = result == 0;
  }
  return fFileInfo.get();
}

const std::string& FileSystemModel::PathText(const CString& path) {
  // One buffer per thread, reused to save allocations. The returned text lasts until the next call
  // on the same thread, so two results cannot be held side by side.
  thread_local std::string text;
  if (path.Bytes() == 0)
    text.clear();
  else
    text.assign(reinterpret_cast<const char*>(path.UTF8Bytes()), path.Bytes());
  return text;
}

bool FileSystemModel::ItemExists() {
  ModelMutexLocker hold(fMutex);
  // Called for its effect on fInfoFound. It locks fMutex again on this thread.
  GetFileInformation();
  return fInfoFound;
}

Tarvo::CVolEntry* FileSystemModel::MakeVolEntry(bool create) {
  Tarvo::CVolEntry* entry = nullptr;
  if (CreateCVolEntryFromZFileSpec(Spec(), &entry, create) != 0)
    return nullptr;
  return entry;
}

void FileSystemModel::ReleaseExtractionJob(NewExtractor* job) {
  ModelMutexLocker hold(fMutex);
  // A job that was replaced meanwhile must not clear its successor, hence the comparison.
  if (fExtractionJob.get() == job)
    fExtractionJob = RCPtr<NewExtractor>();
}

const CString& FileSystemModel::KindCookieText(int32_t kind) const {
  static const CString none;
  // The first kKeptCookies kinds live in the model, the rest in an array made when needed. The
  // kind must be in range, as it is not checked here. A missing array reads as empty text.
  if (kind < kKeptCookies)
    return fKindCookies[kind];
  return fLaterKindCookies ? fLaterKindCookies[kind - kKeptCookies] : none;
}

void FileSystemModel::SetKindCookie(int32_t kind, const CString& text) {
  if (kind < kKeptCookies) {
    fKindCookies[kind] = text;
    return;
  }
  if (!fLaterKindCookies) {
    // Empty text needs no array, because KindCookieText already answers empty without one.
    if (text.IsEmpty())
      return;
    fLaterKindCookies.reset(new CString[kKindCount - kKeptCookies]);
  }
  fLaterKindCookies[kind - kKeptCookies] = text;
}

// Copies the values under one lock, so they belong together. A kind out of range gives a default
// record.
FileSystemModel::KindRecord FileSystemModel::GetKindRecord(int32_t kind) {
  ModelMutexLocker hold(fMutex);
  KindRecord record;
  if (kind >= 0 && kind < kKindCount) {
    const KindSlot slot = Kind(kind);
    record.cookie = slot.cookie;
    record.state = slot.state;
    record.level = slot.level;
    record.priority = slot.priority;
  }
  return record;
}

void FileSystemModel::SetExtractionJob(const RCPtr<NewExtractor>& job) {
  ModelMutexLocker hold(fMutex);
  fExtractionJob = job;
}

RCPtr<NewExtractor> FileSystemModel::GetExtractionJob() {
  ModelMutexLocker hold(fMutex);
  // The counted reference keeps the job alive for the caller even if the model lets it go right
  // after.
  return fExtractionJob;
}

void FileSystemModel::SetEnumerator(const RCPtr<CDirEnumerate>& enumerator) {
  ModelMutexLocker hold(fMutex);
  // An empty reference goes through the take, so clearing never allocates the block and may free
  // it.
  if (enumerator.get())
    SeldomToWrite().enumerator = enumerator;
  else
    TakeEnumeratorLocked();
}

// Takes no lock itself; GetFileInformation calls it with fMutex held and before reading the file
// information.
void FileSystemModel::KeepChangeMarks(const ChangeMarks& marks) {
  fMarkSeconds = marks.seconds;
  fMarkInode = marks.inode;
  fMarkNanoseconds = marks.nanoseconds;
  fMarkChangeTime = marks.changeTime;
  fMarksFound = marks.found;
}

void FileSystemModel::SetKindState(int32_t kind, int32_t state) {
  ModelMutexLocker hold(fMutex);
  // Sets the state whatever it was before, unlike CancelKind; a kind out of range is ignored.
  if (kind >= 0 && kind < kKindCount)
    Kind(kind).state = state;
}

} // namespace KelvraCore
