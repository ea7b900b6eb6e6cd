//===- core/fs/FileSystemModelChildren.cpp - Folder listings ---===//
//
// The Children infoset of a folder: a background listing on the core's
// enumeration thread whose results come back through the model's notice
// callback in pieces, or in one case a listing on the calling thread. Each
// entry gets a child model registered with the folder's element; known
// children are checked for changes, new ones get their Item infoset and a
// provisional kind from their names. A listing never opens an entry.
//
//===----------------------------------------------------------------------===//
#include "core/fs/FileSystemModel.h"

#include <sys/stat.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "core/extensions/CorePreferences.h"
#include "core/extensions/ModelLock.h"
#include "core/fs/FileSystemExtension.h"
#include "core/fs/HiddenFileList.h"
#include "core/nodes/Callback.h"
#include "core/nodes/Infoset.h"
#include "core/nodes/MessageData.h"
#include "core/cache/CacheElement.h"
#include "core/cache/ChildrenInfoset.h"
#include "core/cache/InfosetKinds.h"
#include "core/cache/InfosetStatus.h"
#include "core/cache/KelvraNode.h"
#include "core/services/CoreLifecycle.h"
#include "core/services/CoreSettings.h"
#include "core/services/DirEnumerate.h"
#include "core/services/FoldersMonitor.h"
#include "core/services/ImageStore.h"
#include "formats/handlers/BuiltInFormats.h"
#include "formats/handlers/FileFormatManager.h"
#include "framework/runtime/KelvraLog.h"
#include "platform/fs/PlatFS.h"

namespace KelvraCore {

using Tarvo::CString;
using Velmira::FBFileFormat;

namespace {

constexpr int32_t kChildren = 6;
constexpr int32_t kFnfErr = -43;
/// In progress every 16 entries once more than 256 were listed.
constexpr int32_t kFirstStep = 256;
constexpr int32_t kStepEvery = 16;

/// Whether text ends in tail (lower case), ASCII letters in either case.
bool EndsWithLowered(std::string_view text, std::string_view tail) {
  if (text.size() < tail.size())
    return false;
  text.remove_prefix(text.size() - tail.size());
  for (std::size_t i = 0; i < tail.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
    if (c != tail[i])
      return false;
  }
  return true;
}

/// Whether text is name (lower case), ASCII letters in either case.
bool IsLowered(std::string_view text, std::string_view name) {
  return text.size() == name.size() && EndsWithLowered(text, name);
}

/// The text's bytes, read in place.
std::string_view BytesIn(const CString& text) {
  return text.Bytes() == 0
             ? std::string_view()
             : std::string_view(reinterpret_cast<const char*>(text.UTF8Bytes()), text.Bytes());
}

std::string TrimSeparators(std::string path) {
  while (path.size() > 1 && path.back() == '/')
    path.pop_back();
  return path;
}

/// The image store's three folders, read once they exist.
bool IsImageStoreFolder(const std::string& path) {
  static std::mutex lock;
  static bool read = false;
  static std::string folders[3];
  std::lock_guard<std::mutex> hold(lock);
  if (!read) {
    ImageStore* store = GetImageStore();
    if (!store)
      return false;
    CString thumbnails, previews, fullsize;
    store->GetFolderPaths(thumbnails, previews, fullsize);
    folders[0] = TrimSeparators(thumbnails.UTF8String());
    folders[1] = TrimSeparators(previews.UTF8String());
    folders[2] = TrimSeparators(fullsize.UTF8String());
    read = true;
  }
  for (const std::string& folder : folders)
    if (!folder.empty() && folder == path)
      return true;
  return false;
}

/// The notice callback: it holds the model only while a notice runs.
void OnModelNotice(int32_t type, int32_t value, const NoticeRef& notice, int32_t,
                   const UserDataRef& data) {
  auto weak = boost::static_pointer_cast<boost::weak_ptr<ExtensionModel>>(data);
  if (!weak)
    return;
  boost::shared_ptr<ExtensionModel> model = weak->lock();
  if (auto* fs = dynamic_cast<FileSystemModel*>(model.get()))
    fs->OnEnumerationNotice(type, value, notice);
}

/// A file name without its last extension: the name a raw shares with
/// its sidecar.
std::string_view StemOf(std::string_view name) {
  const size_t dot = name.rfind('.');
  return dot == std::string_view::npos || dot == 0 ? name : name.substr(0, dot);
}

/// FIFOs, sockets and devices: never opened, never extracted.
bool IsSpecialFile(const std::string& path) {
  struct stat info {};
  if (path.empty() || plat::fs::LStatus(path, info) != 0)
    return false;
  return S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode) || S_ISCHR(info.st_mode) ||
         S_ISBLK(info.st_mode);
}

} // namespace

