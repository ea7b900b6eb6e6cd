//===- core/cacheexport/FolderCacheExport.h - Hidden cache pair ---===//
//
// Writes the cached renditions and quick metadata of a folder's files into
// the folder's hidden legacy cache pair, ".KelvraCache" and ".KelvraCacheT"
// (foldercache/FolderCache.h), which the importer reads first.
//
// ExportItemsToFolder is the file side of one export: it opens the
// existing pair, refreshes the entries whose cookies changed, adds new
// entries, and deletes a pair left with nothing in it. The caller hands
// it the folder's children one at a time (ExportItemSource), already
// reduced to files with thumbnail pixels and a file name.
//
// Only the program's own files are written: a symbolic link of either
// name, or one of the two names taken while the other is missing (a
// user's own file), ends the export with the failure report and is left
// as it is; a missing pair is made with exclusive creates; an existing
// pair that is not a valid cache is reset by the cache's loading.
//
// The export polls the cancel flag between items and before each write.
// A pair it wrote to gets an optimiser queued with the cache update
// manager, when one lives.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_SERVICES_CACHEEXPORT_FOLDERCACHEEXPORT_H
#define CORE_SERVICES_CACHEEXPORT_FOLDERCACHEEXPORT_H

#include <atomic>
#include <cstdint>
#include <functional>

#include "formats/pixels/Pixels.h"
#include "framework/text/CString.h"

namespace KelvraCore {

/// One child of the folder, as its infosets describe it.
struct ExportItem {
  Tarvo::CString name; // the physical file name
  Velmira::PixelsPtr thumbnail;
  /// The preview pixels, asked only when they are written.
  std::function<Velmira::PixelsPtr()> preview;

  // Immediate infoset
  int64_t created = 0;
  int64_t modified = 0;
  uint64_t size = 0;

  // QuickMetadata infoset (values copied whatever its status)
  bool quickMetadataGood = false;
  Tarvo::CString quickMetadataCookie;
  Tarvo::CString label;
  int32_t rotation = 0;
  int16_t colorMode = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t rating = 0;
  int32_t xResolution = 0;
  int16_t yResolution = 0;
  Tarvo::CString bitDepth;
  Tarvo::CString colorProfile;
  bool hasCrop = false;
  bool hasRawSettings = false;
  bool hasIngredients = false;

  // Thumbnail and Preview infosets
  bool thumbnailGood = false;
  Tarvo::CString thumbnailCookie;
  bool highQualityThumbnail = false;
  bool previewGood = false;
  Tarvo::CString previewCookie;
  bool highQualityPreview = false;
};

/// Fills item with the next child to consider and answers true, or false
/// at the end of the list. skip is set for a child that is not exported
/// (a sub-folder, no thumbnail pixels, no file name); it still counts for
/// the disk-space checks.
using ExportItemSource = std::function<bool(ExportItem& item, bool& skip)>;

struct ExportOptions {
  /// Set by another thread to stop the export at its next check.
  const std::atomic<bool>* cancel = nullptr;
  /// Show "Unable to export cache for folder ..." when the pair cannot be
  /// opened, loaded or created.
  bool reportFailures = false;
  /// The folder's name for that report.
  Tarvo::CString folderName;
  /// True when the folder's volume is low on space (checked whenever the
  /// written-entry counter is a multiple of 10); null: never.
  std::function<bool()> lowOnSpace;
};

struct ExportResult {
  bool failed = false; // the pair could not be opened or made
  bool cancelled = false;
  bool pairExistedBefore = false;
  bool pairExistsAfter = false;
  bool updatedExisting = false; // existing entries were rewritten
  bool removedPair = false;     // an empty pair was deleted
  uint32_t entriesWritten = 0;
  Tarvo::CString indexPath; // the pair's paths, once named
  Tarvo::CString dataPath;
};

/// Exports the items into the hidden pair of the folder at folderPath.
ExportResult ExportItemsToFolder(const Tarvo::CString& folderPath, const ExportItemSource& items,
                                 const ExportOptions& options);

/// Entries written by all exports since start-up.
uint32_t GetExportedEntryCount();

/// The failure alert (kind 5) naming the folder, when an application
/// callback is installed.
void ReportExportFailure(const Tarvo::CString& folderName);

/// The text of that alert before "^0" is replaced.
extern const char* const kExportCacheFailedText;

} // namespace KelvraCore

#endif
