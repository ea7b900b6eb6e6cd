// FrontEndTest.cpp - the image front end: preview answers, pool loads, failures, cancel and key matching.
#include "fetchora/engine/thumbnailcache/PtImage.h"
#include "fetchora/engine/thumbnailcache/PtImageCacheable.h"
#include "fetchora/shell/PtEngineStatics.h"
#include "fetchora/shell/ThumbnailCacheHook.h"
#include "fetchora/support/ZQMemory.h"
#include "fetchora/support/ZQStartup.h"
#include "fetchora/widgets/tests/GridTestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace {

// One receiver call. The pixmap is filled for notify alone and the text for failed alone.
struct Report {
  std::string kind; // notify, cancelled, failed
  int id;
  PtPixmap pixmap;
  QString text;
};

// Keeps the reports in order of arrival, so tests can match them by index with the requests they
// made. Calls come from the pool's worker while the test thread reads, hence the lock.
class Recorder : public PtImageReceiver {
public:
  void notify(int id, const PtPixmap& pixmap) override { add({"notify", id, pixmap, {}}); }
  void cancelled(int id) override { add({"cancelled", id, {}, {}}); }
  void failed(int id, const PtException& e) override {
    add({"failed", id, {}, QString::fromUtf16(reinterpret_cast<const char16_t*>(e.what()))});
  }
  // Returns a copy once at least n reports are in, without a timeout. It does not show that no
  // more will follow; for that, tests use now() after the pending count has reached 0.
  std::vector<Report> waitFor(size_t n) {
    std::unique_lock<std::mutex> g(lock_);
    changed_.wait(g, [&] { return reports_.size() >= n; });
    return reports_;
  }
  std::vector<Report> now() {
    std::lock_guard<std::mutex> g(lock_);
    return reports_;
  }

private:
  void add(Report r) {
    {
      std::lock_guard<std::mutex> g(lock_);
      reports_.push_back(std::move(r));
    }
    changed_.notify_all();
  }
  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<Report> reports_;
};

// Two null pixmaps do not count as equal, so a standard picture that failed to load cannot pass as
// a match.
bool SamePixels(const PtPixmap& a, const PtPixmap& b) {
  return !a.isNull() && !b.isNull() && a.convertToImage() == b.convertToImage();
}

