// ObjectCacheTest.cpp - the object cache in memory: purges, verification, generation, cancel, stale ids, the adaptor.
#include "fetchora/engine/xqvcache/XqvErrors.h"
#include "fetchora/engine/xqvcache/XqvWorkManager.h"
#include "fetchora/engine/xqvcache/tests/XqvTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace {

// The fixture doesn't start the work queue. Requests made before a test calls Startup stay queued,
// so their number and priority can be checked without a race.
class ObjectCache : public ::testing::Test {
protected:
  void SetUp() override {
    factories = new XqvFactoryManager;
    // The test keeps its own pointer to the factory the manager uses, to change what it makes and
    // to count its generations.
    factory = new TestFactory("t");
    factories->add(PtSmartPointer<XqvCacheableFactory>(factory.get()));
  }
  void TearDown() override {
    manager.reset(); // before the queue goes: it withdraws its requests
    // The queue is shared by the whole process, so it is shut down after each test, including
    // those that never started it.
    XqvWorkManager::Shutdown();
  }
  // Called by each test and not by SetUp, because the limits belong to the test. The default is
  // 1048576 bytes with no borrowing.
  void Make(int limit = 1 << 20, int borrow = 0) {
    XqvConfig config;
    config.memoryLimit = limit;
    config.borrowAllowance = borrow;
    manager = std::make_unique<XqvManager>(std::u16string(), config, factories);
    cache = std::make_unique<Xqv>(manager.get());
  }

  PtSmartPointer<XqvFactoryManager> factories;
  PtSmartPointer<TestFactory> factory;
  std::unique_ptr<XqvManager> manager;
  std::unique_ptr<Xqv> cache;
};

// The limit may be exceeded by the borrow allowance. Only beyond the sum of both does a purge
// start, and it then goes down to the limit itself.
TEST_F(ObjectCache, PurgesInBatchesDownToTheLimit) {
  Make(1000, 500);
  for (const char* k : {"k1", "k2", "k3"})
    cache->insert(Key(k), Secondary("s"), Object(400).get());
  // 1200 is over the limit of 1000 but within 1000 + 500, so nothing is purged yet.
  EXPECT_EQ(manager->bytesInUse(), 1200);
  EXPECT_EQ(manager->counters().purges, 0);
  PtSmartPointer<Recorder> r(new Recorder);
  EXPECT_NE(cache->find(Key("k1"), r.get()), 0); // k1 becomes the most recent
  cache->insert(Key("k4"), Secondary("s"), Object(400).get());
  // The fourth object brings the total to 1600, over 1500. Dropping k2 gives 1200, still over
  // 1000, and dropping k3 gives 800. k1 survives because the lookup moved it behind them.
  EXPECT_EQ(manager->bytesInUse(), 800);
  EXPECT_EQ(manager->counters().purges, 2);
  EXPECT_EQ(manager->counters().inserts, 4);
  EXPECT_FALSE(cache->isCached(Key("k2")));
  EXPECT_FALSE(cache->isCached(Key("k3")));
  EXPECT_TRUE(cache->isCached(Key("k1")));
  EXPECT_TRUE(cache->isCached(Key("k4")));

  // A user's insert over a loaded key replaces the object and counts once.
  cache->insert(Key("k4"), Secondary("s"), Object(300).get());
  // 800 - 400 + 300: the replaced object's size is taken off before the new one is added.
  EXPECT_EQ(manager->bytesInUse(), 700);
}

