// The grid renderer: where the picture, the rating row and the name lie by
// thumbnail size, what a small cell leaves out, how badges share the
// corner, and the base's placement of pictures and two-line names.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstdlib>
#include <memory>

#include "application/content/BrowserCell.h"
#include "application/content/BrowserCellRenderer.h"
#include "application/content/BrowserPane.h"
#include "application/content/CellTexts.h"
#include "application/shell/ApplicationServices.h"
#include "application/content/BrowserPaneHost.h"
#include "application/content/Draw2DContext.h"
#include "application/content/RendererGrid.h"
#include "application/shell/PPreferences.h"
#include "core/cache/tests/NodeTestSupport.h"
#include "framework/drawing/CImagePort.h"
#include "framework/views/CContext.h"
#include "platform/loop/PlatLoop.h"

using namespace KelvraUI;
using Tarvo::CPointL;
using Tarvo::CRectL;
using Tarvo::CString;

namespace {

// Stands in for the listener the drawing context requires; it adds nothing to the base messenger.
struct GridListener : Tarvo::CMessenger {};

// Counts the texts drawn, whatever the font can show.
class TextCounter : public Draw2DContext {
public:
  TextCounter() : Draw2DContext(kBitmapARGB, 400, 400) {}
  // Records the text before handing it to the bitmap context, so an entry shows that a draw was
  // asked for, not that glyphs reached the bitmap.
  void DrawText(const CString& text, const CRectL& rect, const Tarvo::CFont& font, int32_t h,
                int32_t v, float r, float g, float b, float a, bool shadow,
                int32_t truncation) override {
    texts.push_back(text.UTF8String());
    Draw2DContext::DrawText(text, rect, font, h, v, r, g, b, a, shadow, truncation);
  }
  // Unlike DrawText this does not go on to the base: one call adds exactly one entry and leaves
  // the bitmap alone.
  void DrawStyledText(const CString& text, const CRectL& rect, const TextStyle& style) override {
    texts.push_back(text.UTF8String());
  }
  std::vector<std::string> texts;
};

// GoogleTest builds a new fixture for each test, so preferences, services and pane never carry
// over from one test to the next. Members are built in the order they are declared, and that order
// matters: context takes the address of listener and draws into image, so both must stand above
// it.
class Grid : public KelvraCore::test::NodeTest {
protected:
  static void SetUpTestSuite() { plat::InitEventLoop(0, nullptr, true); }
  void SetUp() override {
    NodeTest::SetUp();
    context.Activate();
    // The pane is made here rather than as a member initialiser, because the base's set-up and the
    // activation of the context have to come first.
    pane = std::make_unique<BrowserPane>(context, CRectL(0, 0, 1000, 600), &host);
    pane->Layout().SetViewMode(BrowserPane::kThumbnailView);
  }
  void TearDown() override {
    // The pane goes while the preferences, the context and the host it was given still exist.
    pane.reset();
    PPreferences::Terminate();
    NodeTest::TearDown();
  }
  // The cell rectangle at thumbnail size s.
  CRectL Layout(int32_t size, bool thumbnailsOnly = false) {
    // This changes the pane as well as measuring it: the settings stay in force until the next
    // call, so a test must call Layout for the size it is about to draw or query.
    pane->Layout().ApplyLayout(size, 1, thumbnailsOnly, 2, 2, false, true);
    const CPointL cell = pane->Layout().GetNaturalCellSize();
    return CRectL(0, 0, cell.x, cell.y);
  }
  // The cast is unchecked and holds only while a new pane's renderer is a RendererGrid.
  RendererGrid& Renderer() { return *static_cast<RendererGrid*>(pane->GetRenderer()); }
  BrowserNodeRef Node(const std::string& name) {
    return KelvraCore::KelvraNode::GetNode(CString(File(name).c_str()));
  }

