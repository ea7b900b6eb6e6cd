// Tests of runtime start-up and shut-down, the host procedures, the string
// pool, tracked blocks and the suite registry.
#include "formats/pluginruntime/tests/RuntimeTestSupport.h"

#include <cstddef>
#include <cstring>
#include <string>

namespace {

using namespace Velmira::qz;
using namespace qztest;

// Layouts ------------------------------------------------------------------------

TEST(PluginInterfaceLayout, RecordsKeepTheirOrderWithPointerSizedWords) {
  // The file specification is packed: 2 bytes before parID, 4 for parID and 64 from name to the
  // end make 70, with no padding in between.
  EXPECT_EQ(sizeof(QZPlatformFileSpecification), 70u);
  EXPECT_EQ(offsetof(QZPlatformFileSpecification, parID), 2u);
  EXPECT_EQ(offsetof(QZPlatformFileSpecification, name), 6u);
  EXPECT_EQ(sizeof(QZStartupFailure), 76u);
  EXPECT_EQ(offsetof(QZStartupFailure, error), 72u);
  EXPECT_EQ(sizeof(QZFileInfo), 24u);
  EXPECT_EQ(sizeof(PIProperty), 16u);

  // Records made of pointers are measured in pointer sizes, so the same checks hold for 32-bit and
  // 64-bit builds. With 8-byte pointers, notify must lie at 56.
  constexpr std::size_t P = sizeof(void*);
  EXPECT_EQ(sizeof(QZHostProcs), 20 * P);
  EXPECT_EQ(offsetof(QZHostProcs, hostData), 0u);
  EXPECT_EQ(offsetof(QZHostProcs, notify), 7 * P);
  EXPECT_EQ(offsetof(QZHostProcs, stringPool), 15 * P);
  EXPECT_EQ(offsetof(QZHostProcs, getPluginAccess), 19 * P);

  EXPECT_EQ(offsetof(QZMessageData, checkWord), 0u);
  EXPECT_EQ(offsetof(QZMessageData, self), P);
  EXPECT_EQ(offsetof(QZMessageData, globals), 2 * P);
  EXPECT_EQ(offsetof(QZMessageData, basic), 3 * P);
  EXPECT_EQ(offsetof(QZPropertiesMessage, vendorID), sizeof(QZMessageData));
  // Only the alignment of property is fixed, because the padding in front of it depends on the
  // pointer size.
  EXPECT_EQ(offsetof(QZPropertiesMessage, property) % P, 0u);
  EXPECT_EQ(offsetof(QZPropertiesMessage, refCon), offsetof(QZPropertiesMessage, property) + P);
  EXPECT_EQ(offsetof(QZAdapterMessage, adapter), sizeof(QZMessageData));
  EXPECT_EQ(offsetof(QZAdapterMessage, plugin), sizeof(QZMessageData) + P);
  EXPECT_LT(offsetof(QZAdapterMessage, suiteProcs), offsetof(QZAdapterMessage, acquired));
  EXPECT_LT(offsetof(QZAdapterMessage, selector), offsetof(QZAdapterMessage, message));
  EXPECT_EQ(offsetof(QZAccessMessage, state), sizeof(QZMessageData));
  EXPECT_EQ(offsetof(QZAccessInfo, accessData), P);

  EXPECT_EQ(sizeof(QZBasicSuite), 7 * P);
  EXPECT_EQ(sizeof(QZAccessSuite), 12 * P);
  EXPECT_EQ(sizeof(QZAdaptersSuite), 10 * P);
  EXPECT_EQ(sizeof(QZBlocksSuite), 3 * P);
  EXPECT_EQ(sizeof(QZBlockDebugSuite), 5 * P);
  EXPECT_EQ(sizeof(QZCachesSuite), 1 * P);
  EXPECT_EQ(sizeof(QZFilesSuite), 12 * P);
  EXPECT_EQ(sizeof(QZInterfaceSuite), 4 * P);
  EXPECT_EQ(sizeof(QZPluginsSuite), 28 * P);
  EXPECT_EQ(sizeof(QZPropertiesSuite), 15 * P);
  EXPECT_EQ(sizeof(QZRuntimeSuite), 8 * P);
  EXPECT_EQ(sizeof(QZStringsSuite), 3 * P);
  EXPECT_EQ(sizeof(QZSuitesSuite), 15 * P);
  EXPECT_EQ(sizeof(QZMacResourceChainSuite), 4 * P);
  EXPECT_EQ(kQZBadParameter, 0x5061726D);
}

// Start-up and shut-down ---------------------------------------------------------------

class RuntimeStartup : public RuntimeTest {};

// The table has sixteen rows for fourteen names, since the plug-ins and properties suites are each
// published in two versions.
TEST_F(RuntimeStartup, PublishesItsFourteenSuites) {
  ASSERT_EQ(Start(), 0);
  const struct {
    const char* name;
    int32_t version;
  } expected[] = {{kQZAccessSuite, 3},   {kQZAdaptersSuite, 3},  {kQZBasicSuite, 4},
                  {kQZBlocksSuite, 2},   {kQZBlockDebugSuite, 2}, {kQZCachesSuite, 2},
                  {kQZFilesSuite, 3},    {kQZInterfaceSuite, 2}, {kQZPluginsSuite, 4},
                  {kQZPluginsSuite, 5},  {kQZPropertiesSuite, 2}, {kQZPropertiesSuite, 3},
                  {kQZRuntimeSuite, 5},  {kQZStringsSuite, 2},   {kQZSuitesSuite, 2},
                  {kQZMacResourceChainSuite, 1}};
  for (const auto& e : expected) {
    QZSuite* s = nullptr;
    // FindSuite returns 0 for a missing suite too and leaves the result null, so the pointer has
    // to be checked before it is used.
    EXPECT_EQ(FindSuite(nullptr, e.name, e.version, 1, &s), 0);
    ASSERT_NE(s, nullptr) << e.name << " " << e.version;
    EXPECT_NE(s->procs, nullptr);
    EXPECT_EQ(s->host, nullptr);
  }
  QZSuite* four = nullptr;
  QZSuite* five = nullptr;
  FindSuite(nullptr, kQZPluginsSuite, 4, 1, &four);
  FindSuite(nullptr, kQZPluginsSuite, 5, 1, &five);
  // Versions 4 and 5 are separate records that share one procedure table.
  EXPECT_EQ(four->procs, five->procs);
  // The Basic suite stays acquired by the runtime itself.
  QZSuite* basic = nullptr;
  // An internal version of 0 asks for the highest one registered.
  FindSuite(nullptr, kQZBasicSuite, 4, 0, &basic);
  EXPECT_EQ(basic->acquireCount, 1);
  EXPECT_EQ(g.basic, &kBasicSuite);
  // The built-in adapter and its plug-in.
  ASSERT_NE(g.builtInAdapter, nullptr);
  EXPECT_STREQ(g.builtInAdapter->name, "Ravelo 2 Adapter");
  EXPECT_EQ(g.builtInAdapter->version, 1);
  ASSERT_NE(g.builtInAdapter->plugin, nullptr);
  EXPECT_STREQ(g.builtInAdapter->plugin->name, "Ravelo 2 Adapter Plugin");
  EXPECT_EQ(g.builtInAdapter->plugin->hostEntry, &BuiltInAdapterMain);
  EXPECT_STREQ(g.words.pluginPurge, "Plug-in Purge");
  // Both fields hold the same text, and a pool keeps equal text once, so the pointers are equal.
  // This is also why the host pool test expects one word fewer than kWordCount.
  EXPECT_EQ(g.words.about, g.words.about2);
}

// Each argument of the second start would leave a trace if it were used: another host table, a
// folder to scan and the option that turns on block debugging.
TEST_F(RuntimeStartup, SecondStartOnlyCountsAndTouchesNothing) {
  ASSERT_EQ(Start(), 0);
  QZHostProcs other = MakeHostProcs();
  TempFolder folder;
  const QZPlatformFileSpecification spec = folder.Spec();
  // Kept to show that the first shutdown only lowers the count and leaves the registry in place.
  // The second one brings the count to 0 and frees it.
  QZSuiteList* suites = g.suites;
  const int32_t files = g.files->count;
  EXPECT_EQ(QZStartupRuntime(&other, &spec, 1), 0);
  EXPECT_EQ(g.startCount, 2);
  EXPECT_EQ(g.host, &fProcs);
  EXPECT_EQ(other.allocateBlock, fProcs.allocateBlock); // not given defaults either
  // MakeHostProcs leaves makeWord null, so a value here would mean that the runtime had filled in
  // the second table.
  EXPECT_EQ(other.makeWord, nullptr);
  EXPECT_EQ(g.blockDebugging, 0);
  EXPECT_EQ(g.files->count, files);
  EXPECT_EQ(QZShutdownRuntime(), 0);
  EXPECT_EQ(g.startCount, 1);
  EXPECT_EQ(g.suites, suites); // nothing freed
  EXPECT_EQ(QZShutdownRuntime(), 0);
  EXPECT_EQ(g.startCount, 0);
  EXPECT_EQ(g.suites, nullptr);
  EXPECT_EQ(g.pool, nullptr);
}

TEST_F(RuntimeStartup, NullHostTableUsesEveryDefault) {
  // Start() would pass fProcs, so the runtime is started directly. fStarted must then be set by
  // hand, or TearDown would not shut it down.
  ASSERT_EQ(QZStartupRuntime(nullptr, nullptr, 0), 0);
  fStarted = true;
  QZHostProcs* procs = nullptr;
  kRuntimeSuite.GetRuntimeHostProcs(&procs);
  ASSERT_NE(procs, nullptr);
  EXPECT_NE(procs->allocateBlock, nullptr);
  EXPECT_EQ(procs->makeWord, &DefaultMakeWord);
  EXPECT_EQ(procs->filterItem, &DefaultFilterItem);
  // These two procedures have no default and stay null, so code that calls them has to test them
  // first.
  EXPECT_EQ(procs->findPlugins, nullptr);
  EXPECT_EQ(procs->getPluginAccess, nullptr);
  const void* basic = nullptr;
  EXPECT_EQ(kBasicSuite.AcquireSuite(kQZStringsSuite, 2, &basic), 0);
  EXPECT_EQ(basic, &kStringsSuite);
  // One acquire allows one release. The count is now back to 0, so the next release is refused.
  EXPECT_EQ(kBasicSuite.ReleaseSuite(kQZStringsSuite, 2), 0);
  // Errors are reported to nobody.
  EXPECT_EQ(kBasicSuite.ReleaseSuite(kQZStringsSuite, 2), kQZSuiteAlreadyReleased);
}

// A pool supplied by the host stays the host's: the runtime puts its words there but does not free
// it at shutdown, so the test does.
TEST_F(RuntimeStartup, HostPoolReceivesTheWordsAndOutlivesTheRuntime) {
  QZStringPool* pool = nullptr;
  ASSERT_EQ(DefaultAllocateStringPool(&pool), 0);
  fProcs.stringPool = pool;
  ASSERT_EQ(Start(), 0);
  EXPECT_EQ(g.pool, pool);
  const int32_t words = pool->words;
  EXPECT_GE(words, kWordCount - 1); // "About" is one word
  ASSERT_EQ(QZShutdownRuntime(), 0);
  QZWord w = nullptr;
  // The runtime is down, so the pool is used through the default procedure. The text is one of the
  // runtime's own words, so finding it again must not raise the count.
  EXPECT_EQ(DefaultMakeWord(pool, "Plug-in Purge", &w), 0);
  EXPECT_EQ(pool->words, words); // already there, and the pool still works
  EXPECT_EQ(DefaultFreeStringPool(pool), 0);
}

TEST_F(RuntimeStartup, BlockDebuggingCannotBeSwitchedWhileBlocksAreOutstanding) {
  void* block = nullptr;
  // Allocated before the start, so one block is already outstanding when the start asks for
  // debugging with option 1.
  ASSERT_EQ(AllocateTrackedBlock(fProcs.allocateBlock, 8, "held", &block), 0);
  EXPECT_EQ(Start(nullptr, 1), kQZCantChangeBlockDebugNow);
  EXPECT_EQ(g.startCount, 0);
  EXPECT_EQ(g.blockDebugging, 0);
  ASSERT_EQ(gLog.reports.size(), 1u);
  EXPECT_EQ(gLog.reports[0], kQZCantChangeBlockDebugNow);
  // The block was made without debugging and is freed in the same mode. TearDown expects the count
  // to be 0 again.
  EXPECT_EQ(FreeTrackedBlock(fProcs.freeBlock, block), 0);
}

TEST_F(RuntimeStartup, FailedStartUndoesEverything) {
  // Fail each allocation in turn: every failure leaves nothing behind.
  for (int budget = 0; budget < 40; ++budget) {
    // A budget of 0 fails the first allocation, 1 the second, and so on, so each step of the
    // start-up gets its turn to fail. The loop ends at the first budget that is large enough.
    gLog.allocationsLeft = budget;
    // Started directly, because Start() would also add the journal suite, and that could run out
    // of the same budget after a successful start.
    const QZErr err = QZStartupRuntime(&fProcs, nullptr, 0);
    // The limit is lifted before anything else runs, so it applies to the start-up alone.
    gLog.allocationsLeft = -1;
    if (err == 0) {
      ASSERT_EQ(QZShutdownRuntime(), 0);
      break;
    }
    EXPECT_EQ(err, kQZOutOfMemory);
    EXPECT_EQ(g.startCount, 0);
    EXPECT_EQ(g.outstandingBlocks, 0) << "budget " << budget;
    EXPECT_EQ(g.suites, nullptr);
  }
}

TEST_F(RuntimeStartup, BasicSuiteArguments) {
  ASSERT_EQ(Start(), 0);
  // Pointing the variable at itself gives it a value that is not null, so the check below proves
  // that the failed call cleared it. Other tests here prepare their results in the same way.
  const void* procs = &procs;
  EXPECT_EQ(kBasicSuite.AcquireSuite(nullptr, 4, &procs), kQZBadParameter);
  EXPECT_EQ(procs, nullptr);
  EXPECT_EQ(kBasicSuite.ReleaseSuite(nullptr, 4), kQZBadParameter);
  EXPECT_FALSE(kBasicSuite.StringsEqual(nullptr, "x"));
  // Null is equal to nothing, not even to another null.
  EXPECT_FALSE(kBasicSuite.StringsEqual(nullptr, nullptr));
  EXPECT_TRUE(kBasicSuite.StringsEqual("Reload", "Reload"));
  EXPECT_EQ(kBasicSuite.AllocateBlock(8, nullptr), kQZBadParameter);
  EXPECT_EQ(kBasicSuite.FreeBlock(nullptr), kQZBadParameter);
  void* out = &out;
  EXPECT_EQ(kBasicSuite.ReallocateBlock(nullptr, 8, &out), kQZBadParameter);
  EXPECT_EQ(out, nullptr);
  void* block = nullptr;
  ASSERT_EQ(kBasicSuite.AllocateBlock(100, &block), 0);
  ASSERT_EQ(kBasicSuite.ReallocateBlock(block, 200, &block), 0);
  EXPECT_EQ(kBasicSuite.FreeBlock(block), 0);
  EXPECT_EQ(kBasicSuite.DoNothing(), 0);
  // A missing suite is reported.
  EXPECT_EQ(kBasicSuite.AcquireSuite("No Such Suite", 1, &procs), kQZSuiteNotFound);
  EXPECT_EQ(gLog.reports.back(), kQZSuiteNotFound);
}

TEST_F(RuntimeStartup, PluginsFolderIsTheFirstEverAdded) {
  // The recorded folder survives a shutdown, so a test run earlier in this process may have set it
  // already.
  g.pluginsFolderRecorded = false; // as in a fresh process
  g.pluginsFolder = QZPlatformFileSpecification();
  ASSERT_EQ(Start(), 0);
  QZPlatformFileSpecification out;
  // The pattern shows that the call writes every byte. If it left any untouched, the comparison
  // with the zeroed record would fail.
  std::memset(&out, 0xAB, sizeof out);
  kRuntimeSuite.GetRuntimePluginsFolder(&out);
  const QZPlatformFileSpecification zero = {};
  EXPECT_EQ(std::memcmp(&out, &zero, sizeof out), 0);
  TempFolder first, second;
  const QZPlatformFileSpecification a = first.Spec(), b = second.Spec();
  ASSERT_EQ(AddFiles(nullptr, &a), 0);
  ASSERT_EQ(AddFiles(nullptr, &b), 0);
  kRuntimeSuite.GetRuntimePluginsFolder(&out);
  EXPECT_EQ(std::memcmp(&out, &a, sizeof out), 0);
  ASSERT_EQ(QZShutdownRuntime(), 0);
  // The new run is given the second folder, yet the record must still name the first, because only
  // the first folder added in the process is kept.
  ASSERT_EQ(QZStartupRuntime(&fProcs, &b, 0), 0);
  kRuntimeSuite.GetRuntimePluginsFolder(&out);
  EXPECT_EQ(std::memcmp(&out, &a, sizeof out), 0);
}

TEST_F(RuntimeStartup, HostFileSpecNamesTheProgram) {
  ASSERT_EQ(Start(), 0);
  QZPlatformFileSpecification spec;
  ASSERT_EQ(kRuntimeSuite.GetRuntimeHostFileSpec(&spec), 0);
  plat::fs::Ref ref;
  ASSERT_EQ(RefFromSpec(spec, ref), 0);
  plat::fs::Ref self;
  // On Linux this path leads to the running executable. The two are compared as file objects and
  // not as text, since one file can be reached by several paths.
  ASSERT_EQ(plat::fs::MakeRef("/proc/self/exe", self, nullptr), 0);
  EXPECT_TRUE(ref.SameObject(self));
}

TEST(RuntimeThreads, SecondThreadInsideTheRuntimeIsCaught) {
#ifdef NDEBUG
  GTEST_SKIP() << "the check is in builds with assertions";
#else
  // In this style the test binary is run again for the child process, which avoids forking while
  // other threads exist.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        RuntimeEntry outer;
        std::thread([] { RuntimeEntry inner; }).join();
      },
      "two threads inside the runtime");
