#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <boost/make_shared.hpp>

#include "common/GlobalHaltSignal.h"
#include "common/ZFileSpec.h"
#include "core/metadata/MutableMetadata.h"
#include "core/operators/MetadataWriteJob.h"
#include "core/nodes/MessageData.h"
#include "core/services/CoreSettings.h"
#include "core/services/JobManagers.h"
#include "framework/support/CException.h"

using namespace KelvraCore;

namespace {

// The job never looks inside a node itself: it goes through the writer, so
// the nodes here are distinct addresses the fake writer tells apart.
struct Nodes {
  char slots[8] = {};
  KelvraNodeRef operator[](int i) {
    return KelvraNodeRef(KelvraNodeRef(), reinterpret_cast<KelvraNode*>(&slots[i]));
  }
};

/// Writes succeed unless a node has scripted results; each write records
/// the node and the packet's MetadataDate.
class FakeWriter final : public MetadataFileWriter {
public:
  std::map<KelvraNode*, std::deque<int32_t>> results; // the last one repeats
  std::map<KelvraNode*, bool> abortOnce;
  std::vector<std::pair<KelvraNode*, std::string>> writes;
  std::vector<bool> busyDuringWrite;
  int open = 0;

  bool IsFileNode(const KelvraNodeRef&) override { return true; }
  ZFileSpec GetFileSpec(const KelvraNodeRef&) override {
    return ZFileSpec(Tarvo::CString("/nowhere/IMG_7.jpg"));
  }
  void BeginNode(const KelvraNodeRef&) override { ++open; }
  void EndNode(const KelvraNodeRef&) override { --open; }
  void ResetCachedMetadata(const KelvraNodeRef&) override {}
  MetadataWriteAnswer Write(const KelvraNodeRef& node, const boost::shared_ptr<MutableMetadata>& packet) override {
    std::string date;
    packet->GetXMP().GetProperty(kXMP_NS_XMP, "MetadataDate", &date, nullptr);
    writes.emplace_back(node.get(), date);
    busyDuringWrite.push_back(MetadataWriteJobManager::GetInstance()->IsBusy());
    auto abort = abortOnce.find(node.get());
    if (abort != abortOnce.end() && abort->second) {
      abort->second = false;
      throw Tarvo::CAbort(true, false);
    }
    auto scripted = results.find(node.get());
    if (scripted == results.end() || scripted->second.empty())
      return kMetadataWritten;
    const int32_t result = scripted->second.front();
    if (scripted->second.size() > 1)
      scripted->second.pop_front();
    return static_cast<MetadataWriteAnswer>(result);
  }
};

/// Answers every conflict with `answer` and records the conflicts and the
/// progress it was told.
class FakeOperator final : public MetadataWriteOperator {
public:
  uint32_t answer = 2; // skip
  std::vector<std::pair<int32_t, KelvraNode*>> conflicts;
  int finals = 0;
  uint32_t processed = 0;
  int32_t busy = 0;
  bool stop = false;
  bool stopAfterFirst = false;
  uint32_t answersForAll = 0;

