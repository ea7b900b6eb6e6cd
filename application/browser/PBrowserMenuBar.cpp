//===- application/browser/PBrowserMenuBar.cpp ----------------------------===//
#include "application/browser/PBrowserMenuBar.h"

#include <map>
#include <string>

#include <string>
#include <vector>

#include "application/browser/BrowserDocument.h"
#include "application/browser/BrowserWindow.h"
#include "application/browser/BrowserWorkspace.h"
#include "application/browser/CommandIDs.h"
#include "application/browser/DynamicMenus.h"
#include "application/browser/MenuElements.h"
#include "application/browser/PBrowserTabHub.h"
#include "application/browser/WindowSelectionRelay.h"
#include "application/browser/WorkspaceSwitcher.h"
#include "application/content/BrowserNodeAdapter.h"
#include "application/content/BrowserPane.h"
#include "application/content/PaneSelectionCommands.h"
#include "application/shell/ApplicationServices.h"
#include "application/shell/DocumentHost.h"
#include "application/shell/LabelRatingCommands.h"
#include "application/shell/PApplication.h"
#include "application/shell/PPreferences.h"
#include "application/shell/RecentItems.h"
#include "application/shell/SortCriteria.h"
#include "application/shell/SynchronizedWindows.h"
#include "application/shell/Workspaces.h"
#include "core/extensions/ExtensionTypes.h"
#include "core/nodes/InfosetValue.h"
#include "core/cache/KelvraNode.h"
#include "framework/runtime/CMessenger.h"
#include "framework/runtime/CProcess.h"
#include "framework/runtime/FrameworkIDs.h"
#include "framework/windows/CWindow.h"

