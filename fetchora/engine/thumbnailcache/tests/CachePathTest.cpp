// CachePathTest.cpp - the image front end over a model's thumbnail cache: generation, matches, quick pictures, badges.
#include "fetchora/engine/thumbnailcache/PtImage.h"
#include "fetchora/engine/thumbnailcache/PtImageCacheable.h"
#include "fetchora/engine/xqvcache/XqvFileManager.h"
#include "fetchora/engine/xqvcache/XqvManager.h"
#include "fetchora/engine/xqvcache/XqvWorkManager.h"
#include "fetchora/shell/ThumbnailCacheHook.h"
#include "fetchora/support/ZQMemory.h"
#include "fetchora/support/ZQStartup.h"
#include "fetchora/widgets/tests/GridTestSupport.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// Keeps the latest report only, since add overwrites the one before; an empty kind means nothing
// was heard. Reports can arrive on worker threads, hence the lock.
class Heard : public PtImageReceiver {
public:
  void notify(int id, const PtPixmap& p) override { add(id, p, "notify"); }
  void cancelled(int id) override { add(id, PtPixmap(), "cancelled"); }
  void failed(int id, const PtException&) override { add(id, PtPixmap(), "failed"); }
  void wait() {
    std::unique_lock<std::mutex> g(lock);
    changed.wait(g, [&] { return !kind.empty(); });
  }
  std::mutex lock;
  std::condition_variable changed;
  std::string kind;
  int id = 0;
  PtPixmap picture;

private:
  void add(int i, const PtPixmap& p, const char* k) {
    {
      std::lock_guard<std::mutex> g(lock);
      id = i;
      picture = p;
      kind = k;
    }
    changed.notify_all();
  }
};

// A file model whose thumbnail cache the test owns.
class CachedModel : public FakeModel {
public:
  PtTnCache* getTnCache() const override { return cache; }
  PtTnCache* cache = nullptr;
};

class CachePath : public GridTest {
protected:
  void SetUp() override {
    GridTest::SetUp();
    ThumbnailCache::setPtApplication(&mApp);
    ZQZoneInitialize(PtZQHeapZone());
    ZQInitialize();
    PtSmartPointer<XqvFactoryManager> factories(new XqvFactoryManager);
    factories->add(PtSmartPointer<XqvCacheableFactory>(new PtImageCacheableFactory));
    // The store lies in the test's own temporary directory, so each test starts from an empty
    // cache.
    manager = std::make_unique<XqvManager>((dir.path() + QStringLiteral("/thumbs.xqv")).toStdU16String(),
                                           XqvConfig(), factories);
    cache = std::make_unique<PtTnCache>(manager.get());
    model.cache = cache.get();
    // Registered under 0, the number the tests pass last in their requests.
    mApp.mController.addIPtModel(&model, 0);
    folder = dir.path() + QLatin1Char('/');
  }
  // The manager goes first, then the workers, and ZQShutdown follows once both are gone, the
  // reverse of the set-up.
  void TearDown() override {
    manager.reset();
    XqvWorkManager::Shutdown();
    ZQShutdown();
    ThumbnailCache::setPtApplication(nullptr);
    GridTest::TearDown();
  }
  FakeMedia* Media(unsigned long id, const QString& name) {
    FakeMedia* m = model.add(id);
    m->mPath = folder;
    m->mName = name;
    return m;
  }
  // Lists the stored keys of one item as text of the form id+width+height (quick), so 5+320+240
  // (0) is the full picture of item 5. The secondary key is made from the id alone, which is why
  // quick and full entries come back together.
  std::vector<std::string> Keys(int mediaId) {
    std::vector<XqvCacheKey<32>> keys;
    cache->findPrimaryKeys(PtImageCacheable::CreateSecondaryKey(mediaId), keys);
    std::vector<std::string> out;
    for (const auto& k : keys)
      out.emplace_back(reinterpret_cast<const char*>(k.bytes()), size_t(k.length()));
    return out;
  }

  QTemporaryDir dir;
  QString folder;
  CachedModel model;
  std::unique_ptr<XqvManager> manager;
  std::unique_ptr<PtTnCache> cache;
};

