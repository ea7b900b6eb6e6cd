//===- core/extraction/NewExtractor.h - The extraction job of a node ------===//
//
// NewExtractor makes a file-system node's expensive infosets in the
// background: its thumbnail, metadata, format, preview and full-size
// image. The node's model keeps one job and records task requests on it;
// each request queues the job in the extraction manager's queue of that
// task. The controller's first thread runs the job for one task at a time
// (the current task the manager chose). Code that needs a result at once
// makes a job of its own and calls a task directly on its own thread.
//
//   index bit  task        job kind  runs
//   0     1    thumbnail   3         ExtractThumbnail
//   1     2    metadata    4         ExtractMetadataForNode
//   2     4    format      -         the model's GetFileFormat
//   3     8    preview     5         ExtractPreview
//   4     16   full size   6         ExtractFullsize
//
// A task that cannot finish now throws a silent Tarvo::CAbort: the job
// queues it again at the back and passes the abort on. Any other exception
// leaves the task neither running nor current (neither done nor queued) and
// goes on; a later request queues it again.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_EXTRACTION_NEWEXTRACTOR_H
#define CORE_EXTRACTION_NEWEXTRACTOR_H

#include <atomic>
#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "core/extraction/ExtractionModel.h"
#include "core/services/ExtractionManager.h"

namespace KelvraCore {

class Metadata;

/// Replaceable calls of the media library gate (tests).
struct ExtractionHooks {
  bool (*isQuickTimeAvailable)() = nullptr;
  bool (*wasQuickTimeStartAttempted)() = nullptr;
  /// The wait after asking the main thread to start the library.
  int32_t quickTimeWaitMs = 1000;
};
void SetExtractionHooks(const ExtractionHooks& hooks);
/// Back to the media library's own answers.
void ResetExtractionHooks();

class NewExtractor : public ExtractionTaskJob {
public:
  enum ThumbnailOption : uint32_t {
    kDraftThumbnail = 1,
    kHighQualityThumbnail = 2,
    kThumbnailMetadata = 4
  };
  enum PreviewOption : uint32_t { kQuickPreview = 1, kRenderedPreview = 2 };
  static constexpr long kThumbnailSize = 256;

  /// A job of the model's node, queued in the controller's extraction
  /// manager (or in the given one).
  explicit NewExtractor(const ExtractionModelPtr& model, NewExtractionManager* manager = nullptr);
  ~NewExtractor() override;

  // Requests (any thread; they take the model's mutex) -------------------------------
  /// Records a request of the task (0 to 4) at priority; page counts for
  /// the preview and full-size tasks. Always true.
  bool RequestTask(int32_t taskIndex, int32_t priority, int32_t page = 0);
  void RequestThumbnail(uint32_t option, int32_t priority);
  void RequestPreview(uint32_t option, int32_t priority, int32_t page);
  void RequestFullsize(int32_t priority, int32_t page) {
    RequestTask(kFullsizeTaskIndex, priority, page);
  }
  void RequestFormat(int32_t priority) { RequestTask(kFormatTaskIndex, priority, 0); }

  // The job -------------------------------------------------------------------------
  void Run() override;
  /// Withdraws every task and marks the job cancelled.
  void Cancel() override;
  /// 0 when cancelled or without a current task.
  int32_t GetPriority() const override;
  /// Withdraws the requested tasks among the bits; all bits also marks the
  /// job cancelled.
  virtual void CancelTasks(uint32_t taskBits);
  bool IsCancelled() const { return fCancelled.load(std::memory_order_acquire); }
  uint32_t GetRunningTasks() const { return fRunning.load(std::memory_order_acquire); }
  uint32_t GetDoneTasks() const { return fDone.load(std::memory_order_acquire); }

  // Options and pages (direct callers set them before a task) ----------------------
  uint32_t GetThumbnailOptions() const { return fThumbnailOptions.load(); }
  void SetThumbnailOptions(uint32_t options) { fThumbnailOptions.store(options); }
  uint32_t GetPreviewOptions() const { return fPreviewOptions.load(); }
  void SetPreviewOptions(uint32_t options) { fPreviewOptions.store(options); }
  int32_t GetPreviewPage() const { return fPreviewPage.load(); }
  void SetPreviewPage(int32_t page) { fPreviewPage.store(page); }
  int32_t GetFullsizePage() const { return fFullsizePage.load(); }
  void SetFullsizePage(int32_t page) { fFullsizePage.store(page); }

  // Tasks ---------------------------------------------------------------------------
  /// Reads the file's XMP and stores the metadata and quick metadata.
  /// format may be null: the model's handler is asked.
  void ExtractMetadataForNode(Velmira::FBFileFormat* format);
  void ExtractThumbnail();
  void ExtractPreview();
  void ExtractFullsize();
  /// Metadata and quick metadata from a raw-file reading's record.
  void StoreRawMetaInfo(Velmira::ThumbnailMetaInfo& info);
  /// After a rendering filled the record: refreshed quick metadata, and the
  /// rendering's metadata when the cached one is not good.
  void ApplyRenderedMetaInfo(Velmira::FBFileFormat* format, Velmira::ThumbnailMetaInfo& info);
  /// One page (0-based) at size (-1 full size), or empty.
  Velmira::PixelsPtr RenderPageImage(long size, int32_t page);
  /// The render server's images of a 3D file, on the render thread: the
  /// node of the file's path takes them as its high-quality preview and
  /// thumbnail; nothing without pixels or a file-system node.
  static void On3DRenderDone(const ZFileSpec& file, const ZFileSpec& movie,
                             boost::shared_ptr<Velmira::Pixels> pixels, bool movieRendered);

  const ExtractionModelPtr& GetModel() const { return fModel; }

private:
  NewExtractionManager* Manager() const;
  /// Stops a running preview or full-size task's format request.
  void SettleFormatTask();
  /// Throws the silent abort after asking the main thread to start the
  /// media library, when the unknown handler would need it.
  void QuickTimeGate(Velmira::FBFileFormat* format);
  /// Reads the embedded XMP; result 1 throws the silent abort. A file
  /// whose own packet has no property answers 0 (no XMP), even where the
  /// camera values of its EXIF filled the metadata.
  int32_t ReadXMP(Velmira::FBFileFormat* format, boost::shared_ptr<Metadata>& metadata);
  void StoreQuickMetadataFromLabels();
  /// The quick metadata of a file without XMP of its own: the label and
  /// rating of the labels-and-ratings file, with the date taken,
  /// orientation and size of the camera values the metadata holds, if any.
  void StoreQuickMetadataWithoutXMP(const boost::shared_ptr<Metadata>& metadata,
                                    const Tarvo::CString& digest, bool force);
  void RunTask(uint32_t bit);

  ZFileSpec fSpec;
  ExtractionModelPtr fModel;
  NewExtractionManager* fManager;
  std::atomic<bool> fCancelled{false};
  std::atomic<uint32_t> fRunning{0};
  std::atomic<uint32_t> fDone{0};
  std::atomic<int32_t> fPreviewPage{0};
  std::atomic<int32_t> fFullsizePage{0};
  std::atomic<uint32_t> fThumbnailOptions{0};
  std::atomic<uint32_t> fPreviewOptions{0};
};

using NewExtractorRef = RCPtr<NewExtractor>;

} // namespace KelvraCore

#endif
