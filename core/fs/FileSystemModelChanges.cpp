//===- core/fs/FileSystemModelChanges.cpp - Changes on disk ----===//
//
// CheckForChanges: whenever an item is listed again, its folder's
// watcher says the folder may have changed, or a view asks for a check,
// the model compares what the disk says now with what it recorded when it
// last read the item, and marks exactly the infosets that the difference
// affects out of date, so that they are computed again at the next
// request.
//
// The stamp in every cookie is the modification time in whole seconds, so
// a rewrite or a new file in the same second as the last look would pass
// unseen by the stamp alone. The model therefore also keeps the
// modification time to the nanosecond and the inode it read with the
// item's information (ChangeMarks) and compares those too. The inode
// change time is not compared: locking a file changes it without changing
// the content. Cookies keep their whole-second form.
//
// Everything runs under the model mutex; the element's setters take the
// element mutex inside it. A node whose last reference goes meanwhile (with
// a listener list's copy or a notice) ends once the mutex is let go.
//
//===----------------------------------------------------------------------===//
#include "core/fs/FileSystemModel.h"

#include <sys/stat.h>

#include "common/FileSystemUtilities.h"
#include "core/extensions/CorePreferences.h"
#include "core/extensions/ModelLock.h"
#include "core/nodes/Infoset.h"
#include "core/cache/CacheElement.h"
#include "core/cache/InfosetKinds.h"
#include "core/cache/InfosetStatus.h"
#include "core/services/CoreSettings.h"
#include "formats/handlers/BuiltInFormats.h"
#include "formats/handlers/FileFormatManager.h"
#include "formats/handlers/GloamFormat.h"
#include "platform/fs/PlatFS.h"