#endif
}

// String pool ---------------------------------------------------------------------------

class StringPool : public RuntimeTest {
protected:
  // The tests get a pool of their own, apart from the runtime's, so most of them need no started
  // runtime. The base set-up comes first because it resets the log.
  void SetUp() override {
    RuntimeTest::SetUp();
    ASSERT_EQ(DefaultAllocateStringPool(&fPool), 0);
  }
  void TearDown() override {
    // The pool is freed before the base class checks that no tracked blocks are left.
    EXPECT_EQ(DefaultFreeStringPool(fPool), 0);
    RuntimeTest::TearDown();
  }
  QZWord Make(const std::string& s) {
    QZWord w = nullptr;
    EXPECT_EQ(DefaultMakeWord(fPool, s.c_str(), &w), 0);
    return w;
  }
  // Joins the used slots of the sort blocks in list order. The result is sorted only if each block
  // is sorted and no block holds a word that belongs in an earlier one.
  std::vector<QZWord> InOrder() {
    std::vector<QZWord> out;
    for (SortBlock* b = fPool->firstSort; b; b = b->next)
      out.insert(out.end(), b->slots, b->slots + b->used);
    return out;
  }
  QZStringPool* fPool = nullptr;
};

TEST_F(StringPool, EqualTextIsOneWord) {
  const QZWord a = Make("Startup");
  EXPECT_EQ(Make("Startup"), a);
  std::string copy = "Startup";
  EXPECT_EQ(Make(copy), a);
  QZWord same = nullptr;
  // Passing a word of the pool back in returns that same word.
  EXPECT_EQ(DefaultMakeWord(fPool, a, &same), 0);
  EXPECT_EQ(same, a);
  EXPECT_NE(Make("Startups"), a);
  EXPECT_EQ(fPool->words, 2);
  // A null text is no error: the call succeeds and gives a null word, so none starts out as
  // something else.
  QZWord none = &a[0];
  EXPECT_EQ(DefaultMakeWord(fPool, nullptr, &none), 0);
  EXPECT_EQ(none, nullptr);
}

