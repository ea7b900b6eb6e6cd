//===- application/content/BrowserPaneContextMenus.cpp - Context clicks ----===//
//
// The content pane's context clicks: on empty space the background menu,
// on a cell the item menu of the cell's node and the selection (the cell
// selected alone first when it was not selected).
//
//===----------------------------------------------------------------------===//
#include "application/content/BrowserCell.h"
#include "application/content/BrowserPane.h"
#include "application/content/ClassicBrowserNodeAdapter.h"
#include "application/content/ThumbnailContextMenu.h"
#include "framework/runtime/CValueMessage.h"

namespace KelvraUI {

// Opens the two context menus of the pane. Each menu object is made on first use, kept by the pane
// and rebuilt on each request, so the returned pointers stay the pane's property. An open rename
// field is closed before a menu is filled, which may commit the typed name. A shown cell is asked
// for its own menu, and when it has none the click goes on as an ordinary one.
void BrowserPane::ClickNothingContext(const Tarvo::CMouseClick& click) {
  CloseEditField();
  SelectNone(Tarvo::kValue_Changed, true);
  if (Tarvo::CMenu* menu = GetNothingContextMenu())
    ClickContextMenu(click, *menu, 0);
}

Tarvo::CMenu* BrowserPane::GetNothingContextMenu() {
  if (!fNothingContextMenu)
    fNothingContextMenu = std::make_unique<ThumbnailContextMenu>();
  BuildBackgroundContextMenu(*fNothingContextMenu, fAdapter.get());
  return fNothingContextMenu.get();
}

void BrowserPane::ClickSheetCellContext(const Tarvo::CMouseClick& click, long index, long x, long y) {
  if (BrowserCell* cell = GetShownCell(index)) {
    if (!cell->IsSelected()) {
      // fContextSelecting is set only while SelectCell runs. The catch resets it before
      // rethrowing, so a failed selection cannot leave later selections marked as context clicks.
      fContextSelecting = true;
      try {
        SelectCell(index, false, false, Tarvo::kValue_Changed, true);
      } catch (...) {
        fContextSelecting = false;
        throw;
      }
      fContextSelecting = false;
    }
    bool selectFirst = false;
    if (Tarvo::CMenu* menu = cell->GetCellContextMenu(index, x, y, &selectFirst))
      ClickContextMenu(click, *menu, index);
    else
      cell->ClickCell(click, index, x, y);
    return;
  }
  bool selectFirst = false;
  if (GetSheetCellContextMenu(index, x, y, &selectFirst) == nullptr)
    ClickSheetCell(click, index, x, y);
}

Tarvo::CMenu* BrowserPane::GetSheetCellContextMenu(long index, long, long, bool* selectFirst) {
  if (selectFirst != nullptr)
    *selectFirst = true;
  BrowserCell* cell = GetShownCell(index);
  return cell != nullptr && cell->GetNode() ? GetCellContextMenu(cell->GetNode()) : nullptr;
}

Tarvo::CMenu* BrowserPane::GetCellContextMenu(const BrowserNodeRef& node) {
  CloseEditField();
  if (!fItemContextMenu)
    fItemContextMenu = std::make_unique<ThumbnailContextMenu>();
  // Read only after the edit field has closed, because the commit of a rename can re-sort the
  // cells. It is a copy, taken for this one menu.
  const KelvraCore::NodeList selection = GetSelectedNodes(true);
  fAdapter->UpdateIngredientsState();
  BuildItemContextMenu(*fItemContextMenu, fAdapter.get(), node, selection);
  return fItemContextMenu.get();
}

} // namespace KelvraUI
