//===- application/panels/PanelViews.h - What the panels' lists share ----===//
//
// Pieces the side panels' lists have in common:
//
//   PanelPaneBuilder   the layout builder of a pane class, which builds it
//                      as `new Pane(parent, view)`; a pane that needs more
//                      specialises Build
//   TabPaneBuilder     the layout builder of a side panel's pane, built
//                      only in a browser window with a document, for the
//                      panel that the document's tab hub names
//   DrawNodeIcon       a row's node icon: its themed icon, else its pixels,
//                      asked for with the row's callback handle, so that
//                      the row hears when it arrives; nothing until then
//   DragWithOutline    runs a drag of a row whose image is a two-pixel
//                      frame around the row's rectangle
//   ForgetSheetRow     what a list does when a row goes: each pointer that
//                      names the row is cleared, and the selection too when
//                      it is the row or lies inside it
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_PANELS_PANELVIEWS_H
#define APPLICATION_PANELS_PANELVIEWS_H

#include <initializer_list>

#include "application/browser/BrowserWindow.h"
#include "application/browser/PBrowserTabHub.h"
#include "application/panels/LivenessToken.h"
#include "core/cache/KelvraNode.h"
#include "framework/controls/CListSheet.h"
#include "framework/views/CBuilders.h"

namespace Tarvo {
class CDrag;
class CMouseClick;
class CView;
} // namespace Tarvo

namespace KelvraUI {

class Draw2DContext;

template <class Pane> class PanelPaneBuilder : public Tarvo::CPaneBuilder<Tarvo::CPane> {
public:
  explicit PanelPaneBuilder(const char* name) : Tarvo::CPaneBuilder<Tarvo::CPane>(name) {}
  void SetGlobals(Tarvo::CExpressView&) override {}
  Tarvo::CPane* Build(Tarvo::CView& parent, Tarvo::CExpressView& view) override {
    return new Pane(parent, view);
  }
};

template <class Pane, PBrowserTabPanel* (PBrowserTabHub::*Panel)() const>
class TabPaneBuilder : public Tarvo::CPaneBuilder<Tarvo::CPane> {
public:
  explicit TabPaneBuilder(const char* name) : Tarvo::CPaneBuilder<Tarvo::CPane>(name) {}
  void SetGlobals(Tarvo::CExpressView&) override {}
  Tarvo::CPane* Build(Tarvo::CView& parent, Tarvo::CExpressView& view) override {
    auto* window = dynamic_cast<BrowserWindow*>(parent.GetWindow());
    if (window == nullptr || window->GetDocument() == nullptr)
      return nullptr;
    PBrowserTabPanel* panel = (GetOrCreateTabHub(window->GetDocument())->*Panel)();
    if (panel == nullptr)
      return nullptr;
    return new Pane(parent, view, *panel);
  }
};

/// Draws a themed icon into the top-left square of rect (its shorter
/// side); false when it has no pixels.
bool DrawMaskIcon(Draw2DContext& context, Tarvo::CMaskIcon& icon, const Tarvo::CRectL& rect);

/// Draws the node's icon into the top-left square of rect (its shorter
/// side), or its pixels into rect.
void DrawNodeIcon(Draw2DContext& context, const KelvraCore::KelvraNodeRef& node,
                  const CoreArgHandle& handle, const Tarvo::CRectL& rect);

/// Drags from `view` (rect in its coordinates, click as the view got it)
/// with the row's outline as the drag image; the drag's result.
bool DragWithOutline(Tarvo::CView& view, Tarvo::CDrag& drag, const Tarvo::CRectL& rect,
                     const Tarvo::CMouseClick& click);

template <class Row>
void ForgetSheetRow(Tarvo::CListSheet& sheet, const Tarvo::CListSheetNode* row,
                    std::initializer_list<Row**> pointers) {
  for (Row** pointer : pointers)
    if (*pointer == row)
      *pointer = nullptr;
  Tarvo::CListSheetSlot* selected = sheet.SelectedSlot();
  if (selected == row || (selected != nullptr && selected->PathContains(row)))
    sheet.Tarvo::CListSheet::SetSelectedSlot(nullptr, false);
}

} // namespace KelvraUI

#endif // APPLICATION_PANELS_PANELVIEWS_H
