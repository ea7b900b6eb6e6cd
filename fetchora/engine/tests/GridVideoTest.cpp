// GridVideoTest.cpp - a grid cell's video plays through the engine's movie player.
#include "fetchora/engine/PtGridVideoLink.h"
#include "fetchora/engine/tests/EngineTestSupport.h"
#include "fetchora/widgets/PtVideoUtils.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPixmap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>

namespace {

// ffmpeg makes a short movie, and the same createStreamingMediaObject call is tried with the
// engine's player switched off and then on. The frames are checked from outside, through the
// picture label that the player puts into the window.
TEST(GridVideo, TheGridsPlayerIsTheEnginesAndShowsItsFrames) {
  if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
    GTEST_SKIP() << "ffmpeg is not installed";
  EngineTestApp();
  QTemporaryDir dir;
  const QString movie = dir.path() + QStringLiteral("/MVI_0001.MOV");
  QProcess p;
  // The test pattern changes over time, which the later comparison of two frames relies on. Three
  // seconds at 10 frames a second give 30 frames and the 3000 ms expected below.
  p.start(QStringLiteral("ffmpeg"),
          {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
           QStringLiteral("-i"), QStringLiteral("testsrc=duration=3:size=160x120:rate=10"),
           QStringLiteral("-c:v"), QStringLiteral("mpeg4"), QStringLiteral("-y"), movie});
  ASSERT_TRUE(p.waitForFinished(-1) && p.exitCode() == 0);

  QWidget window;
  window.resize(400, 300);
  const QRect cell(20, 30, 160, 120);
  // Without the engine's player the grid gets none.
  PtInstallPlayerInGrid(false);
  EXPECT_EQ(PtVideoUtils::createStreamingMediaObject(movie, &window, cell, true, PtVideoUtils::eQuickTime, false),
            nullptr);

  PtInstallPlayerInGrid(true);
  std::unique_ptr<PtStreamingMedia> player(
      PtVideoUtils::createStreamingMediaObject(movie, &window, cell, true, PtVideoUtils::eQuickTime, false));
  ASSERT_TRUE(player);
  EXPECT_EQ(player->GetDurationInMilliseconds(), 3000);
  // With the player switched on, a path with no file still gives null.
  EXPECT_EQ(PtVideoUtils::createStreamingMediaObject(dir.path() + QStringLiteral("/none.MOV"), &window, cell,
                                                     true, PtVideoUtils::eQuickTime, false),
            nullptr);
  player->SetMediaLocation(cell, true);
  EXPECT_EQ(player->GetMediaRect(), cell);
  auto* picture = window.findChild<QLabel*>(QStringLiteral("grid.video.picture"));
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->geometry(), cell);
  ASSERT_FALSE(picture->pixmap().isNull());
  const QImage first = picture->pixmap().toImage();
  // Half-way through, another frame shows.
  player->SetPlaybackPositionInMilliseconds(1500);
  EXPECT_EQ(player->GetPlaybackPositionInMilliseconds(), 1500);
  player->Idle();
  EXPECT_NE(picture->pixmap().toImage(), first);
  EXPECT_FALSE(player->IsFinished());
  // The position that equals the duration counts as finished; 1500 of 3000 does not.
  player->SetPlaybackPositionInMilliseconds(3000);
  EXPECT_TRUE(player->IsFinished());
  player->CloseMedia();
  // The label goes with the player, not with the window, which lives on here.
  player.reset();
  EXPECT_FALSE(window.findChild<QLabel*>(QStringLiteral("grid.video.picture")));
  // The switch is not tied to an object of this test, so it is set back by hand.
  PtInstallPlayerInGrid(false);
}

} // namespace