InfosetStatus FileSystemModel::FailedListing(int32_t error) const {
  // A folder that cannot be read lists no children, complete, with the
  // cookie "failed"; its status code is the reason (-54: no permission),
  // so that the listing's failure is not taken for an empty folder.
  KelvraCommon::LogString("Cannot list the folder %s: error %d", PathText(fFullPath).c_str(),
                          static_cast<int>(error));
  return InfosetStatus(CString("failed"), kStatusGood, error != 0 ? error : kFnfErr);
}

boost::shared_ptr<CoreCallback>
MakeModelNoticeCallback(const boost::shared_ptr<ExtensionModel>& model) {
  auto weak = boost::make_shared<boost::weak_ptr<ExtensionModel>>(model);
  return MakeCoreCallback(&OnModelNotice, 0, boost::static_pointer_cast<void>(weak));
}

bool FileSystemModel::IsSpecialItem() { return IsSpecialFile(PathText(fFullPath)); }

void FileSystemModel::StampChildren(const CacheElementRef& element, const InfosetStatus& status,
                                    int32_t) {
  element->SetChildrenStatus(status);
}

// Requests
// ---------------------------------------------------------------------------------------------

void FileSystemModel::ComputeChildrenInfoset(const CacheElementRef& given, int32_t priority) {
  CacheElementRef element;
  {
    // The stamps' aftermath (children let go) runs after the lock is left.
    ListingAftermathScope aftermath;
    ModelMutexLocker hold(fMutex);
    element = ElementOr(given);
    if (!element)
      return;
    if (!IsContainer()) {
      StampChildren(element, InfosetStatus(CString("FileChildren"), kStatusGood, 2), fListedEntries);
      return;
    }
    if (IsImageStoreFolder(fFullPath.UTF8String())) {
      StampChildren(element, InfosetStatus(EnsureChildrenCookie(), kStatusGood, 2), fListedEntries);
      return;
    }
    if (Kind(kChildren).state == kRunning)
      return;
    if (priority != 3 || !IsDirEnumerationThreadBusy()) {
      StartListing(element);
      return;
    }
  }
  ListChildrenNow(element);
}

void FileSystemModel::StartListing(const CacheElementRef& element) {
  // Every child's attribute names and write access are read for its
  // infosets.
  RCPtr<CDirEnumerate> enumeration(new CDirEnumerate(Spec(), false, false, true, true));
  const bool failed = !enumeration->IsActive();
  if (failed != fEnumerationFailed) {
    fEnumerationFailed = failed;
    element->ResetInfoset(4, CString(), CString());
  }
  if (failed) {
    TakeEnumeratorLocked();
    Kind(kChildren).state = kIdle;
    StampChildren(element, FailedListing(enumeration->GetOpenError()), fListedEntries);
    return;
  }
  SeldomToWrite().enumerator = enumeration;
  Kind(kChildren).state = kRunning;
  fListedEntries = 0;
  fListingFolderAccess = -1;
  fRawCandidateFlag = false;
  fRecheckFlag = false;
  StampChildren(element, InfosetStatus(CString("inProgress"), kStatusInProgress, 2), fListedEntries);
  Seldom& links = SeldomToWrite();
  if (!links.callback)
    links.callback = MakeModelNoticeCallback(shared_from_this());
  enumeration->SetCoreListener(links.callback);
  enumeration->StartAsync();
}

