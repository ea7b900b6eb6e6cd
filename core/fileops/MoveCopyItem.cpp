//===- core/fileops/MoveCopyItem.cpp - One file or folder ---------===//
//
// The copy or move of one file or folder onto its target: the choice of
// copy or move, the conflicts of an existing target and the answers to
// them, numbered names, replacing, and the end of a move across volumes.
//
//===----------------------------------------------------------------------===//
#include "core/fileops/MoveCopyOperator.h"
#include "core/fileops/TransferPaths.h"

#include <string>

#include "core/operators/UniqueNames.h"
#include "platform/fs/PlatCopy.h"
#include "platform/fs/PlatFS.h"

namespace KelvraCore {

using KelvraCommon::CopyFileExistsEnum;
using KelvraCommon::FileSystemUtilities;
using Tarvo::CString;
using namespace transfer;

namespace {

constexpr int32_t kDupFNErr = -48;
constexpr int32_t kFnfErr = -43;
constexpr int32_t kDiffVolErr = -1303;

// What a copy or move does with a target that exists, by the answers kept
// for every item: replace even a locked one, replace one not locked, or
// fail (and ask).
CopyFileExistsEnum ExistingTargetRule(uint32_t answers) {
  if (answers & MoveCopyOperator::kAnswerReplaceLocked)
    return KelvraCommon::kCopyReplaceAndUnlock;
  if (answers & MoveCopyOperator::kAnswerReplaceItem)
    return KelvraCommon::kCopyReplaceUnlessLocked;
  return KelvraCommon::kCopyFailIfExists;
}

} // namespace

CString MoveCopyOperator::UniquifyTarget(ZFileSpec& target) {
  const std::string path = PathOf(target);
  const std::string unique = UniqueTargetPath(path, target.IsDirectory(false, false));
  target = SpecAt(unique);
  return CString::FromUTF8(LeafOf(unique));
}


int32_t MoveCopyOperator::CopyOrMove(const ZFileSpec& source, ZFileSpec& target, bool move,
                                     CopyFileExistsEnum rule, bool* locked) {
  if (move)
    return FileSystemUtilities::MoveFile(source, target, rule, nullptr, locked);
  KelvraCommon::CopyProgressCookie& cookie = Cookie();
  __atomic_store_n(&cookie.done, false, __ATOMIC_RELEASE);
  cookie.sync = fVerifyCopies;
  cookie.verify = fVerifyCopies;
  cookie.dataCheck = 1;
  const int32_t result = FileSystemUtilities::CopyFile(source, target, rule, &cookie, nullptr, locked);
  if (result == 0)
    target = SpecAt(PathOf(target));
  return result;
}

int32_t MoveCopyOperator::ReplaceTarget(const ZFileSpec& source, ZFileSpec& target, bool move) {
  if (!target.Exists() || !target.IsDirectory(false, false))
    return CopyOrMove(source, target, move, KelvraCommon::kCopyReplaceAndUnlock, nullptr);
  // A folder is replaced only once its successor stands beside it, and it
  // goes to the Trash: what it held is not deleted for good.
  const std::string place = PathOf(target);
  const std::string folder = ParentOf(place);
  const std::string leaf = LeafOf(place);
  ZFileSpec temp = SpecAt(UniqueTargetPath(folder + "/." + leaf + ".replacing", true));
  const std::string sourcePath = PathOf(source);
  if (int32_t err = CopyOrMove(source, temp, move, KelvraCommon::kCopyFailIfExists, nullptr))
    return err;
  CString trashed;
  const int32_t trashError = FileSystemUtilities::TrashDirectory(target, false, trashed);
  if (trashError != 0) {
    // The old folder stays where it was; the new item goes back.
    if (move) {
      ZFileSpec back = SpecAt(sourcePath);
      FileSystemUtilities::MoveFile(temp, back);
    } else {
      CString ignored;
      FileSystemUtilities::TrashDirectory(temp, true, ignored);
    }
    return trashError;
  }
  ZFileSpec placed;
  int32_t err = FileSystemUtilities::RenameFile(temp, CString::FromUTF8(leaf), placed);
  if (err == kDupFNErr) {
    // Something took the name meanwhile: the new item gets a free one.
    ZFileSpec free = SpecAt(place);
    const CString name = UniquifyTarget(free);
    err = FileSystemUtilities::RenameFile(temp, name, placed);
  }
  if (err != 0)
    return err;
  target = SpecAt(PathOf(placed));
  return 0;
}

bool MoveCopyOperator::FinishCrossVolumeMove(const ZFileSpec& source, const ZFileSpec& target) {
  plat::fs::Ref from, to;
  const ZFileSpec placed = SpecAt(PathOf(target));
  // The copy read its files back as it went (dataCheck 0); a copy that
  // did not has them read here.
  const int16_t checked = Cookie().dataCheck;
  if (!fVerifyCopies || !fMoveStamp || checked < 0 || source.AsFSRef(from) != 0 ||
      placed.AsFSRef(to) != 0 || plat::fs::VerifyCopy(from, *fMoveStamp, to, checked == 0) != 0) {
    // The copy cannot be shown to hold what the source holds: the source
    // stays, and so does the copy for the user to look at.
    ReportFatalError(kConflictFatalErrorUnknown, &source);
    return false;
  }
  if (fSourceReadOnly)
    return true;
  if (source.IsDirectory(false, false)) {
    if (!IsStopped() && GetOperationStatus() != kOperationInError) {
      CString ignored;
      FileSystemUtilities::TrashDirectory(source, true, ignored);
    }
  } else {
    FileSystemUtilities::DeleteFile(source);
  }
  return true;
}

bool MoveCopyOperator::RetryTakenName(const ZFileSpec& source, ZFileSpec& target, bool move,
                                      bool& locked, int32_t& err) {
  for (int round = 0; err == kDupFNErr && round < 16; ++round) {
    const uint32_t kept = fAnswers.load();
    bool replace = false;
    if (kept & kAnswerSkipItem)
      return false;
    if (!(kept & kAnswerAutoResolve)) {
      const uint32_t answer = AskConflict(
          locked ? kConflictReadOnlyFileExists : kConflictFileExists, &source, &target);
      if (!(answer & kAnswerAutoResolve)) {
        if (IsStopped())
          return false;
        if (!(answer & (locked ? kAnswerReplaceLocked : kAnswerReplaceItem)))
          return false;
        replace = true;
      }
    }
    SetOperationStatus(kOperationIncomplete);
    SetProcessingStatus(kProcessingInProgress);
    if (replace) {
      err = ReplaceTarget(source, target, move);
    } else {
      UniquifyTarget(target);
      err = CopyOrMove(source, target, move, KelvraCommon::kCopyFailIfExists, &locked);
    }
  }
  return true;
}

bool MoveCopyOperator::CopyItem(const ZFileSpec& source, ZFileSpec& target, bool folder) {
  const bool moving = GetPurpose() == kPurposeMove;
  fVerifyCopies = false;
  if (moving) {
    if (!fMoveStamp)
      fMoveStamp = std::make_unique<plat::fs::TreeStamp>();
    plat::fs::Ref ref;
    fVerifyCopies = source.AsFSRef(ref) == 0 && plat::fs::StampTree(ref, *fMoveStamp) == 0;
  }
  const CopyFileExistsEnum rule = ExistingTargetRule(fAnswers.load());
  bool locked = false;
  int32_t err;
  if (rule != KelvraCommon::kCopyFailIfExists && target.Exists() &&
      target.IsDirectory(false, false) &&
      (rule == KelvraCommon::kCopyReplaceAndUnlock || !FileSystemUtilities::IsFileLocked(target)))
    err = ReplaceTarget(source, target, false);
  else
    err = CopyOrMove(source, target, false, rule, &locked);
  if (!RetryTakenName(source, target, false, locked, err))
    return false;
  if (err != 0) {
    if (IsStopped() && !folder)
      return false;
    ReportFatalError(ConflictTypeForResult(err), &target);
    return false;
  }
  if (moving && !fSameVolume)
    return FinishCrossVolumeMove(source, target);
  return true;
}

bool MoveCopyOperator::TransferFile(const ZFileSpec& source, ZFileSpec& target) {
  fCurrentItem = target;
  unsigned long long size = 0;
  FileSystemUtilities::GetBasicFileInfo(source, nullptr, nullptr, nullptr, nullptr, nullptr,
                                        nullptr, &size);
  fCurrentFileSize = size;
  KelvraCommon::CopyProgressCookie& cookie = Cookie();
  __atomic_store_n(&cookie.done, false, __ATOMIC_RELEASE);
  const int32_t purpose = GetPurpose();
  if (purpose == kPurposeMove && fSameVolume) {
    const CopyFileExistsEnum rule = ExistingTargetRule(fAnswers.load());
    bool locked = false;
    int32_t err = CopyOrMove(source, target, true, rule, &locked);
    if (!RetryTakenName(source, target, true, locked, err))
      return false;
    if (err == kDiffVolErr) {
      // The two folders lie on one device but not on one mount: the move
      // is a copy after all.
      fSameVolume = false;
      return TransferFile(source, target);
    }
    if (err != 0) {
      if (IsStopped())
        return false;
      ReportFatalError(ConflictTypeForResult(err), &target);
      return false;
    }
  } else if (purpose == kPurposeCopy || !fSameVolume) {
    if (!CopyItem(source, target, false))
      return false;
  }
  // A copy's bytes came through its progress; anything else counts whole.
  if (!__atomic_load_n(&cookie.done, __ATOMIC_ACQUIRE))
    ReportProgress(target, size, size);
  fCurrentFileSize = 0;
  fCounted = 0;
  SetProcessingStatus(kProcessingInProgress);
  return true;
}

int32_t MoveCopyOperator::ResolveFolderMoveConflict(ZFileSpec& target, bool& abort, bool& skip,
                                                    const ZFileSpec& source, bool& replace) {
  abort = false;
  skip = false;
  replace = false;
  const int resolved = target.Resolve();
  if (resolved == kFnfErr)
    return 0;
  if (resolved != 0)
    return resolved;
  const uint32_t all = fAnswers.load();
  if (all & kAnswerSkipItem) {
    skip = true;
    return 0;
  }
  if (!(all & kAnswerReplaceFolder)) {
    uint32_t answer = 0;
    const std::string sourcePath = PathOf(source);
    const std::string targetPath = PathOf(target);
    // The existing folder holds the source: replacing it would delete
    // what is being moved.
    if (source.Exists() &&
        (sourcePath == targetPath || (sourcePath.size() > targetPath.size() &&
                                      sourcePath.compare(0, targetPath.size(), targetPath) == 0 &&
                                      sourcePath[targetPath.size()] == '/'))) {
      ReportFatalError(kConflictFatalErrorSameFile, &target);
      abort = true;
    } else {
      answer = (all & kAnswerAutoResolve) ? all
                                          : AskConflict(kConflictTargetFolderExists, nullptr, &target);
    }
    if (IsStopped())
      abort = true;
    if (!(answer & kAnswerReplaceFolder))
      skip = true;
    if (!abort && (answer & kAnswerAutoResolve)) {
      UniquifyTarget(target);
      skip = false;
      return 0;
    }
    if (abort || skip)
      return 0;
  }
  replace = true;
  return 0;
}

bool MoveCopyOperator::TransferFolder(const ZFileSpec& source, ZFileSpec& target) {
  const int32_t purpose = GetPurpose();
  if (purpose == kPurposeCopy || !fSameVolume) {
    SetProcessingStatus(kProcessingInProgress);
    fCurrentItem = target;
    fCurrentFileSize = 0;
    const bool ok = CopyItem(source, target, true);
    fCounted = 0;
    return ok;
  }
  if (purpose != kPurposeMove)
    return true;
  bool abort = false, skip = false, replace = false;
  int32_t err = ResolveFolderMoveConflict(target, abort, skip, source, replace);
  if (err != 0) {
    ReportFatalError(ConflictTypeForResult(err), &target);
    return false;
  }
  if (abort || skip)
    return false;
  if (replace)
    err = ReplaceTarget(source, target, true);
  else
    err = FileSystemUtilities::MoveFile(source, target, KelvraCommon::kCopyFailIfExists, nullptr,
                                        nullptr);
  if (err == kDiffVolErr) {
    fSameVolume = false;
    return TransferFolder(source, target);
  }
  if (err != 0) {
    ReportFatalError(ConflictTypeForResult(err), &source);
    return false;
  }
  target = SpecAt(PathOf(target));
  return true;
}

} // namespace KelvraCore
