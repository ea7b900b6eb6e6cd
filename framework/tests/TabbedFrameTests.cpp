//===- framework/tests/TabbedFrameTests.cpp - Self-drawn tab controls -----===//
//
// Tabbed frames in a dialog: the tab layout with titles of known widths,
// selection when tabs hide, clicks in the strip and on the flyout box, the
// popup state around a flyout menu that fails, the strip's drawing without
// a selected tab, and the builders.
//
//===----------------------------------------------------------------------===//
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "WindowTestSupport.h"
#include "framework/docking/CTabbedFrame.h"
#include "framework/layout/CExpressView.h"
#include "framework/menus/CMenu.h"
#include "framework/views/CBuilders.h"
#include "framework/views/CTracker.h"
#include "platform/port/PlatPort.h"

namespace Tarvo {
namespace {

using TabbedFrameTest = testing::WindowTest;

std::string TabbedFrameText(const CString& s) {
  return std::string(reinterpret_cast<const char*>(s.UTF8Bytes()), s.Bytes());
}

/// A frame whose titles measure what the test says.
class MeasuredFrame : public CTabbedFrame {
public:
  MeasuredFrame(CView& parent, const CRectL& frame)
      : CTabbedFrame(parent, frame, kView_NoOptions, kBind_Fixed, CObjID(900), CObjID()) {}
  std::map<std::string, long> widths;
  int measured = 0;

protected:
  long MeasureTitle(CTabbedPane& pane) override {
    ++measured;
    return widths[TabbedFrameText(pane.Title())];
  }
};

/// A page with a flyout menu.
class FlyoutPage : public CTabbedPane {
public:
  FlyoutPage(CView& parent, const CRectL& frame, CObjID id, const char* title, CMenu* menu)
      : CTabbedPane(parent, frame, kView_NoOptions, kBind_Fixed, id, CString(title)), fMenu(menu) {}
  CMenu* GetFlyoutMenu() override { return fMenu; }

private:
  CMenu* fMenu;
};

/// A menu that records how it was popped up and then fails.
class FailingMenu : public CMenu {
public:
  explicit FailingMenu(CTabbedFrame*& frame)
      : CMenu(CString("Options"), CMenuID(16950), CItemFlags(kOn)), fFrame(frame) {}
  void Popup(CMessenger* receiver, const CPointL& click, double, double, long (*)(double)) override {
    ++pops;
    target = receiver;
    where = click;
    fFrame->GetPopupState(during);
    throw std::runtime_error("menu");
  }
  int pops = 0;
  CMessenger* target = nullptr;
  CPointL where;
  CFlags<unsigned long> during;

private:
  CTabbedFrame*& fFrame;
};

/// A dialog that records the value messages it hears.
class TabbedFrameHost : public testing::DialogHost {
public:
  TabbedFrameHost() : DialogHost(CRectL(100, 100, 500, 400)) {}
  bool HandleValue(const CValueMessage& msg) override {
    values.push_back({msg.ID(), msg.Kind()});
    return true;
  }
  std::vector<std::pair<CObjID, int32_t>> values;
};

/// A 300 x 200 frame at the dialog's top left with one page per title,
/// ids 1, 2, ...; page 2 gets the flyout menu when one is given.
struct TabbedFrameFixture {
  explicit TabbedFrameFixture(const std::vector<std::pair<const char*, long>>& titles,
                              CMenu* flyout = nullptr) {
    frame = new MeasuredFrame(w, CRectL(0, 0, 300, 200));
    long id = 1;
    for (const auto& [title, width] : titles) {
      frame->widths[title] = width;
      const CRectL r(2, 20, 298, 198);
      if (flyout != nullptr && id == 2)
        pages.push_back(new FlyoutPage(*frame, r, CObjID(id), title, flyout));
      else
        pages.push_back(new CTabbedPane(*frame, r, kView_NoOptions, kBind_Fixed, CObjID(id),
                                        CString(title)));
      ++id;
    }
    w.Open();
  }
  CMouseClick At(int32_t x, int32_t y) const {
    return CMouseClick(CPointL(x, y), CKeyboardMod(), CSystemTime(1), kID_PrimaryButton.ID(),
                       kMsg_MouseDown.ID());
  }
  TabbedFrameHost w;
  MeasuredFrame* frame = nullptr;
  std::vector<CTabbedPane*> pages;
};

TEST_F(TabbedFrameTest, TabsTakeTheirTitlesWidthAndSqueezeIntoTheStrip) {
  const struct {
    const char* what;
    std::vector<std::pair<const char*, long>> titles;
    std::vector<int32_t> lefts, rights;
  } cases[] = {
      // Placed at 1, 41, 111, the last runs 64 past 277: squeezed.
      {"squeezed", {{"A", 20}, {"B", 50}, {"C", 200}}, {1, 18, 47}, {51, 98, 277}},
      // Overlapping by 10, nothing to squeeze; a title under 6 pixels
      // still gets a 36-pixel tab.
      {"room", {{"A", 20}, {"B", 5}, {"C", 0}}, {1, 41, 67}, {51, 77, 103}},
      // One tab wider than the strip is capped at the room there is.
      {"capped", {{"A", 400}}, {1}, {277}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TabbedFrameFixture f(c.titles);
    f.frame->UpdateTabGraphics();
    for (size_t i = 0; i < f.pages.size(); ++i) {
      const CRectL r = f.pages[i]->TabRect();
      EXPECT_EQ(r.left, c.lefts[i]) << i;
      EXPECT_EQ(r.right, c.rights[i]) << i;
      EXPECT_EQ(r.top, 1);
      EXPECT_EQ(r.bottom, 19);
    }
  }
}

// The hit area leaves out the tab's right slope and takes in the body; a
// hidden tab takes no room; the layout is kept until the bounds change or
// it is invalidated.
TEST_F(TabbedFrameTest, TheLayoutIsCachedAndHiddenTabsTakeNoRoom) {
  TabbedFrameFixture f({{"A", 20}, {"B", 50}, {"C", 200}});
  f.frame->UpdateTabGraphics();
  const CRegion& a = f.pages[0]->TabRegion();
  EXPECT_TRUE(a.Contains(CPointL(0, 1)));
  EXPECT_TRUE(a.Contains(CPointL(44, 18)));
  EXPECT_FALSE(a.Contains(CPointL(45, 1)));
  EXPECT_TRUE(a.Contains(CPointL(250, 150)));

  const int measured = f.frame->measured;
  f.frame->widths["A"] = 100;
  f.frame->widths["C"] = 10;
  f.frame->UpdateTabGraphics();
  EXPECT_EQ(f.frame->measured, measured);
  EXPECT_EQ(f.pages[0]->TabRect().right, 51);

  f.frame->SetTabVisibleIndex(2, false);
  f.frame->UpdateTabGraphics();
  EXPECT_EQ(f.pages[0]->TabRect(), CRectL(1, 1, 131, 19));
  EXPECT_EQ(f.pages[2]->TabRect(), CRectL(121, 1, 161, 19));
  EXPECT_EQ(f.frame->VisibleTabCount(), 2u);

  f.frame->SetEnclosureView(CRectL(0, 0, 400, 200));
  f.frame->widths["A"] = 20;
  f.frame->UpdateTabGraphics();
  EXPECT_EQ(f.pages[0]->TabRect().right, 51);
}

// A tab laid out at its title's width shows the whole title, in front and
// behind; a squeezed one cuts it with an ellipsis.
TEST_F(TabbedFrameTest, ATabWithRoomShowsItsWholeTitle) {
  testing::DialogHost w(CRectL(100, 100, 500, 400));
  auto* frame = new CTabbedFrame(w, CRectL(0, 0, 300, 200), kView_NoOptions, kBind_Fixed,
                                 CObjID(), CObjID(1));
  auto* metadata = new CTabbedPane(*frame, CRectL(2, 20, 298, 198), kView_NoOptions, kBind_Fixed,
                                   CObjID(1), CString("Metadata"));
  auto* keywords = new CTabbedPane(*frame, CRectL(2, 20, 298, 198), kView_NoOptions, kBind_Fixed,
                                   CObjID(2), CString("Keywords and more keywords"));
  w.Open();
  frame->UpdateTabGraphics();
  EXPECT_EQ(TabbedFrameText(frame->TabTitle(*metadata, true)), "Metadata");
  EXPECT_EQ(TabbedFrameText(frame->TabTitle(*metadata, false)), "Metadata");
  EXPECT_EQ(TabbedFrameText(frame->TabTitle(*keywords, false)), "Keywords and more keywords");

  frame->SetEnclosureView(CRectL(0, 0, 120, 200));
  frame->UpdateTabGraphics();
  const std::string cut = TabbedFrameText(frame->TabTitle(*keywords, true));
  EXPECT_LT(cut.size(), std::string("Keywords and more keywords").size());
  EXPECT_EQ(cut.substr(cut.size() - 3), "...");
}

TEST_F(TabbedFrameTest, HidingTheSelectedTabSelectsTheNearestVisibleOne) {
  const struct {
    const char* what;
    unsigned long selected;
    std::vector<unsigned long> hiddenFirst;
    unsigned long expected;
  } cases[] = {
      {"left, nearest first", 3, {}, 2},
      {"left, skipping hidden", 3, {2}, 1},
      {"right when none left", 1, {}, 2},
      {"right, skipping hidden", 2, {1, 3}, 4},
      {"none", 2, {1, 3, 4}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TabbedFrameFixture f({{"A", 10}, {"B", 10}, {"C", 10}, {"D", 10}});
    for (const unsigned long i : c.hiddenFirst)
      f.frame->SetTabVisibleIndex(i, false);
    f.frame->SelectIndex(c.selected);
    f.w.values.clear();
    f.frame->SetTabVisibleIndex(c.selected, false);
    EXPECT_EQ(f.frame->GetSelectedIndex(), c.expected);
    EXPECT_FALSE(f.pages[c.selected - 1]->IsTabVisible());
    EXPECT_FALSE(f.pages[c.selected - 1]->IsShown());
    if (c.expected != 0) {
      EXPECT_EQ(f.frame->GetSelectedPane(), f.pages[c.expected - 1]);
      EXPECT_TRUE(f.pages[c.expected - 1]->IsShown());
    }
    ASSERT_EQ(f.w.values.size(), 1u);
    EXPECT_EQ(f.w.values[0].first, CObjID(900));
    EXPECT_EQ(f.w.values[0].second, kValue_Changed);
  }
}

// Selecting the current tab again tells nobody; showing a tab leaves the
// selection alone; SelectPane(null) shows nothing without a message.
TEST_F(TabbedFrameTest, SelectionTellsTheSupervisorOnlyOfChanges) {
  TabbedFrameFixture f({{"A", 10}, {"B", 10}});
  f.frame->SelectIndex(2);
  f.frame->SelectID(CObjID(2));
  EXPECT_EQ(f.w.values.size(), 1u);
  f.frame->SetTabVisibleIndex(1, false);
  f.frame->SetTabVisibleIndex(1, true);
  EXPECT_EQ(f.frame->GetSelectedIndex(), 2u);
  EXPECT_FALSE(f.pages[0]->IsShown());
  f.frame->SelectPane(nullptr);
  EXPECT_EQ(f.frame->GetSelectedIndex(), 0u);
  EXPECT_EQ(f.frame->GetSelectedPane(), nullptr);
  EXPECT_EQ(f.w.values.size(), 1u);
}

TEST_F(TabbedFrameTest, ClicksInTheStripSelectTabsAndTheFlyoutBoxOpensThePagesMenu) {
  CTabbedFrame* framePtr = nullptr;
  FailingMenu menu(framePtr);
  TabbedFrameFixture f({{"A", 20}, {"B", 50}}, &menu);
  framePtr = f.frame;

  // Beside the last tab: nothing, with or without a selected tab.
  f.frame->Click(f.At(200, 10));
  EXPECT_EQ(f.frame->GetSelectedIndex(), 0u);
  f.frame->SelectIndex(1);
  f.frame->Click(f.At(200, 10));
  f.frame->Click(f.At(288, 10));
  EXPECT_EQ(f.frame->GetSelectedIndex(), 1u);
  EXPECT_EQ(menu.pops, 0);
  EXPECT_FALSE(f.frame->ClickTabHeader(f.At(288, 10)));

  // On a tab: selected, pressed only while the mouse is down.
  f.frame->Click(f.At(60, 10));
  EXPECT_EQ(f.frame->GetSelectedIndex(), 2u);
  EXPECT_EQ(f.frame->PressedTab(), nullptr);
  EXPECT_EQ(CTracker::gTracker, nullptr);

  // Below the strip: not the header's business.
  f.frame->Click(f.At(20, 10 + 30));
  EXPECT_EQ(f.frame->GetSelectedIndex(), 2u);

  // Page 2 has the menu: its flyout box pops it up below the box for the
  // page, and the popup state comes back without the mouse-over bit even
  // though the menu fails.
  f.frame->MouseMove(CMouseState(CPointL(290, 5), CKeyboardMod(), CSystemTime(1)));
  CFlags<unsigned long> state;
  f.frame->GetPopupState(state);
  EXPECT_EQ(state.Get(), CTabbedFrame::kPopup_Over);
  EXPECT_THROW(f.frame->Click(f.At(288, 10)), std::runtime_error);
  EXPECT_EQ(menu.pops, 1);
  EXPECT_EQ(menu.target, f.pages[1]);
  EXPECT_EQ(menu.during.Get(), CTabbedFrame::kPopup_Open | CTabbedFrame::kPopup_Over);
  CPointL below(299 - 18 + 1, 1 + 18);
  f.frame->LocalToGlobal(below);
  EXPECT_EQ(menu.where, below);
  f.frame->GetPopupState(state);
  EXPECT_EQ(state.Get(), 0u);

  // A disabled frame takes no clicks.
  f.frame->Disable();
  f.frame->Click(f.At(20, 10));
  EXPECT_EQ(f.frame->GetSelectedIndex(), 2u);
}

TEST_F(TabbedFrameTest, TheMouseOverTheFlyoutBoxCountsOnlyForAPageWithAMenu) {
  CTabbedFrame* framePtr = nullptr;
  FailingMenu menu(framePtr);
  TabbedFrameFixture f({{"A", 20}, {"B", 50}}, &menu);
  const auto over = [&](int32_t x, int32_t y) {
    f.frame->MouseMove(CMouseState(CPointL(x, y), CKeyboardMod(), CSystemTime(1)));
    CFlags<unsigned long> s;
    f.frame->GetPopupState(s);
    return s.Has(CTabbedFrame::kPopup_Over);
  };
  f.frame->SelectIndex(1);
  EXPECT_FALSE(over(285, 5));
  f.frame->SelectIndex(2);
  EXPECT_TRUE(over(281, 1));
  EXPECT_FALSE(over(299, 5));
  EXPECT_FALSE(over(285, 19));
  EXPECT_TRUE(over(298, 18));
  f.frame->MouseLeave();
  CFlags<unsigned long> s;
  f.frame->GetPopupState(s);
  EXPECT_EQ(s.Get(), 0u);
}

uint32_t TabbedFramePixel(const CView& view, int32_t x, int32_t y) {
  const CPointL offset = view.LocalToPortOffset();
  return plat::GetPixelColor(view.GetPort()->GetOSPort(), static_cast<int16_t>(x + offset.x),
                             static_cast<int16_t>(y + offset.y));
}

// Without a visible tab the strip and the body are the tab-behind fill;
// with visible tabs but none selected, a white line closes the strip.
TEST_F(TabbedFrameTest, WithoutASelectedTabTheStripIsClosedByAWhiteLine) {
  constexpr uint32_t kBehind = 0xB3B3B3, kWhite = 0xFFFFFF;
  TabbedFrameFixture f({{"A", 20}, {"B", 50}});
  const auto draw = [&] {
    f.w.InvalidateAll();
    f.w.UpdateAll();
  };
  draw();
  EXPECT_EQ(TabbedFramePixel(*f.frame, 290, 5), kBehind);
  EXPECT_EQ(TabbedFramePixel(*f.frame, 290, 18), kWhite);
  EXPECT_EQ(TabbedFramePixel(*f.frame, 5, 18), kWhite);

  f.frame->SetTabVisibleIndex(1, false);
  f.frame->SetTabVisibleIndex(2, false);
  draw();
  for (const CPointL p : {CPointL(5, 5), CPointL(150, 18), CPointL(290, 10), CPointL(150, 100),
                          CPointL(5, 190)})
    EXPECT_EQ(TabbedFramePixel(*f.frame, p.x, p.y), kBehind) << p.x << "," << p.y;
}

// The builders: the frame's default size and margins, its fonts and pages
// from a layout, the pages placed in its interior.
TEST_F(TabbedFrameTest, BuildersMeasureAndBuildFramesWithTheirPages) {
  testing::DialogHost w(CRectL(100, 100, 600, 400));
  w.Open();
  auto* builder = dynamic_cast<CPaneBuilderBase*>(CViewBuilderBase::GetBuilder("CTabbedFrame"));
  ASSERT_NE(builder, nullptr);
  ASSERT_NE(CViewBuilderBase::GetBuilder("CTabbedPane"), nullptr);
  {
    CExpressView view;
    builder->Measure(*w.GetContext(), view);
    EXPECT_EQ(view.MeasuredWidth(), 4);
    EXPECT_EQ(view.MeasuredHeight(), 22);
    EXPECT_EQ(view.Get_num32("margin_left", -1), 2);
    EXPECT_EQ(view.Get_num32("margin_right", -1), 2);
    EXPECT_EQ(view.Get_num32("margin_top", -1), 20);
    EXPECT_EQ(view.Get_num32("margin_bottom", -1), 2);
  }
  {
    CExpressView view;
    view.SetLong("margin_width", 5);
    view.SetLong("margin_top", 30);
    view.MeasuredWidth() = 100;
    builder->Measure(*w.GetContext(), view);
    EXPECT_EQ(view.MeasuredWidth(), 100);
    EXPECT_FALSE(view.Has("margin_left"));
    EXPECT_FALSE(view.Has("margin_right"));
    EXPECT_EQ(view.Get_num32("margin_top", -1), 30);
    EXPECT_EQ(view.Get_num32("margin_bottom", -1), 2);
  }
  {
    CExpressView view;
    view.SetLong("margin", 0);
    builder->Measure(*w.GetContext(), view);
    EXPECT_FALSE(view.Has("margin_top"));
  }

  CExpressView view;
  view.SetParentView(&w);
  view.SetContext(w.GetContext());
  CView* root = view.Make(
      "CTabbedFrame(view_id: 7, width: 300, height: 200, case_id: 2, label_font: kFont_UISmall,"
      "    placement: place_offscreen) {"
      " CTabbedPane(view_id: 1, title: 'First', horizontal: align_fill, vertical: align_fill);"
      " CTabbedPane(view_id: 2, title: 'Second', horizontal: align_fill, vertical: align_fill); }");
  auto* frame = dynamic_cast<CTabbedFrame*>(root);
  ASSERT_NE(frame, nullptr);
  root->InitializeHierarchy();
  EXPECT_EQ(frame->TabCount(), 2u);
  EXPECT_EQ(frame->GetSelectedIndex(), 2u);
  EXPECT_EQ(TabbedFrameText(frame->GetTabPane(1)->Title()), "First");
  ASSERT_NE(GetDrawToolsFont(kFont_UISmall).GetSize(), GetDrawToolsFont(kFont_UI).GetSize());
  EXPECT_EQ(frame->TabLabelFont().GetSize(), GetDrawToolsFont(kFont_UISmall).GetSize());
  EXPECT_EQ(frame->TabBoldLabelFont().GetSize(), GetDrawToolsFont(kFont_UIBold).GetSize());
  EXPECT_EQ(frame->TabBoldLabelFont().GetStyle(), GetDrawToolsFont(kFont_UIBold).GetStyle());
  EXPECT_EQ(frame->GetTabPane(1)->EnclosureView(), CRectL(2, 20, 298, 198));
  CRectL interior;
  frame->GetInterior(interior, 0);
  EXPECT_EQ(interior, CRectL(2, 20, 298, 198));
  EXPECT_NE(frame->Flags() & CView::kDrawBuffer, 0u);
}

} // namespace
} // namespace Tarvo
