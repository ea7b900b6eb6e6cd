//===- application/shell/tests/CoreNotificationsTests.cpp -----------------===//
//
// Core notices brought to the main thread: their priorities, node notices
// delivered at once or later, the pending main-thread requests served
// during a wait, and the alerts each kind shows.
//
//===----------------------------------------------------------------------===//
#include "application/shell/CompanionLauncher.h"
#include "application/shell/CoreNotifications.h"
#include "application/shell/tests/AppFixture.h"
#include "core/extensions/CorePreferences.h"
#include "core/nodes/MessageData.h"
#include "core/services/FormatLibraryCalls.h"
#include "framework/runtime/CManualClock.h"
#include "framework/runtime/CMessenger.h"
#include "framework/runtime/CProcessEvent.h"
#include "framework/runtime/WaitAWhile.h"

#include <atomic>
#include <functional>
#include <thread>

#include <boost/make_shared.hpp>

namespace KelvraUI::testing {
namespace {

using Tarvo::CString;

KelvraCore::NoticeRef Notice(const char* text) {
  return KelvraCore::MessageData::Create(CString(text), boost::shared_ptr<KelvraCore::KelvraNode>());
}

struct Counts {
  static inline int probes = 0;
  static inline int starts = 0;
  static inline std::vector<std::string> alerts; // the message alerts' texts
  static inline std::vector<bool> boxes;          // whether each offered its box
  static inline bool tick = false;
  static inline std::function<void()> duringAlert;
};

MessageAlertAnswer RecordAlert(const MessageAlertSpec& spec) {
  CString text = spec.message;
  Counts::alerts.push_back(text.ConvertZString().UTF8String());
  Counts::boxes.push_back(spec.showCheckBox);
  if (Counts::duringAlert) {
    auto during = std::move(Counts::duringAlert);
    Counts::duringAlert = nullptr;
    during();
  }
  return {Tarvo::kAlert_OK.ID(), Counts::tick};
}

/// A messenger that records the node notices it receives.
class Subscriber : public Tarvo::CMessenger {
public:
  bool HandleOther(const Tarvo::CMessage& msg) override {
    if (const auto* notice = dynamic_cast<const KelvraNodeMessage*>(&msg))
      kinds.push_back(notice->Kind());
    return true;
  }
  std::vector<int32_t> kinds;
};

class CoreNotices : public AppTest {
protected:
  void SetUp() override {
    AppTest::SetUp();
    ResetCoreNoticeState();
    Counts::probes = Counts::starts = 0;
    Counts::alerts.clear();
    Counts::boxes.clear();
    Counts::tick = false;
    Counts::duringAlert = nullptr;
    fPreviousFormats = KelvraCore::GetFormatLibraryCalls();
    KelvraCore::FormatLibraryCalls calls = fPreviousFormats;
    calls.isQuickTimeAvailable = [] { return ++Counts::probes > 0; };
    calls.initializeSupportLibrary = [] { ++Counts::starts; };
    KelvraCore::SetFormatLibraryCalls(calls);
    fApp = std::make_unique<PApplication>(kAppDomain, DocumentHost(), Faked({}, nullptr, &fRecording));
    fApp->Initialize();
    Drain();
  }
  void TearDown() override {
    StopImageCaptureNotifications();
    Drain();
    fApp.reset();
    KelvraCore::SetFormatLibraryCalls(fPreviousFormats);
    ResetCoreNoticeState();
    AppTest::TearDown();
  }
  /// The queued core messages as (kind, priority), each run after it is read.
  std::vector<std::pair<int32_t, int>> Drain() {
    std::vector<std::pair<int32_t, int>> seen;
    while (Tarvo::CProcessEvent* next = fApp->NextProcessEvent()) {
      if (const auto* e = dynamic_cast<const Tarvo::CMessageEvent*>(next)) {
        if (const auto* m = dynamic_cast<const CoreAppMessage*>(e->Message()))
          seen.emplace_back(m->Kind(), e->Priority());
        else if (const auto* n = dynamic_cast<const KelvraNodeMessage*>(e->Message()))
          seen.emplace_back(-n->Kind(), e->Priority());
      }
      fApp->DispatchProcessEvent();
    }
    return seen;
  }
  /// The plain alerts shown (beeps aside).
  size_t Shown() const {
    size_t n = 0;
    for (const auto& e : fRecorder.Entries())
      n += e.beep ? 0 : 1;
    return n;
  }
  static void Report(int32_t kind, const char* text) {
    HandleCoreAppMessage(CoreAppMessage(kind, text ? Notice(text) : KelvraCore::NoticeRef()),
                         PApplication::Hosting()->Services());
  }

