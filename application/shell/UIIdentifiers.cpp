//===- application/shell/UIIdentifiers.cpp - The interface's identifiers -===//
#include "application/shell/UIIdentifiers.h"

#include "framework/runtime/CObjID.h"

#include <iterator>

#include "application/shell/uinames/BrowserNames.h"
#include "application/shell/uinames/CmnditemNames.h"
#include "application/shell/uinames/DummyNames.h"
#include "application/shell/uinames/EditMetadataNames.h"
#include "application/shell/uinames/IddmenuNames.h"
#include "application/shell/uinames/ItemNames.h"
#include "application/shell/uinames/KelvraNames.h"
#include "application/shell/uinames/KelvraAboutWindowNames.h"
#include "application/shell/uinames/KelvraBatchRenameDialogNames.h"
#include "application/shell/uinames/KelvraBatchRenamePaneNames.h"
#include "application/shell/uinames/KelvraBrowserSortMenuNames.h"
#include "application/shell/uinames/KelvraBrowserTabDockMenuNames.h"
#include "application/shell/uinames/KelvraBrowserWindowNames.h"
#include "application/shell/uinames/KelvraBuildCacheOptionsDialogNames.h"
#include "application/shell/uinames/KelvraCollectionPaneNames.h"
#include "application/shell/uinames/KelvraCollectionPanelMenuNames.h"
#include "application/shell/uinames/KelvraCompactFlyoutMenuNames.h"
#include "application/shell/uinames/KelvraContextMenuNames.h"
#include "application/shell/uinames/KelvraCreateTemplateDialogNames.h"
#include "application/shell/uinames/KelvraCTMetadataMenuNames.h"
#include "application/shell/uinames/KelvraDebugPaneNames.h"
#include "application/shell/uinames/KelvraDebugPanelMenuNames.h"
#include "application/shell/uinames/KelvraDebugRefreshDialogNames.h"
#include "application/shell/uinames/KelvraDeleteWorkspaceDialogNames.h"
#include "application/shell/uinames/KelvraDialogNames.h"
#include "application/shell/uinames/KelvraDocumentNames.h"
#include "application/shell/uinames/KelvraFilterTabNames.h"
#include "application/shell/uinames/KelvraFilterTabPaneNames.h"
#include "application/shell/uinames/KelvraFixCollectionDialogNames.h"
#include "application/shell/uinames/KelvraFoldersMenuNames.h"
#include "application/shell/uinames/KelvraFoldersPaneNames.h"
#include "application/shell/uinames/KelvraHeaderCellMenuNames.h"
#include "application/shell/uinames/KelvraInputDialogNames.h"
#include "application/shell/uinames/KelvraInspectorPanelNames.h"
#include "application/shell/uinames/KelvraKeywordLookupMenuNames.h"
#include "application/shell/uinames/KelvraKeywordsNames.h"
#include "application/shell/uinames/KelvraKeywordsMenuNames.h"
#include "application/shell/uinames/KelvraKeywordsPaneNames.h"
#include "application/shell/uinames/KelvraListViewHeaderNames.h"
#include "application/shell/uinames/KelvraMenuNames.h"
#include "application/shell/uinames/KelvraMetadataNames.h"
#include "application/shell/uinames/KelvraMetadataMenuNames.h"
#include "application/shell/uinames/KelvraMetadataPaneNames.h"
#include "application/shell/uinames/KelvraMultiPageNames.h"
#include "application/shell/uinames/KelvraPivotTabPaneNames.h"
#include "application/shell/uinames/KelvraPlacesNodeNames.h"
#include "application/shell/uinames/KelvraPlacesPaneNames.h"
#include "application/shell/uinames/KelvraPreferencesDialogNames.h"
#include "application/shell/uinames/KelvraPrefsNames.h"
#include "application/shell/uinames/KelvraPrefsPanelNames.h"
#include "application/shell/uinames/KelvraPreviewPaneNames.h"
#include "application/shell/uinames/KelvraPublishPaneNames.h"
#include "application/shell/uinames/KelvraPublishPanelMenuNames.h"
#include "application/shell/uinames/KelvraResetDialogNames.h"
#include "application/shell/uinames/KelvraSaveCollectionDialogNames.h"
#include "application/shell/uinames/KelvraSaveWorkspaceDialogNames.h"
#include "application/shell/uinames/KelvraScriptTabNames.h"
#include "application/shell/uinames/KelvraSearchCriteriaPaneNames.h"
#include "application/shell/uinames/KelvraSearchDialogNames.h"
#include "application/shell/uinames/KelvraShowDetailsDialogNames.h"
#include "application/shell/uinames/KelvraSlideShowOptionsDialogNames.h"
#include "application/shell/uinames/KelvraSubmenuNames.h"
#include "application/shell/uinames/KelvraThumbnailPanelMenuNames.h"
#include "application/shell/uinames/KelvraWindowNames.h"
#include "application/shell/uinames/MenuNames.h"
#include "application/shell/uinames/NoteNames.h"
#include "application/shell/uinames/PaneletteNames.h"
#include "application/shell/uinames/PBrowserNames.h"
#include "application/shell/uinames/PreviewNames.h"
#include "application/shell/uinames/StacksNames.h"
#include "application/shell/uinames/SubmenuNames.h"
#include "application/shell/uinames/ThumbnailNames.h"
#include "application/shell/uinames/ViewNames.h"
#include "application/shell/uinames/WendlinNames.h"
#include "application/shell/uinames/PlainNames.h"

