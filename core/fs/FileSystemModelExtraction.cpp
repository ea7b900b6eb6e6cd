//===- core/fs/FileSystemModelExtraction.cpp - Extraction jobs ===//
//
// The model's side of background extraction: its jobs (one of its own,
// one for each client node's preview or full-size request), what the jobs
// read of the node's cache, and the metadata stores. A job holds its model
// through a shared pointer, so the model drops a job once a run leaves it
// nothing to do, when its request is withdrawn and when the model ends.
//
//===----------------------------------------------------------------------===//
#include "core/fs/FileSystemModel.h"
#include "core/extensions/ModelLock.h"
#include "core/fs/LabelsAndRatingsFile.h"

#include <cstdlib>
#include <string>

#include "core/metadata/CameraValues.h"
#include "core/metadata/CreationDate.h"
#include "core/metadata/DocumentStructures.h"
#include "core/metadata/Metadata.h"
#include "core/metadata/ValueWords.h"
#include "core/nodes/Infoset.h"
#include "core/cache/CacheElement.h"
#include "core/cache/InfosetKinds.h"
#include "core/cache/InfosetStatus.h"
#include "core/services/DateConversions.h"
#include "formats/handlers/FBJPEGFormat.h"
#include "formats/handlers/GloamFormat.h"
#include "formats/handlers/XMPExtraction.h"

namespace KelvraCore {

using Tarvo::CString;
using Velmira::PixelsPtr;

namespace {

constexpr int32_t kPreview = 8;
constexpr int32_t kFullsize = 9;
constexpr int32_t kExtractionMetadataKind = 10;
constexpr int32_t kQuickMetadataKind = 13;
constexpr int32_t kAnimatedGifMediaType = 4;
constexpr uint32_t kExtractionCanGetXmp = 0x1000;
constexpr uint32_t kExtractionCanSetXmp = 0x2000;

// Reads the cookie while holding the element's lock and returns it as a value, so the caller's
// copy no longer depends on the lock. A null infoset gives an empty cookie, and the element is
// then not touched at all.
CString CookieOf(const CacheElementRef& element, const InfosetRef& infoset) {
  if (!infoset)
    return CString();
  Tarvo::CMutexLocker hold(element->GetLock());
  return infoset->GetCookie();
}

// A null infoset counts as not good, so callers can pass a getter's result straight in. In this
// file that makes a result which is absent and one which is unfinished look the same: both still
// have to be extracted.
bool ExtractionIsGood(const InfosetRef& infoset) { return infoset && infoset->GetStatus() == kStatusGood; }

// Checks each field on its own and not the calendar. A zeroed date fails at the month, so
// StoreQuickMetadata then falls back to the file's creation time.
bool ValidDate(const XMP_DateTime& date) {
  return date.year <= 2030 && date.month >= 1 && date.month <= 12 && date.day > 0 &&
         date.hour >= 0 && date.hour <= 23 && date.minute >= 0 && date.minute <= 59 &&
         date.second >= 0 && date.second <= 59 && date.tzSign >= -1 && date.tzSign <= 1 &&
         date.tzHour >= 0 && date.tzHour <= 23 && date.tzMinute >= 0 && date.tzMinute <= 59;
}

/// Whether the packet's xmp "Thumbnails" array has an animated GIF image.
bool HasAnimatedThumbnail(const Metadata& metadata) {
  const SXMPMeta& xmp = metadata.GetXMP();
  const int32_t count = xmp.CountArrayItems(kXMP_NS_XMP, "Thumbnails");
  // XMP arrays count from 1, so the loop runs from 1 up to and including count; an absent array
  // counts 0 and the loop is skipped.
  for (int32_t index = 1; index <= count; ++index) {
    std::string item;
    SXMPUtils::ComposeArrayItemPath(kXMP_NS_XMP, "Thumbnails", index, &item);
    std::string format;
    // Both fields must be there: an item which states the format but has no image data does not
    // count, and the search goes on to the next item.
    if (xmp.GetStructField(kXMP_NS_XMP, item.c_str(), kXMP_NS_XMP_Image, "format", &format,
                           nullptr) &&
        format == "AGIF" &&
        xmp.DoesStructFieldExist(kXMP_NS_XMP, item.c_str(), kXMP_NS_XMP_Image, "image"))
      return true;
  }
  return false;
}

/// A client node's job sees the model through this: its images go to the
/// client, everything else to the model.
class ClientExtractionModel : public ExtractionModel {
public:
  // The shared pointer keeps the model alive as long as the job holds this object. The client is a
  // plain pointer that is neither owned nor dereferenced in this class; it only names the client
  // when results are stored and when the job is released.
  ClientExtractionModel(const boost::shared_ptr<FileSystemModel>& model, int32_t kind,
                        KelvraNode* client)
      : fModel(model), fKind(kind), fClient(client) {}

