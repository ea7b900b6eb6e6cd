//===- framework/windows/CToolbar.h - Floating tool-bar windows ------------===//
//
// A floating tool bar that hands the keyboard back to the window
// underneath when Return or Enter is pressed in it.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_WINDOWS_CTOOLBAR_H
#define FRAMEWORK_WINDOWS_CTOOLBAR_H

#include "framework/windows/CWindow.h"

namespace Tarvo {

class CToolbar : public CWindow {
public:
  CToolbar(CExecutable* owner, CExpressView& view);
  ~CToolbar() override;

  /// The builder registered under "CToolbar".
  static CViewBuilderBase* GetBuilder();

  void Draw(const CRegion& region) override;
  bool HandleKeyboard(const CKeyboardMessage& msg) override;

  /// Draws the raised frame around window's bounds where the appearance
  /// is not Aqua.
  static void DrawOutFrame(CWindow& window);
};

} // namespace Tarvo

#endif
