//===- framework/controls/CMenuBarPane.cpp - A menu bar drawn in a window -===//
#include "framework/controls/CMenuBarPane.h"

#include <algorithm>

#include "framework/drawing/CDrawTools.h"
#include "framework/drawing/CSystemPort.h"
#include "framework/menus/CMenu.h"
#include "framework/views/CBuilders.h"
#include "framework/layout/CExpressView.h"
#include "platform/menu/PlatMenu.h"

namespace Tarvo {
namespace {
// Lays out the titles of a menu bar in one row, draws them and opens the matching menu on a click.
// Positions are measured lazily: the drawing, geometry and hit-test code calls UpdateLayout(false)
// first, which measures only while the cached layout is marked invalid. A click runs from
// HitTestItem to the menu's Popup, and the open index is kept in the state so that Draw can
// highlight that title. State changes go through SetState, which redraws just the titles they
// affect.
long MenuBarPaneTruncate(double v) { return static_cast<long>(v); }
} // namespace

CMenuBarPane::CMenuBarPane(CView& parent, CExpressView& layout)
    : CPane(parent, layout), fMenuBarFont(ControlFont()), fMenuFont(ControlFont()) {}

CMenuBarPane::CMenuBarPane(CView& parent, const CRectL& frame, uint32_t options, uint32_t binding,
                           CObjID id)
    : CPane(parent, frame, options, binding, id), fMenuBarFont(ControlFont()),
      fMenuFont(ControlFont()) {}

void CMenuBarPane::SetMenuBar(CMenuBar* bar, bool redraw) {
  // Passing the same bar again does nothing, even if its menus have changed; InvalidateMenuBar is
  // the call that forces a new measurement.
  if (bar == fMenuBar)
    return;
  fMenuBar = bar;
  InvalidateMenuBar(redraw);
}

void CMenuBarPane::InvalidateMenuBar(bool redraw) {
  fLayoutValid = false;
  RedrawContent(redraw);
}

// Const, so that queries such as GetItemBox can trigger it; the results live in mutable fields.
void CMenuBarPane::UpdateLayout(bool force) const {
  if (!force && fLayoutValid)
    return;
  CSystemPort* port = GetPort();
  // The valid flag stays false on this path, so the next call tries again. Until then the items
  // and metrics keep their earlier values, which start out empty and zero.
  if (port == nullptr)
    return; // measured once a port exists
  CFontMetrics m;
  port->FontMetrics(fMenuBarFont, m);
  fTextHeight = m.ascent + m.descent;
  fSpacing = port->StringWidth(CString("0"), fMenuBarFont, CTextFlags(1));
  const CRectL b = Bounds();
  // Centres the text vertically: bounds 23 high and text 13 high give an inset of 5.
  fInset = (b.bottom - b.top - fTextHeight) / 2;
  fItems.clear();
  if (fMenuBar != nullptr) {
    // Offsets are relative to the left of the bounds. With a spacing of 6 and widths of 30 and 40,
    // the items start at 12 and 54, and their frames span 6 to 48 and 48 to 100.
    int32_t x = 2 * fSpacing;
    for (unsigned long i = 0; i < fMenuBar->Count(); ++i) {
      const CMenu* menu = fMenuBar->MenuAt(i);
      const int32_t w = port->StringWidth(menu->GetText(), fMenuBarFont, CTextFlags(1));
      fItems.push_back({x, w});
      x += w + 2 * fSpacing;
    }
  }
  fLayoutValid = true;
}

CRectL CMenuBarPane::GetItemBox(long index) const {
  UpdateLayout(false);
  const CRectL b = Bounds();
  const int32_t top = b.top + fInset;
  // An index out of range, including -1, yields a box of zero width at the left edge instead of
  // reading past the items.
  if (index < 0 || index >= static_cast<long>(fItems.size()))
    return {b.left, top, b.left, top + fTextHeight};
  const int32_t left = b.left + fItems[index].x;
  return {left, top, left + fItems[index].width, top + fTextHeight};
}

// The frame takes the full height of the pane, so a click above or below the text still hits the
// title.
CRectL CMenuBarPane::GetItemFrame(long index) const {
  const CRectL box = GetItemBox(index), b = Bounds();
  return {box.left - fSpacing, b.top, box.right + fSpacing, b.bottom};
}

long CMenuBarPane::HitTestItem(const CPointL& p) const {
  UpdateLayout(false);
  for (long i = 0; i < static_cast<long>(fItems.size()); ++i) {
    const CRectL f = GetItemFrame(i);
    // Right and bottom edges are exclusive. Where two frames meet at x = 48, that point belongs to
    // the second title alone.
    if (p.x >= f.left && p.x <= f.right - 1 && p.y >= f.top && p.y <= f.bottom - 1)
      return i;
  }
  return -1;
}

void CMenuBarPane::RedrawItem(long index, bool redraw) {
  if (IsVisible())
    RedrawContent(CRegion(GetItemFrame(index)), redraw);
}

void CMenuBarPane::SetState(const TState& state, bool redraw) {
  const TState old = fState;
  // Stored before any redraw, so that drawing done during RedrawItem already sees the new state.
  // The old and the new title both need repainting; a negative index means none.
  fState = state;
  if (old.rollover != state.rollover) {
    if (old.rollover >= 0)
      RedrawItem(old.rollover, redraw);
    if (state.rollover >= 0)
      RedrawItem(state.rollover, redraw);
  }
  if (old.open != state.open) {
    if (old.open >= 0)
      RedrawItem(old.open, redraw);
    if (state.open >= 0)
      RedrawItem(state.open, redraw);
  }
}

void CMenuBarPane::ClearRollover() { SetState({-1, fState.open}, true); }

void CMenuBarPane::MouseEnter(const CMouseState& state) {
  UpdateLayout(false);
  // CheckRollover in this class just clears the rollover, so a title gets one only if an override
  // sets it.
  CheckRollover(state);
}

void CMenuBarPane::MouseLeave() {
  UpdateLayout(false);
  ClearRollover();
}

void CMenuBarPane::SetCursor(const CMouseState& state) {
  UpdateLayout(false);
  CPane::SetCursor(state);
}

const CBrush& CMenuBarPane::GetEraser(CPointL* alignment) const {
  if (alignment != nullptr)
    *alignment = CPointL();
  return CDrawTools::Brush(Brush_WindowFace);
}

void CMenuBarPane::Draw(const CRegion& region) {
  UpdateLayout(false);
  CSystemPort& port = *GetPort();
  port.EraseRegion(region, GetEraser(nullptr));
  if (fMenuBar == nullptr)
    return;
  const bool active = IsActive() && IsEnabled();
  // Bounded by both counts because the bar may have gained or lost menus since the last
  // measurement. With five menus and four measured items, four titles are drawn.
  for (unsigned long i = 0; i < fMenuBar->Count() && i < fItems.size(); ++i) {
    const CMenu* menu = fMenuBar->MenuAt(i);
    const CRectL box = GetItemBox(static_cast<long>(i));
    if (active && static_cast<long>(i) == fState.open) {
      port.FillRect(GetItemFrame(static_cast<long>(i)), CDrawTools::Brush(Brush_3DSelect));
      // Works on a copy, so the white foreground does not leak into the font used for the other
      // titles.
      CFont white(fMenuBarFont);
      white.SetForeground(CColor(0xFFFFFF));
      port.DrawString(menu->GetText(), box, white, kAlign_Left, kAlign_Top, CTextFlags(1));
    } else {
      port.DrawString(menu->GetText(), box, fMenuBarFont, kAlign_Left, kAlign_Top,
                      CTextFlags(active && menu->IsEnabled() ? 1 : 3));
    }
  }
}

void CMenuBarPane::Click(const CMouseClick& click) {
  UpdateLayout(false);
  if (!IsActive() || !IsEnabled() || fMenuBar == nullptr)
    return;
  const long index = HitTestItem(click.Where());
  if (index < 0)
    return;
  CMenu* menu = fMenuBar->MenuAt(static_cast<unsigned long>(index));
  // No menu opens if BeforeClosed returns true for the time of this click.
  if (menu == nullptr || menu->BeforeClosed(click.Time().Seconds()))
    return;
  const CRectL frame = GetItemFrame(index);
  CPointL at(frame.left, frame.bottom + 1);
  LocalToGlobal(at);
  CMouseClick copy = click;
  copy.SetWhere(at);
  // Saved before the state changes, so that the closing step can put it back.
  const long openBefore = fState.open;
  SetState({fState.rollover, index}, true);
  // The menu opens in the pane's menu font and gets its own back after.
  plat::MenuRef os = menu->OSMenu();
  int16_t savedFamily = 0;
  uint16_t savedSize = 0;
  if (os != nullptr) {
    plat::GetMenuFont(os, &savedFamily, &savedSize);
    const long size = fMenuFont.GetSize();
    // Both values are limited before they are narrowed: a negative family becomes 0, and a size of
    // 70000 becomes 65535 instead of wrapping.
    plat::SetMenuFont(os, std::max<int16_t>(fMenuFont.Family(), 0),
                      static_cast<uint16_t>(std::clamp<long>(size, 0, 0xFFFF)));
  }
  // Shared by the normal and the exception path. The handle is compared again because it may have
  // changed while the menu was open, and the saved font belongs only to the old one.
  const auto closed = [&] {
    if (os != nullptr && menu->OSMenu() == os)
      plat::SetMenuFont(os, savedFamily, savedSize);
    SetState({-1, openBefore}, true);
  };
  try {
    menu->Popup(GetMenuReceiver(), copy.Where(), 0, 0, MenuBarPaneTruncate);
  } catch (...) {
    // Without this, an exception from Popup would leave the title highlighted and the menu in the
    // pane's font.
    closed();
    throw;
  }
  closed();
}

namespace {
class CMenuBarPaneBuilder : public CPaneBuilder<CPane> {
public:
  explicit CMenuBarPaneBuilder(const char* className) : CPaneBuilder<CPane>(className) {}
  // Fills in undefined sizes before the base class measures and leaves given ones alone: a width
  // of 300 with no height becomes 300 by 23.
  void Measure(CContext& context, CExpressView& view) override {
    if (view.MeasuredWidth() == kUndefinedLong)
      view.MeasuredWidth() = 100;
    if (view.MeasuredHeight() == kUndefinedLong)
      view.MeasuredHeight() = 23;
    CPaneBuilder<CPane>::Measure(context, view);
  }
  CPane* Build(CView& parent, CExpressView& view) override {
    return new CMenuBarPane(parent, view);
  }
};
} // namespace

CViewBuilderBase* CMenuBarPane::GetBuilder() {
  // Built on the first call and shared by later ones, so callers must not delete the returned
  // pointer.
  static CMenuBarPaneBuilder builder("CMenuBarPane");
  return &builder;
}

} // namespace Tarvo
