//===- core/fs/FileSystemModelMetadata.cpp - Metadata requests -===//
//
// Requests for a file's Metadata (the XMP) and QuickMetadata (the values
// the content pane sorts and filters by), its Icon and Badges, and the
// read accessors of what is cached. Metadata and quick metadata travel
// together: the extraction job reads the XMP and stores both (see
// FileSystemModelExtraction.cpp), so a QuickMetadata request without good
// Metadata turns into a Metadata request.
//
// Folders, items without a name of their own and files over the
// processing size limit have no metadata of their own: both infosets are
// stamped good with "ContainerMetadata" and nothing is read.
//
// Icons: the platform has no per-file icons (ZFileInformation::GetIconRef
// answers none), so the Icon infoset is stamped good without an icon and
// views draw the kind's own. Files carry no badges.
//
//===----------------------------------------------------------------------===//
#include "core/fs/FileSystemModel.h"

#include "core/extensions/ModelLock.h"
#include "core/nodes/Infoset.h"
#include "core/cache/CacheElement.h"
#include "core/cache/InfosetKinds.h"
#include "core/cache/InfosetStatus.h"
#include "core/services/DateConversions.h"
#include "core/services/ExtractionManager.h"

namespace KelvraCore {

using Tarvo::CString;

namespace {

constexpr int32_t kMetadataMetadataKind = 10;
constexpr int32_t kMetadataQuickMetadataKind = 13;

int32_t MetadataKnownPriority(int32_t priority) { return priority >= 1 && priority <= 3 ? priority : 0; }

bool MetadataIsGood(const InfosetRef& infoset) { return infoset && infoset->GetStatus() == kStatusGood; }

} // namespace

// Items without metadata ----------------------------------------------------------------------------

bool FileSystemModel::HasNoMetadataOfItsOwn() {
  return IsContainer() || !HasRealName() || IsOverSizeLimit();
}

void FileSystemModel::StampNoMetadata(const CacheElementRef& element) {
  const CString cookie("ContainerMetadata");
  {
    ModelMutexLocker hold(fMutex);
    for (int32_t kind : {kMetadataMetadataKind, kMetadataQuickMetadataKind}) {
      Kind(kind).cookie = cookie;
      Kind(kind).state = kDone;
    }
  }
  element->SetMetadataStatus(InfosetStatus(cookie, kStatusGood, 2));
  element->SetQuickMetadataStatus(InfosetStatus(cookie, kStatusGood, 2));
}

// Requests --------------------------------------------------------------------------------------------

void FileSystemModel::ComputeMetadataInfoset(const CacheElementRef& given, int32_t priority,
                                             int32_t level) {
  ModelMutexLocker hold(fMutex);
  const CacheElementRef element = ElementOr(given);
  if (!element)
    return;
  if (HasNoMetadataOfItsOwn()) {
    StampNoMetadata(element);
    return;
  }
  const KindSlot record = Kind(kMetadataMetadataKind);
  if (record.state != kRunning) {
    record.cookie = CString();
    record.state = kRunning;
    record.level = static_cast<int16_t>(level);
  }
  record.priority = static_cast<int16_t>(priority);
  EnsureExtractionJobLocked()->RequestTask(kMetadataTaskIndex, MetadataKnownPriority(priority));
}

void FileSystemModel::ComputeQuickMetadataInfoset(const CacheElementRef& given, int32_t priority,
                                                  int32_t level) {
  const CacheElementRef element = ElementOr(given);
  if (!element)
    return;
  // The file's own creation date stands until the metadata gives a better one.
  XMP_DateTime created{};
  unsigned long low = 0, high = 0;
  GetFileInformation()->GetCreationTime(low, high);
  const uint64_t seconds = (uint64_t(high) << 32) | uint64_t(low);
  if (seconds != 0)
    LongDateTimeToXMPDateTime(static_cast<LongDateTime>(seconds), created);
  element->SetBestCreationDate(created);

  if (HasNoMetadataOfItsOwn()) {
    StampNoMetadata(element);
    return;
  }
  ModelMutexLocker hold(fMutex);
  const KindSlot record = Kind(kMetadataQuickMetadataKind);
  if (record.state == kRunning)
    return;
  if (MetadataIsGood(element->GetMetadataInfoset())) {
    // Asking for the metadata again makes the extraction store quick
    // metadata with it.
    ComputeMetadataInfoset(element, 1, level);
    return;
  }
  record.state = kRunning;
  record.priority = static_cast<int16_t>(priority);
  element->RequestInfoset(kMetadataMetadataKind, CString(), CString(), priority, level, 0, false, 0);
}

void FileSystemModel::ComputeIconInfoset(const CacheElementRef& given) {
  const CacheElementRef element = ElementOr(given);
  if (!element)
    return;
  element->SetIconStatus(InfosetStatus(CString(), kStatusGood, 0));
}

void FileSystemModel::ComputeBadgesInfoset(const CacheElementRef& given) {
  const CacheElementRef element = ElementOr(given);
  if (!element)
    return;
  element->SetBadgesStatus(InfosetStatus(CString(), kStatusGood, 0));
}

// Read accessors ----------------------------------------------------------------------------------

int32_t FileSystemModel::GetCachedDimensions(int32_t& width, int32_t& height, int32_t& rotation) {
  width = height = rotation = 0;
  const CacheElementRef element = ElementOr(CacheElementRef());
  if (!element)
    return 0;
  auto quick = element->GetQuickMetadataInfoset();
  if (!quick)
    return 0;
  width = element->GetWidth();
  height = element->GetHeight();
  rotation = element->GetRotation();
  return quick->GetStatus();
}

bool FileSystemModel::IsMetadataMissing() {
  const CacheElementRef element = ElementOr(CacheElementRef());
  return element && !IsContainer() && !MetadataIsGood(element->GetMetadataInfoset());
}

} // namespace KelvraCore
