// Tab enclosure panes: the panes that hold a stack of tab docks.
#include "framework/docking/CTabEnclosurePane.h"

#include "framework/docking/CTabStack.h"
#include "framework/drawing/CDrawTools.h"
#include "framework/drawing/CSystemPort.h"
#include "framework/layout/CExpressView.h"
#include "framework/layout/YvoViewProperties.h"
#include "framework/views/CBuilders.h"

namespace Tarvo {

CTabEnclosurePane::CTabEnclosurePane(CView& parent, CExpressView& view)
    : CPane(parent, view, YvoFrame(view, &parent), YvoViewOptions(view, 0, kView_Target),
            YvoViewBinding(view), YvoBoundsWidth(view), YvoBoundsHeight(view), YvoViewID(view)),
      fEnclosureIndex(YvoEnclosureIndex(view, 0)) {}

// The target option is added to whatever options the caller passes, as in the layout constructor.
CTabEnclosurePane::CTabEnclosurePane(CView& parent, const CRectL& frame, uint32_t options,
                                     uint32_t binding, CObjID id, long enclosureIndex)
    : CPane(parent, frame, options | kView_Target, binding, id), fEnclosureIndex(enclosureIndex) {}

CTabEnclosurePane::~CTabEnclosurePane() {
  // fTorn skips the teardown when DestructPane has already run for this pane.
  if (!fTorn)
    CTabEnclosurePane::DestructPane();
}

void CTabEnclosurePane::DestructPane() {
  fTorn = true;
  // The stack goes before the base teardown, and fStack is null from here on, so GetStack cannot
  // return a deleted stack.
  SetStack(nullptr);
  CPane::DestructPane();
}

// fStack is switched before the old stack is deleted, so GetStack already gives the new one while
// the old one dies. Passing the stack already held deletes nothing.
void CTabEnclosurePane::SetStack(CTabStack* stack) {
  CTabStack* old = fStack;
  fStack = stack;
  if (old != stack)
    delete old;
}

void CTabEnclosurePane::UpdateStack() { UpdateAll(); }

void CTabEnclosurePane::AdjustView(const CRectL& delta) {
  // The base adjusts first because SnapDocks reads the pane's new bounds through EnclosureSize. A
  // pane resized before it has a stack stops there.
  CView::AdjustView(delta);
  if (!DoesSnap() && fStack != nullptr)
    fStack->SnapDocks();
}

void CTabEnclosurePane::Draw(const CRegion& region) {
  if (CSystemPort* port = GetPort())
    port->FillRegion(region, CDrawTools::Brush(Brush_Workspace));
}

void CTabEnclosurePane::InitializeView() { CView::InitializeView(); }

// Builder -----------------------------------------------------------------------------------

template <> class CPaneBuilder<CTabEnclosurePane> : public CPaneBuilder<CPane> {
public:
  explicit CPaneBuilder(const char* className) : CPaneBuilder<CPane>(className) {}
  void Measure(CContext& context, CExpressView& view) override {
    // Filled in before the base measures, so that the base sees a defined width; a width given by
    // the layout stays.
    if (view.MeasuredWidth() == kUndefinedLong)
      view.MeasuredWidth() = CTabEnclosurePane::kDefaultWidth;
    CPaneBuilder<CPane>::Measure(context, view);
  }
  CPane* Build(CView& parent, CExpressView& view) override {
    return new CTabEnclosurePane(parent, view);
  }
};

CViewBuilderBase* CTabEnclosurePane::GetBuilder() {
  static CPaneBuilder<CTabEnclosurePane> builder("CTabEnclosurePane");
  return &builder;
}

} // namespace Tarvo
