//===- core/operators/MetadataWriteJob.h - Queued metadata writes ---------===//
//
// A MetadataWriteJob writes one packet per node, in order, on the first
// controller thread (or on the thread of an inline user that runs it
// itself). Every packet of a run is stamped with one MetadataDate, taken
// when the run starts. Files that cannot be written are raised as
// conflicts through the job's operator; a busy file is tried up to 20
// times in a row, and then its write is kept by the operator to land later
// or its last try is raised as a write error (never skipped in silence). A halt puts the job back in the
// queue with the node in hand still first, and the next run writes it
// first. At quit the writes still queued are kept by their operators to
// land at the next start (KeepQueuedMetadataWrites).
//
// The job reaches nodes and their files only through the installed
// MetadataFileWriter, which the file-system extension provides (the node
// cache and the model write lie above this layer); without one no node is
// a file and nothing is written. A node whose file was renamed while its
// write waited is written under the name its file has now.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_OPERATORS_METADATAWRITEJOB_H
#define CORE_OPERATORS_METADATAWRITEJOB_H

#include <cstdint>
#include <memory>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "core/services/ManagedJob.h"
#include "framework/text/CString.h"

class ZFileSpec;

namespace KelvraCore {

class KelvraNode;
class MutableMetadata;
using KelvraNodeRef = boost::shared_ptr<KelvraNode>;

/// Thrown by MetadataWriteOperator::GetMetadataToWrite when the file's
/// metadata cannot be read now (another program changed the file while it
/// was read): the write is tried again as a busy file's is, and kept or
/// raised as one is, never passed over as a write with nothing to do.
struct MetadataUnreadableNow {};

/// What a write job asks of the operator that queued it.
class MetadataWriteOperator {
public:
  virtual ~MetadataWriteOperator() = default;
  /// Nodes already counted when the job is made.
  virtual uint32_t GetInitialProcessedCount() = 0;
  /// The packet for a node that came without one; empty to pass it over
  /// (nothing to change). Throws MetadataUnreadableNow when the file's
  /// metadata cannot be read now.
  virtual boost::shared_ptr<MutableMetadata> GetMetadataToWrite(const KelvraNodeRef& node) = 0;
  /// Reports a conflict; answers the resolution bits (2 skip).
  virtual uint32_t RaiseConflict(int32_t type, const ZFileSpec& spec, const KelvraNodeRef& node) = 0;
  virtual void NotifyProgress(bool final) = 0;
  virtual void SetProcessedNodeCount(uint32_t count) = 0;
  /// The answer bits given for all conflicts (4: leave read-only files).
  virtual uint32_t GetAnswersForAll() = 0;
  /// fileIsBusy conflicts raised in a row.
  virtual int32_t GetBusyConflictCount() = 0;
  virtual void SetBusyConflictCount(int32_t count) = 0;
  virtual bool IsStopRequested() = 0;
  /// Before each try of packet into node's file; built: the operator made
  /// it (GetMetadataToWrite), else it came with the job.
  virtual void PrepareWrite(const KelvraNodeRef& /*node*/, const boost::shared_ptr<MutableMetadata>& /*packet*/,
                            bool /*built*/) {}
  /// The write cannot land now (the file stayed busy through every try, or
  /// the program quits before it was made): true when the operator keeps
  /// it to land later (nothing is raised then), false to have it raised as
  /// a write error naming the file.
  virtual bool KeepBusyWrite(const KelvraNodeRef& /*node*/, const boost::shared_ptr<MutableMetadata>& /*packet*/) {
    return false;
  }
  /// The packet landed in node's file.
  virtual void NoteWritten(const KelvraNodeRef& /*node*/) {}
};

/// What writing a packet into a node's file answers: written, or the
/// conflict that the write job raises for the node (the numbers of the
/// operators' ConflictType).
enum MetadataWriteAnswer : int32_t {
  kMetadataWritten = 1,
  kMetadataWriteIsContainer = 3,
  kMetadataWriteLocked = 4,      ///< locked or read-only: kConflictReadOnlyFileExists
  kMetadataWriteMissing = 9,     ///< the file is gone
  kMetadataNotWritten = 12,      ///< kConflictFatalErrorTargetAccessDenied
  kMetadataWriteUnexpected = 13, ///< kConflictFatalErrorUnknown
  kMetadataWriteNoXmp = 17,      ///< the file cannot take XMP
  kMetadataWriteBusy = 18,       ///< busy or refused: kConflictFileIsBusy
};

/// How a packet reaches a node's file.
class MetadataFileWriter {
public:
  virtual ~MetadataFileWriter() = default;
  /// The node stands for a file this writer can write.
  virtual bool IsFileNode(const KelvraNodeRef& node) = 0;
  virtual ZFileSpec GetFileSpec(const KelvraNodeRef& node) = 0;
  /// Brackets the handling of one node (the node keeps a listener so its
  /// cached values stay while it is written); EndNode follows BeginNode on
  /// every path.
  virtual void BeginNode(const KelvraNodeRef& node) = 0;
  virtual void EndNode(const KelvraNodeRef& node) = 0;
  /// Drops the derived caches of the node's cached metadata.
  virtual void ResetCachedMetadata(const KelvraNodeRef& node) = 0;
  /// The user's cancel is thrown as Tarvo::CAbort.
  virtual MetadataWriteAnswer Write(const KelvraNodeRef& node, const boost::shared_ptr<MutableMetadata>& packet) = 0;
};

/// Installs the writer (not owned; null for none) and returns the previous.
MetadataFileWriter* SetMetadataFileWriter(MetadataFileWriter* writer);

/// Notes that the file of `from` now goes by `to` (it was renamed): the
/// writes still queued for `from` go into `to`'s file. Thread-safe; neither
/// node is kept alive by the note.
void NoteRenamedNode(const KelvraNodeRef& from, const KelvraNodeRef& to);
/// The node that `node`'s file goes by now, following its renames; `node`
/// itself when it was not renamed.
KelvraNodeRef CurrentNodeOf(const KelvraNodeRef& node);

/// Writes packet into node's file now, on this thread (an inline run of
/// one node, a busy file tried again as the job does): true when it was
/// written. The renames and copies that carry pending metadata use it, so
/// that a file whose metadata did not land can be named to the user.
bool WriteMetadataNow(const KelvraNodeRef& node, const boost::shared_ptr<MutableMetadata>& packet);

/// At quit, once the controller threads were halted (a halted run puts its
/// job back in the queue, the node in hand first): every queued write job
/// keeps its writes not made yet (KeepUnwritten) and leaves the queue.
/// Answers the writes kept. Call it while the node store is open.
size_t KeepQueuedMetadataWrites();
/// A write job out of the queue while its operator waits for an answer to
/// a conflict it raised: kept at quit with the queued ones until it is
/// taken back (or requeued).
///
/// Writes into one file land in the order they were asked for: a later
/// job that comes to a file which a parked job still has to write waits
/// behind that job, out of the queue, and is queued again once the parked
/// job's run ends without parking again (or the job is forgotten). So a
/// rating given while an earlier one waits for its answer is never undone
/// by the earlier one landing after it.
void ParkMetadataWriteJob(const ManagedJobRef& job);
void UnparkMetadataWriteJob(const ManagedJobRef& job);
/// The job will not run again (its operator stopped): it leaves the parked
/// jobs, and the jobs waiting behind it are queued again.
void ForgetMetadataWriteJob(const ManagedJobRef& job);

class MetadataWriteJob : public ManagedJob {
public:
  MetadataWriteJob(const std::vector<KelvraNodeRef>& nodes,
                   const std::vector<boost::shared_ptr<MutableMetadata>>& packets,
                   const std::shared_ptr<MetadataWriteOperator>& op, bool isInline);
  ~MetadataWriteJob() override;

