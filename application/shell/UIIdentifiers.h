//===- application/shell/UIIdentifiers.h - The interface's identifiers ---===//
//
// Every view, menu, menu item, command and notification of the user
// interface is named by an identifier made from its name before main runs
// (the names live in uinames/, one header per area). A name is made as the
// kind it is listed under: object identifiers from 65536, menu identifiers
// from 16000, item identifiers from 32768. A name already made under any
// kind keeps its first value, so a name means one number everywhere; the
// numbers depend on the order names are first met and are never stored.
//
// Beside the identifiers: the string constants the interface's menus and
// data carry, and the start-up values its classes read.
//
// LinkShellStatics keeps this file's static objects in the program (a
// static library drops files nothing refers to): the application's start
// calls it, with the link functions of the other interface components.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_UIIDENTIFIERS_H
#define APPLICATION_SHELL_UIIDENTIFIERS_H

#include "application/shell/uinames/UINameEntry.h"

#include <cstddef>

namespace KelvraUI {

/// The names of one area ("Kelvra/BrowserWindow/"; "" for the names
/// without a prefix) by kind.
struct UINameArea {
  const char* prefix;
  const UINameEntry* objects;
  size_t objectCount;
  const UINameEntry* items;
  size_t itemCount;
  const UINameEntry* menus;
  size_t menuCount;
};

/// Every area of the vocabulary.
const UINameArea* UINameAreas(size_t& count);

/// Keeps the identifiers, constants and builders of the shell linked in.
void LinkShellStatics();

// String constants --------------------------------------------------------------------------------

/// The localised key every interface file holds.
inline constexpr const char kMiniKelvraKey[] = "$$$/Kelvra/MiniKelvra/MiniKelvra=Mini Kelvra";
inline constexpr const char kQuitKelvraKey[] = "$$$/Kelvra/Stealth/ContextMenu/Quit=Quit Kelvra";

/// Menus, submenus and commands filled at run time, also made as
/// identifiers of the same name.
inline constexpr const char* kRunTimeMenuNames[] = {
    "AppendMetadata", "ReplaceMetadata", "EditMetadata", "MRUDoc", "MRUApp", "MoveTo", "CopyTo", "PublishTo",
    "Workspace", "ViewPanel", "QuickSearch", "QuickSearchRecent", "WindowThingy", "SortMenu", "JXAppendMetadata",
    "JXReplaceMetadata", "Category", "ViewPanelContext", "DebugPage", "Kelvra/ContextMenu/Collection/Rename",
    "Kelvra/ContextMenu/Collection/Delete", "Kelvra/ContextMenu/Collection/Edit",
    "Kelvra/ContextMenu/Collection/ToggleAsFavorite", "SortPopup", "URIDropDown"};

/// Keys under which menus and their entries carry data, and other literals.
inline constexpr const char* kMenuDataKeys[] = {
    "AppName", "WorkspaceName", "Path", "MetadataTemplateName", "EditMetadataTemplate", "ViewPanels",
    "QuickSearchItem", "QuickSearchRecentSearch", "PublishPresetName", "PublishServiceName", "PublishType",
    "StackFrameRateMenuName", "SortMenuName", "CategoryName", "ViewPanelsContext",
    "Kelvra/ContextMenu/Collection/CollectionItemPath", "HeaderCellMenuAttrib", "HeaderCellSubMenuAttrib",
    "SortPopupName", "ListViewHeaderMenuAttrib", "...", "Volumes", ".filelist", ".collection",
    "Tovik Kelvra ZS5.app", "Tovik Kelvra Opener Preferences.xml"};

// Start-up values ---------------------------------------------------------------------------------

inline constexpr double kListTimerPeriod = 0.25;        // metadata list, keywords list, pivot pane
inline constexpr double kPaneTimerPeriod = 0.2;         // keywords pane, the content pane's timers
inline constexpr double kContentSlowTimerPeriod = 1.0;  // the content pane's slow timer
inline constexpr float kAnimationTimerPeriod = 1.0f / 60; // the preview's views
inline constexpr double kMetadataCommitDelay = 2.0;     // pending metadata edits
inline constexpr int kNewWindowOffset = 22;             // right and down from the current window
inline constexpr int kSmallBrowserWindowSize = 500;     // a browser window opened with kind 1
inline constexpr int kBrowserWindowWidePercent = -80;   // of a monitor wider than 1024 pixels
inline constexpr int kBrowserWindowNarrowPercent = -100;

// Builders ----------------------------------------------------------------------------------------

/// The window and pane classes of the interface that layout descriptions
/// may name; each registers a builder of its name when it is built.
extern const char* const kWindowBuilderClasses[16];
extern const char* const kPaneBuilderClasses[79];

} // namespace KelvraUI

#endif
