//===- core/fileops/MoveCopyOperator.h - Copies and moves of nodes --===//
//
// MoveCopyOperator copies or moves a list of nodes into one target folder
// on a worker thread of its own (512 KB stack). Before any file is touched
// it builds the item list (acquiring items that are not files yet), sizes
// every tree and asks the questions that belong before the work (the
// large-operation notice for more than 25 sources, a locked file at the top
// of a move); then it carries each item with its cache record, companion
// files, label and rating and pending metadata, asks the conflicts of
// existing targets (replace, skip, keep both under a numbered name) and
// reports byte progress. A finished run can be undone with Restart: the
// copies go to the Trash, moved items go back.
//
// Nothing is lost on the way:
//   - a copy is built under a temporary name and takes its name only when
//     complete (platform/fs/PlatCopy.h);
//   - the source of a move across volumes is deleted only once its copy is
//     on disk and reads back the same bytes, and the source is unchanged
//     since the copy began; otherwise the source stays and the item is
//     reported (fatalErrorUnknown);
//   - an existing folder that is replaced goes to the Trash, and only once
//     its successor stands at its place;
//   - a new name that is not a leaf name ("", ".", "..", "/" or NUL in it)
//     is refused for its item (-37).
//
// Answer bits (current answer and answers for all): 0x01 replace or merge
// a folder, 0x02 replace a locked item (given as 0x06), 0x04 replace an
// item, 0x08 skip, 0x10 move the locked item, 0x20 leave the locked item,
// 0x40 resolve without asking (a unique name; also the answer of a run
// without callback), 0x80 continue after the large-operation notice.
//
// Threads: Start, Restart and the acquisition run on the caller's thread;
// the preparation, the transfer and the undo on the worker; ResolveConflict
// and Stop on any thread (normally the main thread).
//
//===----------------------------------------------------------------------===//
#ifndef CORE_OPERATORS_FILES_MOVECOPYOPERATOR_H
#define CORE_OPERATORS_FILES_MOVECOPYOPERATOR_H

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "common/FileSystemUtilities.h"
#include "common/ZFileSpec.h"
#include "core/extensions/ExtensionTypes.h"
#include "core/services/Operator.h"
#include "framework/text/CString.h"

namespace Velmira {
class FBFileFormat;
}
namespace plat::fs {
struct TreeStamp;
}

namespace KelvraCore {

class FileSystemModel;
class MutableMetadata;

/// One item of a copy or move.
struct TransferItem {
  KelvraNodeRef node;
  /// Empty for nodes of other models.
  boost::shared_ptr<FileSystemModel> model;
  ZFileSpec source;
  /// Where the item went; empty until then, and again after the undo of a
  /// copy.
  ZFileSpec destination;
  /// Extensions of the companion files that went with the item.
  std::vector<Tarvo::CString> sidecarExtensions;
  /// The node is a container or can give a preview: its cache record goes
  /// with it.
  bool containerOrPreviewable = false;
  /// The source's full path when the item was taken: where an undone move
  /// puts it back (the specification itself follows the moved item).
  std::string sourcePath;
};

class MoveCopyOperator : public WorkerOperator {
public:
  enum : uint32_t {
    kAnswerReplaceFolder = 0x01,
    kAnswerReplaceLocked = 0x02,
    kAnswerReplaceItem = 0x04,
    kAnswerSkipItem = 0x08,
    kAnswerMoveLocked = 0x10,
    kAnswerLeaveLocked = 0x20,
    kAnswerAutoResolve = 0x40,
    kAnswerContinue = 0x80,
  };
  using PendingMetadata = std::map<KelvraNodeRef, boost::shared_ptr<MutableMetadata>>;

  /// Made inside a shared pointer, not started. newNames is empty or holds
  /// one name per source (the renaming transfer).
  static boost::shared_ptr<MoveCopyOperator>
  Create(const ZFileSpec& target, const NodeList& sources, const CallbackRef& callback,
         int32_t option, bool uiSuppressed, const Tarvo::CString& progressMessage,
         const std::vector<Tarvo::CString>& newNames, int32_t purpose);
  ~MoveCopyOperator() override;

  /// Bytes transferred over total bytes, 0 to 1; 0 without bytes.
  double GetPercentageComplete() const override;
  /// Also cancels the file copy in progress.
  void Stop() override;
  void ResolveConflict(int32_t type, int32_t resolution, int32_t scope) override;

  /// Invoked once (kind 2, value 0) at the very end of every run.
  void SetCompletionCallback(const CallbackRef& callback);
  /// Metadata to write onto each transferred item's new node; before Start.
  void SetPendingMetadata(const PendingMetadata& pending);
  /// The names of the transferred items whose pending metadata could not
  /// be written, in the order they were transferred.
  std::vector<Tarvo::CString> GetMetadataFailures() const;

  // For the undo tasks and tests, read once the run has completed.
  const std::vector<TransferItem>& GetItems() const { return fItems; }
  uint64_t GetTotalBytes() const { return fTotalBytes.load(); }
  uint32_t GetAnswersForAll() const { return fAnswers.load(); }
  /// The full path of the resolved target folder with a trailing "/".
  const Tarvo::CString& GetTargetPath() const { return fTargetPath; }

protected:
  MoveCopyOperator(const ZFileSpec& target, const NodeList& sources, const CallbackRef& callback,
                   int32_t option, bool uiSuppressed, const Tarvo::CString& progressMessage,
                   const std::vector<Tarvo::CString>& newNames, int32_t purpose);

