// The parser support suite with the image-block host's graphics manager and
// font engine: a parsing plug-in's drawing recorded through a port the
// suite opens and rendered into a tile buffer, and the errors of ports,
// display lists and font sets.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "formats/handlers/FormatEngines.h"
#include "formats/pixels/ColorProfile.h"
#include "formats/pixels/ThumbPixels.h"
#include "formats/pluginhost/HostSuites.h"
#include "formats/pluginhost/ZIBClient.h"
#include "platform/zib/PlatQRM.h"
#include "platform/zib/PlatTY.h"
#include "ChildPeakMemory.h"

using namespace Velmira;
namespace qp = plat::zib::qrmprocs;
namespace tp = plat::zib::typrocs;
namespace zp = plat::zib::procs;
using ZIB_T_MT::CQRMObjectBase;
namespace QRMPortSlot = ZIB_T_MT::QRMPortSlot;
using ZIB_T_MT::ZIBContainer;

namespace {

// A request for nothing still gets one byte, because malloc(0) may return null and would look like
// a failure.
void* GfxAllocate(size_t size) { return std::malloc(size ? size : 1); }
// Size 0 is raised to 1 here too, since realloc to nothing may free the block.
void* GfxReallocate(void* block, size_t size) { return std::realloc(block, size ? size : 1); }
void GfxFree(void* block) { std::free(block); }
// Standard C has no call that tells a block's size, so the answer is 0 for every block.
size_t GfxSize(const void*) { return 0; }

// The suite is a table of untyped pointers. Nothing checks the cast, so number and type have to be
// paired by hand: 1 makes a stream, 2 releases it, 4 opens a port on it, 5 closes the port and 10
// renders the stream.
template <class F> F SuiteSlot(int slot) { return reinterpret_cast<F>(ParserSupportSuiteTable()[slot]); }

using NewStreamProc = void* (*)();
using ReleaseStreamProc = void (*)(void*);
using OpenPortProc = void* (*)(void*);
using ClosePortProc = void (*)(void*);
using RenderProc = int32_t (*)(void* image, int32_t, int32_t width, int32_t height, int32_t, float x0, float y0,
                               float x1, float y1, int32_t, void* stream);

// The same unchecked pairing for the procedures of a drawing port, which recording, playback and
// raster ports share.
template <class F> F PortProc(size_t slot) { return ZIB_T_MT::GetQRMPortProcs()->Get<F>(slot); }

/// What the stand-in plug-in draws on a page of 200 × 100 points (y up): a
/// red square from (10, 10) to (90, 90) and "Kelvra" in black at (110, 40),
/// 24 points high, with a font set of the font engine.
void DrawPage(plat::zib::QRMPort port) {
  // The number passed to SetColor fixes how many components are read: 0 takes one grey value, 1
  // takes three for RGB and 2, used further down, four for CMYK.
  const float red[3] = {1, 0, 0};
  ASSERT_EQ(PortProc<qp::SetColor>(QRMPortSlot::kSetColor)(port, 1, red), 0);
  ASSERT_EQ(PortProc<qp::MoveTo>(QRMPortSlot::kMoveTo)(port, 10, 10), 0);
  ASSERT_EQ(PortProc<qp::LineTo>(QRMPortSlot::kLineTo)(port, 90, 10), 0);
  ASSERT_EQ(PortProc<qp::LineTo>(QRMPortSlot::kLineTo)(port, 90, 90), 0);
  ASSERT_EQ(PortProc<qp::LineTo>(QRMPortSlot::kLineTo)(port, 10, 90), 0);
  ASSERT_EQ(PortProc<qp::ClosePath>(QRMPortSlot::kClosePath)(port), 0);
  ASSERT_EQ(PortProc<qp::Fill>(QRMPortSlot::kFill)(port, 0), 0);

  // Made and released within this function, because TearDown compares the number of live font sets
  // with the one at the start.
  plat::zib::TYFontSet fonts = ZIB_T_MT::NewTYFontSet(plat::zib::kTYSystemFonts);
  ASSERT_NE(fonts, nullptr);
  const float black = 0;
  ASSERT_EQ(PortProc<qp::SetColor>(QRMPortSlot::kSetColor)(port, 0, &black), 0);
  // An EXPECT and not an ASSERT, so that a failed text call still reaches the release of the font
  // set.
  EXPECT_EQ(PortProc<qp::DrawText>(QRMPortSlot::kDrawText)(port, fonts, "DejaVu Sans", 24, 110, 40, "Kelvra"), 0);
  ZIB_T_MT::ReleaseTYFontSet(fonts);
}

// Starts the client library for each test and holds the test to leaving no graphics-manager object
// and no font set behind.
class ParserSupportTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_NE(ZIB_T_MT::StartClient(&GfxAllocate, &GfxReallocate, &GfxFree, &GfxSize, nullptr), nullptr);
    // Counted after the start, so that objects the start itself makes do not pass for leaks.
    fObjects = plat::zib::LiveQRMObjects();
    fFontSets = plat::zib::LiveFontSets();
  }
  void TearDown() override {
    // The test's local objects are gone by now, as its body has returned. The counts have to be
    // read before the client stops.
    EXPECT_EQ(plat::zib::LiveQRMObjects(), fObjects) << "graphics-manager objects left";
    EXPECT_EQ(plat::zib::LiveFontSets(), fFontSets) << "font sets left";
    ZIB_T_MT::StopClient();
  }

  /// A stream holding the stand-in's page, through the suite's port.
  void* RecordPage() {
    void* stream = SuiteSlot<NewStreamProc>(1)();
    EXPECT_NE(stream, nullptr);
    // The port writes what is drawn on it into the stream as a display list.
    void* port = SuiteSlot<OpenPortProc>(4)(stream);
    EXPECT_NE(port, nullptr);
    if (port)
      DrawPage(static_cast<plat::zib::QRMPort>(port));
    // Closed before the stream is handed back, so the caller gets a finished list. The stream
    // itself is the caller's to release, through slot 2.
    SuiteSlot<ClosePortProc>(5)(port);
    return stream;
  }

  /// The stream's bytes.
  static std::vector<uint8_t> Bytes(void* stream) {
    auto s = static_cast<ZIBContainer>(stream);
    // Recording leaves the position behind the last record, so the read has to start from the
    // beginning again.
    ZIB_T_MT::StreamSeek(s, 0, 0);
    std::vector<uint8_t> all;
    uint8_t chunk[4096];
    // A read of zero bytes marks the end; a shorter read than asked is simply taken as it comes.
    while (uint32_t n = ZIB_T_MT::StreamRead(s, chunk, sizeof chunk))
      all.insert(all.end(), chunk, chunk + n);
    return all;
  }

  /// A library stream over bytes, one reference for the caller.
  static ZIBContainer StreamOf(const std::vector<uint8_t>& bytes) {
    // Stays null if the factory reports an error. Given no bytes, the call makes an empty stream,
    // which the tests below use to record into.
    ZIBContainer made = nullptr;
    ZIB_T_MT::StreamFactoryInterface().Require();
    EXPECT_EQ(ZIB_T_MT::StreamFactoryInterface().Get<zp::NewBufferStream>(1)(bytes.data(), bytes.size(), &made),
              nullptr);
    return made;
  }

  // The counts at the start of the test, which need not be zero.
  size_t fObjects = 0, fFontSets = 0;
};

