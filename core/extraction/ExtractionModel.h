//===- core/extraction/ExtractionModel.h - What extraction asks of a model ===//
//
// The extraction job works on one node's model: it reads the node's file
// through the model's format handler and hands every result to the model's
// store operations, which stamp the infosets with their cookies and tell
// the listeners. The file-system model implements this interface; tests use
// a fake. The model's mutex serialises requests; the job takes it around
// its request operations and its own option changes, and holds no lock
// while it reads a file.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_EXTRACTION_EXTRACTIONMODEL_H
#define CORE_EXTRACTION_EXTRACTIONMODEL_H

#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "common/ZFileSpec.h"
#include "formats/handlers/FBFileFormat.h"
#include "formats/pixels/Pixels.h"
#include "framework/support/CMutex.h"
#include "framework/text/CString.h"

namespace KelvraCore {

class Metadata;
class NewExtractor;

/// The optional part of the quick metadata.
struct QuickMetadataExtra {
  Tarvo::CString bitDepth;
  Tarvo::CString profileName;
  int32_t xResolution = 0;
  int32_t yResolution = 0;
  int32_t colorMode = -1;
};

/// The quick metadata the job stores, in the order the model takes it.
struct QuickMetadataValues {
  bool final = true;
  int32_t width = 0;
  int32_t height = 0;
  int32_t orientation = 0;
  int32_t rating = 0;
  Tarvo::CString label;
  bool hasCrop = false;
  bool hasRawSettings = false;
  bool hasIngredients = false;
  bool hasExtra = false;
  QuickMetadataExtra extra;
  bool hasDate = false;
  XMP_DateTime date{};
  Tarvo::CString cookie;
  bool force = true;
};

class ExtractionModel {
public:
  virtual ~ExtractionModel() = default;

  /// The mutex that serialises requests on the model.
  virtual Tarvo::CMutex& GetExtractionMutex() = 0;
  virtual const ZFileSpec& GetSpec() const = 0;
  /// The file whose bytes are read: the item's own, or for a link to a
  /// file the file it leads to.
  virtual ZFileSpec GetContentSpec() const { return GetSpec(); }
  /// The file's handler, found and cached on first use; the null handler
  /// for folders and files without one.
  virtual Velmira::FBFileFormat* GetFileFormat() = 0;
  /// 1 a true raw file, 2 a JPEG and 3 a TIFF file of the raw converter.
  virtual Velmira::RawSupportType GetRawSupportType() = 0;
  /// The handler of the raw converter's JPEG or TIFF file, else null.
  virtual Velmira::FBFileFormat* GetNativeFormat() = 0;
  /// stamp ":" suffix.
  virtual Tarvo::CString MakeCookie(const Tarvo::CString& suffix) = 0;

  // What the node still needs ---------------------------------------------------
  virtual bool NeedsThumbnail(bool highQuality) = 0;
  virtual bool NeedsPreview(bool highQuality) = 0;
  /// The node has a cache element and its Metadata infoset is not good.
  virtual bool NeedsMetadata() = 0;
  /// The cached metadata, empty when there is none; good tells whether the
  /// infoset is good.
  virtual boost::shared_ptr<Metadata> GetCachedMetadata(bool& good) = 0;
  /// The cached preview with whether it is good and of high quality.
  virtual Velmira::PixelsPtr GetCachedPreview(bool& good, bool& highQuality) = 0;
  /// The cached colour mode, -1 when unknown.
  virtual int32_t GetCachedColorMode() = 0;
  /// The label and rating the folder's labels-and-ratings file holds for
  /// the item.
  virtual void GetLabelAndRating(Tarvo::CString& label, int32_t& rating) = 0;
  /// The path of the movie rendition of the node's cache element in the
  /// image store (its folder made when missing); false without a cache
  /// element or an image store.
  virtual bool GetCachedMoviePath(Tarvo::CString& path) {
    (void)path;
    return false;
  }

  // Stores -------------------------------------------------------------------------
  virtual void StoreThumbnail(bool highQuality, const Velmira::PixelsPtr& pixels,
                              const Tarvo::CString& digest) = 0;
  virtual void StorePreview(bool highQuality, const Velmira::PixelsPtr& pixels,
                            const Tarvo::CString& digest, int32_t page, bool alsoThumbnail) = 0;
  virtual void StoreFullsize(const Velmira::PixelsPtr& pixels, const Tarvo::CString& digest,
                             int32_t page) = 0;
  virtual void StoreMetadata(const boost::shared_ptr<Metadata>& metadata,
                             const Tarvo::CString& digest) = 0;
  virtual void StoreQuickMetadata(const QuickMetadataValues& values) = 0;
  /// Quick metadata derived from the metadata; when the node's quick
  /// metadata is good and force is clear only changed dimensions go.
  virtual void StoreQuickMetadataFromMetadata(const boost::shared_ptr<Metadata>& metadata,
                                              bool hasCrop, bool hasRawSettings,
                                              const Tarvo::CString& digest, bool force) = 0;
  /// Writes the record's values that differ from the cache.
  virtual void UpdateQuickMetadata(const Velmira::ThumbnailMetaInfo& info,
                                   const Tarvo::CString& digest) = 0;
  /// Empty thumbnail, quick metadata from the labels-and-ratings file and
  /// empty metadata, each where that infoset is not yet good.
  virtual void FillMissingResults() = 0;
  virtual void RefreshWriteCapabilities(Velmira::FBFileFormat* format) = 0;
  /// After the file's XMP was read: a file whose handler cannot write XMP
  /// into it (a raw) takes XMP in its sidecar from now on.
  virtual void EnableSidecarXmp() = 0;
  /// Clears the "canGetQuickPreview" content capability.
  virtual void ClearCanGetQuickPreview() = 0;
  /// The run left no task requested: the model drops the job when it is
  /// still its own.
  virtual void ReleaseExtractionJob(NewExtractor* job) = 0;
};

using ExtractionModelPtr = boost::shared_ptr<ExtractionModel>;

} // namespace KelvraCore

#endif
