// The builders of the view classes, the panes' layout constructors and
// the tips a description gives a view.
#include "framework/layout/YvoViewProperties.h"
#include "framework/views/CBuilders.h"

namespace Tarvo {

CViewBuilderBase* CView::GetBuilder() {
  static CViewBuilder<CView> builder("CView");
  return &builder;
}

CViewBuilderBase* CContext::GetBuilder() {
  static CViewBuilder<CContext> builder("CContext");
  return &builder;
}

CViewBuilderBase* CPane::GetBuilder() {
  static CPaneBuilder<CPane> builder("CPane");
  return &builder;
}

// Once the delegated constructor has attached the pane, a throw from the
// tips runs the destructor, which detaches it again.
CPane::CPane(CView& parent, CExpressView& view)
    : CPane(parent, YvoFrame(view, &parent), YvoViewOptions(view), YvoViewBinding(view),
            YvoBoundsWidth(view), YvoBoundsHeight(view), YvoViewID(view)) {
  YvoViewTips(view, *this);
}

CPane::CPane(CView& parent, CExpressView& view, const CRectL& frame, uint32_t options,
             uint32_t binding, int32_t boundsWidth, int32_t boundsHeight, CObjID id)
    : CPane(parent, frame, options, binding, boundsWidth, boundsHeight, id) {
  YvoViewTips(view, *this);
}

CPane::CPane(CView& parent, CExpressView& view, const CRectL& frame, uint32_t options,
             uint32_t binding, CObjID id)
    : CPane(parent, view, frame, options, binding, frame.Width(), frame.Height(), id) {}

} // namespace Tarvo
