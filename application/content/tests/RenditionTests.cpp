// What the content pane asks for and keeps of its cells' pictures: the
// parked-picture cache and its slots, the image budget and the range of
// cells that keep pictures, the requests of a draw with the single
// selected cell's last, the background passes from drafts to done, and a
// draft picture's frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "application/content/BrowserCell.h"
#include "framework/menus/CMenuItem.h"
#include "platform/theme/PlatIcons.h"
#include <boost/make_shared.hpp>
#include "application/content/BrowserPane.h"
#include "application/content/BrowserPaneHost.h"
#include "application/content/BrowserPanePrerequisites.h"
#include "application/content/CellImageCache.h"
#include "application/content/CellLayerSizes.h"
#include "application/content/Draw2DContext.h"
#include "application/shell/KelvraNodeMessage.h"
#include "application/shell/PPreferences.h"
#include "core/nodes/Infoset.h"
#include "core/nodes/MessageData.h"
#include "core/services/ExtractionManager.h"
#include "core/services/ImageStore.h"
#include "core/services/JobManagers.h"
#include "core/services/KelvraController.h"
#include "core/cache/CacheElement.h"
#include "core/cache/CachedImageFiles.h"
#include "core/cache/InfosetKinds.h"
#include "core/cache/tests/NodeTestSupport.h"
#include "formats/jpeg/DexJPEG.h"
#include "formats/pixels/Pixels.h"
#include "formats/pixels/PixelsCache.h"
#include "framework/drawing/CImagePort.h"
#include "framework/runtime/CManualClock.h"
#include "framework/runtime/UnhurriedPosts.h"
#include "framework/views/CContext.h"
#include "platform/loop/PlatLoop.h"

using namespace KelvraUI;
using Tarvo::CPointL;
using Tarvo::CRectL;
using Tarvo::CString;

