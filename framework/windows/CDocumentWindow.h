//===- framework/windows/CDocumentWindow.h - The common kinds of window ----===//
//
// The window classes the framework derives for the common kinds, each with
// its builder registered under its class name:
//
//   CDocumentWindow  kind 1; Close (menu command or close box) closes the
//                    owning document when the owner is one, else the window
//   CAlert           kind 2: modal, disables its owner, cannot close, size,
//                    zoom or collapse; brings the program to the front
//   CDialog          kind 3: modal; the application menu stays enabled
//   CFloater         kind 4: a floating palette
//
// Each destructor disposes of the window first, while the object is still
// of its class, so its hooks run.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_WINDOWS_CDOCUMENTWINDOW_H
#define FRAMEWORK_WINDOWS_CDOCUMENTWINDOW_H

#include "framework/windows/CWindow.h"

namespace Tarvo {

class CDocumentWindow : public CWindow {
public:
  CDocumentWindow(CExecutable* owner, CExpressView& view);
  CDocumentWindow(CExecutable* owner, CFlags<unsigned long> features, const CWindowState& state,
                  CObjID id, bool autoOpen = false);
  ~CDocumentWindow() override;
  static CViewBuilderBase* GetBuilder();

  bool HandleMenu(const CMenuMessage& msg) override;
  bool HandleCommand(const CCommandMessage& msg) override;
};

class CAlert : public CWindow {
public:
  CAlert(CExecutable* owner, CExpressView& view);
  CAlert(CExecutable* owner, CFlags<unsigned long> features, const CWindowState& state, CObjID id);
  ~CAlert() override;
  static CViewBuilderBase* GetBuilder();
};

class CDialog : public CWindow {
public:
  CDialog(CExecutable* owner, CExpressView& view);
  CDialog(CExecutable* owner, CFlags<unsigned long> features, const CWindowState& state, CObjID id);
  ~CDialog() override;
  static CViewBuilderBase* GetBuilder();

  bool HandleMenu(const CMenuMessage& msg) override;
};

class CFloater : public CWindow {
public:
  CFloater(CExecutable* owner, CExpressView& view);
  CFloater(CExecutable* owner, CFlags<unsigned long> features, const CWindowState& state, CObjID id);
  ~CFloater() override;
  static CViewBuilderBase* GetBuilder();

  void Draw(const CRegion& region) override;
};

} // namespace Tarvo

#endif
