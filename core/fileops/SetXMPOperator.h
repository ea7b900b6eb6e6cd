//===- core/fileops/SetXMPOperator.h - XMP packets into files ------===//
//
// SetXMPOperator writes one XMP packet into each file of a node list as one
// asynchronous operation. It has no thread of its own: Start queues a
// MetadataWriteJob that the first controller thread runs, and the job asks
// back for packets it was not given (GetMetadataToWrite), for the answer to
// a file it could not write (RaiseConflict) and reports progress. Whole
// packets are written as given, apart from the MetadataDate the job
// stamps; the file-system model decides per file whether the packet goes
// inside the file or into its sidecar, and a file is replaced only by a
// complete new copy.
//
// Restart undoes a run with packets of its own: it writes back each file's
// packet as it was before the first Start (taken then, on the client's
// thread); a later Start writes the given packets again. A file that had
// no metadata to take is left as it is.
//
// A conflict is sent to the client; while the client decides, the job is
// out of the queue and a small conflict thread keeps the operator alive.
// The answer queues the job again, and it goes on where it stopped. An
// answer given inside the callback (a script's) counts as given: the job
// goes on at once with the next file.
//
// It is the base of the operators that compute each file's packet
// themselves: RotateOperator, SetLabelsOperator and SetRatingsOperator.
//
// Answer bits: current answer 0x02 skip the file (for fileIsBusy: try it
// again), 0x04 leave the read-only file; answers for all 0x04 leave every
// read-only file without asking.
//
// Threads: Start, Stop and ResolveConflict on the client's thread; the
// job's calls on the controller thread that runs it. The conflict
// hand-over is guarded by a small lock.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_OPERATORS_FILES_SETXMPOPERATOR_H
#define CORE_OPERATORS_FILES_SETXMPOPERATOR_H

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "core/extensions/ExtensionTypes.h"
#include "core/operators/MetadataWriteJob.h"
#include "core/services/Operator.h"
#include "core/services/SignalEvent.h"
#include "framework/runtime/RCObject.h"
#include "framework/text/CString.h"

class ZFileSpec;

namespace KelvraCore {

class Metadata;
class MutableMetadata;

class SetXMPOperator : public Operator, public MetadataWriteOperator {
public:
  enum : uint32_t {
    kAnswerSkip = 0x02,
    kAnswerLeaveReadOnly = 0x04,
  };

  /// Made inside a shared pointer, not started. packets is empty (each
  /// file's own packet is rewritten) or holds one packet per node.
  static boost::shared_ptr<SetXMPOperator>
  Create(const NodeList& nodes, const CallbackRef& callback,
         const std::vector<boost::shared_ptr<MutableMetadata>>& packets, int32_t option,
         bool noDialog, const Tarvo::CString& progressMessage);
  /// The same with packets given as XMP text; a text that does not parse
  /// leaves its node without a packet of its own.
  static boost::shared_ptr<SetXMPOperator>
  CreateFromText(const NodeList& nodes, const CallbackRef& callback,
                 const std::vector<Tarvo::CString>& packets, int32_t option, bool noDialog,
                 const Tarvo::CString& progressMessage);
  ~SetXMPOperator() override;

  /// Processed over total nodes, 0 to 1; 0 for no nodes.
  double GetPercentageComplete() const override;
  void Start() override;
  void Stop() override;
  bool Resume() override { return false; }
  void ResolveConflict(int32_t type, int32_t resolution, int32_t scope) override;
  /// The packets as they were before the first Start; false without
  /// packets of its own.
  bool Restart() override;

  // What the write job asks -----------------------------------------------------------
  uint32_t GetInitialProcessedCount() override { return 0; }
  boost::shared_ptr<MutableMetadata> GetMetadataToWrite(const KelvraNodeRef& node) override;
  uint32_t RaiseConflict(int32_t type, const ZFileSpec& spec, const KelvraNodeRef& node) override;
  void NotifyProgress(bool final) override;
  void SetProcessedNodeCount(uint32_t count) override { Operator::SetProcessedNodeCount(count); }
  uint32_t GetAnswersForAll() override { return fAll.load(); }
  int32_t GetBusyConflictCount() override { return fBusyConflictCount.load(); }
  void SetBusyConflictCount(int32_t count) override { fBusyConflictCount.store(count); }
  bool IsStopRequested() override { return fStop.load(); }
  /// Lays a change still pending for the file under the packet.
  void PrepareWrite(const KelvraNodeRef& node, const boost::shared_ptr<MutableMetadata>& packet,
                    bool built) override;
  /// Kept as pending (PendingMetadataWrites): its change against the
  /// metadata the packet was made from.
  bool KeepBusyWrite(const KelvraNodeRef& node, const boost::shared_ptr<MutableMetadata>& packet) override;
  void NoteWritten(const KelvraNodeRef& node) override;

  /// Reports an error without waiting: in error, the record, a message;
  /// the status alone without a callback.
  void ReportError(int32_t type, const ZFileSpec* spec);