void FileSystemModel::OnEnumerationNotice(int32_t type, int32_t id, const NoticeRef& notice) {
  {
    ModelMutexLocker hold(fMutex);
    if (fTerminated)
      return;
  }
  switch (type) {
  case kDirEnumMoreEntries:
  case kDirEnumFinished: OnEnumerationResults(type, id); break;
  case 3:
    CheckForChanges(nullptr);
    CheckWrittenChildren(notice);
    break;
  case 5: VerifyExternalChanges(); break;
  default: break;
  }
}

void FileSystemModel::CheckWrittenChildren(const NoticeRef& notice) {
  if (!notice || notice->GetName().UTF8String() != kWrittenItemsNotice)
    return;
  const auto names = boost::static_pointer_cast<std::vector<std::string>>(notice->GetData());
  if (!names || names->empty())
    return;
  CacheElementRef element;
  {
    ModelMutexLocker hold(fMutex);
    if (fTerminated || !fElement || !IsContainer())
      return;
    element = fElement;
  }
  // A file written where it is, or its sidecar (the same name with
  // another extension), leaves the folder as it was, so no listing looks
  // at the item again: each child of such a name checks itself.
  std::vector<std::string_view> stems;
  for (const std::string& name : *names)
    stems.push_back(StemOf(name));
  NodeList nodes;
  {
    Tarvo::CMutexLocker hold(element->GetLock());
    const auto children = element->GetChildrenInfoset();
    if (!children || !children->IsPrepared())
      return;
    children->GetChildren(nodes);
  }
  for (const KelvraNodeRef& node : nodes) {
    const auto child = node ? boost::dynamic_pointer_cast<FileSystemModel>(node->GetModel())
                            : boost::shared_ptr<FileSystemModel>();
    if (!child || child.get() == this)
      continue;
    bool named;
    {
      ModelMutexLocker hold(child->fMutex);
      const std::string_view path = BytesIn(child->fFullPath);
      const size_t slash = path.find_last_of('/');
      const std::string_view stem = StemOf(slash == std::string_view::npos ? path : path.substr(slash + 1));
      named = std::find(stems.begin(), stems.end(), stem) != stems.end();
    }
    if (named)
      child->CheckForChanges(nullptr);
  }
}

// The background listing
// --------------------------------------------------------------------------------