namespace {

std::unique_ptr<Draw2DLayer> SmallLayer() {
  Draw2DContext context(Draw2DContext::kBitmapARGB, 1, 1);
  const uint32_t pixel = 0xFF808080u;
  return std::make_unique<Draw2DLayer>(1, 1.0f, 1, 1, 4, reinterpret_cast<const uint8_t*>(&pixel),
                                       context);
}

TEST(CellImageCache, SlotsFollowTheThumbnailSize) {
  struct Case {
    int32_t size, slots;
  } cases[] = {{100, 500}, {640, 12}, {33, 4591}, {200, 125}};
  CellImageCache cache;
  for (const Case& c : cases) {
    cache.SetThumbnailSize(c.size);
    EXPECT_EQ(cache.GetSlotCount(), c.slots) << c.size;
  }
  cache.SetThumbnailSize(0);
  EXPECT_EQ(cache.GetSlotCount(), 0);
  cache.Put(CString("file:///a.jpg"), CString("1"), SmallLayer(), 1, 1, false, false, true);
  CellImageCache::Entry entry;
  EXPECT_FALSE(cache.Take(CString("file:///a.jpg"), entry)) << "no slots: nothing stored";
}

TEST(CellImageCache, FullCachesReplaceInRotationAndPreferTheSlotATakeFreed) {
  CellImageCache cache;
  cache.SetThumbnailSize(1250); // 15,000,000 / 4,687,500: three slots
  ASSERT_EQ(cache.GetSlotCount(), 3);
  for (const char* key : {"a", "b", "c", "d"})
    cache.Put(CString(key), CString((std::string("cookie-") + key).c_str()), SmallLayer(), 7, 5, false, true, true);
  EXPECT_EQ(cache.GetEntryCount(), 3);
  CellImageCache::Entry entry;
  EXPECT_FALSE(cache.Take(CString("a"), entry)) << "the oldest slot was replaced";
  ASSERT_TRUE(cache.Take(CString("b"), entry));
  EXPECT_EQ(entry.cookie, CString("cookie-b"));
  EXPECT_EQ(entry.width, 7);
  EXPECT_TRUE(entry.draft);
  EXPECT_NE(entry.layer, nullptr) << "the layer passes to the taker";
  EXPECT_FALSE(cache.Take(CString("b"), entry)) << "taken once";
  cache.Put(CString("e"), CString(), SmallLayer(), 1, 1, false, false, false);
  EXPECT_TRUE(cache.Take(CString("c"), entry)) << "the freed slot took e, c stays";
  EXPECT_TRUE(cache.Take(CString("d"), entry));
  EXPECT_TRUE(cache.Take(CString("e"), entry));
  // The same key again replaces its entry.
  cache.Put(CString("f"), CString("1"), SmallLayer(), 1, 1, false, false, false);
  cache.Put(CString("f"), CString("2"), SmallLayer(), 1, 1, false, false, false);
  EXPECT_EQ(cache.GetEntryCount(), 1);
  ASSERT_TRUE(cache.Take(CString("f"), entry));
  EXPECT_EQ(entry.cookie, CString("2"));
}

// Kept layers go oldest first past the budget, are handed out once and
// only for the pixels they were made of, and go with their cell.
TEST(CellLayerSizes, KeepsLayersWithinItsBudgetForTheirPixelsOnly) {
  CellLayerSizes sizes(3 * 10 * 10 * 4);
  const auto pixels = Velmira::Pixels::Make(4, 4, false, Velmira::kRGB, Velmira::Pixels::kChunky,
                                            false, 3, true);
  const auto other = Velmira::Pixels::Make(4, 4, false, Velmira::kRGB, Velmira::Pixels::kChunky,
                                           false, 3, true);
  int a = 0, b = 0;
  const auto key = [](int32_t w) { return CellLayerSizes::Key{w, 10, 1, false, true, false}; };
  sizes.Keep(&a, key(11), SmallLayer());
  EXPECT_EQ(sizes.GetEntryCount(), 0) << "not known what the layer is made of";
  sizes.Made(&a, pixels);
  sizes.Made(&b, pixels);
  for (int32_t w = 10; w >= 7; --w)
    sizes.Keep(&a, key(w), SmallLayer());
  sizes.Keep(&b, key(10), SmallLayer());
  EXPECT_EQ(sizes.GetEntryCount(), 3) << "the two oldest went for the budget";
  EXPECT_EQ(sizes.Take(&a, pixels, key(9)), nullptr);
  CellLayerSizes::Key draft = key(8);
  draft.draft = true;
  EXPECT_EQ(sizes.Take(&a, pixels, draft), nullptr) << "another quality is another picture";
  EXPECT_NE(sizes.Take(&a, pixels, key(8)), nullptr);
  EXPECT_EQ(sizes.Take(&a, pixels, key(8)), nullptr) << "handed out once";
  EXPECT_EQ(sizes.Take(&a, other, key(7)), nullptr) << "made of other pixels";
  EXPECT_EQ(sizes.Take(&a, pixels, key(7)), nullptr) << "dropped with its old pixels";
  sizes.Made(&b, other);
  EXPECT_EQ(sizes.GetEntryCount(), 0) << "a new picture drops the old one's sizes";
  EXPECT_EQ(sizes.GetBytes(), 0);
}

TEST(ImageBudget, CellsKeepPicturesWithinTheMemoryOfTheirPanes) {
  struct Case {
    int32_t w, h, panes, cells;
  } cases[] = {{200, 150, 1, 888}, {200, 150, 4, 888}, {200, 150, 6, 592},
               {10, 10, 1, 1500},  {0, 150, 1, 1500},   {640, 640, 1, 48}};
  for (const Case& c : cases)
    EXPECT_EQ(ComputeImageCacheCapacity(c.w, c.h, c.panes), c.cells)
        << c.w << "x" << c.h << " in " << c.panes;
}

TEST(ImageBudget, TheKeptRangeWidensAroundTheVisibleCells) {
  struct Case {
    int64_t n, count, first, end, keptFirst, keptEnd;
  } cases[] = {
      {30, 1000, 100, 110, 90, 120}, // 10 before, 10 after
      {30, 1000, 0, 10, 0, 30},      // at the start all goes after
      {30, 1000, 995, 1000, 970, 1000},
      {5, 1000, 100, 110, 100, 110}, // a budget below the view keeps the view
      {30, 20, 5, 10, 0, 20},
  };
  for (const Case& c : cases) {
    int64_t first = c.first, end = c.end;
    ExtendCellRange(c.n, c.count, first, end);
    EXPECT_EQ(first, c.keptFirst) << c.first << ".." << c.end;
    EXPECT_EQ(end, c.keptEnd) << c.first << ".." << c.end;
  }
}

// Drawn cells -----------------------------------------------------------------------------------

struct DrawnNodes : KelvraCore::test::NodeTest {
  BrowserNodeRef Node(const std::string& name) {
    return KelvraCore::KelvraNode::GetNode(CString(File(name).c_str()));
  }
  // A cell that is examined, whose thumbnail is known to exist and not yet
  // made.
  DrawnCellFacts Waiting(const BrowserNodeRef& node, bool selected) {
    DrawnCellFacts f;
    f.node = node;
    f.selected = selected;
    f.renditionState = BrowserCell::kWaitingForDraft;
    f.canGetThumbnail = f.canGetPreview = f.canGetQuickPreview = 1;
    f.hasHighQualityThumbnail = f.hasHighQualityPreview = 0;
    return f;
  }
};

TEST_F(DrawnNodes, TheSingleSelectedCellsRequestsComeLast) {
  const BrowserNodeRef a = Node("a.jpg"), b = Node("b.jpg"), c = Node("c.jpg");
  std::vector<uint8_t> states;
  const std::vector<PlannedRequest> requests = PlanDrawnCellRequests(
      {Waiting(a, false), Waiting(b, true), Waiting(c, false)}, true, 200, states);
  // Cells are examined last to first; drafts are asked with quick metadata.
  const std::vector<PlannedRequest> expected = {
      {c, KelvraCore::kQuickMetadataInfoset, KelvraCore::kLevelLowEvenIfLowQuality}, {c, KelvraCore::kThumbnailInfoset, KelvraCore::kLevelLowEvenIfLowQuality},
      {a, KelvraCore::kQuickMetadataInfoset, KelvraCore::kLevelLowEvenIfLowQuality}, {a, KelvraCore::kThumbnailInfoset, KelvraCore::kLevelLowEvenIfLowQuality},
      {b, KelvraCore::kQuickMetadataInfoset, KelvraCore::kLevelLowEvenIfLowQuality}, {b, KelvraCore::kThumbnailInfoset, KelvraCore::kLevelLowEvenIfLowQuality}};
  EXPECT_EQ(requests, expected);
  EXPECT_EQ(states, (std::vector<uint8_t>{2, 2, 2}));

  // Two selected cells: nothing is held back.
  const std::vector<PlannedRequest> two =
      PlanDrawnCellRequests({Waiting(a, true), Waiting(b, true)}, true, 200, states);
  ASSERT_EQ(two.size(), 4u);
  EXPECT_EQ(two.front().node, b);
  EXPECT_EQ(two.back().node, a);
}

TEST_F(DrawnNodes, WhileADraftIsWantedOnlyTheSelectedCellGetsHighQuality) {
  const BrowserNodeRef a = Node("a.jpg"), b = Node("b.jpg"), c = Node("c.jpg");
  // A good draft thumbnail in memory wants a high-quality one in proof.
  auto drafted = [&](const BrowserNodeRef& node, bool selected) {
    DrawnCellFacts f = Waiting(node, selected);
    f.thumbnail.status = KelvraCore::kStatusGood;
    f.thumbnail.pixelsLoaded = true;
    f.thumbnail.width = f.thumbnail.height = 256;
    return f;
  };
  std::vector<uint8_t> states;
  std::vector<PlannedRequest> requests = PlanDrawnCellRequests(
      {drafted(a, false), drafted(b, true), Waiting(c, false)}, true, 200, states);
  const std::vector<PlannedRequest> expected = {
      {c, KelvraCore::kQuickMetadataInfoset, KelvraCore::kLevelLowEvenIfLowQuality}, {c, KelvraCore::kThumbnailInfoset, KelvraCore::kLevelLowEvenIfLowQuality},
      {b, KelvraCore::kQuickMetadataInfoset, KelvraCore::kLevelUnlimited}, {b, KelvraCore::kThumbnailInfoset, KelvraCore::kLevelUnlimited}};
  EXPECT_EQ(requests, expected);
  EXPECT_EQ(states, (std::vector<uint8_t>{3, 3, 2}));

  // With no draft wanted, both get their high-quality thumbnail; in draft
  // quality a thumbnail large enough is enough.
  requests = PlanDrawnCellRequests({drafted(a, false), drafted(b, false)}, true, 200, states);
  EXPECT_EQ(requests, (std::vector<PlannedRequest>{{b, KelvraCore::kThumbnailInfoset, KelvraCore::kLevelUnlimited},
                                                   {a, KelvraCore::kThumbnailInfoset, KelvraCore::kLevelUnlimited}}));
  requests = PlanDrawnCellRequests({drafted(a, false)}, false, 200, states);
  EXPECT_TRUE(requests.empty());
}

TEST_F(DrawnNodes, UnknownCapabilitiesAskOnlyForTheItemAndUnexaminedCellsForItsContent) {
  const BrowserNodeRef a = Node("a.jpg");
  DrawnCellFacts f;
  f.node = a;
  std::vector<uint8_t> states;
  const std::vector<PlannedRequest> requests = PlanDrawnCellRequests({f}, true, 200, states);
  EXPECT_EQ(requests, (std::vector<PlannedRequest>{{a, KelvraCore::kItemInfoset, KelvraCore::kLevelUnlimited},
                                                   {a, KelvraCore::kItemContentInfoset, KelvraCore::kLevelUnlimited}}));
  EXPECT_EQ(states[0], BrowserCell::kNotExamined);
  // Neither thumbnail nor preview can be had: the icon is drawn.
  f.canGetThumbnail = f.canGetPreview = f.canGetQuickPreview = 0;
  PlanDrawnCellRequests({f}, true, 200, states);
  EXPECT_EQ(states[0], BrowserCell::kNoImage);
  // So too when its thumbnail reads as computed and good without pixels, as
  // a folder's or a text file's does once examined.
  f.thumbnail.status = KelvraCore::kStatusGood;
  PlanDrawnCellRequests({f}, true, 200, states);
  EXPECT_EQ(states[0], BrowserCell::kNoImage);
  // A good preview of a kind the node can have is only not loaded yet.
  f.preview.status = KelvraCore::kStatusGood;
  f.canGetPreview = 1;
  f.canGetQuickPreview = 0;
  PlanDrawnCellRequests({f}, false, 200, states);
  EXPECT_NE(states[0], BrowserCell::kNoImage);
}

// The passes -----------------------------------------------------------------------------------

struct PassListener : Tarvo::CMessenger {};

class Passes : public KelvraCore::test::NodeTest {
protected:
  static void SetUpTestSuite() { plat::InitEventLoop(0, nullptr, true); }
  void SetUp() override {
    NodeTest::SetUp();
    context.Activate();
    pane = std::make_unique<BrowserPane>(context, CRectL(0, 0, 400, 300), &host);
    pane->SetCellSize(CPointL(49, 39), true, true);
  }
  void TearDown() override {
    pane.reset();
    NodeTest::TearDown();
  }
  // The passes one timer tick after another.
  std::vector<int32_t> Ticks(int n) {
    std::vector<int32_t> seen;
    for (int i = 0; i < n; ++i) {
      clock.Advance(Tarvo::CSystemTime(BrowserPanePrerequisites::kPeriod));
      seen.push_back(pane->GetPrerequisites()->GetPass());
    }
    return seen;
  }