TEST_F(StringPool, TheWordAfter250OpensASecondSortBlockInOrder) {
  char name[16];
  // These are exactly 250 names, w100 to w349. All have three digits, so text order is the same as
  // number order. The buffer is reused, so the pool must keep its own copy of each text.
  for (int i = 100; i < 350; ++i) {
    std::snprintf(name, sizeof name, "w%d", i);
    Make(name);
  }
  EXPECT_EQ(fPool->sortBlocks, 1);
  const QZWord first = Make("a"); // sorts before every other word
  EXPECT_EQ(fPool->words, 251);
  ASSERT_EQ(fPool->sortBlocks, 2);
  // The first block was full, so putting "a" in front pushes its last word, w349, into the new
  // block. The counts become 250 and 1.
  EXPECT_EQ(fPool->firstSort->used, 250);
  EXPECT_EQ(fPool->firstSort->slots[0], first);
  ASSERT_EQ(fPool->firstSort->next->used, 1);
  EXPECT_STREQ(fPool->firstSort->next->slots[0], "w349");
  const auto words = InOrder();
  ASSERT_EQ(words.size(), 251u);
  for (std::size_t i = 1; i < words.size(); ++i)
    EXPECT_LT(std::strcmp(words[i - 1], words[i]), 0) << i;
  // Every word is still found by the search.
  EXPECT_EQ(Make("w349"), fPool->firstSort->next->slots[0]);
  // "a" has index 0 and w100 index 1, so w224 is at 224 - 100 + 1 = 125.
  EXPECT_EQ(Make("w224"), words[125]);
  // A word inserted in the middle of a full first block.
  const QZWord mid = Make("w2245");
  const auto again = InOrder();
  ASSERT_EQ(again.size(), 252u);
  EXPECT_EQ(again[126], mid);
  for (std::size_t i = 1; i < again.size(); ++i)
    EXPECT_LT(std::strcmp(again[i - 1], again[i]), 0) << i;
}

