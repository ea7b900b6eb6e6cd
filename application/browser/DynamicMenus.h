//===- application/browser/DynamicMenus.h - Submenus that list what changes -===//
//
// The submenus of the menu bar whose items change while the program runs,
// and the functions that fill them: Open With (the applications for the
// selection), Move To and Copy To (recent folders, the folders of the
// other windows and the favourites, twins told apart), Export To (export
// services and presets), Develop Settings, Cache, Sort, Frame Rate and
// Workspace. The compact flyout and the content pane's context menu make
// their own instances of some and fill them with the same functions.
//
// Process-wide and unlocked: the Open With table (item identifier to
// application path, entries never removed) and the desktop path.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_BROWSER_DYNAMICMENUS_H
#define APPLICATION_BROWSER_DYNAMICMENUS_H

#include <cstdint>
#include <vector>

#include "core/nodes/InfosetValue.h"
#include "core/nodes/SortCriterion.h"
#include "framework/menus/CMenu.h"
#include "framework/text/CString.h"

namespace KelvraCore {
class Opener;
} // namespace KelvraCore

namespace Tarvo {
class CCommandMessage;
} // namespace Tarvo

namespace KelvraUI {

class BrowserDocument;
class FavoritesServices;
class PApplication;
struct RecentFolderEntry;
class WorkspaceLists;
class StMenuGroupFactory;
using KelvraCore::SortCriterion;

// The submenu classes -------------------------------------------------------------------------

class PBOpenWithMenu : public Tarvo::CMenu {
public:
  PBOpenWithMenu();
};

class PBOpenRecentMenu : public Tarvo::CMenu {
public:
  PBOpenRecentMenu();
};

class PBMoveToMenu : public Tarvo::CMenu {
public:
  PBMoveToMenu();
};

class PBCopyToMenu : public Tarvo::CMenu {
public:
  PBCopyToMenu();
};

class PBPublishToMenu : public Tarvo::CMenu {
public:
  PBPublishToMenu();
};

/// Filled by script menu elements only.
class PBPlaceMenu : public Tarvo::CMenu {
public:
  PBPlaceMenu();
};

/// Develop Settings: the raw converter's defaults, previous conversion,
/// copy, paste and clear; the window appends the presets.
class PBGloamMenu : public Tarvo::CMenu {
public:
  PBGloamMenu();
};

class PBCacheMenu : public Tarvo::CMenu {
public:
  PBCacheMenu();
};

/// Ascending, then the current document's sort criteria and Manually.
class PBSortMenu : public Tarvo::CMenu {
public:
  PBSortMenu();
};

/// One radio item per stack playback frame rate.
class PBStackFrameRateMenu : public Tarvo::CMenu {
public:
  PBStackFrameRateMenu();
};

class PBWorkspaceMenu : public Tarvo::CMenu {
public:
  PBWorkspaceMenu();
  /// Its commands, then one item per named workspace the lists know (null:
  /// none), the first six with Command-F1 to F6.
  virtual void Rebuild(const std::vector<Tarvo::CString>& names, WorkspaceLists* lists);
};

// Filling -----------------------------------------------------------------------------------

/// Fills the Open With menu: the maker's own applications, then the others
/// after a separator, each by display name. Empty without applications.
void FillOpenWithMenu(Tarvo::CMenu* menu, std::vector<KelvraCore::Opener*> applications,
                      KelvraCore::Opener* defaultApplication);
/// The item text of an application.
Tarvo::CString MakeOpenWithTitle(KelvraCore::Opener& application, bool isDefault);
/// The Open With table's path for the message's item; empty when none.
Tarvo::CString GetOpenWithApplicationPath(const Tarvo::CCommandMessage& message);
/// The applications for the selection and the default one, as the content
/// pane gives them: none for an empty selection or for one container,
/// application, link or collection file; the node's own for one other
/// node; those common to the files' extensions for several.
void CollectOpenWithApplications(const KelvraCore::NodeList& nodes,
                                 std::vector<KelvraCore::Opener*>& applications,
                                 KelvraCore::Opener*& defaultApplication);

/// The text of a Move To or Copy To target: three spaces and the name.
Tarvo::CString MakeMoveCopyTargetTitle(const Tarvo::CString& displayName);
/// Whether a recent folder may be listed as a target: a folder of the file
/// system that is gone (trashed, undone) is not.
bool RecentFolderPresent(const RecentFolderEntry& entry);
/// Fills either menu (null: skipped) with the application's recent
/// folders (null: none), the folders of the other windows and the
/// favourites' places, then Choose Folder...; the document (null: no
/// current folder) is left out of its own lists.
void FillMoveCopyMenus(FavoritesServices& places, PApplication* application, BrowserDocument* document,
                       Tarvo::CMenu* moveTo, Tarvo::CMenu* copyTo);
/// Fills the Export To menu with the export services and presets.
void FillPublishToMenu(Tarvo::CMenu* menu);
/// One radio item of the Sort submenu.
void AddSortCriterionItem(const SortCriterion& criterion, StMenuGroupFactory& factory);


} // namespace KelvraUI

#endif