  PPreferences* prefs = new PPreferences("com.tovik.Kelvra.RenditionTests");
  Tarvo::CManualClock clock;
  // A window that shows a folder once told so: the pane draws its cells.
  struct Host : NoWindowPaneHost {
    bool HasCurrentNode() override { return hasCurrent; }
    bool hasCurrent = false;
  } host;
  PassListener listener;
  Tarvo::CImage image{Tarvo::kRGBImage, 32, 400, 300};
  Tarvo::CContext context{&listener, image, CRectL(0, 0, 400, 300), Tarvo::kView_NoOptions,
                          Tarvo::CObjID()};
  std::unique_ptr<BrowserPane> pane;
};

TEST_F(Passes, AnEmptyFolderRunsEveryPassAndHandsOverToImageCaching) {
  prefs->SetThumbnailQuality(CString("proof"), false);
  prefs->SetGenerateFullSize(false, false);
  pane->FinishLoading();
  BrowserPanePrerequisites& p = *pane->GetPrerequisites();
  EXPECT_EQ(p.GetPass(), BrowserPanePrerequisites::kDraftPass);
  EXPECT_TRUE(p.IsTicking());
  EXPECT_EQ(Ticks(4), (std::vector<int32_t>{2, 3, 4, 5}));
  EXPECT_FALSE(p.IsTicking());
  EXPECT_TRUE(p.GetImageCaching().IsTicking()) << "image caching takes over";
  // With no cell on screen it has nothing to ask for, and waits for the
  // pane to change instead of ticking on.
  clock.Advance(Tarvo::CSystemTime(0.02));
  EXPECT_FALSE(p.GetImageCaching().IsTicking());
  pane->AdjustView(CRectL(0, 0, 0, 0));
  EXPECT_TRUE(p.GetImageCaching().IsTicking()) << "an adjusted pane resumes it";
}

TEST_F(Passes, DraftQualitySkipsHighQualityThumbnailsAndPreviews) {
  prefs->SetThumbnailQuality(CString("draft"), false);
  for (bool fullSize : {false, true}) {
    prefs->SetGenerateFullSize(fullSize, false);
    pane->StartRenditionPrerequisites();
    const std::vector<int32_t> expected =
        fullSize ? std::vector<int32_t>{2, 4, 5} : std::vector<int32_t>{2, 5, 5};
    EXPECT_EQ(Ticks(3), expected) << "full size " << fullSize;
  }
}

TEST_F(Passes, ClearingTheContentStopsThePassesAndLoadingKeepsThemWaiting) {
  pane->ClearContent();
  EXPECT_FALSE(pane->GetPrerequisites()->IsTicking());
  EXPECT_EQ(pane->GetPrerequisites()->GetPass(), BrowserPanePrerequisites::kDraftPass);
}

// Pictures ------------------------------------------------------------------------------------

class Pictures : public Passes {
protected:
  // A node whose thumbnail of w by h white pixels is made; draft unless
  // it is marked high quality.
  BrowserNodeRef WithThumbnail(const std::string& name, uint32_t w, uint32_t h, bool quality) {
    BrowserNodeRef node = KelvraCore::KelvraNode::GetNode(CString(File(name).c_str()));
    auto element = node->GetCacheElement();
    auto thumbnail = element ? element->GetThumbnailInfoset() : nullptr;
    if (!thumbnail)
      return {};
    auto pixels = Velmira::Pixels::Make(w, h, false, Velmira::kRGB, Velmira::Pixels::kChunky,
                                        false, 3, true);
    std::fill(pixels->Base(), pixels->Base() + pixels->rowBytes * h, 0xFF);
    thumbnail->SetPixels(pixels);
    if (quality)
      thumbnail->AddFlags(0x20000);
    thumbnail->SetStatus(KelvraCore::kStatusGood);
    return node;
  }
  static uint32_t Red(Draw2DContext& c, int x, int y) {
    const uint8_t* row = c.GetBitmapData() + static_cast<size_t>(y) * c.GetBytesPerRow();
    return (reinterpret_cast<const uint32_t*>(row)[x] >> 16) & 0xFF;
  }
  static void SkipTest(const char* why) { GTEST_SKIP() << why; }
  // A cell whose good thumbnail's pixels are a 48 x 32 JPEG only on disk
  // (the pattern's blue channel made by `blue`), the shared cache empty;
  // no cell, the test skipped, where the build cannot make one.
  struct OnDiskCell {
    BrowserCell* cell = nullptr;
    boost::shared_ptr<Velmira::Pixels> pixels;
  };
  OnDiskCell CellWithPixelsOnDisk(const std::string& name, int (*blue)(int x, int y)) {
    const std::string ppm = File(name + ".ppm");
    {
      std::ofstream out(ppm, std::ios::binary);
      out << "P6\n48 32\n255\n";
      for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 48; ++x)
          out << static_cast<char>(x * 5) << static_cast<char>(y * 7) << static_cast<char>(blue(x, y));
    }
    const std::string jpeg = File(name + ".jpg");
    if (std::system(("cjpeg -quality 95 '" + ppm + "' > '" + jpeg + "'").c_str()) != 0) {
      SkipTest("no cjpeg");
      return {};
    }
    BrowserNodeRef node = KelvraCore::KelvraNode::GetNode(CString(File(name + "-cell.jpg").c_str()));
    auto thumbnail = node->GetCacheElement() ? node->GetCacheElement()->GetThumbnailInfoset() : nullptr;
    if (!thumbnail) {
      SkipTest("nodes of this build have no cache element");
      return {};
    }
    OnDiskCell made;
    made.pixels = Velmira::Pixels::FromJPEGFile(CString(jpeg.c_str()), 0);
    if (!made.pixels) {
      SkipTest("no JPEG decoder in this build");
      return {};
    }
    if (made.pixels->Base() != nullptr) {
      ADD_FAILURE() << "the pixels are only on disk";
      return {};
    }
    Velmira::gThumbnailCache.Clear();
    thumbnail->SetPixels(made.pixels);
    thumbnail->AddFlags(0x20000);
    thumbnail->SetStatus(KelvraCore::kStatusGood);
    made.cell = pane->AddCell(node, true);
    return made;
  }
};