// Reads one 8-bit sample, with y counted from the top row; the arguments are not range-checked.
uint8_t PlaneSample(const ThumbPixels& tiles, int k, int x, int y) { return tiles.Plane(k)[y * tiles.rowBytes + x]; }

TEST_F(ParserSupportTest, APluginsShapeAndTextRenderIntoTheTileBufferAtThumbnailSize) {
  void* stream = RecordPage();
  ASSERT_NE(stream, nullptr);

  // The page at half size: 100 × 50 pixels.
  ThumbPixels tiles(256, ThumbPixels::kScaleLargeImages);
  // The rectangle from (0, 0) to (200, 100) is in page points and 100 × 50 is the size in pixels,
  // so each point becomes half a pixel.
  ASSERT_EQ(SuiteSlot<RenderProc>(10)(&tiles, 2, 100, 50, 1, 0, 0, 200, 100, 2, stream), 0);
  // A new tile buffer has no channels, so these three come from the rendering.
  ASSERT_EQ(tiles.channels, 3u);
  ASSERT_EQ(tiles.destRect.Width(), 100);
  ASSERT_EQ(tiles.destRect.Height(), 50);

  // The square covers pixels 5..45 both ways (the page's y turned down).
  for (auto [x, y] : {std::pair{25, 25}, {6, 6}, {44, 44}}) {
    // The points are the square's centre and two opposite corners, one pixel inside its edges. All
    // three planes are needed to tell red from the white page.
    EXPECT_EQ(PlaneSample(tiles, 0, x, y), 255) << x << "," << y;
    EXPECT_EQ(PlaneSample(tiles, 1, x, y), 0) << x << "," << y;
    EXPECT_EQ(PlaneSample(tiles, 2, x, y), 0) << x << "," << y;
  }
  // Green is enough here: it is 255 on the white page and 0 in the red square.
  for (auto [x, y] : {std::pair{2, 2}, {48, 25}, {25, 48}})
    EXPECT_EQ(PlaneSample(tiles, 1, x, y), 255) << "page at " << x << "," << y;

  // The text: its baseline at y 30, 12 pixels high, from x 55.
  int dark = 0, below = 0;
  // The baseline at 40 points lands on row (100 - 40) / 2 = 30 and the left edge at 110 / 2 = 55.
  // The rows 16 to 31 hold the 12-pixel letters with some room around them.
  for (int y = 16; y <= 31; ++y)
    for (int x = 55; x < 100; ++x)
      dark += PlaneSample(tiles, 0, x, y) < 128;
  // No letter of "Kelvra" reaches far below the baseline, so a mark down here would mean that the
  // text is misplaced or upside down.
  for (int y = 36; y < 50; ++y)
    for (int x = 55; x < 100; ++x)
      below += PlaneSample(tiles, 0, x, y) != 255;
  // A low bar for the 16 * 45 = 720 pixels searched, so that the exact shapes and smoothing of the
  // font do not matter.
  EXPECT_GT(dark, 40) << "text pixels darker than the page inside the text box";
  EXPECT_EQ(below, 0) << "nothing drawn below the text";

  SuiteSlot<ReleaseStreamProc>(2)(stream);
}

