//===- framework/windows/CToolbar.cpp - Floating tool-bar windows ----------===//
#include "framework/windows/CToolbar.h"

#include "framework/drawing/CFrameGraphic.h"
#include "framework/drawing/CSystemPort.h"
#include "framework/runtime/CMessage.h"
#include "framework/runtime/SystemProbes.h"
#include "framework/windows/CWindowBuilder.h"

namespace Tarvo {

// Runs a tool bar as a window of kind kWin_Toolbar: outside Aqua a 3D frame is drawn over the
// finished window content, and an OK key retires the target before the base class sees the key.
CViewBuilderBase* CToolbar::GetBuilder() {
  static CWindowBuilder<CToolbar> builder("CToolbar");
  return &builder;
}

CToolbar::CToolbar(CExecutable* owner, CExpressView& view) : CWindow(owner, kWin_Toolbar, view) {}

CToolbar::~CToolbar() = default;

void CToolbar::DrawOutFrame(CWindow& window) {
  if (GAquaAppearance())
    return;
  if (CSystemPort* port = window.GetPort())
    port->DrawGraphic(CFrameGraphic(window.Bounds(), kFrameOut3D));
}

void CToolbar::Draw(const CRegion& region) {
  CWindow::Draw(region);
  DrawOutFrame(*this);
}

bool CToolbar::HandleKeyboard(const CKeyboardMessage& msg) {
  // The result of RetireTarget is dropped, so CWindow handles the key whether or not the target
  // gave way.
  if (IsVisible() && IsActive() && IsAble() && msg.IsOK() && IsTarget())
    RetireTarget(false);
  return CWindow::HandleKeyboard(msg);
}

} // namespace Tarvo
