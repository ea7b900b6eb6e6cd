//===- core/fileops/SetXMPOperator.cpp - XMP packets into files ----===//
#include "core/fileops/SetXMPOperator.h"

#include "core/fileops/PendingMetadataWrites.h"

#include <thread>

#include <boost/make_shared.hpp>

#include "common/GlobalHaltSignal.h"
#include "common/ZFileSpec.h"
#include "core/fs/FileSystemModel.h"
#include "core/extraction/NewExtractor.h"
#include "core/metadata/MutableMetadata.h"
#include "core/nodes/Infoset.h"
#include "core/cache/InfosetKinds.h"
#include "core/cache/KelvraNode.h"
#include "core/services/CoreLifecycle.h"
#include "core/services/JobManagers.h"
#include "framework/runtime/CSystemTime.h"
#include "framework/runtime/CThread.h"

namespace KelvraCore {

using Tarvo::CString;

namespace {

// TestDescriptor and TestCapability are read as three-way answers: 1 is yes, this value means the
// infoset has to be fetched first, and anything else is no.
constexpr uint8_t kNotKnownYet = 2;
constexpr int32_t kInfosetGood = 4;
// Rounds of waiting for an infoset whose answer is not known yet.
constexpr int kKnowledgeRounds = 3;

double MetadataClockNow() { return Tarvo::CSystemTime::Now().Seconds(); }

/// The last metadata FetchMetadata answered on this thread, and its node.
struct LastFetched {
  // Only compared with another node's address, never dereferenced, so it need not keep the node
  // alive.
  const KelvraNode* node = nullptr;
  boost::shared_ptr<Metadata> metadata;
};
// Links GetMetadataToWrite to PrepareWrite, which must therefore follow on the same thread with no
// fetch for another node in between. Being per thread, it needs no lock.
thread_local LastFetched tLastFetched;

/// A conflict's message, with the node whose file could not be written as
/// its data.
class NodeConflictMessage final : public OperatorMessageData {
public:
  NodeConflictMessage(const OperatorRef& op, int32_t operationStatus, int32_t processingStatus,
                      const KelvraNodeRef& node)
      : OperatorMessageData(op, operationStatus, processingStatus), fNode(node) {}
  boost::shared_ptr<void> GetData() const override { return fNode; }

private:
  KelvraNodeRef fNode;
};

} // namespace

/// Keeps the operator alive while an answer is pending and the job is out
/// of the queue: it waits for the answer (or the stop) and lets go.
class SetXMPOperator::SetXMPConflictHandlingThread final : public Tarvo::CThread {
public:
  // The previous Run must be over before a new operator is stored; otherwise its closing swap
  // could take away the operator meant for the next wait.
  void StartWithOperator(const boost::shared_ptr<SetXMPOperator>& op) {
    while (HasTask()) // the wait of the previous conflict is ending
      std::this_thread::yield();
    {
      std::lock_guard<std::mutex> hold(fMutex);
      fOperator = op;
    }
    Start(0);
  }
  long Run() override {
    boost::shared_ptr<SetXMPOperator> op;
    {
      std::lock_guard<std::mutex> hold(fMutex);
      op = fOperator;
    }
    // An exception must not leave Run, or the steps below that let go of the operator would be
    // skipped.
    if (op) {
      try {
        op->WaitForAnswer();
      } catch (...) {
      }
    }
    CleanupThreadResources();
    op.reset();
    // Declared outside the locked block so that it is released after the mutex. The operator owns
    // this thread object and so the mutex too; dropping the last reference under the lock would
    // destroy a mutex still held.
    boost::shared_ptr<SetXMPOperator> last;
    {
      std::lock_guard<std::mutex> hold(fMutex);
      last.swap(fOperator);
    }
    return 0; // `last` may destroy the operator, and this thread with it
  }

private:
  std::mutex fMutex;
  // Operator and thread hold each other while this is set; Run empties it, so the cycle lasts only
  // as long as the wait.
  boost::shared_ptr<SetXMPOperator> fOperator;
};

// Construction ---------------------------------------------------------------------------

boost::shared_ptr<SetXMPOperator>
SetXMPOperator::Create(const NodeList& nodes, const CallbackRef& callback,
                       const std::vector<boost::shared_ptr<MutableMetadata>>& packets,
                       int32_t option, bool noDialog, const CString& progressMessage) {
  boost::shared_ptr<SetXMPOperator> op(
      new SetXMPOperator(nodes, callback, packets, option, noDialog, progressMessage));
  op->BindSelf(op);
  return op;
}

// Packets are matched to nodes by position, so a text that fails to parse leaves a null in its
// place: of three texts with a bad second one, the third packet still belongs to the third node.
boost::shared_ptr<SetXMPOperator> SetXMPOperator::CreateFromText(const NodeList& nodes,
                                                                 const CallbackRef& callback,
                                                                 const std::vector<CString>& texts,
                                                                 int32_t option, bool noDialog,
                                                                 const CString& progressMessage) {
  std::vector<boost::shared_ptr<MutableMetadata>> packets;
  for (const CString& text : texts) {
    auto packet = boost::make_shared<MutableMetadata>();
    try {
      packet->ReplacePacketFromText(text);
    } catch (...) {
      packet.reset();
    }
    packets.push_back(packet);
  }
  // A node whose text did not parse is passed over by the job.
  return Create(nodes, callback, packets, option, noDialog, progressMessage);
}

// The packets are stored twice: fGiven keeps what the caller passed, for every later Start, while
// fPackets holds the current run's and is emptied at its end.
SetXMPOperator::SetXMPOperator(const NodeList& nodes, const CallbackRef& callback,
                               const std::vector<boost::shared_ptr<MutableMetadata>>& packets,
                               int32_t option, bool noDialog, const CString& progressMessage)
    : Operator(option), fPackets(packets), fGiven(packets),
      fConflictThread(std::make_unique<SetXMPConflictHandlingThread>()) {
  fNodes = nodes;
  fPurpose = kPurposeSetXmp;
  SetType(kOperatorTypeBackground);
  SetCallback(callback);
  SetUISuppressed(noDialog);
  SetProgressMessage(progressMessage);
  SetTotalNodeCount(static_cast<uint32_t>(nodes.size()));
  Operator::SetProcessedNodeCount(0);
}

// Defined here because SetXMPConflictHandlingThread is complete only in this file, and destroying
// fConflictThread needs the complete type.
SetXMPOperator::~SetXMPOperator() = default;

// The result is a fraction, not a percentage: 3 of 4 files gives 0.75. An empty list gives 0
// instead of dividing by zero.
double SetXMPOperator::GetPercentageComplete() const {
  const uint32_t total = GetTotalNodeCount();
  if (total == 0)
    return 0;
  return double(GetProcessedNodeCount()) / double(total);
}

// The run ----------------------------------------------------------------------------------------

void SetXMPOperator::BeginRun(int32_t operationStatus) {
  SetOperationStatus(operationStatus);
  SetProcessingStatus(kProcessingInProgress);
  fLastNotifyTime = MetadataClockNow();
  fStop = false;
  fEnded = false;
  fAll = 0;
  std::lock_guard<std::mutex> hold(fAnswerLock);
  fUnwritten = 0;
  fFirstUnwritten = OperatorConflictInfo();
}

void SetXMPOperator::Start() {
  std::vector<KelvraNodeRef> nodes(fNodes.begin(), fNodes.end());
  // The files' present metadata is saved once, before the first write, for Restart to put back. A
  // later Start must not take it again, as the files may by then hold this operator's own changes.
  // Operators without given packets skip this.
  if (!fGiven.empty() && !fBeforeTaken) {
    fBeforeTaken = true;
    for (const KelvraNodeRef& node : nodes) {
      boost::shared_ptr<Metadata> current = FetchMetadata(node);
      // Unreadable or unparsable metadata is stored as null, which keeps fBefore in step with the
      // nodes.
      fBefore.push_back(current && !current->ParseFailed() ? boost::make_shared<MutableMetadata>(current)
                                                          : boost::shared_ptr<MutableMetadata>());
    }
  }
  fRestarting = false;
  BeginRun(kOperationIncomplete);
  // Each run writes copies: the job stamps the packets it writes.
  std::vector<boost::shared_ptr<MutableMetadata>> packets;
  for (const boost::shared_ptr<MutableMetadata>& packet : fGiven)
    packets.push_back(packet ? boost::make_shared<MutableMetadata>(packet) : packet);
  fPackets = packets;
  QueueJob(nodes, packets);
}

// Writes back what Start saved, so Start and Restart can alternate as do and undo. It returns
// false when nothing was saved: before the first Start, or when no packets were given. Copies are
// written here too, so fBefore stays fit for another round.
bool SetXMPOperator::Restart() {
  if (!fBeforeTaken)
    return false;
  std::vector<KelvraNodeRef> nodes(fNodes.begin(), fNodes.end());
  std::vector<boost::shared_ptr<MutableMetadata>> packets;
  for (const boost::shared_ptr<MutableMetadata>& packet : fBefore)
    packets.push_back(packet ? boost::make_shared<MutableMetadata>(packet) : packet);
  fRestarting = true;
  BeginRun(kOperationIncomplete);
  fPackets = packets;
  QueueJob(nodes, packets);
  return true;
}

void SetXMPOperator::QueueJob(const std::vector<KelvraNodeRef>& nodes,
                              const std::vector<boost::shared_ptr<MutableMetadata>>& packets) {
  boost::shared_ptr<SetXMPOperator> self = Self();
  if (!self)
    return;
  // The job holds the operator until the end of its last run.
  std::shared_ptr<MetadataWriteOperator> held(self.get(), [self](MetadataWriteOperator*) {});
  // The deleter of held frees nothing; it only captures self. The job's std::shared_ptr thus keeps
  // the boost-owned operator alive without a second owner ever deleting it.
  RCPtr<MetadataWriteJob> job(new MetadataWriteJob(nodes, packets, held, false));
  {
    // Stored before the job is queued, since the job may start at once and both RaiseConflict and
    // Stop look for it here.
    std::lock_guard<std::mutex> hold(fAnswerLock);
    fWriteJob = job;
  }
  MetadataWriteJobManager::GetInstance()->AddJob(ManagedJobRef(job.get()), true);
}

// For subclasses that build packets on demand: the job is given no packets, so they come from
// GetMetadataToWrite. With nothing to write there is no job to end the run, so the final message
// is sent here.
void SetXMPOperator::QueueOrComplete(const std::vector<KelvraNodeRef>& writes) {
  if (writes.empty()) {
    NotifyProgress(true);
    return;
  }
  QueueJob(writes, {});
  NotifyProgress(false);
}

void SetXMPOperator::Send() { SendOperatorMessage(Self()); }

// May come while the job is queued, writing or parked on a conflict. The flag is set first so that
// every later check sees the stop, and the local reference keeps the job alive after fWriteJob is
// cleared.
void SetXMPOperator::Stop() {
  fStop = true;
  RCPtr<MetadataWriteJob> job;
  bool pending;
  {
    std::lock_guard<std::mutex> hold(fAnswerLock);
    job = fWriteJob; // the job, once out of the queue, lets go of the operator
    fWriteJob = RCPtr<MetadataWriteJob>();
    pending = fPending;
    fPending = false;
  }
  if (job)
    ForgetMetadataWriteJob(ManagedJobRef(job.get()));
  fConflictEvent.Signal(); // a waiting conflict (thread or writer) ends
  // A pending conflict means RaiseConflict has already taken the job out of the queue, so it is
  // not removed again.
  if (job && !pending)
    MetadataWriteJobManager::GetInstance()->RemoveJob(ManagedJobRef(job.get()));
  // The exchange lets just one of Stop and NotifyProgress send the final message, whichever gets
  // here first.
  if (fEnded.exchange(true))
    return;
  SetOperationStatus(kOperationCancelled);
  SetProcessingStatus(kProcessingCompleted);
  Send();
}

// Also closes the run when it has been stopped, even if final is false. The statuses are set
// without a callback too, so an owner that polls can still read the outcome.
void SetXMPOperator::NotifyProgress(bool final) {
  if (final || fStop.load()) {
    // One final message: a stop already sent its own.
    if (fEnded.exchange(true))
      return;
    fPackets.clear();
    int32_t unwritten = 0;
    OperatorConflictInfo first;
    {
      std::lock_guard<std::mutex> hold(fAnswerLock);
      // The job holds the operator and the operator holds the job; clearing this breaks the cycle
      // so that both can be freed.
      fWriteJob = RCPtr<MetadataWriteJob>();
      unwritten = fUnwritten;
      first = fFirstUnwritten;
    }
    // A file that was not written and that nobody was asked about is told
    // as an error, naming the first such file.
    if (!fStop.load() && unwritten > 0)
      SetConflictInfo(first);
    // A stop outranks unwritten files: two unwritten files give kOperationInError after a full run
    // but kOperationCancelled after a stop.
    SetOperationStatus(fStop.load() ? kOperationCancelled
                                    : unwritten > 0 ? kOperationInError : kOperationSucceeded);
    SetProcessingStatus(kProcessingCompleted);
    if (!GetCallback())
      return;
    Send();
    fLastNotifyTime = MetadataClockNow();
    return;
  }
  if (!GetCallback())
    return;
  const double now = MetadataClockNow();
  // Keeps progress messages more than half a second apart: after one at 10.0 seconds, a call at
  // 10.5 is dropped and one at 10.6 is sent.
  if (now - fLastNotifyTime <= 0.5)
    return;
  Send();
  fLastNotifyTime = now;
}

// Sent at once, outside the progress limit, and without setting fEnded, so the run goes on and
// still sends its final message.
void SetXMPOperator::ReportError(int32_t type, const ZFileSpec* spec) {
  SetConflictInfo(ConflictRecord(type, spec));
  SetOperationStatus(kOperationInError);
  Send();
}

// Conflicts --------------------------------------------------------------------------------

OperatorConflictInfo SetXMPOperator::ConflictRecord(int32_t type, const ZFileSpec* spec) {
  OperatorConflictInfo info;
  info.conflictType = type;
  if (spec && spec->IsValid()) {
    CString path;
    spec->GetFullPath(path, true, true, false);
    info.originalPath = path;
  }
  return info;
}

// Returns true if the client answered before the callback returned, and false if the question is
// still open. The caller then has to wait or park the job.
bool SetXMPOperator::AskClient(int32_t type, const ZFileSpec& spec, const KelvraNodeRef& node) {
  fCurrent = 0;
  {
    // Reset before the client is called, because the answer may arrive inside Invoke; a later
    // reset would wipe it out.
    std::lock_guard<std::mutex> hold(fAnswerLock);
    fAsking = true;
    fAnswered = false;
  }
  // Must precede the callback: ResolveConflict ignores an answer in any other status.
  SetOperationStatus(kOperationInConflict);
  SetConflictInfo(ConflictRecord(type, &spec));
  if (CallbackRef callback = GetCallback()) {
    boost::shared_ptr<OperatorMessageData> message(
        new NodeConflictMessage(Self(), GetOperationStatus(), GetProcessingStatus(), node));
    struct Done { // the asking ends on every path
      SetXMPOperator& op;
      ~Done() {
        std::lock_guard<std::mutex> hold(op.fAnswerLock);
        op.fAsking = false;
      }
    } done{*this};
    callback->Invoke(2, 0, message);
  }
  std::lock_guard<std::mutex> hold(fAnswerLock);
  fAsking = false;
  return fAnswered;
}

// A result of 0 means the file is not to be dealt with now, because the run has stopped or the job
// has left the queue until an answer comes. Otherwise the result holds the answer's bits, always
// with kAnswerSkip.
uint32_t SetXMPOperator::RaiseConflict(int32_t type, const ZFileSpec& spec,
                                       const KelvraNodeRef& node) {
  if (!GetCallback()) {
    // Nobody to ask: the file is skipped (a busy one tried again), and the
    // run's end says it was not written.
    NoteUnasked(type, spec);
    fCurrent = kAnswerSkip;
    return kAnswerSkip;
  }
  // Quitting: no answer comes any more. A busy file is tried again at once,
  // which finds the halt and keeps the write for the next start.
  if (type == kConflictFileIsBusy && KelvraCommon::GlobalHaltSignal::fHalted.load())
    return kAnswerSkip;
  if (AskClient(type, spec, node))
    return fStop.load() ? 0 : CurrentAnswer() | kAnswerSkip;
  {
    // Still open: the job leaves the queue until the answer brings it back.
    std::lock_guard<std::mutex> hold(fAnswerLock);
    // Checked under the lock that ResumeAfterConflict takes. An answer is therefore either seen
    // here, or it finds fPending set and brings the job back; none falls between.
    if (fAnswered) // answered from another thread meanwhile
      return fStop.load() ? 0 : CurrentAnswer() | kAnswerSkip;
    if (fStop.load())
      return 0;
    fPending = true;
    SetProcessingStatus(kProcessingAwaitingResume);
    if (fWriteJob) {
      MetadataWriteJobManager::GetInstance()->RemoveJob(ManagedJobRef(fWriteJob.get()));
      ParkMetadataWriteJob(ManagedJobRef(fWriteJob.get()));
    }
  }
  // Once the job is out of the queue, this thread's reference keeps the operator alive until the
  // answer or a stop. It is started after the lock is released, as WaitForAnswer takes the same
  // lock.
  if (boost::shared_ptr<SetXMPOperator> self = Self())
    fConflictThread->StartWithOperator(self);
  return 0;
}

void SetXMPOperator::NoteUnasked(int32_t type, const ZFileSpec& spec) {
  // A busy file is tried again; one that stays busy comes back as not
  // written.
  if (type == kConflictFileIsBusy)
    return;
  std::lock_guard<std::mutex> hold(fAnswerLock);
  // The old count is tested, so only the first file's record is kept while later ones just raise
  // the number.
  if (fUnwritten++ == 0)
    fFirstUnwritten = ConflictRecord(type, &spec);
}

// The status check drops late and repeated answers, since the first one moves the status on. For a
// read-only file, kResolutionNoOverride sets kAnswerLeaveReadOnly for this file, and with
// kScopeApplyToAllConflicts in fAll as well.
void SetXMPOperator::ResolveConflict(int32_t type, int32_t resolution, int32_t scope) {
  if (GetOperationStatus() != kOperationInConflict)
    return;
  uint32_t answers = fAll.load();
  uint32_t current = fCurrent.load();
  if (type == kConflictFileIsBusy)
    current |= kAnswerSkip;
  if (resolution == kResolutionNoOverride) {
    if (type == kConflictReadOnlyFileExists) {
      current |= kAnswerLeaveReadOnly;
      answers |= kAnswerLeaveReadOnly;
    }
    if (scope == kScopeApplyToAllConflicts)
      fAll = answers;
  } else if (resolution == kResolutionAbort) {
    // Only the flag is set here; ResumeAfterConflict then wakes a waiting thread, and the flag
    // keeps it from queueing the job again.
    fStop = true;
  }
  // Answer and statuses are stored before the run resumes: a woken writer reads them at once, and
  // setting them later could overwrite what the resumed run has set.
  fCurrent = current;
  SetOperationStatus(kOperationIncomplete);
  SetProcessingStatus(kProcessingInProgress);
  ResumeAfterConflict();
}

// Serves all ways of waiting: an answer inside the callback only sets fAnswered, a blocked writer
// is woken by the event, and a parked job is unparked and queued again.
void SetXMPOperator::ResumeAfterConflict() {
  RCPtr<MetadataWriteJob> requeue;
  {
    std::lock_guard<std::mutex> hold(fAnswerLock);
    fAnswered = true;
    // Answered inside the callback the run simply goes on; a job that left
    // the queue comes back unless the operator stops.
    if (fPending && !fStop.load())
      requeue = fWriteJob;
    if (fPending && fWriteJob)
      UnparkMetadataWriteJob(ManagedJobRef(fWriteJob.get()));
    fPending = false;
  }
  fConflictEvent.Signal();
  // Done after the lock is released, because the job may run at once and need fAnswerLock itself.
  if (requeue)
    MetadataWriteJobManager::GetInstance()->AddJob(ManagedJobRef(requeue.get()), true);
}

// The flags decide, not the event. ResumeAfterConflict signals even when nobody waits, so a
// wake-up may belong to an earlier conflict; the loop then waits again.
void SetXMPOperator::WaitForAnswer() {
  for (;;) {
    {
      std::lock_guard<std::mutex> hold(fAnswerLock);
      if (fAnswered || fStop.load())
        return;
    }
    fConflictEvent.Wait(-1);
  }
}

// Packets ----------------------------------------------------------------------------------

bool SetXMPOperator::IsWriteProtected(const KelvraNodeRef& node) {
  if (!node)
    return true;
  for (int round = 0; round < kKnowledgeRounds; ++round) {
    bool unknown = false;
    for (int32_t descriptor : {KelvraCore::kItemLockedByUser, KelvraCore::kItemNeverWritable, KelvraCore::kItemNoWritePermission}) {
      const uint8_t answer = node->TestDescriptor(descriptor, CallbackRef());
      if (answer == 1)
        return true;
      unknown = unknown || answer == kNotKnownYet;
    }
    if (!unknown)
      return false;
    node->RequestInfoset(kItemInfoset, kPriorityNormal, kLevelUnlimited);
    node->WaitForInfoset(kItemInfoset);
  }
  return true;
}

// Here doubt counts as no, so a file whose capability stays unknown is not treated as having it.
bool SetXMPOperator::HasContentCapability(const KelvraNodeRef& node, int32_t capability) {
  if (!node)
    return false;
  for (int round = 0; round < kKnowledgeRounds; ++round) {
    const uint8_t answer = node->TestCapability(capability, CallbackRef());
    if (answer != kNotKnownYet)
      return answer == 1;
    node->RequestInfoset(kItemContentInfoset, kPriorityNormal, kLevelUnlimited);
    node->WaitForInfoset(kItemContentInfoset);
  }
  return false;
}

// Not a pure query: for a file without the capability of its own it may switch on sidecar XMP in
// the node's model and then ask again. That second question is asked once, and an unknown answer
// counts as no.
bool SetXMPOperator::TakesXmp(const KelvraNodeRef& node) {
  if (HasContentCapability(node, kCanSetXmpCapability))
    return true;
  if (!HasContentCapability(node, KelvraCore::kContentCanDoGloam))
    return false;
  auto model = boost::dynamic_pointer_cast<FileSystemModel>(node->GetModel());
  if (!model)
    return false;
  model->EnableSidecarXmp();
  return node->TestCapability(kCanSetXmpCapability, CallbackRef()) == 1;
}

// Tells whether a packet made for original may go into node. Where there is nothing to compare,
// such as the same node or a model of another kind, the answer is true; otherwise the metadata
// digests of both models must be equal.
bool SetXMPOperator::ReadyForPacketOf(const KelvraNodeRef& node, const KelvraNodeRef& original) {
  if (!node || !original || node == original ||
      original->TestCapability(KelvraCore::kContentCanDoGloam, CallbackRef()) != 1)
    return true;
  auto from = boost::dynamic_pointer_cast<FileSystemModel>(original->GetModel());
  auto to = boost::dynamic_pointer_cast<FileSystemModel>(node->GetModel());
  if (!from || !to)
    return true;
  // Called for its effect, not its result: it has node's metadata extracted if needed before the
  // digests are compared. It also replaces this thread's last fetched entry.
  FetchMetadata(node);
  return TakesXmp(node) && from->GetMetadataDigest().UTF8String() == to->GetMetadataDigest().UTF8String();
}

// Extracts the metadata when the infoset is not good, then checks the status again, so null means
// that the extraction did not help either. That null is recorded as well, so an older result
// cannot pass for this node's.
boost::shared_ptr<Metadata> SetXMPOperator::FetchMetadata(const KelvraNodeRef& node) {
  boost::shared_ptr<Metadata> metadata;
  if (!node)
    return metadata;
  if (node->GetInfosetStatus(kMetadataInfoset) != kInfosetGood) {
    if (auto model = boost::dynamic_pointer_cast<FileSystemModel>(node->GetModel())) {
      RCPtr<NewExtractor> extractor(
          new NewExtractor(boost::static_pointer_cast<ExtractionModel>(model)));
      extractor->ExtractMetadataForNode(nullptr);
    }
  }
  if (node->GetInfosetStatus(kMetadataInfoset) == kInfosetGood)
    node->GetMetadata(&metadata, false, CallbackRef(), 2, 4);
  tLastFetched.node = node.get();
  tLastFetched.metadata = metadata;
  return metadata;
}

// For callers that build a packet out of what the file holds. Unreadable metadata throws, because
// a packet started from nothing would lack the file's other properties. Metadata that failed to
// parse is returned as it is, without pending changes.
boost::shared_ptr<Metadata> SetXMPOperator::FetchMetadataToChange(const KelvraNodeRef& node) {
  boost::shared_ptr<Metadata> metadata = FetchMetadata(node);
  if (!metadata)
    throw MetadataUnreadableNow();
  if (metadata->ParseFailed())
    return metadata;
  // Pending changes go into a copy, which leaves the fetched metadata object as it was.
  auto changed = boost::make_shared<MutableMetadata>(metadata);
  if (!PendingMetadataWrites::Get().ApplyPending(node, *changed))
    return metadata;
  // PrepareWrite has to take the same state the new packet is built on, pending changes included,
  // as its base.
  tLastFetched.metadata = changed;
  return changed;
}

void SetXMPOperator::PrepareWrite(const KelvraNodeRef& node, const boost::shared_ptr<MutableMetadata>& packet,
                                  bool built) {
  // A packet made here comes from what FetchMetadata answered last; one
  // that came with the run replaces what the file holds now.
  if (built && tLastFetched.node == node.get())
    fBase = tLastFetched.metadata;
  else
    fBase = FetchMetadata(node);
  // Marks whose base is stored, so that KeepBusyWrite cannot use it for another node.
  fBaseNode = node.get();
  PendingMetadataWrites& pending = PendingMetadataWrites::Get();
  if (pending.IsPending(node))
    pending.MergeInto(node, fBase, packet);
}

// Reuses the base from PrepareWrite while it belongs to this node. Otherwise, as after NoteWritten
// has dropped it, the metadata is fetched again.
bool SetXMPOperator::KeepBusyWrite(const KelvraNodeRef& node, const boost::shared_ptr<MutableMetadata>& packet) {
  boost::shared_ptr<Metadata> base = fBaseNode == node.get() ? fBase : FetchMetadata(node);
  return PendingMetadataWrites::Get().KeepWrite(node, base, packet);
}

// The base describes the file before the write and is out of date once the write has landed, so it
// is dropped here.
void SetXMPOperator::NoteWritten(const KelvraNodeRef& node) {
  fBase.reset();
  fBaseNode = nullptr;
  PendingMetadataWrites::Get().NoteLanded(node);
}

// The default packet is a copy of the file's own metadata with any pending changes. Subclasses
// override this to make their change, and null means nothing is written for the node.
boost::shared_ptr<MutableMetadata> SetXMPOperator::GetMetadataToWrite(const KelvraNodeRef& node) {
  // A locked or read-only file is refused by its writer, which names it.
  if (!node || !TakesXmp(node))
    return boost::shared_ptr<MutableMetadata>();
  boost::shared_ptr<Metadata> metadata = FetchMetadataToChange(node);
  return boost::make_shared<MutableMetadata>(metadata);
}

} // namespace KelvraCore