TEST_F(StringPool, WordsFillHeapBlocksExactlyAndLongerOnesGetTheirOwn) {
  // Takes 6 bytes with its zero, so the first heap block no longer has room for a text that needs
  // a whole block.
  Make("small");
  ASSERT_EQ(fPool->heap->count, 1);
  // 29,999 characters and the zero: a fresh block, filled to the last byte.
  const std::string fill(29999, 'f');
  const QZWord big = Make(fill);
  ASSERT_EQ(fPool->heap->count, 2);
  // New heap blocks go to the front of the list. The word starts at the block's first byte and its
  // zero is the last one.
  PoolHeapBlock* front = fPool->heap->first;
  EXPECT_EQ(front->bytesLeft, 0);
  EXPECT_EQ(big, front->Storage());
  EXPECT_EQ(Make(fill), big);
  // Longer than a heap block: a block of its own size, nothing overrun.
  const std::string huge(45000, 'h');
  const QZWord h = Make(huge);
  ASSERT_EQ(fPool->heap->count, 3);
  // The block is made for 45,000 characters and the zero, so nothing is left over in it.
  EXPECT_EQ(fPool->heap->first->bytesLeft, 0);
  EXPECT_EQ(std::strlen(h), huge.size());
  EXPECT_EQ(Make(huge), h);
  // Short words still go into the first block with room.
  EXPECT_EQ(Make("tiny"), fPool->heap->first->next->next->Storage() + 6);
}

