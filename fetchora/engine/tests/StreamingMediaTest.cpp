// StreamingMediaTest.cpp - the movie player: poster frames of movies made by ffmpeg, rectangles,
// volume and playback.
#include "fetchora/engine/PtQuickTime.h"
#include "fetchora/engine/tests/EngineTestSupport.h"
#include "ChildPeakMemory.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// An AVI of one second holding one 8-bit run-length frame of width x height
// that ends at once, so every pixel is colour 0 (black): a few hundred bytes
// whatever size it declares.
QByteArray RunLengthAvi(int32_t width, int32_t height) {
  // Shifting picks out each byte, so the result is little-endian, as RIFF wants it, whatever the
  // host's byte order: 40 becomes 28 00 00 00.
  const auto u32 = [](QByteArray& b, uint32_t v) {
    for (int i = 0; i < 4; ++i)
      b.append(char((v >> (8 * i)) & 0xFF));
  };
  const auto u16 = [](QByteArray& b, uint32_t v) {
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
  };
  // The length field counts the data alone, without the eight bytes of code and length before it
  // or the padding after it.
  const auto chunk = [&](const char* fcc, const QByteArray& data) {
    QByteArray b(fcc, 4);
    u32(b, uint32_t(data.size()));
    b += data;
    // RIFF chunks start at even offsets, so odd data gets one more byte that its length does not
    // count. The chunks built below all have even lengths, so none of them is padded.
    if (data.size() % 2)
      b.append('\0');
    return b;
  };
  // A list's length includes the four letters of its kind, hence the 4 added. It needs no padding
  // of its own, as long as its data is made of chunks and lists that are already even.
  const auto list = [&](const char* kind, const QByteArray& data) {
    QByteArray b("LIST", 4);
    u32(b, uint32_t(data.size() + 4));
    return b + QByteArray(kind, 4) + data;
  };
  // Fourteen numbers make the 56 bytes of the main header. The first is the time of a frame in
  // microseconds, so 1000000 is one frame a second.
  QByteArray avih; // 1 frame a second, an index, one stream
  for (uint32_t v : {1000000u, 0u, 0u, 0x10u, 1u, 0u, 1u, 0u, uint32_t(width), uint32_t(height), 0u, 0u,
                     0u, 0u})
    u32(avih, v);
  QByteArray strh("vidsmrle", 8);
  // The fourth and fifth numbers are scale and rate, 1 and 1, and the seventh is the length of one
  // frame. They must agree with the rate and the frame count in avih.
  for (uint32_t v : {0u, 0u, 0u, 1u, 1u, 0u, 1u, 0u, 0xFFFFFFFFu, 0u})
    u32(strh, v);
  // The stream's rectangle has 16-bit fields, unlike the other sizes, and u16 keeps only the low
  // 16 bits. The largest side used here, 16384, fits.
  for (uint32_t v : {0u, 0u, uint32_t(width), uint32_t(height)})
    u16(strh, v);
  // A bitmap header of 40 bytes, which is also its first field, followed by a palette of two
  // entries of four bytes: 48 bytes in all.
  QByteArray strf; // 8 bits a pixel, run-length coded, two colours
  u32(strf, 40);
  u32(strf, uint32_t(width));
  u32(strf, uint32_t(height));
  u16(strf, 1);
  u16(strf, 8);
  // The leading 1 selects 8-bit run-length coding and the 2 is the number of palette entries. The
  // last two numbers are those entries, black and white, so colour 0 comes out black.
  for (uint32_t v : {1u, 0u, 0u, 0u, 2u, 0u, 0u, 0xFFFFFFu})
    u32(strf, v);
  const QByteArray frame("\0\1", 2); // end of bitmap
  // The entry marks a key frame of 2 bytes at offset 4. The offset counts from the word "movi", so
  // 4 is the chunk right behind it; it has to change if anything is put before the frame.
  QByteArray index("00dc", 4);
  for (uint32_t v : {0x10u, 4u, 2u})
    u32(index, v);
  const QByteArray body =
      QByteArray("AVI ", 4) +
      list("hdrl", chunk("avih", avih) + list("strl", chunk("strh", strh) + chunk("strf", strf))) +
      list("movi", chunk("00dc", frame)) + chunk("idx1", index);
  // The length leaves out the eight bytes of "RIFF" and itself. The body is 258 bytes, so the file
  // has 266 for each width and height.
  QByteArray riff("RIFF", 4);
  u32(riff, uint32_t(body.size()));
  return riff + body;
}