TEST_F(ParserSupportTest, PluginsOnSeveralThreadsRenderTheSamePage) {
  // Each call has its own stream, port and tile buffer, so only the library underneath is shared
  // between threads. A failed rendering leaves out empty, which later shows as a difference from
  // the reference.
  auto render = [this](std::vector<uint8_t>& out) {
    void* stream = RecordPage();
    ThumbPixels tiles(256, ThumbPixels::kScaleLargeImages);
    const int32_t answer = SuiteSlot<RenderProc>(10)(&tiles, 2, 100, 50, 1, 0, 0, 200, 100, 2, stream);
    SuiteSlot<ReleaseStreamProc>(2)(stream);
    if (answer != 0 || tiles.channels != 3)
      return;
    for (int k = 0; k < 3; ++k)
      out.insert(out.end(), tiles.Plane(k), tiles.Plane(k) + tiles.PlaneBytes());
  };
  // The rendering made before any thread starts is the reference. It must not be empty, or failed
  // threads would compare equal to it.
  std::vector<uint8_t> alone;
  render(alone);
  ASSERT_FALSE(alone.empty());
  // Sized before the threads start, as each holds a reference to its element and a growing vector
  // would move them.
  std::vector<std::vector<uint8_t>> results(4);
  std::vector<std::thread> threads;
  for (auto& r : results)
    threads.emplace_back([&render, &r] { render(r); });
  for (std::thread& t : threads)
    t.join();
  for (size_t i = 0; i < results.size(); ++i)
    EXPECT_TRUE(results[i] == alone) << "thread " << i;
}

TEST_F(ParserSupportTest, StreamsArePositionableLibraryStreamsReleasedThroughTheSuite) {
  // Taken before the stream is made, so the release has to bring the count back to exactly this
  // number.
  const size_t live = plat::zib::LiveContainers();
  void* stream = SuiteSlot<NewStreamProc>(1)();
  ASSERT_NE(stream, nullptr);
  EXPECT_NE(ZIB_T_MT::PositionableStreamMethods().Get(static_cast<ZIBContainer>(stream)), nullptr);
  SuiteSlot<ReleaseStreamProc>(2)(stream);
  EXPECT_EQ(plat::zib::LiveContainers(), live);
  // The suite has to know its ports by their value: reading through this made-up address would
  // crash the test.
  SuiteSlot<ClosePortProc>(5)(reinterpret_cast<void*>(0x1234)); // never opened
}

TEST_F(ParserSupportTest, BadStreamsAndCutListsAnswerErrorsAndLeaveTheTileBuffer) {
  // No stream: nothing happens.
  ThumbPixels tiles(256, ThumbPixels::kScaleLargeImages);
  // A null stream is answered with 0, unlike a wrong object further down, and the new buffer still
  // has no channels.
  EXPECT_EQ(SuiteSlot<RenderProc>(10)(&tiles, 2, 100, 50, 1, 0, 0, 200, 100, 2, nullptr), 0);
  EXPECT_EQ(tiles.channels, 0u);
  EXPECT_EQ(SuiteSlot<OpenPortProc>(4)(nullptr), nullptr);

  // A library object that is no stream.
  ZIB_T_MT::ContainerInterface().Require();
  // A real container of the library, so a null check is not enough to refuse it; the suite has to
  // find out that it has no stream methods.
  ZIBContainer other = ZIB_T_MT::ContainerInterface().Get<zp::NewContainerV2>(1)(0x41424344);
  EXPECT_EQ(SuiteSlot<OpenPortProc>(4)(other), nullptr);
  EXPECT_NE(SuiteSlot<RenderProc>(10)(&tiles, 2, 100, 50, 1, 0, 0, 200, 100, 2, other), 0);
  ZIB_T_MT::ReleaseContainer(other);

  // The page's list cut short anywhere after its header, and a list whose
  // header is not one.
  void* stream = RecordPage();
  const std::vector<uint8_t> whole = Bytes(stream);
  SuiteSlot<ReleaseStreamProc>(2)(stream);
  // With more than 40 bytes the middle lies beyond the fixed cuts at 3, 8 and 12, so all five cuts
  // differ.
  ASSERT_GT(whole.size(), 40u);
  std::vector<std::vector<uint8_t>> broken;
  for (size_t cut : {size_t(3), size_t(8), size_t(12), whole.size() / 2, whole.size() - 1})
    broken.emplace_back(whole.begin(), whole.begin() + cut);
  broken.push_back(whole);
  // Only the first byte of a complete copy is changed, so nothing but the check of the header can
  // refuse this one.
  broken.back()[0] = 'X';
  for (const std::vector<uint8_t>& bytes : broken) {
    // Each list gets a fresh stream, but the tile buffer is shared by all of them, so a trace left
    // by one would still be there for the next check.
    ZIBContainer s = StreamOf(bytes);
    EXPECT_NE(SuiteSlot<RenderProc>(10)(&tiles, 2, 100, 50, 1, 0, 0, 200, 100, 2, s), 0) << bytes.size() << " bytes";
    EXPECT_EQ(tiles.channels, 0u) << "the tile buffer is left as it was";
    ZIB_T_MT::ReleaseContainer(s);
  }
}

