//===- application/content/BrowserDynabar.cpp -----------------------------===//
#include "application/content/BrowserDynabar.h"

#include "framework/views/CBuilders.h"

namespace KelvraUI {
namespace {

// Connects the layout system to the dynabar: one shared builder, created on the first GetBuilder
// call, borrows the frame pane's measuring and constructs a BrowserDynabar in its place.
class DynabarBuilder : public Tarvo::CPaneBuilder<Tarvo::CPane> {
public:
  DynabarBuilder() : Tarvo::CPaneBuilder<Tarvo::CPane>("BrowserDynabar") {}
  void Measure(Tarvo::CContext& context, Tarvo::CExpressView& view) override {
    // The cast is to a reference, so a frame pane builder of another type throws std::bad_cast
    // instead of yielding null.
    dynamic_cast<Tarvo::CPaneBuilderBase&>(*Tarvo::CFramePane::GetBuilder()).Measure(context, view);
  }
  Tarvo::CPane* Build(Tarvo::CView& parent, Tarvo::CExpressView& view) override {
    return new BrowserDynabar(parent, view);
  }
};

} // namespace

BrowserDynabar::BrowserDynabar(Tarvo::CView& parent, Tarvo::CExpressView& layout)
    : Tarvo::CFramePane(parent, layout) {}

BrowserDynabar::~BrowserDynabar() = default;

Tarvo::CViewBuilderBase* BrowserDynabar::GetBuilder() {
  static DynabarBuilder builder;
  return &builder;
}

} // namespace KelvraUI
