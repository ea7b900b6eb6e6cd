//===- framework/controls/CToolButton.cpp - Tool palettes -----------------===//
#include "framework/controls/CToolButton.h"

#include "framework/drawing/CDrawTools.h"
#include "framework/drawing/CFrameGraphic.h"
#include "framework/drawing/CSystemPort.h"
#include "framework/layout/YvoViewProperties.h"
#include "framework/runtime/FrameworkIDs.h"
#include "framework/runtime/SystemProbes.h"
#include "framework/views/CBuilders.h"
#include "framework/layout/CExpressView.h"

namespace Tarvo {
namespace {

// Lays out and paints a palette of tool buttons and keeps their lit state in step with a tool set.
// A button joins its set while it is built and has its group and tool resolved from its ID. A
// press goes to the tool and then asks the set to select it; the value itself is set in
// UpdateSelection, from the current group and tool. DestructPane and VoidSet end the link, one
// from each side. The builders fill in sizes that a layout leaves unset.
constexpr CPointL kToolCell(25, 21);
constexpr CPointL kToolSpacing(1, 1);

// Theme buttons are drawn one pixel beyond the bounds on each side, over the line around the cell:
// a 25 by 21 button gives a 27 by 23 rectangle.
CRectL Grown(const CRectL& r) { return {r.left - 1, r.top - 1, r.right + 1, r.bottom + 1}; }

} // namespace

// The grid --------------------------------------------------------------------------------------

CRectL CToolGrid::FrameSize(long) {
  const int32_t s = GAquaAppearance() ? 1 : 2;
  return {s, s, s, s};
}

CToolGrid::CToolGrid(CView& parent, CExpressView& layout)
    : CGridPane(parent, layout, CGridPane::LayoutCellCount(layout), kToolCell, kToolSpacing,
                FrameSize(YvoToolFrame(layout, kToolFrame_Normal))),
      fToolFrame(YvoToolFrame(layout, kToolFrame_Normal)) {}

// The lines are not drawn one by one: they are what remains of the frame once the grid of cells is
// taken out, so a single fill covers the border and the one-pixel gaps and leaves the cells alone.
void CToolGrid::Draw(const CRegion& update) {
  CSystemPort& port = *GetPort();
  const CRectL frame = Bounds(), inset = CGridPane::FrameSize();
  CRegion cells;
  cells.SetGrid(CPointL(frame.left + inset.left, frame.top + inset.top), CellCount(), CellSize(),
                CellSpacing());
  CRegion lines;
  if (GAquaAppearance()) {
    PaintBehind(update);
    CRegion::DifferenceF(CRegion(frame), cells, lines);
    port.FillRegion(lines, CDrawTools::Brush(Brush_ActiveBorder));
  } else {
    const CFrameGraphic graphic(frame, kFrameIn3D);
    port.DrawGraphic(graphic);
    CRegion::DifferenceF(CRegion(graphic.GetInterior()), cells, lines);
    port.FillRegion(lines, CDrawTools::Brush(Brush_3DDark));
  }
}

// The button ------------------------------------------------------------------------------------

CToolButton::CToolButton(CView& parent, CExpressView& layout)
    : CCustomButton(parent, YvoFrame(layout, &parent), YvoViewOptions(layout),
                    YvoViewBinding(layout), YvoViewID(layout), kRadioButton, kOff) {
  YvoViewTips(layout, *this);
  Join(YvoToolID(layout, CObjID(kTool_DefaultSet)));
}

CToolButton::CToolButton(CView& parent, const CRectL& frame, uint32_t options, uint32_t binding,
                         CObjID id, CObjID setID)
    : CCustomButton(parent, frame, options, binding, id, kRadioButton, kOff) {
  Join(setID);
}

CToolButton::~CToolButton() { CToolButton::DestructPane(); }

// An unknown set ID leaves the button without set, group or tool, and a click then does nothing.
// Otherwise the group and tool have to be resolved before UpdateValue compares them with the
// current selection. No redraw is asked for, as the button is still being built.
void CToolButton::Join(CObjID setID) {
  fSet = CToolSet::FindSet(setID);
  if (fSet == nullptr)
    return;
  fSet->AddButton(this);
  fSet->ResolveButton(ID(), fGroup, fTool);
  UpdateValue(false);
}

void CToolButton::DestructPane() {
  // fSet is cleared once the button is removed, because the destructor runs DestructPane again and
  // must not remove the button twice.
  if (fSet != nullptr) {
    fSet->RemoveButton(this);
    fSet = nullptr;
  }
  CCustomButton::DestructPane();
}

// A call for some other set is ignored. Clearing fSet also keeps DestructPane from calling
// RemoveButton on the voided set later.
void CToolButton::VoidSet(CToolSet* set) {
  // The group and tool were the set's: they go with it.
  if (set == fSet) {
    fSet = nullptr;
    fGroup = nullptr;
    fTool = nullptr;
  }
}

CTool* CToolButton::GetTool() const {
  if (fTool != nullptr)
    return fTool;
  return fGroup != nullptr ? fGroup->CurrentTool() : nullptr;
}

const CIconSet* CToolButton::GetIcon() const {
  const CTool* tool = GetTool();
  return tool != nullptr ? tool->GetIcon() : nullptr;
}

// A button with its own tool needs both group and tool to match, while a group button lights for
// whichever tool its group has current. The null test matters: a button without a group would
// otherwise equal a null current group and light up. Comparing the value before and after spares
// an unchanged button the repaint.
void CToolButton::UpdateSelection(CToolGroup* group, CTool* tool, bool redrawNow) {
  const bool on = group != nullptr && group == fGroup && (fTool == nullptr || tool == fTool);
  const EButtonValue before = GetValue();
  Set(on);
  if (redrawNow && GetValue() != before)
    UpdateContent();
}

void CToolButton::UpdateValue(bool redrawNow) {
  if (fSet != nullptr)
    UpdateSelection(fSet->CurrentGroup(), fSet->CurrentTool(), redrawNow);
}

// The value is left alone here; the light changes when UpdateSelection is called with the new
// selection. A group button selects the tool its group has current.
void CToolButton::ButtonClicked() {
  if (fSet != nullptr)
    fSet->SelectTool(GetTool());
}

void CToolButton::Click(const CMouseClick& click) {
  if (!IsActive() || !IsAble())
    return;
  if (CTool* tool = GetTool())
    tool->Clicked(*this, click);
  ButtonClicked();
}

bool CToolButton::MultiClick(const CMouseClick&, uint32_t count) {
  CTool* tool = GetTool();
  return tool != nullptr && tool->MultiClicked(count);
}

// Disabled wins over on, so an inactive button is drawn disabled even if its tool is current. A
// pressed button looks the same as a selected one.
void CToolButton::Draw(const CRegion& update) {
  const bool rollover = State() & kButtonFlag_Rollover;
  if (!IsActive() || !IsAble())
    DrawDisabled(update);
  else if (IsOn() || (State() & kButtonFlag_Pressed))
    DrawSelected(rollover);
  else
    DrawNormal(rollover);
}

namespace {
void PlotAt(CSystemPort& port, const CIcon& icon, int32_t x, int32_t y) {
  if (!icon.IsEmpty())
    port.Plot(icon, CRectL(x, y, x + static_cast<int32_t>(icon.Width()),
                           y + static_cast<int32_t>(icon.Height())));
}
} // namespace

void CToolButton::DrawNormal(bool rollover) {
  CSystemPort& port = *GetPort();
  const CRectL b = Bounds();
  if (GAquaAppearance()) {
    port.DrawThemeButton(Grown(b), 8, 0, 1, 0);
  } else {
    port.Frame(b, CRectL(1, 1, 1, 1), &CDrawTools::Brush(Brush_3DLight),
               &CDrawTools::Brush(Brush_3DLight), &CDrawTools::Brush(Brush_3DShadow),
               &CDrawTools::Brush(Brush_3DShadow), false);
    port.FillRect(CRectL(b.left + 1, b.top + 1, b.right - 1, b.bottom - 1),
                  CDrawTools::Brush(Brush_3DFace));
  }
  if (const CIconSet* icon = GetIcon())
    PlotAt(port, icon->State(true, true, false, rollover), b.left + 1, b.top + 1);
}

// The icon sits 2 pixels from the corner instead of the 1 in DrawNormal, so it shifts right and
// down as if pushed in.
void CToolButton::DrawSelected(bool rollover) {
  CSystemPort& port = *GetPort();
  const CRectL b = Bounds();
  if (GAquaAppearance()) {
    port.DrawThemeButton(Grown(b), 8, 1, 2, 0);
  } else {
    port.Frame(b, CRectL(1, 1, 1, 1), &CDrawTools::Brush(Brush_3DDarkShadow),
               &CDrawTools::Brush(Brush_3DDarkShadow), &CDrawTools::Brush(Brush_3DShadow),
               &CDrawTools::Brush(Brush_3DShadow), false);
    port.FillRect(CRectL(b.left + 1, b.top + 1, b.right - 1, b.bottom - 1),
                  CDrawTools::Brush(Brush_3DShadow));
  }
  if (const CIconSet* icon = GetIcon())
    PlotAt(port, icon->State(true, true, false, rollover), b.left + 2, b.top + 2);
}

void CToolButton::DrawDisabled(const CRegion& update) {
  CSystemPort& port = *GetPort();
  const CRectL b = Bounds();
  if (GAquaAppearance()) {
    PaintBehind(update);
    port.DrawThemeButton(Grown(b), 8, 0, 0, 0);
  } else {
    port.FillRect(b, CDrawTools::Brush(Brush_3DFace));
  }
  if (const CIconSet* icon = GetIcon())
    PlotAt(port, icon->Disabled(), b.left + 1, b.top + 1);
}

// Builders --------------------------------------------------------------------------------------

namespace {

bool ToolButtonUnset(int32_t v) { return v == kUndefinedLong; }

class CToolGridBuilder : public CPaneBuilder<CPane> {
public:
  explicit CToolGridBuilder(const char* className) : CPaneBuilder<CPane>(className) {}
  void SetGlobals(CExpressView& view) override {
    view.SetGlobal_num32("kToolFrame_Normal", kToolFrame_Normal);
    view.SetGlobal_num32("kToolFrame_LDiv", kToolFrame_LDiv);
    view.SetGlobal_num32("kToolFrame_TDiv", kToolFrame_TDiv);
    view.SetGlobal_num32("kToolFrame_RDiv", kToolFrame_RDiv);
    view.SetGlobal_num32("kToolFrame_BDiv", kToolFrame_BDiv);
  }
  void Measure(CContext& context, CExpressView& view) override {
    // A cell with its gap takes 25 + 1 by 21 + 1, and the last cell has no gap after it, hence the
    // minus 1. Three columns under Aqua measure 1 + 1 + 26 * 3 - 1 = 79. The 26 and 22 have to
    // follow kToolCell and kToolSpacing.
    if (ToolButtonUnset(view.MeasuredWidth()) || ToolButtonUnset(view.MeasuredHeight())) {
      const CRectL inset = CToolGrid::FrameSize(YvoToolFrame(view, kToolFrame_Normal));
      const CPointL cells = CGridPane::LayoutCellCount(view);
      if (ToolButtonUnset(view.MeasuredWidth()))
        view.MeasuredWidth() = inset.left + inset.right + 26 * cells.x - 1;
      if (ToolButtonUnset(view.MeasuredHeight()))
        view.MeasuredHeight() = inset.top + inset.bottom + 22 * cells.y - 1;
    }
    static_cast<CPaneBuilderBase*>(CGridPane::GetBuilder())->Measure(context, view);
  }
  CPane* Build(CView& parent, CExpressView& view) override { return new CToolGrid(parent, view); }
};

class CToolButtonBuilder : public CPaneBuilder<CPane> {
public:
  explicit CToolButtonBuilder(const char* className) : CPaneBuilder<CPane>(className) {}
  void Measure(CContext& context, CExpressView& view) override {
    if (ToolButtonUnset(view.MeasuredWidth()))
      view.MeasuredWidth() = 24;
    if (ToolButtonUnset(view.MeasuredHeight()))
      view.MeasuredHeight() = 20;
    static_cast<CPaneBuilderBase*>(CCustomButton::GetBuilder())->Measure(context, view);
  }
  CPane* Build(CView& parent, CExpressView& view) override { return new CToolButton(parent, view); }
};

} // namespace

CViewBuilderBase* CToolGrid::GetBuilder() {
  // Built on the first call and shared by all callers, who must not delete it.
  static CToolGridBuilder builder("CToolGrid");
  return &builder;
}

CViewBuilderBase* CToolButton::GetBuilder() {
  static CToolButtonBuilder builder("CToolButton");
  return &builder;
}

} // namespace Tarvo