/// A progress that asks to stop.
class StopAtOnce : public ZIB_T_MT::ZIBClientProgress {
public:
  bool Update(float, const char*, int32_t) override { return true; }
};

TEST_F(ParserSupportTest, DisplayListPortsCheckTheirStreamOptionsListAndTarget) {
  using plat::zib::QRMPort;
  auto* dl = ZIB_T_MT::GetQRMDisplayListPortProcs();
  ASSERT_NE(dl, nullptr);
  auto newPort = dl->Get<qp::NewDisplayListPort>(ZIB_T_MT::QRMDisplayListSlot::kNew);
  auto play = dl->Get<qp::PlayDisplayList>(ZIB_T_MT::QRMDisplayListSlot::kPlay);

  // Starts as a value that is not null, so the check below proves that the failed call cleared it.
  QRMPort port = reinterpret_cast<QRMPort>(1);
  EXPECT_EQ(newPort(nullptr, plat::zib::kQRMRecord, &port), plat::zib::kQRMBadParameter);
  EXPECT_EQ(port, nullptr);
  // Recorder and player work on this one stream, so the player sees records added after it was
  // made.
  ZIBContainer stream = StreamOf({});
  EXPECT_EQ(newPort(stream, 7, &port), plat::zib::kQRMBadOptions);
  EXPECT_EQ(port, nullptr);

  // Record while playing: the list is whole after every record.
  CQRMObjectBase recorder = ZIB_T_MT::NewQRMDisplayListPort(stream, plat::zib::kQRMRecord);
  CQRMObjectBase player = ZIB_T_MT::NewQRMDisplayListPort(stream, plat::zib::kQRMPlayback);
  CQRMObjectBase space = ZIB_T_MT::NewQRMColorSpace(1, 2);
  // Left, top, right and bottom: 20 pixels wide and 10 high, at 24 bits or three bytes each.
  const int32_t bounds[4] = {0, 0, 20, 10};
  CQRMObjectBase image = ZIB_T_MT::NewQRMImage(space.Get(), bounds, 24, nullptr);
  CQRMObjectBase raster = ZIB_T_MT::NewQRMRasterPort(image.Get());
  // Nothing has been recorded yet, and playing nothing is a success.
  EXPECT_EQ(play(player.Get(), raster.Get(), nullptr, 0), 0) << "an empty list";
  const float blue[3] = {0, 0, 1};
  ASSERT_EQ(PortProc<qp::SetColor>(QRMPortSlot::kSetColor)(recorder.Get(), 1, blue), 0);
  ASSERT_EQ(PortProc<qp::MoveTo>(QRMPortSlot::kMoveTo)(recorder.Get(), 0, 0), 0);
  // The path is the triangle (0, 0), (20, 0), (20, 10). It is not closed by a call of its own, so
  // the fill has to join the last point to the first.
  ASSERT_EQ(PortProc<qp::LineTo>(QRMPortSlot::kLineTo)(recorder.Get(), 20, 0), 0);
  ASSERT_EQ(PortProc<qp::LineTo>(QRMPortSlot::kLineTo)(recorder.Get(), 20, 10), 0);
  ASSERT_EQ(PortProc<qp::Fill>(QRMPortSlot::kFill)(recorder.Get(), 0), 0);
  EXPECT_EQ(play(player.Get(), raster.Get(), nullptr, 0), 0);
  const uint8_t* base = ZIB_T_MT::GetQRMImageProcs()->Get<qp::ImageBaseAddress>(1)(image.Get());
  const int32_t rowBytes = ZIB_T_MT::GetQRMImageProcs()->Get<qp::ImageRowBytes>(0)(image.Get());
  // Pixel (18, 1) is right of the diagonal, which passes x = 3 at that height, and so is filled.
  // Pixel (1, 8) is left of it, where the diagonal is at x = 17, and stays white.
  EXPECT_EQ(base[1 * rowBytes + 18 * 3 + 2], 255);
  EXPECT_EQ(base[1 * rowBytes + 18 * 3 + 0], 0) << "blue in the filled corner";
  EXPECT_EQ(base[8 * rowBytes + 1 * 3 + 0], 255) << "white outside it";

  // Wrong ports and a stop asked by the progress.
  EXPECT_EQ(play(player.Get(), recorder.Get(), nullptr, 0), plat::zib::kQRMWrongPort);
  // A raster port holds no list to play, so it is refused as the source; the playback port in turn
  // refuses drawing.
  EXPECT_EQ(play(raster.Get(), raster.Get(), nullptr, 0), plat::zib::kQRMBadParameter);
  EXPECT_EQ(PortProc<qp::MoveTo>(QRMPortSlot::kMoveTo)(player.Get(), 0, 0), plat::zib::kQRMWrongPort);
  ZIB_T_MT::ZIBProgress stop = ZIB_T_MT::WrapProgress(new StopAtOnce);
  // The raster port takes this as its first error, which the last check of the test relies on.
  // Another failure provoked on it earlier would change that answer.
  EXPECT_EQ(play(player.Get(), raster.Get(), stop, 0), plat::zib::kQRMCancelled);
  ZIB_T_MT::ReleaseProgress(stop);

  // A record whose length does not fit its operation, and one cut short.
  const std::vector<uint8_t> whole = Bytes(stream);
  // The header fills bytes 0 to 7. Byte 8 is the first record's operation and byte 9 the lowest
  // byte of its length.
  ASSERT_GT(whole.size(), 14u);
  std::vector<uint8_t> bytes = whole;
  bytes[9] = 3; // the colour record's length
  ZIBContainer wrong = StreamOf(bytes);
  CQRMObjectBase wrongPlayer = ZIB_T_MT::NewQRMDisplayListPort(wrong, plat::zib::kQRMPlayback);
  // Three bytes cannot hold the colour's components, so the list counts as wrong in itself. The
  // list that merely ends too early gets a different error.
  EXPECT_EQ(play(wrongPlayer.Get(), raster.Get(), nullptr, 0), plat::zib::kQRMBadDisplayList);
  bytes.assign(whole.begin(), whole.end() - 7);
  ZIBContainer cut = StreamOf(bytes);
  CQRMObjectBase cutPlayer = ZIB_T_MT::NewQRMDisplayListPort(cut, plat::zib::kQRMPlayback);
  EXPECT_EQ(play(cutPlayer.Get(), raster.Get(), nullptr, 0), plat::zib::kQRMListCutShort);
  // Two more failed plays have followed the cancelled one without replacing its error.
  EXPECT_EQ(PortProc<qp::PortError>(QRMPortSlot::kError)(raster.Get()), plat::zib::kQRMCancelled)
      << "the port keeps its first error";

  // These are plain references that must be given back by hand; the CQRMObjectBase objects let go
  // of theirs at the end of the scope.
  for (ZIBContainer s : {stream, wrong, cut})
    ZIB_T_MT::ReleaseContainer(s);
}

