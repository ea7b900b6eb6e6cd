//===- application/browser/PBrowserHanger.cpp -----------------------------===//
#include "application/browser/PBrowserHanger.h"

#include "application/browser/FramePaneBuilder.h"

namespace KelvraUI {

// Passes construction straight to the frame pane and hands out one static builder, made on the
// first GetBuilder call, which callers must not delete.
PBrowserHanger::PBrowserHanger(Tarvo::CView& parent, Tarvo::CExpressView& view)
    : Tarvo::CFramePane(parent, view) {}

PBrowserHanger::~PBrowserHanger() = default;

Tarvo::CViewBuilderBase* PBrowserHanger::GetBuilder() {
  static FramePaneBuilder<PBrowserHanger> builder("PBrowserHanger");
  return &builder;
}

} // namespace KelvraUI