// A hit is reported from inside find, so a receiver hears the id before the caller has it. A miss
// returns 0 and sends nothing, so a caller must not wait for a call after a 0.
TEST_F(ObjectCache, AHitIsReportedBeforeFindReturnsAndAMissNever) {
  Make();
  PtSmartPointer<Recorder> r(new Recorder);
  EXPECT_EQ(cache->find(Key("absent"), r.get()), 0);
  EXPECT_TRUE(r->now().empty());
  EXPECT_EQ(manager->counters().missed, 1);

  PtSmartPointer<XqvCacheable> object = Object(10);
  cache->insert(Key("here"), Secondary("s"), object.get());
  const int id = cache->find(Key("here"), r.get());
  ASSERT_EQ(r->now().size(), 1u); // already heard, on this thread
  EXPECT_EQ(r->now()[0].kind, "notify");
  EXPECT_EQ(r->now()[0].id, id);
  // The receiver gets the very object that was inserted, not a copy.
  EXPECT_EQ(r->now()[0].object.get(), object.get());
  EXPECT_EQ(manager->counters().found, 1);

  // The adaptor: a hit gives the object, a miss leaves the last result.
  XqvSerialize serial(cache.get());
  EXPECT_EQ(serial.find(Key("here")).get(), object.get());
  // The result of a miss can't be told from that of a hit when the adaptor has been used before.
  // Use a new adaptor where the difference matters.
  EXPECT_EQ(serial.find(Key("absent")).get(), object.get());
  XqvSerialize fresh(cache.get());
  EXPECT_FALSE(fresh.find(Key("absent")));
}

TEST_F(ObjectCache, ObjectsThatDoNotVerifyAreRefused) {
  Make();
  // Set before the lookup is made, since the worker thread reads this function without a lock.
  factory->make = [](const XqvCacheKey<32>&) { return Object(0); };
  PtSmartPointer<Recorder> r(new Recorder);
  XqvWorkManager::Startup(1);
  const int id = cache->findCreate(Key("bad"), Secondary("s"), "t", r.get());
  const std::vector<Heard> heard = r->waitFor(1);
  // The failure reaches the receiver under the id that findCreate returned, so a waiting caller is
  // released.
  EXPECT_EQ(heard[0].kind, "failed");
  EXPECT_EQ(heard[0].id, id);
  EXPECT_EQ(heard[0].text, QStringLiteral("Cachable failied to Verify -- not inserted into cache!"));
  EXPECT_FALSE(cache->isCached(Key("bad")));

  // A direct insert has no receiver to tell. The object is dropped silently and takes up no
  // memory.
  cache->insert(Key("user"), Secondary("s"), Object(0).get());
  EXPECT_FALSE(cache->isCached(Key("user")));
  EXPECT_EQ(manager->bytesInUse(), 0);

  // A factory that makes nothing fails its receivers instead of leaving them waiting.
  factory->make = [](const XqvCacheKey<32>&) { return PtSmartPointer<XqvCacheable>(); };
  XqvSerialize serial(cache.get());
  // This call waits for the outcome, so it would hang here if the failure were not reported.
  EXPECT_FALSE(serial.findCreate(Key("none"), Secondary("s"), "t"));
}

TEST_F(ObjectCache, OneGenerationServesEveryLookupOfAKey) {
  Make();
  PtSmartPointer<Recorder> a(new Recorder), b(new Recorder);
  // An unknown type throws before anything is recorded. The check below would otherwise find a
  // pending entry, which counts as cached.
  EXPECT_THROW(cache->findCreate(Key("x"), Secondary("s"), "nope", a.get()), XqvExFactoryClassNotFound);
  EXPECT_FALSE(cache->isCached(Key("x")));

  const int id = cache->findCreate(Key("x"), Secondary("s"), "t", a.get());
  EXPECT_GT(id, 0);
  EXPECT_EQ(XqvWorkManager::QueuedCount(), 1);
  EXPECT_EQ(XqvWorkManager::QueuedPriority(id), 1);
  // The second lookup joins the pending entry: it gets the same id, and the queue still holds one
  // request.
  EXPECT_EQ(cache->findCreate(Key("x"), Secondary("s"), "t", b.get()), id);
  EXPECT_EQ(XqvWorkManager::QueuedCount(), 1);
  EXPECT_EQ(XqvWorkManager::QueuedPriority(id), 2); // raised by the second lookup
  EXPECT_TRUE(cache->isCached(Key("x")));           // pending counts

  XqvWorkManager::Startup(2);
  // Both receivers must have been called before the counters are read, as this test reads them
  // without a lock.
  const std::vector<Heard> ha = a->waitFor(1), hb = b->waitFor(1);
  EXPECT_EQ(ha[0].kind, "notify");
  EXPECT_EQ(hb[0].kind, "notify");
  EXPECT_EQ(ha[0].id, id);
  EXPECT_EQ(hb[0].id, id);
  EXPECT_EQ(ha[0].object.get(), hb[0].object.get());
  // One generation, although two receivers asked and two workers were free to run it.
  EXPECT_EQ(factory->generated, 1);
  EXPECT_EQ(manager->counters().generations, 1);
}

