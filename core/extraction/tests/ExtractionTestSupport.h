//===- core/extraction/tests/ExtractionTestSupport.h - A fake model -------===//
#ifndef CORE_EXTRACTION_TESTS_EXTRACTIONTESTSUPPORT_H
#define CORE_EXTRACTION_TESTS_EXTRACTIONTESTSUPPORT_H

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "core/extraction/ExtractionModel.h"
#include "core/extraction/NewExtractor.h"
#include "core/metadata/Metadata.h"

namespace KelvraTest {

/// A model that answers from its fields and records what is stored.
class FakeModel : public KelvraCore::ExtractionModel {
public:
  // Leaving format null makes a node without a handler. A given handler is not owned and must
  // outlive the model.
  explicit FakeModel(const char* path, Velmira::FBFileFormat* format = nullptr)
      : fSpec(Tarvo::CString(path)), fFormat(format) {}

  Tarvo::CMutex& GetExtractionMutex() override { return fMutex; }
  const ZFileSpec& GetSpec() const override { return fSpec; }
  Velmira::FBFileFormat* GetFileFormat() override {
    ++formatCalls;
    // Callers get the null format object instead of a null pointer when no handler was given.
    return fFormat ? fFormat : Velmira::FBNullFileFormat::Instance().get();
  }
  Velmira::RawSupportType GetRawSupportType() override { return rawSupport; }
  Velmira::FBFileFormat* GetNativeFormat() override { return nullptr; }
  // An empty suffix is written as "0", so tests can tell a store without a digest ("100:0") from
  // one with it ("100:D1").
  Tarvo::CString MakeCookie(const Tarvo::CString& suffix) override {
    return Tarvo::CString(
        ("100:" + (suffix.IsEmpty() ? std::string("0") : suffix.UTF8String())).c_str());
  }
  bool NeedsThumbnail(bool) override { return needsThumbnail; }
  bool NeedsPreview(bool) override { return needsPreview; }
  // Follows metadataGood, so this answer and the flag from GetCachedMetadata cannot disagree.
  bool NeedsMetadata() override { return !metadataGood; }
  bool GetCachedMoviePath(Tarvo::CString& path) override {
    path = Tarvo::CString::FromUTF8(moviePath);
    return !moviePath.empty();
  }
  // Takes fLock and not the extraction mutex, so it works the same whether or not the caller holds
  // that mutex. The pointer is guarded because StoreMetadata may replace it from another thread.
  boost::shared_ptr<KelvraCore::Metadata> GetCachedMetadata(bool& good) override {
    std::lock_guard<std::mutex> lock(fLock);
    good = metadataGood;
    return metadata;
  }
  // Answers from cachedPreview, which StorePreview does not touch: a stored preview is not found
  // here unless a test puts it there.
  Velmira::PixelsPtr GetCachedPreview(bool& good, bool& highQuality) override {
    good = previewGood;
    highQuality = previewHighQuality;
    return cachedPreview;
  }
  int32_t GetCachedColorMode() override { return -1; }
  void GetLabelAndRating(Tarvo::CString& label, int32_t& rating) override {
    label = fileLabel;
    rating = fileRating;
  }
  void StoreThumbnail(bool highQuality, const Velmira::PixelsPtr& pixels,
                      const Tarvo::CString&) override {
    ++thumbnails;
    thumbnail = pixels;
    thumbnailHighQuality = highQuality;
  }
  void StorePreview(bool highQuality, const Velmira::PixelsPtr& pixels, const Tarvo::CString&,
                    int32_t page, bool) override {
    ++previews;
    preview = pixels;
    storedPreviewHighQuality = highQuality;
    previewPage = page;
  }
  void StoreFullsize(const Velmira::PixelsPtr& pixels, const Tarvo::CString&,
                     int32_t page) override {
    ++fullsizes;
    fullsize = pixels;
    fullsizePage = page;
  }
  void StoreMetadata(const boost::shared_ptr<KelvraCore::Metadata>& stored,
                     const Tarvo::CString&) override {
    // The count and the pointer change together under the lock. metadataGood stays as it was, so
    // the model still asks for metadata after a store until the test sets the flag.
    std::lock_guard<std::mutex> lock(fLock);
    ++metadataStores;
    metadata = stored;
  }
  void StoreQuickMetadata(const KelvraCore::QuickMetadataValues& values) override {
    ++quickStores;
    quick = values;
  }
  void StoreQuickMetadataFromMetadata(const boost::shared_ptr<KelvraCore::Metadata>& source, bool,
                                      bool, const Tarvo::CString&, bool) override {
    std::lock_guard<std::mutex> lock(fLock);
    ++quickFromMetadata;
    // Keeps the pointer itself, so a test can check whether the source is the same object as the
    // stored metadata.
    quickSource = source;
  }
  void UpdateQuickMetadata(const Velmira::ThumbnailMetaInfo& info, const Tarvo::CString&) override {
    ++quickUpdates;
    // Copies just the size and orientation out of the record; the digest is ignored.
    updatedWidth = info.imageWidth;
    updatedHeight = info.imageHeight;
    if (info.orientation != 0) // as the model: 0 leaves the orientation
      updatedOrientation = info.orientation;
  }
  void FillMissingResults() override { ++emptyExtractions; }
  void RefreshWriteCapabilities(Velmira::FBFileFormat*) override { ++writeRefreshes; }
  void EnableSidecarXmp() override { ++sidecarEnables; }
  void ClearCanGetQuickPreview() override { ++quickPreviewCleared; }
  void ReleaseExtractionJob(KelvraCore::NewExtractor* job) override {
    // Changes to held are made under the extraction mutex, the one jobs take for their requests.
    Tarvo::CMutexLocker lock(fMutex);
    ++releases;
    // Lets go only of the job it was called for. Releasing another job is counted but leaves held
    // alone, so a newer job is not dropped by an older one finishing.
    if (held.get() == job)
      held = KelvraCore::NewExtractorRef();
  }