// QRect's four-number constructor takes a width and a height, while setCoords takes the right and
// bottom edges themselves. QRect counts both edges as inside, so Coords(0, 0, 99, 99) is 100 wide.
QRect Coords(int l, int t, int r, int b) {
  QRect q;
  q.setCoords(l, t, r, b);
  return q;
}

// Movies of 160 x 120 at 25 frames a second: black for `black` seconds,
// then a test pattern, `total` seconds in all.
class StreamingMedia : public ::testing::Test {
protected:
  // Runs once before the suite's first test, so the tests share one folder and a movie made for
  // one can be used by another.
  static void SetUpTestSuite() {
    EngineTestApp();
    dir = new QTemporaryDir;
  }
  static void TearDownTestSuite() {
    // Deleting the QTemporaryDir also removes the folder with the movies in it.
    delete dir;
    dir = nullptr;
  }
  // Returns the path, or an empty string when ffmpeg fails, which callers must check. The name
  // holds both arguments, so movie(2, 10) is m2-10.mov and a second request for it runs no ffmpeg.
  static QString movie(int black, int total) {
    const QString path = dir->path() + QStringLiteral("/m%1-%2.mov").arg(black).arg(total);
    if (QFile::exists(path))
      return path;
    QStringList args{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")};
    QString filter;
    if (black > 0) {
      args << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
           << QStringLiteral("color=black:s=160x120:r=25:d=%1").arg(black);
    }
    // The pattern fills what black leaves: movie(2, 10) joins 2 and 8 seconds into 250 frames.
    // With black equal to total, as in movie(3, 3), this input is left out, since it would last
    // zero seconds.
    if (total > black) {
      args << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
           << QStringLiteral("testsrc=s=160x120:r=25:d=%1").arg(total - black);
    }
    // The filter names inputs 0 and 1, so it is added only when both exist, and black must be
    // given first to play first. A single input needs no filter or mapping.
    if (black > 0 && total > black)
      args << QStringLiteral("-filter_complex") << QStringLiteral("[0:v][1:v]concat=n=2:v=1[v]")
           << QStringLiteral("-map") << QStringLiteral("[v]");
    args << QStringLiteral("-c:v") << QStringLiteral("mpeg4") << QStringLiteral("-q:v")
         << QStringLiteral("3") << path;
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), args);
    // The wait is up to a minute, and it also fails when ffmpeg cannot be started. The exit code
    // is read only once the process has finished.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
      return QString();
    return path;
  }
  // A second of a test pattern with a sound of a steady level of 0.5,
  // 8000 samples a second.
  static QString toneMovie() {
    // The sound is stored as uncompressed 16-bit samples, so the level of 0.5 survives the file
    // closely enough to be compared to within 0.001 later.
    const QString path = dir->path() + QStringLiteral("/tone.mov");
    QProcess p;
    p.start(QStringLiteral("ffmpeg"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
             QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("testsrc=s=160x120:r=25:d=1"),
             QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
             QStringLiteral("aevalsrc=0.5:s=8000:d=1"), QStringLiteral("-c:v"), QStringLiteral("mpeg4"),
             QStringLiteral("-c:a"), QStringLiteral("pcm_s16le"), path});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
      return QString();
    return path;
  }
  // Skipping here keeps the test body from running, also for the tests of this fixture that write
  // their own files. The StreamingMediaRules tests do not use the fixture and run without ffmpeg.
  void SetUp() override {
    if (QStandardPathsFfmpeg().isEmpty())
      GTEST_SKIP() << "ffmpeg is not installed";
  }
  static QString QStandardPathsFfmpeg() {
    return QFile::exists(QStringLiteral("/usr/bin/ffmpeg")) ? QStringLiteral("/usr/bin/ffmpeg")
                                                            : QString();
  }

  static QTemporaryDir* dir;
};
QTemporaryDir* StreamingMedia::dir = nullptr;