// Cancelling removes the receiver, not the work. The request drops from priority 1 to 0 but stays
// queued, and its result is kept for later lookups.
TEST_F(ObjectCache, CancelLowersTheGenerationWhichStillFillsTheCache) {
  Make();
  PtSmartPointer<Recorder> r(new Recorder);
  const int id = cache->findCreate(Key("c"), Secondary("s"), "t", r.get());
  cache->cancel(id);
  ASSERT_EQ(r->now().size(), 1u);
  EXPECT_EQ(r->now()[0].kind, "cancelled");
  EXPECT_EQ(XqvWorkManager::QueuedPriority(id), 0);
  cache->cancel(id + 1); // an id of no entry: nothing

  XqvWorkManager::Startup(1);
  XqvSerialize serial(cache.get()); // waits for the generation
  EXPECT_TRUE(serial.find(Key("c")));
  // The generation has finished by now, and the cancelled receiver must not have heard about it.
  EXPECT_EQ(r->now().size(), 1u);
}

// An id names a slot and the slot's generation. When a slot is used again, a late result that
// carries the old id must be recognised and dropped.
TEST_F(ObjectCache, AStaleIdNeverFillsAReusedSlot) {
  Make();
  PtSmartPointer<Recorder> r(new Recorder);
  const int first = cache->findCreate(Key("s"), Secondary("s"), "t", r.get());
  // Erase, unlike cancel, takes the request out of the queue as well.
  cache->erase(Key("s")); // withdraws the queued generation
  ASSERT_EQ(r->now().size(), 1u);
  EXPECT_EQ(r->now()[0].kind, "cancelled");
  EXPECT_EQ(XqvWorkManager::QueuedCount(), 0);

  PtSmartPointer<XqvCacheable> current = Object(5, 2);
  cache->insert(Key("s"), Secondary("s"), current.get()); // same slot, next generation
  // Plays the part of a late worker: the key is right but the id is from the earlier use of the
  // slot. The value 9 must not replace the 2.
  manager->insert(Key("s"), Secondary("s"), Object(5, 9), first);
  XqvSerialize serial(cache.get());
  EXPECT_EQ(serial.find(Key("s")).get(), current.get());
  // The low 16 bits are the slot and are equal. The line below shows that the id as a whole
  // differs.
  EXPECT_EQ(first & 0xFFFF, cache->find(Key("s"), nullptr) & 0xFFFF);
  EXPECT_NE(first, cache->find(Key("s"), nullptr));
  // A result for a key nobody asked for is dropped too.
  manager->insert(Key("never"), Secondary("s"), Object(5), first);
  EXPECT_FALSE(cache->isCached(Key("never")));
}

// Checks the text of each exception and that a clone carries the same text.
TEST(ObjectCacheErrors, TableTexts) {
  const struct {
    std::unique_ptr<PtException> error;
    const char* text;
  } cases[] = {
      {std::make_unique<XqvExCacheFileCorrupt>(PT_WHERE, nullptr), "Existing Cache file is unsupported or corrupt!"},
      {std::make_unique<XqvExFactoryClassNotFound>(PT_WHERE, nullptr), "Factory Class for the specified type Not Found!"},
      {std::make_unique<XqvExFileReadEntry>(PT_WHERE, nullptr), "Asynchronous File Entry Read I//O Operation Failed!"},
      {std::make_unique<XqvExFileWriteExtentHeader>(PT_WHERE, nullptr),
       "Asynchronous File Extent Header Write I//O Operation Failed!"},
  };
  for (const auto& c : cases) {
    // what() returns UTF-16 units as unsigned short, hence the cast before Qt can read them.
    EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(c.error->what())), QString::fromUtf8(c.text));
    // The clone belongs to the caller, so it goes straight into a unique_ptr.
    std::unique_ptr<PtException> copy(c.error->cloneMe());
    EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(copy->what())), QString::fromUtf8(c.text));
  }
}

} // namespace