  uint32_t GetInitialProcessedCount() override { return 0; }
  boost::shared_ptr<MutableMetadata> GetMetadataToWrite(const KelvraNodeRef&) override {
    // From the readable-th packet on, the file cannot be read (readable < 0: always readable).
    if (readable >= 0 && built >= readable)
      throw MetadataUnreadableNow();
    ++built;
    builtPackets.push_back(boost::make_shared<MutableMetadata>());
    return builtPackets.back();
  }
  uint32_t RaiseConflict(int32_t type, const ZFileSpec&, const KelvraNodeRef& node) override {
    conflicts.emplace_back(type, node.get());
    return answer;
  }
  int readable = -1;
  int built = 0;
  std::vector<boost::shared_ptr<MutableMetadata>> builtPackets;
  void NotifyProgress(bool final) override { finals += final ? 1 : 0; }
  void SetProcessedNodeCount(uint32_t count) override {
    processed = count;
    stop = stop || stopAfterFirst;
  }
  uint32_t GetAnswersForAll() override { return answersForAll; }
  int32_t GetBusyConflictCount() override { return busy; }
  void SetBusyConflictCount(int32_t count) override { busy = count; }
  bool IsStopRequested() override { return stop; }
  bool KeepBusyWrite(const KelvraNodeRef& node, const boost::shared_ptr<MutableMetadata>& packet) override {
    kept.push_back(node.get());
    keptPackets.push_back(packet);
    return keep && packet; // nothing to keep without a packet
  }
  std::vector<boost::shared_ptr<MutableMetadata>> keptPackets;
  void NoteWritten(const KelvraNodeRef& node) override { written.push_back(node.get()); }
  bool keep = false;
  std::vector<KelvraNode*> kept, written;
};

class WriteJobFixture : public ::testing::Test {
protected:
  void SetUp() override {
    previous = SetMetadataFileWriter(&writer);
    MetadataWriteJobManager::GetInstance()->RemoveAllJobs();
  }
  void TearDown() override {
    SetMetadataFileWriter(previous);
    MetadataWriteJobManager::GetInstance()->RemoveAllJobs();
    KelvraCommon::GlobalHaltSignal::fHalted = false;
  }
  ManagedJobRef Job(std::vector<KelvraNodeRef> list, const std::shared_ptr<FakeOperator>& op,
                    size_t packetCount = 0) {
    std::vector<boost::shared_ptr<MutableMetadata>> packets;
    for (size_t i = 0; i < packetCount; ++i)
      packets.push_back(boost::make_shared<MutableMetadata>());
    return ManagedJobRef(new MetadataWriteJob(list, packets, op, false));
  }
  static MetadataWriteJob& AsJob(const ManagedJobRef& job) {
    return static_cast<MetadataWriteJob&>(*job);
  }

