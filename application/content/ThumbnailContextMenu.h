//===- application/content/ThumbnailContextMenu.h - The pane's context menus ---===//
//
// A right click (or a control-click) in the content pane opens one of two
// menus, both ThumbnailContextMenu objects refilled each time they open:
// the background menu for empty space and the item menu for a cell. Only
// items whose condition holds are added (never disabled ones); separators
// go between the groups as each item's rule says.
//
// What the fillings need from above the content pane (the favourites, the
// batch rename test, the window's submenus and menu bar, the raw
// converter's presets, the File Info dialog, the menu factory that adds
// script elements) comes through ThumbnailMenuCalls, which the program
// installs; a null entry answers no, and without a factory the items are
// added as they stand. The node tests are the nodes' own capability and
// descriptor answers: 0 no, 1 yes, 2 not known yet ("yes" below means 1).
//
// The item menu tests the acted-on nodes one after the other and stops
// after half a second; unanswered tests count as no, eject as yes.
// A failure while filling empties the menu and passes on.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_CONTENT_THUMBNAILCONTEXTMENU_H
#define APPLICATION_CONTENT_THUMBNAILCONTEXTMENU_H

#include <memory>
#include <vector>

#include "core/nodes/cache/KelvraNode.h"
#include "framework/menus/CMenu.h"

namespace KelvraUI {

class BrowserNodeAdapter;
class BrowserWindow;

class ThumbnailContextMenu : public Tarvo::CMenu {
public:
  ThumbnailContextMenu();
  ~ThumbnailContextMenu() override;
};

/// Adds items to one menu group; each add answers whether anything was
/// added (the item, or elements around it).
class ThumbnailMenuFactory {
public:
  virtual ~ThumbnailMenuFactory() = default;
  /// The separator goes before the item unless the group is empty.
  virtual bool AddCommand(const Tarvo::CString& title, Tarvo::CItemID id, bool separatorBefore,
                          bool include, Tarvo::CItemFlags flags);
  /// Only with a submenu; the item owns it unless owns is clear.
  virtual bool AddSubMenu(const Tarvo::CString& title, Tarvo::CItemID item, Tarvo::CMenuID menu,
                          Tarvo::CMenu* submenu, bool separatorBefore, bool owns);

  explicit ThumbnailMenuFactory(Tarvo::CGroupItem* group) : fGroup(group) {}

protected:
  Tarvo::CGroupItem* fGroup;
};

struct ThumbnailMenuCalls {
  /// The contextual factory on the group (script elements, flags 0x15).
  std::unique_ptr<ThumbnailMenuFactory> (*makeFactory)(Tarvo::CGroupItem* group) = nullptr;
  /// Whether the URI is one of the favourites.
  bool (*isFavorite)(const Tarvo::CString& uri) = nullptr;
  /// The batch rename's test on the nodes.
  bool (*canBatchRename)(const KelvraCore::NodeList& nodes) = nullptr;
  /// Whether the window shows the browser menu bar.
  bool (*hasMenuBar)(BrowserWindow* window) = nullptr;
  /// Whether the window's main view is the content pane.
  bool (*showsContentPane)(BrowserWindow* window) = nullptr;
  /// New submenus, the caller owns them: Sort, Open With (empty), and the
  /// window's Move to, Copy to and Export to menus filled with their
  /// targets and profiles.
  Tarvo::CMenu* (*makeSortMenu)() = nullptr;
  Tarvo::CMenu* (*makeOpenWithMenu)() = nullptr;
  Tarvo::CMenu* (*makeMoveToMenu)(BrowserWindow* window) = nullptr;
  Tarvo::CMenu* (*makeCopyToMenu)(BrowserWindow* window) = nullptr;
  Tarvo::CMenu* (*makePublishToMenu)(BrowserWindow* window) = nullptr;
  /// Menus that stay their owner's: the window's labels menu and the one
  /// frame-rate menu all item menus share.
  Tarvo::CMenu* (*labelMenu)(BrowserWindow* window) = nullptr;
  Tarvo::CMenu* (*frameRateMenu)() = nullptr;
  /// The raw converter's preset names, rebuilt first when they changed.
  void (*gloamPresetNames)(std::vector<Tarvo::CString>& names) = nullptr;
  /// Whether raw settings were copied before.
  bool (*haveCopiedGloamPreset)() = nullptr;
  /// While the File Info dialog runs.
  bool (*fileInfoRunning)() = nullptr;
};
const ThumbnailMenuCalls& GetThumbnailMenuCalls();
/// Installs calls; answers the previous.
ThumbnailMenuCalls SetThumbnailMenuCalls(const ThumbnailMenuCalls& calls);

/// The background menu for the adapter's current folder; stays empty
/// without an adapter, window or folder.
void BuildBackgroundContextMenu(Tarvo::CMenu& menu, BrowserNodeAdapter* adapter);
/// The item menu for the clicked item and the selection (the item alone
/// when the selection is empty).
void BuildItemContextMenu(Tarvo::CMenu& menu, BrowserNodeAdapter* adapter,
                          const KelvraCore::KelvraNodeRef& item, const KelvraCore::NodeList& selection);

/// The half-second budget of the item menu's node tests; tests set it.
void SetItemMenuTestBudget(double seconds);

} // namespace KelvraUI

#endif
