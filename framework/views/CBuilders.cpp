// The builders of the view classes, the panes' layout constructors and
// the tips a description gives a view.
#include "framework/views/CBuilders.h"

#include <string>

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

void YvoViewTips(const CExpressView& v, CView& view) {
  static const struct {
    const char* key;
    uint32_t kind;
  } kKeys[] = {{"view_tip", 0},   {"view_tip_enabled", 1},   {"view_tip_disabled", 2},
               {"view_help", 10}, {"view_help_enabled", 11}, {"view_help_disabled", 12}};
  for (const auto& k : kKeys) {
    CString text;
    if (v.Find_CString((std::string(k.key) + "_mac").c_str(), text) || v.Find_CString(k.key, text))
      view.AddTip(text, k.kind);
  }
}

// Once the delegated constructor has attached the pane, a throw from the
// tips runs the destructor, which detaches it again.
CPane::CPane(CView& parent, CExpressView& view)
    : CPane(parent, YvoFrame(view, parent), YvoViewOptions(view), YvoViewBinding(view),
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