  // Tests of a node the operators share ----------------------------------------------
  /// Locked by the user, never writable or without write permission; an
  /// answer that stays unknown counts as protected.
  static bool IsWriteProtected(const KelvraNodeRef& node);
  /// A content capability (canSetXmp, canRotate), waiting for the
  /// ItemContent infoset while it is not known: 1 yes, else 0.
  static bool HasContentCapability(const KelvraNodeRef& node, int32_t capability);
  /// Whether the node's file takes XMP (canSetXmp). A raw that the raw
  /// converter handles takes it into its sidecar whether or not its
  /// metadata was read yet: one not read is given its sidecar first, by
  /// the rule a read of its metadata applies.
  static bool TakesXmp(const KelvraNodeRef& node);
  /// Readies NODE, which a file operator just made of ORIGINAL's file (by
  /// a rename, move or copy), for a packet made from ORIGINAL's metadata.
  /// A raw's packet goes into its sidecar, which went with the file, and
  /// only over the metadata it was made from: NODE is read first, and when
  /// its sidecar is not the one ORIGINAL was read from it takes nothing
  /// (false).
  static bool ReadyForPacketOf(const KelvraNodeRef& node, const KelvraNodeRef& original);
  /// The node's metadata, extracted on this thread when the cached one is
  /// not good; empty when there is none. The thread's last answer is kept
  /// as the metadata a packet made from it comes from.
  static boost::shared_ptr<Metadata> FetchMetadata(const KelvraNodeRef& node);
  /// FetchMetadata with the change still pending for the file laid over
  /// it: what a rating, label or turn changes (PendingMetadataWrites).
  /// Throws MetadataUnreadableNow when there is none to read now (the file
  /// kept changing while it was read): the write job tries it again.
  static boost::shared_ptr<Metadata> FetchMetadataToChange(const KelvraNodeRef& node);

protected:
  SetXMPOperator(const NodeList& nodes, const CallbackRef& callback,
                 const std::vector<boost::shared_ptr<MutableMetadata>>& packets, int32_t option,
                 bool noDialog, const Tarvo::CString& progressMessage);
  /// Fills the weak self pointer; the makers call it.
  void BindSelf(const boost::shared_ptr<SetXMPOperator>& self) { fSelf = self; }
  boost::shared_ptr<SetXMPOperator> Self() const { return fSelf.lock(); }

  /// Statuses, the clock, the stop flag and the answers of a new run.
  void BeginRun(int32_t operationStatus);
  /// Queues a job for the nodes (their packets made by GetMetadataToWrite).
  void QueueJob(const std::vector<KelvraNodeRef>& nodes,
                const std::vector<boost::shared_ptr<MutableMetadata>>& packets);
  /// The end of a subclass's Start: a job for the files to write, or
  /// with none the run completes at once.
  void QueueOrComplete(const std::vector<KelvraNodeRef>& writes);
  /// Sends the current statuses.
  void Send();
  /// The conflict record of a type and a file (no file: no path).
  static OperatorConflictInfo ConflictRecord(int32_t type, const ZFileSpec* spec);
  /// Hands the client a conflict and notes whether it answered inside the
  /// call; a subclass then waits or leaves the queue.
  bool AskClient(int32_t type, const ZFileSpec& spec, const KelvraNodeRef& node);
  /// A file passed over with nobody to ask: the run ends in error.
  void NoteUnasked(int32_t type, const ZFileSpec& spec);
  /// Wakes whoever waits for the answer and, unless stopped, queues the job
  /// again (not while the conflict is being asked inside the callback).
  void ResumeAfterConflict();
  /// Waits without limit for an answer or a stop (the writing thread).
  void WaitForAnswer();
  uint32_t CurrentAnswer() const { return fCurrent.load(); }

  static constexpr int32_t kCanSetXmpCapability = 0x2000;

  std::vector<boost::shared_ptr<MutableMetadata>> fPackets;
  std::atomic<bool> fStop{false};

private:
  /// The packets given at construction, for every Start.
  std::vector<boost::shared_ptr<MutableMetadata>> fGiven;
  /// One per node: its packet before the first Start (empty: none).
  std::vector<boost::shared_ptr<MutableMetadata>> fBefore;
  bool fBeforeTaken = false;

private:
  class SetXMPConflictHandlingThread;

  boost::weak_ptr<SetXMPOperator> fSelf;
  std::atomic<double> fLastNotifyTime{0};
  std::atomic<uint32_t> fAll{0};
  std::atomic<uint32_t> fCurrent{0};
  std::atomic<int32_t> fBusyConflictCount{0};
  std::atomic<bool> fEnded{false}; // the final message is sent
  SignalEvent fConflictEvent;
  std::mutex fAnswerLock; // guards the hand-over below and the job pointer
  bool fAsking = false;   // RaiseConflict is inside the callback
  bool fAnswered = false; // the conflict now open has its answer
  bool fPending = false;  // the job left the queue for the answer
  /// Files of this run passed over with nobody to ask, and the first of
  /// them: the run then ends in error, never as succeeded.
  int32_t fUnwritten = 0;
  OperatorConflictInfo fFirstUnwritten;
  RCPtr<MetadataWriteJob> fWriteJob;
  /// What the packet in hand was made from (the writing thread's alone).
  boost::shared_ptr<Metadata> fBase;
  const KelvraNode* fBaseNode = nullptr;
  std::unique_ptr<SetXMPConflictHandlingThread> fConflictThread;
};

} // namespace KelvraCore

#endif
