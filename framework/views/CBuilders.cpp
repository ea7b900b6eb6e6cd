// The builders of the view classes, and the panes' layout constructor.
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

CPane::CPane(CView& parent, CExpressView& view)
    : CPane(parent, YvoFrame(view, parent), YvoViewOptions(view), YvoViewBinding(view),
            YvoBoundsWidth(view), YvoBoundsHeight(view), YvoViewID(view)) {}

} // namespace Tarvo