TEST_F(StringPool, StringsSuiteUsesTheHostProcedures) {
  ASSERT_EQ(Start(), 0);
  QZWord w = nullptr;
  // A null pool stands for the runtime's own, so the text is found as the word that the runtime
  // already holds.
  EXPECT_EQ(kStringsSuite.MakeWord(nullptr, "Reload", &w), 0);
  EXPECT_EQ(w, g.words.reload);
  QZStringPool* pool = nullptr;
  ASSERT_EQ(kStringsSuite.AllocateStringPool(&pool), 0);
  EXPECT_EQ(kStringsSuite.MakeWord(pool, "Reload", &w), 0);
  // Equal text in another pool is another word. Words can be compared by pointer only within one
  // pool.
  EXPECT_NE(w, g.words.reload);
  EXPECT_EQ(kStringsSuite.FreeStringPool(pool), 0);
}

// Tracked blocks ----------------------------------------------------------------------------

class TrackedBlocks : public RuntimeTest {};

TEST_F(TrackedBlocks, DebugListIsNewestFirstWithNames) {
  ASSERT_EQ(g.outstandingBlocks, 0);
  // Option 1 turns on debugging, without which the runtime keeps no list to walk. It has to be on
  // before the runtime makes its first block.
  ASSERT_EQ(Start(nullptr, 1), 0);
  EXPECT_EQ(g.blockDebugging, 1);
  void* a = nullptr;
  void* b = nullptr;
  ASSERT_EQ(kBlocksSuite.AllocateNamedBlock(10, "first", &a), 0);
  ASSERT_EQ(kBlocksSuite.AllocateNamedBlock(20, "second", &b), 0);
  void* it = nullptr;
  const char* name = nullptr;
  ASSERT_EQ(kBlockDebugSuite.GetFirstBlock(&it), 0);
  EXPECT_EQ(it, b);
  // The same variable is passed as the current block and as the result, so the call must read the
  // one before it writes the other.
  ASSERT_EQ(kBlockDebugSuite.GetNextBlock(it, &it), 0);
  EXPECT_EQ(it, a);
  ASSERT_EQ(kBlockDebugSuite.GetNextBlock(it, &it), 0);
  ASSERT_EQ(kBlockDebugSuite.GetBlockName(it, &name), 0);
  EXPECT_STREQ(name, "an QZSuite"); // the journal suite's record, made just before
  // Switching now is refused and reported.
  EXPECT_EQ(kBlockDebugSuite.SetBlockDebugging(0), kQZCantChangeBlockDebugNow);
  EXPECT_EQ(g.blockDebugging, 1);
  EXPECT_EQ(gLog.reports.back(), kQZCantChangeBlockDebugNow);
  // A resize keeps the order right and the name new.
  ASSERT_EQ(kBlocksSuite.ReallocateNamedBlock(a, 4000, "grown", &a), 0);
  kBlockDebugSuite.GetFirstBlock(&it);
  // A resized block counts as the newest. The list was b, a and is now a, b, whether or not the
  // memory moved.
  EXPECT_EQ(it, a);
  kBlockDebugSuite.GetBlockName(it, &name);
  EXPECT_STREQ(name, "grown");
  kBlockDebugSuite.GetNextBlock(it, &it);
  EXPECT_EQ(it, b);
  EXPECT_EQ(kBlocksSuite.FreeNamedBlock(b), 0);
  EXPECT_EQ(kBlocksSuite.FreeNamedBlock(a), 0);
}

