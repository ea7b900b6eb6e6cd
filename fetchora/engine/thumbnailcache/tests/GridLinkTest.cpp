// GridLinkTest.cpp - the grid's picture requests reach the image front end once it is installed.
//
// Names the grid's own picture classes only, as the grid does.
#include "fetchora/engine/thumbnailcache/PtBackground.h"
#include "fetchora/engine/thumbnailcache/PtImageGridLink.h"
#include "fetchora/engine/thumbnailcache/PtThumbnailCacheLink.h"
#include "fetchora/ptplatform/public/includes/PtException.h"
#include "fetchora/shell/PtEngineStatics.h"
#include "fetchora/shell/ThumbnailCacheHook.h"
#include "fetchora/support/ZQMemory.h"
#include "fetchora/support/ZQStartup.h"
#include "fetchora/widgets/PtImage.h"
#include "fetchora/widgets/tests/GridTestSupport.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

namespace {

class GridSide : public PtImageReceiver {
public:
  void notify(int id, const PtPixmap& p) override { add(id, p, "notify"); }
  void cancelled(int id) override { add(id, PtPixmap(), "cancelled"); }
  void failed(int id, const PtException&) override { add(id, PtPixmap(), "failed"); }
  void add(int id, const PtPixmap& p, const char* kind) {
    {
      std::lock_guard<std::mutex> g(lock);
      lastId = id;
      last = p;
      lastKind = kind;
      ++count;
    }
    changed.notify_all();
  }
  void wait() {
    std::unique_lock<std::mutex> g(lock);
    changed.wait(g, [&] { return count > 0; });
  }
  std::mutex lock;
  std::condition_variable changed;
  int count = 0;
  int lastId = 0;
  PtPixmap last;
  std::string lastKind;
};

class GridLink : public GridTest {
protected:
  void SetUp() override {
    GridTest::SetUp();
    ThumbnailCache::setPtApplication(&mApp);
    // The picture decoders take their memory from the support layer's zone.
    ZQZoneInitialize(PtZQHeapZone());
    ZQInitialize();
    PtInstallImageFrontEndInGrid(true);
  }
  void TearDown() override {
    PtThumbnailCacheLink::stopPool();
    // The one-worker start's count would otherwise be the next default.
    PtBackground::ThreadCount = PtDefaultPoolThreadCount();
    PtInstallImageFrontEndInGrid(false);
    ZQShutdown();
    ThumbnailCache::setPtApplication(nullptr);
    GridTest::TearDown();
  }
};

TEST_F(GridLink, TheGridsRequestsReachTheFrontEnd) {
  QTemporaryDir dir;
  QImage picture(640, 480, QImage::Format_RGB32);
  picture.fill(Qt::blue);
  ASSERT_TRUE(picture.save(dir.path() + QStringLiteral("/a.jpg"), "JPG"));
  FakeMedia* media = mModel.add(3);
  media->mPath = dir.path();
  media->mName = QStringLiteral("a.jpg");
  media->mRequested = false;

  PtImage::sCalls.clear();
  PtSmartPointer<GridSide> grid(new GridSide);
  PtImage::Result result;
  PtImage::request(3, 100, 75, PtSmartPointer<PtImageReceiver>(grid.get()), result, 1);
  EXPECT_GT(result.requestId, 0);
  EXPECT_TRUE(media->mRequested); // the front end marked the item
  EXPECT_TRUE(PtImage::sCalls.empty());
  PtImage::Result again;
  PtImage::request(3, 100, 75, PtSmartPointer<PtImageReceiver>(grid.get()), again, 1);
  EXPECT_EQ(again.requestId, 0);
  EXPECT_EQ(again.pixmap.convertToImage(), result.pixmap.convertToImage()); // the placeholder

  PtThumbnailCacheLink::startPool(1, 1);
  grid->wait();
  EXPECT_EQ(grid->lastKind, "notify");
  EXPECT_EQ(grid->lastId, result.requestId);
  EXPECT_EQ(grid->last.width(), 160);
  EXPECT_EQ(grid->last.height(), 120);

  // The failure picture comes from the front end too: a missing file is 258.
  PtPixmap failedPicture;
  PtImage::loadMediaFailedPixmap(dir.path() + QStringLiteral("/none.jpg"), kMediaPicture, 40, 30, failedPicture);
  EXPECT_FALSE(failedPicture.isNull());
  PtPixmap missing;
  PtThumbnailCacheLink::loadMediaFailedPixmap(dir.path() + QStringLiteral("/none.jpg"), 0, 40, 30, missing);
  EXPECT_EQ(failedPicture.convertToImage(), missing.convertToImage());

  // Taken away, the grid's own answers and records come back.
  PtInstallImageFrontEndInGrid(false);
  PtImage::Result standIn;
  PtImage::request(3, 100, 75, PtSmartPointer<PtImageReceiver>(grid.get()), standIn, 1);
  EXPECT_EQ(PtImage::sCalls.size(), 1u);
}

} // namespace
