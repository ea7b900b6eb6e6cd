//===- application/browser/PBrowserHanger.h - The bars over the content ---===//
//
// The pane class of the hangers: the thin bars that the window stacks
// above and below the thumbnails (search, collection, linked files, the
// list view's header and the two navigation-bar frames). It is a frame
// pane and nothing more; the window reaches the bars through their view
// identifiers. Layouts name it "PBrowserHanger".
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_BROWSER_PBROWSERHANGER_H
#define APPLICATION_BROWSER_PBROWSERHANGER_H

#include "framework/views/CFramePane.h"

namespace Tarvo {
class CViewBuilderBase;
}

namespace KelvraUI {

class PBrowserHanger : public Tarvo::CFramePane {
public:
  PBrowserHanger(Tarvo::CView& parent, Tarvo::CExpressView& view);
  ~PBrowserHanger() override;

  /// The builder registered under "PBrowserHanger": measures like a frame
  /// pane.
  static Tarvo::CViewBuilderBase* GetBuilder();
};

} // namespace KelvraUI

#endif