TEST_F(TrackedBlocks, FailedResizeKeepsTheBlockListed) {
  ASSERT_EQ(Start(nullptr, 1), 0);
  void* a = nullptr;
  void* b = nullptr;
  void* c = nullptr;
  // The list will read c, b, a. The resize is tried on the middle block, so that damage to the
  // link on either side would show.
  ASSERT_EQ(kBlocksSuite.AllocateNamedBlock(10, "a", &a), 0);
  ASSERT_EQ(kBlocksSuite.AllocateNamedBlock(10, "b", &b), 0);
  ASSERT_EQ(kBlocksSuite.AllocateNamedBlock(10, "c", &c), 0);
  gLog.allocationsLeft = 0;
  void* out = &out;
  // The result is cleared, but the old block is still valid and still the caller's. Code that
  // overwrites its only pointer with the result would lose the block.
  EXPECT_EQ(kBlocksSuite.ReallocateNamedBlock(b, 100, "b2", &out), kQZOutOfMemory);
  gLog.allocationsLeft = -1;
  EXPECT_EQ(out, nullptr);
  // b is still listed between c and a, under its old name.
  void* it = nullptr;
  kBlockDebugSuite.GetFirstBlock(&it);
  EXPECT_EQ(it, c);
  kBlockDebugSuite.GetNextBlock(it, &it);
  EXPECT_EQ(it, b);
  const char* name = nullptr;
  kBlockDebugSuite.GetBlockName(it, &name);
  EXPECT_STREQ(name, "b");
  // Freeing it afterwards leaves a sound list.
  EXPECT_EQ(kBlocksSuite.FreeNamedBlock(b), 0);
  kBlockDebugSuite.GetFirstBlock(&it);
  EXPECT_EQ(it, c);
  kBlockDebugSuite.GetNextBlock(it, &it);
  EXPECT_EQ(it, a);
  EXPECT_EQ(kBlocksSuite.FreeNamedBlock(c), 0);
  EXPECT_EQ(kBlocksSuite.FreeNamedBlock(a), 0);
}