namespace KelvraUI {

using Tarvo::CItemFlags;
using Tarvo::CItemID;
using Tarvo::CKeyCommand;
using Tarvo::CMenu;
using Tarvo::CMenuID;
using Tarvo::CString;

namespace {

// Builds the main menu bar and refills its changing menus as windows, folders and workspaces
// change. Construction fills File, Edit, Label, Tools and Help through StMenuFactory, mostly from
// tables of Row, and leaves View, Stacks and Window empty; Refresh fills those later and brings
// the list submenus up to date. HandleKeyCommand may build the Window menu earlier, because the
// workspace keys live in it. gBar holds the one shared bar: MakeBrowserMenuBar or
// GetBrowserMenuBar sets it, and the destructor of that bar clears it.
PBrowserMenuBar* gBar = nullptr;

constexpr unsigned long kSubMenuFlags = 20;
/// The framework's key code of F1; F2 to F12 follow it.
constexpr unsigned long kFirstFunctionKey = 100;

CItemFlags Flags(unsigned long f) { return CItemFlags(f); }

/// One row of a menu table: a command, a check item or a submenu.
struct Row {
  // The kind decides which other fields AddRows reads: kCommand and kCheck use key and flags,
  // while kSubMenu ignores both and uses menuID, menuTitle and menuFlags instead.
  enum Kind { kCommand, kCheck, kSubMenu } kind;
  const char* id;       ///< item identifier name; null: none (a heading)
  const char* title;
  const char* key;      ///< key command text; null: none
  bool separator;
  unsigned long flags;
  // Must be set in a kSubMenu row, since MakeListSubmenu turns it into a std::string without a
  // null check.
  const char* menuID = nullptr; ///< the submenu's id
  // Title of the submenu itself; null takes the row's own title. Like menuFlags, it has no effect
  // for the ids that MakeListSubmenu knows, because those menus are made without it.
  const char* menuTitle = nullptr;
  unsigned long menuFlags = kSubMenuFlags;
};

/// The submenus that fill themselves, by the id of their item's menu.
CMenu* MakeListSubmenu(const char* menuID) {
  // Copied into a string so that the comparisons below look at the characters and not at the
  // pointers.
  const std::string id(menuID);
  if (id == "submenu/Gloam")
    return new PBGloamMenu;
  if (id == "submenu/Cache")
    return new PBCacheMenu;
  if (id == "submenu/Sort")
    return new PBSortMenu;
  if (id == "submenu/FrameRate")
    return new PBStackFrameRateMenu;
  // Null tells AddRows to make a plain CMenu under the same id.
  return nullptr;
}

// A null name gives the default CItemID, which the Rating and Label headings of the Label menu
// rely on.
CItemID ItemOf(const char* name) { return name != nullptr ? CItemID(name) : CItemID(); }

/// Adds the rows through the factory; a submenu row makes its menu first.
void AddRows(StMenuFactory& factory, const Row* rows, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const Row& r = rows[i];
    const CString title(r.title);
    switch (r.kind) {
    case Row::kCommand:
      if (r.key != nullptr)
        factory.AddKeyCommand(title, CKeyCommand(r.key), ItemOf(r.id), r.separator, true,
                              Flags(r.flags));
      else
        factory.AddCommand(title, ItemOf(r.id), r.separator, true, Flags(r.flags));
      break;
    case Row::kCheck:
      if (r.key != nullptr)
        factory.AddKeyCheckItem(title, CKeyCommand(r.key), ItemOf(r.id), r.separator, true,
                                Flags(r.flags));
      else
        factory.AddCheckItem(title, ItemOf(r.id), r.separator, true, Flags(r.flags));
      break;
    case Row::kSubMenu: {
      const CMenuID menuID(r.menuID);
      CMenu* submenu = MakeListSubmenu(r.menuID);
      if (submenu == nullptr)
        submenu = new CMenu(CString(r.menuTitle != nullptr ? r.menuTitle : r.title), menuID,
                            Flags(r.menuFlags));
      // AddSubMenu is called with its default owns, so the new item takes the submenu over. When
      // the answer is false no item took it, and it has to be deleted here or it would leak.
      if (!factory.AddSubMenu(title, ItemOf(r.id), menuID, submenu, r.separator))
        delete submenu;
      break;
    }
    }
  }
}

// Takes the count from the array's type, so a table can gain or lose rows without a number to keep
// in step. The pointer form above serves the File menu's partly used table and the vector of
// RatingRows.
template <size_t N>
void AddRows(StMenuFactory& factory, const Row (&rows)[N]) {
  AddRows(factory, rows, N);
}

/// A placeholder item in a list submenu until its list is filled.
void AddPlaceholder(CMenu* menu, const char* id, const char* title) {
  // The factory's destructor runs when this function returns and inserts the script elements
  // registered at the end of the submenu, so these land after the placeholder.
  StMenuFactory factory(menu);
  factory.AddCommand(CString(title), CItemID(id), false, true, Flags(7));
}

// Null in three cases: no application, no current document, or a current document of another type.
// Callers have to expect null even while some document is open.
BrowserDocument* CurrentBrowserDocument() {
  Tarvo::CApplication* app = Tarvo::CApplication::Get();
  return app != nullptr ? dynamic_cast<BrowserDocument*>(app->GetCurrentDocument()) : nullptr;
}

// Counts a document of whatever type, so this can be true while CurrentBrowserDocument gives null.
// RebuildWindowMenu asks both: this one decides on New Synchronized Window, the other on the panel
// items.
bool HasCurrentDocument() {
  Tarvo::CApplication* app = Tarvo::CApplication::Get();
  return app != nullptr && app->GetCurrentDocument() != nullptr;
}

// The fixed menus -----------------------------------------------------------------------------

CMenu* BuildFileMenu(Tarvo::CMenuBar* bar, const ApplicationServices& services) {
  auto* menu = new CMenu(bar, CString("$$$/Kelvra/Menu/File/Title=File"), CMenuID("File"),
                         Flags(0));
  menu->SetDoesUpdate(false);
  menu->SetEnabledByDefault(true);
  menu->SetEnabled(true);
  try {
    // Declared inside the try block so that its destructor, which inserts the elements registered
    // at the end of the menu, has run before the menu is returned, and before DisposeAll clears
    // the items after an exception.
    StMenuFactory factory(menu);
    // Row 0 lends only its title and key. Its identifier is a framework CItemID, which the id
    // field, a plain name, cannot hold, so it is added by a call of its own.
    const Row rows[] = {
        {Row::kCommand, nullptr, "$$$/Kelvra/Menu/File/NewWindow=New Window",
         "$$$/Kelvra/Shortcut/MenuBar/NewWindow=cmd+n", false, 0},
        {Row::kCommand, "NewFolder", "$$$/Kelvra/Menu/File/NewFolder=New Folder",
         "$$$/Kelvra/Shortcut/MenuBar/NewFolder=shift+cmd+n", false, 0},
        {Row::kCommand, "Open", "$$$/Kelvra/Menu/File/Open=Open",
         "$$$/Kelvra/Shortcut/MenuBar/Open=cmd+o", false, 0},
    };
    // kCmnd_New is the framework's own identifier.
    factory.AddKeyCommand(CString(rows[0].title), CKeyCommand(rows[0].key),
                          Tarvo::kCmnd_New.ID(), false, true, Flags(0));
    // Starts behind row 0 and takes the other 2 of the 3 rows: New Folder and Open.
    AddRows(factory, rows + 1, 2);
    auto* openWith = new PBOpenWithMenu;
    AddPlaceholder(openWith, "DummyOpenWith",
                   "$$$/Kelvra/Menu/File/OpenWith/NoneAvailable=<none available>");
    factory.AddSubMenu(CString("$$$/Kelvra/Menu/File/OpenWith=Open With"), CItemID("OpenWith"),
                       CMenuID("submenu/OpenWith"), openWith, false);
    // Before startup is complete the submenu goes in empty. Refresh looks for exactly that, an
    // item count of 0, and fills it then.
    auto* recent = new PBOpenRecentMenu;
    if (PApplication* app = services.Application(); app != nullptr && app->IsStartupComplete())
      BuildOpenRecentMenu(*recent);
    factory.AddSubMenu(CString("$$$/Kelvra/Menu/File/OpenRecent=Open Recent"),
                       CItemID("item/OpenRecent"), CMenuID("submenu/OpenRecent"), recent, false);
    const Row middle[] = {
        {Row::kCommand, "OpenInGloam", "$$$/Kelvra/Menu/File/OpenInGloam=Open in Gloam...",
         "$$$/Kelvra/Shortcut/MenuBar/OpenInGloam=cmd+r", false, 0},
    };
    AddRows(factory, middle);
    factory.AddKeyCommand(CString("$$$/Kelvra/Menu/File/Close=Close Window"),
                          CKeyCommand("$$$/Kelvra/Shortcut/MenuBar/CloseWindow=cmd+w"),
                          Tarvo::kCmnd_Close.ID(), false, true, Flags(0));
    const Row rest[] = {
        {Row::kCommand, "MoveToTrash", "$$$/Kelvra/Menu/File/MoveToTrash/Mac=Move to Trash",
         "$$$/Kelvra/Shortcut/MenuBar/MoveToTrashMac=cmd+backspace", false, 0},
        {Row::kCommand, "Eject", "$$$/Kelvra/Menu/File/Eject=Eject",
         "$$$/Kelvra/Shortcut/MenuBar/Eject=cmd+e", false, 0},
        {Row::kCommand, "ReturnToApplication",
         "$$$/Kelvra/Menu/File/Return=Return to <application>",
         "$$$/Kelvra/Shortcut/MenuBar/ReturnToApplication=alt+cmd+o", true, 0},
        {Row::kCommand, "Reveal", "$$$/Kelvra/Menu/File/RevealFinder=Reveal in File Manager", nullptr,
         false, 0},
        {Row::kCommand, "RevealInKelvra", "$$$/Kelvra/Menu/File/RevealInKelvra=Reveal in Kelvra",
         nullptr, false, 0},
        {Row::kCommand, "ImageIngest",
         "$$$/Kelvra/Menu/Tools/ImageIngest=Get Photos from Camera...", nullptr, true, 0},
    };
    AddRows(factory, rest);
    struct Target {
      const char* item;
      const char* menu;
      const char* title;
      const char* placeholder;
      bool separator;
    } targets[] = {
        {"item/MoveToTarget", "submenu/MoveTo", "$$$/Kelvra/Menu/MoveTo=Move to", "DummyMoveTo",
         true},
        {"item/CopyToTarget", "submenu/CopyTo", "$$$/Kelvra/Menu/CopyTo=Copy to", "DummyCopyTo",
         false},
        {"item/PublishToProfile", "submenu/PublishTo", "$$$/Kelvra/Menu/ExportTo=Export to",
         "DummyCopyTo", false},
    };
    // The menu id picks the submenu's class, and the last branch stands for submenu/PublishTo. The
    // ids are used again by GetMoveToMenu, GetCopyToMenu and RefreshListMenus to find these
    // submenus, so a change here must be made there too.
    for (const Target& t : targets) {
      CMenu* sub = nullptr;
      if (std::string(t.menu) == "submenu/MoveTo")
        sub = new PBMoveToMenu;
      else if (std::string(t.menu) == "submenu/CopyTo")
        sub = new PBCopyToMenu;
      else
        sub = new PBPublishToMenu;
      AddPlaceholder(sub, t.placeholder,
                     "$$$/Kelvra/Menu/File/MoveOrCopyTo/NoneAvailable=<none available>");
      factory.AddSubMenu(CString(t.title), CItemID(t.item), CMenuID(t.menu), sub, t.separator);
    }
    factory.AddSubMenu(CString("$$$/Kelvra/Menu/File/Place=Place"), CItemID("item/Place"),
                       CMenuID("submenu/Place"), new PBPlaceMenu, false);
    const Row tail[] = {
        {Row::kCommand, "ToggleAsFavorite", "$$$/Kelvra/Menu/File/AddFavorite=Add to Favorites",
         nullptr, false, 0},
        {Row::kCommand, "DadiZizu", "$$$/Kelvra/Menu/File/DadiZizu=File Info...",
         "$$$/Kelvra/Shortcut/MenuBar/FileInfoSimple=cmd+i", true, 0},
    };
    AddRows(factory, tail);
  } catch (...) {
    // Drops the items made so far and passes the error on to the bar's constructor, which then
    // clears the whole bar. The menu itself is not deleted here because it was made with the bar
    // as its parent. Tools and Help do the same, whereas Edit and Label keep a partly filled menu
    // and let the bar go on.
    menu->DisposeAll();
    throw;
  }
  return menu;
}

CMenu* BuildEditMenu(Tarvo::CMenuBar* bar) {
  auto* menu = new CMenu(bar, CString("$$$/Kelvra/Menu/Edit/Title=Edit"), CMenuID("Edit"),
                         Flags(0));
  try {
    StMenuFactory factory(menu);
    // Plays the part of Row for commands whose identifiers are framework constants: it holds a
    // CItemID where Row holds a name.
    struct Framework {
      CItemID id;
      const char* title;
      const char* key;
      bool separator;
    };
    const Framework head[] = {
        {Tarvo::kCmnd_UndoRedo.ID(), "$$$/Kelvra/Menu/Edit/Undo=Undo",
         "$$$/Kelvra/Shortcut/MenuBar/Undo=cmd+z", false},
        {Tarvo::kCmnd_Cut.ID(), "$$$/Kelvra/Menu/Edit/Cut=Cut",
         "$$$/Kelvra/Shortcut/MenuBar/Cut=cmd+x", true},
        {Tarvo::kCmnd_Copy.ID(), "$$$/Kelvra/Menu/Edit/Copy=Copy",
         "$$$/Kelvra/Shortcut/MenuBar/Copy=cmd+c", false},
        {Tarvo::kCmnd_Paste.ID(), "$$$/Kelvra/Menu/Edit/Paste=Paste",
         "$$$/Kelvra/Shortcut/MenuBar/Paste=cmd+v", false},
    };
    for (const Framework& f : head)
      factory.AddKeyCommand(CString(f.title), CKeyCommand(f.key), f.id, f.separator, true,
                            Flags(0));
    // Starts at 0, so without preferences Duplicate gets no shortcut; only the value 1 gives it
    // cmd+d. The value is read while the bar is built, so a later change does not alter this item.
    // While a browser window is current, HandleKeyCommand catches cmd+d before the menus see it,
    // whichever form was added.
    uint32_t commandD = 0;
    if (PPreferences* prefs = GetPreferences())
      prefs->GetUnsigned(CString("DNSACommandDOperation"), commandD);
    if (commandD == 1)
      factory.AddKeyCommand(CString("$$$/Kelvra/Menu/Edit/Duplicate=Duplicate"),
                            CKeyCommand("$$$/Kelvra/Shortcut/MenuBar/Duplicate=cmd+d"),
                            CItemID("Duplicate"), false, true, Flags(0));
    else
      factory.AddCommand(CString("$$$/Kelvra/Menu/Edit/Duplicate=Duplicate"),
                         CItemID("Duplicate"), false, true, Flags(0));
    const Framework select[] = {
        {Tarvo::kCmnd_SelectAll.ID(), "$$$/Kelvra/Menu/Edit/SelectAll=Select All",
         "$$$/Kelvra/Shortcut/MenuBar/SelectAll=cmd+a", true},
        {Tarvo::kCmnd_SelectNone.ID(), "$$$/Kelvra/Menu/Edit/DeselectAll=Deselect All",
         "$$$/Kelvra/Shortcut/MenuBar/DeselectAll=shift+cmd+a", false},
    };
    for (const Framework& f : select)
      factory.AddKeyCommand(CString(f.title), CKeyCommand(f.key), f.id, f.separator, true,
                            Flags(0));
    // Refresh finds the three Rotate items by their names here to set their enabled state, so the
    // names must stay the same in both places.
    const Row rows[] = {
        {Row::kCommand, "InvertSelection", "$$$/Kelvra/Menu/Edit/InvertSelection=Invert Selection",
         "$$$/Kelvra/Shortcut/MenuBar/InvertSelection=shift+cmd+i", false, 0},
        {Row::kCommand, "Search", "$$$/Kelvra/Menu/Edit/Find=Find...",
         "$$$/Kelvra/Shortcut/MenuBar/Find=cmd+f", true, 0},
        {Row::kSubMenu, "ApplyGloam", "$$$/Kelvra/Menu/Edit/DevelopSettings=Develop Settings",
         nullptr, true, 0, "submenu/Gloam"},
        {Row::kCommand, "Rotate180", "$$$/Kelvra/Menu/Object/RotateHalfTurn=Rotate 180^D", nullptr,
         true, 3},
        {Row::kCommand, "Rotate90CW", "$$$/Kelvra/Menu/Object/RotateRight=Rotate 90^D Clockwise",
         "$$$/Kelvra/Shortcut/RotateClockWise=cmd+rightbracket", false, 3},
        {Row::kCommand, "Rotate90CCW",
         "$$$/Kelvra/Menu/Object/RotateLeft=Rotate 90^D Counterclockwise",
         "$$$/Kelvra/Shortcut/RotateCounterClockWise=cmd+leftbracket", false, 3},
        {Row::kCommand, "SharedSettings",
         "$$$/Kelvra/Menu/Edit/SharedSettings=Zandria Color Settings...",
         "$$$/Kelvra/Shortcut/MenuBar/OpenZandriaColorSettings=shift+cmd+k", true, 0},
    };
    AddRows(factory, rows);
  } catch (...) {
    // The items made so far stay.
  }
  return menu;
}

/// The Label menu: a heading over the rating commands and one over the
/// label commands.
std::vector<Row> RatingRows() {
  // The rows borrow their texts from kLabelRatingCommands and copy nothing but pointers. The
  // heading rows have a null id and so carry no command name.
  std::vector<Row> rows{{Row::kCommand, nullptr, "$$$/Kelvra/Menu/Show/Rating=Rating", nullptr, true, 0}};
  for (const LabelRatingCommand& command : kLabelRatingCommands) {
    // The second heading goes in just before the label command with value 0, so the table has to
    // list that one ahead of the other labels. For a rating, label 0 and label 1 the result is
    // five rows: Rating heading, rating, Label heading, label 0, label 1.
    if (command.kind == LabelRatingCommand::kLabel && command.value == 0)
      rows.push_back({Row::kCommand, nullptr, "$$$/Kelvra/Menu/Show/Label=Label", nullptr, true, 0});
    rows.push_back({Row::kCommand, command.name, command.menuText, command.menuKey, false, 3});
  }
  return rows;
}

CMenu* BuildLabelMenu(Tarvo::CMenuBar* bar) {
  auto* menu = new CMenu(bar, CString("$$$/Kelvra/Menu/Label/Title=Label"), CMenuID("Labels"),
                         Flags(0));
  try {
    StMenuFactory factory(menu);
    const std::vector<Row> rows = RatingRows();
    AddRows(factory, rows.data(), rows.size());
  } catch (...) {
    // The items made so far stay.
  }
  return menu;
}

CMenu* BuildToolsMenu(Tarvo::CMenuBar* bar) {
  auto* menu = new CMenu(bar, CString("$$$/Kelvra/Menu/Tools/Title=Tools"), CMenuID("Tools"),
                         Flags(0));
  try {
    StMenuFactory factory(menu);
    // In the submenu rows the values after flags are menuID, menuTitle and menuFlags. The three
    // metadata submenus give a title of their own, so the menu is not titled like its item; the
    // Cache row gives none, because MakeListSubmenu makes that menu.
    const Row rows[] = {
        {Row::kCommand, "BatchRename", "$$$/Kelvra/Menu/Tools/BatchRename=Batch Rename...",
         "$$$/Kelvra/Shortcut/MenuBar/BatchRename=shift+cmd+r", false, 0},
        {Row::kCommand, "CreateMetaTemplate",
         "$$$/Kelvra/Menu/Tools/CreateMetaTemplate=Create Metadata Template...", nullptr, true, 0},
        {Row::kSubMenu, "item/EditMetadataTemplate",
         "$$$/Kelvra/Menu/Tools/EditMetaTemplate=Edit Metadata Template", nullptr, false, 0,
         "submenu/EditMetadata", "<none>", 16},
        {Row::kSubMenu, "item/ReplaceMetadata", "$$$/Kelvra/Menu/AppendMetadata/Title=Append Metadata",
         nullptr, false, 0, "submenu/AppendMetadata", "<none>", 16},
        {Row::kSubMenu, "item/ReplaceMetadata",
         "$$$/Kelvra/Menu/ReplaceMetadata/Title=Replace Metadata", nullptr, false, 0,
         "submenu/ReplaceMetadata", "<none>", 16},
        {Row::kSubMenu, "item/Cache", "$$$/Kelvra/Menu/Tools/Cache=Cache", nullptr, true, 0,
         "submenu/Cache"},
    };
    AddRows(factory, rows);
  } catch (...) {
    menu->DisposeAll();
    throw;
  }
  return menu;
}

CMenu* BuildHelpMenu(Tarvo::CMenuBar* bar) {
  auto* menu = new CMenu(bar, CString("$$$/Kelvra/Menu/Help/Title=Help"), CMenuID("Help"),
                         Flags(0));
  try {
    // Help itself stands outside the table for the same reason as New Window: its identifier is a
    // framework constant and not a name.
    StMenuFactory factory(menu);
    factory.AddKeyCommand(CString("$$$/Kelvra/Menu/Help/Help=Tovik Kelvra Help..."),
                          CKeyCommand("$$$/Kelvra/Shortcut/MenuBar/Help=cmd+/"),
                          Tarvo::kCmnd_Help.ID(), false, true, Flags(0));
    const Row rows[] = {
        {Row::kCommand, "SupportCenter",
         "$$$/Kelvra/Menu/Help/SupportCenter=Tovik Kelvra Support Center...", nullptr, false, 0},
        {Row::kCommand, "ManageExtensions",
         "$$$/Kelvra/Menu/Help/ManageExtensions=Manage Extensions...", nullptr, true, 0},
        {Row::kCommand, "Updates", "$$$/Kelvra/Menu/Help/Updates=Updates...", nullptr, true, 0},
        {Row::kCommand, "TovikLNX", "$$$/Kelvra/Menu/Help/TovikLNX=Tovik Lanternix...", nullptr,
         true, 0},
    };
    AddRows(factory, rows);
  } catch (...) {
    menu->DisposeAll();
    throw;
  }
  return menu;
}

} // namespace