TEST_F(Pictures, DraftsGetAFrameThatThickensWithTheirSize) {
  // The frame is stroked through the pixel centres of the edge, so a width
  // of 2 covers one and a half columns inside, 3 two, 4 two and a half.
  struct Case {
    uint32_t w, h;
    bool quality;
    int32_t dark, white; // columns inside the edge: dark ones, first white one
  } cases[] = {{100, 80, false, 1, 2}, {200, 150, false, 2, 2}, {300, 200, false, 2, 3},
               {100, 80, true, 0, 0}};
  for (const Case& c : cases) {
    BrowserNodeRef node = WithThumbnail("p" + std::to_string(c.w) + (c.quality ? "q" : "") + ".jpg",
                                        c.w, c.h, c.quality);
    if (!node)
      GTEST_SKIP() << "nodes of this build have no cache element";
    BrowserCell* cell = pane->AddCell(node, true);
    Draw2DContext context(Draw2DContext::kBitmapARGB, 400, 300);
    const CRectL r(20, 20, 20 + static_cast<int32_t>(c.w), 20 + static_cast<int32_t>(c.h));
    EXPECT_TRUE(cell->DrawImage(context, r, false)) << c.w;
    EXPECT_EQ(cell->IsImageDraft(), !c.quality);
    const int my = r.top + r.Height() / 2;
    for (int32_t i = 0; i < c.dark; ++i)
      EXPECT_LE(Red(context, r.left + i, my), 40u) << c.w << " column " << i;
    EXPECT_GE(Red(context, r.left + c.white, my), 250u) << c.w << " column " << c.white;
    EXPECT_NE(cell->GetCachedImage(), nullptr) << "the layer is kept";
    EXPECT_TRUE(cell->IsDrawn());
  }
}

// While the pane scrolls, a thumbnail stands in for a preview that is not
// in memory; the layer made of it is drawn again, not made again each time.
TEST_F(Pictures, WhileScrollingTheThumbnailsLayerStandsInForAPreviewNotInMemory) {
  BrowserNodeRef node = WithThumbnail("standin.jpg", 100, 80, true);
  if (!node)
    GTEST_SKIP() << "nodes of this build have no cache element";
  auto preview = Velmira::Pixels::Make(400, 300, false, Velmira::kRGB, Velmira::Pixels::kChunky,
                                       false, 3, false);
  preview->path = CString("/nowhere/preview.jpg");
  auto infoset = node->GetCacheElement()->GetPreviewInfoset();
  ASSERT_TRUE(infoset);
  infoset->SetPixels(preview);
  infoset->SetStatus(KelvraCore::kStatusGood);
  pane->Layout().ApplyLayout(200, 1, false, 1, 2, false, true);
  BrowserCell* cell = pane->AddCell(node, true);
  boost::shared_ptr<Velmira::Pixels> chosen;
  bool draft = false, fromThumbnail = true;
  ASSERT_TRUE(cell->GetImagePixels(false, chosen, draft, fromThumbnail));
  ASSERT_FALSE(fromThumbnail) << "the thumbnail is smaller than the cells' size";
  pane->ScrollView(0, 10, false, false);
  ASSERT_TRUE(pane->IsScrolling());
  Draw2DContext context(Draw2DContext::kBitmapARGB, 400, 300);
  ASSERT_TRUE(cell->DrawImage(context, CRectL(0, 0, 100, 80), false));
  const Draw2DLayer* layer = cell->GetCachedImage();
  ASSERT_NE(layer, nullptr) << "made of the thumbnail";
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(cell->DrawImage(context, CRectL(0, 0, 100, 80), false));
    EXPECT_EQ(cell->GetCachedImage(), layer) << "draw " << i;
  }
}

// A thumbnail that only the cache's file holds is there all the same: in
// draft quality a drawn cell whose draft is large enough asks for nothing,
// and in proof it asks for the high-quality thumbnail it lacks, not again
// for one it has; a rendition written to disk is never made again (with a
// preview at its side) for being drawn.
TEST_F(Pictures, AThumbnailOnlyOnDiskIsNotMadeAgainForADrawnCell) {
  struct Case {
    const char* quality;
    bool highQuality;
    uint8_t state; // the cell's rendition state after the draw's requests
  } cases[] = {{"draft", false, BrowserCell::kNotExamined},
               {"proof", true, BrowserCell::kNotExamined},
               {"proof", false, BrowserCell::kWaitingForQuality}};
  int n = 0;
  for (const Case& c : cases) {
    prefs->SetThumbnailQuality(CString(c.quality), false);
    const BrowserNodeRef node =
        KelvraCore::KelvraNode::GetNode(CString(File("disk" + std::to_string(n++) + ".jpg").c_str()));
    auto element = node ? node->GetCacheElement() : nullptr;
    if (!element)
      GTEST_SKIP() << "nodes of this build have no cache element";
    node->GetInfoset(KelvraCore::kItemContentInfoset);
    element->AddContentCapabilities(KelvraCore::kContentCanGetThumbnail | KelvraCore::kContentCanGetPreview);
    element->SetItemContentStatus(KelvraCore::InfosetStatus(CString("c"), KelvraCore::kStatusGood, 0));
    element->SetHasHighQualityThumbnail(c.highQuality);
    auto onDisk = Velmira::Pixels::Make(160, 120, false, Velmira::kRGB, Velmira::Pixels::kChunky, false, 3,
                                        false);
    onDisk->path = CString("/cache/256/disk.jpg.jpg");
    auto thumbnail = element->GetThumbnailInfoset();
    ASSERT_TRUE(thumbnail);
    thumbnail->SetPixels(onDisk);
    thumbnail->SetStatus(KelvraCore::kStatusGood);
    BrowserCell* cell = pane->AddCell(node, true);
    pane->GetPrerequisites()->RequestForDrawnCells({cell});
    EXPECT_EQ(cell->GetRenditionState(), c.state) << c.quality << (c.highQuality ? ", high quality" : "");
  }
}