TEST_F(StreamingMedia, ThePosterIsTheFirstDetailedFrameAtHalfSecondSteps) {
  const QString path = movie(2, 10);
  ASSERT_FALSE(path.isEmpty());
  std::unique_ptr<PtQuickTime> player(PtVideoUtils::createStreamingMediaObject(
      path, nullptr, QRect(), false, PtVideoUtils::eQuickTime, true));
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->GetDurationInMilliseconds(), 10000);
  EXPECT_EQ(player->GetFrameCount(), 250);
  PtPixmap thumb;
  // Starts at a value that is no time, so the check below proves that the call wrote it.
  double poster = -1;
  ASSERT_TRUE(player->GetMediaQPixmap(QSize(160, 120), thumb, &poster));
  // The frames at 0, 500, 1000 and 1500 ms are black; 2000 ms is the first step that lands on the
  // pattern.
  EXPECT_DOUBLE_EQ(poster, 2000.0);
  EXPECT_EQ(thumb.width(), 160);
  EXPECT_EQ(thumb.height(), 120);
  EXPECT_TRUE(PtQuickTime::CheckForLogicalPosterFrame(thumb, 160, 120, 20, 4, 3, 5, 40));
  // Fitted into a smaller, wider box.
  ASSERT_TRUE(player->GetMediaQPixmap(QSize(80, 30), thumb, nullptr));
  // The height is the tighter limit: 30 / 120 is a quarter and 80 / 160 a half, so the picture is
  // a quarter of 160 x 120.
  EXPECT_EQ(thumb.width(), 40);
  EXPECT_EQ(thumb.height(), 30);
}

TEST_F(StreamingMedia, AMovieBlackToItsMiddleGivesTheLastFrameTriedAtTimeZero) {
  // In the first movie the pattern starts at 2000 ms, exactly the middle, and is still not chosen;
  // the second has no pattern at all. Both must succeed with a picture that fails the detail test,
  // not report an error.
  for (auto [black, total] : {std::pair{2, 4}, std::pair{3, 3}}) {
    const QString path = movie(black, total);
    ASSERT_FALSE(path.isEmpty());
    std::unique_ptr<PtQuickTime> player(PtVideoUtils::createStreamingMediaObject(
        path, nullptr, QRect(), false, PtVideoUtils::eQuickTime, true));
    ASSERT_NE(player, nullptr);
    PtPixmap thumb;
    double poster = -1;
    ASSERT_TRUE(player->GetMediaQPixmap(QSize(160, 120), thumb, &poster));
    EXPECT_EQ(poster, 0.0) << black << " " << total;
    EXPECT_EQ(thumb.width(), 160);
    EXPECT_FALSE(PtQuickTime::CheckForLogicalPosterFrame(thumb, 160, 120, 20, 4, 3, 5, 40));
  }
}