// Application menu --------------------------------------------------------------------------------

AppleMenu::AppleMenu(Tarvo::CMenuBar* bar) : CAppleMenu(bar, Tarvo::kMenu_Apple.ID()) {
  SetDoesUpdate(false);
  SetEnabledByDefault(true);
  SetEnabled(true);
  // The three items are prepended from last to first. Preferences goes in, then the separator
  // above it, then About on top, so the menu opens with About, separator, Gloam Preferences,
  // followed by whatever the base class put there.
  fRawPreferences =
      new Tarvo::CCommandItem(CString("$$$/Kelvra/Menu/Edit/GloamPrefs=Gloam Preferences..."),
                              CItemID("GLPreferences"), Flags(0));
  Prepend(fRawPreferences);
  fSeparator = new Tarvo::CSeparatorItem;
  Prepend(fSeparator);
  fAbout = new Tarvo::CCommandItem(CString("$$$/Kelvra/Menu/System/About=About Kelvra..."),
                                   Tarvo::kCmnd_About.ID(), Flags(0));
  Prepend(fAbout);
}

AppleMenu::~AppleMenu() {
  // Each item is taken out of the menu before it is deleted, while the menu still exists, so the
  // base class destructor that runs next does not meet a deleted item.
  for (Tarvo::CMenuItem* item : {fAbout, fSeparator, fRawPreferences})
    delete Remove(item);
}

