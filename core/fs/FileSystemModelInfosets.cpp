//===- core/fs/FileSystemModelInfosets.cpp - Item infosets -----===//
//
// The infosets computed from the file system alone, without reading the
// file: Immediate (name, dates, size, paths, descriptor bits), Item
// (capabilities and item flags), the link target and the raw settings;
// and the rules of hidden items and write access they use.
//
//===----------------------------------------------------------------------===//
#include "core/fs/FileSystemModel.h"

#include "common/FileSystemUtilities.h"
#include "core/extensions/ModelLock.h"
#include "core/fs/FileSystemExtension.h"
#include "core/fs/HiddenFileList.h"
#include "core/fs/VolumeEjection.h"
#include "core/nodes/Infoset.h"
#include "core/cache/CacheElement.h"
#include "core/cache/InfosetKinds.h"
#include "core/cache/InfosetStatus.h"
#include "core/foldercache/FolderCacheFormat.h"
#include "framework/runtime/SystemFrameworkProcedures.h"
#include "framework/runtime/SystemProbes.h"
#include "framework/text/UTF8.h"

namespace KelvraCore {

using KelvraCommon::FileSystemUtilities;
using Tarvo::CString;
using Tarvo::CStrPos;

namespace {

/// The path as shown (and stored as text): its bytes, with invalid UTF-8
/// as U+FFFD; the model's own path and URI keep the bytes.
CString ShownPath(const CString& path) {
  const std::string_view bytes(reinterpret_cast<const char*>(path.UTF8Bytes()), path.Bytes());
  return bytes.empty() || Tarvo::IsWellFormedUTF8(bytes) ? path
                                                         : CString::FromUTF8(Tarvo::WellFormedUTF8(bytes));
}

constexpr uint32_t kInfosetsAllBits = 0xFFFFFFFFu;

// Immediate descriptor bits.
constexpr uint32_t kIsApplication = 0x1;
constexpr uint32_t kInfosetsIsContainer = 0x4;
constexpr uint32_t kIsHidden = 0x40;
constexpr uint32_t kIsLink = 0x80;
constexpr uint32_t kIsPackage = 0x400;
constexpr uint32_t kIsVolume = 0x8000;

// Item capabilities.

// Item flags.

constexpr int kLocationNetwork = 2;

bool EqualsIgnoringCase(std::string_view a, const char* b) {
  std::size_t i = 0;
  for (; i < a.size() && b[i]; ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z')
      x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z')
      y = static_cast<char>(y - 'A' + 'a');
    if (x != y)
      return false;
  }
  return i == a.size() && b[i] == '\0';
}

bool EndsWithIgnoringCase(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() &&
         EqualsIgnoringCase(text.substr(text.size() - tail.size()), tail.data());
}

int64_t InfosetsSeconds(unsigned long low, unsigned long high) {
  return static_cast<int64_t>((uint64_t(high) << 32) | uint64_t(low));
}


/// A view into path: everything before its last "/", "/" for a top-level
/// item, empty for a path without one.
std::string_view ParentPath(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string_view::npos ? std::string_view()
         : slash == 0                    ? std::string_view("/")
                                         : path.substr(0, slash);
}

} // namespace

// Hidden items ------------------------------------------------------------------------------------

bool FileSystemModel::IsHiddenItem() {
  if (Spec().IsVolume())
    return false;
  if (GetFileInformation()->IsInvisible())
    return true;
  const std::string_view name = fName.UTF8View();
  if (!name.empty() &&
      (name[0] == '.' || EqualsIgnoringCase(name, "resource.frk") ||
       EqualsIgnoringCase(name, ".trashes") || EqualsIgnoringCase(name, "automount")))
    return true;
  if (Spec().IsDirectory())
    return false;
  for (const char* hidden :
       {"Tovik Kelvra Cache.zar", "Tovik Kelvra Cache.bc", "finder.dat", "desktop db", "desktop df",
        ".ds_store", "thumbs.db", "mach", "mach.sym"})
    if (EqualsIgnoringCase(name, hidden))
      return true;
  if (EndsWithIgnoringCase(name, ".download"))
    return true;
  if (IsLegacyCacheFileName(fName))
    return true;
  // The name test first: it is cheap, and the location type reads the volume.
  return IsListedInHiddenFile() && Spec().GetLocationType() != kLocationNetwork;
}

bool FileSystemModel::IsListedInHiddenFile() {
  const std::string_view path = fFullPath.UTF8View();
  const std::string_view parent = ParentPath(path);
  if (parent.empty() || parent == path)
    return false;
  return IsNameInHiddenFile(parent == "/" ? std::string_view() : parent, fName.UTF8View());
}

bool FileSystemModel::IsSidecarFile() {
  const CString extensionText = Spec().GetExtension();
  const std::string_view extension = extensionText.UTF8View();
  return EqualsIgnoringCase(extension, "thm") || EqualsIgnoringCase(extension, "xmp") ||
         EqualsIgnoringCase(extension, "idlk");
}

// Write access ------------------------------------------------------------------------------------

bool FileSystemModel::CheckWriteAccess(int32_t& access) {
  if (!Spec().IsFileSystemObject() || !ItemExists()) {
    access = FileSystemUtilities::kVolumeLocked;
    return false;
  }
  const bool directory = Spec().IsDirectory();
  // A listing works its folder's access out once for all its files.
  HiddenListingScope* listing =
      directory ? nullptr : HiddenListingScope::Find(ParentPath(fFullPath.UTF8View()));
  int32_t type;
  if (listing && listing->FolderAccess() >= 0) {
    type = listing->FolderAccess();
  } else {
    const ZFileSpec folder = directory ? Spec() : Spec().GetParentContainerSpec();
    FileSystemUtilities::WriteableType found = FileSystemUtilities::kVolumeLocked;
    if (FileSystemUtilities::CanWriteToDirectory(folder, found) != 0)
      found = FileSystemUtilities::kVolumeLocked;
    type = found;
    if (listing)
      listing->SetFolderAccess(type);
  }
  access = type;
  if (type != FileSystemUtilities::kWriteable)
    return true;
  if (directory)
    return false;
  bool allowed = true;
  if (SSystemFramework::UnixPermissionsAllowWrite(PathText(fFullPath).c_str(), allowed) != 0 ||
      allowed)
    return false;
  access = FileSystemUtilities::kFolderLocked;
  return true;
}

bool FileSystemModel::IsReadOnly(int32_t* access) {
  CacheElementRef element;
  {
    ModelMutexLocker hold(fMutex);
    element = fElement;
  }
  if (element) {
    auto item = element->GetItemInfoset();
    if (item && item->GetStatus() == kStatusGood) {
      const int32_t value = item->IsNeverWritable() ? 0 : item->HasNoWritePermission() ? 1 : 2;
      if (access)
        *access = value;
      return value != 2;
    }
  }
  int32_t value = 0;
  const bool readOnly = CheckWriteAccess(value);
  if (access)
    *access = value;
  return readOnly;
}

// Immediate
// -----------------------------------------------------------------------------------------

void FileSystemModel::ComputeImmediateInfoset(const CacheElementRef& given) {
  ModelMutexLocker hold(fMutex);
  CacheElementRef element = ElementOr(given);
  if (!element)
    return;
  fStampValid = false;
  EnsureStamp();
  ZFileInformation* info = GetFileInformation();
  unsigned long low = 0, high = 0;
  info->GetCreationTime(low, high);
  const CString fileUrl = FileUrlText();
  CString displayPath;
  if (fLocationId == 0)
    displayPath = ShownPath(fFullPath);
  else if (fLocationId == 3)
    displayPath = CString("kelvra:special:computer");
  else if (fLocationId < 6)
    displayPath = GetWellKnownLocationUri(fLocationId);

  const bool container = IsContainer();
  const bool alias = Spec().IsAlias(nullptr);
  uint32_t descriptors = 0;
  if (!alias && Spec().IsApplication())
    descriptors |= kIsApplication;
  if (container)
    descriptors |= kInfosetsIsContainer;
  if (!container && IsSidecarFile())
    descriptors |= kIsHidden;
  else if (IsHiddenItem())
    descriptors |= kIsHidden;
  if (alias)
    descriptors |= kIsLink;
  // Packages are folders: a file is never asked (the folder test is known by now).
  if (Spec().IsDirectory() && Spec().IsPackage())
    descriptors |= kIsPackage;
  if (Spec().IsVolume())
    descriptors |= kIsVolume;

  {
    // The values, read from the item above, go in under one hold of the
    // element's lock, which each setter then only enters again.
    Tarvo::CMutexLocker values(element->GetLock());
    element->SetCreationDate(InfosetsSeconds(low, high));
    element->SetModificationDate(static_cast<int64_t>(fStampSeconds));
    element->SetName(fDisplayName);
    element->SetFileUrl(fileUrl);
    element->SetDisplayPath(displayPath);
    element->SetSize(info->GetFileSize64());
    // Read with info: the record then tells a later run whether the item
    // is still this one.
    if (fMarksFound)
      element->SetFileMarks(fMarkInode, static_cast<uint32_t>(fMarkNanoseconds), fMarkChangeTime);
    else
      element->SetFileMarks(0, 0, 0);
    element->SetSortName(fDisplayName);
    element->RemoveDescriptors(kInfosetsAllBits);
    element->AddDescriptors(descriptors);
  }
  Kind(1).cookie = CString();
  element->SetImmediateStatus(InfosetStatus(EnsureImmediateCookie(), kStatusGood, 2));
}

// Item
// ------------------------------------------------------------------------------------------------

void FileSystemModel::ComputeItemInfoset(const CacheElementRef& given) {
  ModelMutexLocker hold(fMutex);
  CacheElementRef element = ElementOr(given);
  if (!element)
    return;
  ZFileInformation* info = GetFileInformation();
  const bool exists = ItemExists();
  const bool locked = exists && info->IsLocked();
  int32_t access = 0;
  const bool readOnly = CheckWriteAccess(access);
  const bool volume = Spec().IsVolume();
  const bool container = IsContainer();
  // Only a folder, or a link to one, can be the desktop folder.
  const bool desktop =
      exists && (Spec().IsDirectory() || Spec().IsAlias(nullptr)) && Spec().IsDesktopFolder();

  uint32_t capabilities = KelvraCore::kItemCanGetFileUrl | KelvraCore::kItemCanCreateNewLink | KelvraCore::kItemCanOpen | KelvraCore::kItemCanLock;
  if (exists) {
    if (!locked && Spec().IsDirectory() && !Spec().IsPackage() && !readOnly)
      capabilities |= KelvraCore::kItemCanCreateNewContainer;
    if (!volume && access != 0 && !desktop)
      capabilities |= KelvraCore::kItemCanDelete;
    if (!volume)
      capabilities |= KelvraCore::kItemCanDuplicate;
    capabilities |= KelvraCore::kItemCanBeDragSource;
    if (container && !readOnly)
      capabilities |= KelvraCore::kItemCanBeDropTarget;
    if (container)
      capabilities |= KelvraCore::kItemCanSearch;
    if (!volume && !readOnly && !locked && !desktop)
      capabilities |= KelvraCore::kItemCanSetName;
  }
  if (container) {
    bool ejectable = false;
    if (ReadVolumeEjectable(Spec(), ejectable) && ejectable)
      capabilities |= KelvraCore::kItemCanEject;
  }
  uint32_t flags = KelvraCore::kItemPhysicalFile;
  if (locked)
    flags |= KelvraCore::kItemLockedByUser;
  if (access == 0)
    flags |= KelvraCore::kItemNeverWritable;
  if (access == 0 || access == 1)
    flags |= KelvraCore::kItemNoWritePermission;
  element->RemoveCapabilities(kInfosetsAllBits);
  element->AddCapabilities(capabilities);
  element->RemoveItemFlags(kInfosetsAllBits);
  element->AddItemFlags(flags);
  element->SetItemStatus(InfosetStatus(EnsureItemCookie(), kStatusGood, 2));
}

// Link target and raw settings
// -----------------------------------------------------------------------

void FileSystemModel::ComputeLinkTargetInfoset(const CacheElementRef& given, bool quiet) {
  CacheElementRef element;
  {
    ModelMutexLocker hold(fMutex);
    element = ElementOr(given);
  }
  if (!element)
    return;
  if (!Spec().IsAlias(nullptr)) {
    element->SetLinkTarget(CString());
    element->SetLinkTargetStatus(InfosetStatus(CString("No alias"), kStatusGood, 0));
    return;
  }
  if (!Tarvo::IsMainThread())
    return;
  ZFileSpec target(Spec());
  bool wasAliased = false, isFolder = false;
  CString path;
  if (target.ResolveAlias(&wasAliased, &isFolder,
                          quiet ? ZFileSpec::kAliasNoUI : ZFileSpec::kAliasAllowUI) == 0 &&
      wasAliased)
    target.GetFullPath(path, true, true, true);
  element->SetLinkTarget(path);
  element->SetLinkTargetStatus(InfosetStatus(GetStamp(), kStatusGood, 0));
}

void FileSystemModel::ComputeGloamInfoset(const CacheElementRef& given) {
  CacheElementRef element;
  {
    ModelMutexLocker hold(fMutex);
    element = ElementOr(given);
  }
  if (!element)
    return;
  GetFileFormat();
  const Velmira::RawSupportType raw = RawSupport();
  element->SetRawSupportType(static_cast<uint32_t>(raw));
  element->SetGloamStatus(InfosetStatus(GetStamp(), kStatusGood, 0));
}

CString FileSystemModel::FileUrlText() {
  ModelMutexLocker hold(fMutex);
  if (TheURL().IsEmpty() || !TheURL().GetQueryParameters().empty())
    return TheURL().AsStringWithoutPassword();
  // The URI holds this URL without its password: its text ends in the
  // same text, after "kelvra:", the extension and ":", and is kept.
  const CString uri = fURI.AsString();
  // The URI text cut last on this thread, held so that its record stays
  // that text, and what was cut from it: a listed child's row and then its
  // Immediate infoset ask for the same text.
  thread_local CString lastUri, lastUrl;
  if (uri.Bytes() != 0 && uri.UTF8Bytes() == lastUri.UTF8Bytes())
    return lastUrl;
  const unsigned long prefix = 7 + fURI.GetExtension().Count() + 1;
  if (uri.Count() <= prefix)
    return TheURL().AsStringWithoutPassword();
  // The URL's text is the URI's last bytes, which it reads in place rather
  // than in a copy of its own (see CString::Assign).
  lastUrl = CString(uri, CStrPos(uri, prefix), uri.End());
  lastUri = uri;
  return lastUrl;
}

CacheElementRef FileSystemModel::ElementOr(const CacheElementRef& element) {
  if (element)
    return element;
  ModelMutexLocker hold(fMutex);
  return fElement;
}

} // namespace KelvraCore
