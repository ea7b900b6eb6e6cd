//===- core/fs/FileSystemModelRenditions.cpp - Images of files ===//
//
// Thumbnail, preview and full-size requests: answered at once for items
// that cannot have images, from what is at hand (an imported image, the
// preview embedded in a raw file), or queued on the model's extraction
// job. The store operations take the job's images, and derive a preview
// from a full-size image and a thumbnail from a preview.
//
//===----------------------------------------------------------------------===//
#include "core/fs/FileSystemModel.h"

#include "core/extensions/CorePreferences.h"
#include "core/extensions/ModelLock.h"
#include "core/nodes/Infoset.h"
#include "core/cache/CacheElement.h"
#include "core/cache/InfosetKinds.h"
#include "core/cache/InfosetStatus.h"
#include "core/services/CoreSettings.h"
#include "formats/handlers/GloamFormat.h"
#include "formats/pixels/Pixels.h"
#include "formats/pixels/Resize.h"

namespace KelvraCore {

using Tarvo::CString;
using Velmira::PixelsPtr;

namespace {

constexpr int32_t kThumbnail = 7;
constexpr int32_t kRenditionsPreview = 8;
constexpr int32_t kRenditionsFullsize = 9;
constexpr uint32_t kThumbnailSize = 256;
constexpr uint32_t kRenditionsCanGetQuickPreview = 0x100000;

// Maps a caller's priority to one the extraction jobs are given: 1, 2 and 3 pass unchanged,
// anything else becomes 0, so 5 and -1 both give 0.
int32_t RenditionsKnownPriority(int32_t priority) { return priority >= 1 && priority <= 3 ? priority : 0; }

/// The resized image, or the image itself when resizing gives nothing.
PixelsPtr ResizedOr(const PixelsPtr& pixels, uint32_t size, Velmira::ScaleQuality quality) {
  // The image must not be null, as it is used without a check here; callers test it first. When
  // Resize gives nothing, the result keeps its old dimensions, so it may be larger than the size
  // asked for.
  PixelsPtr resized = pixels->Resize(size, quality);
  return resized ? resized : pixels;
}

// Reads the cookie under the element's own lock, which is separate from the model's fMutex. A null
// infoset gives an empty cookie.
CString RenditionsCookieOf(const CacheElementRef& element, const InfosetRef& infoset) {
  Tarvo::CMutexLocker hold(element->GetLock());
  return infoset ? infoset->GetCookie() : CString();
}

} // namespace

// Items without images
// ------------------------------------------------------------------------------------

void FileSystemModel::StampNoRenditions(const CacheElementRef& element, int32_t kind) {
  // Answers a request for an item that gets no image by stamping the infoset good, so that it does
  // not stay pending. The callers come here when the item cannot have renditions or is over the
  // size limit.
  switch (kind) {
  case kThumbnail: {
    auto thumbnail = element->GetThumbnailInfoset();
    // A thumbnail that is already good keeps its image and cookie; the preview and full-size cases
    // below are stamped again each time.
    if (thumbnail && thumbnail->GetStatus() == kStatusGood)
      return;
    // A file that could have images but is over the size limit gets a rendition cookie with no
    // digest; an item that can have none gets the plain stamp.
    const CString cookie =
        CanHaveRenditions() ? MakeRenditionCookie(CString(), CString(), false, false) : GetStamp();
    element->SetHasHighQualityThumbnail(true);
    element->SetThumbnailStatus(InfosetStatus(cookie, kStatusGood, 2));
    break;
  }
  case kRenditionsPreview:
    element->SetHasHighQualityPreview(true);
    element->SetPreviewStatus(InfosetStatus(CString("ContainerPreview"), kStatusGood, 2));
    break;
  case kRenditionsFullsize:
    element->SetFullsizeStatus(InfosetStatus(CString("ContainerFullsize"), kStatusGood, 2));
    break;
  default: break;
  }
}

// Requests
// --------------------------------------------------------------------------------------------------

void FileSystemModel::ComputeThumbnailInfoset(const CacheElementRef& given, int32_t priority,
                                              int32_t level) {
  // Held to the end, also across ElementOr and StoreThumbnail, which lock fMutex again, so the
  // lock has to allow re-entry by the same thread.
  ModelMutexLocker hold(fMutex);
  const CacheElementRef element = ElementOr(given);
  if (!element)
    return;
  // The returned value is dropped on purpose: fFileFormat and fRawSupport are read further down.
  GetFileFormat();
  if (!CanHaveRenditions() || IsOverSizeLimit()) {
    StampNoRenditions(element, kThumbnail);
    return;
  }
  // Level 4 is the high-quality request and makes the stricter check with 1. An imported image
  // found here answers the request without an extraction job, and is stored as high quality
  // whatever the level.
  if (IsThumbnailOutOfDate(level == 4 ? 1 : 0)) {
    if (PixelsPtr imported = GetImportedThumbnail()) {
      // For raw files the digests are loaded before StoreThumbnail, because fRenderDigest goes
      // into the thumbnail's cookie.
      if (IsRawHandler(fFileFormat) && fRawSupport == Velmira::kRawFile)
        LoadRawDigests();
      StoreThumbnail(true, imported, fRenderDigest);
      return;
    }
  }
  const KindSlot record = Kind(kThumbnail);
  const int32_t quality = level == 4 ? 2 : 1;
  if (record.state == kRunning) {
    // Has to be read before the next call, which creates the job when there is none; afterwards a
    // new job could not be told from an old one.
    const bool made = !fExtractionJob.get();
    RCPtr<NewExtractor> job = EnsureExtractionJobLocked();
    if (made || (job->GetRequestedTasks() & kThumbnailTaskBit))
      job->RequestThumbnail(quality, RenditionsKnownPriority(priority));
    record.level = level;
    record.priority = priority;
    return;
  }
  record.cookie = CString("in progress");
  record.state = kRunning;
  record.level = level;
  record.priority = priority;
  EnsureExtractionJobLocked()->RequestThumbnail(quality, RenditionsKnownPriority(priority));
}

// Tries the cheapest answer first: a stamp for items without images, a job of the client's own, a
// new cookie for an imported preview, the picture embedded in a raw file, and last the model's
// shared extraction job.
void FileSystemModel::ComputePreviewInfoset(const CacheElementRef& given, int32_t priority,
                                            int32_t level, KelvraNode* client) {
  ModelMutexLocker hold(fMutex);
  const CacheElementRef element = ElementOr(given);
  if (!element)
    return;
  GetFileFormat();
  if (!CanHaveRenditions() || IsOverSizeLimit()) {
    StampNoRenditions(element, kRenditionsPreview);
    return;
  }
  if (client) {
    // This is a reference into the map, so assigning to it files the new job under the client,
    // where FindClientJob finds it and StoreClientPreview removes it. A second request from the
    // same client reuses the job.
    RCPtr<NewExtractor>& job = (*ClientJobsLocked(true, true))[client];
    if (!job.get())
      job = MakeClientJobLocked(kRenditionsPreview, client);
    job->RequestPreview(NewExtractor::kRenderedPreview, RenditionsKnownPriority(priority), 0);
    return;
  }
  const KindSlot record = Kind(kRenditionsPreview);
  if (record.state == kRunning) {
    EnsureExtractionJobLocked()->RequestPreview(level == 4 ? 2 : 1, RenditionsKnownPriority(priority), 0);
    record.priority = priority;
    return;
  }
  auto preview = element->GetPreviewInfoset();
  // An imported preview is marked bad with the cookie "Imported". Only its status is replaced, by
  // a good one whose cookie carries the current digest; its pixels are left alone and nothing is
  // extracted.
  if (preview && preview->GetStatus() == kStatusBad &&
      RenditionsCookieOf(element, preview).EqualsASCII("Imported")) {
    if (IsRawHandler(fFileFormat) && fRawSupport == Velmira::kRawFile)
      LoadRawDigests();
    element->SetPreviewStatus(
        InfosetStatus(MakeRenditionCookie(CString(), fRenderDigest, false, true), kStatusGood, 0));
    return;
  }
  // The quick path is limited to priority 3, a level other than 4, and raw files on a fixed disk,
  // since it reads the file right here while fMutex is held.
  if (priority == 3 && level != 4 && Spec().GetLocationType() == ZFileSpec::kLocationFixed &&
      IsRawHandler(fFileFormat)) {
    CString digest;
    PixelsPtr embedded = Velmira::GloamFormat::ExtractLargeThumbnailFromRawFile(GetContentSpec(), digest);
    // Too small means that neither side exceeds 256: a 160 x 120 picture is refused, while 300 x
    // 200 is used because its width is enough.
    if (!embedded || (embedded->width <= kThumbnailSize && embedded->height <= kThumbnailSize)) {
      SetCanGetQuickPreview(false);
      if (!IsPreviewOutOfDate(1))
        return;
      // With no usable embedded picture the request is raised to level 4, so the extraction job
      // below is asked for quality 2 instead of 1.
      level = 4;
    } else {
      PixelsPtr resized =
          ResizedOr(embedded, static_cast<uint32_t>(GetPreviewSize()), Velmira::kBilinear);
      // Stored as low quality and without deriving a thumbnail from it, as the last argument is
      // false.
      StorePreview(false, resized, digest, 0, false);
      return;
    }
  }
  record.cookie = CString();
  record.state = kRunning;
  record.level = level;
  record.priority = priority;
  EnsureExtractionJobLocked()->RequestPreview(level == 4 ? 2 : 1, RenditionsKnownPriority(priority), 0);
}

// Follows the preview request without its shortcuts: full-size pixels come only from an extraction
// job, either the client's own or the shared one, and the level does not change what is asked of
// the job.
void FileSystemModel::ComputeFullsizeInfoset(const CacheElementRef& given, int32_t priority,
                                             int32_t level, KelvraNode* client) {
  ModelMutexLocker hold(fMutex);
  const CacheElementRef element = ElementOr(given);
  if (!element)
    return;
  GetFileFormat();
  if (!CanHaveRenditions() || IsOverSizeLimit()) {
    StampNoRenditions(element, kRenditionsFullsize);
    return;
  }
  if (client) {
    RCPtr<NewExtractor>& job = (*ClientJobsLocked(false, true))[client];
    if (!job.get())
      job = MakeClientJobLocked(kRenditionsFullsize, client);
    job->RequestFullsize(RenditionsKnownPriority(priority), 0);
    return;
  }
  const KindSlot record = Kind(kRenditionsFullsize);
  if (record.state == kRunning) {
    EnsureExtractionJobLocked()->RequestFullsize(RenditionsKnownPriority(priority), 0);
    record.priority = priority;
    return;
  }
  record.cookie = CString();
  record.state = kRunning;
  record.level = level;
  record.priority = priority;
  EnsureExtractionJobLocked()->RequestFullsize(RenditionsKnownPriority(priority), 0);
}

// Only looks up: passing false as the second argument may yield no map, which is tested below. A
// kind other than preview or full size, or an unknown client, gives an empty pointer.
RCPtr<NewExtractor> FileSystemModel::FindClientJob(int32_t kind, KelvraNode* client) {
  ModelMutexLocker hold(fMutex);
  if (kind != kRenditionsPreview && kind != kRenditionsFullsize)
    return RCPtr<NewExtractor>();
  auto* map = ClientJobsLocked(kind == kRenditionsPreview, false);
  if (!map)
    return RCPtr<NewExtractor>();
  auto it = map->find(client);
  return it == map->end() ? RCPtr<NewExtractor>() : it->second;
}

// Storing images
// ---------------------------------------------------------------------------------------------

void FileSystemModel::StoreThumbnail(bool highQuality, const PixelsPtr& pixels,
                                     const CString& digest) {
  ModelMutexLocker hold(fMutex);
  if (!fElement)
    return;
  const CacheElementRef element = fElement;
  fRenderDigest = digest;
  const KindSlot record = Kind(kThumbnail);
  // The earlier cookie is read before the new status replaces it, because MakeRenditionCookie
  // takes it as input; previews pass an empty one instead.
  const CString previous = RenditionsCookieOf(element, element->GetThumbnailInfoset());
  const CString cookie = MakeRenditionCookie(previous, digest, !highQuality, pixels != nullptr);
  record.cookie = cookie;
  record.state = kDone;
  PixelsPtr image = pixels;
  element->SetThumbnail(image);
  element->SetHasHighQualityThumbnail(highQuality);
  element->SetThumbnailStatus(InfosetStatus(cookie, kStatusGood, 2));
}

// Stores a preview made for one client. The client's job leaves the map even when there is no
// element to store into, and neither the shared preview record nor fRenderDigest is changed.
void FileSystemModel::StoreClientPreview(KelvraNode* client, bool highQuality,
                                         const PixelsPtr& pixels, const CString& digest) {
  CacheElementRef element;
  CString cookie;
  {
    ModelMutexLocker hold(fMutex);
    if (auto* jobs = ClientJobsLocked(true, false))
      jobs->erase(client);
    element = fElement;
    if (!element)
      return;
    // The cookie is made under fMutex, but the element is updated after the lock is released,
    // through the reference taken above.
    cookie = MakeRenditionCookie(CString(), digest, false, true);
  }
  PixelsPtr image = pixels;
  element->SetPreview(client, image);
  element->SetHasHighQualityPreview(highQuality);
  element->SetPreviewStatus(InfosetStatus(cookie, kStatusGood, 1));
}

// Null pixels are accepted: the preview is still stamped good, with a cookie saying there is no
// image. The capability is withdrawn only for page 0, so a later page that fails leaves it as it
// was.
void FileSystemModel::StorePreview(bool highQuality, const PixelsPtr& pixels, const CString& digest,
                                   int32_t page, bool makeThumbnail) {
  // A file whose handler made no picture of its first page (a raw whose data
  // is cut short and that holds no embedded picture) has no preview to get:
  // the empty good preview then reads as "no image", and views draw the
  // file's icon in place of waiting for pixels that never come.
  if (!pixels && page == 0)
    SetContentCapability(kContentCanGetPreview, false);
  CacheElementRef element;
  CString cookie;
  {
    ModelMutexLocker hold(fMutex);
    element = fElement;
    if (!element)
      return;
    fRenderDigest = digest;
    cookie = MakeRenditionCookie(CString(), digest, !highQuality, pixels != nullptr);
    Kind(kRenditionsPreview).cookie = cookie;
    Kind(kRenditionsPreview).state = kDone;
  }
  PixelsPtr image = pixels;
  element->SetPreview(nullptr, image);
  element->SetHasHighQualityPreview(highQuality);
  // The status goes in last, after the image and its quality flag, so the good status is not set
  // ahead of the pixels it describes.
  element->SetPreviewStatus(InfosetStatus(cookie, kStatusGood, 1));
  if (makeThumbnail)
    MakeThumbnailFromPreview(pixels, digest);
}

// The full-size counterpart of StoreClientPreview; it derives no preview from the client's pixels.
void FileSystemModel::StoreClientFullsize(KelvraNode* client, const PixelsPtr& pixels,
                                          const CString& digest) {
  CacheElementRef element;
  CString cookie;
  {
    ModelMutexLocker hold(fMutex);
    if (auto* jobs = ClientJobsLocked(false, false))
      jobs->erase(client);
    element = fElement;
    if (!element)
      return;
    cookie = MakeCookie(digest);
  }
  element->SetFullsize(pixels, client);
  element->SetFullsizeStatus(InfosetStatus(cookie, kStatusGood, 1));
}

// Starts the chain of derived images: a full-size image yields a preview through
// MakePreviewFromFullsize, and that preview yields a thumbnail through StorePreview. The page
// number is ignored.
void FileSystemModel::StoreFullsize(const PixelsPtr& pixels, const CString& digest, int32_t) {
  CacheElementRef element;
  CString cookie;
  {
    ModelMutexLocker hold(fMutex);
    element = fElement;
    if (!element)
      return;
    fRenderDigest = digest;
    cookie = MakeCookie(digest);
    Kind(kRenditionsFullsize).cookie = cookie;
    Kind(kRenditionsFullsize).state = kDone;
  }
  element->SetFullsize(pixels, nullptr);
  element->SetFullsizeStatus(InfosetStatus(cookie, kStatusGood, 1));
  if (pixels)
    MakePreviewFromFullsize(pixels, digest);
}

void FileSystemModel::MakePreviewFromFullsize(const PixelsPtr& pixels, const CString& digest) {
  // A preview that is still current is kept, and then no thumbnail is derived either, since that
  // step runs from StorePreview.
  if (!pixels || !ElementOr(CacheElementRef()) || !IsPreviewOutOfDate(1))
    return;
  PixelsPtr preview = ResizedOr(pixels, static_cast<uint32_t>(GetPreviewSize()), Velmira::kBicubic);
  StorePreview(true, preview, digest, 0, true);
}

void FileSystemModel::MakeThumbnailFromPreview(const PixelsPtr& pixels, const CString& digest) {
  // Besides needing pixels and an element, this depends on the preference for high-quality
  // thumbnails, and it leaves a current thumbnail in place.
  if (!pixels || !ElementOr(CacheElementRef()) || !GetHighQualityThumbnails() ||
      !IsThumbnailOutOfDate(1))
    return;
  StoreThumbnail(true, ResizedOr(pixels, kThumbnailSize, Velmira::kBicubic), digest);
}

void FileSystemModel::SetCanGetQuickPreview(bool value) {
  SetContentCapability(kRenditionsCanGetQuickPreview, value);
}

// Changes one capability bit of an item whose content infoset is already good; otherwise it does
// nothing, so a capability is never recorded ahead of the content it belongs to.
void FileSystemModel::SetContentCapability(uint32_t bit, bool value) {
  const CacheElementRef element = ElementOr(CacheElementRef());
  if (!element)
    return;
  auto content = element->GetItemContentInfoset();
  // Also stops when the bit already has the wanted value, which avoids stamping the status again:
  // with 0x100000 set and value true, both sides are true and nothing changes.
  if (!content || content->GetStatus() != kStatusGood ||
      ((element->GetContentCapabilities() & bit) != 0) == value)
    return;
  if (value)
    element->AddContentCapabilities(bit);
  else
    element->RemoveContentCapabilities(bit);
  // Stamps the infoset good again under its existing cookie, as only the capability changed and
  // not the content it was computed from.
  element->SetItemContentStatus(InfosetStatus(RenditionsCookieOf(element, content), kStatusGood, 2));
}

} // namespace KelvraCore