TEST_F(StreamingMedia, VolumePlaybackAndTheEndOfTheMovie) {
  const QString path = movie(0, 2);
  ASSERT_FALSE(path.isEmpty());
  std::unique_ptr<PtQuickTime> player(PtVideoUtils::createStreamingMediaObject(
      path, nullptr, QRect(), false, PtVideoUtils::eQuickTime, false));
  ASSERT_NE(player, nullptr);
  // A volume read back can be one less than the one set, as it is cut to a whole number twice: 100
  // is kept as 254, and 254 / 2.55 is 99.6, which reads as 99. Likewise 50 is kept as 127 and
  // reads as 49.
  for (auto [set, read] : {std::pair{100, 99}, std::pair{50, 49}, std::pair{0, 0}}) {
    player->SetVolume(set);
    EXPECT_EQ(player->GetVolume(), read) << set;
  }
  // The right and bottom edges are 160 and 120, one past the last pixel, so QRect's own width()
  // would say 161 here.
  EXPECT_EQ(player->GetMediaRect(), Coords(0, 0, 160, 120));
  player->SetPlaybackPositionInMilliseconds(1500);
  EXPECT_EQ(player->GetPlaybackPositionInMilliseconds(), 1500);
  EXPECT_FALSE(player->IsFinished());
  PtPixmap frame;
  EXPECT_TRUE(player->GetMediaQPixmapBasedOnTime(frame, 0));
  EXPECT_EQ(frame.width(), 160);

  int done = 0;
  QObject::connect(player.get(), &PtQuickTime::signalMoviePlayingComplete, [&](PtQuickTime* p) {
    EXPECT_EQ(p, player.get());
    ++done;
  });
  // The movie lasts 2000 ms, so playing starts at its end and the player is finished at once,
  // without waiting in real time.
  player->SetPlaybackPositionInMilliseconds(2000);
  player->Play();
  EXPECT_TRUE(player->IsFinished());
  player->Idle();
  // The second Idle shows that the end is announced once, not at each call.
  player->Idle();
  EXPECT_EQ(done, 1);

  player->CloseMedia();
  EXPECT_TRUE(player->IsFinished());
  EXPECT_EQ(player->GetVolume(), 0);
  EXPECT_FALSE(player->GetMediaQPixmap(QSize(160, 120), frame, nullptr));
}

// What a player's sound output was given to play.
struct Heard {
  // Guards samples, which the player's output appends to while the test polls them.
  std::mutex lock;
  std::vector<float> samples;
};

class HeardOutput final : public plat::movie::SoundOutput {
public:
  // The player owns the output, but the samples must be readable by the test too, so both share
  // the Heard.
  explicit HeardOutput(std::shared_ptr<Heard> heard) : mHeard(std::move(heard)) {}
  bool Write(const float* samples, std::size_t frames) override {
    std::lock_guard<std::mutex> hold(mHeard->lock);
    // Takes one float a frame, which is right for the single channel of toneMovie. A sound with
    // more channels would need frames times channels here.
    mHeard->samples.insert(mHeard->samples.end(), samples, samples + frames);
    return true;
  }
  int64_t Latency() override { return 0; }
  void Flush() override {}

private:
  std::shared_ptr<Heard> mHeard;
};