  /// The message alerts recorded by RecordAlert.
  struct RecordingSystem : FakeSystem {
    MessageAlertAnswer RunMessageAlert(const MessageAlertSpec& spec) override { return RecordAlert(spec); }
  };

  RecordingSystem fRecording;
  std::unique_ptr<PApplication> fApp;
  KelvraCore::FormatLibraryCalls fPreviousFormats;
};

TEST_F(CoreNotices, UrgentKindsRunAheadOfTheRest) {
  std::thread worker([] {
    for (int32_t kind : {1, 11, 4, 13, 8, 12, 9})
      OnCoreAppNotification(kind, KelvraCore::NoticeRef());
  });
  worker.join();
  const std::vector<std::pair<int32_t, int>> want = {{11, 127}, {13, 127}, {12, 127}, {1, -50},
                                                     {4, -50},  {8, -50},  {9, -50}};
  EXPECT_EQ(Drain(), want);
  EXPECT_EQ(Counts::starts, 1);
  EXPECT_EQ(Counts::probes, 1);
}

TEST_F(CoreNotices, NodeNoticeOfKindTwoOnTheMainThreadArrivesAtOnce) {
  Subscriber subscriber;
  auto record = boost::make_shared<NodeSubscriber>();
  record->messenger = &subscriber;
  const KelvraCore::CallbackRef callback = KelvraCore::MakeCallback(&OnCoreNodeNotification, record);
  callback->Invoke(2, 0, Notice(""));
  EXPECT_EQ(subscriber.kinds, std::vector<int32_t>{2});
  callback->Invoke(3, 0, Notice(""));
  std::thread worker([&] { callback->Invoke(2, 0, Notice("")); });
  worker.join();
  EXPECT_EQ(subscriber.kinds, std::vector<int32_t>{2});
  const std::vector<std::pair<int32_t, int>> want = {{-3, 0}, {-2, 0}};
  EXPECT_EQ(Drain(), want);
  EXPECT_EQ(subscriber.kinds, (std::vector<int32_t>{2, 3, 2}));
}

TEST_F(CoreNotices, AWaitServesTheWorkersRequestOnce) {
  std::thread worker([] { OnCoreAppNotification(12, KelvraCore::NoticeRef()); });
  worker.join();
  KelvraCommon::WaitAWhile(0, &PumpMainThreadRequests);
  EXPECT_EQ(Counts::probes, 1);
  Drain(); // the message itself finds nothing left to do
  EXPECT_EQ(Counts::probes, 1);
  EXPECT_EQ(Counts::starts, 0);
  // Off the main thread the pump does nothing.
  NoteMainThreadRequest(13);
  std::thread([] { PumpMainThreadRequests(); }).join();
  EXPECT_EQ(Counts::starts, 0);
  RunMainThreadRequests(nullptr);
  EXPECT_EQ(Counts::starts, 1);
}

TEST_F(CoreNotices, WorkersMarkRequestsWhileTheMainThreadServesThem) {
  std::atomic<bool> done{false};
  std::thread worker([&] {
    for (int i = 0; i < 200; ++i)
      NoteMainThreadRequest(i % 2 == 0 ? 12 : 13);
    done.store(true);
  });
  while (!done.load())
    PumpMainThreadRequests();
  worker.join();
  PumpMainThreadRequests();
  const int probes = Counts::probes, starts = Counts::starts;
  EXPECT_GE(probes, 1);
  EXPECT_GE(starts, 1);
  PumpMainThreadRequests(); // nothing was left marked
  EXPECT_EQ(Counts::probes, probes);
  EXPECT_EQ(Counts::starts, starts);
}

TEST_F(CoreNotices, DiskFullIsQuietForThirtySecondsAfterTheDismissal) {
  Tarvo::CManualClock clock;
  Counts::duringAlert = [&] { clock.Set(Tarvo::CSystemTime(1005.0)); }; // dismissed 5 s later
  Report(3, "$$$/Kelvra/Cache/DisFullkErr=The disk is full.");
  ASSERT_EQ(Counts::alerts.size(), 1u);
  EXPECT_EQ(Counts::alerts[0], "The disk is full.");
  clock.Set(Tarvo::CSystemTime(1015.0));
  Report(3, "full");
  clock.Set(Tarvo::CSystemTime(1035.0));
  Report(3, "full");
  EXPECT_EQ(Counts::alerts.size(), 1u);
  clock.Set(Tarvo::CSystemTime(1036.0));
  Report(3, "full");
  EXPECT_EQ(Counts::alerts.size(), 2u);
}

TEST_F(CoreNotices, ExportFailuresQueueAndTheBoxSilencesThemForGood) {
  // Two more arrive while the first alert is up: they wait their turn.
  Counts::duringAlert = [] {
    Report(5, "second");
    Report(5, "third");
    EXPECT_EQ(Counts::alerts.size(), 1u);
  };
  Report(5, "first");
  EXPECT_EQ(Counts::alerts, (std::vector<std::string>{"first", "second", "third"}));
  EXPECT_EQ(Counts::boxes, (std::vector<bool>{true, true, true}));

  Counts::alerts.clear();
  Counts::tick = true;
  Counts::duringAlert = [] {
    Report(5, "second");
    Report(5, "third");
  };
  Report(5, "first");
  EXPECT_EQ(Counts::alerts, std::vector<std::string>{"first"});
  bool stored = false;
  EXPECT_TRUE(Prefs().GetBool(CString("DNSAExportCacheError"), stored) && stored);
  Report(5, "later");
  EXPECT_EQ(Counts::alerts.size(), 1u);
}

TEST_F(CoreNotices, QueuedWarningsOfferTheBoxOnlyWhenSeveralWait) {
  Counts::duringAlert = [] { Report(4, "b"); };
  Report(4, "a");
  EXPECT_EQ(Counts::alerts, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(Counts::boxes, (std::vector<bool>{false, false})); // one queued at each pass' start

  Counts::alerts.clear();
  Counts::tick = true;
  Counts::duringAlert = [] {
    Report(4, "d");
    Report(4, "e");
  };
  Report(4, "c");
  Report(4, "f");
  // c's pass began with c alone; d's began with d and e and was ticked.
  EXPECT_EQ(Counts::alerts, (std::vector<std::string>{"c", "d"}));
  EXPECT_FALSE(KelvraCore::GetShowQueuedWarnings());
}

TEST_F(CoreNotices, KindsThatShowOnceOrNothing) {
  Report(7, nullptr);
  Report(7, nullptr);
  EXPECT_EQ(Counts::alerts, std::vector<std::string>{"Kelvra is running low on memory."});

  // Without text nothing is shown, but the custom cache location still goes.
  Prefs().SetString(CString("CacheDirectory"), CString("/somewhere"));
  fRecorder.Clear();
  Report(2, nullptr);
  EXPECT_EQ(Shown(), 0u);
  EXPECT_TRUE(Prefs().GetCacheDirectory().IsEmpty());
  Report(1, "$$$/Kelvra/Alert/Cache/FailedDbInit=The cache could not be opened.");
  EXPECT_EQ(Shown(), 1u);

  // Nothing at all while dialogs are off.
  fApp->SetDisplayDialogs(2);
  Counts::alerts.clear();
  Report(3, "full");
  Report(4, "warning");
  Report(5, "export");
  EXPECT_TRUE(Counts::alerts.empty());
  fApp->SetDisplayDialogs(0);
}

TEST_F(CoreNotices, OnlyTheFirstFiveKindsAreHandled) {
  for (int32_t kind : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14})
    EXPECT_EQ(fApp->HandleAppMessage(CoreAppMessage(kind, KelvraCore::NoticeRef())), kind >= 1 && kind <= 5)
        << kind;
}

} // namespace
} // namespace KelvraUI::testing