TEST_F(ParserSupportTest, ARecordsStatedLengthIsTakenOnlyAsItsBytesCome) {
  // Six bytes of a record that claims 151 MiB: nothing like it is made.
  const std::vector<uint8_t> list = {'K', 'Q', 'D', 'L', 1, 0, 0, 0, 1, 0, 0, 0x70, 0x09, 0xAA};
  // After the eight header bytes come operation 1 and the length 00 00 70 09, lowest byte first:
  // 0x09700000 is 158,334,976 bytes or 151 MiB. A single byte of data follows.
  ZIBContainer stream = StreamOf(list);
  const kelvra_testing::ChildRun run = kelvra_testing::RunInChild([&] {
    CQRMObjectBase player = ZIB_T_MT::NewQRMDisplayListPort(stream, plat::zib::kQRMPlayback);
    CQRMObjectBase space = ZIB_T_MT::NewQRMColorSpace(1, 2);
    const int32_t bounds[4] = {0, 0, 8, 8};
    CQRMObjectBase image = ZIB_T_MT::NewQRMImage(space.Get(), bounds, 24, nullptr);
    CQRMObjectBase raster = ZIB_T_MT::NewQRMRasterPort(image.Get());
    // The error code itself is the child's answer, so the parent can compare it with the one
    // expected.
    return ZIB_T_MT::GetQRMDisplayListPortProcs()->Get<qp::PlayDisplayList>(ZIB_T_MT::QRMDisplayListSlot::kPlay)(
        player.Get(), raster.Get(), nullptr, 0);
  });
  ASSERT_TRUE(run.ran);
  EXPECT_EQ(run.answer, plat::zib::kQRMListCutShort);
  // Far below the 151 MiB claimed, yet with room for the small image and the ports.
  EXPECT_LT(run.peakGrowth, int64_t(16) << 20);
  ZIB_T_MT::ReleaseContainer(stream);
}

TEST_F(ParserSupportTest, AStrokeOfAnyWidthCostsWhatTheRasterNeeds) {
  // A short curve stroked a billion units wide covers the raster, at the
  // cost of a stroke as wide as the rasteriser's largest side.
  ZIBContainer stream = StreamOf({});
  {
    // The recorder lives only in this inner scope, so it is gone before the child plays the list.
    CQRMObjectBase recorder = ZIB_T_MT::NewQRMDisplayListPort(stream, plat::zib::kQRMRecord);
    const float black = 0;
    ASSERT_EQ(PortProc<qp::SetColor>(QRMPortSlot::kSetColor)(recorder.Get(), 0, &black), 0);
    PortProc<qp::MoveTo>(QRMPortSlot::kMoveTo)(recorder.Get(), 2, 2);
    PortProc<qp::CurveTo>(QRMPortSlot::kCurveTo)(recorder.Get(), 4, 0, 6, 8, 8, 4);
    // Recording the stroke must succeed whatever its width; the cost is met only when it is
    // played.
    ASSERT_EQ(PortProc<qp::Stroke>(QRMPortSlot::kStroke)(recorder.Get(), 1e9f), 0);
  }
  const kelvra_testing::ChildRun run = kelvra_testing::RunInChild([&] {
    CQRMObjectBase player = ZIB_T_MT::NewQRMDisplayListPort(stream, plat::zib::kQRMPlayback);
    CQRMObjectBase space = ZIB_T_MT::NewQRMColorSpace(1, 2);
    const int32_t bounds[4] = {0, 0, 16, 16};
    CQRMObjectBase image = ZIB_T_MT::NewQRMImage(space.Get(), bounds, 24, nullptr);
    CQRMObjectBase raster = ZIB_T_MT::NewQRMRasterPort(image.Get());
    // The answer 0 stands for a failed playback, 1 for a covered raster and 2 for one with a
    // corner left white.
    if (ZIB_T_MT::GetQRMDisplayListPortProcs()->Get<qp::PlayDisplayList>(ZIB_T_MT::QRMDisplayListSlot::kPlay)(
            player.Get(), raster.Get(), nullptr, 0) != 0)
      return 0;
    const uint8_t* base = ZIB_T_MT::GetQRMImageProcs()->Get<qp::ImageBaseAddress>(1)(image.Get());
    const int32_t rowBytes = ZIB_T_MT::GetQRMImageProcs()->Get<qp::ImageRowBytes>(0)(image.Get());
    return base[15 * rowBytes + 15 * 3] == 0 && base[0] == 0 ? 1 : 2; // covered corner to corner
  });
  ASSERT_TRUE(run.ran);
  EXPECT_EQ(run.answer, 1);
  EXPECT_LT(run.peakGrowth, int64_t(16) << 20);
  ZIB_T_MT::ReleaseContainer(stream);
}

