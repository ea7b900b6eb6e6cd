//===- core/cache/LegacyImport.cpp - Legacy folder-cache entries ----===//
//
// A folder's legacy cache holds, per file, quick metadata, a thumbnail, a
// preview JPEG and (older formats) the rating and label. The entry is
// outside data: the reader checks its sizes and counts, and the import
// checks what it uses (sizes and resolutions, orientations, the preview's
// byte count) before anything reaches the element or the image store.
//
//===----------------------------------------------------------------------===//
#include "core/cache/CacheElement.h"

#include "core/cachedb/PersistentStore.h"
#include "core/services/ImageStore.h"
#include "core/metadata/Metadata.h"
#include "core/cache/CacheRelay.h"
#include "core/cache/ExtensionLayer.h"
#include "core/cache/FileSystemCalls.h"
#include "core/cache/PageLayoutIngredients.h"
#include "framework/support/CBlock.h"
#include "framework/text/NumberConversion.h"
#include "platform/xmp/XMPTypes.h"

namespace KelvraCore {

using Tarvo::CMutexLocker;
using Tarvo::CString;

namespace {

/// Older caches carry no cookies; newer ones do.
constexpr uint32_t kLastCookielessVersion = 18;
/// The version whose entries hold the ingredients bit of page-layout
/// documents themselves.
constexpr uint32_t kIngredientsVersion = 21;
/// Preview bytes above this are not taken from a legacy entry.
constexpr unsigned long kMaxImportedPreviewBytes = 64UL * 1024 * 1024;

constexpr uint32_t kEntryMetadataNotRead = 0x80;
constexpr uint32_t kThumbnailHighQuality = 0x20000;
constexpr uint32_t kPreviewHighQuality = 0x400000;

constexpr int32_t kItemKind = 2;
constexpr int32_t kThumbnailKind = 7;
constexpr int32_t kPreviewKind = 8;
constexpr int32_t kQuickMetadataKind = 13;

const char* const kImportedCookie = "Imported";
const char* const kFailedCookie = "FailedToImport";

int32_t NotNegative(int32_t value) { return value < 0 ? 0 : value; }

/// The EXIF orientation of a rotation in degrees; other EXIF values stay.
int32_t LegacyOrientation(int32_t value) {
  switch (value) {
  case 90: return 6;
  case 180: return 3;
  case 270: return 8;
  default: return value > 89 ? 1 : value;
  }
}

bool IsPageLayoutDocument(const CString& path) {
  return path.EndsWithASCII(".srvd", false) || path.EndsWithASCII(".svdt", false) ||
         path.EndsWithASCII(".svml", false);
}

/// The cookie when the model answers good for it at level 3, else at level 4.
bool ConfirmedAtLevel3Or4(ExtensionModel& model, int32_t kind, const CString& cookie) {
  return model.GetCacheStatus(kind, CString(), CString(), cookie, 3) == 4 ||
         model.GetCacheStatus(kind, CString(), CString(), cookie, 4) == 4;
}

/// The entry's preview JPEG bytes, within the cap; false when there are
/// none to write.
bool ReadPreviewBytes(TFolderCacheEntry& entry, const RCPtr<TFolderCache>& cache,
                      Tarvo::CMemoryBlock& bytes) {
  if (!entry.ReadImageData(cache, 2, bytes))
    return false;
  return bytes.Size() > 0 && bytes.Size() <= kMaxImportedPreviewBytes;
}

} // namespace

void CacheElement::ImportLegacyEntry(const RCPtr<TFolderCache>& cache,
                                     const RCPtr<TFolderCacheEntry>& entry) {
  if (!cache.get() || !entry.get())
    return;
  if (GetCacheRelay().IsCacheVolumeFull())
    return;
  auto immediate = GetImmediateInfoset();
  if (!immediate || immediate->IsContainer())
    return;
  auto model = GetModel();
  if (!model)
    return;
  auto self = shared_from_this();

  if (entry->GetModificationDate() != static_cast<uint64_t>(immediate->GetModificationDate())) {
    model->RefreshInfoset(self, kItemKind, CString(), CString(), 2, 4, 0, 0);
    auto item = GetItemInfoset();
    if (!item || !item->IsNeverWritable())
      return;
  }

  const uint32_t version = cache->GetVersion();
  const uint32_t flags = entry->Record().flagWord;

  if (version > kLastCookielessVersion) {
    // Only a file-system model's cookies are known.
    if (FileSystemItemPath(*model).IsEmpty())
      return;

    // Quick metadata.
    CString cookie = entry->GetQuickMetadataCookie();
    if (!cookie.IsEmpty()) {
      bool good = model->GetCacheStatus(kQuickMetadataKind, CString(), CString(), cookie, 3) == 4;
      if (!good) {
        cookie = RebaseFileSystemCookie(*model, cookie);
        good = model->GetCacheStatus(kQuickMetadataKind, CString(), CString(), cookie, 3) == 4;
      }
      if (good) {
        SetWidth(NotNegative(entry->GetWidth()));
        SetHeight(NotNegative(entry->GetHeight()));
        SetLabel(entry->GetLabel());
        SetRating(entry->GetRating());
        SetRotation(LegacyOrientation(entry->GetRotation()));
        SetHasCrop(flags & kFlagCrop);
        SetHasRawSettings(flags & kFlagRawSettings);
        bool ingredients = flags & kFlagIngredients;
        const CString path = immediate->GetDisplayPath();
        if (version != kIngredientsVersion && IsPageLayoutDocument(path)) {
          bool linked = false;
          if (ReadPageLayoutIngredients(path, linked) > 1)
            ingredients = linked;
        }
        SetHasIngredients(ingredients);
        SetXResolution(static_cast<uint32_t>(NotNegative(entry->GetXResolution())));
        SetYResolution(static_cast<uint32_t>(NotNegative(entry->GetYResolution())));
        SetBitDepth(entry->GetBitDepth());
        SetColorProfile(entry->GetColorProfile());
        SetColorMode(entry->GetColorMode());
        SetQuickMetadataStatus(InfosetStatus(cookie, kStatusGood, 2));
      }
    }

    // Thumbnail.
    if (!entry->GetThumbnailCookie().IsEmpty()) {
      const CString thumbCookie = RebaseFileSystemCookie(*model, entry->GetThumbnailCookie());
      if (ConfirmedAtLevel3Or4(*model, kThumbnailKind, thumbCookie)) {
        boost::shared_ptr<Velmira::Pixels> pixels = entry->GetImage(cache, 0);
        if (pixels) {
          SetThumbnail(pixels);
          SetHasHighQualityThumbnail(flags & kFlagHighQualityThumbnail);
          SetThumbnailStatus(InfosetStatus(thumbCookie, kStatusGood, 2));
          if (auto thumbnail = GetThumbnailInfoset())
            thumbnail->SetLookedUp(true);
        }
      }
    }

    // Preview.
    if (entry->GetPreviewCookie().IsEmpty())
      return;
    const CString previewCookie = RebaseFileSystemCookie(*model, entry->GetPreviewCookie());
    if (!ConfirmedAtLevel3Or4(*model, kPreviewKind, previewCookie))
      return;
    PersistentStore* store = GetNodeStore(false);
    if (!store || !GetImageStore())
      return;
    Tarvo::CMemoryBlock bytes;
    if (!ReadPreviewBytes(*entry, cache, bytes))
      return;
    WriteToStore();
    auto preview = GetPreviewInfoset();
    if (!preview)
      return;
    SetHasHighQualityPreview(flags & kFlagHighQualityPreview);
    {
      CMutexLocker hold(fLock);
      preview->SetCookie(previewCookie);
      preview->SetStatus(4);
      preview->SetStatusCode(2);
      preview->SetPersistent(false);
    }
    if (WriteCachedImageData(*this, kCachedPreview, static_cast<const uint8_t*>(bytes.Data()),
                             bytes.Size())) {
      fCachedImages.fetch_or(kHasCachedPreview);
      store->UpdateCookies(*this);
    } else {
      SetPreviewStatus(InfosetStatus(CString(kFailedCookie), kStatusBad, 2));
    }
    preview->SetLookedUp(false);
    return;
  }

  // Older caches: rating and label to the folder's labels and ratings.
  if (!(flags & kEntryMetadataNotRead)) {
    boost::shared_ptr<Metadata> metadata;
    int32_t state = 0;
    entry->GetMetadata(cache, metadata, state);
    if (metadata) {
      const CString file = GetFileUrl();
      int32_t rating = 0;
      CString label;
      try {
        rating = Tarvo::StringToInt32(metadata->GetDisplayString(kXMP_NS_XMP, "Rating"));
        label = metadata->GetProperty(kXMP_NS_XMP, "Label");
      } catch (...) {
        // Unreadable values are imported as none.
      }
      if (rating != 0)
        SetImportedRating(file, rating);
      if (!label.IsEmpty())
        SetImportedLabel(file, label);
    }
  }

  // Older caches: thumbnail and preview as placeholders, produced again.
  boost::shared_ptr<Velmira::Pixels> pixels = entry->GetImage(cache, 0);
  if (pixels) {
    SetThumbnail(pixels);
    SetHasHighQualityThumbnail(true);
    if (auto thumbnail = GetThumbnailInfoset()) {
      CMutexLocker hold(fLock);
      thumbnail->SetStatus(2);
      thumbnail->SetCookie(CString(kImportedCookie));
    }
    model->RefreshInfoset(self, kThumbnailKind, CString(), CString(), 2, 4, 0, 0);
  }

  PersistentStore* store = GetNodeStore(false);
  if (!store || !GetImageStore())
    return;
  Tarvo::CMemoryBlock bytes;
  if (!ReadPreviewBytes(*entry, cache, bytes))
    return;
  auto preview = GetPreviewInfoset();
  if (!preview)
    return;
  {
    CMutexLocker hold(fLock);
    preview->SetStatus(2);
    preview->SetCookie(CString(kImportedCookie));
  }
  model->RefreshInfoset(self, kPreviewKind, CString(), CString(), 2, 4, 0, 0);
  WriteToStore();
  SetHasHighQualityPreview(true);
  if (WriteCachedImageData(*this, kCachedPreview, static_cast<const uint8_t*>(bytes.Data()),
                           bytes.Size())) {
    fCachedImages.fetch_or(kHasCachedPreview);
    store->UpdateCookies(*this);
  } else {
    SetPreviewStatus(InfosetStatus(CString(kFailedCookie), kStatusBad, 0));
  }
  preview->SetLookedUp(false);
}

} // namespace KelvraCore
