//===- application/browser/FramePaneBuilder.h - Builders of frame panes ---===//
//
// The builder of a browser pane that lays out like the framework's frame
// pane: it measures as a frame pane does and builds a Pane from the view.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_BROWSER_FRAMEPANEBUILDER_H
#define APPLICATION_BROWSER_FRAMEPANEBUILDER_H

#include "framework/views/CBuilders.h"
#include "framework/views/CFramePane.h"

namespace KelvraUI {

template <class Pane> class FramePaneBuilder : public Tarvo::CPaneBuilder<Tarvo::CPane> {
public:
  explicit FramePaneBuilder(const char* name) : Tarvo::CPaneBuilder<Tarvo::CPane>(name) {}
  void Measure(Tarvo::CContext& context, Tarvo::CExpressView& view) override {
    if (auto* frame = dynamic_cast<Tarvo::CPaneBuilderBase*>(Tarvo::CFramePane::GetBuilder()))
      frame->Measure(context, view);
    else
      Tarvo::CPaneBuilder<Tarvo::CPane>::Measure(context, view);
  }
  Tarvo::CPane* Build(Tarvo::CView& parent, Tarvo::CExpressView& view) override {
    return new Pane(parent, view);
  }
};

} // namespace KelvraUI

#endif