/// A clipped fill inside a saved state, a stroke and a 2 × 2 image.
void DrawShapes(plat::zib::QRMPort port) {
  // Adds a closed rectangle to the path without drawing it. The right side is a curve whose
  // control points lie on its two ends: a straight line to look at, but it takes the CurveTo
  // operation through recording and playback.
  auto rect = [&](float l, float t, float r, float b) {
    PortProc<qp::MoveTo>(QRMPortSlot::kMoveTo)(port, l, t);
    PortProc<qp::LineTo>(QRMPortSlot::kLineTo)(port, r, t);
    PortProc<qp::CurveTo>(QRMPortSlot::kCurveTo)(port, r, t, r, b, r, b);
    PortProc<qp::LineTo>(QRMPortSlot::kLineTo)(port, l, b);
    PortProc<qp::ClosePath>(QRMPortSlot::kClosePath)(port);
  };
  // The identity matrix leaves the coordinates equal to pixels.
  const float identity[6] = {1, 0, 0, 1, 0, 0};
  ASSERT_EQ(PortProc<qp::SetMatrix>(QRMPortSlot::kSetMatrix)(port, identity), 0);
  // Everything up to the restore works on a saved state: the clip keeps the left half, x from 0 to
  // 10, so the 20 × 20 fill colours only that half.
  ASSERT_EQ(PortProc<qp::Save>(QRMPortSlot::kSave)(port), 0);
  rect(0, 0, 10, 20);
  ASSERT_EQ(PortProc<qp::Clip>(QRMPortSlot::kClip)(port, 0), 0);
  const float green[3] = {0, 1, 0};
  ASSERT_EQ(PortProc<qp::SetColor>(QRMPortSlot::kSetColor)(port, 1, green), 0);
  rect(0, 0, 20, 20);
  ASSERT_EQ(PortProc<qp::Fill>(QRMPortSlot::kFill)(port, 1), 0);
  // Takes the clip away again; otherwise the stroke and the image would be cut off at x = 10.
  ASSERT_EQ(PortProc<qp::Restore>(QRMPortSlot::kRestore)(port), 0);
  const float black = 0;
  ASSERT_EQ(PortProc<qp::SetColor>(QRMPortSlot::kSetColor)(port, 0, &black), 0);
  PortProc<qp::MoveTo>(QRMPortSlot::kMoveTo)(port, 0, 18);
  PortProc<qp::LineTo>(QRMPortSlot::kLineTo)(port, 20, 18);
  // Two units wide along y = 18, so it covers the rows 17 and 18 across the full width.
  ASSERT_EQ(PortProc<qp::Stroke>(QRMPortSlot::kStroke)(port, 2), 0);
  // Two rows of two RGB pixels: red and green above, blue and a dark grey below.
  const uint8_t picture[2 * 6] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 9, 9};
  // Six is the length of a source row in bytes. Drawn at (12, 0) and 8 × 8 in size, each source
  // pixel covers 4 × 4 pixels.
  ASSERT_EQ(PortProc<qp::DrawImage>(QRMPortSlot::kDrawImage)(port, picture, 2, 2, 6, 12, 0, 8, 8), 0);
  // Five bytes cannot hold two RGB pixels. This refusal and the next must leave no record behind,
  // since the list recorded from this drawing has to play without an error.
  EXPECT_EQ(PortProc<qp::DrawImage>(QRMPortSlot::kDrawImage)(port, picture, 2, 2, 5, 12, 0, 8, 8),
            plat::zib::kQRMBadParameter)
      << "rows shorter than the pixels";
  EXPECT_EQ(PortProc<qp::Restore>(QRMPortSlot::kRestore)(port), plat::zib::kQRMBadParameter)
      << "a restore without a save";
}