  // The frame ---------------------------------------------------------------------
  /// On the caller's thread before the worker: the target path, and the
  /// acquisition of items that are not files yet.
  void Prepare() override;
  void Work() override;
  bool CanRestart() const override { return true; }
  void AfterRun() override;
  /// Builds and checks the item list, once.
  virtual void PrepareItems();
  virtual void Transfer();
  virtual void AfterTransfer() {}

  // Services of the transfer --------------------------------------------------------
  uint32_t AskConflict(int32_t conflictType, const ZFileSpec* item, const ZFileSpec* other);
  void ReportFatalError(int32_t conflictType, const ZFileSpec* item);
  void ReportProgress(const ZFileSpec& item, uint64_t fileSize, uint64_t fileDone);
  static void CopyProgressCallback(uint64_t fileSize, uint64_t fileDone, void* op);
  ZFileSpec MapToTarget(const ZFileSpec& source) const;
  /// False, with nothing made, for a name that is not a leaf name.
  bool MapToTargetWithName(const ZFileSpec& source, const Tarvo::CString& newName,
                           ZFileSpec& out) const;
  void RefreshFolderModel(const ZFileSpec& spec);
  void ApplyPendingMetadata(const KelvraNodeRef& newNode, const KelvraNodeRef& sourceNode);
  Velmira::FBFileFormat* GetNodeFileFormat(const KelvraNodeRef& node);
  void SetNodeFileFormat(const KelvraNodeRef& node, Velmira::FBFileFormat* format);

  // The transfer loops --------------------------------------------------------------
  void TransferItems();
  void TransferItemsWithNames();

  // One item -------------------------------------------------------------------------
  bool TransferFile(const ZFileSpec& source, ZFileSpec& target);
  bool TransferFolder(const ZFileSpec& source, ZFileSpec& target);
  int32_t ResolveFolderMoveConflict(ZFileSpec& target, bool& abort, bool& skip,
                                    const ZFileSpec& source, bool& replace);
  Tarvo::CString UniquifyTarget(ZFileSpec& target);

  /// Checks the built items against their sources and the target, sizes
  /// them and drops those that stay where they are.
  void CheckItems();

  std::vector<TransferItem> fItems;
  bool fPrepared = false;
  SidecarMapRef fSidecars;

private:
  int32_t ClassifyAgainstTarget(const ZFileSpec& source);
  bool AccumulateSize(const ZFileSpec& spec, int32_t depth);
  void UndoCopy();
  void MoveItemsBack();
  /// The copy of one file or folder, its conflicts and retries; for a move
  /// across volumes the source then goes once the copy is verified.
  bool CopyItem(const ZFileSpec& source, ZFileSpec& target, bool folder);
  /// The retries of a copy or move whose target name is taken: up to 16
  /// rounds, each on the kept answers or on one asked, replacing the target
  /// or trying a unique name. False when the item is skipped or declined;
  /// otherwise err and locked hold the last attempt's result.
  bool RetryTakenName(const ZFileSpec& source, ZFileSpec& target, bool move, bool& locked,
                      int32_t& err);
  /// Copies (or on one volume moves) source onto target with a rule.
  int32_t CopyOrMove(const ZFileSpec& source, ZFileSpec& target, bool move,
                     KelvraCommon::CopyFileExistsEnum rule, bool* locked);
  /// A retry that replaces target: an existing folder goes to the Trash
  /// only once the new item stands beside it under a temporary name.
  int32_t ReplaceTarget(const ZFileSpec& source, ZFileSpec& target, bool move);
  /// After a verified copy across volumes, deletes the source.
  bool FinishCrossVolumeMove(const ZFileSpec& source, const ZFileSpec& target);
  KelvraCommon::CopyProgressCookie& Cookie();
  /// The post of a progress, conflict, error or final message.
  void Post() { Send(); }

  ZFileSpec fTargetFolder;
  Tarvo::CString fTargetPath;
  Tarvo::CString fSourceRoot;
  bool fSourceReadOnly = false;
  bool fSourceChecked = false;
  ZFileSpec fCurrentItem;
  std::atomic<uint32_t> fAnswers{0};
  std::atomic<uint32_t> fCurrent{0};
  double fLastPost = 0;
  bool fSameVolume = true;
  uint64_t fCurrentFileSize = 0;
  uint64_t fCounted = 0;
  bool fUntoldFailure = false; ///< a fatal error met with no callback to tell
  std::atomic<uint64_t> fTotalBytes{0};
  std::unique_ptr<KelvraCommon::CopyProgressCookie> fCookie;
  std::mutex fCookieLock;
  PendingMetadata fPending;
  mutable std::mutex fFailuresMutex;
  std::vector<Tarvo::CString> fMetadataFailures;
  CallbackRef fCompletion;
  // Set per copy when the source's tree was stamped before a move across
  // volumes: the stamp the finished copy is checked against.
  bool fVerifyCopies = false;
  std::unique_ptr<plat::fs::TreeStamp> fMoveStamp;
};

} // namespace KelvraCore

#endif