TEST_F(CachePath, AMissGeneratesTheFullPictureOnceAndLaterSizesComeFromIt) {
  Media(5, QStringLiteral("p.jpg"));
  QImage picture(640, 480, QImage::Format_RGB32);
  picture.fill(QColor(10, 200, 10));
  ASSERT_TRUE(picture.save(folder + QStringLiteral("p.jpg"), "JPG"));
  XqvWorkManager::Startup(1);

  PtSmartPointer<Heard> heard(new Heard);
  PtImage::Result result;
  PtImage::request(5, 100, 80, heard, result, 0);
  ASSERT_GT(result.requestId, 0);
  // A miss answers at once with standard picture 260 at the asked size; the real picture follows
  // through the receiver.
  EXPECT_EQ(result.pixmap.convertToImage(), PtImage::standardPixmap(260, 100, 80).convertToImage());
  heard->wait();
  EXPECT_EQ(heard->kind, "notify");
  EXPECT_EQ(heard->id, result.requestId);
  EXPECT_EQ(heard->picture.width(), 100);
  // 640 x 480 fitted into 100 x 80 is limited by the width: 100 / 640 is the smaller factor and
  // gives 480 * 100 / 640 = 75.
  EXPECT_EQ(heard->picture.height(), 75);
  // The cache gets the 320 x 240 form, not the 100 x 75 one that was delivered, so later sizes can
  // be drawn from it.
  EXPECT_EQ(Keys(5), std::vector<std::string>{"5+320+240 (0)"});

  // 200 x 150 is answered at once from the 320 x 240 picture.
  PtImage::Result second;
  PtSmartPointer<Heard> none(new Heard);
  PtImage::request(5, 200, 150, none, second, 0);
  EXPECT_EQ(second.requestId, 0);
  EXPECT_EQ(second.pixmap.width(), 200);
  PtPixmap sync;
  PtImage::request(5, 320, 240, sync, 0);
  EXPECT_EQ(sync.width(), 320);
  EXPECT_EQ(manager->counters().generations, 1);
  // The report does not prove that the request has left the pending count, and the fixture must
  // not be taken down under it.
  while (PtImage::pendingCount() != 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

TEST_F(CachePath, QuickPicturesGoOnceAFullOneArrivesAndGoneFilesGetABadge) {
  for (const char* name : {"a.jpg", "b.jpg"})
    ASSERT_TRUE(QFile::copy(QStringLiteral(PT_SOURCE_DIR "/fetchora/imagelibrary/metadata/tests/data/thumbed.jpg"),
                            folder + QString::fromUtf8(name)));
  Media(7, QStringLiteral("a.jpg"));
  Media(8, QStringLiteral("b.jpg"));

  // The quick form stores the embedded thumbnail under a quick key.
  PtPixmap quick;
  // Workers are not started yet, so the picture must come back from the call itself.
  PtImage::request(7, folder + QStringLiteral("a.jpg"), kMediaPicture, 160, 120, true, quick, 0);
  ASSERT_FALSE(quick.isNull());
  EXPECT_EQ(Keys(7), std::vector<std::string>{"7+160+120 (1)"});

  XqvWorkManager::Startup(1);
  PtSmartPointer<Heard> heard(new Heard);
  PtImage::Result result;
  // 160 x 120 covers 100 x 80, but the entry is only a quick one: it is shown for now and a full
  // generation is still ordered, hence the id above 0.
  PtImage::request(7, 100, 80, heard, result, 0);
  EXPECT_GT(result.requestId, 0);
  EXPECT_EQ(result.pixmap.convertToImage(), quick.resample(100, 80).convertToImage()); // the interim picture
  heard->wait();
  EXPECT_EQ(heard->kind, "notify");
  // The quick picture goes after the view heard, once its own write is done.
  while (PtImage::pendingCount() != 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  // Writes to the store end separately from the pending requests, so both waits are needed before
  // the keys can be compared.
  XqvFileReceiverBase::WaitForIdle();
  EXPECT_EQ(Keys(7), std::vector<std::string>{"7+320+240 (0)"});

  // Only a quick picture of a file that has gone: badged in the cache, nothing queued.
  PtImage::request(8, folder + QStringLiteral("b.jpg"), kMediaPicture, 160, 120, true, quick, 0);
  // The file goes after its quick picture was made, so that picture is all the front end has left
  // to answer with.
  ASSERT_TRUE(QFile::remove(folder + QStringLiteral("b.jpg")));
  XqvFileReceiverBase::WaitForIdle();
  PtSmartPointer<Heard> never(new Heard);
  PtImage::Result badged;
  PtImage::request(8, 100, 80, never, badged, 0);
  // An id comes back here although no work is queued and the receiver stays silent.
  EXPECT_GT(badged.requestId, 0);
  EXPECT_EQ(XqvWorkManager::QueuedCount(), 0);
  // The badge is part of the answer, so it differs from the plain scaled picture, while the stored
  // key stays the same.
  EXPECT_NE(badged.pixmap.convertToImage(), quick.resample(100, 80).convertToImage());
  EXPECT_EQ(Keys(8), std::vector<std::string>{"8+160+120 (1)"});
  EXPECT_TRUE(never->kind.empty());
}

TEST_F(CachePath, AFailedPictureIsRememberedAndCancelReachesTheView) {
  QFile broken(folder + QStringLiteral("x.jpg"));
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  broken.write("broken");
  broken.close();
  Media(9, QStringLiteral("x.jpg"));
  XqvWorkManager::Startup(1);
  PtPixmap out;
  PtImage::request(9, 120, 90, out, 0);
  // The file exists but cannot be decoded, which gives 259; 258 is for a file that is missing.
  EXPECT_EQ(out.convertToImage(), PtImage::standardPixmap(259, 120, 90).convertToImage());
  // The failure is stored under the full key, so the second request is answered from there and
  // generations stays at 1.
  EXPECT_TRUE(cache->isCached(PtImageCacheable::CreatePrimaryKey(9, 320, 240, false)));
  PtImage::request(9, 120, 90, out, 0);
  EXPECT_EQ(manager->counters().generations, 1);
  // Stopping the workers keeps the next generation waiting, so cancel cannot race with its
  // completion.
  XqvWorkManager::Shutdown();

  // Without workers the generation waits; cancelling it tells the view.
  Media(10, QStringLiteral("y.jpg"));
  PtSmartPointer<Heard> heard(new Heard);
  PtImage::Result result;
  PtImage::request(10, 100, 80, heard, result, 0);
  ASSERT_GT(result.requestId, 0);
  EXPECT_EQ(PtImage::pendingCount(), 1);
  PtImage::cancel(result.requestId);
  // No wait is needed: cancel calls the receiver before it returns.
  EXPECT_EQ(heard->kind, "cancelled");
  EXPECT_EQ(heard->id, result.requestId);
  EXPECT_EQ(PtImage::pendingCount(), 0);
}

} // namespace