  // Created with the fixture, hence before SetUp builds the pane; tests change settings through
  // this pointer.
  PPreferences* prefs = new PPreferences("com.tovik.Kelvra.GridRendererTests");
  /// A window whose services the test fills in.
  struct Host : NoWindowPaneHost {
    // Returns a reference to the member, so services a test sets after the pane exists are found
    // at the next request.
    const ApplicationServices& GetServices() override { return services; }
    ApplicationServices services;
  } host;
  /// Display templates that give one text for every template.
  struct OneText final : DisplayTemplateServices {
    // The template asked for is ignored; a test sets out before drawing and gets a copy of it for
    // every line.
    DisplayTemplateText EvaluateDisplayTemplate(ScriptServices&, const BrowserNodeRef&,
                                                const CString&) override {
      return out;
    }
    DisplayTemplateText out;
  } templates;
  GridListener listener;
  Tarvo::CImage image{Tarvo::kRGBImage, 32, 1000, 600};
  Tarvo::CContext context{&listener, image, CRectL(0, 0, 1000, 600), Tarvo::kView_NoOptions,
                          Tarvo::CObjID()};
  std::unique_ptr<BrowserPane> pane;
};

TEST_F(Grid, APaneStartsWithTheGridRenderer) {
  ASSERT_NE(dynamic_cast<RendererGrid*>(pane->GetRenderer()), nullptr);
}

TEST_F(Grid, TheRatingRowGrowsWithTheSizeButStaysInsideTheCell) {
  struct Case {
    // At 100 and 200 the row is four fifths of the size, 80 and 160. At 90 that share would be 72,
    // yet 79 is expected, and at 60 the row takes all 60 instead of 48.
    int32_t size, width;
  } cases[] = {{100, 80}, {90, 79}, {200, 160}, {60, 60}};
  BrowserCell* cell = pane->AddCell(BrowserNodeRef(), true);
  for (const Case& c : cases) {
    const CRectL r = Layout(c.size);
    // Nothing is drawn in this loop, and the cell is shared by all sizes, so its Measures are read
    // only after this call has been made for the current size.
    const CRectL rating = Renderer().GetRatingRect(*cell, r);
    EXPECT_EQ(rating.Width(), c.width) << c.size;
    // The two margins may differ by one, since an odd remainder cannot be halved: 21 spare pixels
    // split into 10 and 11.
    EXPECT_LE(std::abs((rating.left - r.left) - (r.right - rating.right)), 1) << "centred at " << c.size;
    EXPECT_EQ(rating.bottom, cell->Measures().nameRect.top - 2)
        << "just above the name at " << c.size;
    EXPECT_GE(rating.top, cell->Measures().imageFrame.bottom) << "under the picture at " << c.size;
    EXPECT_LE(cell->Measures().nameRect.bottom, r.bottom) << c.size;
    // The row drawn last is what a click is tested against, edges included.
    CRectL hit;
    EXPECT_TRUE(Renderer().HitTestRating(*cell, CPointL(rating.right, rating.bottom), hit));
    // The right and bottom edges count as inside, so one pixel past the right edge is the first
    // miss.
    EXPECT_FALSE(Renderer().HitTestRating(*cell, CPointL(rating.right + 1, rating.top), hit));
  }
}

TEST_F(Grid, SmallCellsDrawOnlyTheirPictureWithTheFrameCentred) {
  BrowserCell* cell = pane->AddCell(Node("small.jpg"), true);
  {
    const CRectL r = Layout(48);
    TextCounter counter;
    Renderer().DrawCell(*cell, *pane, 0, r, counter);
    EXPECT_TRUE(counter.texts.empty());
    // Equal space above and below shows that the frame is centred when no text or rating needs
    // room beneath it.
    EXPECT_EQ(cell->Measures().imageFrame.top - r.top,
              r.bottom - cell->Measures().imageFrame.bottom);
    EXPECT_TRUE(cell->Measures().hitRects.empty()) << "no rating row";
  }
  {
    const CRectL r = Layout(100);
    TextCounter counter;
    Renderer().DrawCell(*cell, *pane, 0, r, counter);
    ASSERT_FALSE(counter.texts.empty());
    EXPECT_EQ(counter.texts.front(), "small.jpg");
    // With text below, the frame is no longer centred but starts at a fixed 3 pixels from the top.
    EXPECT_EQ(cell->Measures().imageFrame.top, r.top + 3);
  }
}

TEST_F(Grid, ThumbnailsOnlyCellsAreTheirPicture) {
  BrowserCell* cell = pane->AddCell(Node("only.jpg"), true);
  const CRectL only = Layout(100, true);
  const CRectL full = Layout(100, false);
  EXPECT_LT(only.Height(), full.Height()) << "no rating or text lines";
  // Measuring the full cell left the pane in the full layout, so thumbnails-only is applied again
  // before drawing; the rectangle in only is still the right one.
  Layout(100, true);
  TextCounter counter;
  Renderer().DrawCell(*cell, *pane, 0, only, counter);
  // No picture yet: the name in a message box, and no text area.
  EXPECT_EQ(counter.texts, std::vector<std::string>{"only.jpg"});
  EXPECT_TRUE(cell->Measures().textArea.IsEmpty());
}

TEST_F(Grid, WithoutExtraLinesNamesTakeTwoLinesAndTheCellOneMore) {
  const int32_t twoLines = Layout(100).Height();
  EXPECT_TRUE(Renderer().HasTwoLineNames());
  prefs->SetShowExtraMetadataLine(true, 1, false);
  // The cell has to be laid out again at the same size after the preference changes; the
  // difference in height then comes from the preference alone.
  const int32_t oneLine = Layout(100).Height();
  EXPECT_FALSE(Renderer().HasTwoLineNames());
  EXPECT_EQ(twoLines - oneLine, pane->GetNameLineHeight());
}

TEST_F(Grid, ExtraLinesDrawTheirTemplatesAndEachDrawnTextIsALinkThatNeverRunsAsScript) {
  BrowserCell* cell = pane->AddCell(Node("lines.jpg"), true);
  prefs->SetShowExtraMetadataLine(true, 1, false);
  prefs->SetExtraMetadataLineType(CString("[[t]]"), 1, false);
  // Text and link hold the same script-like address, and the link claims to come from the
  // template. The assertions below expect a single link, built from the drawn text and not marked
  // as template text.
  templates.out.text = CString("javascript://run");
  templates.out.link = CString("javascript://run");
  templates.out.linkFromTemplate = true;
  host.services.SetDisplayTemplates(&templates);
  const CRectL r = Layout(200);
  TextCounter counter;
  Renderer().DrawCell(*cell, *pane, 0, r, counter);
  host.services.SetDisplayTemplates(nullptr);
  EXPECT_NE(std::find(counter.texts.begin(), counter.texts.end(), "javascript://run"),
            counter.texts.end());
  ASSERT_EQ(cell->Measures().links.size(), 1u);
  EXPECT_EQ(cell->Measures().links[0].target.UTF8String(), "javascript://run");
  EXPECT_FALSE(cell->Measures().links[0].templateText) << "the grid's links are its drawn text";
  // Without the template language the line draws nothing and links nothing.
  TextCounter none;
  // The same cell is drawn again, so the empty list also shows that each draw discards the links
  // of the one before.
  Renderer().DrawCell(*cell, *pane, 0, r, none);
  EXPECT_TRUE(cell->Measures().links.empty());
}

// The count is the smaller of the node badges and the places left, 4 minus the icons: 2 icons
// leave 2 places for 5 badges, and 4 icons leave none for 3.
TEST(GridBadges, NodeBadgesFillWhatTheIconsLeaveOfFour) {
  struct Case {
    int32_t icons, nodeBadges, shown;
  } cases[] = {{2, 5, 2}, {0, 6, 4}, {4, 3, 0}, {1, 0, 0}, {0, 2, 2}};
  for (const Case& c : cases)
    EXPECT_EQ(RendererGrid::CountNodeBadgesShown(c.icons, c.nodeBadges), c.shown)
        << c.icons << " " << c.nodeBadges;
}

TEST_F(Grid, PicturesWithoutPixelsAreLaidOutAs256SquaresAtTheFramesFoot) {
  BrowserCell* cell = pane->AddCell(BrowserNodeRef(), true);
  const CRectL large = Layout(300);
  const CRectL placed = Renderer().GetThumbnailRect(*cell, large);
  // The width is 281 - 25 = 256, so at size 300 the square keeps its own size and is not enlarged
  // to fill the frame.
  EXPECT_EQ(placed, CRectL(large.left + 25, cell->Measures().imageFrame.bottom - 256,
                           large.left + 281, cell->Measures().imageFrame.bottom));
  const CRectL small = Layout(150);
  // Here the frame is narrower than 256, so the square must shrink, yet it still rests on the
  // frame's foot.
  const CRectL fitted = Renderer().GetThumbnailRect(*cell, small);
  EXPECT_EQ(fitted.Width(), fitted.Height()) << "scaled down, still square";
  EXPECT_EQ(fitted.bottom, cell->Measures().imageFrame.bottom);
  EXPECT_LE(fitted.Width(), cell->Measures().imageFrame.Width());
}

TEST(CentreRectIn, SmallOnesAreCentredLargeOnesScaledDown) {
  struct Case {
    // A 40 by 20 rectangle in the 100 by 100 frame at (10, 10) leaves 60 and 80 spare, so it
    // starts at 10 + 30 = 40 and 10 + 40 = 50. One of 400 by 200 is scaled by a quarter to 100 by
    // 50 and starts at 25. One of 100 by 400 becomes 25 wide, and the left margin of 37.5 is cut
    // to 37.
    CRectL rect, frame, expected;
  } cases[] = {
      {CRectL(0, 0, 40, 20), CRectL(10, 10, 110, 110), CRectL(40, 50, 80, 70)},
      {CRectL(0, 0, 400, 200), CRectL(0, 0, 100, 100), CRectL(0, 25, 100, 75)},
      {CRectL(0, 0, 100, 400), CRectL(0, 0, 100, 100), CRectL(37, 0, 62, 100)},
      {CRectL(0, 0, 100, 100), CRectL(0, 0, 100, 100), CRectL(0, 0, 100, 100)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CentreRectIn(c.rect, c.frame), c.expected) << c.rect.Width() << "x" << c.rect.Height();
}

TEST_F(Grid, ATwoLineNameKeepsItsExtensionOnTheSecondLine) {
  BrowserCell* cell = pane->AddCell(BrowserNodeRef(), true);
  // This context only measures text, so a single pixel is enough.
  Draw2DContext measure(Draw2DContext::kBitmapARGB, 1, 1);
  const TextStyle& style = GetContentTextStyle(false);
  const CString name("averyveryverylongholidayname.jpeg");
  // Half the width of the whole name guarantees that it cannot fit on one line.
  const int32_t available = measure.GetTextWidth(name, style.font, false) / 2;
  CString first, second;
  BrowserCellRenderer::SplitNameInTwo(*cell, name, available, measure, style, first, second);
  // Joined again, the halves give the name exactly: no character is lost, repeated or replaced by
  // an ellipsis.
  EXPECT_EQ(first.UTF8String() + second.UTF8String(), name.UTF8String());
  EXPECT_LT(measure.GetTextWidth(first, style.font, false), available);
  EXPECT_FALSE(first.IsEmpty());
  const std::string tail = second.UTF8String();
  // This must stop the test when it fails, because the subtraction in the next check is unsigned
  // and would wrap for a tail shorter than the 5 characters of the extension.
  ASSERT_GT(tail.size(), 5u) << "the overflow of the base goes in front";
  EXPECT_EQ(tail.substr(tail.size() - 5), ".jpeg");
}

TEST_F(Grid, NamesAndValuesThatWouldReorderThemselvesShowTheirControlsAsMarks) {
  BrowserCell* cell = pane->AddCell(BrowserNodeRef(), true);
  const TextStyle& style = GetContentTextStyle(false);
  for (int32_t mode : {1, 2}) {
    TextCounter counter;
    // U+202E makes the text after it run right to left, so drawn as it stands this name would read
    // photoexe.jpg and hide its real extension.
    BrowserCellRenderer::DrawNameText(*cell, CString::FromUTF8("photo\u202Egpj.exe"), CRectL(0, 0, 400, 40),
                                      counter, style, 0, 20, mode, 1, 1);
    ASSERT_EQ(counter.texts.size(), 1u) << mode;
    EXPECT_EQ(counter.texts[0], "photo<U+202E>gpj.exe") << mode;
  }
  // So does a metadata line's value; the link keeps the value itself.
  BrowserCell* lines = pane->AddCell(Node("lines.jpg"), true);
  prefs->SetShowExtraMetadataLine(true, 1, false);
  prefs->SetExtraMetadataLineType(CString("[[t]]"), 1, false);
  templates.out = DisplayTemplateText();
  templates.out.text = CString::FromUTF8("Title \u2067cba\u2069");
  host.services.SetDisplayTemplates(&templates);
  TextCounter counter;
  // The Layout argument is evaluated before DrawCell runs, so the draw already sees size 200 and
  // the extra line switched on above.
  Renderer().DrawCell(*lines, *pane, 0, Layout(200), counter);
  host.services.SetDisplayTemplates(nullptr);
  EXPECT_NE(std::find(counter.texts.begin(), counter.texts.end(), "Title <U+2067>cba<U+2069>"),
            counter.texts.end());
  ASSERT_EQ(lines->Measures().links.size(), 1u);
  // The marks are for display only: the target keeps the original control characters, so following
  // the link uses the unaltered value.
  EXPECT_EQ(lines->Measures().links[0].target.UTF8String(), "Title \u2067cba\u2069");
}

} // namespace
