//===- framework/windows/CDocumentWindow.cpp - The common kinds of window --===//
#include "framework/windows/CDocumentWindow.h"

#include "framework/drawing/CSystemPort.h"
#include "framework/runtime/CApplication.h"
#include "framework/runtime/CMessage.h"
#include "framework/runtime/FrameworkIDs.h"
#include "framework/runtime/SystemProbes.h"
#include "framework/windows/CWindowBuilder.h"

namespace Tarvo {

namespace {
template <class T> CWindowBuilder<T>& BuilderOf(const char* name) {
  static CWindowBuilder<T> builder(name);
  return builder;
}
} // namespace

// Document windows ------------------------------------------------------------------------

CDocumentWindow::CDocumentWindow(CExecutable* owner, CExpressView& view)
    : CWindow(owner, kWin_Document, view) {}

CDocumentWindow::CDocumentWindow(CExecutable* owner, CFlags<unsigned long> features,
                                 const CWindowState& state, CObjID id, bool autoOpen)
    : CWindow(owner, kWin_Document, features, state, id, autoOpen) {}

CDocumentWindow::~CDocumentWindow() { DestructWindow(); }

CViewBuilderBase* CDocumentWindow::GetBuilder() {
  return &BuilderOf<CDocumentWindow>("CDocumentWindow");
}

bool CDocumentWindow::HandleMenu(const CMenuMessage& msg) {
  if (msg.ID() == kCmnd_Close.ID()) {
    msg.SetEnabled(true);
    return true;
  }
  return false;
}

bool CDocumentWindow::HandleCommand(const CCommandMessage& msg) {
  if (msg.ID() == kID_CloseBox.ID() || msg.ID() == kCmnd_Close.ID()) {
    if (auto* document = dynamic_cast<CDocument*>(Owner()))
      document->SetClosing(true);
    else
      SetClosing(true);
    return true;
  }
  return CWindow::HandleCommand(msg);
}

// Alerts ------------------------------------------------------------------------------------

CAlert::CAlert(CExecutable* owner, CExpressView& view) : CWindow(owner, kWin_Alert, view) {}

CAlert::CAlert(CExecutable* owner, CFlags<unsigned long> features, const CWindowState& state,
               CObjID id)
    : CWindow(owner, kWin_Alert, features, state, id, false) {}

CAlert::~CAlert() { DestructWindow(); }

CViewBuilderBase* CAlert::GetBuilder() { return &BuilderOf<CAlert>("CAlert"); }

// Dialogs ------------------------------------------------------------------------------------

CDialog::CDialog(CExecutable* owner, CExpressView& view) : CWindow(owner, kWin_Dialog, view) {}

CDialog::CDialog(CExecutable* owner, CFlags<unsigned long> features, const CWindowState& state,
                 CObjID id)
    : CWindow(owner, kWin_Dialog, features, state, id, false) {}

CDialog::~CDialog() { DestructWindow(); }

CViewBuilderBase* CDialog::GetBuilder() { return &BuilderOf<CDialog>("CDialog"); }

bool CDialog::HandleMenu(const CMenuMessage& msg) {
  if (msg.ID() == kMenu_Apple.ID()) {
    msg.SetEnabled(true);
    return true;
  }
  return false;
}

// Floaters -------------------------------------------------------------------------------------

CFloater::CFloater(CExecutable* owner, CExpressView& view) : CWindow(owner, kWin_Palette, view) {}

CFloater::CFloater(CExecutable* owner, CFlags<unsigned long> features, const CWindowState& state,
                   CObjID id)
    : CWindow(owner, kWin_Palette, features, state, id, false) {}

CFloater::~CFloater() { DestructWindow(); }

CViewBuilderBase* CFloater::GetBuilder() { return &BuilderOf<CFloater>("CFloater"); }

void CFloater::Draw(const CRegion& region) {
  CWindow::Draw(region);
  if (GAquaAppearance() || GetPort() == nullptr)
    return;
  // A raised frame around the palette: light above and left, dark below
  // and right.
  const CRectL b = Bounds();
  CSystemPort& port = *GetPort();
  const CPen light(CColor(0xFFFFFF), 1, 1), dark(CColor(0x808080), 1, 1);
  port.DrawLine(b.left, b.top, b.right - 1, b.top, light);
  port.DrawLine(b.left, b.top, b.left, b.bottom - 1, light);
  port.DrawLine(b.left, b.bottom - 1, b.right - 1, b.bottom - 1, dark);
  port.DrawLine(b.right - 1, b.top, b.right - 1, b.bottom - 1, dark);
}

} // namespace Tarvo
