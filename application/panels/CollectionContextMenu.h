//===- application/panels/CollectionContextMenu.h - The collections' menu -===//
//
// The context menu of the list of collections. The list makes one menu on
// first use, keeps it, and rebuilds its items before each pop-up for the
// row under the click, or for no row on empty space: New Smart Collection
// and New Collection always; for a collection Rename, Delete, Edit (smart
// collections only) and Add to or Remove from Favorites. The commands
// carry the collection's path as the parameter
// "Kelvra/ContextMenu/Collection/CollectionItemPath"; the list that
// receives them carries them out.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_PANELS_COLLECTIONCONTEXTMENU_H
#define APPLICATION_PANELS_COLLECTIONCONTEXTMENU_H

#include "core/cache/KelvraNode.h"
#include "framework/menus/CMenu.h"

namespace KelvraUI {

/// The row of the collections list a menu is built for: its collection's
/// node and whether it is a smart collection.
struct CollectionMenuRow {
  KelvraCore::KelvraNodeRef node;
  bool smart = false;
};

class CollectionContextMenu : public Tarvo::CMenu {
public:
  CollectionContextMenu();
  ~CollectionContextMenu() override;

  /// Empties the menu and adds the items for row (null: empty space). When
  /// adding an item throws, the menu is emptied and the exception passed on.
  void Rebuild(const CollectionMenuRow* row);
};

} // namespace KelvraUI

#endif