// The bar ---------------------------------------------------------------------------------------

PBrowserMenuBar::PBrowserMenuBar(const ApplicationServices& services) : PBrowserMenuBar(&services) {}

PBrowserMenuBar::PBrowserMenuBar() : PBrowserMenuBar(nullptr) {}

// The services handed to MakeBrowserMenuBar are kept by address, so they must outlive the bar.
// With none given, the process is asked at each call, and one that is not a PApplication leads to
// UnsetServices, so callers get a valid reference but must still expect Application() to be null.
const ApplicationServices& PBrowserMenuBar::Services() const {
  if (fGiven != nullptr)
    return *fGiven;
  const auto* application = dynamic_cast<const PApplication*>(Tarvo::CProcess::Get());
  return application != nullptr ? application->Services() : UnsetServices();
}

PBrowserMenuBar::PBrowserMenuBar(const ApplicationServices* given) : fGiven(given) {
  const ApplicationServices& services = Services();
  try {
    // The results of these calls are dropped because the bar is the parent of each menu; later
    // code finds the menus again by id through LocateMenu. View, submenu/Stack and Window are made
    // empty here, and their Rebuild methods depend on finding them under these ids.
    new AppleMenu(this);
    BuildFileMenu(this, services);
    BuildEditMenu(this);
    new CMenu(this, CString("$$$/Kelvra/Menu/View/Title=View"), CMenuID("View"), Flags(0));
    new CMenu(this, CString("$$$/Kelvra/Menu/Edit/Stack=Stacks"), CMenuID("submenu/Stack"),
              Flags(20));
    BuildLabelMenu(this);
    BuildToolsMenu(this);
    new CMenu(this, CString("$$$/Kelvra/Menu/Window/Title=Window"), CMenuID("Window"), Flags(0));
    BuildHelpMenu(this);
  } catch (...) {
    // The destructor does not run for an object whose constructor threw, so the menus made so far
    // have to be cleared by hand before the error goes on.
    DetachAndDisposeAll();
    throw;
  }
}