namespace KelvraCore {

using KelvraCommon::FileSystemUtilities;
using Tarvo::CString;
using Velmira::FBFileFormat;

namespace {

constexpr int32_t kChangesChildrenKind = 6;

bool IsGood(const InfosetRef& infoset) { return infoset && infoset->GetStatus() == kStatusGood; }

InfosetStatus OutOfDate() { return InfosetStatus(CString("OutOfDate"), kStatusBad, 2); }

/// What the comparison found.
struct Change {
  bool replaced = false;   // a new item at the old path
  bool modified = false;   // modification time
  bool resized = false;    // size
  bool invisibility = false;
  bool attributes = false; // locked, invisible or write permission
  bool full = false;       // a raw-handling change that counts as a new content
  bool keepsHandler = false;
  bool thumbnail = false;  // a raw file's rendering
  bool metadata = false;   // a raw file's settings
  /// The content itself: every rendition and the metadata are out of date.
  bool Content() const { return replaced || modified || resized || full; }
  bool Any() const { return Content() || attributes || thumbnail || metadata; }
};

} // namespace

FileSystemModel::ChangeMarks FileSystemModel::ReadChangeMarks(const CString& path) {
  ChangeMarks marks;
  const std::string& bytes = PathText(path);
  struct stat info {};
  if (bytes.empty() || plat::fs::LStatus(bytes, info) != 0)
    return marks;
  marks.seconds = static_cast<int64_t>(info.st_mtim.tv_sec);
  marks.nanoseconds = static_cast<int32_t>(info.st_mtim.tv_nsec);
  marks.inode = static_cast<uint64_t>(info.st_ino);
  marks.changeTime = static_cast<uint64_t>(info.st_ctim.tv_sec) * 1000000000u +
                     static_cast<uint64_t>(info.st_ctim.tv_nsec);
  marks.found = true;
  return marks;
}

void FileSystemModel::CheckForChanges(int32_t* error) {
  if (error)
    *error = 0;
  CacheElementRef purged;
  {
    ModelMutexLocker hold(fMutex);
    // The computer and other items without a path have nothing on disk.
    if (fTerminated || !fElement || fFullPath.IsEmpty() ||
        Kind(kChangesChildrenKind).state == kRunning)
      return;
    const CacheElementRef element = fElement;
    EnsureStamp();
    ZFileInformation* recorded = GetFileInformation();
    const ChangeMarks recordedMarks = KeptChangeMarks();

    Change change;
    ZFileSpec current(Spec());
    CString newRenderDigest;
    unsigned long modLow = 0, modHigh = 0;
    bool locked = false, invisible = false;
    unsigned long long size = 0;
    const ChangeMarks marks = ReadChangeMarks(fFullPath);
    if (!FileSystemUtilities::GetBasicFileInfo(Spec(), &modLow, &modHigh, nullptr, nullptr, &locked,
                                               &invisible, &size) ||
        (marks.found && recordedMarks.found && marks.inode != recordedMarks.inode)) {
      ZFileSpec byPath(fFullPath);
      if (!byPath.IsValid()) {
        purged = element;
      } else {
        change.replaced = true;
        current = byPath;
      }
    } else {
      const uint64_t modified = (uint64_t(modHigh) << 32) | uint64_t(modLow);
      change.modified = modified != fStampSeconds ||
                        marks.found != recordedMarks.found ||
                        marks.seconds != recordedMarks.seconds ||
                        marks.nanoseconds != recordedMarks.nanoseconds;
      change.resized = size != recorded->GetFileSize64();
      change.invisibility = invisible != recorded->IsInvisible();
      change.attributes = change.invisibility || locked != recorded->IsLocked();
      if (!change.attributes) {
        auto item = element->GetItemInfoset();
        if (IsGood(item)) {
          int32_t access = 0;
          const bool noPermission = CheckWriteAccess(access);
          change.attributes = (item->HasNoWritePermission() != 0) != noPermission;
        }
      }
    }

    if (!purged) {
      const bool container = IsContainer();
      Velmira::RawSupportType raw = Velmira::kRawNone;
      if (!container && !change.replaced) {
        FBFileFormat* format = GetFileFormat();
        const bool firstFlag = GetFirstNonRawHandlingFlag();
        // An answer still pending is one the built-in converter gives a
        // JPEG name without the JPEG names' flag: "a JPEG it can also
        // take" or "not its own", neither of which changes anything below.
        // It is left to the reader that needs it, unasked: asking opens
        // the file. Should the flag be on now, it is asked.
        raw = fRawSupportPending && !firstFlag ? Velmira::kRawNone : RawSupport();
        const bool secondFlag = GetSecondNonRawHandlingFlag();
        if (IsRawHandler(format)) {
          if ((raw == Velmira::kRawJPEG && !firstFlag) || (raw == Velmira::kRawTIFF && !secondFlag)) {
            change.full = true;
          } else {
            CString renderDigest, metadataDigest;
            Velmira::GloamFormat::GetDigests(current, renderDigest, metadataDigest);
            const bool noDigests = fRenderDigest.IsEmpty() && fMetadataDigest.IsEmpty();
            if ((IsGood(element->GetThumbnailInfoset()) || IsGood(element->GetPreviewInfoset())) &&
                renderDigest.UTF8String() != fRenderDigest.UTF8String()) {
              if (noDigests)
                change.full = change.keepsHandler = true;
              else
                change.thumbnail = true;
              newRenderDigest = renderDigest;
            }
            if (IsGood(element->GetMetadataInfoset()) &&
                metadataDigest.UTF8String() != fMetadataDigest.UTF8String()) {
              if (noDigests)
                change.full = change.keepsHandler = true;
              else
                change.metadata = true;
            }
          }
        } else {
          if ((raw == Velmira::kRawJPEG && firstFlag) || (raw == Velmira::kRawTIFF && secondFlag)) {
            change.full = true;
          } else if (fRenderDigest.NotEmpty() || fMetadataDigest.NotEmpty()) {
            change.full = change.keepsHandler = true;
          } else if (format == Velmira::FBUnknownFileFormat::Instance().get()) {
            long rawError = 0;
            const auto answer = Velmira::GloamFormat::IsGloamHandledFile(
                current, current.GetExtension(), &rawError);
            if (error)
              *error = static_cast<int32_t>(rawError);
            if (answer == Velmira::kRawFile)
              change.full = true;
          }
        }
      }
      if (!change.Any()) {
        ZFileSpec fresh(Spec());
        fresh.ClearCache();
        CString name;
        fresh.GetDisplayName(name);
        if (name.NotEmpty() && name.UTF8String() != fDisplayName.UTF8String()) {
          fDisplayName = name;
          Kind(1).cookie = CString();
          element->SetName(name);
          element->SetImmediateStatus(InfosetStatus(EnsureImmediateCookie(), kStatusGood, 2));
        }
        return;
      }

      ResetFileSpec(current);
      if (change.modified || change.resized || change.invisibility || change.replaced)
        ComputeImmediateInfoset(element);
      else
        element->SetImmediateStatus(InfosetStatus(EnsureImmediateCookie(), kStatusGood, 2));
      if (change.attributes || change.replaced) {
        ComputeItemInfoset(element);
        if (IsGood(element->GetIconInfoset()))
          ComputeIconInfoset(element);
      }

      if (container) {
        ComputeItemContent(element, 2, 4);
        if ((change.modified || change.replaced) && Kind(kChangesChildrenKind).state != kRunning &&
            !fEnumerationFailed && element->GetChildrenInfoset())
          element->SetChildrenStatus(InfosetStatus(CString("Children-out-of-date"), kStatusBad, 2));
        return;
      }

      if (change.Content()) {
        if (IsGood(element->GetItemContentInfoset())) {
          FBFileFormat* format = fFileFormat;
          if (!change.keepsHandler) {
            FBFileFormat* best = nullptr;
            Velmira::RawSupportType bestRaw = Velmira::kRawNone;
            if (!IsSpecialItem()) {
              try {
                best = Velmira::FileFormatManager::GetBestFormatForFile(
                    Spec(), GetFirstNonRawHandlingFlag(), GetSecondNonRawHandlingFlag(), &bestRaw);
              } catch (...) {
                best = nullptr;
              }
            }
            if (best && (best != fFileFormat || bestRaw != RawSupport())) {
              ApplyFileFormat(best, true, bestRaw);
              format = nullptr;
            }
          } else if (format) {
            ApplyFileFormat(format, true, RawSupport());
            format = nullptr;
          }
          if (format && format->CanHandleMultiplePages()) {
            element->SetPageCount(static_cast<int32_t>(format->PageCount(Spec())));
            const CString cookie = MakeItemContentCookie();
            Kind(3).cookie = cookie;
            element->SetItemContentStatus(InfosetStatus(cookie, kStatusGood, 2));
          }
        }
        if (IsGood(element->GetGloamInfoset()))
          element->SetGloamStatus(OutOfDate());
        if (IsGood(element->GetThumbnailInfoset()))
          element->SetThumbnailStatus(OutOfDate());
        if (IsGood(element->GetPreviewInfoset()))
          element->SetPreviewStatus(OutOfDate());
        if (IsGood(element->GetFullsizeInfoset()))
          element->SetFullsizeStatus(OutOfDate());
        if (IsGood(element->GetMetadataInfoset()))
          element->SetMetadataStatus(OutOfDate());
        if (IsGood(element->GetQuickMetadataInfoset()))
          element->SetQuickMetadataStatus(OutOfDate());
        if (Spec().IsAlias(nullptr) && IsGood(element->GetLinkTargetInfoset()))
          element->SetLinkTargetStatus(OutOfDate());
        return;
      }

      if (change.thumbnail) {
        auto thumbnail = element->GetThumbnailInfoset();
        if (IsGood(thumbnail)) {
          if (thumbnail->HasHighQualityThumbnail())
            element->SetThumbnailStatus(OutOfDate());
          else
            fRenderDigest = newRenderDigest;
        }
        auto preview = element->GetPreviewInfoset();
        if (IsGood(preview) && preview->HasHighQualityPreview())
          element->SetPreviewStatus(OutOfDate());
        if (IsGood(element->GetFullsizeInfoset()))
          element->SetFullsizeStatus(OutOfDate());
      }
      if (change.metadata && IsGood(element->GetMetadataInfoset())) {
        element->SetMetadataStatus(OutOfDate());
        element->SetQuickMetadataStatus(OutOfDate());
      }
      return;
    }
  }
  // Gone: the element leaves the cache. Its listeners run without the
  // model's mutex.
  if (purged)
    purged->Purge();
}

} // namespace KelvraCore
