//===- framework/controls/CGroupPane.cpp - Radio groups and grids of cells ===//
#include "framework/controls/CGroupPane.h"

#include "framework/controls/CButtonControl.h"
#include "framework/layout/YvoViewProperties.h"
#include "framework/runtime/CValueMessage.h"
#include "framework/runtime/FrameworkIDs.h"
#include "framework/views/CBuilders.h"

namespace Tarvo {

namespace {

// Runs two containers: a group that keeps one radio button on among its direct children, and a
// grid that turns a cell number into a rectangle. A click arrives in HandleCommand, which passes
// the button to HandleButton; that switches the radios and reports a changed choice to the owner.
// The stop methods walk the same child list for keyboard movement, but accept other button
// controls too. For the grid, the builder and the constructor read the layout through the same
// Layout functions, so the measured size and the cell positions agree.
CButtonControl* Radio(CPane* pane) {
  auto* button = dynamic_cast<CButtonControl*>(pane);
  return button != nullptr && button->IsRadioKind() ? button : nullptr;
}

// The cast comes first, so a null or non-button pane is rejected before CanBullseye is called on
// it.
bool IsStop(CPane* pane) {
  return dynamic_cast<CButtonControl*>(pane) != nullptr && pane->CanBullseye();
}

} // namespace

// Builders ---------------------------------------------------------------------

template <> class CPaneBuilder<CGroupPane> : public CPaneBuilder<CPane> {
public:
  explicit CPaneBuilder(const char* className) : CPaneBuilder<CPane>(className) {}
  void Measure(CContext& context, CExpressView& view) override {
    // This builder derives from the plain pane builder, so measuring is handed to the frame pane's
    // own builder. The reference cast throws std::bad_cast if that builder is not a
    // CPaneBuilderBase.
    dynamic_cast<CPaneBuilderBase&>(*CFramePane::GetBuilder()).Measure(context, view);
  }
  CPane* Build(CView& parent, CExpressView& view) override { return new CGroupPane(parent, view); }
};

template <> class CPaneBuilder<CGridPane> : public CPaneBuilder<CPane> {
public:
  explicit CPaneBuilder(const char* className) : CPaneBuilder<CPane>(className) {}
  void Measure(CContext& context, CExpressView& view) override {
    const CRectL frame = CFramePane::LayoutInset(view);
    const CPointL count = CGridPane::LayoutCellCount(view), size = CGridPane::LayoutCellSize(view),
                  spacing = CGridPane::LayoutCellSpacing(view);
    // Only a size the layout left undefined is computed. Gaps lie between cells, hence count - 1:
    // three cells of 20 with spacing 5 and margins of 2 + 2 give 4 + 10 + 60 = 74.
    if (view.MeasuredWidth() == kUndefinedLong)
      view.MeasuredWidth() =
          frame.left + frame.right + spacing.x * (count.x - 1) + count.x * size.x;
    if (view.MeasuredHeight() == kUndefinedLong)
      view.MeasuredHeight() =
          frame.top + frame.bottom + spacing.y * (count.y - 1) + count.y * size.y;
    // Runs last so that the base builder already sees the sizes filled in above.
    CPaneBuilder<CPane>::Measure(context, view);
  }
  CPane* Build(CView& parent, CExpressView& view) override { return new CGridPane(parent, view); }
};

CViewBuilderBase* CGroupPane::GetBuilder() {
  static CPaneBuilder<CGroupPane> builder("CGroupPane");
  return &builder;
}

CViewBuilderBase* CGridPane::GetBuilder() {
  static CPaneBuilder<CGridPane> builder("CGridPane");
  return &builder;
}

// CGroupPane -------------------------------------------------------------------

CObjID CGroupPane::GetStation() const {
  for (int32_t i = 0; i < ChildCount(); ++i)
    if (CButtonControl* radio = Radio(GetChild(i)); radio != nullptr && radio->IsOn())
      return radio->ID();
  return CObjID();
}

void CGroupPane::SetStation(CObjID id) {
  for (int32_t i = 0; i < ChildCount(); ++i) {
    CPane* child = GetChild(i);
    CButtonControl* radio = Radio(child);
    if (radio == nullptr)
      continue;
    const bool on = radio->ID() == id;
    // A button about to go off gives up the bullseye first, while its old state still stands.
    if (!on && child->IsBullseye())
      child->RetireBullseye(true);
    radio->Set(on);
  }
}

void CGroupPane::HandleButton(CButtonControl& button) {
  CObjID oldStation, newStation;
  for (int32_t i = 0; i < ChildCount(); ++i) {
    CButtonControl* radio = Radio(GetChild(i));
    if (radio == nullptr)
      continue;
    // The state must be read before SetOn or SetOff changes it; otherwise the clicked button would
    // be recorded as the old station too.
    if (radio->IsOn())
      oldStation = radio->ID();
    if (radio == &button) {
      radio->SetOn();
      newStation = radio->ID();
    } else {
      radio->SetOff();
    }
  }
  UpdateView();
  // Clicking the button that is already the station leaves both identifiers equal, so the owner
  // hears nothing.
  if (newStation != oldStation)
    SendValue(CValMsg<CObjID>(this, ID(), kValue_Changed, newStation, oldStation, oldStation));
}

bool CGroupPane::HandleCommand(const CCommandMessage& msg) {
  // A dispose message is never taken for a click, and its messenger is not even cast. Otherwise
  // the message must carry the radio's own identifier. Handled or not, it still goes on to the
  // frame pane.
  if (msg.ID() != kMsg_DisposePane.ID())
    if (auto* radio = dynamic_cast<CButtonControl*>(msg.Messenger());
        radio != nullptr && radio->IsRadioKind() && msg.ID() == radio->ID())
      HandleButton(*radio);
  return CFramePane::HandleCommand(msg);
}

CPane* CGroupPane::FirstButtonStop() const {
  if (!CanTarget())
    return nullptr;
  for (int32_t i = 0; i < ChildCount(); ++i)
    if (IsStop(GetChild(i)))
      return GetChild(i);
  return nullptr;
}

CPane* CGroupPane::LastButtonStop() const {
  if (!CanTarget())
    return nullptr;
  for (int32_t i = ChildCount() - 1; i >= 0; --i)
    if (IsStop(GetChild(i)))
      return GetChild(i);
  return nullptr;
}

CPane* CGroupPane::NextButtonStop(CPane* button, bool forward) const {
  if (!CanTarget())
    return nullptr;
  // A null button gets -1, which skips the search and starts from an end of the group.
  const int32_t at = button != nullptr ? GetChildIndex(button) : -1;
  if (at >= 0) {
    if (forward) {
      for (int32_t i = at + 1; i < ChildCount(); ++i)
        if (IsStop(GetChild(i)))
          return GetChild(i);
    } else {
      for (int32_t i = at - 1; i >= 0; --i)
        if (IsStop(GetChild(i)))
          return GetChild(i);
    }
  }
  // Also the wrap: with stops at children 0, 2 and 3, going forward from 3 finds nothing further
  // and returns child 0. A lone stop returns itself.
  return forward ? FirstButtonStop() : LastButtonStop();
}

// CGridPane --------------------------------------------------------------------

CPointL CGridPane::LayoutCellCount(const CExpressView& view) {
  return YvoCellCount(view, CPointL(1, 1));
}

CPointL CGridPane::LayoutCellSize(const CExpressView& view) {
  return YvoCellSize(view, CPointL(1, 1));
}

CPointL CGridPane::LayoutCellSpacing(const CExpressView& view) {
  return YvoCellSpacing(view, CPointL(0, 0));
}

CGridPane::CGridPane(CView& parent, CExpressView& view)
    : CGridPane(parent, view, LayoutCellCount(view), LayoutCellSize(view), LayoutCellSpacing(view),
                CFramePane::LayoutInset(view)) {}

CGridPane::CGridPane(CView& parent, CExpressView& view, const CPointL& cellCount,
                     const CPointL& cellSize, const CPointL& cellSpacing, const CRectL& frameSize)
    : CPane(parent, view), fFrameSize(frameSize), fCellCount(cellCount), fCellSize(cellSize),
      fCellSpacing(cellSpacing) {}

void CGridPane::GetCellBounds(const CPointL& cell, CRectL& rect) const {
  const CRectL b = Bounds();
  // A cell's pitch is its size plus the spacing. With left margin 2, width 20 and spacing 5,
  // column 2 starts at 2 + 2 * 25 = 52 and ends at 72.
  const int32_t x = b.left + fFrameSize.left + cell.x * (fCellSize.x + fCellSpacing.x);
  const int32_t y = b.top + fFrameSize.top + cell.y * (fCellSize.y + fCellSpacing.y);
  rect = CRectL(x, y, x + fCellSize.x, y + fCellSize.y);
}

void CGridPane::GetInterior(CRectL& rect, uint32_t kind) const {
  // Keeps the division below from dividing by zero, and a negative count from becoming a huge
  // unsigned one.
  if (fCellCount.x < 1 || fCellCount.y < 1) {
    const CRectL b = Bounds();
    const int32_t x = b.left + fFrameSize.left, y = b.top + fFrameSize.top;
    rect = CRectL(x, y, x, y);
    return;
  }
  const auto columns = static_cast<uint32_t>(fCellCount.x);
  // With 3 columns, kind 7 is column 7 % 3 = 1, row 7 / 3 = 2. The row is not checked against the
  // cell count.
  GetCellBounds(CPointL(static_cast<int32_t>(kind % columns), static_cast<int32_t>(kind / columns)),
                rect);
}

} // namespace Tarvo
