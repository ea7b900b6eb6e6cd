// The date and keyword texts of cells.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "application/content/BrowserCellRenderer.h"
#include "application/content/CellTexts.h"
#include "application/content/Draw2DContext.h"
#include "core/metadata/Metadata.h"
#include "core/metadata/MetadataNamespaces.h"
#include "framework/drawing/CDrawTools.h"
#include "platform/loop/PlatLoop.h"

using namespace KelvraUI;
using Tarvo::CString;

// Each row pairs an input with the text expected back. In "3/5/08 7:08:09 PM" just ":09" goes and
// " PM" stays, so cutting from the last colon to the end of the text would fail. "10:1" and "10:"
// have fewer than two characters after the colon and come back unchanged.
TEST(CellTexts, SecondsGoOnlyWhenTwoCharactersFollowTheLastColon) {
  struct Case {
    const char *in, *out;
  } cases[] = {{"10:15:30", "10:15"}, {"3/5/08 7:08:09 PM", "3/5/08 7:08 PM"}, {"10:1", "10:1"},
               {"10:", "10:"}, {"Today", "Today"}};
  for (const Case& c : cases)
    EXPECT_EQ(StripSeconds(CString(c.in)).UTF8String(), c.out) << c.in;
}

TEST(CellTexts, ShortDatesShowTheYearOnlyForOtherYears) {
  XMP_DateTime date;
  date.year = 2005;
  date.month = 3;
  date.day = 12;
  // The year to compare with is an argument, so these results do not depend on the day the test
  // runs. A different year costs the day: 12 March 2005 reads "Mar 2005" against 2026.
  EXPECT_EQ(ShortCellDate(date, 2005).UTF8String(), "12 Mar");
  EXPECT_EQ(ShortCellDate(date, 2026).UTF8String(), "Mar 2005");
}

TEST(CellTexts, NarrowRectanglesShortenTheDateOrDrawNothing) {
  plat::InitEventLoop(0, nullptr, true);
  XMP_DateTime date;
  date.year = 2005;
  date.month = 3;
  date.day = 12;
  date.hour = 10;
  date.minute = 15;
  date.second = 30;
  // In XMP these flags, not the filled-in fields, say that a date and a time are present.
  date.hasDate = date.hasTime = true;
  TextStyle style;
  style.font = *Tarvo::CDrawTools::Get()->GetFont(Tarvo::kFont_UISmall);
  Draw2DContext c(Draw2DContext::kBitmapARGB, 200, 20);
  EXPECT_EQ(FormatCellDate(date, c, Tarvo::CRectL(0, 0, 60, 16), style).UTF8String(), "Mar 2005");
  // The rectangle is wider than the 200 pixel bitmap, so the width given, not the bitmap's,
  // decides how much of the date fits.
  const std::string full = FormatCellDate(date, c, Tarvo::CRectL(0, 0, 2000, 16), style).UTF8String();
  EXPECT_EQ(full.find(":30"), std::string::npos) << full;
  EXPECT_NE(full.find("10:15"), std::string::npos) << full;
  // The date a metadata object without a node gives (kind 0, the best
  // creation date).
  const auto metadata = boost::make_shared<KelvraCore::Metadata>();
  metadata->SetPropertyDate(KelvraCore::kNS_XMP, "CreateDate", date);
  // This and the last call differ just in the final flag, which forces drawing into a rectangle
  // that is otherwise too narrow.
  BrowserCellRenderer::DrawDateText(nullptr, metadata, 0, c, Tarvo::CRectL(0, 0, 48, 16), style,
                                    false);
  // All 200 * 20 * 4 = 16000 bytes are scanned, so one changed channel of one pixel fails the
  // test. The bitmap is not cleared between the calls, which is why the call expected to leave ink
  // comes last.
  for (int i = 0; i < 200 * 20 * 4; ++i)
    ASSERT_EQ(c.GetBitmapData()[i], 0) << "48 pixels wide: nothing";
  BrowserCellRenderer::DrawDateText(nullptr, nullptr, 0, c, Tarvo::CRectL(0, 0, 48, 16), style,
                                    true);
  for (int i = 0; i < 200 * 20 * 4; ++i)
    ASSERT_EQ(c.GetBitmapData()[i], 0) << "no date: nothing";
  BrowserCellRenderer::DrawDateText(nullptr, metadata, 0, c, Tarvo::CRectL(0, 0, 48, 16), style,
                                    true);
  bool inked = false;
  for (int i = 0; i < 200 * 20 * 4 && !inked; ++i)
    inked = c.GetBitmapData()[i] != 0;
  EXPECT_TRUE(inked) << "forced";
}

TEST(CellTexts, KeywordsJoinWithoutTheEmptyOnes) {
  EXPECT_EQ(JoinKeywords({CString("a"), CString(), CString("b")}).UTF8String(), "a, b");
  // Nothing but empty keywords gives an empty text, not a lone separator.
  EXPECT_EQ(JoinKeywords({CString(), CString()}).UTF8String(), "");
}