TEST_F(TrackedBlocks, DebugQueriesNeedDebugging) {
  void* out = &out;
  // The runtime is not started here, so debugging is off. A refused query still clears its result.
  EXPECT_EQ(kBlockDebugSuite.GetFirstBlock(&out), kQZBlockDebugNotEnabled);
  EXPECT_EQ(out, nullptr);
  const char* name = "x";
  // The address passed is not a tracked block, so the call must see that debugging is off before
  // it looks at the block.
  EXPECT_EQ(kBlockDebugSuite.GetBlockName(&out, &name), kQZBlockDebugNotEnabled);
  EXPECT_EQ(name, nullptr);
  // Resizing a null block makes one that counts as outstanding.
  void* block = nullptr;
  ASSERT_EQ(kBlocksSuite.ReallocateNamedBlock(nullptr, 16, "", &block), 0);
  EXPECT_EQ(g.outstandingBlocks, 1);
  // Freeing null succeeds here and leaves the count alone, whereas FreeBlock of the basic suite
  // answers null with kQZBadParameter.
  EXPECT_EQ(kBlocksSuite.FreeNamedBlock(nullptr), 0);
  EXPECT_EQ(g.outstandingBlocks, 1);
  EXPECT_EQ(kBlocksSuite.FreeNamedBlock(block), 0);
}

// Suite registry --------------------------------------------------------------------------

class SuiteRegistry : public RuntimeTest {
protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    ASSERT_EQ(Start(), 0);
  }
  // The registry stores these addresses as procedure tables and never calls through them, so plain
  // integers with distinct addresses are enough.
  static constexpr int kTableA = 1, kTableB = 2, kTableC = 3;
};

TEST_F(SuiteRegistry, VersionsMatchExactlyAndZeroMeansHighest) {
  QZSuite* one = nullptr;
  QZSuite* three = nullptr;
  // A suite's key is its name, its API version and its internal version, here 2 and 1.
  ASSERT_EQ(AddSuite(nullptr, nullptr, "Versioned", 2, 1, &kTableA, &one), 0);
  ASSERT_EQ(AddSuite(nullptr, nullptr, "Versioned", 2, 3, &kTableC, &three), 0);
  QZSuite* found = nullptr;
  EXPECT_EQ(FindSuite(nullptr, "Versioned", 2, 0, &found), 0);
  EXPECT_EQ(found, three);
  EXPECT_EQ(FindSuite(nullptr, "Versioned", 2, 1, &found), 0);
  EXPECT_EQ(found, one);
  // Sums the API versions, times ten, of the failed searches remembered for this name. One for
  // version 2 gives 20, and another for version 3 makes 50. Names are words, so comparing pointers
  // is enough.
  const auto searches = [&] {
    int n = 0;
    for (QZSuiteSearch* s = g.suites->searches; s; s = s->next)
      n += s->name == Word("Versioned") ? s->apiVersion * 10 : 0;
    return n;
  };
  EXPECT_EQ(FindSuite(nullptr, "Versioned", 2, 2, &found), 0);
  EXPECT_EQ(found, nullptr);
  EXPECT_EQ(searches(), 20);
  EXPECT_EQ(FindSuite(nullptr, "Versioned", 3, 0, &found), 0);
  EXPECT_EQ(found, nullptr);
  EXPECT_EQ(searches(), 50);
  EXPECT_TRUE(gLog.reports.empty()); // lookups report nothing
  // A later (name, 2, x) clears the (name, 2) search and marks the plug-in list.
  g.plugins->changed = 0;
  ASSERT_EQ(AddSuite(nullptr, nullptr, "Versioned", 2, 2, &kTableB, &found), 0);
  EXPECT_EQ(g.plugins->changed, 1);
  // Only the search for version 3 is left, as nothing has been added that could answer it.
  EXPECT_EQ(searches(), 30);
  QZBool changed = 0;
  // Reading the flag also clears it, so the first call gives 1 and the second 0.
  GetPluginListChanged(nullptr, &changed);
  EXPECT_EQ(changed, 1);
  GetPluginListChanged(nullptr, &changed);
  EXPECT_EQ(changed, 0);
  // Adding a key that has procedures is refused; the first table stays.
  EXPECT_EQ(AddSuite(nullptr, nullptr, "Versioned", 2, 1, &kTableB, &found), kQZSuiteAlreadyExists);
  EXPECT_EQ(found, nullptr);
  EXPECT_EQ(one->procs, &kTableA);
  // In a lookup, 0 means the highest internal version, so no suite can be registered under it.
  EXPECT_EQ(AddSuite(nullptr, nullptr, "Versioned", 2, 0, &kTableB, &found), kQZBadSuiteInternalVersion);
  EXPECT_EQ(gLog.reports.back(), kQZBadSuiteInternalVersion);
}