// A cell whose thumbnail came is drawn alone; while another cell on screen
// still waits for its draft, the drawn cell's high-quality request (here its
// preview, its thumbnail being too small) is not made yet, so that no file
// is read a second time before the whole screen has pictures. The draw of
// the last draft makes both.
TEST_F(Pictures, HighQualityWaitsUntilEveryCellOnScreenHasItsDraft) {
  prefs->SetThumbnailQuality(CString("proof"), false);
  auto node = [&](const std::string& name) {
    const BrowserNodeRef n = KelvraCore::KelvraNode::GetNode(CString(File(name).c_str()));
    auto element = n ? n->GetCacheElement() : nullptr;
    if (element) {
      n->GetInfoset(KelvraCore::kItemContentInfoset);
      element->AddContentCapabilities(KelvraCore::kContentCanGetThumbnail | KelvraCore::kContentCanGetPreview);
      element->SetItemContentStatus(KelvraCore::InfosetStatus(CString("c"), KelvraCore::kStatusGood, 0));
      element->SetHasHighQualityThumbnail(false);
    }
    return element ? n : BrowserNodeRef();
  };
  const BrowserNodeRef first = node("first.jpg"), second = node("second.jpg"), edge = node("edge.jpg");
  if (!first || !second || !edge)
    GTEST_SKIP() << "nodes of this build have no cache element";
  auto thumbnailCame = [](const BrowserNodeRef& n) {
    auto element = n->GetCacheElement();
    element->GetThumbnailInfoset()->ClearRequest();
    element->SetHasHighQualityThumbnail(true);
    element->SetThumbnailStatus(KelvraCore::InfosetStatus(CString("t"), KelvraCore::kStatusGood, 0));
  };
  auto askedLevel = [](const BrowserNodeRef& n, int32_t kind) {
    auto infoset = n->GetCacheElement()->GetInfoset(kind, CString(), CString());
    return infoset && infoset->IsRequestPending() ? infoset->GetRequestedLevel() : 0;
  };
  BrowserCell* a = pane->AddCell(first, true);
  BrowserCell* b = pane->AddCell(second, true);
  // The first draw of the screen asks both drafts.
  pane->GetPrerequisites()->RequestForDrawnCells({a, b});
  ASSERT_EQ(askedLevel(first, KelvraCore::kThumbnailInfoset), KelvraCore::kLevelLowEvenIfLowQuality);
  ASSERT_EQ(askedLevel(second, KelvraCore::kThumbnailInfoset), KelvraCore::kLevelLowEvenIfLowQuality);
  // A cell on screen that no draw covered whole, whose draft only the
  // background pass has asked for, holds nothing back.
  pane->AddCell(edge, true);
  edge->GetCacheElement()->GetThumbnailInfoset()->SetRequest(KelvraCore::kLevelLowEvenIfLowQuality,
                                                             KelvraCore::kPriorityLow);

  thumbnailCame(first);
  pane->GetPrerequisites()->RequestForDrawnCells({a});
  EXPECT_EQ(askedLevel(first, KelvraCore::kPreviewInfoset), 0) << "asked while the second cell waits for its draft";
  EXPECT_EQ(a->GetRenditionState(), BrowserCell::kWaitingForQuality);

  thumbnailCame(second);
  pane->GetPrerequisites()->RequestForDrawnCells({b});
  EXPECT_EQ(askedLevel(second, KelvraCore::kPreviewInfoset), KelvraCore::kLevelUnlimited);
  EXPECT_EQ(askedLevel(first, KelvraCore::kPreviewInfoset), KelvraCore::kLevelUnlimited)
      << "the held request was not made";
}

// A new thumbnail on screen gets its cell's layer at once, made from the
// pixels in memory before the cache writes them out; a cell off screen
// makes none until it is drawn.
TEST_F(Pictures, ANewThumbnailOnScreenHasItsLayerMadeAtOnce) {
  const BrowserNodeRef shown = WithThumbnail("shown.jpg", 160, 120, true);
  if (!shown)
    GTEST_SKIP() << "nodes of this build have no cache element";
  BrowserCell* cell = pane->AddCell(shown, true);
  std::vector<BrowserCell*> fillers;
  for (int i = 0; i < 100; ++i)
    fillers.push_back(pane->AddCell(WithThumbnail("filler" + std::to_string(i) + ".jpg", 160, 120, true), true));
  BrowserCell* offscreen = fillers.back();
  ASSERT_GE(pane->FindVisibleCellIndex(cell), 0);
  ASSERT_LT(pane->FindVisibleCellIndex(offscreen), 0);
  for (BrowserCell* c : {cell, offscreen}) {
    auto notice = KelvraCore::CacheMessageData::Create(KelvraCore::kChangeUpdated, KelvraCore::kThumbnailInfoset,
                                                       boost::shared_ptr<void>());
    notice->SetSourceNode(c->GetNode());
    EXPECT_TRUE(c->HandleOther(KelvraNodeMessage(KelvraNodeMessage::kInfosetNotice, 0, notice)));
  }
  EXPECT_NE(cell->GetCachedImage(), nullptr);
  EXPECT_TRUE(cell->IsImageFromThumbnail());
  EXPECT_EQ(offscreen->GetCachedImage(), nullptr);
}

TEST_F(Pictures, ACellWithoutAPictureDrawsItsNodesMaskedIconCentredAsLargeAsItFits) {
  const BrowserNodeRef node = KelvraCore::KelvraNode::GetNode(CString(File("icon.xyz").c_str()));
  auto element = node->GetCacheElement();
  if (!element)
    GTEST_SKIP() << "nodes of this build have no cache element";
  const std::vector<uint32_t> red(16 * 16, 0xFFFF0000u);
  plat::IconRef ref = plat::NewIconRefFromPixels(16, 16, red.data());
  element->SetIcon(boost::make_shared<Tarvo::CMaskIcon>(ref));
  plat::ReleaseIconRef(ref);
  element->SetIconStatus(KelvraCore::InfosetStatus(CString("s"), KelvraCore::kStatusGood, 0));
  BrowserCell* cell = pane->AddCell(node, true);
  cell->SetRenditionState(BrowserCell::kNoImage);
  Draw2DContext context(Draw2DContext::kBitmapARGB, 400, 300);
  std::vector<uint32_t> probe;
  if (!plat::IconRefPixels(ref = plat::NewIconRefFromPixels(16, 16, red.data()), 4, probe))
    GTEST_SKIP() << "no icons without a GUI application";
  plat::ReleaseIconRef(ref);
  EXPECT_FALSE(cell->DrawImage(context, CRectL(0, 0, 100, 80), true)) << "an icon is no picture";
  EXPECT_GE(Red(context, 50, 40), 250u) << "the middle";
  EXPECT_GE(Red(context, 11, 40), 250u) << "80 wide from 10";
  EXPECT_LE(Red(context, 5, 40), 10u) << "beside the square";
}