  // Hands out the model's own mutex, so client jobs and the model's own job synchronize on the
  // same object.
  Tarvo::CMutex& GetExtractionMutex() override { return fModel->GetExtractionMutex(); }
  const ZFileSpec& GetSpec() const override { return fModel->GetSpec(); }
  ZFileSpec GetContentSpec() const override { return fModel->GetContentSpec(); }
  Velmira::FBFileFormat* GetFileFormat() override { return fModel->GetFileFormat(); }
  Velmira::RawSupportType GetRawSupportType() override { return fModel->GetRawSupportType(); }
  Velmira::FBFileFormat* GetNativeFormat() override { return fModel->GetNativeFormat(); }
  CString MakeCookie(const CString& suffix) override { return fModel->MakeCookie(suffix); }
  // Thumbnail and metadata needs are those of the node itself, so a client's job can also fill
  // what the node's cache still lacks while it has the file at hand.
  bool NeedsThumbnail(bool highQuality) override { return fModel->NeedsThumbnail(highQuality); }
  /// The client asked for its own preview: always wanted.
  bool NeedsPreview(bool) override { return true; }
  bool NeedsMetadata() override { return fModel->NeedsMetadata(); }
  bool GetCachedMoviePath(CString& path) override { return fModel->GetCachedMoviePath(path); }
  boost::shared_ptr<Metadata> GetCachedMetadata(bool& good) override {
    return fModel->GetCachedMetadata(good);
  }
  /// None: the node's own preview is not the client's.
  PixelsPtr GetCachedPreview(bool& good, bool& highQuality) override {
    // Both outputs are set as well as the null result, because the caller reads them whatever
    // comes back.
    good = false;
    highQuality = false;
    return PixelsPtr();
  }
  int32_t GetCachedColorMode() override { return fModel->GetCachedColorMode(); }
  void GetLabelAndRating(CString& label, int32_t& rating) override {
    fModel->GetLabelAndRating(label, rating);
  }
  void StoreThumbnail(bool highQuality, const PixelsPtr& pixels, const CString& digest) override {
    fModel->StoreThumbnail(highQuality, pixels, digest);
  }
  // Goes to the client's store and not to the node's StorePreview, so a preview made for one
  // client does not replace the node's cached one. The two unnamed arguments are dropped here.
  void StorePreview(bool highQuality, const PixelsPtr& pixels, const CString& digest, int32_t,
                    bool) override {
    fModel->StoreClientPreview(fClient, highQuality, pixels, digest);
  }
  void StoreFullsize(const PixelsPtr& pixels, const CString& digest, int32_t) override {
    fModel->StoreClientFullsize(fClient, pixels, digest);
  }
  void StoreMetadata(const boost::shared_ptr<Metadata>& metadata, const CString& digest) override {
    fModel->StoreMetadata(metadata, digest);
  }
  void StoreQuickMetadata(const QuickMetadataValues& values) override {
    fModel->StoreQuickMetadata(values);
  }
  void StoreQuickMetadataFromMetadata(const boost::shared_ptr<Metadata>& metadata, bool hasCrop,
                                      bool hasRawSettings, const CString& digest,
                                      bool force) override {
    fModel->StoreQuickMetadataFromMetadata(metadata, hasCrop, hasRawSettings, digest, force);
  }
  void UpdateQuickMetadata(const Velmira::ThumbnailMetaInfo& info, const CString& digest) override {
    fModel->UpdateQuickMetadata(info, digest);
  }
  void FillMissingResults() override { fModel->FillMissingResults(); }
  void RefreshWriteCapabilities(Velmira::FBFileFormat* format) override {
    fModel->RefreshWriteCapabilities(format);
  }
  void EnableSidecarXmp() override { fModel->EnableSidecarXmp(); }
  void ClearCanGetQuickPreview() override { fModel->ClearCanGetQuickPreview(); }
  // The kind selects the map, the client the entry, and the job pointer proves that the entry is
  // still this job's.
  void ReleaseExtractionJob(NewExtractor* job) override {
    fModel->ReleaseClientJob(fKind, fClient, job);
  }

private:
  // Closes a ring: the model's map holds the job, the job holds this object, and this object holds
  // the model. Erasing the map entry, in ReleaseClientJob or DropJobsLocked, is what opens it
  // again.
  boost::shared_ptr<FileSystemModel> fModel;
  int32_t fKind;
  KelvraNode* fClient;
};

} // namespace

// Jobs ------------------------------------------------------------------------------------------

RCPtr<NewExtractor> FileSystemModel::EnsureExtractionJobLocked() {
  // Makes the job on first use and returns the same one until the member is reset. The test and
  // the assignment are not locked here, so the caller must already hold the model's mutex, or two
  // threads could each make a job. shared_from_this() also needs a model that a shared pointer
  // already owns, which rules out calls from its constructor.
  if (!fExtractionJob.get()) {
    auto self = boost::static_pointer_cast<FileSystemModel>(shared_from_this());
    fExtractionJob =
        RCPtr<NewExtractor>(new NewExtractor(boost::static_pointer_cast<ExtractionModel>(self)));
  }
  return fExtractionJob;
}

// Only builds the job and does not enter it in a client map. ReleaseClientJob can find it only
// once it has been stored under this same client, in the map that matches the kind.
RCPtr<NewExtractor> FileSystemModel::MakeClientJobLocked(int32_t kind, KelvraNode* client) {
  auto self = boost::static_pointer_cast<FileSystemModel>(shared_from_this());
  ExtractionModelPtr model(new ClientExtractionModel(self, kind, client));
  return RCPtr<NewExtractor>(new NewExtractor(model));
}

// Cancels each job's tasks before letting go of the reference: once the reference is gone the
// model has no way left to reach a job that something else still holds.
void FileSystemModel::DropJobsLocked() {
  if (fExtractionJob.get())
    fExtractionJob->CancelTasks(kAllExtractionTaskBits);
  fExtractionJob = RCPtr<NewExtractor>();
  if (!fSeldom)
    return;
  // Covers both client maps; an entry may hold a null job, hence the test before the cancel.
  for (auto* map : {&fSeldom->previewJobs, &fSeldom->fullsizeJobs})
    for (auto& entry : *map)
      if (entry.second.get())
        entry.second->CancelTasks(kAllExtractionTaskBits);
  fSeldom->previewJobs.clear();
  fSeldom->fullsizeJobs.clear();
  // Has to follow the clears, so that it sees the two maps empty.
  TrimSeldomLocked();
}

// With make false, a model that has no seldom-used data gets null, so a mere lookup does not
// allocate it. The caller holds the mutex for as long as it uses the returned map.
std::map<KelvraNode*, RCPtr<NewExtractor>>* FileSystemModel::ClientJobsLocked(bool previews, bool make) {
  if (!fSeldom && !make)
    return nullptr;
  Seldom& seldom = SeldomToWrite();
  return previews ? &seldom.previewJobs : &seldom.fullsizeJobs;
}

void FileSystemModel::ReleaseClientJob(int32_t kind, KelvraNode* client, NewExtractor* job) {
  ModelMutexLocker hold(fMutex);
  // Every kind other than kPreview selects the full-size map.
  auto* map = ClientJobsLocked(kind == kPreview, false);
  if (!map)
    return;
  auto it = map->find(client);
  // The pointer comparison protects a successor. If job A was replaced by job B under the same
  // client and A reports its end late, the entry holds B, the test fails and B stays.
  if (it != map->end() && it->second.get() == job)
    map->erase(it);
}

// What the jobs read ------------------------------------------------------------------------------

Velmira::RawSupportType FileSystemModel::GetRawSupportType() {
  // Called for its effect, with the result dropped: RawSupport() is read afterwards so that it
  // reflects the format lookup. Swapping the two could return the state from before it.
  GetFileFormat();
  return RawSupport();
}

// For high quality the out-of-date check decides. Otherwise any thumbnail with a good status is
// enough, and a model without a cache element needs none, as there is nowhere to keep it.
bool FileSystemModel::NeedsThumbnail(bool highQuality) {
  if (highQuality)
    return IsThumbnailOutOfDate(1);
  const CacheElementRef element = ElementOr(CacheElementRef());
  return element && !ExtractionIsGood(element->GetThumbnailInfoset());
}

// Follows the same rule as NeedsThumbnail, applied to the preview.
bool FileSystemModel::NeedsPreview(bool highQuality) {
  if (highQuality)
    return IsPreviewOutOfDate(1);
  const CacheElementRef element = ElementOr(CacheElementRef());
  return element && !ExtractionIsGood(element->GetPreviewInfoset());
}

// Containers report no need, whatever their metadata status is.
bool FileSystemModel::NeedsMetadata() {
  const CacheElementRef element = ElementOr(CacheElementRef());
  return element && !IsContainer() && !ExtractionIsGood(element->GetMetadataInfoset());
}

// The pointer is null whenever good is false. The reverse does not hold: StoreMetadata can mark a
// null packet as good, so callers must still test the pointer when good is true.
boost::shared_ptr<Metadata> FileSystemModel::GetCachedMetadata(bool& good) {
  good = false;
  const CacheElementRef element = ElementOr(CacheElementRef());
  if (!element)
    return boost::shared_ptr<Metadata>();
  good = ExtractionIsGood(element->GetMetadataInfoset());
  return good ? element->GetMetadata() : boost::shared_ptr<Metadata>();
}

PixelsPtr FileSystemModel::GetCachedPreview(bool& good, bool& highQuality) {
  good = false;
  highQuality = false;
  const CacheElementRef element = ElementOr(CacheElementRef());
  if (!element)
    return PixelsPtr();
  auto preview = element->GetPreviewInfoset();
  if (!preview)
    return PixelsPtr();
  // Unlike GetCachedMetadata, this returns the pixels even when the status is not good, so the
  // caller has to look at good before relying on them.
  good = preview->GetStatus() == kStatusGood;
  highQuality = preview->HasHighQualityPreview() != 0;
  return preview->GetPixels();
}

// -1 stands for an unknown colour mode, the same value that the quick metadata stores below skip.
int32_t FileSystemModel::GetCachedColorMode() {
  const CacheElementRef element = ElementOr(CacheElementRef());
  if (!element || !element->GetQuickMetadataInfoset())
    return -1;
  return element->GetColorMode();
}

bool FileSystemModel::GetCachedMoviePath(CString& path) {
  const CacheElementRef element = ElementOr(CacheElementRef());
  // The path is overwritten in any case, so a false return leaves it empty and not with the
  // caller's old text.
  path = element ? element->GetCachedMoviePath() : CString();
  return !path.IsEmpty();
}

void FileSystemModel::GetLabelAndRating(CString& label, int32_t& rating) {
  LabelsAndRatingsFile::GetInstance().GetLabelAndRating(*this, label, rating);
}

// Metadata stores ---------------------------------------------------------------------------------

void FileSystemModel::StoreMetadata(const boost::shared_ptr<Metadata>& metadata,
                                    const CString& digest) {
  // Works in two steps: the model's own bookkeeping and a copy of the element reference are taken
  // under the mutex, then the element is written after the mutex is released.
  CacheElementRef element;
  CString cookie;
  bool animatedHint = false;
  {
    ModelMutexLocker hold(fMutex);
    fMetadataDigest = digest;
    cookie = MakeCookie(digest);
    // Cookie and state are recorded before the element is tested, so the job counts as done even
    // for a model that has no element to store into.
    Kind(kExtractionMetadataKind).cookie = cookie;
    Kind(kExtractionMetadataKind).state = kDone;
    element = fElement;
    if (!element)
      return;
    animatedHint = fAnimatedHint;
    // The hint is used up only by a real packet. A null store, as FillMissingResults makes, leaves
    // it set for a later packet.
    if (metadata)
      fAnimatedHint = false;
  }
  if (metadata) {
    bool contentChanged = false;
    // The hint is tested first, so the thumbnail array is walked only for files already suspected
    // of being animated.
    if (animatedHint && HasAnimatedThumbnail(*metadata)) {
      element->SetDynamicMediaType(kAnimatedGifMediaType);
      contentChanged = true;
    }
    const long thumbnails = Velmira::XMPThumbnailCount(metadata->GetXMP());
    // More than one thumbnail is taken as the page count: 3 thumbnails give 3 pages, while 0 or 1
    // leave the stored count alone.
    if (thumbnails > 1) {
      element->SetPageCount(static_cast<int32_t>(thumbnails));
      contentChanged = true;
    }
    // The media type and page count belong to the item content, so its status is renewed only if
    // one of them was written.
    if (contentChanged)
      element->SetItemContentStatus(InfosetStatus(MakeItemContentCookie(), kStatusGood, 2));
  }
  // The packet goes in before its status, so whoever sees the good status finds the packet in
  // place. A null packet is marked good too, which makes NeedsMetadata return false and stops the
  // file from being asked for again.
  element->SetMetadata(metadata);
  element->SetMetadataStatus(InfosetStatus(cookie, kStatusGood, 2));
}

void FileSystemModel::StoreQuickMetadata(const QuickMetadataValues& values) {
  CacheElementRef element;
  {
    ModelMutexLocker hold(fMutex);
    Kind(kQuickMetadataKind).cookie = values.cookie;
    // Values that are not final keep the kind running, because a later store is still expected to
    // complete it.
    Kind(kQuickMetadataKind).state = values.final ? kDone : kRunning;
    element = fElement;
  }
  if (!element)
    return;
  // Good values already in the cache win unless the caller forces the store. Only a differing size
  // gets through: with 4000 x 3000 cached and 2000 x 1500 arriving, the size is replaced, the
  // current rotation is passed back unchanged, and label, rating and the rest stay.
  if (!values.force && ExtractionIsGood(element->GetQuickMetadataInfoset())) {
    if (element->GetWidth() != values.width || element->GetHeight() != values.height)
      UpdateDimensions(values.width, values.height, element->GetRotation(), CString());
    return;
  }
  // A size of 0 means unknown and keeps the cached one. The fields from rotation to ingredients
  // have no such value and are overwritten, even by an empty label or a rating of 0.
  if (values.width > 0)
    element->SetWidth(values.width);
  if (values.height > 0)
    element->SetHeight(values.height);
  element->SetRotation(values.orientation);
  element->SetRating(values.rating);
  element->SetLabel(values.label);
  element->SetHasCrop(values.hasCrop);
  element->SetHasRawSettings(values.hasRawSettings);
  element->SetHasIngredients(values.hasIngredients);
  // Each extra has its own mark for unknown: empty text, -1 for the colour mode, 0 for a
  // resolution. Those leave the element's value as it is.
  if (values.hasExtra) {
    const QuickMetadataExtra& extra = values.extra;
    if (extra.bitDepth.NotEmpty())
      element->SetBitDepth(extra.bitDepth);
    if (extra.colorMode != -1)
      element->SetColorMode(extra.colorMode);
    if (extra.profileName.NotEmpty())
      element->SetColorProfile(extra.profileName);
    if (extra.xResolution != 0)
      element->SetXResolution(static_cast<uint32_t>(extra.xResolution));
    if (extra.yResolution != 0)
      element->SetYResolution(static_cast<uint32_t>(extra.yResolution));
  }
  if (values.hasDate && ValidDate(values.date)) {
    element->SetBestCreationDate(values.date);
  } else {
    // Starts zeroed, so a zero date is stored if there is no file information either.
    XMP_DateTime created{};
    if (ZFileInformation* info = GetFileInformation()) {
      unsigned long low = 0, high = 0;
      info->GetCreationTime(low, high);
      // Joins the two 32-bit halves. The high half must be widened before the shift: high 1 and
      // low 2 give 0x100000002.
      LongDateTimeToXMPDateTime(static_cast<LongDateTime>((uint64_t(high) << 32) | uint64_t(low)),
                                created);
    }
    element->SetBestCreationDate(created);
  }
  // Written after the values it vouches for. An in-progress status is not good, so the final store
  // that follows passes the early test above without needing force.
  element->SetQuickMetadataStatus(
      InfosetStatus(values.cookie, values.final ? kStatusGood : kStatusInProgress, 2));
  // Provisional values lead to a low-priority request for the full metadata, unless that is
  // already good.
  if (!values.final && !ExtractionIsGood(element->GetMetadataInfoset()))
    element->RequestInfoset(kExtractionMetadataKind, CString(), CString(), kPriorityLow, kLevelUnlimited, 0, false, 0);
}

// Builds a final set of values from the packet and leaves the writing to StoreQuickMetadata, so
// the rules on force and on unknown values apply here as well.
void FileSystemModel::StoreQuickMetadataFromMetadata(const boost::shared_ptr<Metadata>& metadata,
                                                     bool hasCrop, bool hasRawSettings,
                                                     const CString& digest, bool force) {
  QuickMetadataValues values;
  values.final = true;
  values.hasCrop = hasCrop;
  values.hasRawSettings = hasRawSettings;
  values.cookie = MakeCookie(digest);
  values.force = force;
  // Without a packet the values are still final, with the upright orientation 1, so the quick
  // metadata does not stay open.
  if (!metadata) {
    values.orientation = 1;
    StoreQuickMetadata(values);
    return;
  }
  Velmira::FBFileFormat* format = GetFileFormat();
  const bool raw = IsRawHandler(format);
  // The value helpers take a node as well as a packet; the null node leaves them the packet alone
  // to work from.
  const boost::shared_ptr<KelvraNode> noNode;
  values.orientation = GetOrientationFromMetadata(metadata);
  values.label = metadata->GetProperty(kXMP_NS_XMP, "Label");
  // strtol never fails outright: "3" gives 3, "-1" gives -1, and an empty or non-numeric rating
  // gives 0.
  values.rating = static_cast<int32_t>(
      std::strtol(metadata->GetProperty(kXMP_NS_XMP, "Rating").UTF8String().c_str(), nullptr, 10));
  values.hasIngredients = HasReferencedIngredients(*metadata);
  // For JPEG the packet's dimensions are not consulted, so width and height keep their initial
  // values.
  if (format != Velmira::FBJPEGFormat::Instance().get()) {
    int32_t width = 0, height = 0;
    if (GetPixelDimensions(noNode, metadata, width, height)) {
      values.width = width;
      values.height = height;
    }
  }
  values.hasExtra = true;
  // A file with a raw handler never takes its colour mode from the packet: it gets the fixed value
  // when its support type is kRawFile, and otherwise keeps the initial one.
  if (!raw)
    values.extra.colorMode = GetColorModeValue(noNode, metadata);
  else if (GetRawSupportType() == Velmira::kRawFile)
    values.extra.colorMode = 3;
  values.extra.profileName = GetColorProfileName(noNode, metadata);
  values.extra.bitDepth = GetBitDepthDisplayString(noNode, metadata);
  int32_t x = 0, y = 0;
  if (GetResolution(noNode, metadata, x, y)) {
    values.extra.xResolution = x;
    values.extra.yResolution = y;
  }
  values.hasDate = GetBestCreationDate(noNode, metadata, values.date);
  StoreQuickMetadata(values);
}

// Merges what was learned while a thumbnail was made. A field is written only if it is known and
// differs from the cached value, and the status is renewed only if something was written, so a
// repeated call with the same values leaves the old cookie in place.
void FileSystemModel::UpdateQuickMetadata(const Velmira::ThumbnailMetaInfo& info,
                                          const CString& digest) {
  const CacheElementRef element = ElementOr(CacheElementRef());
  if (!element)
    return;
  bool changed = false;
  if (info.imageWidth != 0 && info.imageWidth != element->GetWidth()) {
    element->SetWidth(info.imageWidth);
    changed = true;
  }
  if (info.imageHeight != 0 && info.imageHeight != element->GetHeight()) {
    element->SetHeight(info.imageHeight);
    changed = true;
  }
  if (info.orientation != 0 && info.orientation != element->GetRotation()) {
    element->SetRotation(info.orientation);
    changed = true;
  }
  if (info.bitsPerChannel != 0) {
    // The cache keeps the bit depth as text, so 8 has to become "8" before the two can be
    // compared.
    const CString depth(std::to_string(info.bitsPerChannel).c_str());
    if (depth.UTF8String() != element->GetBitDepth().UTF8String()) {
      element->SetBitDepth(depth);
      changed = true;
    }
  }
  if (info.profileName.NotEmpty() &&
      info.profileName.UTF8String() != element->GetColorProfile().UTF8String()) {
    element->SetColorProfile(info.profileName);
    changed = true;
  }
  if (info.colorMode != -1 && info.colorMode != element->GetColorMode()) {
    element->SetColorMode(info.colorMode);
    changed = true;
  }
  // There is a single resolution for both axes; it is compared with the horizontal one and then
  // written to both.
  if (info.resolution != 0 && static_cast<uint32_t>(info.resolution) != element->GetXResolution()) {
    element->SetXResolution(static_cast<uint32_t>(info.resolution));
    element->SetYResolution(static_cast<uint32_t>(info.resolution));
    changed = true;
  }
  if (changed)
    element->SetQuickMetadataStatus(InfosetStatus(MakeCookie(digest), kStatusGood, 2));
}

// Sizes of 0 or less and a rotation of 0 mean "keep". The quick metadata is marked good in any
// case, even if no value was written.
void FileSystemModel::UpdateDimensions(int32_t width, int32_t height, int32_t rotation,
                                       const CString& digest) {
  const CacheElementRef element = ElementOr(CacheElementRef());
  if (!element)
    return;
  if (width > 0)
    element->SetWidth(width);
  if (height > 0)
    element->SetHeight(height);
  if (rotation != 0)
    element->SetRotation(rotation);
  element->SetQuickMetadataStatus(InfosetStatus(MakeCookie(digest), kStatusGood, 2));
}

// Closes whatever a run left open by storing empty results. The metadata stores mark even those as
// good, so a file that yields nothing is not extracted over and over. Results that are already
// good are left alone.
void FileSystemModel::FillMissingResults() {
  const CacheElementRef element = ElementOr(CacheElementRef());
  if (!element)
    return;
  if (!ExtractionIsGood(element->GetThumbnailInfoset()))
    StoreThumbnail(true, PixelsPtr(), CString());
  if (!ExtractionIsGood(element->GetQuickMetadataInfoset())) {
    QuickMetadataValues values;
    // With no packet to read, label and rating come from the labels and ratings file, so a user's
    // marks still show on such a file.
    GetLabelAndRating(values.label, values.rating);
    values.cookie = MakeCookie(CString());
    StoreQuickMetadata(values);
  }
  if (!ExtractionIsGood(element->GetMetadataInfoset()))
    StoreMetadata(boost::shared_ptr<Metadata>(), CString());
}

// The format argument is not used; the answer comes from the model's own state. Nothing happens
// until the item content is good, since there are no settled capabilities to correct before that.
void FileSystemModel::RefreshWriteCapabilities(Velmira::FBFileFormat*) {
  const CacheElementRef element = ElementOr(CacheElementRef());
  if (!element)
    return;
  auto content = element->GetItemContentInfoset();
  if (!ExtractionIsGood(content))
    return;
  const bool writable = CanWriteXmp() && !IsOverSizeLimit();
  // Stops here when the recorded capability already agrees, which avoids a needless status update.
  if ((content->CanSetXmp() != 0) == writable)
    return;
  // Gaining write access adds both the get and the set bit, but losing it removes the set bit
  // alone: a file that can no longer be written can still have its XMP read.
  if (writable)
    element->AddContentCapabilities(kExtractionCanGetXmp | kExtractionCanSetXmp);
  else
    element->RemoveContentCapabilities(kExtractionCanSetXmp);
  // Reuses the cookie the content already has, because only the capabilities changed and not the
  // content it stands for.
  element->SetItemContentStatus(InfosetStatus(CookieOf(element, content), kStatusGood, 2));
}

} // namespace KelvraCore