PBrowserMenuBar::~PBrowserMenuBar() {
  // The order matters. The radio group factory points into the View menu and goes before the menus
  // do. The workspace submenu goes last, because its item in the Window menu refers to it without
  // owning it.
  fViewGroupFactory.reset();
  DetachAndDisposeAll();
  delete fWorkspaceMenu;
  // Checked against this, so destroying another bar leaves the shared pointer alone.
  if (gBar == this)
    gBar = nullptr;
}

CMenu* PBrowserMenuBar::GetLabelsMenu() const { return LocateMenu(CMenuID("Labels")); }
CMenu* PBrowserMenuBar::GetWindowMenu() const { return LocateMenu(CMenuID("Window")); }
CMenu* PBrowserMenuBar::GetViewMenu() const { return LocateMenu(CMenuID("View")); }

// Builds on demand: when the submenu is not found, the whole Window menu is rebuilt and the search
// repeated. That disposes of the Window menu's items, so pointers to them must not be held across
// this call. The answer is null when the bar has no Window menu.
CMenu* PBrowserMenuBar::GetWorkspaceMenu() {
  if (CMenu* menu = LocateMenu(CMenuID("submenu/Workspace")))
    return menu;
  if (GetWindowMenu() == nullptr)
    return nullptr;
  RebuildWindowMenu();
  return LocateMenu(CMenuID("submenu/Workspace"));
}

bool PBrowserMenuBar::HandleKeyCommand(const Tarvo::CKeyboardMessage& message) {
  // The workspace keys live in the Window menu's submenu, which is built
  // when the menu is first needed: build it, and bring its items' state up
  // to date, before a key looks for them.
  if (LocateMenu(CMenuID("submenu/Workspace")) == nullptr && GetWorkspaceMenu() != nullptr)
    Update(true, false);
  // Cinema windows take their keys themselves.
  if (Services().Documents().Presentations().IsPresentationTarget(Tarvo::CMessenger::Bullseye()))
    return false;
  // A second shortcut for File Info beside the cmd+i of its menu item. Being static, it is made
  // from its text on the first key that gets this far.
  static const CKeyCommand fileInfo("$$$/Kelvra/Shortcut/MenuBar/DadiZizu=shift+alt+cmd+i");
  bool used = false;
  BrowserDocument* document = CurrentBrowserDocument();
  BrowserWindow* window = document != nullptr ? document->GetWindow() : nullptr;
  if (fileInfo.Matches(message, false)) {
    Tarvo::CMenuItem* item = LocateItem(CItemID("DadiZizu"));
    BrowserNodeAdapter* adapter = window != nullptr ? window->GetNodeAdapter() : nullptr;
    BrowserPane* pane = adapter != nullptr ? adapter->GetBrowserPane() : nullptr;
    // The command goes straight to the pane, past the menu, so the item's enabled state has to be
    // asked here. If the item is disabled or there is no pane, the key stays unused and is still
    // offered to the menus below.
    if (item != nullptr && item->IsEnabled() && pane != nullptr) {
      pane->HandleCommand(Tarvo::CCommandMessage(CItemID("DadiZizu")));
      used = true;
    }
  }
  static const CKeyCommand commandD("$$$/Kelvra/Shortcut/MenuBar/CommandD=cmd+d");
  // Comes before the search through the menus because the Duplicate item may carry cmd+d too and
  // would otherwise take the key. Without a browser window the key falls through to that item.
  if (!used && window != nullptr && commandD.Matches(message, false)) {
    window->RunCommandDOperation();
    used = true;
  }
  // Offers the key to the menus in bar order and stops at the first that uses it, so of two items
  // with the same shortcut the one in the earlier menu wins.
  for (unsigned long i = 0; !used && i < Count(); ++i)
    used = MenuAt(i)->HandleKeyCommand(message);
  return used;
}

void PBrowserMenuBar::RebuildOpenRecentMenu() {
  CMenu* recent = LocateMenu(CMenuID("submenu/OpenRecent"));
  if (recent == nullptr)
    return;
  // Empties the submenu but keeps the object, so the Open Recent item goes on pointing to a valid
  // menu.
  recent->DisposeAll();
  BuildOpenRecentMenu(*recent);
}