void FileSystemModel::OnEnumerationResults(int32_t, int32_t id) {
  CacheElementRef element;
  RCPtr<CDirEnumerate> enumeration, abandoned;
  {
    ModelMutexLocker hold(fMutex);
    if (fTerminated || !EnumeratorLocked() || EnumeratorLocked()->GetID() != id)
      return;
    if (!fElement) {
      // Nobody watches the folder any more: the listing stops here, so
      // that the next request lists the folder again instead of waiting
      // for a listing that reports to no one.
      abandoned = TakeEnumeratorLocked();
      Kind(kChildren).state = kIdle;
    } else {
      enumeration = RCPtr<CDirEnumerate>(EnumeratorLocked());
      element = fElement;
    }
  }
  if (abandoned.get()) {
    abandoned->Cancel();
    return;
  }
  HiddenListingScope hidden(fFullPath.UTF8String());
  {
    // The folder's access carries over from the listing's earlier pieces.
    ModelMutexLocker hold(fMutex);
    if (fListingFolderAccess >= 0)
      hidden.SetFolderAccess(fListingFolderAccess);
  }
  // The entries' statuses are read once each while they are listed; the
  // folder's own check at the end reads afresh.
  std::optional<plat::fs::StatusReuseScope> reuse;
  reuse.emplace();
  for (;;) {
    ZFileSpec entry;
    int32_t result;
    bool rawCandidate, recheck;
    {
      ModelMutexLocker hold(fMutex);
      if (fTerminated || Kind(kChildren).state == kCancelRequested ||
          EnumeratorLocked() != enumeration.get())
        return;
      bool active = false;
      result = enumeration->GetNextIfActive(entry, active);
      if (!active)
        return;
      rawCandidate = fRawCandidateFlag;
      recheck = fRecheckFlag;
    }
    if (result == kDirEnumNotYet) {
      CString cookie;
      {
        Tarvo::CMutexLocker hold(element->GetLock());
        if (auto children = element->GetChildrenInfoset())
          cookie = children->GetCookie();
      }
      StampChildren(element, InfosetStatus(cookie, kStatusInProgress, 2), fListedEntries);
      return;
    }
    if (result == kDirEnumNoMoreItems) {
      reuse.reset();
      bool cancelled;
      {
        ListingAftermathScope aftermath;
        ModelMutexLocker hold(fMutex);
        if (EnumeratorLocked() == enumeration.get()) {
          TakeEnumeratorLocked();
          Kind(kChildren).state = kDone;
        }
        cancelled = Kind(kChildren).state == kCancelRequested;
        if (!cancelled)
          StampChildren(element, InfosetStatus(EnsureChildrenCookie(), kStatusGood, 2), fListedEntries);
      }
      CheckForChanges(nullptr);
      bool verify;
      {
        ModelMutexLocker hold(fMutex);
        auto children = element->GetChildrenInfoset();
        verify = children && children->GetStatus() == kStatusGood && (fRawCandidateFlag || fRecheckFlag);
        fRawCandidateFlag = false;
        fRecheckFlag = false;
      }
      if (verify)
        VerifyExternalChanges();
      return;
    }
    if (result != 0) {
      // A read error: the listing may be incomplete. It is abandoned (the
      // children listed before stay) and made again at the next request.
      ModelMutexLocker hold(fMutex);
      if (EnumeratorLocked() == enumeration.get()) {
        TakeEnumeratorLocked();
        Kind(kChildren).state = kIdle;
      }
      InfosetStatus status = FailedListing(result);
      status.status = kStatusBad;
      StampChildren(element, status, fListedEntries);
      return;
    }
    ProcessEntry(element, std::move(entry), true, rawCandidate, recheck);
    int32_t count;
    {
      ModelMutexLocker hold(fMutex);
      fRawCandidateFlag = fRawCandidateFlag || rawCandidate;
      fRecheckFlag = fRecheckFlag || recheck;
      if (hidden.FolderAccess() >= 0)
        fListingFolderAccess = hidden.FolderAccess();
      count = ++fListedEntries;
    }
    if (count > kFirstStep && count % kStepEvery == 0) {
      CString cookie;
      {
        Tarvo::CMutexLocker hold(element->GetLock());
        if (auto children = element->GetChildrenInfoset())
          cookie = children->GetCookie();
      }
      StampChildren(element, InfosetStatus(cookie, kStatusInProgress, 2), fListedEntries);
    }
  }
}

// The listing on the calling thread
// ----------------------------------------------------------------------

void FileSystemModel::ListChildrenNow(const CacheElementRef& given) {
  // As a background listing does, the entries are processed with the
  // model's lock left (a new child's node takes the node registry); the
  // listing counts as running meanwhile, so no other starts.
  CacheElementRef element;
  RCPtr<CDirEnumerate> enumeration;
  {
    ListingAftermathScope aftermath;
    ModelMutexLocker hold(fMutex);
    element = ElementOr(given);
    if (!element || Kind(kChildren).state == kRunning)
      return;
    enumeration = RCPtr<CDirEnumerate>(new CDirEnumerate(Spec(), false, false, false, true));
    if (!enumeration->IsActive()) {
      StampChildren(element, FailedListing(enumeration->GetOpenError()), fListedEntries);
      return;
    }
    Kind(kChildren).state = kRunning;
  }
  HiddenListingScope hidden(fFullPath.UTF8String());
  bool sawRaw = false, recheck = false;
  {
    plat::fs::StatusReuseScope reuse;
    for (;;) {
      {
        ModelMutexLocker hold(fMutex);
        if (fTerminated || Kind(kChildren).state != kRunning)
          return;
      }
      ZFileSpec entry;
      if (enumeration->GetNext(entry) != 0)
        break;
      ProcessEntry(element, std::move(entry), false, sawRaw, recheck);
    }
  }
  enumeration = RCPtr<CDirEnumerate>();
  {
    ListingAftermathScope aftermath;
    ModelMutexLocker hold(fMutex);
    if (Kind(kChildren).state != kRunning)
      return;
    Kind(kChildren).state = kDone;
    StampChildren(element, InfosetStatus(EnsureChildrenCookie(), kStatusGood, 2), fListedEntries);
  }
  CheckForChanges(nullptr);
  auto children = element->GetChildrenInfoset();
  if (children && children->GetStatus() == kStatusGood && sawRaw)
    VerifyExternalChanges();
}

