//===- framework/tests/MenuBarPaneTests.cpp - A menu bar drawn in a window ===//
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <vector>

#include "WindowTestSupport.h"
#include "framework/controls/CMenuBarPane.h"
#include "framework/drawing/CDrawTools.h"
#include "framework/drawing/CImagePort.h"
#include "framework/menus/CMenu.h"
#include "framework/views/CBuilders.h"
#include "framework/layout/CExpressView.h"
#include "platform/menu/PlatMenu.h"

namespace Tarvo {
namespace {

/// A menu that records its pop-ups and runs a hook instead of showing.
class ProbeMenu : public CMenu {
public:
  // One argument drives both the present and the default enabled flag, so a disabled probe is
  // disabled by either measure.
  ProbeMenu(const char* title, int16_t id, bool enabled)
      : CMenu(CString(title), CMenuID(id),
              CItemFlags(kItemFlag_NoUpdate |
                         (enabled ? kItemFlag_Enabled | kItemFlag_EnabledByDefault : 0))) {}
  void Popup(CMessenger*, const CPointL& click, double fx, double fy, long (*)(double)) override {
    // Counted before the hook runs, so a hook that throws still leaves the call recorded.
    ++opened;
    where = click;
    fractions = {fx, fy};
    // The hook runs while the pane's Click is still on the stack. It sees the pane in its open
    // state, and whatever it throws travels out through Click.
    if (during)
      during();
  }
  int opened = 0;
  CPointL where;
  std::pair<double, double> fractions;
  std::function<void()> during;
};

struct Bar {
  // The menus are made with new and handed to the bar; the vector only lets tests reach each probe
  // by its index and never deletes one.
  explicit Bar(bool enabled = true) {
    for (auto [title, id] : {std::pair{"File", 16301}, {"Edit", 16302}, {"Window", 16303}}) {
      auto* m = new ProbeMenu(title, static_cast<int16_t>(id), enabled);
      menus.push_back(m);
      bar.Append(m);
    }
  }
  CMenuBar bar;
  std::vector<ProbeMenu*> menus;
};

CMouseClick MenuBarPaneClickAt(const CPointL& p) {
  return CMouseClick(p, CKeyboardMod(), CSystemTime(1), kID_PrimaryButton.ID(),
                     kMsg_MouseDown.ID());
}

using MenuBarPaneTest = testing::WindowTest;

// The order of the members matters: the context is built on the image, so the image must be
// constructed first and destroyed last.
struct Scene {
  Scene()
      : image(kRGBImage, 32, 200, 23),
        context(nullptr, image, CRectL(0, 0, 200, 23), kView_NoOptions, CObjID()) {
    context.Activate();
    pane = new CMenuBarPane(context, CRectL(0, 0, 200, 23), kView_NoOptions, kBind_Fixed, CObjID());
  }
  // Invalidating first forces a full redraw, so two results can be compared whole. Pixels are
  // stored row by row, 200 to a row: the point (3, 2) is at index 2 * 200 + 3 = 403.
  std::vector<uint32_t> Render() {
    context.InvalidateAll();
    context.UpdateAll();
    std::vector<uint32_t> pixels;
    for (int16_t y = 0; y < 23; ++y)
      for (int16_t x = 0; x < 200; ++x)
        pixels.push_back(plat::GetPixelColor(image.GetOSPort(), x, y));
    return pixels;
  }
  CImage image;
  CContext context;
  CMenuBarPane* pane;
};

TEST_F(MenuBarPaneTest, TitleFramesTouchSoEveryPointBetweenHitsExactlyOneTitle) {
  Scene s;
  Bar b;
  s.pane->SetMenuBar(&b.bar, false);
  ASSERT_EQ(s.pane->ItemCount(), 3);
  // The checks are relative to the spacing. With a spacing of 5, the first box starts at 10,
  // neighbouring boxes are 10 apart, and x = 4 must still miss.
  const int32_t spacing = s.pane->Spacing();
  ASSERT_GT(spacing, 0);
  EXPECT_EQ(s.pane->GetItemBox(0).left, 2 * spacing);
  EXPECT_EQ(s.pane->GetItemBox(1).left - s.pane->GetItemBox(0).right, 2 * spacing);
  EXPECT_EQ(s.pane->GetItemFrame(0).right, s.pane->GetItemFrame(1).left);
  const int32_t last = s.pane->GetItemFrame(2).right;
  EXPECT_EQ(s.pane->HitTestItem(CPointL(spacing - 1, 10)), -1);
  EXPECT_EQ(s.pane->HitTestItem(CPointL(last, 10)), -1);
  // Walking every x proves there are no gaps: a miss returns -1, which is below previous and fails
  // at once. The index may stay or grow by one, so no title is skipped between steps, and ending
  // at 2 shows the last one was reached.
  long previous = 0;
  for (int32_t x = spacing; x < last; ++x) {
    const long hit = s.pane->HitTestItem(CPointL(x, 10));
    ASSERT_GE(hit, previous) << x;
    ASSERT_LE(hit, previous + 1) << x;
    previous = hit;
  }
  EXPECT_EQ(previous, 2);
  // An index past the end is an empty box at the pane's left.
  EXPECT_EQ(s.pane->GetItemBox(3).left, s.pane->GetItemBox(3).right);

  // Clicks outside every frame open nothing.
  s.pane->Click(MenuBarPaneClickAt(CPointL(spacing - 1, 10)));
  s.pane->Click(MenuBarPaneClickAt(CPointL(last + 1, 10)));
  for (ProbeMenu* m : b.menus)
    EXPECT_EQ(m->opened, 0);
  // The bar is declared after the scene and so is destroyed before it; detaching here keeps the
  // pane from pointing at a dead bar.
  s.pane->SetMenuBar(nullptr, false);
}

TEST_F(MenuBarPaneTest, AClickOpensTheMenuBelowItsTitleHighlightedEvenWhenDisabled) {
  Scene s;
  Bar b(false);
  s.pane->SetMenuBar(&b.bar, false);
  const std::vector<uint32_t> closed = s.Render();
  const CRectL frame = s.pane->GetItemFrame(1);
  // The mask drops the top byte, so only the colour bits are compared with the rendered pixels.
  const uint32_t select = CDrawTools::Get(true)->Color(Color_3DSelect)->Value() & 0xFFFFFF;
  std::vector<uint32_t> open;
  CMenuBarPane::TState during;
  // Click calls this hook before it returns, so both the state and the picture are taken while the
  // title is open, and the locals captured by reference are still alive.
  b.menus[1]->during = [&] {
    s.pane->GetState(during);
    open = s.Render();
  };
  s.pane->Click(MenuBarPaneClickAt(CPointL(frame.left + 1, 5)));
  ASSERT_EQ(b.menus[1]->opened, 1);
  EXPECT_EQ(during.open, 1);
  // The expected origin is the frame's left edge, one unit under its bottom, converted from pane
  // to global coordinates as Popup receives them.
  CPointL below(frame.left, frame.bottom + 1);
  s.pane->LocalToGlobal(below);
  EXPECT_EQ(b.menus[1]->where, below);
  EXPECT_EQ(b.menus[1]->fractions, std::make_pair(0.0, 0.0));
  // The open title: the select fill with white text in its frame.
  int fill = 0, white = 0;
  for (int32_t y = frame.top; y < frame.bottom; ++y)
    for (int32_t x = frame.left; x < frame.right; ++x) {
      const uint32_t p = open[y * 200 + x] & 0xFFFFFF;
      fill += p == select;
      white += p == 0xFFFFFF;
    }
  // Text covers part of the fill, so only a majority is asked for: a 40 by 20 frame has 800 pixels
  // and needs at least 401.
  EXPECT_GT(fill, frame.Width() * frame.Height() / 2);
  EXPECT_GT(white, 0);
  // Closed again: normal look, no rollover.
  CMenuBarPane::TState after;
  s.pane->GetState(after);
  EXPECT_EQ(after.open, -1);
  EXPECT_EQ(after.rollover, -1);
  EXPECT_EQ(s.Render(), closed);

  // A menu that throws still leaves the title closed and the menu's font
  // its own.
  plat::MenuRef os = b.menus[1]->OSMenu();
  ASSERT_NE(os, nullptr);
  // Gives the menu a font of its own, which the pane must replace while the menu is open and put
  // back even when the exception leaves Click.
  ASSERT_EQ(plat::SetMenuFont(os, 0, 30), plat::noErr);
  int16_t familyDuring = -1;
  uint16_t sizeDuring = 0;
  b.menus[1]->during = [&] {
    plat::GetMenuFont(os, &familyDuring, &sizeDuring);
    throw std::runtime_error("menu failed");
  };
  EXPECT_THROW(s.pane->Click(MenuBarPaneClickAt(CPointL(frame.left + 1, 5))), std::runtime_error);
  s.pane->GetState(after);
  EXPECT_EQ(after.open, -1);
  EXPECT_EQ(familyDuring, s.pane->ControlFont().Family());
  EXPECT_EQ(sizeDuring, s.pane->ControlFont().GetSize());
  int16_t family = -1;
  uint16_t size = 0;
  plat::GetMenuFont(os, &family, &size);
  EXPECT_EQ(family, 0);
  EXPECT_EQ(size, 30u);
  s.pane->SetMenuBar(nullptr, false);
}

TEST_F(MenuBarPaneTest, AnInactivePaneDrawsEveryTitleDisabledAndIgnoresClicks) {
  Scene enabledScene, disabledScene;
  Bar enabled(true), disabled(false);
  enabledScene.pane->SetMenuBar(&enabled.bar, false);
  disabledScene.pane->SetMenuBar(&disabled.bar, false);
  const std::vector<uint32_t> active = enabledScene.Render();
  const std::vector<uint32_t> allDisabled = disabledScene.Render();
  // Shows first that the two looks differ; without this, the equality after Deactivate would hold
  // even if nothing changed.
  EXPECT_NE(active, allDisabled);
  enabledScene.context.Deactivate();
  EXPECT_EQ(enabledScene.Render(), allDisabled);
  enabledScene.pane->Click(MenuBarPaneClickAt(enabledScene.pane->GetItemFrame(0).XY(0.5, 0.5)));
  // The menu itself is still enabled, so it is the inactive context alone that stops the click. In
  // an active one even a disabled menu opens.
  EXPECT_EQ(enabled.menus[0]->opened, 0);

  // Without a bar only the background is drawn.
  enabledScene.pane->SetMenuBar(nullptr, false);
  const std::vector<uint32_t> empty = enabledScene.Render();
  EXPECT_TRUE(std::all_of(empty.begin(), empty.end(), [&](uint32_t p) { return p == empty[0]; }));
  disabledScene.pane->SetMenuBar(nullptr, false);
}

TEST_F(MenuBarPaneTest, TheBuilderDefaultsTo100By23) {
  Scene s;
  auto* builder = dynamic_cast<CPaneBuilderBase*>(CViewBuilderBase::GetBuilder("CMenuBarPane"));
  // The cast gives null when the builder is absent or of another type, so the test stops before
  // using it.
  ASSERT_NE(builder, nullptr);
  CExpressView v;
  builder->Measure(s.context, v);
  EXPECT_EQ(v.MeasuredWidth(), 100);
  EXPECT_EQ(v.MeasuredHeight(), 23);
}

} // namespace
} // namespace Tarvo