void PBrowserMenuBar::Refresh(BrowserWindow* window, bool force) {
  // What the dynamic menus list; a refresh runs only when it changed.
  std::vector<const void*> listed{window};
  std::vector<CString> names;
  if (window != nullptr) {
    // Packs both modes into one pointer-sized number that is compared and not followed. Content
    // mode 1 with display mode 2 gives 1 * 4 + 2 = 6; pairs stay distinct as long as the display
    // mode lies between 0 and 3.
    listed.push_back(reinterpret_cast<const void*>(
        static_cast<intptr_t>(window->GetContentMode() * 4 + window->GetDisplayMode())));
  }
  if (PApplication* app = Services().Application())
    for (ShellDocument* each : app->BrowserDocuments()) {
      auto* document = AsBrowserDocument(each);
      if (document == nullptr)
        continue;
      listed.push_back(document);
      BrowserWindow* shown = document->GetWindow();
      // A document without a window or node still adds its empty strings. With two entries for
      // each document, the names stay in step with the documents in listed.
      names.push_back(shown != nullptr && shown->GetWatchedNode() ? shown->GetWatchedNode()->GetName()
                                                                 : CString());
      // The folder it shows, a target of the other windows' Move to and Copy to.
      names.push_back(shown != nullptr && !document->GetPath().empty() && document->GetPath().back()
                          ? document->GetPath().back()->GetFilePath()
                          : CString());
    }
  // Recent folders that went away since are listed no longer.
  if (PApplication* app = Services().Application())
    for (const RecentFolderEntry& entry : app->GetRecentFolders())
      names.push_back(CString(RecentFolderPresent(entry) ? "+" : "-"));
  // In the background or under a modal dialog the Rotate items are disabled and the shortcut below
  // is not taken, so the menus are rebuilt even if nothing changed.
  const bool background = IsInBackgroundOrModal();
  // The Rotate items' state is set only here, and the selection or what is
  // known of its items may have changed since the last refresh.
  const bool rotatable = !background && window != nullptr && window->SelectionRelay().SelectionCanRotate();
  for (const char* rotate : {"Rotate90CW", "Rotate90CCW", "Rotate180"})
    if (Tarvo::CMenuItem* item = LocateItem(CItemID(rotate)))
      item->SetEnabled(rotatable, nullptr, 0);
  // The selection is not part of this comparison, which is why the Rotate items are set above it:
  // below, a mere change of selection would not reach them.
  if (!force && !background && listed == fRefreshedFor && names == fRefreshedNames)
    return;
  // The addresses are stored for the next comparison and not followed, so they may outlast the
  // documents they came from.
  fRefreshedFor = listed;
  fRefreshedNames = names;
  // Fills the list that BuildFileMenu left empty before startup was complete. A list that already
  // has items is left as it is here; RebuildOpenRecentMenu replaces one.
  if (CMenu* recent = LocateMenu(CMenuID("submenu/OpenRecent")); recent != nullptr &&
                                                                  recent->ItemCount() == 0)
    BuildOpenRecentMenu(*recent);
  RefreshListMenus(window);
  RebuildViewMenu();
  RebuildStacksMenu();
  RebuildWindowMenu();
}

void PBrowserMenuBar::RefreshMoveCopyMenus(BrowserDocument* document) {
  // Favorites come from the document's own services, while the application comes from the bar's.
  // Without a document the favorites of UnsetServices stand in, since FillMoveCopyMenus takes a
  // reference and cannot be given null.
  FavoritesServices& places =
      document != nullptr ? document->GetServices().Favorites() : UnsetServices().Favorites();
  FillMoveCopyMenus(places, Services().Application(), document, GetMoveToMenu(), GetCopyToMenu());
}

CMenu* PBrowserMenuBar::GetMoveToMenu() const { return LocateMenu(CMenuID("submenu/MoveTo")); }
CMenu* PBrowserMenuBar::GetCopyToMenu() const { return LocateMenu(CMenuID("submenu/CopyTo")); }

void PBrowserMenuBar::RefreshListMenus(BrowserWindow* window) {
  BrowserNodeAdapter* adapter = window != nullptr ? window->GetNodeAdapter() : nullptr;
  // The applications come from one of two sources: the pane's selection commands when there is a
  // pane, else the adapter's selection. Without a window or adapter the list stays empty and the
  // default null, and FillOpenWithMenu is still called, so entries for an earlier selection do not
  // have to linger.
  std::vector<KelvraCore::Opener*> applications;
  KelvraCore::Opener* defaultApplication = nullptr;
  if (BrowserPane* pane = adapter != nullptr ? adapter->GetBrowserPane() : nullptr)
    pane->SelectionCommands().BuildOpenWithGroup(
        applications, defaultApplication); // kept until the selection changes
  else if (adapter != nullptr)
    CollectOpenWithApplications(adapter->GetSelection(false), applications, defaultApplication);
  FillOpenWithMenu(LocateMenu(CMenuID("submenu/OpenWith")), applications, defaultApplication);
  RefreshMoveCopyMenus(window != nullptr ? window->GetDocument() : nullptr);
  FillPublishToMenu(LocateMenu(CMenuID("submenu/PublishTo")));
  if (Tarvo::CMenuItem* purge = LocateItem(CItemID("PurgeCache"))) {
    BrowserDocument* document = window != nullptr ? window->GetDocument() : nullptr;
    const KelvraCore::KelvraNodeRef node =
        document != nullptr ? document->GetLeaf() : KelvraCore::KelvraNodeRef();
    // The folder's name is shown only if its window can browse it and the document has a leaf
    // node. In the other cases the general text is set again, which also removes the name of a
    // folder shown before.
    if (window != nullptr && window->IsCurrentNodeBrowsable() && node) {
      CString text("$$$/Kelvra/Menu/Cache/PurgeFolderCache=Purge Cache For Folder ^U^1^U");
      // The template is converted before the name goes in, so the name itself is not run through
      // the conversion. The number 1 matches ^1 in the text, which a folder called Photos replaces
      // with Photos.
      text.ConvertZString();
      text.ReplaceHatParam(1, node->GetName());
      purge->SetText(text, nullptr, 0);
    } else {
      purge->SetText(CString("$$$/Kelvra/Menu/Cache/PurgeCache=Purge Cache for This Folder"), nullptr,
                    0);
    }
  }
}

