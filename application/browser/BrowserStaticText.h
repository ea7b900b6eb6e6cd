//===- application/browser/BrowserStaticText.h - Browser labels -----------===//
//
// A static text of the browser window whose colour follows the interface
// brightness (white on a dark interface, black on a light one) and which is
// never drawn dimmed, in an inactive window or disabled. Everything else,
// measuring included, is the framework static text's.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_BROWSER_BROWSERSTATICTEXT_H
#define APPLICATION_BROWSER_BROWSERSTATICTEXT_H

#include <cstdint>

#include "framework/controls/CStaticText.h"

namespace KelvraUI {

class BrowserStaticText : public Tarvo::CStaticText {
public:
  BrowserStaticText(Tarvo::CView& parent, Tarvo::CExpressView& layout);
  ~BrowserStaticText() override;

  /// The builder registered under "BrowserStaticText".
  static Tarvo::CViewBuilderBase* GetBuilder();

  void Draw(const Tarvo::CRegion& region) override;

  /// The text colour for the interface as it is now: 0xFFFFFFFF when dark,
  /// 0xFF000000 otherwise.
  static uint32_t TextColor();
};

} // namespace KelvraUI

#endif
