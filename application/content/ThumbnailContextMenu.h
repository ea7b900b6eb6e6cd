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
// script elements) comes through the ThumbnailMenuServices the program
// hands the application (ApplicationServices::SetThumbnailMenus); an
// application given none answers no and makes no submenus, and without a
// factory the items are added as they stand. The node tests are the nodes' own capability and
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

#include "core/cache/KelvraNode.h"
#include "framework/menus/CMenu.h"

namespace KelvraUI {

class ApplicationServices;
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

class ThumbnailMenuServices {
public:
  virtual ~ThumbnailMenuServices() = default;

  /// The contextual factory on the group (script elements, flags 0x15);
  /// null: the items are added as they stand.
  virtual std::unique_ptr<ThumbnailMenuFactory> MakeMenuFactory(Tarvo::CGroupItem* group) = 0;
  /// Whether the URI is one of the favourites.
  virtual bool IsFavorite(const Tarvo::CString& uri) = 0;
  /// The batch rename's test on the nodes.
  virtual bool CanBatchRename(const KelvraCore::NodeList& nodes) = 0;
  /// Whether the window shows the browser menu bar.
  virtual bool HasMenuBar(BrowserWindow* window) = 0;
  /// Whether the window's main view is the content pane.
  virtual bool ShowsContentPane(BrowserWindow* window) = 0;
  /// New submenus, the caller owns them (null: none): Sort, Open With
  /// (empty), and the window's Move to, Copy to and Export to menus filled
  /// with their targets and profiles.
  virtual Tarvo::CMenu* MakeSortMenu() = 0;
  virtual Tarvo::CMenu* MakeOpenWithMenu() = 0;
  /// Fills an Open With menu with the applications, the default marked.
  virtual void FillOpenWithMenu(Tarvo::CMenu& menu, const std::vector<KelvraCore::Opener*>& applications,
                                KelvraCore::Opener* defaultApplication) = 0;
  virtual Tarvo::CMenu* MakeMoveToMenu(BrowserWindow* window) = 0;
  virtual Tarvo::CMenu* MakeCopyToMenu(BrowserWindow* window) = 0;
  virtual Tarvo::CMenu* MakePublishToMenu(BrowserWindow* window) = 0;
  /// Menus that stay their owner's (null: none): the window's labels menu
  /// and the one frame-rate menu all item menus share.
  virtual Tarvo::CMenu* LabelMenu(BrowserWindow* window) = 0;
  virtual Tarvo::CMenu* FrameRateMenu() = 0;
  /// Appends the raw converter's preset names, rebuilt first when they
  /// changed.
  virtual void GloamPresetNames(std::vector<Tarvo::CString>& names) = 0;
  /// Whether raw settings were copied before.
  virtual bool HaveCopiedGloamPreset() = 0;
  /// While the File Info dialog runs; this body: never.
  virtual bool FileInfoRunning();
  /// Fills the Tools menu's Append Metadata and Replace Metadata
  /// submenus for the adapter (the Metadata panel's templates).
  virtual void FillTemplateMenus(Tarvo::CMenu& tools, BrowserNodeAdapter* adapter) = 0;
};

/// The services of an application given none: no factory, favourite,
/// batch rename, menu bar, submenu, raw preset or template menu; the
/// content pane shows. A base for services that give only some of these.
class NoThumbnailMenus : public ThumbnailMenuServices {
public:
  std::unique_ptr<ThumbnailMenuFactory> MakeMenuFactory(Tarvo::CGroupItem*) override { return {}; }
  bool IsFavorite(const Tarvo::CString&) override { return false; }
  bool CanBatchRename(const KelvraCore::NodeList&) override { return false; }
  bool HasMenuBar(BrowserWindow*) override { return false; }
  bool ShowsContentPane(BrowserWindow*) override { return true; }
  Tarvo::CMenu* MakeSortMenu() override { return nullptr; }
  Tarvo::CMenu* MakeOpenWithMenu() override { return nullptr; }
  void FillOpenWithMenu(Tarvo::CMenu&, const std::vector<KelvraCore::Opener*>&, KelvraCore::Opener*) override {}
  Tarvo::CMenu* MakeMoveToMenu(BrowserWindow*) override { return nullptr; }
  Tarvo::CMenu* MakeCopyToMenu(BrowserWindow*) override { return nullptr; }
  Tarvo::CMenu* MakePublishToMenu(BrowserWindow*) override { return nullptr; }
  Tarvo::CMenu* LabelMenu(BrowserWindow*) override { return nullptr; }
  Tarvo::CMenu* FrameRateMenu() override { return nullptr; }
  void GloamPresetNames(std::vector<Tarvo::CString>&) override {}
  bool HaveCopiedGloamPreset() override { return false; }
  void FillTemplateMenus(Tarvo::CMenu&, BrowserNodeAdapter*) override {}
};

/// The menu services of the services given; when they hold none,
/// NoThumbnailMenus.
ThumbnailMenuServices& ContextMenuServices(const ApplicationServices& services);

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