namespace KelvraUI {

namespace {

// Holds the interface's names grouped by area and hands each one to the framework's identifier
// classes before main runs. kAreas is the one table behind this: the constructor of gIdentifiers
// walks it during static initialisation, and UINameAreas gives callers the same rows. A row pairs
// a prefix with three pointer-and-count lists in the order objects, items, menus, and a list the
// area lacks is nullptr with a count of 0. The two arrays of class names stand apart from the
// table. LinkShellStatics gives other code a symbol to call, so that the linker keeps this object
// file and its static constructor.
const UINameArea kAreas[] = {
    {"Browser/", UINames::Browser::kObjects, std::size(UINames::Browser::kObjects), nullptr, 0, UINames::Browser::kMenus, std::size(UINames::Browser::kMenus)},
    {"cmnditem/", nullptr, 0, UINames::Cmnditem::kItems, std::size(UINames::Cmnditem::kItems), nullptr, 0},
    {"Dummy/", nullptr, 0, nullptr, 0, UINames::Dummy::kMenus, std::size(UINames::Dummy::kMenus)},
    {"EditMetadata/", nullptr, 0, UINames::EditMetadata::kItems, std::size(UINames::EditMetadata::kItems), nullptr, 0},
    {"iddmenu/", nullptr, 0, nullptr, 0, UINames::Iddmenu::kMenus, std::size(UINames::Iddmenu::kMenus)},
    {"item/", nullptr, 0, UINames::Item::kItems, std::size(UINames::Item::kItems), nullptr, 0},
    {"Kelvra/", UINames::Kelvra::kObjects, std::size(UINames::Kelvra::kObjects), nullptr, 0, UINames::Kelvra::kMenus, std::size(UINames::Kelvra::kMenus)},
    {"Kelvra/AboutWindow/", UINames::KelvraAboutWindow::kObjects, std::size(UINames::KelvraAboutWindow::kObjects), nullptr, 0, nullptr, 0},
    {"Kelvra/BatchRenameDialog/", UINames::KelvraBatchRenameDialog::kObjects, std::size(UINames::KelvraBatchRenameDialog::kObjects), nullptr, 0, nullptr, 0},
    {"Kelvra/BatchRenamePane/", UINames::KelvraBatchRenamePane::kObjects, std::size(UINames::KelvraBatchRenamePane::kObjects), nullptr, 0, nullptr, 0},
    {"Kelvra/BrowserSortMenu/", nullptr, 0, UINames::KelvraBrowserSortMenu::kItems, std::size(UINames::KelvraBrowserSortMenu::kItems), nullptr, 0},
    {"Kelvra/BrowserTabDockMenu/", nullptr, 0, nullptr, 0, UINames::KelvraBrowserTabDockMenu::kMenus, std::size(UINames::KelvraBrowserTabDockMenu::kMenus)},
    {"Kelvra/BrowserWindow/", UINames::KelvraBrowserWindow::kObjects, std::size(UINames::KelvraBrowserWindow::kObjects), nullptr, 0, nullptr, 0},
    {"Kelvra/BuildCacheOptionsDialog/", UINames::KelvraBuildCacheOptionsDialog::kObjects, std::size(UINames::KelvraBuildCacheOptionsDialog::kObjects), nullptr, 0, nullptr, 0},
    {"Kelvra/CollectionPane/", UINames::KelvraCollectionPane::kObjects, std::size(UINames::KelvraCollectionPane::kObjects), nullptr, 0, nullptr, 0},
    {"Kelvra/CollectionPanelMenu/", nullptr, 0, UINames::KelvraCollectionPanelMenu::kItems, std::size(UINames::KelvraCollectionPanelMenu::kItems), nullptr, 0},
    {"Kelvra/CompactFlyoutMenu/", nullptr, 0, UINames::KelvraCompactFlyoutMenu::kItems, std::size(UINames::KelvraCompactFlyoutMenu::kItems), UINames::KelvraCompactFlyoutMenu::kMenus, std::size(UINames::KelvraCompactFlyoutMenu::kMenus)},
    {"Kelvra/ContextMenu/", nullptr, 0, UINames::KelvraContextMenu::kItems, std::size(UINames::KelvraContextMenu::kItems), UINames::KelvraContextMenu::kMenus, std::size(UINames::KelvraContextMenu::kMenus)},
    {"Kelvra/CreateTemplateDialog/", UINames::KelvraCreateTemplateDialog::kObjects, std::size(UINames::KelvraCreateTemplateDialog::kObjects), nullptr, 0, nullptr, 0},
    {"Kelvra/CTMetadataMenu/", nullptr, 0, UINames::KelvraCTMetadataMenu::kItems, std::size(UINames::KelvraCTMetadataMenu::kItems), nullptr, 0},
    {"Kelvra/DebugPane/", UINames::KelvraDebugPane::kObjects, std::size(UINames::KelvraDebugPane::kObjects), nullptr, 0, nullptr, 0},
    {"Kelvra/DebugPanelMenu/", nullptr, 0, UINames::KelvraDebugPanelMenu::kItems, std::size(UINames::KelvraDebugPanelMenu::kItems), UINames::KelvraDebugPanelMenu::kMenus, std::size(UINames::KelvraDebugPanelMenu::kMenus)},
    {"Kelvra/DebugRefreshDialog/", UINames::KelvraDebugRefreshDialog::kObjects, std::size(UINames::KelvraDebugRefreshDialog::kObjects), nullptr, 0, nullptr, 0},
    {"Kelvra/DeleteWorkspaceDialog/", UINames::KelvraDeleteWorkspaceDialog::kObjects, std::size(UINames::KelvraDeleteWorkspaceDialog::kObjects), nullptr, 0, nullptr, 0},
    {"Kelvra/Dialog/", UINames::KelvraDialog::kObjects, std::size(UINames::KelvraDialog::kObjects), nullptr, 0, nullptr, 0},
    {"Kelvra/Document/", UINames::KelvraDocument::kObjects, std::size(UINames::KelvraDocument::kObjects), nullptr, 0, nullptr, 0},
    {"Kelvra/FilterTab/", UINames::KelvraFilterTab::kObjects, std::size(UINames::KelvraFilterTab::kObjects), UINames::KelvraFilterTab::kItems, std::size(UINames::KelvraFilterTab::kItems), nullptr, 0},
    {"Kelvra/FilterTabPane/", UINames::KelvraFilterTabPane::kObjects, std::size(UINames::KelvraFilterTabPane::kObjects), nullptr, 0, nullptr, 0},
    {"Kelvra/FixCollectionDialog/", UINames::KelvraFixCollectionDialog::kObjects, std::size(UINames::KelvraFixCollectionDialog::kObjects), nullptr, 0, nullptr, 0},
    {"Kelvra/FoldersMenu/", nullptr, 0, UINames::KelvraFoldersMenu::kItems, std::size(UINames::KelvraFoldersMenu::kItems), nullptr, 0},
    {"Kelvra/FoldersPane/", UINames::KelvraFoldersPane::kObjects, std::size(UINames::KelvraFoldersPane::kObjects), nullptr, 0, nullptr, 0},
    {"Kelvra/HeaderCellMenu/", nullptr, 0, UINames::KelvraHeaderCellMenu::kItems, std::size(UINames::KelvraHeaderCellMenu::kItems), nullptr, 0},
    {"Kelvra/InputDialog/", UINames::KelvraInputDialog::kObjects, std::size(UINames::KelvraInputDialog::kObjects), nullptr, 0, nullptr, 0},
    {"Kelvra/InspectorPanel/", nullptr, 0, UINames::KelvraInspectorPanel::kItems, std::size(UINames::KelvraInspectorPanel::kItems), nullptr, 0},
    {"Kelvra/KeywordLookupMenu/", nullptr, 0, UINames::KelvraKeywordLookupMenu::kItems, std::size(UINames::KelvraKeywordLookupMenu::kItems), nullptr, 0},
    {"Kelvra/Keywords/", UINames::KelvraKeywords::kObjects, std::size(UINames::KelvraKeywords::kObjects), nullptr, 0, nullptr, 0},
    {"Kelvra/KeywordsMenu/", nullptr, 0, UINames::KelvraKeywordsMenu::kItems, std::size(UINames::KelvraKeywordsMenu::kItems), nullptr, 0},
    {"Kelvra/KeywordsPane/", UINames::KelvraKeywordsPane::kObjects, std::size(UINames::KelvraKeywordsPane::kObjects), nullptr, 0, nullptr, 0},
    {"Kelvra/ListViewHeader/", UINames::KelvraListViewHeader::kObjects, std::size(UINames::KelvraListViewHeader::kObjects), nullptr, 0, nullptr, 0},
    {"Kelvra/Menu/", nullptr, 0, UINames::KelvraMenu::kItems, std::size(UINames::KelvraMenu::kItems), UINames::KelvraMenu::kMenus, std::size(UINames::KelvraMenu::kMenus)},
    {"Kelvra/Metadata/", UINames::KelvraMetadata::kObjects, std::size(UINames::KelvraMetadata::kObjects), nullptr, 0, nullptr, 0},
    {"Kelvra/MetadataMenu/", nullptr, 0, UINames::KelvraMetadataMenu::kItems, std::size(UINames::KelvraMetadataMenu::kItems), nullptr, 0},
    {"Kelvra/MetadataPane/", UINames::KelvraMetadataPane::kObjects, std::size(UINames::KelvraMetadataPane::kObjects), nullptr, 0, nullptr, 0},
    {"Kelvra/MultiPage/", UINames::KelvraMultiPage::kObjects, std::size(UINames::KelvraMultiPage::kObjects), nullptr, 0, nullptr, 0},
    {"Kelvra/PivotTabPane/", UINames::KelvraPivotTabPane::kObjects, std::size(UINames::KelvraPivotTabPane::kObjects), nullptr, 0, nullptr, 0},
    {"Kelvra/PlacesNode/", UINames::KelvraPlacesNode::kObjects, std::size(UINames::KelvraPlacesNode::kObjects), nullptr, 0, nullptr, 0},
    {"Kelvra/PlacesPane/", UINames::KelvraPlacesPane::kObjects, std::size(UINames::KelvraPlacesPane::kObjects), nullptr, 0, nullptr, 0},
    {"Kelvra/PreferencesDialog/", UINames::KelvraPreferencesDialog::kObjects, std::size(UINames::KelvraPreferencesDialog::kObjects), nullptr, 0, nullptr, 0},
    {"Kelvra/Prefs/", UINames::KelvraPrefs::kObjects, std::size(UINames::KelvraPrefs::kObjects), nullptr, 0, nullptr, 0},
    {"Kelvra/PrefsPanel/", UINames::KelvraPrefsPanel::kObjects, std::size(UINames::KelvraPrefsPanel::kObjects), nullptr, 0, nullptr, 0},
    {"Kelvra/PreviewPane/", UINames::KelvraPreviewPane::kObjects, std::size(UINames::KelvraPreviewPane::kObjects), nullptr, 0, nullptr, 0},
    {"Kelvra/PublishPane/", UINames::KelvraPublishPane::kObjects, std::size(UINames::KelvraPublishPane::kObjects), nullptr, 0, nullptr, 0},
    {"Kelvra/PublishPanelMenu/", nullptr, 0, UINames::KelvraPublishPanelMenu::kItems, std::size(UINames::KelvraPublishPanelMenu::kItems), nullptr, 0},
    {"Kelvra/ResetDialog/", UINames::KelvraResetDialog::kObjects, std::size(UINames::KelvraResetDialog::kObjects), nullptr, 0, nullptr, 0},
    {"Kelvra/SaveCollectionDialog/", UINames::KelvraSaveCollectionDialog::kObjects, std::size(UINames::KelvraSaveCollectionDialog::kObjects), nullptr, 0, nullptr, 0},
    {"Kelvra/SaveWorkspaceDialog/", UINames::KelvraSaveWorkspaceDialog::kObjects, std::size(UINames::KelvraSaveWorkspaceDialog::kObjects), nullptr, 0, nullptr, 0},
    {"Kelvra/ScriptTab/", UINames::KelvraScriptTab::kObjects, std::size(UINames::KelvraScriptTab::kObjects), nullptr, 0, nullptr, 0},
    {"Kelvra/SearchCriteriaPane/", UINames::KelvraSearchCriteriaPane::kObjects, std::size(UINames::KelvraSearchCriteriaPane::kObjects), nullptr, 0, nullptr, 0},
    {"Kelvra/SearchDialog/", UINames::KelvraSearchDialog::kObjects, std::size(UINames::KelvraSearchDialog::kObjects), nullptr, 0, nullptr, 0},
    {"Kelvra/ShowDetailsDialog/", UINames::KelvraShowDetailsDialog::kObjects, std::size(UINames::KelvraShowDetailsDialog::kObjects), nullptr, 0, nullptr, 0},
    {"Kelvra/SlideShowOptionsDialog/", UINames::KelvraSlideShowOptionsDialog::kObjects, std::size(UINames::KelvraSlideShowOptionsDialog::kObjects), nullptr, 0, nullptr, 0},
    {"Kelvra/Submenu/", nullptr, 0, nullptr, 0, UINames::KelvraSubmenu::kMenus, std::size(UINames::KelvraSubmenu::kMenus)},
    {"Kelvra/ThumbnailPanelMenu/", nullptr, 0, UINames::KelvraThumbnailPanelMenu::kItems, std::size(UINames::KelvraThumbnailPanelMenu::kItems), nullptr, 0},
    {"Kelvra/Window/", UINames::KelvraWindow::kObjects, std::size(UINames::KelvraWindow::kObjects), nullptr, 0, nullptr, 0},
    {"Menu/", nullptr, 0, UINames::Menu::kItems, std::size(UINames::Menu::kItems), nullptr, 0},
    {"Note/", UINames::Note::kObjects, std::size(UINames::Note::kObjects), nullptr, 0, nullptr, 0},
    {"Panelette/", nullptr, 0, UINames::Panelette::kItems, std::size(UINames::Panelette::kItems), nullptr, 0},
    {"PBrowser/", UINames::PBrowser::kObjects, std::size(UINames::PBrowser::kObjects), nullptr, 0, nullptr, 0},
    {"Preview/", nullptr, 0, UINames::Preview::kItems, std::size(UINames::Preview::kItems), nullptr, 0},
    {"Stacks/", nullptr, 0, UINames::Stacks::kItems, std::size(UINames::Stacks::kItems), nullptr, 0},
    {"submenu/", nullptr, 0, nullptr, 0, UINames::Submenu::kMenus, std::size(UINames::Submenu::kMenus)},
    {"Thumbnail/", nullptr, 0, UINames::Thumbnail::kItems, std::size(UINames::Thumbnail::kItems), nullptr, 0},
    {"View/", nullptr, 0, UINames::View::kItems, std::size(UINames::View::kItems), nullptr, 0},
    {"Wendlin/", UINames::Wendlin::kObjects, std::size(UINames::Wendlin::kObjects), nullptr, 0, nullptr, 0},
    {"", UINames::Plain::kObjects, std::size(UINames::Plain::kObjects), UINames::Plain::kItems, std::size(UINames::Plain::kItems), UINames::Plain::kMenus, std::size(UINames::Plain::kMenus)},
};

/// Makes every name of the vocabulary before main: objects, then items,
/// then menus of each area.
struct UIIdentifierStatics {
  // Does all its work as a side effect of construction; the struct has no fields, and nothing
  // reads the object afterwards. It runs during static initialisation, so whatever the identifier
  // constructors rely on has to be usable that early. An exception thrown here could not be caught
  // by main and would end the program through std::terminate.
  UIIdentifierStatics() {
    // Areas are taken in table order, and the three lists of one area are finished before the next
    // area begins. The row's prefix is not used here: the constructors receive the name and block
    // of each entry, so a name has to be complete in its own list. Adding an area therefore takes
    // its header and one row in kAreas, with no change to this loop.
    for (const UINameArea& area : kAreas) {
      // The count alone guards the pointer. A row without objects, such as "cmnditem/", holds
      // nullptr and 0, so the body never runs and the null pointer is never indexed. A row that
      // paired nullptr with a count above 0 would be dereferenced here, before main. Each pass
      // builds an unnamed CObjID that is destroyed at the end of the statement, so any lasting
      // effect has to come from its constructor.
      for (size_t i = 0; i < area.objectCount; ++i)
        Tarvo::CObjID(area.objects[i].name, area.objects[i].block, 0);
      // Same pattern with CItemID, a different class from the one used for objects, so an entry
      // placed in the wrong list of a row would be made as the wrong kind of identifier. For
      // "Kelvra/FilterTab/" both this loop and the one above run, and the menu loop below does
      // nothing. For "Browser/" this is the loop that is skipped.
      for (size_t i = 0; i < area.itemCount; ++i)
        Tarvo::CItemID(area.items[i].name, area.items[i].block, 0);
      // Menus come last within an area. "Kelvra/CompactFlyoutMenu/" shows the usual reason for
      // separate counts: it has items and menus but no objects, so the first loop is skipped and
      // the other two run over lists that may differ in length. As in the other two loops, the
      // third argument is 0 for every entry.
      for (size_t i = 0; i < area.menuCount; ++i)
        Tarvo::CMenuID(area.menus[i].name, area.menus[i].block, 0);
    }
  }
};

// Defining this object is what runs the constructor. It has to stay below kAreas, because objects
// in one source file are initialised in the order of their definitions and the constructor reads
// that table. Between source files the language fixes no such order, so a static object elsewhere
// cannot count on these names having been made when its own constructor runs. From the start of
// main on, they have been. The object has internal linkage, so other files cannot name it;
// LinkShellStatics is the way to refer to it from outside.
const UIIdentifierStatics gIdentifiers;

} // namespace

// Class names of the windows and dialogs, sixteen strings for the stated bound of 16. The compiler
// rejects a list longer than the bound but accepts a shorter one and fills the rest with null
// pointers, so removing a name without lowering the bound would leave a null at the end for any
// loop that runs over the whole array. Both the pointers and the characters are const. The strings
// are plain text to the compiler: renaming a class does not change its entry here or raise an
// error.
const char* const kWindowBuilderClasses[16] = {
    "BrowserWindow", "PCreateTemplateDialog", "SaveCollectionDialog", "PSearchDialog", "FixCollectionDialog",
    "BatchRenameDialog", "PColorSettingsDialog", "DeleteWorkspaceDialog", "PPreferencesDialog", "PResetDialog",
    "SaveWorkspaceDialog", "SlideShowOptionsDialog", "DebugRefreshDialog", "BuildCacheOptionsDialog", "InputDialog",
    "ShowDetailsDialog"};

// Class names of the panes, lists, popups and toolbar parts, 79 strings for the bound of 79. The
// same rule on the bound holds as for the window classes: when a name is added or removed, change
// the number with it, and keep any declaration that states a size equal to it. The line breaks
// only group related names and carry no meaning for the program; position in the array is the only
// order there is. No name appears twice, nor does one of the window classes appear here.
const char* const kPaneBuilderClasses[79] = {
    "ScriptTabFrame", "ScriptTabPane", "PBrowserHanger", "PBrowserTabs", "BrowserToolbar", "CompactFlyoutPopup",
    "StatusBarFrame", "BrowserStaticText", "TextButton",
    "BrowserPane", "ThumbnailPane", "PivotPane", "PivotTabPane", "ListViewHeader",
    "FoldersPane", "FoldersList", "KeywordFindFlyoutPopup", "PKeywordsList", "PKeywordsPane", "PlacesList",
    "PlacesPane", "PBrowserTabPane",
    "PMetadataPane", "PMetadataList", "CTFlyoutPopup", "PCreateTemplateMetadataList",
    "PSearchCriteriaPane", "FilterTabList", "FilterTabPane", "QuickSearchFlyoutPopup", "CollectionList",
    "CollectionPane", "BrowserDynabar", "FlatViewFrame", "BrowserSortMenuPopup", "BrowserSortFrame",
    "WorkspaceSwitcherSheet", "WorkspaceSwitcherFlyoutPopup", "WorkspaceSwitcherFrame", "WorkspaceSwitcherSuper",
    "PathCrumbSheet", "PathCrumbFlyoutPopup", "PathCrumbFrame", "ImageQualityDropDown", "ImageQualityQuickButton",
    "ImageQualityProofButton", "ImageQualityFullSizeButton", "ImageQualityFrame", "NavigatePathDropDown",
    "NavigatePathFrame", "OpenRecentDropDown", "OpenRecentFrame", "RevealRecentDropDown", "RevealRecentFrame",
    "RefineTaskDropDown", "OutputTaskDropDown", "WorkflowTaskFrame", "ViewTypeFrame", "NavigateFavoritesDropDown",
    "NavigateFavoritesFrame", "EasyFilterDropDown", "EasyFilterFrame",
    "DynamicMediaControlPane", "MultiPageControls",
    "BatchRenamePane",
    "PNavbarPane", "PalettePane",
    "PublishVimblePane", "PublishPane", "PublishProgressVimblePane",
    "PColorSettingsList", "PColorSettingsScroller", "PPreferencesMetadataList", "PPreferencesOpenersList",
    "PreferencesPivotList", "PreferencesScriptList", "DebugList", "DebugPane", "ShowDetailsList"};

// Gives read access to the same rows the static constructor walks, so a caller sees the names
// exactly as they were registered, together with the area prefixes that registration leaves aside.
// The table has static storage: the pointer stays valid for the whole run, the caller must not
// free it, and no copy is made.
const UINameArea* UINameAreas(size_t& count) {
  // Overwrites whatever the caller passed in; the parameter is output only. The value is the
  // number of rows, not of names. For the names, a caller has to go through the three counts of
  // each row. It is computed from the array, so it follows when a row is added or removed.
  count = std::size(kAreas);
  // The array decays to a pointer to its first row, which loses its length; that is why the count
  // is handed back beside it. Valid rows are 0 to count - 1. Within a row the list pointers may be
  // null, so a caller should go by the counts, as the constructor above does.
  return kAreas;
}

// Exists to be referred to, not for what it does when it runs. When object files are gathered in a
// static library, a linker takes in only those that resolve a symbol something else needs. Names
// made by a static constructor create no such need by themselves, so without a reference into this
// file the whole object could be left out and the constructor would never run, with no error from
// the linker. A call to this function from code that is linked anyway supplies the reference.
void LinkShellStatics() {
  // Taking the address ties gIdentifiers to this function. The constructor does not run from here:
  // it has already run during static initialisation, so calling the function late, or more than
  // once, makes no name again. The cast to void on the next line only keeps the compiler from
  // warning about an unused variable.
  static volatile const void* keep[] = {&gIdentifiers};
  (void)keep;
}

} // namespace KelvraUI