void PBrowserMenuBar::RebuildViewMenu() {
  CMenu* menu = GetViewMenu();
  if (menu == nullptr)
    return;
  // Emptied before the test for a current document, so without one the View menu stays empty
  // instead of offering commands that have nothing to act on.
  menu->DisposeAll();
  if (IsInBackgroundOrModal())
    menu->SetEnabled(false);
  if (!HasCurrentDocument())
    return;
  try {
    StMenuFactory factory(menu);
    // The first row shows the word Space as part of its title, behind ^t, and has a null key, so
    // the item registers no shortcut itself.
    const Row head[] = {
        {Row::kCommand, "FullScreenPreview",
         "$$$/Kelvra/Menu/View/FullScreenPreview=Full Screen Preview         ^tSpace", nullptr,
         false, 0},
        {Row::kCommand, "SlideShow", "$$$/Kelvra/Menu/View/SlideShow=Slideshow",
         "$$$/Kelvra/Shortcut/MenuBar/Slideshow=cmd+l", false, 0},
        {Row::kCommand, "SlideShowOptions",
         "$$$/Kelvra/Menu/View/SlideShowOptions=Slideshow Options...",
         "$$$/Kelvra/Shortcut/MenuBar/SlideshowOptions=shift+cmd+l", false, 0},
        {Row::kCommand, "ReviewMode", "$$$/Kelvra/Menu/View/ReviewMode=Review Mode",
         "$$$/Kelvra/Shortcut/MenuBar/ReviewMode=cmd+b", false, 0},
        {Row::kCommand, "ToggleCompactMode", "$$$/Kelvra/Menu/View/CompactMode=Compact Mode",
         "cmd+return", true, 0},
    };
    AddRows(factory, head);
    // The previous factory was made for items that are now disposed of, so it is dropped before a
    // new one is made. It and the StMenuFactory above add to the same menu, so the order of the
    // calls is the order of the items: the head rows, a separator and the three radio items, then
    // the rest.
    fViewGroupFactory.reset();
    fViewGroupFactory = std::make_unique<StMenuGroupFactory>(menu, CItemID("ThumbViewGroup"), true,
                                                             CItemID(), Flags(16));
    fViewGroupFactory->AddRadioItem(CString("$$$/Kelvra/Menu/View/ViewThumbnail=As Thumbnails"),
                                    CItemID("View/Thumbnail"), Flags(0));
    fViewGroupFactory->AddRadioItem(CString("$$$/Kelvra/Menu/View/ViewDetails=As Details"),
                                    CItemID("View/Details"), Flags(0));
    fViewGroupFactory->AddRadioItem(CString("$$$/Kelvra/Menu/View/ViewList=As List"),
                                    CItemID("View/List"), Flags(0));
    const Row rest[] = {
        {Row::kCheck, "ShowThumbnailOnly",
         "$$$/Kelvra/Menu/View/ShowThumbnailOnly=Show Thumbnail Only",
         "$$$/Kelvra/Shortcut/MenuBar/ShowThumbnailOnly=cmd+t", true, 16},
        {Row::kCheck, "GridLock", "$$$/Kelvra/Menu/View/GridLock=Grid Lock", nullptr, false, 16},
        {Row::kCheck, "ShowReject", "$$$/Kelvra/Menu/View/ShowReject=Show Reject Files", nullptr,
         true, 16},
        {Row::kCheck, "ShowHidden", "$$$/Kelvra/Menu/View/ShowHidden=Show Hidden Files", nullptr,
         false, 16},
        {Row::kCheck, "ShowFolders", "$$$/Kelvra/Menu/View/ShowFolders=Show Folders", nullptr,
         false, 16},
        {Row::kCheck, "FlatView", "$$$/Kelvra/Menu/View/FlatView=Show Items from Subfolders",
         nullptr, false, 16},
        {Row::kCommand, "ShowLinkedFiles", "$$$/Kelvra/Menu/View/ShowLinkedFiles=Show Linked Files",
         nullptr, true, 0},
        {Row::kSubMenu, "Sort", "$$$/Kelvra/Menu/View/Sort=Sort", nullptr, true, 0,
         "submenu/Sort"},
        {Row::kCommand, "Refresh", "$$$/Kelvra/Menu/File/Refresh=Refresh", "f5", true, 0},
    };
    AddRows(factory, rest);
  } catch (...) {
    // Leaves the menu empty but in place, so GetViewMenu still finds it. The error goes on through
    // Refresh, which then does not reach the Stacks and Window menus.
    menu->DisposeAll();
    throw;
  }
}

void PBrowserMenuBar::RebuildStacksMenu() {
  CMenu* menu = LocateMenu(CMenuID("submenu/Stack"));
  if (menu == nullptr)
    return;
  menu->DisposeAll();
  // Needs no current document, unlike the View menu. The Frame Rate submenu belongs to its item,
  // so each rebuild makes a new one through MakeListSubmenu; code elsewhere should look it up by
  // id and not keep a pointer.
  StMenuFactory factory(menu);
  const Row rows[] = {
      {Row::kCommand, "StackGroup", "$$$/Kelvra/Menu/Edit/Stack/StackGroup=Group as Stack",
       "$$$/Kelvra/Shortcut/MenuBar/GroupAsStack=cmd+g", false, 0},
      {Row::kCommand, "StackUngroup",
       "$$$/Kelvra/Menu/ThumbnailContext/Stack/StackUngroup=Ungroup from Stack",
       "$$$/Kelvra/Shortcut/MenuBar/UngroupFromStack=cmd+shift+g", false, 0},
      {Row::kCommand, "ToggleStackStateOpen", "$$$/Kelvra/Menu/Edit/Stack/OpenStack=Open Stack",
       "$$$/Kelvra/Shortcut/MenuBar/OpenStack=cmd+right", false, 0},
      {Row::kCommand, "ToggleStackStateClose", "$$$/Kelvra/Menu/Edit/Stack/CloseStack=Close Stack",
       "$$$/Kelvra/Shortcut/MenuBar/CloseStack=cmd+left", false, 0},
      {Row::kCommand, "PromoteToTopOfStack",
       "$$$/Kelvra/Menu/ThumbnailContext/Stack/PromoteToTop=Promote to Top of Stack", nullptr,
       false, 0},
      {Row::kCommand, "ExpandAllStacks", "$$$/Kelvra/Menu/Edit/ExpandAllStacks=Expand All Stacks",
       "$$$/Kelvra/Shortcut/MenuBar/ExpandAllStacks=cmd+option+right", true, 0},
      {Row::kCommand, "CollapseAllStacks",
       "$$$/Kelvra/Menu/Edit/CollapseAllStacks=Collapse All Stacks",
       "$$$/Kelvra/Shortcut/MenuBar/CollapseAllStacks=cmd+option+left", false, 0},
      {Row::kSubMenu, "FrameRate", "$$$/Kelvra/Menu/ThumbnailContext/Stack/FrameRate=Frame Rate",
       nullptr, false, 0, "submenu/FrameRate"},
  };
  AddRows(factory, rows);
}

void PBrowserMenuBar::RebuildWorkspaceMenu(const std::vector<CString>& names) {
  PApplication* app = Services().Application();
  // Does nothing until RebuildWindowMenu has run once, since that is where the submenu is made.
  if (fWorkspaceMenu != nullptr)
    fWorkspaceMenu->Rebuild(names, app != nullptr ? &app->Workspaces() : nullptr);
}

