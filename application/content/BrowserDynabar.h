//===- application/content/BrowserDynabar.h - The browser window's dynabar ===//
//
// The dynabar is the framed bar under the browser window's tool bar that
// holds the path bar and the filter and sort frames. It is a frame pane
// and nothing more: the frames inside it and its view adjustment belong
// to the window's bars. Its layout builder is registered under
// "BrowserDynabar".
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_CONTENT_BROWSERDYNABAR_H
#define APPLICATION_CONTENT_BROWSERDYNABAR_H

#include "framework/views/CFramePane.h"

namespace KelvraUI {

class BrowserDynabar : public Tarvo::CFramePane {
public:
  BrowserDynabar(Tarvo::CView& parent, Tarvo::CExpressView& layout);
  ~BrowserDynabar() override;
  /// The builder of the layout class "BrowserDynabar"; measures as a frame
  /// pane does.
  static Tarvo::CViewBuilderBase* GetBuilder();
};

} // namespace KelvraUI

#endif
