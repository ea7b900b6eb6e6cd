//===- application/panels/FolderContextMenu.h - A folder row's menu ------===//
//
// The context menu of a Folders row, refilled for every click from the
// row's node: what the node allows (an unknown answer offers an item only
// where the operation itself refuses: Paste, Move to Trash, Rename), the
// application's node clipboard and the favourites model. The chosen item
// comes back to the list as a command; HandleFolderContextCommand carries
// it out for the row the menu was made for.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_PANELS_FOLDERCONTEXTMENU_H
#define APPLICATION_PANELS_FOLDERCONTEXTMENU_H

#include "core/extensions/ExtensionTypes.h"
#include "framework/menus/CMenu.h"

namespace Tarvo {
class CCommandMessage;
}

namespace KelvraUI {

class FoldersList;
class FoldersNode;
class PApplication;

class FolderContextMenu : public Tarvo::CMenu {
public:
  /// "Kelvra/ContextMenu/Folders", menu flags 16.
  FolderContextMenu();
  /// Empties the menu and, for a node, fills it, with Paste while the
  /// application (null: none) holds items; a filling that throws leaves
  /// the menu empty.
  void Populate(const KelvraCore::KelvraNodeRef& node, PApplication* application);
};

/// The menu's commands for the row; false for any other command. Every
/// command of the menu but New Folder, Delete and Reveal is answered here.
bool HandleFolderContextCommand(FoldersList& list, FoldersNode* row,
                                const Tarvo::CCommandMessage& message);

} // namespace KelvraUI

#endif