  void Run() override;
  void Cancel() override {}

  /// Nodes still to write, first the next one.
  std::vector<KelvraNodeRef> GetPendingNodes() const;

  /// The program quits before the job wrote its nodes: the write of each
  /// node still to write (its packet built as a run would build it) is
  /// handed to the operator to keep (KeepBusyWrite), and the job is left
  /// with nothing to write. Answers the writes kept; one the operator does
  /// not keep is logged, naming the file.
  size_t KeepUnwritten();

private:
  /// The status text names the file being written; cleared at the end.
  void ShowStatus(const Tarvo::CString& fileName);
  void ClearStatus();
  /// An earlier job, parked, still has node to write: this job waits
  /// behind it (true), to be queued again when that job's run ends.
  bool WaitBehindEarlierWrite(const KelvraNodeRef& node);
  /// The run ended: the jobs waiting behind this one are queued again,
  /// unless it is parked once more.
  void ReleaseWaitingJobs();

  std::vector<KelvraNodeRef> fNodes;
  std::vector<boost::shared_ptr<MutableMetadata>> fPackets;
  uint32_t fProcessed = 0;
  std::shared_ptr<MetadataWriteOperator> fOperator;
  bool fInline;
  bool fShowing = false;
  /// The packet last built for a node whose try did not land: what a later
  /// try that cannot read the file (or the quit) keeps for it.
  KelvraNodeRef fTriedNode;
  boost::shared_ptr<MutableMetadata> fTriedPacket;
  /// The order in which the jobs were made, the earliest lowest.
  const uint64_t fOrder;
};

} // namespace KelvraCore

#endif
