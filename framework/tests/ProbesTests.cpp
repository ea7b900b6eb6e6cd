//===- framework/tests/ProbesTests.cpp ------------------------------------===//
//
// Tests of the system probes, numeric helpers and reference counting.
//
//===----------------------------------------------------------------------===//
#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

#include "framework/runtime/AutoReleasePoolWrapper.h"
#include "framework/runtime/RCObject.h"
#include "framework/runtime/SystemFrameworkProcedures.h"
#include "framework/runtime/SystemProbes.h"
#include "framework/runtime/WaitAWhile.h"
#include "platform/loop/PlatLoop.h"
#include "platform/sys/FourCC.h"
#include "platform/sys/PlatSys.h"

namespace Tarvo {
namespace {

using plat::FourCC;

// The probes have to agree with one another: the reported version satisfies both the X1 and X4
// checks, so the Aqua answers are true and the classic and Windows ones are false.
TEST(Probes, LinuxAnswersAsTheOldestSupportedSystem) {
  EXPECT_EQ(GSystemVersion(), 0x1048u);
  EXPECT_TRUE(IsMacX1OrLater());
  EXPECT_TRUE(IsMacX4OrLater());
  EXPECT_FALSE(IsMacClassic());
  EXPECT_TRUE(GAquaAppearance());
  EXPECT_TRUE(UIMacAqua());
  EXPECT_FALSE(GAquaGraphite());
  EXPECT_FALSE(UIWinClassic());
  EXPECT_FALSE(UIWinXP());
  // The second argument picks one bit of the selector's answer: for 'menu' bit 1 is set while bit
  // 0 is clear.
  EXPECT_TRUE(GestaltFlag(FourCC("menu"), 1));
  EXPECT_FALSE(GestaltFlag(FourCC("menu"), 0));
  EXPECT_FALSE(GestaltFlag(FourCC("none"), 0));
  EXPECT_EQ(GetResourceRefNum(), 0);
}

// The test records its own thread first, so the result does not depend on what ran before. The
// worker flag starts true, so false can only come from the call made on the other thread, and join
// makes it readable here.
TEST(Probes, MainThreadIsTheRecordedThread) {
  plat::sys::RecordMainThread();
  EXPECT_TRUE(IsMainThread());
  bool worker = true;
  std::thread([&] { worker = IsMainThread(); }).join();
  EXPECT_FALSE(worker);
}

// Halves round away from zero, so 2.5 gives 3 and -2.5 gives -3; rounding halves to even would
// give 2 and -2.
TEST(Probes, RoundingAndConversions) {
  EXPECT_EQ(RoundF(2.5), 3.0);
  EXPECT_EQ(RoundF(-2.5), -3.0);
  EXPECT_EQ(RoundF(-0.4), 0.0);
  // The sign needs its own check, because -0.0 compares equal to 0.0 in the line above.
  EXPECT_TRUE(std::signbit(RoundF(-0.4)));
  EXPECT_TRUE(std::isnan(RoundF(NAN)));
  // The argument is 16.16 fixed point: 0x00018000 is 98304, and 98304 / 65536 = 1.5.
  EXPECT_EQ(TFixToFloat(0x00018000), 1.5);
  EXPECT_EQ(TFixToFloat(-65536), -1.0);
  EXPECT_DOUBLE_EQ(RadiansToDegrees(PI()), 180.0);
  EXPECT_DOUBLE_EQ(DegreesToRadians(90.0), PI() / 2);
  EXPECT_EQ(CeilF(1.2), 2.0);
  EXPECT_EQ(FloorF(-1.2), -2.0);
}

// Reports its destruction through the caller's counter, which therefore has to outlive the object.
struct Counted : RCObject {
  explicit Counted(int* deaths) : deaths(deaths) {}
  ~Counted() override { ++*deaths; }
  int* deaths;
};

// A new object starts with a count of zero, and the first RCPtr brings it to one. The count then
// goes 1, 2, 1 and the object dies when the last holder goes.
TEST(RCPtr, LastReleaseDeletes) {
  int deaths = 0;
  auto* obj = new Counted(&deaths);
  EXPECT_EQ(obj->RefCount(), 0);
  {
    RCPtr<Counted> a(obj);
    EXPECT_EQ(obj->RefCount(), 1);
    a.ResetBase(obj); // already held: unchanged
    EXPECT_EQ(obj->RefCount(), 1);
    // The second holder lives on the heap so that the test decides when it lets go.
    auto* b = new RCPtr<Counted>(a);
    EXPECT_EQ(obj->RefCount(), 2);
    a.ClearBase();
    EXPECT_EQ(obj->RefCount(), 1);
    EXPECT_EQ(deaths, 0);
    EXPECT_EQ((*b)->deaths, &deaths);
    delete b;
  }
  EXPECT_EQ(deaths, 1);
  Counted stack(&deaths); // never held: never deleted by the counting
  // A copied object has its own count, starting at zero. Both locals raise deaths when they go out
  // of scope, after the check above; deaths is declared first and so outlives them.
  Counted copy(stack);
  EXPECT_EQ(copy.RefCount(), 0);
}

// Four threads each take and drop references 20000 times. A lost update would leave a final count
// other than 1 or delete the object early.
TEST(RCPtr, CountsAtomicallyAcrossThreads) {
  int deaths = 0;
  RCPtr<Counted> root(new Counted(&deaths));
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([root] {
      for (int i = 0; i < 20000; ++i) {
        RCPtr<Counted> copy(root);
        RCPtr<Counted> other;
        other = copy;
      }
    });
  for (auto& t : threads)
    t.join();
  // The copies of root captured by the threads are gone once they are joined, so root is the last
  // holder.
  EXPECT_EQ(root->RefCount(), 1);
  root.ClearBase();
  EXPECT_EQ(deaths, 1);
  EXPECT_EQ(RCPtrBase::sNull.GetBase(), nullptr);
}

TEST(SystemProcedures, MissingFunctionsStayNull) {
  auto& procs = SSystemFrameworkProcedures::Instance();
  EXPECT_TRUE(procs.IsInitialized());
  EXPECT_NE(procs.Proc(SSystemFrameworkProcedures::kGetuid), nullptr);
  EXPECT_NE(procs.Proc(SSystemFrameworkProcedures::kChdir), nullptr);
  // A function that cannot be found leaves its slot null while initialization still succeeds, so
  // callers must test the pointer before calling it.
  EXPECT_EQ(procs.Proc(SSystemFrameworkProcedures::kMachHostSelf), nullptr);
  EXPECT_EQ(procs.Proc(SSystemFrameworkProcedures::kCGImageCreate), nullptr);
  EXPECT_STREQ(SSystemFrameworkProcedures::ProcName(
                   SSystemFrameworkProcedures::kSCNetworkCheckReachabilityByName),
               "SCNetworkCheckReachabilityByName");
  // The names follow the order of the enumeration: the entry one past kCGImageRelease is the
  // reachability check.
  EXPECT_STREQ(SSystemFrameworkProcedures::ProcName(SSystemFrameworkProcedures::EProc(
                   SSystemFrameworkProcedures::kCGImageRelease + 1)),
               "SCNetworkCheckReachabilityByName");
  EXPECT_EQ(SSystemFrameworkProcedures::kProcCount, 52);
  EXPECT_EQ(procs.HostPort(), 0u);
  EXPECT_EQ(procs.PageSize(), plat::sys::PageSize());
}

// The flag starts true to show that a failed lookup overwrites it with false instead of leaving
// the caller's value.
TEST(SystemProcedures, WritePermissionFailsClosed) {
  bool allowed = true;
  EXPECT_EQ(SSystemFramework::UnixPermissionsAllowWrite("/nonexistent/item", allowed), -43);
  EXPECT_FALSE(allowed);
  // mkdtemp fills in the X characters in place, so this has to be a writable array. The directory
  // it makes is writable by its owner.
  char dir[] = "/tmp/permXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  EXPECT_EQ(SSystemFramework::UnixPermissionsAllowWrite(dir, allowed), 0);
  EXPECT_TRUE(allowed);
  rmdir(dir);
}

TEST(AutoReleasePool, DrainsOnceAndAnswersZero) {
  KelvraCommon::AutoReleasePoolWrapper pool;
  EXPECT_EQ(pool.Drain(), 0);
  EXPECT_EQ(pool.Drain(), 0);
}

// Shared by the two functions below because LogCallback takes no context argument; the test clears
// it before use.
std::vector<const char*> gWaitLog;

void LogTimer(plat::EventLoopTimerRef, void*) { gWaitLog.push_back("timer"); }
void LogCallback() { gWaitLog.push_back("callback"); }

// The timer falls due after 0.01 seconds, within the wait, so its entry must come before that of
// the callback.
TEST(WaitAWhile, RunsTheLoopThenCallsBack) {
  gWaitLog.clear();
  plat::EventLoopTimerRef timer = nullptr;
  ASSERT_EQ(
      plat::InstallEventLoopTimer(plat::GetMainEventLoop(), 0.01, 0, LogTimer, nullptr, &timer),
      plat::noErr);
  KelvraCommon::WaitAWhile(100, LogCallback);
  plat::RemoveEventLoopTimer(timer);
  ASSERT_EQ(gWaitLog.size(), 2u);
  EXPECT_STREQ(gWaitLog[0], "timer") << "the loop ran while waiting";
  EXPECT_STREQ(gWaitLog[1], "callback");

  gWaitLog.clear();
  // A zero wait without a callback has to return normally.
  KelvraCommon::WaitAWhile(0, nullptr);
  EXPECT_TRUE(gWaitLog.empty());
}

} // namespace
} // namespace Tarvo