// One entry
// -----------------------------------------------------------------------------------------------

void FileSystemModel::ProcessEntry(const CacheElementRef& element, ZFileSpec&& entry,
                                   bool asynchronous, bool& rawCandidate, bool& recheck) {
  {
    CString path;
    entry.GetFullPath(path, true, true, false);
    if (path.IsEmpty())
      return;
  }
  auto child = boost::make_shared<FileSystemModel>(std::move(entry), URL(), 0);
  // The new model's own URI is the one its path gives, made once already.
  const CString uri =
      child->TheURL().IsEmpty()
          ? FileSystemExtension::Instance()->GetKelvraUriForPath(child->GetFullPath())
          : child->GetURI();
  // The row of the child repeats its name, path and URL: the element built
  // from it next takes the model's texts for them. Once the store's rows of
  // the folder's children are all taken, no row is read for the others.
  bool rowsLeft = true;
  {
    Tarvo::CMutexLocker hold(element->GetLock());
    if (auto children = element->GetChildrenInfoset())
      rowsLeft = !children->UsesKnownRows() || children->KnownRowsLeft() > 0;
  }
  if (rowsLeft) {
    CacheElement::ShareRecentText(child->fName);
    CacheElement::ShareRecentText(child->fFullPath);
  }
  if (rowsLeft && !child->TheURL().IsEmpty()) {
    // The file URL the row holds, cut from the URI text just made rather
    // than built again from the URL's parts.
    CString urlText = child->FileUrlText();
    CacheElement::ShareRecentText(urlText);
  }
  const bool container = child->IsContainer();
  ExtensionModelRef kept = element->AddChild(uri, child, container ? 1 : 2, 0);
  // The new model itself when it was taken, any other kept one cast.
  auto keptModel = kept == child ? child : boost::dynamic_pointer_cast<FileSystemModel>(kept);
  if (!keptModel)
    return;
  if (keptModel != child) {
    int32_t error = 0;
    keptModel->CheckForChanges(&error);
    if (asynchronous && error == kFnfErr)
      recheck = true;
  } else if (const CacheElementRef childElement = child->ElementOr(CacheElementRef())) {
    auto content = childElement->GetItemContentInfoset();
    const bool contentGood = content && content->GetStatus() == kStatusGood;
    if (asynchronous && !rawCandidate) {
      if (contentGood) {
        const std::string mime = content->GetMimeType().UTF8String();
        rawCandidate = content->CanDoGloam() || mime == "image/jpeg" || mime == "image/tiff";
      } else if (auto thumbnail = childElement->GetThumbnailInfoset();
                 thumbnail && thumbnail->GetStatus() == kStatusGood) {
        FBFileFormat* raw = GetGloamFormat();
        FBFileFormat* best = nullptr;
        if (!child->IsSpecialItem()) {
          try {
            best = Velmira::FileFormatManager::GetBestFormatForFile(
                child->Spec(), GetFirstNonRawHandlingFlag(), GetSecondNonRawHandlingFlag(),
                nullptr);
          } catch (...) {
          }
        }
        rawCandidate = !raw || best == raw || best == Velmira::FBJPEGFormat::Instance().get() ||
                       best == Velmira::TessalineLibFormat::Instance().get();
      }
    } else if (!asynchronous && contentGood && content->CanDoGloam()) {
      rawCandidate = true;
    }
  }
  if (asynchronous || container)
    RefreshChildSummary(*keptModel);
  if (asynchronous && !container)
    ApplyProvisionalKind(*keptModel, recheck);
}

