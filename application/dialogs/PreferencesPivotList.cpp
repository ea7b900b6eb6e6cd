//===- application/dialogs/PreferencesPivotList.cpp -----------------------===//
#include "application/dialogs/PreferencesPivotList.h"

#include "application/content/Draw2DContext.h"
#include "framework/drawing/CIcon.h"
#include "framework/drawing/CSystemPort.h"
#include "framework/layout/CExpressView.h"
#include "framework/views/CBuilders.h"

namespace KelvraUI {

using Tarvo::CRectL;

namespace {

// Root node that owns one row per panel. The rows are created with new in BuildChildren and
// released by DisposeChildren in the destructor.
class PreferencesPivotRoot final : public Tarvo::CListSheetRoot {
public:
  using Tarvo::CListSheetRoot::CListSheetRoot;
  ~PreferencesPivotRoot() override { DisposeChildren(); }
  void BuildChildren() override {
    // The loop runs over a local list, so it does not depend on the registry's own container
    // staying unchanged while rows are added. Null references get no row.
    const std::list<PanelModelRef> panels = PivotViewPanelRegistry::Instance()->Panels();
    for (const PanelModelRef& panel : panels)
      if (panel)
        AppendChild(new PreferencesPivotItem(this, panel), false, false);
  }
};

class PivotListBuilder : public Tarvo::CPaneBuilder<Tarvo::CPane> {
public:
  PivotListBuilder() : Tarvo::CPaneBuilder<Tarvo::CPane>("PreferencesPivotList") {}
  void SetGlobals(Tarvo::CExpressView&) override {}
  Tarvo::CPane* Build(Tarvo::CView& parent, Tarvo::CExpressView& view) override {
    return new PreferencesPivotList(parent, view);
  }
};

} // namespace

PreferencesPivotList::PreferencesPivotList(Tarvo::CView& parent, Tarvo::CExpressView& view)
    : Tarvo::CListSheet(parent, view) {}

PreferencesPivotList::PreferencesPivotList(Tarvo::CView& parent, const CRectL& frame)
    : Tarvo::CListSheet(parent, frame, 0, 0, Tarvo::CObjID()) {}

// The builder is a function-local static: it is made on the first call and shared by later ones,
// so callers must not delete it.
Tarvo::CViewBuilderBase* PreferencesPivotList::GetPaneBuilder() {
  static PivotListBuilder builder;
  return &builder;
}

// The base class initializes first, and the root is opened only if GetRoot returns one.
void PreferencesPivotList::InitializeView() {
  Tarvo::CListSheet::InitializeView();
  if (Tarvo::CListSheetRoot* root = GetRoot())
    OpenNode(*root, false);
}

void PreferencesPivotList::DrawSheetBackground(const Tarvo::CRegion& region) {
  if (Tarvo::CSystemPort* port = GetPort()) {
    Draw2DContext context(*port);
    context.SetFillGray(1.0f, 1.0f);
    context.FillRect(region.GetBounds());
  }
}

Tarvo::CListSheetRoot* PreferencesPivotList::MakeRoot() { return new PreferencesPivotRoot(*this); }

PreferencesPivotItem::PreferencesPivotItem(Tarvo::CListSheetNode* parent, const PanelModelRef& model)
    : Tarvo::CListSheetNode(parent), panel(model) {}

bool PreferencesPivotItem::RolloverTest(long, long, long& part) {
  part = 0;
  return false;
}

// Toggles nothing itself; the flag changes only in ClickSlot.
bool PreferencesPivotItem::MultiClickSlot(Tarvo::CListSheet&, const Tarvo::CMouseClick&, unsigned long, long, long) {
  return false;
}

void PreferencesPivotItem::ClickSlot(Tarvo::CListSheet& sheet, const Tarvo::CMouseClick&, long, long) {
  if (!panel)
    return;
  // The flag is flipped before ReplacePanel, so the registry receives the model with its new
  // value. The repaint comes last and makes DrawSlot show the new state.
  panel->displayInInspectorView = !panel->displayInInspectorView;
  PivotViewPanelRegistry::Instance()->ReplacePanel(panel);
  sheet.InvalidateView();
}

void PreferencesPivotItem::DrawSlot(Tarvo::CListSheet& sheet, const Tarvo::CRegion&, const CRectL& rect, long) {
  Tarvo::CSystemPort* port = sheet.GetPort();
  if (port == nullptr || !panel)
    return;
  Draw2DContext context(*port, rect);
  context.SetFillGray(1.0f, 1.0f);
  context.FillRect(rect);
  context.SetStrokeGray(0.45f, 1.0f);
  // For a row at left 0, top 40, bottom 60, the box spans 4 to 18 across and 43 to 57 down, the
  // mark is centred at (10, 50) and the name starts at 22.
  context.StrokeRect(CRectL(rect.left + 4, rect.top + 3, rect.left + 18, rect.bottom - 3));
  if (panel->displayInInspectorView) {
    // Loaded when a checked row is first drawn, then shared by all rows. If the icon is empty, the
    // box stays unmarked.
    static const Tarvo::CIcon mark(Tarvo::kIconSetNormalType, "PSlotCheckmark.png");
    if (!mark.IsEmpty())
      context.DrawIconCentered(mark, rect.left + 10, (rect.top + rect.bottom) / 2, 1.0f);
  }
  context.DrawBlackText(panel->name, CRectL(rect.left + 22, rect.top, rect.right, rect.bottom), sheet.LabelFont(), 1,
                        2);
}

} // namespace KelvraUI