  Nodes nodes;
  FakeWriter writer;
  MetadataFileWriter* previous = nullptr;
};

TEST_F(WriteJobFixture, JobsRunInQueueOrderAndARunSharesOneStamp) {
  MetadataWriteJobManager* manager = MetadataWriteJobManager::GetInstance();
  auto op = std::make_shared<FakeOperator>();
  manager->AddJob(Job({nodes[0], nodes[1], nodes[2]}, op, 3), false);
  manager->AddJob(Job({nodes[3]}, nullptr, 1), false);
  EXPECT_TRUE(manager->IsBusy());

  while (ManagedJobRef next = manager->GetNextJob())
    next->Run();
  EXPECT_FALSE(manager->IsBusy());

  ASSERT_EQ(writer.writes.size(), 4u);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(writer.writes[i].first, nodes[i].get()) << i;
  const std::string stamp = writer.writes[0].second;
  EXPECT_FALSE(stamp.empty());
  EXPECT_EQ(writer.writes[1].second, stamp);
  EXPECT_EQ(writer.writes[2].second, stamp);
  for (bool busy : writer.busyDuringWrite)
    EXPECT_TRUE(busy);
  EXPECT_EQ(op->processed, 3u);
  EXPECT_EQ(op->finals, 1);
  EXPECT_EQ(writer.open, 0);
}

TEST_F(WriteJobFixture, EndsWithTheShorterListAndAnEmptyJobStillFinishes) {
  auto op = std::make_shared<FakeOperator>();
  ManagedJobRef job = Job({nodes[0], nodes[1], nodes[2]}, op, 2);
  job->Run();
  EXPECT_EQ(writer.writes.size(), 2u);
  EXPECT_EQ(op->finals, 1);

  auto empty = std::make_shared<FakeOperator>();
  Job({}, empty)->Run();
  EXPECT_EQ(empty->finals, 1);
}

TEST_F(WriteJobFixture, AFailingWriteIsRaisedAndSkippedOrEndsTheRun) {
  struct Case {
    uint32_t answer;
    size_t writes;   // b fails with 12, then c
    size_t pending;  // left in the job
    int finals;
  };
  for (const Case& c : {Case{2, 3, 0, 1}, Case{1, 2, 1, 0}}) {
    SCOPED_TRACE(c.answer);
    writer.writes.clear();
    writer.results[nodes[1].get()] = {12};
    auto op = std::make_shared<FakeOperator>();
    op->answer = c.answer;
    ManagedJobRef job = Job({nodes[0], nodes[1], nodes[2]}, op);
    job->Run();
    ASSERT_EQ(op->conflicts.size(), 1u);
    EXPECT_EQ(op->conflicts[0], std::make_pair(int32_t{12}, nodes[1].get()));
    EXPECT_EQ(writer.writes.size(), c.writes);
    EXPECT_EQ(AsJob(job).GetPendingNodes().size(), c.pending);
    EXPECT_EQ(op->finals, c.finals);
  }
}

TEST_F(WriteJobFixture, AStopEndsAfterTheFileInHandAndReadOnlyFilesLeftForAllRaiseNothing) {
  auto stopping = std::make_shared<FakeOperator>();
  stopping->stopAfterFirst = true;
  ManagedJobRef job = Job({nodes[0], nodes[1]}, stopping);
  job->Run();
  EXPECT_EQ(writer.writes.size(), 1u);
  EXPECT_EQ(AsJob(job).GetPendingNodes().size(), 1u);
  EXPECT_EQ(stopping->finals, 0);

  writer.writes.clear();
  writer.results[nodes[2].get()] = {4};
  auto leaving = std::make_shared<FakeOperator>();
  leaving->answersForAll = 4;
  Job({nodes[2], nodes[3]}, leaving)->Run();
  EXPECT_TRUE(leaving->conflicts.empty());
  EXPECT_EQ(writer.writes.size(), 2u);
  EXPECT_EQ(leaving->processed, 2u);
  EXPECT_EQ(leaving->finals, 1);
}

TEST_F(WriteJobFixture, ABusyFileIsTriedTwentyTimesAndItsLastTryIsAWriteError) {
  writer.results[nodes[0].get()] = {18};
  writer.results[nodes[1].get()] = {18};
  auto op = std::make_shared<FakeOperator>();
  Job({nodes[0], nodes[1], nodes[2]}, op)->Run();

  // The twentieth try of the first file is its write error: it is named.
  ASSERT_EQ(op->conflicts.size(), 21u);
  for (int i = 0; i < 19; ++i)
    EXPECT_EQ(op->conflicts[i], std::make_pair(int32_t{18}, nodes[0].get())) << i;
  EXPECT_EQ(op->conflicts[19], std::make_pair(int32_t{12}, nodes[0].get()));
  EXPECT_EQ(op->conflicts[20], std::make_pair(int32_t{12}, nodes[1].get()));
  ASSERT_EQ(writer.writes.size(), 22u);
  EXPECT_EQ(writer.writes.back().first, nodes[2].get());
  EXPECT_EQ(op->busy, 0); // the last write succeeded
  EXPECT_EQ(op->finals, 1);
}

// An operator that keeps the writes of busy files has each kept after its
// twentieth try, nothing raised but the busy tries, and every file gets its
// own twenty.
TEST_F(WriteJobFixture, ABusyFilesWriteKeptByItsOperatorIsRaisedAsNoError) {
  writer.results[nodes[0].get()] = {18};
  writer.results[nodes[1].get()] = {18};
  auto op = std::make_shared<FakeOperator>();
  op->keep = true;
  Job({nodes[0], nodes[1], nodes[2]}, op)->Run();

  EXPECT_EQ(op->kept, (std::vector<KelvraNode*>{nodes[0].get(), nodes[1].get()}));
  ASSERT_EQ(op->conflicts.size(), 38u);
  for (const auto& conflict : op->conflicts)
    EXPECT_EQ(conflict.first, 18);
  EXPECT_EQ(writer.writes.size(), 41u);
  EXPECT_EQ(op->written, std::vector<KelvraNode*>{nodes[2].get()});
  EXPECT_EQ(op->processed, 3u);
  EXPECT_EQ(op->finals, 1);
}

TEST_F(WriteJobFixture, AHaltRequeuesTheJobWithTheFileInHandFirst) {
  MetadataWriteJobManager* manager = MetadataWriteJobManager::GetInstance();
  writer.abortOnce[nodes[1].get()] = true;
  auto op = std::make_shared<FakeOperator>();
  ManagedJobRef job = Job({nodes[0], nodes[1], nodes[2]}, op);
  EXPECT_THROW(job->Run(), Tarvo::CAbort);
  EXPECT_EQ(manager->GetJobCount(), 1);
  EXPECT_EQ(manager->PeekNextJob(), job);
  EXPECT_EQ(writer.open, 0);
  ASSERT_EQ(AsJob(job).GetPendingNodes().size(), 2u);

  writer.writes.clear();
  manager->GetNextJob()->Run();
  ASSERT_EQ(writer.writes.size(), 2u);
  EXPECT_EQ(writer.writes[0].first, nodes[1].get());
  EXPECT_EQ(op->processed, 3u);
  EXPECT_EQ(op->finals, 1);
  EXPECT_FALSE(manager->IsBusy());

  // The global halt flag stops a run before it writes.
  KelvraCommon::GlobalHaltSignal::fHalted = true;
  ManagedJobRef halted = Job({nodes[3]}, nullptr, 1);
  EXPECT_THROW(halted->Run(), Tarvo::CAbort);
  EXPECT_EQ(AsJob(halted).GetPendingNodes().size(), 1u);
  EXPECT_EQ(manager->GetJobCount(), 1);
}

// A file that cannot be read while another program keeps changing it is a
// busy file, never a write with nothing to do: tried again, then kept with
// the packet an earlier try built from it, or raised as not written when no
// try could build one. At quit, a write whose file cannot be read keeps
// that packet too.
TEST_F(WriteJobFixture, AFileThatCannotBeReadNowIsTriedAgainAndKeptOrRaised) {
  {
    SCOPED_TRACE("read once, then unreadable");
    writer.results[nodes[0].get()] = {18};
    auto op = std::make_shared<FakeOperator>();
    op->keep = true;
    op->readable = 1;
    Job({nodes[0], nodes[1]}, op)->Run();
    // The first node keeps what its one readable try built; the second,
    // never read, has nothing to keep and is raised as not written.
    ASSERT_EQ(op->keptPackets.size(), 2u);
    EXPECT_EQ(op->keptPackets[0], op->builtPackets[0]);
    EXPECT_EQ(op->keptPackets[1], nullptr);
    EXPECT_EQ(op->kept, (std::vector<KelvraNode*>{nodes[0].get(), nodes[1].get()}));
    ASSERT_FALSE(op->conflicts.empty());
    EXPECT_EQ(op->conflicts.back(), (std::pair<int32_t, KelvraNode*>{kMetadataNotWritten, nodes[1].get()}));
    EXPECT_TRUE(op->written.empty());
    EXPECT_EQ(op->finals, 1);
  }
  writer.writes.clear();
  {
    SCOPED_TRACE("never readable");
    auto op = std::make_shared<FakeOperator>();
    op->keep = true;
    op->readable = 0;
    Job({nodes[2]}, op)->Run();
    EXPECT_TRUE(writer.writes.empty());
    ASSERT_FALSE(op->conflicts.empty());
    EXPECT_EQ(op->conflicts.back(), (std::pair<int32_t, KelvraNode*>{kMetadataNotWritten, nodes[2].get()}));
    EXPECT_EQ(op->finals, 1);
  }
  {
    SCOPED_TRACE("at quit");
    MetadataWriteJobManager* manager = MetadataWriteJobManager::GetInstance();
    writer.results[nodes[3].get()] = {18};
    auto op = std::make_shared<FakeOperator>();
    op->keep = true;
    op->readable = 1;
    op->answer = 0; // the answer comes later: the job ends its run
    ManagedJobRef job = Job({nodes[3]}, op);
    job->Run();
    manager->AddJob(job, false);
    EXPECT_EQ(KeepQueuedMetadataWrites(), 1u);
    ASSERT_EQ(op->keptPackets.size(), 1u);
    EXPECT_EQ(op->keptPackets[0], op->builtPackets[0]);
  }
}

/// Leaves the queue at its first conflict, as an operator does while its
/// client answers: the job is parked until Answer() queues it again.
class ParkingOperator final : public MetadataWriteOperator {
public:
  ParkingOperator(std::string name, std::vector<std::string>& log) : fName(std::move(name)), fLog(log) {}
  ManagedJobRef job;
  bool parked = false;