  // Answers.
  Velmira::RawSupportType rawSupport = Velmira::kRawNone;
  // The defaults describe a fresh node: each result is wanted and nothing cached is good.
  bool needsThumbnail = true;
  bool needsPreview = true;
  bool metadataGood = false;
  bool previewGood = false;
  bool previewHighQuality = false;
  Velmira::PixelsPtr cachedPreview;
  Tarvo::CString fileLabel;
  int32_t fileRating = 0;
  /// The image store's movie path of the node; none when empty.
  std::string moviePath;
  /// The job the model keeps (tests set it).
  KelvraCore::NewExtractorRef held;

  // Records.
  std::atomic<int> formatCalls{0}, thumbnails{0}, previews{0}, fullsizes{0}, metadataStores{0},
      quickStores{0}, quickFromMetadata{0}, quickUpdates{0}, emptyExtractions{0}, writeRefreshes{0},
      quickPreviewCleared{0}, releases{0}, sidecarEnables{0};
  // The last pixels stored, empty until then. An empty image may also be stored, so the counters
  // tell the two cases apart.
  Velmira::PixelsPtr thumbnail, preview, fullsize;
  bool thumbnailHighQuality = false, storedPreviewHighQuality = false;
  // Pages start at -1 because 0 is a valid page; a test can thus see that nothing was stored.
  int32_t previewPage = -1, fullsizePage = -1, updatedWidth = 0, updatedHeight = 0,
          updatedOrientation = 0;
  boost::shared_ptr<KelvraCore::Metadata> metadata;
  /// The metadata the quick metadata was last derived from.
  boost::shared_ptr<KelvraCore::Metadata> quickSource;
  KelvraCore::QuickMetadataValues quick;

private:
  ZFileSpec fSpec;
  Velmira::FBFileFormat* fFormat;
  Tarvo::CMutex fMutex;
  // Guards metadata and quickSource in the methods above; tests read the fields directly once the
  // job's work is over.
  std::mutex fLock;
};

} // namespace KelvraTest

#endif
