//===- core/operators/MetadataWriteJob.cpp - Queued metadata writes -------===//

#include "core/operators/MetadataWriteJob.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include <boost/weak_ptr.hpp>

#include "common/GlobalHaltSignal.h"
#include "core/metadata/MutableMetadata.h"
#include "common/ZFileSpec.h"
#include "core/nodes/MessageData.h"
#include "core/services/CoreSettings.h"
#include "core/services/FoldersMonitor.h"
#include "core/services/JobManagers.h"
#include "core/services/KelvraController.h"
#include "framework/runtime/KelvraLog.h"
#include "framework/support/CException.h"
#include "platform/xmp/TXMPMeta.h"
#include "platform/xmp/TXMPUtils.h"

namespace KelvraCore {

namespace {

std::atomic<MetadataFileWriter*> gWriter{nullptr};

constexpr int32_t kBusyLimit = 20;
constexpr uint32_t kSkipBit = 2;
constexpr uint32_t kLeaveReadOnlyBit = 4;
constexpr int32_t kStoreUpdates = 2;

void Stamp(MutableMetadata& packet, const XMP_DateTime& when) {
  SXMPMeta copy = packet.GetXMP().Clone();
  copy.SetProperty_Date(kXMP_NS_XMP, "MetadataDate", when, 0);
  packet.AssignPacket(copy);
}

class NodeScope {
public:
  NodeScope(MetadataFileWriter* writer, const KelvraNodeRef& node) : fWriter(writer), fNode(node) {
    if (fWriter)
      fWriter->BeginNode(fNode);
  }
  ~NodeScope() {
    if (fWriter)
      fWriter->EndNode(fNode);
  }
  NodeScope(const NodeScope&) = delete;
  NodeScope& operator=(const NodeScope&) = delete;

private:
  MetadataFileWriter* fWriter;
  KelvraNodeRef fNode;
};

/// Sets the manager's running flag for a run that is not inline.
class RunningScope {
public:
  explicit RunningScope(bool set) : fSet(set) {
    if (fSet)
      MetadataWriteJobManager::GetInstance()->SetRunning(true);
  }
  ~RunningScope() {
    if (fSet)
      MetadataWriteJobManager::GetInstance()->SetRunning(false);
  }
  RunningScope(const RunningScope&) = delete;
  RunningScope& operator=(const RunningScope&) = delete;

private:
  bool fSet;
};

} // namespace

MetadataFileWriter* SetMetadataFileWriter(MetadataFileWriter* writer) {
  return gWriter.exchange(writer);
}

namespace {

/// Renamed nodes by the node they replace; weak both ways, pruned as their
/// nodes go.
struct RenamedNodes {
  std::mutex mutex;
  std::map<const KelvraNode*, std::pair<boost::weak_ptr<KelvraNode>, boost::weak_ptr<KelvraNode>>> next;
};

RenamedNodes& Renamed() {
  static RenamedNodes* const sRenamed = new RenamedNodes();
  return *sRenamed;
}

} // namespace

void NoteRenamedNode(const KelvraNodeRef& from, const KelvraNodeRef& to) {
  if (!from || !to || from == to)
    return;
  RenamedNodes& renamed = Renamed();
  std::lock_guard<std::mutex> hold(renamed.mutex);
  for (auto it = renamed.next.begin(); it != renamed.next.end();)
    it = it->second.first.expired() || it->second.second.expired() ? renamed.next.erase(it) : std::next(it);
  renamed.next[from.get()] = {from, to};
}

KelvraNodeRef CurrentNodeOf(const KelvraNodeRef& node) {
  KelvraNodeRef current = node;
  RenamedNodes& renamed = Renamed();
  std::lock_guard<std::mutex> hold(renamed.mutex);
  // A chain of renames (a batch moves files aside under temporary names
  // first) is followed; a cycle ends it.
  for (std::size_t step = 0; current && step <= renamed.next.size(); ++step) {
    const auto it = renamed.next.find(current.get());
    if (it == renamed.next.end() || it->second.first.lock() != current)
      break;
    KelvraNodeRef to = it->second.second.lock();
    if (!to)
      break;
    current = to;
  }
  return current;
}

namespace {

uint64_t NextJobOrder() {
  static std::atomic<uint64_t> sNext{1};
  return sNext.fetch_add(1);
}

/// Parked jobs, and the jobs waiting behind each (the earlier first). One
/// lock guards both.
std::mutex gParkedMutex;
std::vector<ManagedJobRef> gParked;
std::vector<std::pair<ManagedJobRef, ManagedJobRef>> gBehind; // {earlier, waiting}

/// The jobs waiting behind job, out of gBehind in their order; called with
/// gParkedMutex held.
std::vector<ManagedJobRef> TakeWaitingBehind(const ManagedJobRef& job) {
  std::vector<ManagedJobRef> waiting;
  for (auto it = gBehind.begin(); it != gBehind.end();) {
    if (it->first == job) {
      waiting.push_back(it->second);
      it = gBehind.erase(it);
    } else {
      ++it;
    }
  }
  return waiting;
}

void Requeue(const std::vector<ManagedJobRef>& jobs) {
  for (const ManagedJobRef& job : jobs)
    MetadataWriteJobManager::GetInstance()->AddJob(job, true);
}

} // namespace

MetadataWriteJob::MetadataWriteJob(const std::vector<KelvraNodeRef>& nodes,
                                   const std::vector<boost::shared_ptr<MutableMetadata>>& packets,
                                   const std::shared_ptr<MetadataWriteOperator>& op, bool isInline)
    : ManagedJob(2, MetadataWriteJobManager::GetInstance(), kMetadataWriteJobKind), fNodes(nodes),
      fPackets(packets), fOperator(op), fInline(isInline), fOrder(NextJobOrder()) {
  fProcessed = fOperator ? fOperator->GetInitialProcessedCount() : 0;
}

MetadataWriteJob::~MetadataWriteJob() = default;

namespace {

/// The active browser window's status text (an empty text clears it),
/// when the application listens.
void PostStatusText(const Tarvo::CString& text) {
  AppMessageCallback* callback = GetAppMessageCallback();
  if (callback && *callback)
    (*callback)(kAppMessageStatusText,
                boost::shared_ptr<MessageData>(new MessageData(text, boost::shared_ptr<void>())));
}

} // namespace

void MetadataWriteJob::ShowStatus(const Tarvo::CString& fileName) {
  Tarvo::CString text("$$$/Kelvra/MetadataWriteJob/WritingMetadata=Writing Metadata To ^U^1^U");
  text.ConvertZString();
  text.ReplaceHatParam(1, fileName);
  PostStatusText(text);
  fShowing = true;
}

void MetadataWriteJob::ClearStatus() {
  if (!fShowing)
    return;
  fShowing = false;
  PostStatusText(Tarvo::CString());
}

std::vector<KelvraNodeRef> MetadataWriteJob::GetPendingNodes() const { return fNodes; }

void MetadataWriteJob::Run() {
  RunningScope running(!fInline);
  XMP_DateTime when;
  SXMPUtils::CurrentDateTime(&when);
  SXMPUtils::ConvertToLocalTime(&when);

  MetadataFileWriter* writer = gWriter.load();
  const size_t runLimit = fNodes.size();
  const bool withPackets = !fPackets.empty();

  std::unique_ptr<PauseWatcherScope> watcherPause;
  if (writer && !fNodes.empty() && fNodes.front() && writer->IsFileNode(fNodes.front()))
    watcherPause = std::make_unique<PauseWatcherScope>(
        GetParentFolderWatcher(writer->GetFileSpec(fNodes.front())), true);
  CHaltKelvraCoreComponent storeUpdates(kStoreUpdates);

  size_t index = 0;   // nodes before it threw a system error and stay
  size_t counted = 0; // nodes counted against the run's limit
  int32_t failures = 0;
  bool ending = false;
  try {
    while (index < fNodes.size() && (!withPackets || index < fPackets.size()) &&
           counted < runLimit && !ending) {
      fNodes[index] = CurrentNodeOf(fNodes[index]);
      KelvraNodeRef node = fNodes[index];
      if (WaitBehindEarlierWrite(node)) {
        ending = true; // run again, from this node, after the earlier job
        break;
      }
      bool done = true;
      try {
        if (node) {
          NodeScope handling(writer, node);
          boost::shared_ptr<MutableMetadata> packet;
          bool unreadable = false;
          if (KelvraCommon::GlobalHaltSignal::fHalted.load())
            throw Tarvo::CAbort(true, false);
          if (withPackets) {
            packet = fPackets[index];
          } else if (fOperator) {
            try {
              packet = fOperator->GetMetadataToWrite(node);
            } catch (const MetadataUnreadableNow&) {
              // A busy try: what an earlier try built is what is kept.
              unreadable = true;
              packet = fTriedNode == node ? fTriedPacket : boost::shared_ptr<MutableMetadata>();
            }
          }
          if (!packet && !unreadable) {
            // Passed over: not counted.
            fNodes.erase(fNodes.begin() + index);
            if (withPackets)
              fPackets.erase(fPackets.begin() + index);
            continue;
          }
          if (writer && writer->IsFileNode(node)) {
            MetadataWriteAnswer result = kMetadataWriteBusy;
            if (!unreadable) {
              Stamp(*packet, when);
              if (fOperator)
                fOperator->PrepareWrite(node, packet, !withPackets);
              ShowStatus(writer->GetFileSpec(node).GetBaseName(true, false));
              result = writer->Write(node, packet);
              fTriedNode = result == kMetadataWritten ? KelvraNodeRef() : node;
              fTriedPacket = result == kMetadataWritten ? boost::shared_ptr<MutableMetadata>() : packet;
            }
            if (result == kMetadataWritten) {
              if (fOperator) {
                fOperator->SetBusyConflictCount(0);
                fOperator->NoteWritten(node);
              }
              failures = 0;
            } else {
              ++failures;
              if (fOperator) {
                int32_t type = result;
                bool raise = true;
                if (result == kMetadataWriteBusy) {
                  const int32_t busy = fOperator->GetBusyConflictCount();
                  if (busy < kBusyLimit)
                    fOperator->SetBusyConflictCount(busy + 1);
                  // The file's last try, or tries used up on busy files
                  // before it: kept to land once the file settles, or a
                  // write error that names the file, never a write passed
                  // over in silence.
                  if (busy >= kBusyLimit || failures >= kBusyLimit) {
                    if (fOperator->KeepBusyWrite(node, packet)) {
                      fOperator->SetBusyConflictCount(0);
                      failures = 0;
                      raise = false;
                    } else {
                      type = kMetadataNotWritten;
                    }
                  }
                } else {
                  if (result != kMetadataWriteLocked)
                    fOperator->SetBusyConflictCount(0);
                  else if (fOperator->GetAnswersForAll() & kLeaveReadOnlyBit)
                    raise = false;
                }
                const bool retryable = type == kMetadataWriteBusy;
                if (raise) {
                  const uint32_t answer = fOperator->RaiseConflict(type, writer->GetFileSpec(node), node);
                  if (answer & kSkipBit) {
                    if (retryable && failures < kBusyLimit)
                      continue; // the same node again at once
                    failures = 0;
                  } else if (retryable) {
                    ending = true; // written again when the job resumes
                    break;
                  } else {
                    ending = true;
                  }
                }
                if (!retryable)
                  writer->ResetCachedMetadata(node);
              }
            }
          }
        }
      } catch (const Tarvo::CSystemError&) {
        done = false;
      } catch (const Tarvo::CAbort&) {
        throw;
      } catch (...) {
        // Anything else that breaks off a file fails that file alone: it is
        // raised as failed and passed over, and the run goes on.
        try {
          if (fOperator && writer && node) {
            const uint32_t answer =
                fOperator->RaiseConflict(kMetadataWriteUnexpected, writer->GetFileSpec(node), node);
            if (!(answer & kSkipBit))
              ending = true;
          }
        } catch (...) {
        }
      }
      if (!done) {
        ++index;
        ++counted;
        continue;
      }
      fNodes.erase(fNodes.begin() + index);
      if (withPackets)
        fPackets.erase(fPackets.begin() + index);
      ++fProcessed;
      ++counted;
      if (fOperator && !ending) {
        fOperator->SetProcessedNodeCount(fProcessed);
        if (fProcessed % 5 == 0)
          fOperator->NotifyProgress(false);
        if (fOperator->IsStopRequested())
          ending = true;
      }
    }
  } catch (const Tarvo::CAbort&) {
    ClearStatus();
    if (!fInline) {
      MetadataWriteJobManager::GetInstance()->AddJob(ManagedJobRef(this), true);
      ReleaseWaitingJobs();
    }
    throw;
  }

  if (fOperator && !ending) {
    fOperator->NotifyProgress(true);
    fOperator.reset();
  }
  ClearStatus();
  if (!fInline)
    ReleaseWaitingJobs();
}

size_t MetadataWriteJob::KeepUnwritten() {
  MetadataFileWriter* writer = gWriter.load();
  const bool withPackets = !fPackets.empty();
  size_t kept = 0;
  for (size_t index = 0; index < fNodes.size() && (!withPackets || index < fPackets.size()); ++index) {
    const KelvraNodeRef node = CurrentNodeOf(fNodes[index]);
    if (!node || !fOperator || !writer || !writer->IsFileNode(node))
      continue;
    std::string path;
    try {
      Tarvo::CString full;
      writer->GetFileSpec(node).GetFullPath(full, true, true, true);
      path = full.UTF8String();
      NodeScope handling(writer, node);
      boost::shared_ptr<MutableMetadata> packet;
      bool built = false;
      if (withPackets) {
        packet = fPackets[index];
        if (!packet)
          continue; // a text that did not parse, passed over by a run too
      } else {
        try {
          packet = fOperator->GetMetadataToWrite(node);
          built = true;
          if (!packet)
            continue; // nothing to write, as a run would find
        } catch (const MetadataUnreadableNow&) {
        } catch (const Tarvo::CAbort&) {
        }
        if (!built && fTriedNode == node)
          packet = fTriedPacket; // made against what the operator read then
      }
      if (!packet)
        throw MetadataUnreadableNow();
      if (withPackets || built)
        fOperator->PrepareWrite(node, packet, !withPackets);
      if (fOperator->KeepBusyWrite(node, packet)) {
        ++kept;
        continue;
      }
    } catch (...) {
    }
    KelvraCommon::LogString("A metadata write was not made before quitting and could not be kept: %s",
                            path.c_str());
  }
  fNodes.clear();
  fPackets.clear();
  fOperator.reset();
  fTriedNode.reset();
  fTriedPacket.reset();
  return kept;
}

void ParkMetadataWriteJob(const ManagedJobRef& job) {
  if (!job)
    return;
  std::lock_guard<std::mutex> hold(gParkedMutex);
  if (std::find(gParked.begin(), gParked.end(), job) == gParked.end())
    gParked.push_back(job);
}

void UnparkMetadataWriteJob(const ManagedJobRef& job) {
  std::lock_guard<std::mutex> hold(gParkedMutex);
  gParked.erase(std::remove(gParked.begin(), gParked.end(), job), gParked.end());
}

void ForgetMetadataWriteJob(const ManagedJobRef& job) {
  std::vector<ManagedJobRef> waiting;
  {
    std::lock_guard<std::mutex> hold(gParkedMutex);
    gParked.erase(std::remove(gParked.begin(), gParked.end(), job), gParked.end());
    // Nor does it run once the job it waits behind is done.
    gBehind.erase(std::remove_if(gBehind.begin(), gBehind.end(),
                                 [&](const auto& entry) { return entry.second == job; }),
                  gBehind.end());
    waiting = TakeWaitingBehind(job);
  }
  Requeue(waiting);
}

bool MetadataWriteJob::WaitBehindEarlierWrite(const KelvraNodeRef& node) {
  if (fInline || !node)
    return false;
  std::lock_guard<std::mutex> hold(gParkedMutex);
  for (const ManagedJobRef& job : gParked) {
    auto* parked = dynamic_cast<MetadataWriteJob*>(job.get());
    if (!parked || parked == this || parked->fOrder > fOrder)
      continue;
    // A parked job does not run: its nodes hold still while it waits.
    const bool holds = std::any_of(parked->fNodes.begin(), parked->fNodes.end(), [&](const KelvraNodeRef& other) {
      return other == node || (other && CurrentNodeOf(other) == node);
    });
    if (holds) {
      gBehind.emplace_back(job, ManagedJobRef(this));
      return true;
    }
  }
  return false;
}

void MetadataWriteJob::ReleaseWaitingJobs() {
  std::vector<ManagedJobRef> waiting;
  {
    std::lock_guard<std::mutex> hold(gParkedMutex);
    const ManagedJobRef self(this);
    if (std::find(gParked.begin(), gParked.end(), self) != gParked.end())
      return; // parked again: they keep waiting
    waiting = TakeWaitingBehind(self);
  }
  Requeue(waiting);
}

size_t KeepQueuedMetadataWrites() {
  size_t kept = 0;
  MetadataWriteJobManager* manager = MetadataWriteJobManager::GetInstance();
  std::vector<ManagedJobRef> jobs;
  while (ManagedJobRef job = manager->GetNextJob())
    jobs.push_back(job);
  {
    // A job waiting for an answer that will not come now, and those
    // waiting behind one.
    std::lock_guard<std::mutex> hold(gParkedMutex);
    for (const ManagedJobRef& job : gParked)
      if (std::find(jobs.begin(), jobs.end(), job) == jobs.end())
        jobs.push_back(job);
    for (const auto& [earlier, waiting] : gBehind)
      if (std::find(jobs.begin(), jobs.end(), waiting) == jobs.end())
        jobs.push_back(waiting);
    gParked.clear();
    gBehind.clear();
  }
  for (const ManagedJobRef& job : jobs)
    if (auto* write = dynamic_cast<MetadataWriteJob*>(job.get()))
      kept += write->KeepUnwritten();
  return kept;
}

namespace {

/// The operator of a one-node inline write: every conflict is passed over
/// (a busy file is tried again by the job), and whether the last try of
/// the node landed is kept. A write that lands resets the busy count; a
/// conflict always follows any reset of a try that did not land.
class OutcomeOperator final : public MetadataWriteOperator {
public:
  uint32_t GetInitialProcessedCount() override { return 0; }
  boost::shared_ptr<MutableMetadata> GetMetadataToWrite(const KelvraNodeRef&) override { return {}; }
  uint32_t RaiseConflict(int32_t, const ZFileSpec&, const KelvraNodeRef&) override {
    fFailed = true;
    return kSkipBit;
  }
  void NotifyProgress(bool) override {}
  void SetProcessedNodeCount(uint32_t count) override { fProcessed = count; }
  uint32_t GetAnswersForAll() override { return 0; }
  int32_t GetBusyConflictCount() override { return fBusy; }
  void SetBusyConflictCount(int32_t count) override {
    fBusy = count;
    if (count == 0)
      fFailed = false;
  }
  bool IsStopRequested() override { return false; }

  bool Landed() const { return fProcessed > 0 && !fFailed; }

private:
  int32_t fBusy = 0;
  uint32_t fProcessed = 0;
  bool fFailed = false;
};

} // namespace

bool WriteMetadataNow(const KelvraNodeRef& node, const boost::shared_ptr<MutableMetadata>& packet) {
  if (!node || !packet)
    return false;
  MetadataFileWriter* writer = gWriter.load();
  if (!writer || !writer->IsFileNode(node))
    return false;
  auto outcome = std::make_shared<OutcomeOperator>();
  MetadataWriteJob job({node}, {packet}, outcome, true);
  job.Run();
  return outcome->Landed();
}

} // namespace KelvraCore
