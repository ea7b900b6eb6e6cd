//===- core/cacheexport/FolderCacheExport.cpp - Hidden cache pair -===//

#include "core/cacheexport/FolderCacheExport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/nodes/MessageData.h"
#include "core/services/CoreSettings.h"
#include "core/services/JobManagers.h"
#include "core/foldercache/FolderCache.h"

namespace KelvraCore {

// Brings one folder's hidden cache pair in line with a stream of items. ExportItemsToFolder
// classifies the two paths, opens an existing pair and then pulls items until the source ends or a
// stop is noticed. An item whose name is found goes through RefreshEntry; any other becomes a new
// entry built by NewEntryData, and the first of these creates a missing pair. At the end the pair
// is either deleted or handed to the update manager, and the result tells the caller what happened
// on disk.
const char* const kExportCacheFailedText =
    "$$$/Kelvra/Error/Cache/ExportCacheFailedForFolder=Unable to export cache for folder ^U^0^U. "
    "Please check folder permissions.";

namespace {

// Shared by all exports of the process and never reset, so the rhythm of the space checks carries
// on from one folder to the next. Atomic because exports may run on different threads.
std::atomic<uint32_t> gExportedEntries{0};

enum class PathState { kMissing, kFile, kOther };

// Uses lstat, which does not follow links, so a link to a regular file counts as kOther. Only
// ENOENT means missing: a path that can't be examined, for instance for lack of permission, is
// kOther too and ends the export instead of leading to a create.
PathState StateOf(const Tarvo::CString& path) {
  struct stat st;
  if (::lstat(path.UTF8String().c_str(), &st) != 0)
    return errno == ENOENT ? PathState::kMissing : PathState::kOther;
  return S_ISREG(st.st_mode) ? PathState::kFile : PathState::kOther;
}

// Makes both files of a missing pair; none is left when either fails.
bool CreatePair(const Tarvo::CString& indexPath, const Tarvo::CString& dataPath) {
  const std::string paths[2] = {indexPath.UTF8String(), dataPath.UTF8String()};
  for (int i = 0; i < 2; ++i) {
    const int fd =
        ::open(paths[i].c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
      // The exclusive create of the first file succeeded, so that file was made by this call and
      // may be removed. Leaving it would produce a lone file, which the next export refuses to
      // touch.
      if (i == 1)
        ::unlink(paths[0].c_str());
      return false;
    }
    ::close(fd);
  }
  return true;
}

// Returns a null reference as its only failure signal. The enabled state is tested again after
// loading, so a cache that loading has disabled is not handed out.
TFolderCacheRef OpenWritable(const Tarvo::CString& indexPath, const Tarvo::CString& dataPath,
                             const Tarvo::CString& folderPath) {
  TFolderCacheRef cache(new TFolderCache(indexPath, dataPath, folderPath, false));
  if (!cache->IsEnabled())
    return TFolderCacheRef();
  cache->Load();
  return cache->IsEnabled() ? cache : TFolderCacheRef();
}

// Changes one bit and leaves the others alone: with the word 5 and the bit 4, off gives 1 and on
// gives 5.
void SetFlag(uint32_t& word, uint32_t bit, bool on) { word = on ? (word | bit) : (word & ~bit); }

bool Differs(const Tarvo::CString& a, const Tarvo::CString& b) {
  return a.UTF8String() != b.UTF8String();
}

// Serves both refreshed and new entries. It copies no cookie; the callers do that, and only for a
// part whose status is good.
void CopyQuickMetadata(const ExportItem& item, FolderCacheRecord& r) {
  r.created = static_cast<uint64_t>(item.created);
  r.modified = static_cast<uint64_t>(item.modified);
  r.fileSize = item.size;
  r.label = item.label;
  r.orientation = static_cast<uint16_t>(item.rotation);
  r.colorMode = item.colorMode;
  r.width = item.width;
  r.height = item.height;
  r.rating = item.rating;
  r.xResolution = item.xResolution;
  r.yResolution = item.yResolution;
  r.bitDepth = item.bitDepth;
  r.colorProfile = item.colorProfile;
  SetFlag(r.flagWord, kFlagCrop, item.hasCrop);
  SetFlag(r.flagWord, kFlagRawSettings, item.hasRawSettings);
  SetFlag(r.flagWord, kFlagIngredients, item.hasIngredients);
}

// Refreshes an entry whose cookies differ; true when it was written.
bool RefreshEntry(const TFolderCacheRef& cache, const TFolderCacheEntryRef& entry,
                  const ExportItem& item, bool cancelled) {
  // A reference into the entry, so the assignments below change the record that is saved
  // afterwards.
  FolderCacheRecord& r = entry->Record();
  bool metadata = false, thumbnail = false, preview = false;
  // Each of the three parts is judged by itself. If only the thumbnail cookie changed, the
  // metadata fields and the preview flag keep their stored values.
  if (item.quickMetadataGood && Differs(item.quickMetadataCookie, r.quickMetadataCookie)) {
    r.quickMetadataCookie = item.quickMetadataCookie;
    CopyQuickMetadata(item, r);
    metadata = true;
  }
  if (item.thumbnailGood && Differs(item.thumbnailCookie, r.thumbnailCookie)) {
    r.thumbnailCookie = item.thumbnailCookie;
    SetFlag(r.flagWord, kFlagHighQualityThumbnail, item.highQualityThumbnail);
    thumbnail = true;
  }
  if (item.previewGood && Differs(item.previewCookie, r.previewCookie)) {
    r.previewCookie = item.previewCookie;
    SetFlag(r.flagWord, kFlagHighQualityPreview, item.highQualityPreview);
    preview = true;
  }
  if (cancelled || !(metadata || thumbnail || preview))
    return false;
  entry->Save(*cache);
  if (thumbnail || preview) {
    Velmira::PixelsPtr images[3];
    // SetImages takes all three images at once, so the present ones are read first and only the
    // changed slots replaced. If just the preview changed, slot 2 gets the new pixels while slots
    // 0 and 1 go back as they were read.
    entry->GetImages(cache, images);
    if (thumbnail)
      images[0] = item.thumbnail;
    if (preview && item.preview)
      images[2] = item.preview();
    entry->SetImages(*cache, images);
    entry->MarkPending(kPendingThumbnails);
  }
  // The marks tell WritePendingData what to write, so they have to come first. The image mark is
  // added only when an image changed.
  entry->MarkPending(kPendingRecord);
  cache->WritePendingData(entry, false);
  return true;
}

CacheElementData NewEntryData(const ExportItem& item) {
  CacheElementData d(item.name);
  CopyQuickMetadata(item, d);
  d.v17Values[0] = 3;
  d.v17Values[1] = 5;
  d.metadataState = 0;
  d.flag1 = d.flag2 = 0;
  // A part that is not good is stored without its cookie. Once its infoset is good and has a
  // differing cookie, a later export refreshes the entry.
  if (item.quickMetadataGood)
    d.quickMetadataCookie = item.quickMetadataCookie;
  if (item.thumbnailGood) {
    d.thumbnailCookie = item.thumbnailCookie;
    SetFlag(d.flagWord, kFlagHighQualityThumbnail, item.highQualityThumbnail);
  }
  if (item.previewGood) {
    d.previewCookie = item.previewCookie;
    SetFlag(d.flagWord, kFlagHighQualityPreview, item.highQualityPreview);
  }
  return d;
}

} // namespace

uint32_t GetExportedEntryCount() { return gExportedEntries.load(); }

void ReportExportFailure(const Tarvo::CString& folderName) {
  AppMessageCallback* callback = GetAppMessageCallback();
  // Both the pointer and the callback it points to can be empty; in either case the alert is
  // dropped.
  if (callback == nullptr || *callback == nullptr)
    return;
  try {
    Tarvo::CString text(kExportCacheFailedText);
    // The resource string is resolved before the folder name goes in, so that the lookup sees the
    // unchanged constant and the name is not part of it.
    text.ConvertZString();
    text.ReplaceHatParam(0, folderName);
    (*callback)(5, MessageData::Create(text, boost::shared_ptr<KelvraNode>()));
  } catch (...) {
  }
}

ExportResult ExportItemsToFolder(const Tarvo::CString& folderPath, const ExportItemSource& items,
                                 const ExportOptions& options) {
  ExportResult result;
  bool stop = false; // low space found during the export
  // Low space and the caller's flag stop the export in the same way, and both end up as cancelled
  // in the result. The caller's flag is only read.
  auto cancelled = [&] { return stop || (options.cancel != nullptr && options.cancel->load()); };
  auto fail = [&] {
    result.failed = true;
    if (options.reportFailures)
      ReportExportFailure(options.folderName);
  };

  // When no pair can be named, the result goes back without the failed mark and without an alert.
  if (!GetHiddenCacheFilePair(folderPath, result.indexPath, result.dataPath))
    return result;
  const Tarvo::CString& indexPath = result.indexPath;
  const Tarvo::CString& dataPath = result.dataPath;
  const PathState index = StateOf(indexPath), data = StateOf(dataPath);
  // Links, folders and a lone file of either name are not ours to write.
  if (index == PathState::kOther || data == PathState::kOther || (index != data)) {
    fail();
    return result;
  }
  result.pairExistedBefore = index == PathState::kFile;

  TFolderCacheRef cache;
  bool hadEntries = false;
  if (result.pairExistedBefore) {
    cache = OpenWritable(indexPath, dataPath, folderPath);
    if (!cache) {
      fail();
      return result;
    }
    // Taken once, before items are added. Lookups are made only if the pair held entries at the
    // start.
    hadEntries = cache->GetEntryCount() > 0;
  }

  bool considered = false;
  while (!cancelled()) {
    // Made anew in each round, so nothing from the previous child can remain in fields the source
    // does not fill.
    ExportItem item;
    bool skip = false;
    if (!items(item, skip))
      break;
    if (!skip && item.name.Bytes() != 0 && item.thumbnail) {
      // Set even when the entry turns out to be current and nothing is written. This keeps an
      // up-to-date pair from being deleted at the end.
      considered = true;
      TFolderCacheEntryRef entry;
      if (cache && hadEntries)
        entry = cache->FindEntry(item.name);
      if (entry) {
        if (RefreshEntry(cache, entry, item, cancelled())) {
          ++gExportedEntries;
          ++result.entriesWritten;
          result.updatedExisting = true;
        }
      } else if (!cancelled()) {
        // The pair is created only when the first new entry is due, so a folder without anything
        // to export gets no hidden files.
        if (!cache) {
          if (!CreatePair(indexPath, dataPath) ||
              !(cache = OpenWritable(indexPath, dataPath, folderPath))) {
            fail();
            return result;
          }
        }
        TFolderCacheEntryRef made = cache->StoreEntry(NewEntryData(item), false);
        // An entry that could not be stored is passed over without being counted, and the export
        // goes on with the next item.
        if (made) {
          Velmira::PixelsPtr images[3] = {item.thumbnail, nullptr,
                                          item.preview ? item.preview() : nullptr};
          made->SetImages(*cache, images);
          made->MarkPending(kPendingRecord | kPendingThumbnails);
          cache->WritePendingData(made, false);
          ++gExportedEntries;
          ++result.entriesWritten;
        }
      }
    }
    // Tested after skipped items as well. At a count of 20 the space is checked after each item
    // until another entry is written; from 21 to 29 it is not checked.
    if (gExportedEntries.load() % 10 == 0 && options.lowOnSpace && options.lowOnSpace())
      stop = true;
  }

  // Read once more after the loop, so a cancel that arrives during the last item counts too. A
  // cancelled export neither deletes the pair nor queues the optimiser.
  result.cancelled = cancelled();
  if (!result.cancelled && cache) {
    if (cache->GetEntryCount() == 0 || !considered) {
      // The cache is closed before its files are unlinked, so they are not removed while this
      // object still has them open.
      cache->Close();
      ::unlink(indexPath.UTF8String().c_str());
      ::unlink(dataPath.UTF8String().c_str());
      result.removedPair = true;
    } else {
      if (result.updatedExisting)
        cache->CloseFiles();
      // A written cache is compacted later by the update manager.
      if (result.entriesWritten > 0)
        if (CacheUpdateManager* updates = CacheUpdateManager::Get())
          updates->QueueOptimizer(cache);
    }
  }
  // Gives up this function's reference before the disk is examined, so the state reported below is
  // read after its work with the pair is over.
  cache = TFolderCacheRef();
  result.pairExistsAfter =
      StateOf(indexPath) == PathState::kFile && StateOf(dataPath) == PathState::kFile;
  return result;
}

} // namespace KelvraCore