void PBrowserMenuBar::RebuildWindowMenu() {
  CMenu* menu = GetWindowMenu();
  if (menu == nullptr)
    return;
  if (fWorkspaceMenu == nullptr)
    fWorkspaceMenu = new PBWorkspaceMenu;
  // The workspace submenu outlives its item: the item does not own it.
  PApplication* app = Services().Application();
  RebuildWorkspaceMenu(OrderedWorkspaceNames::Instance().GetNames(app != nullptr ? &app->Workspaces() : nullptr));
  // Removes the Workspace item but not its submenu, which AddSubMenu was told not to own. The same
  // object, just refilled above, is hung into a new item below; with owns left at its default the
  // next rebuild would use a deleted menu.
  menu->DisposeAll();
  try {
    // The document is asked for again at each rebuild and may be null; the panel items are then
    // left out, while Workspace, Path Bar and the window commands are added all the same.
    BrowserDocument* document = CurrentBrowserDocument();
    const bool current = HasCurrentDocument();
    StMenuFactory factory(menu);
    if (current)
      factory.AddKeyCommand(
          CString("$$$/Kelvra/Menu/Window/NewSynchronizedWindow=New Synchronized Window"),
          CKeyCommand("$$$/Kelvra/Shortcut/MenuBar/NewSyncWindow=cmd+option+n"),
          CItemID("NewSynchronizedWindow"), false, true, Flags(0));
    factory.AddSubMenu(CString("$$$/Kelvra/Menu/Window/Workspace=Workspace"),
                       CItemID("Workspaces"), CMenuID("submenu/Workspace"), fWorkspaceMenu, true,
                       false);
    if (document != nullptr) {
      PBrowserTabHub* hub = GetOrCreateTabHub(document);
      bool first = true;
      // A null hub ends the loop at once. Panels of another class, panels that ask for no menu
      // item and the one named contentTab are passed over, so first is still true when the first
      // shown panel gets its separator.
      for (unsigned long i = 0; hub != nullptr && i < hub->PanelCount(); ++i) {
        auto* panel = dynamic_cast<PBrowserTabPanel*>(hub->GetPanel(i));
        if (panel == nullptr || !panel->GetShowMenuItem() ||
            panel->GetName() == CString("contentTab"))
          continue;
        CString title;
        panel->GetTitle(title);
        // As with the cache item, the template is converted first and the title put in afterwards:
        // a panel titled Keywords reads Keywords Panel.
        CString text("$$$/Kelvra/Menu/View/Panel=^0 Panel");
        text.ConvertZString();
        text.ReplaceHatParam(0, title);
        // All panel items share the ViewPanel command and differ in the ViewPanels parameter,
        // which holds the panel's name and not its translated title, so the command does not
        // depend on the language.
        factory.AddCheckItem(text, MakeCommandID(Tarvo::CObjID("ViewPanel"),
                                                 {{"ViewPanels", panel->GetName()}}),
                             first, true, Flags(16));
        first = false;
      }
    }
    factory.AddCommand(CString("$$$/Kelvra/Menu/Window/PathBar=Path Bar"), CItemID("PathBar"),
                       true, true, Flags(0));
    factory.AddKeyCommand(CString("$$$/Kelvra/Menu/Window/Minimize=Minimize"),
                          CKeyCommand("$$$/Kelvra/Shortcut/MenuBar/Minimize=cmd+m"),
                          CItemID("Minimize"), true, true, Flags(0));
    factory.AddCommand(CString("$$$/Kelvra/Menu/Window/BringAllToFront=Bring All To Front"),
                       CItemID("BringAllToFront"), true, true, Flags(0));
    if (PApplication* app = Services().Application()) {
      bool first = true;
      // Counts how often each name has come up so far. Three windows on folders named Photos read
      // Photos, Photos 2 and Photos 3: the first has count 1 and gets no number. Names are
      // compared as text, so different folders with the same name are numbered together.
      std::map<std::string, int> seen;
      for (size_t i = 0; i < app->CountBrowserDocuments(); ++i) {
        auto* doc = AsBrowserDocument(app->GetBrowserDocument(i));
        BrowserWindow* window = doc != nullptr ? doc->GetWindow() : nullptr;
        if (window == nullptr)
          continue;
        const auto& node = window->GetWatchedNode();
        CString name = node ? node->GetName() : CString();
        // Windows on one folder are told apart by their number in the menu.
        if (const int count = ++seen[name.UTF8String()]; count > 1)
          name.Append(CString((" " + std::to_string(count)).c_str()));
        // The command carries the document's number and not its place in this loop, so it does not
        // shift to another window when an earlier one closes. The number added to the title is for
        // display alone.
        factory.AddCommand(name,
                           MakeCommandID(Tarvo::CObjID("WindowThingy"),
                                         {{"WindowThingy",
                                           CString(std::to_string(doc->GetDocumentNumber()).c_str())}}),
                           first, true, Flags(0));
        first = false;
      }
    }
  } catch (...) {
    menu->DisposeAll();
    throw;
  }
  // Read after the try block, where the factory's destructor has already inserted the elements
  // registered at the end of the menu, so these are counted too.
  fWindowMenuItemCount = static_cast<int32_t>(menu->ItemCount());
}

// Made without a bar, so the menu belongs to the caller, who has to hang it into an item or delete
// it.
CMenu* PBrowserMenuBar::MakeLabelsSubmenu() {
  auto* menu = new CMenu(CString("$$$/Kelvra/Menu/Labels/Title=Labels"), CMenuID("submenu/Label"),
                         Flags(20));
  try {
    StMenuFactory factory(menu);
    // The separator asked for here appears only if script elements at the beginning of the menu
    // came first, because the factory leaves it out in an empty group.
    factory.AddCommand(CString("$$$/Kelvra/Menu/Flag/FlagNone=No Label"), CItemID("NoLabel"), true,
                       true, Flags(3));
    for (const char* label : {"Red", "Yellow", "Green", "Blue", "Purple"})
      factory.AddCommand(CString("<no label>"), CItemID(label), false, true, Flags(3));
  } catch (...) {
    // The items made so far stay.
  }
  return menu;
}

// The one bar -------------------------------------------------------------------------------------

Tarvo::CMenuBar* MakeBrowserMenuBar(const ApplicationServices& services) {
  // The services count only for the call that makes the bar; later calls get the existing bar
  // whatever they pass. If the constructor throws, gBar stays null and the next call tries again.
  if (gBar == nullptr)
    gBar = new PBrowserMenuBar(services);
  return gBar;
}

PBrowserMenuBar* GetBrowserMenuBar() {
  // The result of GetMainMenuBar is ignored on purpose: what matters is whether the process made
  // its bar through MakeBrowserMenuBar and so set gBar, which is why the pointer is tested a
  // second time below.
  if (gBar == nullptr)
    if (Tarvo::CProcess* process = Tarvo::CProcess::Get())
      process->GetMainMenuBar();
  if (gBar == nullptr) {
    // A process that keeps no main menu bar of its own gets one that lists
    // what its running application holds, whichever that is at each use.
    gBar = new PBrowserMenuBar();
  }
  return gBar;
}

} // namespace KelvraUI