TEST_F(ParserSupportTest, ClipsStrokesImagesAndStatesDrawTheSameRecordedOrDirect) {
  CQRMObjectBase space = ZIB_T_MT::NewQRMColorSpace(1, 2);
  const int32_t bounds[4] = {0, 0, 20, 20};
  // Two images of the same size: one receives the recorded list, the other the same calls made
  // directly.
  CQRMObjectBase played = ZIB_T_MT::NewQRMImage(space.Get(), bounds, 24, nullptr);
  CQRMObjectBase direct = ZIB_T_MT::NewQRMImage(space.Get(), bounds, 24, nullptr);
  CQRMObjectBase playedPort = ZIB_T_MT::NewQRMRasterPort(played.Get());
  CQRMObjectBase directPort = ZIB_T_MT::NewQRMRasterPort(direct.Get());

  ZIBContainer stream = StreamOf({});
  {
    CQRMObjectBase recorder = ZIB_T_MT::NewQRMDisplayListPort(stream, plat::zib::kQRMRecord);
    DrawShapes(recorder.Get());
  }
  CQRMObjectBase player = ZIB_T_MT::NewQRMDisplayListPort(stream, plat::zib::kQRMPlayback);
  ASSERT_EQ(ZIB_T_MT::GetQRMDisplayListPortProcs()->Get<qp::PlayDisplayList>(ZIB_T_MT::QRMDisplayListSlot::kPlay)(
                player.Get(), playedPort.Get(), nullptr, 0),
            0);
  DrawShapes(directPort.Get());

  auto base = ZIB_T_MT::GetQRMImageProcs()->Get<qp::ImageBaseAddress>(ZIB_T_MT::QRMImageSlot::kBaseAddress);
  const uint8_t* a = base(played.Get());
  const uint8_t* b = base(direct.Get());
  // Compares 1200 bytes in one run, which counts on rows of exactly 60 bytes without padding; the
  // lookup below does too.
  EXPECT_EQ(std::memcmp(a, b, 20 * 20 * 3), 0) << "played back as drawn";
  auto at = [&](int x, int y) { return a + (y * 20 + x) * 3; };
  struct Case {
    int x, y;
    uint8_t r, g, b;
    const char* what;
  } cases[] = {{5, 5, 0, 255, 0, "the fill inside the clip"},
               {15, 12, 255, 255, 255, "the fill outside the clip"},
               {15, 18, 0, 0, 0, "the stroke"},
               {5, 14, 0, 255, 0, "the clip left after the restore"},
               {13, 1, 255, 0, 0, "the image's first pixel"},
               {18, 1, 0, 255, 0, "its second"},
               {13, 6, 0, 0, 255, "its second row"}};
  // Equal images could still both be wrong, so single pixels are checked against the colours that
  // the drawing should give.
  for (const Case& c : cases) {
    EXPECT_EQ(at(c.x, c.y)[0], c.r) << c.what;
    EXPECT_EQ(at(c.x, c.y)[1], c.g) << c.what;
    EXPECT_EQ(at(c.x, c.y)[2], c.b) << c.what;
  }

  // An image in a rectangle without area draws nothing and leaves the port
  // able to draw.
  const uint8_t white[3] = {255, 255, 255};
  // The target is 0 wide and 5 high. The answer has to be 0, because an error would stay with the
  // port and spoil the fill that follows.
  EXPECT_EQ(PortProc<qp::DrawImage>(QRMPortSlot::kDrawImage)(directPort.Get(), white, 1, 1, 3, 0, 0, 0, 5), 0);
  EXPECT_EQ(PortProc<qp::PortError>(QRMPortSlot::kError)(directPort.Get()), 0);
  PortProc<qp::MoveTo>(QRMPortSlot::kMoveTo)(directPort.Get(), 0, 0);
  PortProc<qp::LineTo>(QRMPortSlot::kLineTo)(directPort.Get(), 20, 0);
  PortProc<qp::LineTo>(QRMPortSlot::kLineTo)(directPort.Get(), 20, 20);
  EXPECT_EQ(PortProc<qp::Fill>(QRMPortSlot::kFill)(directPort.Get(), 0), 0);
  // Pixel (15, 2) lies inside the triangle and was red from the image before, so a red sample of 0
  // shows that the fill took place. Black is still the colour set by DrawShapes.
  EXPECT_EQ(base(direct.Get())[(2 * 20 + 15) * 3], 0) << "filled black after it";
  ZIB_T_MT::ReleaseContainer(stream);
}