TEST_F(Pictures, ACellWithoutAPictureAsksForAnIconNeverWorkedOut) {
  const BrowserNodeRef node = KelvraCore::KelvraNode::GetNode(CString(File("plain.xyz").c_str()));
  auto element = node->GetCacheElement();
  if (!element)
    GTEST_SKIP() << "nodes of this build have no cache element";
  ASSERT_EQ(node->GetInfosetStatus(KelvraCore::kIconInfoset), KelvraCore::kStatusUnknown);
  BrowserCell* cell = pane->AddCell(node, true);
  cell->SetRenditionState(BrowserCell::kNoImage);
  Draw2DContext context(Draw2DContext::kBitmapARGB, 400, 300);
  EXPECT_FALSE(cell->DrawImage(context, CRectL(0, 0, 100, 80), false));
  const KelvraCore::InfosetRef icon =
      element->GetInfoset(KelvraCore::kIconInfoset, Tarvo::CString(), Tarvo::CString());
  ASSERT_TRUE(icon);
  EXPECT_TRUE(icon->IsRequestPending() || icon->GetStatus() != KelvraCore::kStatusUnknown);
}

// A cell laid out again and again at the same few sizes, as while the
// window is resized and its cells stretch to the row, makes its picture
// once for each size and draws the same pixels each time; a new thumbnail
// or a released picture is made anew.
TEST_F(Pictures, ACellLaidOutBackAtAnEarlierSizeDrawsThePictureItMadeAtIt) {
  BrowserNodeRef node = WithThumbnail("sizes.jpg", 160, 120, true);
  if (!node)
    GTEST_SKIP() << "nodes of this build have no cache element";
  BrowserCell* cell = pane->AddCell(node, true);
  const CRectL large(10, 10, 130, 100), small(10, 10, 110, 85);
  std::vector<std::vector<uint8_t>> drawn;
  const auto draw = [&](const CRectL& r) {
    Draw2DContext context(Draw2DContext::kBitmapARGB, 150, 120);
    EXPECT_TRUE(cell->DrawImage(context, r, false)) << r.Width();
    const uint8_t* bits = context.GetBitmapData();
    drawn.emplace_back(bits, bits + static_cast<size_t>(context.GetBytesPerRow()) * 120);
    return Red(context, r.left + r.Width() / 2, r.top + r.Height() / 2);
  };
  const int64_t before = BrowserCell::GetLayersMade();
  for (int round = 0; round < 3; ++round) {
    draw(large);
    draw(small);
  }
  EXPECT_EQ(BrowserCell::GetLayersMade() - before, 2) << "one layer for each size";
  for (size_t i = 2; i < drawn.size(); ++i)
    EXPECT_EQ(drawn[i], drawn[i % 2]) << "draw " << i;

  auto black = Velmira::Pixels::Make(160, 120, false, Velmira::kRGB, Velmira::Pixels::kChunky,
                                     false, 3, true);
  std::fill(black->Base(), black->Base() + black->rowBytes * 120, 0x00);
  node->GetCacheElement()->GetThumbnailInfoset()->SetPixels(black);
  EXPECT_LE(draw(large), 10u) << "the new thumbnail, not the kept picture";
  EXPECT_EQ(BrowserCell::GetLayersMade() - before, 3);
  cell->ReleaseImage();
  draw(small);
  EXPECT_EQ(BrowserCell::GetLayersMade() - before, 4) << "released with the cell's picture";
}

TEST_F(Pictures, ParkedPicturesComeBackToTheNewCellOfTheSameNode) {
  BrowserNodeRef node = WithThumbnail("parked.jpg", 120, 90, true);
  if (!node)
    GTEST_SKIP() << "nodes of this build have no cache element";
  BrowserCell* cell = pane->AddCell(node, true);
  Draw2DContext context(Draw2DContext::kBitmapARGB, 400, 300);
  ASSERT_TRUE(cell->DrawImage(context, CRectL(0, 0, 120, 90), false));
  CellImageCache& cache = pane->GetPrerequisites()->GetCellImageCache();
  cache.SetThumbnailSize(200);
  ASSERT_TRUE(cell->ParkImage(cache));
  EXPECT_EQ(cell->GetCachedImage(), nullptr);
  BrowserCell* again = pane->AddCell(node, true);
  EXPECT_NE(again->GetCachedImage(), nullptr) << "taken back at creation";
  EXPECT_EQ(again->GetImageWidth(), 120);
  EXPECT_EQ(cache.GetEntryCount(), 0);
  // A picture parked from an older thumbnail is dropped.
  ASSERT_TRUE(again->DrawImage(context, CRectL(0, 0, 120, 90), false));
  ASSERT_TRUE(again->ParkImage(cache));
  node->GetCacheElement()->GetThumbnailInfoset()->SetCookie(CString("newer"));
  BrowserCell* third = pane->AddCell(node, true);
  EXPECT_EQ(third->GetCachedImage(), nullptr);
}

