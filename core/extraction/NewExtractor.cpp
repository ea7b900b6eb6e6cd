//===- core/extraction/NewExtractor.cpp - The extraction job of a node ----===//

#include "core/extraction/NewExtractor.h"

#include <cassert>
#include <chrono>
#include <mutex>
#include <thread>

#include <boost/make_shared.hpp>

#include "core/extensions/CorePreferences.h"
#include "core/extensions/ExtensionModel.h"
#include "core/metadata/CameraValues.h"
#include "core/metadata/CreationDate.h"
#include "core/metadata/DocumentStructures.h"
#include "core/metadata/Metadata.h"
#include "core/metadata/ValueWords.h"
#include "core/cache/FileSystemCalls.h"
#include "core/cache/KelvraNode.h"
#include "core/services/CoreSettings.h"
#include "core/services/KelvraController.h"
#include "core/services/RenditionHelpers.h"
#include "formats/handlers/FBJPEGFormat.h"
#include "formats/handlers/GloamFormat.h"
#include "formats/handlers/QuickTimeMedia.h"
#include "formats/handlers/XMPExtraction.h"
#include "formats/handlers/threed/FB3DFormat.h"
#include "formats/pixels/Resize.h"
#include "framework/support/CException.h"
#include "platform/xmp/TXMPIterator.h"