  void Answer() {
    parked = false;
    UnparkMetadataWriteJob(job);
    MetadataWriteJobManager::GetInstance()->AddJob(job, true);
  }
  uint32_t GetInitialProcessedCount() override { return 0; }
  boost::shared_ptr<MutableMetadata> GetMetadataToWrite(const KelvraNodeRef&) override {
    return boost::make_shared<MutableMetadata>();
  }
  uint32_t RaiseConflict(int32_t, const ZFileSpec&, const KelvraNodeRef&) override {
    if (fAsked++ > 0)
      return 2; // tried again at once
    MetadataWriteJobManager::GetInstance()->RemoveJob(job);
    ParkMetadataWriteJob(job);
    parked = true;
    return 0;
  }
  void NotifyProgress(bool final) override {
    if (final)
      fLog.push_back(fName + " done");
  }
  void SetProcessedNodeCount(uint32_t) override {}
  uint32_t GetAnswersForAll() override { return 0; }
  int32_t GetBusyConflictCount() override { return 0; }
  void SetBusyConflictCount(int32_t) override {}
  bool IsStopRequested() override { return false; }
  bool KeepBusyWrite(const KelvraNodeRef&, const boost::shared_ptr<MutableMetadata>&) override {
    fLog.push_back(fName + " kept");
    return true;
  }
  void NoteWritten(const KelvraNodeRef& node) override {
    fLog.push_back(fName + " wrote " + std::to_string(reinterpret_cast<char*>(node.get()) - fBase));
  }
  char* fBase = nullptr;

private:
  std::string fName;
  std::vector<std::string>& fLog;
  int fAsked = 0;
};

// Three writes asked one after another: the first finds its file busy and
// waits for its answer out of the queue. The second, into the same file,
// waits behind it rather than landing first (the first would then undo it);
// the third, into another file, goes on. Once the first is answered, the
// file's writes land in the order they were asked.
TEST_F(WriteJobFixture, AWriteIntoAFileWaitsBehindAnEarlierOneParkedOnIt) {
  MetadataWriteJobManager* manager = MetadataWriteJobManager::GetInstance();
  writer.results[nodes[0].get()] = {18, 1};
  std::vector<std::string> log;
  auto make = [&](const char* name, std::vector<KelvraNodeRef> list) {
    auto op = std::make_shared<ParkingOperator>(name, log);
    op->fBase = nodes.slots;
    op->job = ManagedJobRef(new MetadataWriteJob(list, {}, op, false));
    manager->AddJob(op->job, false);
    return op;
  };
  auto first = make("first", {nodes[0]});
  auto second = make("second", {nodes[2], nodes[0]});
  auto third = make("third", {nodes[1]});
  auto runAll = [&] {
    while (ManagedJobRef next = manager->GetNextJob())
      next->Run();
  };
  runAll();
  EXPECT_TRUE(first->parked);
  EXPECT_EQ(log, (std::vector<std::string>{"second wrote 2", "third wrote 1", "third done"}));

  log.clear();
  first->Answer();
  runAll();
  EXPECT_EQ(log, (std::vector<std::string>{"first wrote 0", "first done", "second wrote 0", "second done"}));
  EXPECT_FALSE(manager->IsBusy());
}

// At quit, a parked write and the one waiting behind it are both kept;
// a parked job forgotten (its operator stopped) lets the one behind it go.
TEST_F(WriteJobFixture, WritesWaitingBehindAParkedOneAreKeptAtQuitOrGoWhenItIsForgotten) {
  MetadataWriteJobManager* manager = MetadataWriteJobManager::GetInstance();
  for (bool quit : {true, false}) {
    SCOPED_TRACE(quit ? "quit" : "forgotten");
    writer.results[nodes[0].get()] = {18, 1};
    std::vector<std::string> log;
    auto make = [&](const char* name) {
      auto op = std::make_shared<ParkingOperator>(name, log);
      op->fBase = nodes.slots;
      op->job = ManagedJobRef(new MetadataWriteJob({nodes[0]}, {}, op, false));
      manager->AddJob(op->job, false);
      return op;
    };
    auto first = make("first");
    auto second = make("second");
    while (ManagedJobRef next = manager->GetNextJob())
      next->Run();
    ASSERT_TRUE(first->parked);
    ASSERT_TRUE(log.empty());
    if (quit) {
      EXPECT_EQ(KeepQueuedMetadataWrites(), 2u);
      EXPECT_EQ(log, (std::vector<std::string>{"first kept", "second kept"}));
    } else {
      ForgetMetadataWriteJob(first->job);
      while (ManagedJobRef next = manager->GetNextJob())
        next->Run();
      EXPECT_EQ(log, (std::vector<std::string>{"second wrote 0", "second done"}));
    }
    EXPECT_FALSE(manager->IsBusy());
  }
}

} // namespace