// More visible cells than the memory cache of thumbnails holds: each load
// lets an earlier cell's pixels go again. Each cell is asked for once, and
// the image caching then rests instead of going round the cells for ever.
// A picture drawn straight from its file, its pixels not in memory, looks
// as the layer made once they are loaded: loading them changes nothing on
// screen, at a drawing a quarter to a half of the file's picture too. Only
// while the pane scrolls is the file decoded at half its size there, which
// differs a little: this pattern's hard steps of blue are the worst case, a
// few levels on average. The scrolling case comes last: nothing ends the
// pane's scroll here.
TEST_F(Pictures, APictureDrawnFromItsFileLooksAsItsLayerOnceItsPixelsAreLoaded) {
  const OnDiskCell made = CellWithPixelsOnDisk("ramp", [](int x, int y) { return (x * y) % 251; });
  if (made.cell == nullptr)
    return;
  BrowserCell* cell = made.cell;
  const auto& pixels = made.pixels;
  struct Case {
    CRectL r;
    bool scrolling;
    int worst;
    double mean;
  } cases[] = {{CRectL(10, 10, 130, 90), false, 0, 0.0},
               {CRectL(5, 7, 29, 23), false, 0, 0.0},
               {CRectL(5, 7, 29, 23), true, 32, 3.0}};
  for (const Case& c : cases) {
    const CRectL r = c.r;
    if (c.scrolling) {
      pane->ScrollView(0, 10, false, false);
      ASSERT_TRUE(pane->IsScrolling());
    }
    Draw2DContext fromFile(Draw2DContext::kBitmapARGB, 150, 100), fromLayer(Draw2DContext::kBitmapARGB, 150, 100);
    ASSERT_TRUE(cell->DrawImage(fromFile, r, false));
    EXPECT_EQ(cell->GetCachedImage(), nullptr) << "a drawing from the file is not kept";
    ASSERT_EQ(Velmira::gThumbnailCache.Add(pixels), 0);
    ASSERT_TRUE(cell->DrawImage(fromLayer, r, false));
    EXPECT_NE(cell->GetCachedImage(), nullptr);
    const size_t bytes = static_cast<size_t>(fromFile.GetBytesPerRow()) * 100;
    int worst = 0;
    double sum = 0;
    for (size_t i = 0; i < bytes; ++i) {
      const int d = std::abs(int(fromFile.GetBitmapData()[i]) - int(fromLayer.GetBitmapData()[i]));
      worst = std::max(worst, d);
      sum += d;
    }
    EXPECT_LE(worst, c.worst) << r.Width() << " x " << r.Height() << (c.scrolling ? ", scrolling" : "");
    EXPECT_LE(sum / (r.Width() * r.Height() * 3), c.mean) << r.Width() << " x " << r.Height()
                                                          << (c.scrolling ? ", scrolling" : "");
    cell->ReleaseImage();
    Velmira::gThumbnailCache.Clear();
  }
}

// A cell drawn from its file again at another size (the window resized,
// the cells laid out anew) takes the pixels into the shared cache once,
// and each further size is made from them, not from the file.
TEST_F(Pictures, APictureDrawnFromItsFileAtANewSizeIsDecodedIntoTheCache) {
  const OnDiskCell made = CellWithPixelsOnDisk("resized", [](int x, int y) { return (x + y) % 251; });
  if (made.cell == nullptr)
    return;
  BrowserCell* cell = made.cell;
  const auto& pixels = made.pixels;
  Draw2DContext context(Draw2DContext::kBitmapARGB, 150, 100);
  ASSERT_TRUE(cell->DrawImage(context, CRectL(10, 10, 130, 90), false));
  EXPECT_EQ(cell->GetCachedImage(), nullptr) << "a drawing from the file is not kept";
  EXPECT_EQ(Velmira::gThumbnailCache.Get(pixels), nullptr);
  // Drawn again at its size: still from the file.
  ASSERT_TRUE(cell->DrawImage(context, CRectL(10, 10, 130, 90), false));
  EXPECT_EQ(Velmira::gThumbnailCache.Get(pixels), nullptr);
  for (const CRectL r : {CRectL(10, 10, 122, 85), CRectL(10, 10, 114, 80), CRectL(10, 10, 106, 75)}) {
    ASSERT_TRUE(cell->DrawImage(context, r, false));
    EXPECT_NE(Velmira::gThumbnailCache.Get(pixels), nullptr) << r.Width() << " x " << r.Height();
    EXPECT_NE(cell->GetCachedImage(), nullptr) << r.Width() << " x " << r.Height();
    EXPECT_EQ(cell->GetImageWidth(), r.Width());
  }
  // A released cell forgets the size it was drawn at.
  cell->ReleaseImage();
  Velmira::gThumbnailCache.Clear();
  ASSERT_TRUE(cell->DrawImage(context, CRectL(10, 10, 98, 70), false));
  EXPECT_EQ(cell->GetCachedImage(), nullptr);
  EXPECT_EQ(Velmira::gThumbnailCache.Get(pixels), nullptr);
  Velmira::gThumbnailCache.Clear();
}

TEST_F(Pictures, ImageCachingAsksOnceForEachCellThoughTheMemoryCacheLetsPixelsGo) {
  prefs->SetThumbnailQuality(CString("proof"), false);
  prefs->SetGenerateFullSize(false, false);
  const std::string ppm = File("grey.ppm");
  {
    std::ofstream out(ppm, std::ios::binary);
    out << "P6\n40 30\n255\n" << std::string(40 * 30 * 3, '\x7f');
  }
  const std::string jpeg = File("grey.jpg");
  if (std::system(("cjpeg '" + ppm + "' > '" + jpeg + "'").c_str()) != 0)
    GTEST_SKIP() << "no cjpeg";
  struct CacheLimit {
    CacheLimit() { Velmira::gThumbnailCache.SetByteLimit(1); } // keeps the last three
    ~CacheLimit() {
      Velmira::gThumbnailCache.SetByteLimit(0);
      Velmira::gThumbnailCache.Clear();
    }
  } limit;
  constexpr int kCells = 8;
  for (int i = 0; i < kCells; ++i) {
    BrowserNodeRef node =
        KelvraCore::KelvraNode::GetNode(CString(File("cell-" + std::to_string(i) + ".jpg").c_str()));
    auto thumbnail = node->GetCacheElement() ? node->GetCacheElement()->GetThumbnailInfoset() : nullptr;
    if (!thumbnail)
      GTEST_SKIP() << "nodes of this build have no cache element";
    auto pixels = Velmira::Pixels::FromJPEGFile(CString(jpeg.c_str()), 0);
    if (!pixels)
      GTEST_SKIP() << "no JPEG decoder in this build";
    thumbnail->SetPixels(pixels);
    thumbnail->AddFlags(0x20000);
    thumbnail->SetStatus(KelvraCore::kStatusGood);
    pane->AddCell(node, true);
  }
  pane->FinishLoading();
  BrowserPanePrerequisites& p = *pane->GetPrerequisites();
  for (int i = 0; i < 100 && p.IsTicking(); ++i)
    clock.Advance(Tarvo::CSystemTime(BrowserPanePrerequisites::kPeriod));
  ASSERT_EQ(p.GetPass(), BrowserPanePrerequisites::kDone);
  long first = 0, end = 0, count = 0;
  pane->GetVisibleCellRange(first, end, count);
  ASSERT_EQ(end - first, kCells) << "every cell is on screen";
  KelvraCore::LoadPixelsToMemoryManager& loads = *controller.GetLoadPixelsToMemoryManager();
  BrowserPaneImageCaching& caching = p.GetImageCaching();
  // While it ticks at its own period the timer holds the main loop's due
  // wake-up, which the loads' notices wait for; backing off or stopped, it
  // holds none, so that they wake the main thread themselves.
  const auto holdsAsItTicks = [&] {
    const bool atPeriod =
        caching.IsTicking() && caching.Period().Seconds() == BrowserPaneImageCaching::kPeriod;
    return Tarvo::DueWakesHeld() == (atPeriod ? 1 : 0);
  };
  int loaded = 0;
  bool backedOff = false;
  for (int i = 0; i < 1000 && caching.IsTicking(); ++i) {
    clock.Advance(Tarvo::CSystemTime(caching.Period().Seconds()));
    EXPECT_TRUE(holdsAsItTicks()) << "tick " << i << ", period " << caching.Period().Seconds();
    backedOff = backedOff || caching.Period().Seconds() > BrowserPaneImageCaching::kPeriod;
    // The controller's threads' part: the loads asked for run; the other
    // work the passes asked for is dropped, so that the core is idle. Once,
    // a load is left queued over a tick, which the timer backs off for.
    controller.GetNewExtractionManager()->RemoveAllJobs();
    controller.GetStoreUpdateManager()->RemoveAllJobs();
    if (i == 1)
      continue;
    while (KelvraCore::ManagedJobRef job = loads.GetNextJob()) {
      job->Run();
      ++loaded;
    }
  }
  EXPECT_TRUE(backedOff);
  EXPECT_FALSE(caching.IsTicking()) << "image caching goes round the cells for ever";
  EXPECT_TRUE(caching.IsPaused());
  EXPECT_EQ(Tarvo::DueWakesHeld(), 0) << "a paused timer holds the main loop's wake-up";
  EXPECT_GE(loaded, kCells) << "every cell was asked for";
  EXPECT_LT(loaded, 3 * kCells);
  pane->AdjustView(CRectL(0, 0, 0, 0));
  EXPECT_TRUE(caching.IsTicking()) << "an adjusted pane asks again";
  EXPECT_TRUE(holdsAsItTicks());
  caching.Pause();
  EXPECT_EQ(Tarvo::DueWakesHeld(), 0);
}