TEST_F(SuiteRegistry, AcquireAndReleaseCount) {
  QZSuite* s = nullptr;
  ASSERT_EQ(AddSuite(nullptr, nullptr, "Counted", 1, 1, &kTableA, &s), 0);
  const void* procs = nullptr;
  // Asking for 0 and asking for 1 both lead to the same record here, so its count reaches 2.
  EXPECT_EQ(AcquireSuiteVersion(nullptr, "Counted", 1, 0, &procs), 0);
  EXPECT_EQ(procs, &kTableA);
  EXPECT_EQ(AcquireSuiteVersion(nullptr, "Counted", 1, 1, &procs), 0);
  EXPECT_EQ(s->acquireCount, 2);
  // A call with nowhere to put the table must not count as an acquire. The releases below prove
  // it: two succeed and the third is refused with the count still at 0.
  EXPECT_EQ(AcquireSuiteVersion(nullptr, "Counted", 1, 1, nullptr), kQZBadParameter);
  EXPECT_EQ(ReleaseSuiteVersion(nullptr, "Counted", 1, 0), 0);
  EXPECT_EQ(ReleaseSuiteVersion(nullptr, "Counted", 1, 0), 0);
  EXPECT_EQ(ReleaseSuiteVersion(nullptr, "Counted", 1, 0), kQZSuiteAlreadyReleased);
  EXPECT_EQ(s->acquireCount, 0);
  EXPECT_EQ(gLog.reports.back(), kQZSuiteAlreadyReleased);
  procs = &procs;
  EXPECT_EQ(AcquireSuiteVersion(nullptr, "Counted", 2, 0, &procs), kQZSuiteNotFound);
  EXPECT_EQ(procs, nullptr);
  EXPECT_EQ(ReleaseSuiteVersion(nullptr, "Counted", 2, 0), kQZSuiteNotFound);
  // A declared suite without procedures and without a plug-in to start.
  ASSERT_EQ(AddSuite(nullptr, nullptr, "Declared", 1, 1, nullptr, &s), 0);
  // The suite is found but has no procedures, and no plug-in was named that could supply them. The
  // error therefore differs from the one for an unknown suite.
  EXPECT_EQ(AcquireSuiteVersion(nullptr, "Declared", 1, 1, &procs), kQZSuiteNotSupplied);
}

TEST_F(SuiteRegistry, IteratorsWrapAndNoticeChanges) {
  QZSuiteListIterator* it = nullptr;
  ASSERT_EQ(kSuitesSuite.NewSuiteListIterator(nullptr, &it), 0);
  int count = 0;
  QZSuite* s = nullptr;
  QZSuite* first = nullptr;
  for (;;) {
    ASSERT_EQ(kSuitesSuite.NextSuite(it, &s), 0);
    // The end of the list is a null suite with a result of 0, not an error.
    if (s == nullptr)
      break;
    if (count++ == 0)
      first = s;
  }
  EXPECT_EQ(count, g.suites->count);
  EXPECT_EQ(count, 17); // sixteen registrations and the journal suite
  // After the null at the end, the next call starts again from the first suite.
  ASSERT_EQ(kSuitesSuite.NextSuite(it, &s), 0);
  EXPECT_EQ(s, first);
  ASSERT_EQ(AddSuite(nullptr, nullptr, "Late", 1, 1, &kTableA, &s), 0);
  // Adding a suite makes an iterator created earlier unusable. The call reports this and clears s,
  // which AddSuite had just filled.
  EXPECT_EQ(kSuitesSuite.NextSuite(it, &s), kQZBadSuiteListIterator);
  EXPECT_EQ(s, nullptr);
  EXPECT_EQ(gLog.reports.back(), kQZBadSuiteListIterator);
  // An iterator that can no longer be used must still be deleted, and this has to happen before
  // TearDown shuts the runtime down.
  kSuitesSuite.DeleteSuiteListIterator(it);
}

} // namespace