namespace KelvraCore {

namespace {

// Job kinds of the controller's pending-job report, by task index.
constexpr int32_t kTaskKinds[kExtractionTaskCount] = {3, 4, -1, 5, 6};

// Guards gHooks alone. Readers take a copy through Hooks(), so no caller holds this lock while it
// runs a hook or waits.
std::mutex gHooksLock;
ExtractionHooks gHooks;

ExtractionHooks Hooks() {
  std::lock_guard<std::mutex> lock(gHooksLock);
  return gHooks;
}

// Both a null pointer and the shared null handler count as "no handler", so callers can test once
// before they call anything on the pointer.
bool IsNullFormat(Velmira::FBFileFormat* format) {
  return !format || format == Velmira::FBNullFileFormat::Instance().get();
}
// Each handler kind has one shared instance, so the tests for raw, JPEG and 3D compare addresses.
// A null pointer is none of these kinds.
bool IsRawFormat(Velmira::FBFileFormat* format) {
  return format && format == Velmira::GloamFormat::Instance();
}
bool IsJPEGFormat(Velmira::FBFileFormat* format) {
  return format && format == Velmira::FBJPEGFormat::Instance().get();
}
bool Is3DFormat(Velmira::FBFileFormat* format) {
  return format && format == Velmira::FB3DFormat::Instance().get();
}

boost::shared_ptr<Metadata> MetadataOf(const Velmira::ThumbnailMetaInfo& info) {
  auto metadata = boost::make_shared<Metadata>();
  metadata->AssignPacket(info.xmp);
  return metadata;
}

// Fits the image into a square of the given size and never enlarges it. The same pointer comes
// back for a null image, one with no area, one that already fits, or when the scaling yields
// nothing, so a non-null input gives a non-null result.
Velmira::PixelsPtr Resized(const Velmira::PixelsPtr& image, long size,
                           Velmira::ScaleQuality quality) {
  if (!image)
    return image;
  const long width = image->width, height = image->height;
  if (width <= 0 || height <= 0 || (width <= size && height <= size))
    return image;
  // The longer side becomes size and the other follows in proportion, rounded by adding half the
  // divisor. With size 1024, 4000 x 3000 gives (3000 * 1024 + 2000) / 4000 = 768. A strip of 5000
  // x 1 would come to 0, which the lower bound raises to 1.
  long w = size, h = size;
  if (width >= height)
    h = std::max<long>(1, (height * size + width / 2) / width);
  else
    w = std::max<long>(1, (width * size + height / 2) / height);
  Velmira::PixelsPtr resized = Velmira::ResizeWithQuality(image, w, h, quality, false);
  return resized ? resized : image;
}

/// A packet that holds at least one property. Some handlers answer a
/// successful read of a file that carries no XMP.
bool HasProperties(const TXMPMeta<std::string>& packet) {
  // One step of the iterator is enough: it succeeds on the first property and fails at once on an
  // empty packet.
  TXMPIterator<std::string> properties(packet, 0);
  return properties.Next();
}

/// Takes the model's mutex, which comes before the manager's and the
/// queues' (checked in debug builds).
class ModelLock {
public:
  // The comma operator runs the order check before the locker is built, so in a debug build a
  // wrong lock order stops at the assertion instead of in a deadlock.
  explicit ModelLock(ExtractionModel& model) : fLock((CheckOrder(), model.GetExtractionMutex())) {}

private:
  static void CheckOrder() {
    assert(!HoldsExtractionManagerLock() && "model mutex taken under the extraction manager's");
  }
  Tarvo::CMutexLocker fLock;
};

long PreviewSize() { return static_cast<long>(GetPreviewSize()); }

} // namespace

// Replaces the whole set at once. A run already past its call of Hooks() goes on with the copy it
// took.
void SetExtractionHooks(const ExtractionHooks& hooks) {
  std::lock_guard<std::mutex> lock(gHooksLock);
  gHooks = hooks;
}

void ResetExtractionHooks() { SetExtractionHooks(ExtractionHooks()); }

// The job ---------------------------------------------------------------------------------------

NewExtractor::NewExtractor(const ExtractionModelPtr& model, NewExtractionManager* manager)
    : ExtractionTaskJob(nullptr), fModel(model), fManager(manager) {
  // File reads of the job go through this stored spec, so for a link they reach the file it leads
  // to.
  if (fModel)
    fSpec = fModel->GetContentSpec();
  // A manager passed in wins over the controller's. With neither, fManager stays null: requests
  // are still recorded in the bits, but nothing is queued.
  if (!fManager) {
    if (KelvraController* controller = GetKelvraController())
      fManager = controller->GetNewExtractionManager();
  }
}

NewExtractor::~NewExtractor() = default;

NewExtractionManager* NewExtractor::Manager() const { return fManager; }

// Records the request in the job's bits and then queues it. An index out of range is ignored and
// still answers true. The model's mutex is held throughout, so two requests cannot mix their page,
// bits and priority.
bool NewExtractor::RequestTask(int32_t taskIndex, int32_t priority, int32_t page) {
  if (taskIndex < 0 || taskIndex >= kExtractionTaskCount)
    return true;
  ModelLock lock(*fModel);
  if (kTaskKinds[taskIndex] >= 0)
    SetKind(kTaskKinds[taskIndex]);
  // The page is set before the task is queued, because the run reads it from here. There is one
  // page per task, so a later request for another page replaces the earlier one.
  if (taskIndex == kPreviewTaskIndex)
    fPreviewPage.store(page);
  else if (taskIndex == kFullsizeTaskIndex)
    fFullsizePage.store(page);
  // Clearing the done bit makes a repeated request count as open again. fetch_or returns the bits
  // as they were, which tells a first request from one that is still waiting.
  const uint32_t bit = 1u << taskIndex;
  fDone.fetch_and(~bit);
  const bool wasRequested = (fRequested.fetch_or(bit) & bit) != 0;
  const int32_t old = GetTaskPriority(taskIndex);
  SetTaskPriority(taskIndex, priority);
  NewExtractionManager* manager = Manager();
  if (!manager)
    return true;
  // A raised priority, or any request at 2 or more, is queued with true; other changes use false,
  // as Run does for its requeue at the back. From 0 to 1 gives true and from 1 to 0 gives false. A
  // repeat at 1 of a task still waiting at 1 adds nothing, while a repeat at 2 queues again.
  if (priority > old || priority >= 2)
    manager->EnqueueTask(taskIndex, ExtractionTaskJobRef(this), true);
  else if (priority != old || !wasRequested)
    // A task not requested before has no entry yet (a run leaves its
    // priority at 0): queue it even when the priority is unchanged.
    manager->EnqueueTask(taskIndex, ExtractionTaskJobRef(this), false);
  return true;
}

// Draft and high quality exclude each other and the newest request wins; other option bits stay
// set. The inner block gives the mutex back before RequestTask takes it, and the options are in
// place before the task can start.
void NewExtractor::RequestThumbnail(uint32_t option, int32_t priority) {
  {
    ModelLock lock(*fModel);
    uint32_t options = fThumbnailOptions.load();
    if (option == kDraftThumbnail)
      options &= ~uint32_t(kHighQualityThumbnail);
    else if (option == kHighQualityThumbnail)
      options &= ~uint32_t(kDraftThumbnail);
    fThumbnailOptions.store(options | option);
  }
  RequestTask(kThumbnailTaskIndex, priority, 0);
}

void NewExtractor::RequestPreview(uint32_t option, int32_t priority, int32_t page) {
  {
    ModelLock lock(*fModel);
    if (page != 0) {
      // Pages other than the first have no quick preview, so the rendered option replaces whatever
      // was set. For page 0 the quick and rendered options exclude each other, as the two
      // thumbnail qualities do.
      fPreviewOptions.store(kRenderedPreview);
    } else {
      uint32_t options = fPreviewOptions.load();
      if (option == kQuickPreview)
        options &= ~uint32_t(kRenderedPreview);
      else if (option == kRenderedPreview)
        options &= ~uint32_t(kQuickPreview);
      fPreviewOptions.store(options | option);
    }
  }
  RequestTask(kPreviewTaskIndex, priority, page);
}

// A cancelled job reports 0 whatever priorities its tasks still carry.
int32_t NewExtractor::GetPriority() const {
  return IsCancelled() ? 0 : ExtractionTaskJob::GetPriority();
}

void NewExtractor::Cancel() { CancelTasks(kAllExtractionTaskBits); }

// Withdraws waiting tasks; a task already running is not interrupted here. Only the full mask
// marks the whole job as cancelled, a smaller one leaves the job usable for its other tasks.
void NewExtractor::CancelTasks(uint32_t taskBits) {
  if (taskBits == kAllExtractionTaskBits && !fCancelled.exchange(true)) {
    if (GetRequestedTasks() == 0)
      return;
  }
  for (int32_t index = 0; index < kExtractionTaskCount; ++index) {
    const uint32_t bit = 1u << index;
    if (!(taskBits & bit))
      continue;
    // fetch_and returns the earlier bits, so of two concurrent callers only the one that really
    // cleared the request goes on to remove the queue entry.
    if (!(fRequested.fetch_and(~bit) & bit))
      continue;
    if (NewExtractionManager* manager = Manager())
      manager->RemoveTask(index, this);
  }
}

// Exceptions pass through to Run, which does all the bookkeeping of the bits. The format task
// drops its result: the call is made so that the model finds and caches the handler.
void NewExtractor::RunTask(uint32_t bit) {
  switch (bit) {
  case kThumbnailTaskBit: ExtractThumbnail(); break;
  case kMetadataTaskBit: ExtractMetadataForNode(nullptr); break;
  case kFormatTaskBit: fModel->GetFileFormat(); break;
  case kPreviewTaskBit: ExtractPreview(); break;
  case kFullsizeTaskBit: ExtractFullsize(); break;
  default: break;
  }
}

// Runs the one task the job was picked for and moves its bit from requested through running to
// done. An abort puts the task back in the queue and any other exception drops it; both are passed
// on to the caller.
void NewExtractor::Run() {
  if (fSpec.IsVolume() || IsCancelled() || !fModel)
    return;
  const uint32_t bit = GetCurrentTask();
  const int32_t index = ExtractionTaskIndexOfBit(bit);
  if (index < 0)
    return;
  // The running bit is set before the requested bit is cleared, so the task shows in at least one
  // of them throughout. Clearing the request and the priority now lets a request that arrives
  // during the run be queued as a new one.
  fRunning.fetch_or(bit);
  fRequested.fetch_and(~bit);
  SetTaskPriority(index, 0);
  try {
    RunTask(bit);
  } catch (const Tarvo::CAbort& abort) {
    // Not done: queued again at the back (its priority is 0 unless a newer
    // request raised it).
    SetCurrentTask(0);
    fRequested.fetch_or(bit);
    fRunning.fetch_and(~bit);
    if (NewExtractionManager* manager = Manager())
      manager->EnqueueTask(index, ExtractionTaskJobRef(this), false);
    throw Tarvo::CAbort(abort);
  } catch (...) {
    // Neither done nor queued; the job must not look busy for ever.
    fRunning.fetch_and(~bit);
    SetCurrentTask(0);
    throw;
  }
  fRunning.fetch_and(~bit);
  fDone.fetch_or(bit);
  SetCurrentTask(0);
  // Tasks still requested keep the job attached to its model. Otherwise this is the last step,
  // after all bits are settled.
  if (GetRequestedTasks() == 0)
    fModel->ReleaseExtractionJob(this);
}

// Metadata ----------------------------------------------------------------------------------------

void NewExtractor::QuickTimeGate(Velmira::FBFileFormat* format) {
  // Only the handler for unknown formats depends on the media library. When the library is neither
  // available nor tried yet, the gate asks the application to start it, waits for a limited time
  // and then aborts the task.
  if (format != Velmira::FBUnknownFileFormat::Instance().get())
    return;
  const ExtractionHooks hooks = Hooks();
  auto available =
      hooks.isQuickTimeAvailable ? hooks.isQuickTimeAvailable : &Velmira::IsQuickTimeAvailable;
  auto attempted = hooks.wasQuickTimeStartAttempted ? hooks.wasQuickTimeStartAttempted
                                                    : &Velmira::HasQuickTimeInitBeenAttempted;
  // The second test keeps an aborted task from coming round for ever: once a start was attempted,
  // the requeued run passes even if the library never became available.
  if (available() || attempted())
    return;
  AppMessageCallback* callback = GetAppMessageCallback();
  if (!callback || !*callback)
    return;
  (*callback)(kAppMessageStartMediaLibrary, boost::shared_ptr<MessageData>());
  const auto end =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(hooks.quickTimeWaitMs);
  while (std::chrono::steady_clock::now() < end && !available())
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // Thrown whether the library came up or the time ran out. Run catches it and queues the task
  // again, so the file is read from the beginning on the next run.
  throw Tarvo::CAbort(true, false);
}

// On return metadata is never null, only empty when nothing was read. The result may say kXMPNone
// although metadata holds a packet: callers then store that packet but take label and rating from
// the labels-and-ratings file.
int32_t NewExtractor::ReadXMP(Velmira::FBFileFormat* format,
                              boost::shared_ptr<Metadata>& metadata) {
  TXMPMeta<std::string> packet;
  bool ownProperties = false;
  const int32_t result =
      Velmira::ExtractXMPFromFile(format, fSpec, packet, true, &ownProperties);
  if (result == Velmira::kXMPAborted)
    throw Tarvo::CAbort(true, false);
  metadata = boost::make_shared<Metadata>();
  if (result == Velmira::kXMPReadOnly || result == Velmira::kXMPWritable)
    metadata->AssignPacket(packet);
  if (result == Velmira::kXMPWritable)
    fModel->RefreshWriteCapabilities(format);
  // A file without XMP keeps the label and rating of the labels-and-
  // ratings file, even when the reading answered with an empty packet or
  // one that holds only the camera values of the file's EXIF.
  if (result != Velmira::kXMPNone && !ownProperties)
    return Velmira::kXMPNone;
  return result;
}

// Fields not set here keep their defaults, such as 0 for width and height. The cookie is made with
// an empty suffix because no digest belongs to these values.
void NewExtractor::StoreQuickMetadataFromLabels() {
  QuickMetadataValues values;
  fModel->GetLabelAndRating(values.label, values.rating);
  values.cookie = fModel->MakeCookie(Tarvo::CString());
  fModel->StoreQuickMetadata(values);
}

// Combines two sources: dimensions and the like come from the packet, label and rating from the
// labels-and-ratings file. Without any property in the packet, the label and rating go alone.
void NewExtractor::StoreQuickMetadataWithoutXMP(const boost::shared_ptr<Metadata>& metadata,
                                                const Tarvo::CString& digest, bool force) {
  if (!metadata || !HasProperties(metadata->GetXMP())) {
    StoreQuickMetadataFromLabels();
    return;
  }
  Tarvo::CString label;
  int32_t rating = 0;
  fModel->GetLabelAndRating(label, rating);
  // Changes are made on a clone, so the packet of the metadata that the caller stored, or is about
  // to store, stays as it was read.
  TXMPMeta<std::string> packet = metadata->GetXMP().Clone();
  // Both properties are deleted first, so a missing label or a rating of 0 leaves no value behind.
  // With an empty label and rating 3 the packet ends up with Rating "3" and no Label.
  packet.DeleteProperty(kXMP_NS_XMP, "Label");
  packet.DeleteProperty(kXMP_NS_XMP, "Rating");
  if (label.NotEmpty())
    packet.SetProperty(kXMP_NS_XMP, "Label", label.UTF8String());
  if (rating != 0)
    packet.SetProperty(kXMP_NS_XMP, "Rating", std::to_string(rating));
  auto values = boost::make_shared<Metadata>();
  values->AssignPacket(packet);
  fModel->StoreQuickMetadataFromMetadata(values, false, false, digest, force);
}

namespace {

/// Metadata and quick metadata of a raw-file reading. extra: pass the extra
/// record; fixedColorMode: colour mode 3, else the metadata's.
void StoreRawRecord(ExtractionModel& model, Velmira::ThumbnailMetaInfo& info, bool extra,
                    bool fixedColorMode) {
  boost::shared_ptr<Metadata> metadata = MetadataOf(info);
  model.StoreMetadata(metadata, info.rawDigestB);
  QuickMetadataValues values;
  if (extra) {
    values.hasExtra = true;
    // These helpers get an empty node, so the values come from the metadata just read and not from
    // a node's cached state.
    values.extra.bitDepth = GetBitDepthDisplayString(boost::shared_ptr<KelvraNode>(), metadata);
    values.extra.profileName = GetColorProfileName(boost::shared_ptr<KelvraNode>(), metadata);
    int32_t x = 0, y = 0;
    if (GetResolution(boost::shared_ptr<KelvraNode>(), metadata, x, y)) {
      values.extra.xResolution = x;
      values.extra.yResolution = y;
    }
    values.extra.colorMode =
        fixedColorMode ? 3 : GetColorModeValue(boost::shared_ptr<KelvraNode>(), metadata);
  }
  values.hasDate = GetBestCreationDate(boost::shared_ptr<KelvraNode>(), metadata, values.date);
  values.hasIngredients = HasReferencedIngredients(*metadata);
  values.width = info.imageWidth;
  values.height = info.imageHeight;
  values.orientation = info.orientation;
  // For a raw reading the record carries the rating in rawValue, the label in rawText, the crop
  // flag in rawFlagB and the raw-settings flag in rawFlagA. The compiler would not notice if the
  // two flags were swapped.
  values.rating = info.rawValue;
  values.label = info.rawText;
  values.hasCrop = info.rawFlagB;
  values.hasRawSettings = info.rawFlagA;
  // Uses the digest the metadata was stored with, so both infosets are stamped for the same
  // reading. Images of raw files are stored with rawDigestA instead.
  values.cookie = model.MakeCookie(info.rawDigestB);
  model.StoreQuickMetadata(values);
}

/// The native handler's image information into the quick metadata.
void UpdateFromExtraImageInfo(ExtractionModel& model, Velmira::FBFileFormat* handler,
                              ZFileSpec spec, const Tarvo::CString& digest) {
  unsigned long width = 0, height = 0;
  Tarvo::CString profile;
  Velmira::ColorSpace mode = Velmira::kColorSpaceNone;
  long bits = 0, resolution = 0;
  if (!GetExtraImageInfo(handler, spec, width, height, profile, mode, bits, resolution))
    return;
  // Only the image fields are filled in; the model compares them with its cache and writes those
  // that differ.
  Velmira::ThumbnailMetaInfo info;
  info.imageWidth = static_cast<int32_t>(width);
  info.imageHeight = static_cast<int32_t>(height);
  info.profileName = profile;
  info.colorMode = mode;
  info.bitsPerChannel = static_cast<int32_t>(bits);
  info.resolution = static_cast<int32_t>(resolution);
  model.UpdateQuickMetadata(info, digest);
}

} // namespace

// Used for records that came along with a rendered image: the extra part is always passed, and the
// colour mode is worked out from the metadata.
void NewExtractor::StoreRawMetaInfo(Velmira::ThumbnailMetaInfo& info) {
  StoreRawRecord(*fModel, info, true, false);
}

// Called with null by the metadata task and with the known handler by ExtractPreview. It takes one
// of three ways: empty results without a handler, one combined reading for a raw file, and an XMP
// read for the rest.
void NewExtractor::ExtractMetadataForNode(Velmira::FBFileFormat* format) {
  if (!format)
    format = fModel->GetFileFormat();
  if (IsNullFormat(format)) {
    fThumbnailOptions.store(0);
    fModel->FillMissingResults();
    return;
  }
  if (IsRawFormat(format)) {
    Velmira::ThumbnailMetaInfo info;
    Velmira::ExtractXMPFromRawFile(fSpec, info);
    const bool trueRaw = fModel->GetRawSupportType() == Velmira::kRawFile;
    StoreRawRecord(*fModel, info, trueRaw, true);
    fModel->EnableSidecarXmp();
    // Files of the raw converter that are not true raws were stored without the extra part, so
    // their colour mode may still be unknown. The native JPEG or TIFF handler, if there is one,
    // then supplies it.
    if (fModel->GetCachedColorMode() == -1) {
      if (Velmira::FBFileFormat* native = fModel->GetNativeFormat())
        UpdateFromExtraImageInfo(*fModel, native, fSpec, info.rawDigestB);
    }
    return;
  }
  // Must come before the read and the stores, since it may abort and have the whole task run
  // again.
  QuickTimeGate(format);
  boost::shared_ptr<Metadata> metadata;
  const int32_t result = ReadXMP(format, metadata);
  fModel->StoreMetadata(metadata, Tarvo::CString());
  fModel->EnableSidecarXmp();
  // Force is clear on both paths, so quick metadata that is already good receives changed
  // dimensions only.
  if (result == Velmira::kXMPNone)
    StoreQuickMetadataWithoutXMP(metadata, Tarvo::CString(), false);
  else
    fModel->StoreQuickMetadataFromMetadata(metadata, false, false, Tarvo::CString(), false);
}

// Uses what a render learned about the file on the side, which saves a separate metadata read.
// Metadata is stored only when the record carries it and the cached infoset is not good yet; for
// files other than raws the image information goes to the model in any case.
void NewExtractor::ApplyRenderedMetaInfo(Velmira::FBFileFormat* format,
                                         Velmira::ThumbnailMetaInfo& info) {
  bool good = false;
  if (!IsRawFormat(format)) {
    fModel->UpdateQuickMetadata(info, Tarvo::CString());
    // Called for the good flag only; the returned metadata is not used.
    fModel->GetCachedMetadata(good);
    if (info.metadataState == 2 && !good) {
      fModel->RefreshWriteCapabilities(format);
      boost::shared_ptr<Metadata> metadata = MetadataOf(info);
      fModel->StoreMetadata(metadata, Tarvo::CString());
      fModel->StoreQuickMetadataFromMetadata(metadata, false, false, Tarvo::CString(), true);
    }
    return;
  }
  fModel->GetCachedMetadata(good);
  if (info.metadataState == 2 && !good)
    StoreRawMetaInfo(info);
}

// Thumbnail -----------------------------------------------------------------------------------

Velmira::PixelsPtr NewExtractor::RenderPageImage(long size, int32_t page) {
  Velmira::FBFileFormat* handler = fModel->GetFileFormat();
  if (IsNullFormat(handler))
    return Velmira::PixelsPtr();
  // Pages count from 0 in the job and from 1 in the handlers, so page 0 is asked for as 1.
  const long pageNumber = page + 1;
  if (handler->CanHandleMultiplePages())
    return handler->RenderPage(fSpec, pageNumber, size);
  bool good = false;
  // A handler without page support can only offer the page thumbnails inside the XMP. Cached
  // metadata is used even when it is not good, and the file is read only when there is none. These
  // thumbnails come back in their own size, whatever size was asked for.
  if (boost::shared_ptr<Metadata> cached = fModel->GetCachedMetadata(good))
    return Velmira::GrabXMPThumbnailForPage(cached->GetXMP(), pageNumber);
  TXMPMeta<std::string> packet;
  const int32_t result = Velmira::ExtractXMPFromFile(handler, fSpec, packet, true);
  if (result == Velmira::kXMPAborted)
    throw Tarvo::CAbort(true, false);
  if (result == Velmira::kXMPReadOnly || result == Velmira::kXMPWritable)
    return Velmira::GrabXMPThumbnailForPage(packet, pageNumber);
  return Velmira::PixelsPtr();
}

void NewExtractor::ExtractThumbnail() {
  if (IsCancelled())
    return;
  Velmira::FBFileFormat* handler = fModel->GetFileFormat();
  if (Is3DFormat(handler)) {
    // Drawn by the render server; the images come back to On3DRenderDone.
    Tarvo::CString moviePath;
    // Without a movie path nothing is queued for the render server.
    if (fModel->GetCachedMoviePath(moviePath))
      static_cast<Velmira::FB3DFormat*>(handler)->Queue3DFile(fSpec, moviePath, PreviewSize(),
                                                              &NewExtractor::On3DRenderDone, true);
    return;
  }
  if (IsNullFormat(handler)) {
    fThumbnailOptions.store(0);
    fModel->FillMissingResults();
    return;
  }
  // Read once, so the whole run works on the same options. What is added meanwhile stays for the
  // next run, see the end of the method.
  const uint32_t options = fThumbnailOptions.load();
  const bool quality = (options & (kDraftThumbnail | kHighQualityThumbnail)) != 0;
  const bool askedHighQuality = quality && (options & kHighQualityThumbnail) != 0;
  const bool needThumbnail = quality && fModel->NeedsThumbnail(askedHighQuality);
  const bool needMetadata = fModel->NeedsMetadata();
  const bool raw = IsRawFormat(handler);
  // A JPEG's draft decoded from its image data takes a read of the whole
  // file, and the high-quality thumbnail asked next (high-quality
  // thumbnails on) another: that thumbnail, and the preview with it, is
  // made in the draft's place, so one read serves all three.
  const bool highQuality =
      askedHighQuality || (needThumbnail && !raw && IsJPEGFormat(handler) && GetHighQualityThumbnails() &&
                           Velmira::FBJPEGFormat::DraftIsDecoded(fSpec));

  Velmira::ThumbnailMetaInfo info;
  Tarvo::CString imageDigest, metadataDigest;
  if (raw) {
    // Rendering a raw also fills the record, so metadata is read on its own only when no thumbnail
    // will be made. When metadata is not needed, the render is told to leave it out.
    if (!needMetadata) {
      info.wantMetadata = false;
    } else if (!needThumbnail) {
      Velmira::ExtractXMPFromRawFile(fSpec, info);
      metadataDigest = info.rawDigestB;
    }
  }

  Velmira::PixelsPtr thumbnail, preview;
  bool storePreview = false, previewHighQuality = false, imageInfo = false;
  if (needThumbnail) {
    if (highQuality) {
      bool good = false, cachedHigh = false;
      Velmira::PixelsPtr cached = fModel->GetCachedPreview(good, cachedHigh);
      Velmira::PixelsPtr image;
      // A good high-quality preview in the cache spares the render. The record then stays
      // unfilled, so a raw's image digest has to be fetched separately.
      if (good && cachedHigh && cached) {
        image = cached;
        if (raw)
          Velmira::GloamFormat::GetPreviewDigest(fSpec, imageDigest);
      } else {
        image = MakeProofPixels(handler, fSpec, static_cast<unsigned long>(PreviewSize()), info);
        imageDigest = info.rawDigestA;
        metadataDigest = info.rawDigestB;
        if (image) {
          preview = image;
          storePreview = true;
          previewHighQuality = true;
        }
      }
      if (image) {
        thumbnail = Resized(image, kThumbnailSize, Velmira::kBicubic);
        imageInfo = info.imageWidth > 0 && info.imageHeight > 0;
      }
    } else {
      Velmira::PixelsPtr draft = MakeDraftPixels(handler, fSpec, info);
      imageInfo = info.imageWidth > 0;
      // A draft with a side above 1023 is large enough to serve as a preview too, stored as not of
      // high quality: 1600 x 1200 is kept, 1023 x 768 is not.
      if (draft && (draft->width > 1023 || draft->height > 1023)) {
        preview = draft;
        storePreview = true;
      }
      thumbnail = Resized(draft, kThumbnailSize, Velmira::kBilinear);
      imageDigest = info.rawDigestA;
      metadataDigest = info.rawDigestB;
    }
  }

  if (raw) {
    if (needThumbnail)
      fModel->StoreThumbnail(highQuality, thumbnail, imageDigest);
    if (storePreview)
      fModel->StorePreview(previewHighQuality, preview, imageDigest, 0, false);
    if (info.metadataState == 2)
      StoreRawMetaInfo(info);
  } else {
    boost::shared_ptr<Metadata> metadata;
    bool found = false;
    if (needMetadata) {
      // The render may have delivered the XMP already, in which case the file is not read again.
      // Otherwise the gate and the read can abort; both come before the first store, so a requeued
      // run finds no thumbnail or metadata half stored.
      if (info.metadataState == 2) {
        metadata = MetadataOf(info);
        found = true;
        fModel->RefreshWriteCapabilities(handler);
      } else {
        QuickTimeGate(handler);
        const int32_t result = ReadXMP(handler, metadata);
        found = result == Velmira::kXMPReadOnly || result == Velmira::kXMPWritable;
      }
    }
    // When no high-quality image could be rendered, the thumbnail inside the XMP is tried, then
    // the image of the first page. The metadata just read is used if there is any, else the cached
    // one.
    if (needThumbnail && highQuality && !IsJPEGFormat(handler) && !thumbnail) {
      boost::shared_ptr<Metadata> source = metadata;
      bool good = false;
      if (!needMetadata)
        source = fModel->GetCachedMetadata(good);
      if (source) {
        Velmira::PixelsPtr image = Velmira::GrabXMPThumbnail(source->GetXMP());
        if (!image)
          image = RenderPageImage(-1, 0);
        if (image) {
          thumbnail = Resized(image, kThumbnailSize, Velmira::kBilinear);
          if (storePreview)
            preview = Resized(image, PreviewSize(), Velmira::kBicubic);
        }
      }
    }
    if (needThumbnail) {
      fModel->StoreThumbnail(highQuality, thumbnail, imageDigest);
      if (storePreview)
        fModel->StorePreview(previewHighQuality, preview, imageDigest, 0, false);
    }
    if (needMetadata) {
      fModel->StoreMetadata(metadata, metadataDigest);
      // Force is set on both paths, unlike in ExtractMetadataForNode, so quick metadata that is
      // already good is written again.
      if (found)
        fModel->StoreQuickMetadataFromMetadata(metadata, false, false, metadataDigest, true);
      else
        StoreQuickMetadataWithoutXMP(metadata, metadataDigest, true);
    }
    if (imageInfo)
      fModel->UpdateQuickMetadata(info, metadataDigest);
    if (needMetadata && fModel->GetRawSupportType() != Velmira::kRawFile &&
        handler->CanGenerateDraftThumbnail() && fModel->GetCachedColorMode() == -1 &&
        IsJPEGFormat(handler))
      UpdateFromExtraImageInfo(*fModel, handler, fSpec, metadataDigest);
  }

  // RequestThumbnail changes the options under the same mutex. Without the lock, an option added
  // between this load and the store would be lost.
  ModelLock lock(*fModel);
  uint32_t left = fThumbnailOptions.load();
  // Clears only what this run served. A plain draft removes the draft bit, so a high-quality
  // request that came in meanwhile survives; a draft made in high quality removes both bits.
  if (quality)
    left &= ~uint32_t(askedHighQuality ? kHighQualityThumbnail
                      : highQuality    ? kHighQualityThumbnail | kDraftThumbnail
                                       : kDraftThumbnail);
  fThumbnailOptions.store(left & ~uint32_t(kThumbnailMetadata));
}

// The render server knows only the file, so the node and its model are looked up again from the
// path. Each step that fails ends the callback without a store, and an exception from the path
// lookup goes no further.
void NewExtractor::On3DRenderDone(const ZFileSpec& file, const ZFileSpec&, boost::shared_ptr<Velmira::Pixels> pixels,
                                  bool) {
  if (!pixels)
    return;
  Tarvo::CString path;
  try {
    file.GetFullPath(path, true, true, false);
  } catch (...) {
    return;
  }
  if (path.IsEmpty())
    return;
  KelvraNodeRef node = KelvraNode::MakeNode(path, Tarvo::CString());
  if (!node)
    return;
  const ExtensionModelRef model = node->GetModel();
  if (!model || FileSystemItemPath(*model).IsEmpty())
    return;
  auto* extraction = dynamic_cast<ExtractionModel*>(model.get());
  if (!extraction)
    return;
  extraction->StorePreview(true, pixels, Tarvo::CString(), 0, true);
  extraction->StoreThumbnail(true, Resized(pixels, kThumbnailSize, Velmira::kBilinear), Tarvo::CString());
}

// Preview and full size -----------------------------------------------------------------------

void NewExtractor::SettleFormatTask() {
  if (!(GetRequestedTasks() & kFormatTaskBit) || (GetDoneTasks() & kFormatTaskBit))
    return;
  fDone.fetch_or(kFormatTaskBit);
  fRequested.fetch_and(~uint32_t(kFormatTaskBit));
  if (NewExtractionManager* manager = Manager())
    manager->RemoveTask(kFormatTaskIndex, this);
}

void NewExtractor::ExtractPreview() {
  if (IsCancelled())
    return;
  const int32_t page = fPreviewPage.load();
  if (page == 0) {
    bool good = false, high = false;
    Velmira::PixelsPtr cached = fModel->GetCachedPreview(good, high);
    // Good without pixels means that an empty preview was already settled on, so the work is not
    // repeated. A good preview of low quality does not stop the run.
    if (good && (high || !cached))
      return;
  }
  Velmira::FBFileFormat* handler = fModel->GetFileFormat();
  if (IsNullFormat(handler)) {
    fModel->StorePreview(true, Velmira::PixelsPtr(), Tarvo::CString(), page, true);
    return;
  }
  const bool raw = IsRawFormat(handler);
  uint32_t options = fPreviewOptions.load();
  if ((options & kQuickPreview) && page == 0) {
    Tarvo::CString digest;
    Velmira::PixelsPtr image;
    if (raw)
      image = Velmira::GloamFormat::ExtractLargeThumbnailFromRawFile(fSpec, digest);
    // A quick preview no larger than a thumbnail gains nothing, and files other than raws have
    // none here. The rendered preview is then made in the same run if the node still needs it.
    if (!image || (image->width <= kThumbnailSize && image->height <= kThumbnailSize)) {
      fModel->ClearCanGetQuickPreview();
      if (fModel->NeedsPreview(true))
        options |= kRenderedPreview;
    } else {
      fModel->StorePreview(false, Resized(image, PreviewSize(), Velmira::kBicubic), digest, 0,
                           false);
    }
  }
  if ((options & kRenderedPreview) || page != 0) {
    Velmira::PixelsPtr image;
    Tarvo::CString imageDigest;
    if (page == 0 && (options & kRenderedPreview)) {
      Velmira::ThumbnailMetaInfo info;
      image = MakeProofPixels(handler, fSpec, static_cast<unsigned long>(PreviewSize()), info);
      if (image) {
        ApplyRenderedMetaInfo(handler, info);
        imageDigest = info.rawDigestA;
      } else if (raw) {
        // Even when the render failed, the empty or substitute preview of a raw is stored with its
        // digest, which the record would otherwise have supplied.
        Tarvo::CString metadataDigest;
        Velmira::GetRawDigests(fSpec, imageDigest, metadataDigest);
      } else if (!IsJPEGFormat(handler)) {
        bool good = false;
        boost::shared_ptr<Metadata> cached = fModel->GetCachedMetadata(good);
        // Has the metadata read and stored first, then takes it back from the cache to look for a
        // thumbnail inside the XMP.
        if (!cached || !good) {
          ExtractMetadataForNode(handler);
          cached = fModel->GetCachedMetadata(good);
        }
        if (cached)
          image = Velmira::GrabXMPThumbnail(cached->GetXMP());
      }
    }
    if (!image)
      image = RenderPageImage(PreviewSize(), page);
    fModel->StorePreview(true, image, imageDigest, page, true);
  }
  SettleFormatTask();
  // Cleared only at the end: if a step above aborts, the requeued run still finds the options it
  // was asked for.
  fPreviewOptions.store(0);
}

// Unlike the preview, this does not look at the cache first. Files of unknown format get an empty
// result just as those without a handler do, and no render is tried.
void NewExtractor::ExtractFullsize() {
  if (IsCancelled())
    return;
  const int32_t page = fFullsizePage.load();
  Velmira::FBFileFormat* handler = fModel->GetFileFormat();
  if (IsNullFormat(handler) || handler == Velmira::FBUnknownFileFormat::Instance().get()) {
    fModel->StoreFullsize(Velmira::PixelsPtr(), Tarvo::CString(), page);
    return;
  }
  Velmira::ThumbnailMetaInfo info;
  Velmira::PixelsPtr image;
  if (page != 0) {
    image = RenderPageImage(-1, page);
  } else {
    // The cast turns -1 into the largest unsigned long, where ExtractPreview passes the preview
    // size.
    image = MakeProofPixels(handler, fSpec, static_cast<unsigned long>(-1), info);
    if (image)
      ApplyRenderedMetaInfo(handler, info);
  }
  SettleFormatTask();
  // Without an image the record may hold no digests, so a raw's are fetched here for the cookie of
  // the empty result.
  if (!image && IsRawFormat(handler))
    Velmira::GetRawDigests(fSpec, info.rawDigestA, info.rawDigestB);
  fModel->StoreFullsize(image, info.rawDigestA, page);
}

} // namespace KelvraCore