// A start of a cached folder: the first screen is drawn from the cache's
// files, read on the main thread. From then on the passes and the
// cell-image timer decide from memory which cells need their pixels, and
// the loads read the files on their own thread, for the cells on screen and
// for those around them that were never drawn, whose files nobody has
// looked at yet; the screen drawn again comes from memory.
TEST_F(Pictures, AfterTheFirstScreenTheMainThreadReadsNoFile) {
  prefs->SetThumbnailQuality(CString("proof"), false);
  prefs->SetGenerateFullSize(false, false);
  const std::string ppm = File("photo.ppm");
  {
    std::ofstream out(ppm, std::ios::binary);
    out << "P6\n64\n48\n255\n";
    for (int i = 0; i < 64 * 48; ++i)
      out << static_cast<char>(i % 251) << static_cast<char>(i % 127) << static_cast<char>(i % 61);
  }
  const std::string jpeg = File("photo.jpg");
  if (std::system(("cjpeg '" + ppm + "' > '" + jpeg + "'").c_str()) != 0)
    GTEST_SKIP() << "no cjpeg";
  const std::string root = folder.path + "/store";
  std::filesystem::create_directory(root);
  struct InstalledStore {
    explicit InstalledStore(const std::string& root) : paths(root) {
      KelvraCore::SetCachedImagePaths(&paths);
      KelvraCore::SetImageStore(&paths);
    }
    ~InstalledStore() {
      KelvraCore::SetCachedImagePaths(nullptr);
      KelvraCore::SetImageStore(nullptr);
      Velmira::gThumbnailCache.Clear();
    }
    KelvraCore::test::FolderImagePaths paths;
  } store(root);
  Velmira::gThumbnailCache.Clear();
  constexpr int kCells = 150; // about three screens
  for (int i = 0; i < kCells; ++i) {
    const std::string name = "photo-" + std::to_string(i) + ".jpg";
    BrowserNodeRef node = KelvraCore::KelvraNode::GetNode(CString(File(name).c_str()));
    auto element = node->GetCacheElement();
    if (!element || !element->GetThumbnailInfoset())
      GTEST_SKIP() << "nodes of this build have no cache element";
    std::filesystem::copy_file(jpeg, root + "/0-" + name);
    // As the store's record leaves it: the file promised, not looked at.
    element->SetRecordId(i + 1);
    element->SetCachedImageFlags(KelvraCore::kHasCachedThumbnail);
    element->GetThumbnailInfoset()->SetLookedUp(false);
    element->SetHasHighQualityThumbnail(true);
    element->SetThumbnailStatus(KelvraCore::InfosetStatus(CString("t"), KelvraCore::kStatusGood, 0));
    pane->AddCell(node, true);
  }
  pane->FinishLoading();
  long first = 0, end = 0, count = 0;
  pane->GetVisibleCellRange(first, end, count);
  ASSERT_GT(end - first, 0);
  ASSERT_LT(end, kCells) << "cells beyond the screen";

  host.hasCurrent = true;
  const uint64_t beforeFirstScreen = DexJPEGThreadHeaderCount();
  pane->Draw(Tarvo::CRegion(CRectL(0, 0, 400, 300)));
  if (DexJPEGThreadHeaderCount() == beforeFirstScreen)
    GTEST_SKIP() << "no JPEG decoder in this build";

  const uint64_t afterFirstScreen = DexJPEGThreadHeaderCount();
  BrowserPanePrerequisites& p = *pane->GetPrerequisites();
  KelvraCore::LoadPixelsToMemoryManager& loads = *controller.GetLoadPixelsToMemoryManager();
  BrowserPaneImageCaching& caching = p.GetImageCaching();
  int loaded = 0;
  for (int i = 0; i < 5000 && (p.IsTicking() || caching.IsTicking()); ++i) {
    clock.Advance(Tarvo::CSystemTime(p.IsTicking() ? BrowserPanePrerequisites::kPeriod
                                                   : caching.Period().Seconds()));
    // The controller's part: the loads run on a thread of their own; the
    // other work the passes asked for is dropped, so that the core is idle.
    controller.GetNewExtractionManager()->RemoveAllJobs();
    controller.GetStoreUpdateManager()->RemoveAllJobs();
    std::thread loader([&] {
      while (KelvraCore::ManagedJobRef job = loads.GetNextJob()) {
        job->Run();
        ++loaded;
      }
    });
    loader.join();
  }
  ASSERT_EQ(p.GetPass(), BrowserPanePrerequisites::kDone);
  EXPECT_TRUE(caching.IsPaused());
  EXPECT_GE(loaded, kCells) << "every cell's pixels were loaded";
  EXPECT_EQ(DexJPEGThreadHeaderCount(), afterFirstScreen) << "files read on the main thread";
  pane->Draw(Tarvo::CRegion(CRectL(0, 0, 400, 300)));
  EXPECT_EQ(DexJPEGThreadHeaderCount(), afterFirstScreen) << "the screen drawn again from the files";
  for (long i = first; i < end; ++i)
    EXPECT_NE(pane->GetShownCell(i)->GetCachedImage(), nullptr) << "cell " << i << " drawn from memory";
}

} // namespace