void FileSystemModel::ApplyProvisionalKind(FileSystemModel& child, bool& recheck) {
  const CacheElementRef element = child.ElementOr(CacheElementRef());
  if (!element)
    return;
  auto content = element->GetItemContentInfoset();
  if (!content || content->GetStatus() == kStatusGood)
    return;
  {
    ModelMutexLocker hold(child.fMutex);
    if (child.fFileFormat)
      return;
  }
  FBFileFormat* null = Velmira::FBNullFileFormat::Instance().get();
  // The name and the extension are read in place, their letters compared
  // in either case.
  const std::string_view name = BytesIn(child.fName);
  const CString extensionText = child.Spec().GetExtension();
  const std::string_view extension = BytesIn(extensionText);
  if (name.starts_with("._") || name == "Tovik Kelvra Cache.bc" ||
      name == "Tovik Kelvra Cache.zar" || IsLowered(name, ".ds_store") ||
      IsLowered(name, "thumbs.db") || IsLowered(extension, "kelvrasort") ||
      IsLowered(extension, "xmp") || IsLowered(extension, "lnk") || child.IsSpecialItem()) {
    element->SetDynamicMediaType(1);
    child.ApplyFileFormat(null, false, Velmira::kRawNone);
    return;
  }
  const std::string_view path = BytesIn(child.fFullPath);
  if (EndsWithLowered(path, ".mp3") || EndsWithLowered(path, ".mpg") ||
      EndsWithLowered(path, ".mov")) {
    element->SetDynamicMediaType(2);
    return;
  }
  if (EndsWithLowered(path, ".vmf") || EndsWithLowered(path, ".vmv") ||
      EndsWithLowered(path, ".vm4")) {
    element->SetDynamicMediaType(5);
    return;
  }
  if (EndsWithLowered(path, ".pdf")) {
    element->SetDynamicMediaType(1);
    child.ApplyFileFormat(Velmira::FBPDFFormat::Instance().get(), false, Velmira::kRawNone);
    return;
  }
  if (EndsWithLowered(path, ".vqd")) {
    element->SetDynamicMediaType(1);
    child.ApplyFileFormat(Velmira::TessalineLibFormat::Instance().get(), false, Velmira::kRawNone);
    return;
  }
  element->SetDynamicMediaType(0);
  // Found not special above: the format's choice need not ask again.
  FBFileFormat* format = child.GetFileFormat(false);
  Velmira::GloamFormat* raw = Velmira::GloamFormat::Instance();
  if (!recheck && format == Velmira::FBUnknownFileFormat::Instance().get() && raw &&
      raw->CanTryToOpenFile(0, 0, child.Spec().GetExtension())) {
    long error = 0;
    const auto answer =
        Velmira::GloamFormat::IsGloamHandledFile(child.Spec(), child.Spec().GetExtension(), &error);
    if (answer == Velmira::kRawFile || error == kFnfErr)
      recheck = true;
  }
}

void FileSystemModel::RefreshChildSummary(FileSystemModel& child) {
  CacheElementRef element;
  {
    ModelMutexLocker hold(child.fMutex);
    element = child.fElement;
  }
  if (!element)
    return;
  auto item = element->GetItemInfoset();
  if (!item || item->GetStatus() != kStatusGood)
    child.ComputeItemInfoset(element);
  if (child.IsContainer()) {
    auto content = element->GetItemContentInfoset();
    if (!content || content->GetStatus() != kStatusGood)
      child.ComputeItemContent(element, 2, 4);
  }
}

} // namespace KelvraCore