// The volume (0 to 100) is kept on the movie-volume scale (100 is 254,
// 100 x 2.55 cut to a whole number), whose full loudness is 256, and the
// sound is played at that share of it.
TEST_F(StreamingMedia, TheSoundPlaysAtTheVolumeOverTheMovieVolumesFullLoudness) {
  const QString path = toneMovie();
  ASSERT_FALSE(path.isEmpty());
  for (auto [percent, volume] : {std::pair{100, 254}, std::pair{50, 127}, std::pair{1, 2}, std::pair{0, 0}}) {
    std::unique_ptr<PtQuickTime> player(PtVideoUtils::createStreamingMediaObject(
        path, nullptr, QRect(), false, PtVideoUtils::eQuickTime, false));
    ASSERT_NE(player, nullptr);
    auto heard = std::make_shared<Heard>();
    // Set before Play, so that the sound goes to the recorder from the start. The lambda holds its
    // own reference to the Heard.
    player->setSoundOutput([heard](const plat::movie::SoundFormat&) -> std::unique_ptr<plat::movie::SoundOutput> {
      return std::make_unique<HeardOutput>(heard);
    });
    player->SetVolume(percent);
    player->Play();
    // Takes the lock for each look only, so the output can go on writing while the loop below
    // sleeps.
    const auto count = [&] {
      std::lock_guard<std::mutex> hold(heard->lock);
      return heard->samples.size();
    };
    // Waits at most 1000 x 10 ms, about ten seconds, for the 8000 samples of the one-second tone.
    for (int i = 0; i < 1000 && count() < 8000; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // This holds for volume 0 as well: a muted player must still write its samples, as zeros.
    ASSERT_GE(count(), 8000u) << "the sound does not play at volume " << percent;
    // Must come after the last count(), which takes the same non-recursive mutex. Being declared
    // last, it is also released before the player is destroyed.
    std::lock_guard<std::mutex> hold(heard->lock);
    float peak = 0;
    for (float v : heard->samples)
      peak = std::max(peak, std::fabs(v));
    // For 100 the peak is 0.5 x 254 / 256, or 0.496. The tolerance is small enough to tell that
    // from an unscaled 0.5.
    EXPECT_NEAR(peak, 0.5 * volume / 256.0, 1e-3) << percent;
  }
}

TEST_F(StreamingMedia, AFileThatIsNoMovieGivesNoPlayer) {
  const QString path = dir->path() + QStringLiteral("/not.mov");
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(QByteArray(4096, 'x'));
  // Closing writes the buffered bytes out before the player opens the file by its path.
  f.close();
  EXPECT_EQ(PtVideoUtils::createStreamingMediaObject(path, nullptr, QRect(), false,
                                                     PtVideoUtils::eQuickTime, true),
            nullptr);
  EXPECT_EQ(PtVideoUtils::createStreamingMediaObject(dir->path() + QStringLiteral("/none.mov"),
                                                     nullptr, QRect(), false,
                                                     PtVideoUtils::eQuickTime, true),
            nullptr);
}

// The poster is drawn fitted into the size asked for; a frame above 8192 x
// 8192 pixels is never decoded, whatever the file is.
TEST_F(StreamingMedia, PostersOfDeclaredFrameSizesUpToTheCap) {
  // The cap is on the area, not on a side: 16384 x 4096 is exactly 8192 x 8192 pixels and is
  // drawn, and one more row is refused. Its poster is 160 wide at a scale of 1 / 102.4, which
  // makes 4096 rows 40.
  const struct {
    int32_t width, height;
    bool drawn;
    int posterWidth, posterHeight;
  } cases[] = {{320, 240, true, 160, 120},
               {16384, 4096, true, 160, 40},
               {16384, 4097, false, 0, 0},
               {16384, 12288, false, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    const QString path = dir->path() + QStringLiteral("/rle-%1x%2.avi").arg(c.width).arg(c.height);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(RunLengthAvi(c.width, c.height));
    f.close();
    std::unique_ptr<PtQuickTime> player(PtVideoUtils::createStreamingMediaObject(
        path, nullptr, QRect(), false, PtVideoUtils::eQuickTime, true));
    ASSERT_NE(player, nullptr);
    // The declared size is reported even for the movies whose frames are refused.
    EXPECT_EQ(player->GetPreferredMovieRect(), Coords(0, 0, c.width, c.height));
    PtPixmap poster;
    double time = -1;
    ASSERT_EQ(player->GetMediaQPixmap(QSize(160, 120), poster, &time), c.drawn);
    if (!c.drawn) {
      PtPixmap frame;
      // The cap has to hold on this path too, which takes no target size.
      EXPECT_FALSE(player->GetMediaQPixmapBasedOnTime(frame, 0));
      continue;
    }
    EXPECT_EQ(time, 0);
    EXPECT_EQ(poster.width(), c.posterWidth);
    EXPECT_EQ(poster.height(), c.posterHeight);
    // Pixels take three bytes, so this is the first byte of pixel 80 in the middle row, black as
    // the whole frame is.
    EXPECT_EQ(poster.getRowPtr(c.posterHeight / 2)[80 * 3], 0);
  }
  // Playing, the frame is the movie's box.
  std::unique_ptr<PtQuickTime> player(PtVideoUtils::createStreamingMediaObject(
      dir->path() + QStringLiteral("/rle-320x240.avi"), nullptr, QRect(), false,
      PtVideoUtils::eQuickTime, true));
  ASSERT_NE(player, nullptr);
  PtPixmap frame;
  // Uses the 320 x 240 file the loop above has written. This call gives the frame at its own size,
  // where GetMediaQPixmap fits it into a box.
  ASSERT_TRUE(player->GetMediaQPixmapBasedOnTime(frame, 0));
  EXPECT_EQ(frame.width(), 320);
  EXPECT_EQ(frame.height(), 240);
}

// A file of a few hundred bytes whose header claims a frame within the cap
// (8192 x 6144) but holds none: asking for the frame at full size fails
// without the 201 MB its pixels would fill ever becoming resident.
TEST_F(StreamingMedia, AFullSizeFrameThatDoesNotDecodeTakesNoResidentMemory) {
  static const unsigned char kMovie[] = {
      0x52, 0x49, 0x46, 0x46, 0x78, 0x2F, 0x00, 0x00, 0x41, 0x56, 0x49, 0x20, 0x4C, 0x49, 0x53, 0x54,
      0x38, 0x12, 0x00, 0x00, 0x68, 0x64, 0x72, 0x6C, 0x61, 0x76, 0x69, 0x68, 0x38, 0x00, 0x00, 0x00,
      0x40, 0x0D, 0x03, 0x00, 0x47, 0x46, 0x49, 0x52, 0x00, 0x00, 0x00, 0x00, 0x10, 0x09, 0x00, 0x00,
      0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
      0x20, 0x40, 0x00, 0x00, 0x18, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x03,
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x4C, 0x49, 0x53, 0x54, 0xE0, 0x10, 0x00, 0x00,
      0x73, 0x74, 0x72, 0x6C, 0x73, 0x74, 0x72, 0x68, 0x38, 0x00, 0x00, 0x00, 0x76, 0x69, 0x64, 0x73,
      0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x01, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00,
      0xEC, 0x04, 0x00, 0x00, 0x01, 0x00, 0x00, 0x47, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x20, 0x00, 0x18, 0x00, 0x73, 0x74, 0x72, 0x66, 0x28, 0x00, 0x00, 0x00, 0x60, 0x28, 0x00, 0x00,
      0x00, 0x20, 0x00, 0x00, 0x00, 0x18, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00,
      0x00, 0x01, 0x00, 0x00, 0x6D, 0x6F, 0x76, 0x69, 0x64, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30,
      0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30,
      0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30,
      0x30, 0x30, 0x30, 0x30, 0x31, 0x63, 0x02, 0x00, 0x00, 0x00, 0x00, 0x01, 0x69, 0x64, 0x78, 0x31,
      0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x00,
  };
  const QString path = dir->path() + QStringLiteral("/claims-8192x6144.avi");
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(reinterpret_cast<const char*>(kMovie), sizeof kMovie);
  f.close();
  // VmHWM is the peak of resident memory and does not fall when memory is freed, so even a buffer
  // released before the call returns shows up. In a child process the growth is measured apart
  // from the other tests' work.
  const kelvra_testing::ChildRun run = kelvra_testing::RunInChild([&] {
    const int64_t before = kelvra_testing::StatusBytes("VmHWM");
    std::unique_ptr<PtQuickTime> player(PtVideoUtils::createStreamingMediaObject(
        path, nullptr, QRect(), false, PtVideoUtils::eQuickTime, true));
    PtPixmap frame;
    if (player && player->GetMediaQPixmapBasedOnTime(frame, 0))
      return -1;
    // The shift turns bytes into units of 2^20; a filled frame of 8192 x 6144 x 4 bytes would add
    // 192 of them, well over the limit of 64.
    return int((kelvra_testing::StatusBytes("VmHWM") - before) >> 20);
  });
  ASSERT_TRUE(run.ran);
  // Checked by itself because the -1 of a decoded frame would pass the upper limit below.
  EXPECT_GE(run.answer, 0) << "the frame decoded";
  EXPECT_LT(run.answer, 64) << "MB of resident growth";
}

TEST(StreamingMediaRules, RectanglesFitTheirTargets) {
  // The first rectangle is the box and the second gives the shape: 320 x 240 fits a 100 x 100 box
  // as 100 x 75, and half of the 25 spare rows puts the top at 12. In the next case a square in a
  // 200 x 100 box leaves 50 columns on each side.
  EXPECT_EQ(PtQuickTime::ScaleRectToRect(Coords(0, 0, 99, 99), Coords(0, 0, 319, 239)),
            Coords(0, 12, 99, 87));
  EXPECT_EQ(PtQuickTime::ScaleRectToRect(Coords(0, 0, 199, 99), Coords(0, 0, 99, 99)),
            Coords(50, 0, 149, 99));

  // Without a movie: a large target gives zeros, a small one the box.
  PtQuickTime player(false);
  // Starts with values that neither call should leave behind, so a call that writes nothing is
  // noticed.
  QRect r = Coords(1, 2, 3, 4);
  player.ComputeMediaRect(Coords(0, 0, 64, 64), r);
  EXPECT_EQ(r, Coords(0, 0, 0, 0));
  player.SetMovieControllerRect(Coords(5, 5, 9, 9));
  // A right edge of 63 makes the target small although it is 200 high, while 64 x 64 above counts
  // as large.
  player.ComputeMediaRect(Coords(0, 0, 63, 200), r);
  EXPECT_EQ(r, Coords(5, 5, 9, 9));
}

TEST(StreamingMediaRules, ThePosterTestWantsDetailInEnoughCells) {
  // A fixed seed makes std::rand give the same noise on each run with the same library.
  std::srand(1);
  PtPixmap tiny(1, 1, 24);
  tiny.getBuffer()[0] = 0;
  EXPECT_FALSE(PtQuickTime::CheckForLogicalPosterFrame(tiny, 1, 1, 20, 4, 3, 5, 40));

  // Random noise varies everywhere; flat grey nowhere; bad arguments never.
  PtPixmap noise(64, 48, 24), flat(64, 48, 24);
  // The inner loop goes over bytes, three to a pixel, so the channels of the noise vary
  // independently.
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64 * 3; ++x) {
      noise.getRowPtr(y)[x] = static_cast<unsigned char>(std::rand() & 0xFF);
      flat.getRowPtr(y)[x] = 128;
    }
  EXPECT_TRUE(PtQuickTime::CheckForLogicalPosterFrame(noise, 64, 48, 20, 4, 3, 5, 40));
  EXPECT_FALSE(PtQuickTime::CheckForLogicalPosterFrame(flat, 64, 48, 20, 4, 3, 5, 40));
  // This and the next three calls each change one argument of the passing noise call above, so the
  // refusal can only come from that argument.
  EXPECT_FALSE(PtQuickTime::CheckForLogicalPosterFrame(noise, 64, 48, 256, 4, 3, 5, 40));
  EXPECT_FALSE(PtQuickTime::CheckForLogicalPosterFrame(noise, 64, 48, 20, 0, 3, 5, 40));
  EXPECT_FALSE(PtQuickTime::CheckForLogicalPosterFrame(noise, 64, 48, 20, 4, 3, 100, 40));
  EXPECT_FALSE(PtQuickTime::CheckForLogicalPosterFrame(PtPixmap(), 64, 48, 20, 4, 3, 5, 40));
}

} // namespace