TEST_F(ParserSupportTest, CMYKColoursGoThroughTheDefaultProfilesOfTheFamilies) {
  CQRMObjectBase space = ZIB_T_MT::NewQRMColorSpace(1, 2);
  const int32_t bounds[4] = {0, 0, 4, 4};
  CQRMObjectBase image = ZIB_T_MT::NewQRMImage(space.Get(), bounds, 24, nullptr);
  CQRMObjectBase raster = ZIB_T_MT::NewQRMRasterPort(image.Get());
  const float cmyk[4] = {0, 1, 1, 0}; // full magenta and yellow
  ASSERT_EQ(PortProc<qp::SetColor>(QRMPortSlot::kSetColor)(raster.Get(), 2, cmyk), 0);
  ASSERT_EQ(PortProc<qp::MoveTo>(QRMPortSlot::kMoveTo)(raster.Get(), 0, 0), 0);
  ASSERT_EQ(PortProc<qp::LineTo>(QRMPortSlot::kLineTo)(raster.Get(), 4, 0), 0);
  ASSERT_EQ(PortProc<qp::LineTo>(QRMPortSlot::kLineTo)(raster.Get(), 4, 4), 0);
  ASSERT_EQ(PortProc<qp::LineTo>(QRMPortSlot::kLineTo)(raster.Get(), 0, 4), 0);
  ASSERT_EQ(PortProc<qp::Fill>(QRMPortSlot::kFill)(raster.Get(), 0), 0);
  const uint8_t* rgb = ZIB_T_MT::GetQRMImageProcs()->Get<qp::ImageBaseAddress>(1)(image.Get());
  // The exact values depend on the profiles used, so the bounds only ask for a clear red.
  EXPECT_GT(rgb[0], 180);
  EXPECT_LT(rgb[1], 100);
  EXPECT_LT(rgb[2], 100);

  // The families' defaults the format layer's start hands on reach new ports.
  InitializeQRMLib();
  const ColorProfile working = ColorState::ConstInstance()->GetWorkingRGBProfile();
  // Made after the defaults were handed on, because it is new ports that pick them up.
  CQRMObjectBase later = ZIB_T_MT::NewQRMRasterPort(image.Get());
  auto getDefault = ZIB_T_MT::GetQRMRasterPortProcs()->Get<qp::GetPortDefaultProfile>(
      ZIB_T_MT::QRMRasterSlot::kGetDefaultProfile);
  // Family 1 is RGB. Its default must be there exactly when the format layer has a working RGB
  // profile, so the check holds on systems with and without one.
  EXPECT_EQ(getDefault(later.Get(), 1) != nullptr, !working.IsNullProfile());
  // There is no family of that number, and the answer is null instead of an error.
  EXPECT_EQ(getDefault(later.Get(), 9), nullptr);
}

TEST_F(ParserSupportTest, FontSetsComeFromTheSystemsFontsAndAreCheckedAndReleased) {
  plat::zib::TYFontSet fonts = ZIB_T_MT::NewTYFontSet(plat::zib::kTYSystemFonts);
  ASSERT_NE(fonts, nullptr);
  auto* procs = ZIB_T_MT::GetTYFontSetProcs();
  auto* base = ZIB_T_MT::GetTYBaseProcs();
  ASSERT_TRUE(procs && base);
  EXPECT_GT(procs->Get<tp::FontCount>(ZIB_T_MT::TYFontSetSlot::kFontCount)(fonts), 0);
  EXPECT_TRUE(procs->Get<tp::HasFamily>(ZIB_T_MT::TYFontSetSlot::kHasFamily)(fonts, "DejaVu Sans"));
  EXPECT_FALSE(procs->Get<tp::HasFamily>(ZIB_T_MT::TYFontSetSlot::kHasFamily)(fonts, "No Such Family 77"));
  EXPECT_EQ(base->Get<tp::Check>(ZIB_T_MT::TYBaseSlot::kCheck)(fonts), 1);
  // Its address can be read but holds no font set, so the check has to look at the object and not
  // merely for null.
  int notASet = 0;
  EXPECT_EQ(base->Get<tp::Check>(ZIB_T_MT::TYBaseSlot::kCheck)(reinterpret_cast<plat::zib::TYFontSet>(&notASet)),
            0);
  EXPECT_EQ(base->Get<tp::Check>(ZIB_T_MT::TYBaseSlot::kCheck)(nullptr), 0);
  // A kind of font set that does not exist is reported by an exception, not by a null result.
  EXPECT_THROW(ZIB_T_MT::NewTYFontSet(7), ZIB_T_MT::CZIBError);
  ZIB_T_MT::ReleaseTYFontSet(fonts);

  // Text with a set that is not one is refused.
  CQRMObjectBase space = ZIB_T_MT::NewQRMColorSpace(1, 2);
  const int32_t bounds[4] = {0, 0, 4, 4};
  CQRMObjectBase image = ZIB_T_MT::NewQRMImage(space.Get(), bounds, 24, nullptr);
  CQRMObjectBase raster = ZIB_T_MT::NewQRMRasterPort(image.Get());
  EXPECT_EQ(PortProc<qp::DrawText>(QRMPortSlot::kDrawText)(
                raster.Get(), reinterpret_cast<plat::zib::TYFontSet>(&notASet), "DejaVu Sans", 10, 0, 0, "x"),
            plat::zib::kQRMBadParameter);
  EXPECT_EQ(PortProc<qp::DrawText>(QRMPortSlot::kDrawText)(raster.Get(), nullptr, "DejaVu Sans", 10, 0, 0,
                                                             "\xC3\x28"),
            plat::zib::kQRMBadParameter)
      << "text that is not UTF-8";

  // The support paths the format layer builds are kept; none is an error.
  EXPECT_EQ(plat::zib::TYInit(nullptr, 130, 0, nullptr), plat::zib::kTYBadParameter);
  // Passing no paths at all was refused above, while a structure with only one of them filled in
  // is accepted.
  plat::zib::TYSupportPaths paths;
  paths.osFontsList = "/tmp/fonts/TovikFnt_OSFonts.lst";
  EXPECT_EQ(plat::zib::TYInit(nullptr, 130, 0, &paths), 0);
  EXPECT_EQ(plat::zib::TYSupportPath(0), "/tmp/fonts/TovikFnt_OSFonts.lst");
  // Forgets the paths again, so the library is not left with the one set here; asking for it then
  // gives an empty string.
  plat::zib::TYCleanup();
  EXPECT_EQ(plat::zib::TYSupportPath(0), "");
}

} // namespace
