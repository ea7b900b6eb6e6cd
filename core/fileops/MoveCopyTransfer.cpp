//===- core/fileops/MoveCopyTransfer.cpp - The item loops ---------===//
//
// The two loops over the item list: the plain transfer (each item keeps
// its name) and the renaming transfer (item i takes the i-th new name, its
// companions the same base name); and the undo of a move, which carries
// every item still at its destination back the same way. Each carries with
// its item the cache
// record, the label and rating of the side file, the companion files and
// the pending metadata; while they run the folders they touch send no
// file-system notices and hand-made collections do not list, and at the
// end each folder's subscribers hear once what changed.
//
//===----------------------------------------------------------------------===//
#include "core/cache/InfosetKinds.h"
#include "core/fileops/MoveCopyOperator.h"
#include "core/fileops/TransferPaths.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "core/fs/FileSystemExtension.h"
#include "core/fs/FileSystemModel.h"
#include "core/fs/LabelsAndRatingsFile.h"
#include "core/cache/CacheElement.h"
#include "core/cache/KelvraNode.h"
#include "core/services/FoldersMonitor.h"
#include "core/services/KelvraController.h"

namespace KelvraCore {

using KelvraCommon::FileSystemUtilities;
using Tarvo::CString;
using namespace transfer;

namespace {







/// A file-system model of its own for an item's new place.
boost::shared_ptr<FileSystemModel> NewModelFor(const ZFileSpec& spec) {
  // A null model comes back when no file-system extension exists or the made model is of another
  // kind. CarryRecord treats null as nothing to do, and the rename lists then take an empty new
  // URI.
  auto extension = FileSystemExtension::Instance();
  if (!extension)
    return boost::shared_ptr<FileSystemModel>();
  return boost::dynamic_pointer_cast<FileSystemModel>(
      extension->MakeModel(MakeFileSystemUri(CString::FromUTF8(PathOf(spec)))));
}

/// Moves (move) or copies (copy) the node's cache record to the new place.
void CarryRecord(const KelvraNodeRef& node, const boost::shared_ptr<FileSystemModel>& model,
                 int32_t purpose) {
  // The purpose is a parameter and not read from the run, because the undo passes kPurposeMove for
  // every record it brings back. Any purpose other than copy or move leaves the record alone.
  if (!node || !model || (purpose != kPurposeCopy && purpose != kPurposeMove))
    return;
  boost::shared_ptr<CacheElement> element = node->GetCacheElement();
  if (!element)
    return;
  if (purpose == kPurposeMove)
    element->MoveTo(model->GetURI(), model);
  else
    element->CopyCacheEntry(model->GetURI(), model);
}

/// Files that cannot hold XMP keep their label and rating in their
/// folder's side file: they go along with the item (and leave the source
/// after a move). They are read before the item moves, since its model
/// follows the file; an answer still pending carries nothing.
struct CarriedLabel {
  // False means the new place gets no label or rating written at all. True with an empty label and
  // rating 0 is a different case: those empty values are still written.
  bool carry = false;
  CString label;
  int32_t rating = 0;
  // Kept as text, since after a move nothing stands at this path any more and the old entry can be
  // addressed only by it.
  std::string sourcePath;
};

CarriedLabel ReadLabelAndRating(const KelvraNodeRef& source, const std::string& sourcePath) {
  CarriedLabel carried;
  // Only an answer of exactly 0 counts as "cannot hold XMP". Every other value, and a missing
  // node, returns with carry still false.
  if (!source || source->TestCapability(KelvraCore::kContentCanSetXmp, CallbackRef()) != 0)
    return carried;
  carried.carry = true;
  carried.sourcePath = sourcePath;
  // A failed lookup does not cancel the carrying. The values are reset to empty and 0, so nothing
  // half-filled is written, and after a move the old entry is still blanked.
  if (!LabelsAndRatingsFile::GetInstance().GetLabelAndRating(source, carried.label,
                                                             carried.rating)) {
    carried.label = CString();
    carried.rating = 0;
  }
  return carried;
}

void CarryLabelAndRating(const CarriedLabel& carried, const KelvraNodeRef& placed,
                         int32_t purpose) {
  // A null placed node also leaves the old entry untouched, so the values are not blanked at the
  // source without having been written at the new place.
  if (!carried.carry || !placed)
    return;
  LabelsAndRatingsFile& labels = LabelsAndRatingsFile::GetInstance();
  labels.SetLabel(placed, carried.label);
  labels.SetRating(placed, carried.rating);
  // The old entry is blanked by path, after the new one is set. The transfer loops call Save once
  // after their last item, so a caller added elsewhere has to save as well.
  if (purpose == kPurposeMove) {
    const CString path = CString::FromUTF8(carried.sourcePath);
    labels.SetLabelForPath(path, CString());
    labels.SetRatingForPath(path, 0);
  }
}

/// The watchers a run paused, resumed on every way out of it.
class PausedWatchers {
public:
  // After Finish the list is empty and this resumes nothing. It matters on an early way out, where
  // the watchers resume as after a copy and no subscriber is told.
  ~PausedWatchers() { ResumeFolderWatchers(fWatchers, false); }
  void Pause(const FolderWatcherRef& watcher) {
    // One paused elsewhere is left to whoever paused it.
    if (!watcher || watcher->IsPaused())
      return;
    // The paused check above also keeps a watcher from being listed twice: with items from folders
    // A, B, A, the second visit to A finds its watcher already paused.
    watcher->Pause();
    fWatchers.push_back(watcher);
  }
  /// Resumes them (code 4 after a move, 3 after a copy) and, after a
  /// move, tells their subscribers.
  void Finish(bool moved) {
    std::vector<FolderWatcherRef> watchers;
    // The list is taken out of the member first, so the destructor cannot resume the same watchers
    // a second time.
    watchers.swap(fWatchers);
    // All watchers are resumed before the first one is notified, so no subscriber reacts while
    // another folder of the run is still paused.
    ResumeFolderWatchers(watchers, moved);
    if (moved)
      for (const FolderWatcherRef& watcher : watchers)
        watcher->NotifyChanged();
  }

private:
  // Holds just the watchers that this object paused itself and still has to resume.
  std::vector<FolderWatcherRef> fWatchers;
};

} // namespace

// Each item follows one order: pause its folder, read what the move would make unreadable,
// transfer, then carry record, label, companions and metadata to the final place. A failed item is
// still counted as processed and the loop goes on.
void MoveCopyOperator::TransferItems() {
  const int32_t purpose = GetPurpose();
  const bool moving = purpose == kPurposeMove;
  ZFileSpec targetFolder = fTargetFolder;
  targetFolder.Resolve();
  const FolderWatcherRef targetWatcher = FindFolderWatcher(targetFolder);
  const CString fileSystem =
      FileSystemExtension::Instance() ? FileSystemExtension::Instance()->GetName() : CString();
  PauseArbitraryCollectionThreadScope collections;
  PausedWatchers paused;
  // Made before the first paused.Pause, so the target folder's watcher is handled by this scope
  // first. It is held by pointer so that it can end before the target's subscribers are told at
  // the bottom.
  auto targetScope = std::make_unique<PauseWatcherScope>(targetWatcher, false);
  std::string lastFolder;
  std::vector<std::pair<CString, CString>> renames;
  bool noticed = false;
  bool stopped = false;

  for (TransferItem& item : fItems) {
    // Looked at between items, so an item that was carried still gets its record, label and
    // metadata before the loop ends.
    if (IsStopped() || GetOperationStatus() == kOperationInError) {
      stopped = true;
      break;
    }
    ZFileSpec source = item.source;
    source.ClearCache();
    const std::string sourcePath = PathOf(source);
    const std::string folder = ParentOf(sourcePath);
    // The root ends in one slash: "/a/b/c.jpg" gives "/a/b/", while a file directly under the root
    // gives "/" and not "//". It is set again for each item, as the sources may come from
    // different folders.
    fSourceRoot = CString::FromUTF8(folder == "/" ? folder : folder + "/");
    ZFileSpec target = MapToTarget(source);
    const bool isFolder = source.IsDirectory(false, false);
    if (folder != lastFolder) {
      paused.Pause(GetParentFolderWatcher(source));
      if (isFolder)
        paused.Pause(FindFolderWatcher(source));
      lastFolder = folder;
    }
    // The old URI has to be taken before the transfer, because the node's model follows the moved
    // file. Collections are renamed from this value after the loop.
    CString oldUri;
    if (moving)
      if (KelvraNodeRef node = KelvraNode::GetNode(CString::FromUTF8(sourcePath), fileSystem))
        oldUri = node->GetURI();
    // Worked out per item, since one source can lie on the target's volume and the next on
    // another. The companion loop below overwrites it for its own files.
    fSameVolume = FileSystemUtilities::SameVolume(source, targetFolder);
    const CarriedLabel carried = ReadLabelAndRating(item.node, sourcePath);
    // The target is passed by reference and can come back with another name when a conflict is
    // resolved with a unique one. Everything after this line must use target, not a fresh mapping
    // of the source.
    const bool ok = isFolder ? TransferFolder(source, target) : TransferFile(source, target);
    KelvraNodeRef placed;
    if (ok) {
      target = SpecAt(PathOf(target));
      boost::shared_ptr<FileSystemModel> model = NewModelFor(target);
      if (item.containerOrPreviewable)
        CarryRecord(item.node, model, purpose);
      if (moving) {
        // Sent once per run, at the first item that really moved. No item is named and the answer
        // is not used.
        if (!noticed) {
          AskConflict(kConflictMessageCustom, nullptr, nullptr);
          noticed = true;
        }
        renames.emplace_back(oldUri, model ? model->GetURI() : CString());
      }
      placed = KelvraNode::GetNode(CString::FromUTF8(PathOf(target)));
      CarryLabelAndRating(carried, placed, purpose);
      if (!isFolder && fSidecars) {
        item.sidecarExtensions.clear();
        for (const auto& [master, paths] : *fSidecars) {
          if (master != item.node)
            continue;
          for (const CString& path : paths) {
            KelvraNodeRef sidecar = KelvraNode::GetNode(path);
            // A companion that is itself among the chosen nodes is left out here, since it has its
            // own turn in the item list and would otherwise be transferred twice.
            if (!sidecar || std::find(fNodes.begin(), fNodes.end(), sidecar) != fNodes.end())
              continue;
            const ZFileSpec sidecarSource = SpecAt(sidecar->GetFilePath().UTF8String());
            ZFileSpec sidecarTarget = MapToTarget(sidecarSource);
            fSameVolume = FileSystemUtilities::SameVolume(sidecarSource, targetFolder);
            const bool carried = sidecarSource.IsDirectory(false, false)
                                     ? TransferFolder(sidecarSource, sidecarTarget)
                                     : TransferFile(sidecarSource, sidecarTarget);
            // A companion that fails does not fail its item. It is merely not listed, so the undo
            // will not look for it.
            if (!carried)
              continue;
            // The extension is all the undo needs: for an item now at "/T/a.cr2", the entry "jpg"
            // leads it to "/T/a.jpg".
            item.sidecarExtensions.push_back(
                CString::FromUTF8(ExtensionOf(sidecar->GetFilePath().UTF8String())));
            CString mime;
            // Among companions, only JPEG files have their cache record carried along.
            if (sidecar->GetMimeType(&mime, CallbackRef()) && mime.EqualsASCII("image/jpeg"))
              CarryRecord(sidecar, NewModelFor(SpecAt(PathOf(sidecarTarget))), purpose);
          }
        }
      }
    }
    // Also reached for an item that was not transferred; placed is then null.
    ApplyPendingMetadata(placed, item.node);
    if (ok)
      item.destination = target;
    SetProcessedNodeCount(GetProcessedNodeCount() + 1);
  }

  // What was carried is written down and followed, also after a stop:
  // collections must not keep naming the old places of moved items.
  LabelsAndRatingsFile::GetInstance().Save();
  // The list is filled only by a move, so a copy leaves the collections alone.
  if (!renames.empty()) {
    InvalidateLinkedFilesContainers();
    for (const auto& [from, to] : renames)
      RenamePathInCollections(from, to);
  }
  if (stopped) {
    paused.Finish(false);
    targetScope.reset();
    return;
  }
  // The order matters: the source folders and then the target must be running again before the
  // target's subscribers are told. A target without a watcher has its model refreshed instead.
  paused.Finish(moving);
  targetScope.reset();
  if (targetWatcher)
    targetWatcher->NotifyChanged();
  else
    RefreshFolderModel(targetFolder);
}

// Works in two passes. The first maps every new name without touching a file, the second transfers
// item by item as the plain loop does.
void MoveCopyOperator::TransferItemsWithNames() {
  const int32_t purpose = GetPurpose();
  const bool moving = purpose == kPurposeMove;
  // These lists and named run parallel to fItems: index i means the same item in all of them, so
  // every pass of the first loop must add one entry to each.
  std::vector<ZFileSpec> sources, targets;
  std::vector<bool> named;
  for (std::size_t i = 0; i < fItems.size(); ++i) {
    sources.push_back(fItems[i].source);
    ZFileSpec target;
    // False when the list has no name for this item or the name is refused, for example "a/b". The
    // target entry is then an empty specification that must not be used, which the named check
    // below ensures.
    named.push_back(i < fNames.size() && MapToTargetWithName(fItems[i].source, fNames[i], target));
    targets.push_back(target);
    if (IsStopped())
      return;
  }
  ZFileSpec targetFolder(fTargetPath);
  targetFolder.Resolve();
  const FolderWatcherRef targetWatcher = FindFolderWatcher(targetFolder);
  PauseArbitraryCollectionThreadScope collections;
  PausedWatchers paused;
  auto targetScope = std::make_unique<PauseWatcherScope>(targetWatcher, false);
  std::string lastFolder;

  for (std::size_t i = 0;
       i < fItems.size() && !IsStopped() && GetOperationStatus() != kOperationInError; ++i) {
    TransferItem& item = fItems[i];
    ZFileSpec& source = sources[i];
    ZFileSpec& target = targets[i];
    source.ClearCache();
    if (!named[i]) {
      // A name that is not a leaf name would leave the target folder.
      ReportFatalError(ConflictTypeForResult(-37), &source);
      SetProcessedNodeCount(GetProcessedNodeCount() + 1);
      continue;
    }
    const std::string folder = ParentOf(PathOf(source));
    if (folder != lastFolder) {
      paused.Pause(GetParentFolderWatcher(source));
      lastFolder = folder;
    }
    fSameVolume = FileSystemUtilities::SameVolume(source, targetFolder);
    const CarriedLabel carried = ReadLabelAndRating(item.node, PathOf(source));
    const bool ok = source.IsDirectory(false, false) ? TransferFolder(source, target)
                                                     : TransferFile(source, target);
    KelvraNodeRef placed;
    if (ok) {
      target = SpecAt(PathOf(target));
      if (item.containerOrPreviewable)
        CarryRecord(item.node, NewModelFor(target), purpose);
      placed = KelvraNode::GetNode(CString::FromUTF8(PathOf(target)));
      CarryLabelAndRating(carried, placed, purpose);
      if (fSidecars && item.node) {
        item.sidecarExtensions.clear();
        // The base is read from the final target and not from the requested name. If a conflict
        // turned "new.cr2" into "new-1.cr2", the JPEG companion goes to "new-1.jpg" and stays
        // paired with its item.
        const std::string base = StemOf(PathOf(target));
        for (const auto& [master, paths] : *fSidecars) {
          if (master != item.node)
            continue;
          for (const CString& path : paths) {
            KelvraNodeRef sidecar = KelvraNode::GetNode(path);
            if (!sidecar || std::find(fNodes.begin(), fNodes.end(), sidecar) != fNodes.end())
              continue;
            const ZFileSpec sidecarSource = SpecAt(sidecar->GetFilePath().UTF8String());
            const std::string extension = ExtensionOf(PathOf(sidecarSource));
            ZFileSpec sidecarTarget;
            // A companion without an extension takes the bare base name, so no trailing dot
            // appears.
            if (!MapToTargetWithName(sidecarSource,
                                     CString::FromUTF8(extension.empty() ? base
                                                                         : base + "." + extension),
                                     sidecarTarget))
              continue;
            fSameVolume = FileSystemUtilities::SameVolume(sidecarSource, targetFolder);
            const bool carried = sidecarSource.IsDirectory(false, false)
                                     ? TransferFolder(sidecarSource, sidecarTarget)
                                     : TransferFile(sidecarSource, sidecarTarget);
            if (!carried)
              continue;
            item.sidecarExtensions.push_back(CString::FromUTF8(ExtensionOf(PathOf(sidecarTarget))));
            CString mime;
            if (sidecar->GetMimeType(&mime, CallbackRef()) && mime.EqualsASCII("image/jpeg"))
              CarryRecord(sidecar, NewModelFor(SpecAt(PathOf(sidecarTarget))), purpose);
          }
        }
      }
    }
    ApplyPendingMetadata(placed, item.node);
    if (ok)
      item.destination = target;
    SetProcessedNodeCount(GetProcessedNodeCount() + 1);
  }

  // A stop or an error ends the loop through its condition and still arrives here, so labels
  // already carried are saved and the watchers resumed.
  LabelsAndRatingsFile::GetInstance().Save();
  paused.Finish(moving);
  targetScope.reset();
  if (targetWatcher)
    targetWatcher->NotifyChanged();
  else
    RefreshFolderModel(targetFolder);
}

// Collects the candidates first and changes files only afterwards. Records and labels always
// travel back as a move, whatever the purpose of the run; node lookups and collection renames
// happen only when that purpose is a move.
void MoveCopyOperator::MoveItemsBack() {
  const bool moving = GetPurpose() == kPurposeMove;
  struct Back {
    // Points into fItems, so that list must not grow or shrink while the undo runs.
    TransferItem* item;
    ZFileSpec current;
    ZFileSpec source;
  };
  std::vector<Back> backs;
  for (TransferItem& item : fItems) {
    // Leaves out items that were never carried, that an earlier undo already brought back (their
    // destination is empty), or that have since vanished from the target.
    if (item.destination.IsValid() && item.destination.Exists() && !item.sourcePath.empty())
      backs.push_back({&item, item.destination, SpecAt(item.sourcePath)});
    if (IsStopped())
      return; // nothing has changed
  }
  if (backs.empty())
    return;
  SetProcessedNodeCount(0);
  // The first item's folder stands for all of them, because a run puts its items into one target
  // folder.
  const ZFileSpec folderLeft = SpecAt(ParentOf(PathOf(backs.front().current)));
  const FolderWatcherRef leftWatcher = FindFolderWatcher(folderLeft);
  const CString fileSystem =
      FileSystemExtension::Instance() ? FileSystemExtension::Instance()->GetName() : CString();
  PauseArbitraryCollectionThreadScope collections;
  PausedWatchers paused;
  auto leftScope = std::make_unique<PauseWatcherScope>(leftWatcher, false);
  std::string lastFolder;
  std::vector<std::pair<CString, CString>> renames;

  for (Back& back : backs) {
    if (IsStopped() || GetOperationStatus() == kOperationInError)
      break;
    TransferItem& item = *back.item;
    ZFileSpec current = back.current;
    current.ClearCache();
    const std::string currentPath = PathOf(current);
    const std::string folder = ParentOf(back.item->sourcePath);
    if (folder != lastFolder) {
      paused.Pause(GetParentFolderWatcher(back.source));
      lastFolder = folder;
    }
    KelvraNodeRef node;
    CString oldUri;
    // Looked up before the transfer, while the file still stands at currentPath. The node is
    // needed afterwards to carry the cache record.
    if (moving)
      if ((node = KelvraNode::GetNode(CString::FromUTF8(currentPath), fileSystem)))
        oldUri = node->GetURI();
    // The label and rating the move carried into the target folder's side
    // file go back with the item.
    CarriedLabel carried;
    if (boost::shared_ptr<FileSystemModel> here = NewModelFor(current)) {
      // Unlike the forward transfer, an empty label with rating 0 is not carried, so an item
      // without an entry causes no write in the source folder's side file.
      if (LabelsAndRatingsFile::GetInstance().GetLabelAndRating(here, carried.label,
                                                                carried.rating) &&
          (!carried.label.IsEmpty() || carried.rating != 0)) {
        carried.carry = true;
        carried.sourcePath = currentPath;
      }
    }
    // Compared with the parent folder, since the item's old place itself is normally vacant at
    // this point.
    fSameVolume = FileSystemUtilities::SameVolume(current, back.source.GetParentContainerSpec());
    // A copy, because the transfer may settle on another name when the old place has been taken in
    // the meantime.
    ZFileSpec target = back.source;
    const bool ok = current.IsDirectory(false, false) ? TransferFolder(current, target)
                                                      : TransferFile(current, target);
    if (!ok)
      continue; // it keeps its destination for a later undo
    target = SpecAt(PathOf(target));
    boost::shared_ptr<FileSystemModel> model = NewModelFor(target);
    if (moving)
      renames.emplace_back(oldUri, model ? model->GetURI() : CString());
    if (item.containerOrPreviewable)
      CarryRecord(node, model, kPurposeMove);
    // Emptied only after success, which keeps the item out of the candidates of a second undo.
    item.destination = ZFileSpec();
    CarryLabelAndRating(carried, KelvraNode::GetNode(CString::FromUTF8(PathOf(target))),
                        kPurposeMove);
    // Companions come back beside the item under its base name.
    const std::string fromBase = ParentOf(currentPath) + "/" + StemOf(currentPath) + ".";
    // Example: an item going from "/T/new.cr2" back to "/S/old.cr2" with the extension "xmp" takes
    // "/T/new.xmp" to "/S/old.xmp". This also reverses the companion names given by a renaming
    // transfer.
    const std::string toBase = ParentOf(PathOf(target)) + "/" + StemOf(PathOf(target)) + ".";
    for (const CString& extension : item.sidecarExtensions) {
      const std::string ext = extension.UTF8String();
      const ZFileSpec companion = SpecAt(fromBase + ext);
      // A companion removed since the transfer is passed over without a report.
      if (!companion.Exists())
        continue;
      // Stays null for companions without a JPEG extension, and no record is carried for those.
      // The lookup must come before the transfer, the carrying after it.
      KelvraNodeRef companionNode;
      if (moving &&
          (extension.CompareASCII("jpg", false) == 0 ||
           extension.CompareASCII("jpeg", false) == 0 || extension.CompareASCII("jpe", false) == 0))
        companionNode = KelvraNode::GetNode(CString::FromUTF8(fromBase + ext), fileSystem);
      ZFileSpec companionBack = SpecAt(toBase + ext);
      fSameVolume = FileSystemUtilities::SameVolume(companion, target.GetParentContainerSpec());
      const bool carriedBack = companion.IsDirectory(false, false)
                                   ? TransferFolder(companion, companionBack)
                                   : TransferFile(companion, companionBack);
      if (carriedBack && companionNode)
        CarryRecord(companionNode, NewModelFor(SpecAt(PathOf(companionBack))), kPurposeMove);
    }
    SetProcessedNodeCount(GetProcessedNodeCount() + 1);
  }

  LabelsAndRatingsFile::GetInstance().Save();
  // These pairs run the opposite way to the forward transfer's: from the place in the target
  // folder to the restored one.
  if (!renames.empty()) {
    InvalidateLinkedFilesContainers();
    for (const auto& [from, to] : renames)
      RenamePathInCollections(from, to);
  }
  // The same closing order as after a transfer: the folders that got items back, then the folder
  // they left, and only then the notice for the latter.
  paused.Finish(moving);
  leftScope.reset();
  if (leftWatcher)
    leftWatcher->NotifyChanged();
  else if (folderLeft.IsValid())
    RefreshFolderModel(folderLeft);
}

} // namespace KelvraCore