// Polls because a report can reach the receiver before its request leaves the pending count.
void WaitUntilNothingPending() {
  while (PtImage::pendingCount() != 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

// SetUp leaves the pool stopped, so tests can look at queued loads first and call StartPool when
// they are to run.
class FrontEnd : public GridTest {
protected:
  void SetUp() override {
    GridTest::SetUp();
    ThumbnailCache::setPtApplication(&mApp);
    ZQZoneInitialize(PtZQHeapZone());
    ZQInitialize();
    folder = dir.path() + QLatin1Char('/');
  }
  void TearDown() override {
    PtBackground::Shutdown();
    // StartPool's count would otherwise be the next start's default.
    PtBackground::ThreadCount = PtDefaultPoolThreadCount();
    // Requests that a test left pending would be counted by pendingCount in the next test. They
    // are cancelled after the pool has stopped and before the support layer goes.
    for (int id : cancelLater)
      PtImage::cancel(id);
    ZQShutdown();
    ThumbnailCache::setPtApplication(nullptr);
    GridTest::TearDown();
  }
  // One worker makes loads of equal priority run one after another in posting order, which tests
  // that index the reports rely on.
  void StartPool() {
    PtBackgroundConfig config;
    config.threadCount = 1;
    PtBackground::Startup(config);
  }
  FakeMedia* Media(unsigned long id, const QString& name, ModelMediaType type = kMediaPicture) {
    FakeMedia* m = mModel.add(id);
    m->mPath = folder;
    m->mName = name;
    m->mType = type;
    m->mRequested = false;
    return m;
  }
  QString Picture(const QString& name, int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(200, 40, 40));
    image.save(folder + name, "JPG");
    return folder + name;
  }

  QTemporaryDir dir;
  QString folder;
  std::vector<int> cancelLater;
};

TEST_F(FrontEnd, TwoRequestsForOneItemQueueOneLoad) {
  Media(5, QStringLiteral("IMG_0005.JPG"));
  Picture(QStringLiteral("IMG_0005.JPG"), 640, 480);
  PtSmartPointer<Recorder> receiver(new Recorder);
  const PtPixmap loading = PtImage::standardPixmap(260, 200, 150);
  ASSERT_FALSE(loading.isNull());

  PtImage::Result first, second;
  PtImage::request(5, 200, 150, receiver, first, 1);
  EXPECT_GT(first.requestId, 0);
  EXPECT_TRUE(SamePixels(first.pixmap, loading));
  EXPECT_TRUE(mModel.mMedia[5]->mRequested);
  // The first request marked the item and owns the load; this one gets id 0, as no report of its
  // own will come, and the same placeholder.
  PtImage::request(5, 200, 150, receiver, second, 1);
  EXPECT_EQ(second.requestId, 0);
  EXPECT_TRUE(SamePixels(second.pixmap, loading));
  EXPECT_EQ(PtBackground::QueuedCount(), 1);
  EXPECT_EQ(PtImage::pendingCount(), 1);

  // The one load runs at 160 x 120 once the pool starts.
  StartPool();
  const std::vector<Report> reports = receiver->waitFor(1);
  ASSERT_EQ(reports[0].kind, "notify");
  EXPECT_EQ(reports[0].id, first.requestId);
  // The load size is reported, not the 200 x 150 asked for.
  EXPECT_EQ(reports[0].pixmap.width(), 160);
  EXPECT_EQ(reports[0].pixmap.height(), 120);
  WaitUntilNothingPending();
  EXPECT_EQ(receiver->now().size(), 1u);
}

TEST_F(FrontEnd, PlaceholdersForMissingFoldersAndThumbnailsOfAnotherSize) {
  PtSmartPointer<Recorder> receiver(new Recorder);
  struct Case {
    ModelMediaType type;
    int picture;
  } cases[] = {{kMediaProject, 260}, {kMediaPicture, 258}, {kMediaVideo, 258}};
  unsigned long id = 10;
  for (const Case& c : cases) {
    FakeMedia* m = Media(id, QStringLiteral("x"), c.type);
    // The folder does not exist. Pictures and videos then get 258, while a project still gets 260,
    // the picture shown for loading.
    m->mPath = folder + QStringLiteral("gone/");
    PtImage::Result r;
    PtImage::request(int(id), 120, 90, receiver, r, 1);
    EXPECT_GT(r.requestId, 0) << c.type;
    EXPECT_TRUE(SamePixels(r.pixmap, PtImage::standardPixmap(c.picture, 120, 90))) << c.type;
    // The pool is not started here, so these loads stay pending until TearDown cancels them.
    cancelLater.push_back(r.requestId);
    ++id;
  }

  // A thumbnail of another size is converted; one of the size is handed on.
  FakeMedia* m = Media(20, QStringLiteral("t.jpg"));
  QImage red(80, 60, QImage::Format_RGB32);
  red.fill(Qt::red);
  m->mThumbnail.convertFromImage(red);
  PtImage::Result r;
  PtImage::request(20, 160, 120, receiver, r, 1);
  EXPECT_EQ(r.requestId, 0);
  EXPECT_EQ(r.pixmap.width(), 160);
  EXPECT_EQ(r.pixmap.height(), 120);
  EXPECT_EQ(r.pixmap.convertToImage().pixelColor(80, 60), QColor(Qt::red));
  PtImage::request(20, 80, 60, receiver, r, 1);
  // At the exact size no scaled copy is made: the answer shares the pixels of the model's
  // thumbnail.
  EXPECT_TRUE(r.pixmap.sharesDataWith(m->mThumbnail));
  EXPECT_TRUE(PtImage::requestPreview(20, 80, 60, 1).sharesDataWith(m->mThumbnail));
  // Without a thumbnail the preview answer is the placeholder and queues nothing.
  Media(21, QStringLiteral("none.jpg"));
  EXPECT_TRUE(SamePixels(PtImage::requestPreview(21, 80, 60, 1), PtImage::standardPixmap(260, 80, 60)));
  EXPECT_FALSE(mModel.mMedia[21]->mRequested);
  // An id the model does not hold is a missing file.
  PtImage::request(999, 80, 60, receiver, r, 1);
  EXPECT_EQ(r.requestId, 0);
  EXPECT_TRUE(SamePixels(r.pixmap, PtImage::standardPixmap(258, 80, 60)));
}

TEST_F(FrontEnd, PoolLoadsReportOnceOrFail) {
  // An embedded thumbnail answers a 160 x 120 load; the file itself is never decoded.
  const QString thumbed = folder + QStringLiteral("thumbed.jpg");
  ASSERT_TRUE(QFile::copy(QStringLiteral(PT_SOURCE_DIR "/fetchora/imagelibrary/metadata/tests/data/thumbed.jpg"),
                          thumbed));
  QFile broken(folder + QStringLiteral("broken.jpg"));
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  broken.write("not a picture");
  broken.close();
  Media(30, QStringLiteral("thumbed.jpg"));
  Media(31, QStringLiteral("broken.jpg"));
  Media(32, QStringLiteral("clip.mov"), kMediaVideo);
  Media(33, QStringLiteral("note.wav"), kMediaAudio);

  PtSmartPointer<Recorder> receiver(new Recorder);
  int ids[4];
  for (int i = 0; i < 4; ++i) {
    PtImage::Result r;
    PtImage::request(30 + i, 160, 120, receiver, r, 1);
    ids[i] = r.requestId;
  }
  StartPool();
  // Four loads give three reports. The wait for the pending count lets the audio load finish too,
  // so the size check below would catch a late fourth report.
  const std::vector<Report> reports = receiver->waitFor(3);
  WaitUntilNothingPending();
  ASSERT_EQ(receiver->now().size(), 3u); // audio reports nothing
  EXPECT_EQ(reports[0].kind, "notify");
  EXPECT_EQ(reports[0].id, ids[0]);
  // Height limits the fit: 120 / 32 = 3.75, and 16 * 3.75 = 60.
  EXPECT_EQ(reports[0].pixmap.width(), 60); // the 16 x 32 thumbnail turned upright, fitted
  EXPECT_EQ(reports[0].pixmap.height(), 120);

  EXPECT_EQ(reports[1].kind, "failed");
  EXPECT_EQ(reports[1].id, ids[1]);
  EXPECT_EQ(reports[1].text, QStringLiteral("Image Exception:\nUnable to read Image File\nMediaId: 31\nMediaType: "
                                            "Image\nMediaFullPath: ") +
                                 folder + QStringLiteral("broken.jpg"));
  EXPECT_EQ(reports[2].kind, "failed");
  EXPECT_EQ(reports[2].id, ids[2]);
  EXPECT_TRUE(reports[2].text.contains(QStringLiteral("\nUnable to load Video file for SIV\nMediaId: 32\nMediaType: Video")));
}

TEST_F(FrontEnd, CancelWithdrawsQueuedLoadsOnly) {
  Media(40, QStringLiteral("a.jpg"));
  Picture(QStringLiteral("a.jpg"), 64, 48);
  PtSmartPointer<Recorder> receiver(new Recorder);
  PtImage::cancel(0);
  PtImage::cancel(123456);
  PtImage::Result r;
  PtImage::request(40, 160, 120, receiver, r, 1);
  ASSERT_GT(r.requestId, 0);
  // The test holds one reference and the pending request the other; cancel must give the second
  // back, so the count falls to 1.
  EXPECT_EQ(receiver->getRefCount(), 2);
  PtImage::cancel(r.requestId);
  EXPECT_EQ(PtImage::pendingCount(), 0);
  EXPECT_EQ(PtBackground::QueuedCount(), 0);
  EXPECT_EQ(receiver->getRefCount(), 1);
  PtImage::cancel(r.requestId); // finished: ignored
  StartPool();
  // Shutdown joins the worker, so a load that had slipped through would have reported before the
  // check. A withdrawn pool load sends no cancelled report either.
  PtBackground::Shutdown();
  EXPECT_TRUE(receiver->now().empty());
}

TEST_F(FrontEnd, FailurePictures) {
  const QString there = Picture(QStringLiteral("there.jpg"), 8, 8);
  // The picture depends on path and type: 258 for a missing or empty path, 259 for a file that
  // exists but failed, and 259 for a project even when its file is missing.
  struct Case {
    QString path;
    ModelMediaType type;
    int picture;
  } cases[] = {{folder + QStringLiteral("missing.jpg"), kMediaPicture, 258},
               {there, kMediaPicture, 259},
               {folder + QStringLiteral("missing.psd"), kMediaProject, 259},
               {QString(), kMediaVideo, 258}};
  for (const Case& c : cases) {
    PtPixmap out;
    PtImage::loadMediaFailedPixmap(c.path, c.type, 100, 75, out);
    EXPECT_TRUE(SamePixels(out, PtImage::standardPixmap(c.picture, 100, 75))) << c.path.toStdString();
  }
}

TEST(FrontEndKeys, CachedMatchesAndKeys) {
  const XqvCacheKey<32> quick = PtImageCacheable::CreatePrimaryKey(5, 160, 120, true);
  const XqvCacheKey<32> full = PtImageCacheable::CreatePrimaryKey(5, 320, 240, false);
  const std::vector<XqvCacheKey<32>> keys = {quick, full}; // cache order
  // Both keys are 13 characters long, so bytes decide: 5+1 comes before 5+3. The indexes expected
  // below refer to this order.
  ASSERT_TRUE(quick < full);
  // The match value tells how the chosen entry fits: 2 for the exact size, 3 for a larger full
  // picture, 4 for a quick one that is large enough, 1 for one that is too small, and 0 with index
  // -1 for no keys. So 200 x 150 passes over the quick 160 x 120 and takes index 1, while 100 x 80
  // takes index 0.
  struct Case {
    int w, h, match, index;
  } cases[] = {{200, 150, 3, 1}, {100, 80, 4, 0}, {320, 240, 2, 1}, {640, 480, 1, 1}};
  for (const Case& c : cases)
    EXPECT_EQ(PtImage::findCachedMatch(keys, c.w, c.h), std::make_pair(c.match, c.index)) << c.w;
  EXPECT_EQ(PtImage::findCachedMatch({}, 10, 10), std::make_pair(0, -1));

  const XqvCacheKey<32> seven = PtImageCacheable::CreatePrimaryKey(7, 320, 240, false);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(seven.bytes()), size_t(seven.length())), "7+320+240 (0)");
  int id, w, h, q;
  PtImageCacheable::ParseKey(quick, &id, &w, &h, &q);
  EXPECT_EQ(std::vector<int>({id, w, h, q}), std::vector<int>({5, 160, 120, 1}));
  // Parsing does not fail on bad text: the id 12 is read, abc gives 0 and the fields that are not
  // there give 0.
  PtImageCacheable::ParseKey(XqvCacheKey<32>(7, reinterpret_cast<const unsigned char*>("12+abc+")), &id, &w, &h, &q);
  EXPECT_EQ(std::vector<int>({id, w, h, q}), std::vector<int>({12, 0, 0, 0}));
  // Numbers too large for an int are held at its limits instead of wrapping round.
  const std::string huge = "99999999999+-99999999999+1 (1)";
  PtImageCacheable::ParseKey(XqvCacheKey<32>(int(huge.size()), reinterpret_cast<const unsigned char*>(huge.data())),
                             &id, &w, &h, &q);
  EXPECT_EQ(std::vector<int>({id, w, h, q}), std::vector<int>({INT32_MAX, INT32_MIN, 1, 1}));

  const XqvCacheKey<16> secondary = PtImageCacheable::CreateSecondaryKey(0x01020304);
  EXPECT_EQ(secondary.length(), 4);
  // The id is stored low byte first, so 0x01020304 becomes 4, 3, 2, 1; the fifth byte lies past
  // the length and reads 0.
  EXPECT_EQ(std::vector<int>(secondary.bytes(), secondary.bytes() + 5), std::vector<int>({4, 3, 2, 1, 0}));
  // A shorter key orders first; equal lengths order bytewise.
  EXPECT_TRUE(XqvCacheKey<16>(3, reinterpret_cast<const unsigned char*>("zzz")) <
              XqvCacheKey<16>(4, reinterpret_cast<const unsigned char*>("aaaa")));
  EXPECT_TRUE(XqvCacheKey<16>(2, reinterpret_cast<const unsigned char*>("\x01\x80")) <
              XqvCacheKey<16>(2, reinterpret_cast<const unsigned char*>("\x01\x81")));
  const std::string long40(40, 'k');
  // Longer input is cut to the capacity of the key: 40 bytes become 16.
  EXPECT_EQ(XqvCacheKey<16>(40, reinterpret_cast<const unsigned char*>(long40.data())).length(), 16);
}

TEST(FrontEndErrors, ImageExceptionTextAndCopies) {
  // Type 7 has no name, so the text says Unknown, while mediaType() still returns 7.
  PtExImage e(QStringLiteral("Something"), 9, 7, QStringLiteral("/a/b.jpg"), PT_WHERE, nullptr);
  const QString expected = QStringLiteral("Image Exception:\nSomething\nMediaId: 9\nMediaType: Unknown\nMediaFullPath: /a/b.jpg");
  EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(e.what())), expected);
  // cloneMe hands the caller a new object to own. The copy must keep its PtExImage type, path and
  // media type, not just the text.
  std::unique_ptr<PtException> copy(e.cloneMe());
  EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(copy->what())), expected);
  auto* image = dynamic_cast<PtExImage*>(copy.get());
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->mediaPath(), QStringLiteral("/a/b.jpg"));
  EXPECT_EQ(image->mediaType(), 7);
}

} // namespace
