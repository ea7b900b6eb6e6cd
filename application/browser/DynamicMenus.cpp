//===- application/browser/DynamicMenus.cpp -------------------------------===//
#include "application/browser/DynamicMenus.h"

#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "application/browser/BrowserDocument.h"
#include "application/browser/BrowserWindow.h"
#include "application/browser/ExportServices.h"
#include "application/browser/MenuElements.h"
#include "application/content/StackFrameRates.h"
#include "application/shell/ApplicationServices.h"
#include "application/shell/CommandIDs.h"
#include "application/shell/DisplayNameSet.h"
#include "application/shell/FavoritesServices.h"
#include "application/shell/PApplication.h"
#include "application/shell/PPreferences.h"
#include "application/shell/RecentItems.h"
#include "application/shell/SortCriteria.h"
#include "application/shell/UILanguage.h"
#include "application/shell/Workspaces.h"
#include "application/browser/BrowserWorkspace.h"
#include "core/cache/InfosetKinds.h"
#include "core/cache/KelvraNode.h"
#include "core/services/FileOpeners.h"
#include "framework/menus/CMenuItem.h"
#include "framework/runtime/CMessage.h"
#include "framework/runtime/CProcess.h"

namespace KelvraUI {

using KelvraCore::KelvraNode;
using KelvraCore::KelvraNodeRef;
using KelvraCore::Opener;
using Tarvo::CItemFlags;
using Tarvo::CItemID;
using Tarvo::CMenu;
using Tarvo::CMenuID;
using Tarvo::CString;

namespace {

// Given to the menus that FillOpenWithMenu, FillMoveCopyMenus and FillPublishToMenu fill from
// outside the class.
constexpr unsigned long kListMenuFlags = 16;
constexpr unsigned long kSelfFillingMenuFlags = 20;
/// The framework's key code of F1; F2 to F12 follow it.
constexpr unsigned long kWorkspaceF1Key = 100;

constexpr int32_t kTargetCanBeDropTarget = 0x20;
constexpr uint8_t kTargetNo = 0;

// The key is converted before any parameter is put in, so ReplaceHatParam works on the text that
// will be shown.
CString MenuText(const char* key) { return CString(key).ConvertZString(); }

// Links a chosen Open With item back to its application's path, keyed by the item identifier's
// value. FillOpenWithMenu writes it and GetOpenWithApplicationPath reads it. All Open With menus
// share it, and refilling one menu removes no entries, so the items of another still resolve.
std::map<uint32_t, CString>& OpenWithTable() {
  static std::map<uint32_t, CString> table;
  return table;
}


/// A disabled heading of a target list.
void AddHeader(CMenu* menu, const char* key, bool separator) {
  if (menu == nullptr)
    return;
  // An empty menu gets no separator, so a list never begins with one.
  if (separator && menu->ItemCount() != 0)
    menu->Append(new Tarvo::CSeparatorItem());
  menu->Append(new Tarvo::CTextItem(MenuText(key), CItemID("DummyOperation"), CItemFlags(0)));
}

/// Disposes what a constructor made before passing its failure on.
template <typename Fill>
void Construct(CMenu& menu, Fill fill) {
  // When a constructor throws, its own class's destructor does not run, so the items appended so
  // far have to be disposed here.
  try {
    fill();
  } catch (...) {
    menu.DetachAndDisposeAll();
    throw;
  }
}

// A text shorter than the prefix does not match, but an empty prefix matches every text. Callers
// that pass the computer's URI therefore test it for empty first.
bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

bool StartsWithIgnoringCase(const std::string& text, const char* prefix) {
  const std::string p(prefix);
  if (text.size() < p.size())
    return false;
  // The casts matter: std::tolower is undefined for negative values, which a plain char holding a
  // UTF-8 byte can have.
  for (size_t i = 0; i < p.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(p[i])))
      return false;
  return true;
}

// The path is kept once found; while there is no desktop node it stays empty and the next call
// tries again. Callers must test for empty before comparing with it.
const std::string& DesktopPath() {
  static std::string path;
  if (path.empty())
    if (KelvraNodeRef desktop = KelvraNode::GetDesktopNode()) {
      path = desktop->GetFilePath().UTF8String();
      // Trailing slashes are cut so the path compares equal to entries written without them:
      // "/a/Desktop//" becomes "/a/Desktop". A lone "/" is left as it is.
      while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    }
  return path;
}

std::string ComputerURI() {
  KelvraNodeRef computer = KelvraNode::GetComputerNode();
  return computer ? computer->GetURI().UTF8String() : std::string();
}

/// Adds one target of a target list to both menus.
void AddTarget(CMenu* moveTo, CMenu* copyTo, const CString& text, const CString& target) {
  // Each menu gets an item of its own, since a menu disposes its items. The two differ in the
  // identifier's base, MoveTo or CopyTo, and carry the same Path parameter. Either menu may be
  // null.
  for (auto [menu, base] : {std::pair{moveTo, "MoveTo"}, std::pair{copyTo, "CopyTo"}})
    if (menu != nullptr)
      menu->Append(new Tarvo::CCommandItem(
          text, MakeCommandID(Tarvo::CObjID(base), {{CString("Path"), target}}), CItemFlags(7)));
}

} // namespace

// The submenu classes -------------------------------------------------------------------------

PBOpenWithMenu::PBOpenWithMenu()
    : CMenu(CString("$$$/Kelvra/Menu/OpenWith/Title=Open With"), CMenuID("submenu/OpenWith"),
            CItemFlags(kListMenuFlags)) {}
PBOpenRecentMenu::PBOpenRecentMenu()
    : CMenu(CString("$$$/Kelvra/Menu/OpenRecent/Title=Open Recent"),
            CMenuID("submenu/OpenRecent"), CItemFlags(kSelfFillingMenuFlags)) {}
PBMoveToMenu::PBMoveToMenu()
    : CMenu(CString("$$$/Kelvra/Menu/MoveTo/Title=Move To"), CMenuID("submenu/MoveTo"),
            CItemFlags(kListMenuFlags)) {}
PBCopyToMenu::PBCopyToMenu()
    : CMenu(CString("$$$/Kelvra/Menu/CopyTo/Title=Copy To"), CMenuID("submenu/CopyTo"),
            CItemFlags(kListMenuFlags)) {}
PBPublishToMenu::PBPublishToMenu()
    : CMenu(CString("$$$/Kelvra/Menu/PublishTo/Title=Publish To"), CMenuID("submenu/PublishTo"),
            CItemFlags(kListMenuFlags)) {}
PBPlaceMenu::PBPlaceMenu()
    : CMenu(CString("$$$/Kelvra/Menu/Place/Title=Place"), CMenuID("submenu/Place"),
            CItemFlags(kSelfFillingMenuFlags)) {}

PBGloamMenu::PBGloamMenu()
    : CMenu(CString("$$$/Kelvra/Menu/ApplyGLSettings=Apply Gloam Settings"),
            CMenuID("submenu/Gloam"), CItemFlags(kSelfFillingMenuFlags)) {
  // These commands are fixed and made once; nothing here depends on the selection, which is why
  // the compact flyout can keep one such menu between builds.
  Construct(*this, [this] {
    StMenuFactory factory(this);
    factory.AddCommand(CString("$$$/Kelvra/Menu/Gloam/GloamDefaults=Gloam Defaults"),
                       CItemID("GLDefault"), false, true, CItemFlags(0));
    factory.AddCommand(CString("$$$/Kelvra/Menu/Gloam/PreviousConversion=Previous Conversion"),
                       CItemID("GLPrevious"), false, true, CItemFlags(0));
    factory.AddKeyCommand(CString("$$$/Kelvra/Menu/Gloam/GLCopyFrom=Copy Settings"),
                          Tarvo::CKeyCommand("$$$/Kelvra/Shortcut/MenuBar/CopyGloamSettings=alt+cmd+c"),
                          CItemID("GLCopy"), true, true, CItemFlags(2));
    factory.AddKeyCommand(
        CString("$$$/Kelvra/Menu/Gloam/GLPasteFromWithOptions=Paste Settings..."),
        Tarvo::CKeyCommand("$$$/Kelvra/Shortcut/MenuBar/PasteGloamSettings=alt+cmd+v"),
        CItemID("GLPaste"), false, true, CItemFlags(2));
    factory.AddCommand(CString("$$$/Kelvra/Menu/Gloam/ClearGloamSettings=Clear Settings"),
                       CItemID("GLClear"), false, true, CItemFlags(2));
  });
}

PBCacheMenu::PBCacheMenu()
    : CMenu(CString("$$$/Kelvra/Menu/Cache/Title=Cache"), CMenuID("submenu/Cache"),
            CItemFlags(kSelfFillingMenuFlags)) {
  Construct(*this, [this] {
    StMenuFactory factory(this);
    factory.AddCommand(CString("$$$/Kelvra/Menu/Cache/BuildExportCaches=Build and Export Cache..."),
                       CItemID("BuildSubCaches"), false, true, CItemFlags(0));
    factory.AddCommand(CString("$$$/Kelvra/Menu/Cache/PurgeCache=Purge Cache for This Folder"),
                       CItemID("PurgeCache"), true, true, CItemFlags(2));
  });
}

// The criteria are read from the current document during construction and not refreshed
// afterwards. A menu that must follow the document has to be made anew.
PBSortMenu::PBSortMenu()
    : CMenu(CString("$$$/Kelvra/Menu/Sort/Title=Sort"), CMenuID("submenu/Sort"),
            CItemFlags(kSelfFillingMenuFlags)) {
  Construct(*this, [this] {
    StMenuFactory factory(this);
    factory.AddCheckItem(CString("$$$/Kelvra/Menu/Sort/Ascending=Ascending Order"),
                         CItemID("Ascending"), false, true, CItemFlags(16));
    Append(new Tarvo::CSeparatorItem());
    Tarvo::CApplication* app = Tarvo::CApplication::Get();
    auto* document = app != nullptr ? dynamic_cast<BrowserDocument*>(app->GetCurrentDocument())
                                    : nullptr;
    // This leaves the lambda, not the constructor: the menu is still valid and holds Ascending
    // Order and a separator.
    if (document == nullptr)
      return;
    {
      // The group takes in the document's criteria and ends with the block. Manual sorting is
      // added after it as a check item of its own, outside the radio group.
      StMenuGroupFactory group(this, CItemID("SortMenuGroup"), false, CItemID(), CItemFlags(16));
      for (const SortCriterion& criterion : document->GetSortCriteria())
        AddSortCriterionItem(criterion, group);
    }
    factory.AddCheckItem(MakeManualSortCriterion().displayName, CItemID("SortManually"), true,
                         true, CItemFlags(16));
  });
}

void AddSortCriterionItem(const SortCriterion& criterion, StMenuGroupFactory& factory) {
  // The name is converted before it goes into the template, so a criterion shown as "Size" gives
  // "By Size". The same converted name is the first value in the command's identifier.
  CString text = MenuText("$$$/Kelvra/FilterPane/Menu/SortBy=By ^0");
  CString name = criterion.displayName;
  name.ConvertZString();
  text.ReplaceHatParam(0, name);
  // Both pairs carry the same name: the command reads the second as the key.
  factory.AddRadioItem(text,
                       MakeCommandID(Tarvo::CObjID("SortMenu"),
                                     {{CString("SortMenuName"), name},
                                      {CString("SortMenuName"), criterion.key}}),
                       CItemFlags(0));
}

PBStackFrameRateMenu::PBStackFrameRateMenu()
    : CMenu(CString("$$$/Kelvra/Menu/StackFrameRate/Title=Stack Frame Rate"),
            CMenuID("submenu/StackFrameRate"), CItemFlags(kSelfFillingMenuFlags)) {
  // Label and command come ready-made with each rate, so this menu and the list in
  // GetStackPlaybackFrameRates cannot drift apart.
  Construct(*this, [this] {
    StMenuGroupFactory group(this, CItemID("StackFrameRateMenuGroup"), false, CItemID(),
                             CItemFlags(16));
    for (const StackFrameRate& rate : GetStackPlaybackFrameRates())
      group.AddRadioItem(rate.menuLabel, rate.menuCommand, CItemFlags(0));
  });
}

PBWorkspaceMenu::PBWorkspaceMenu()
    : CMenu(CString("$$$/Kelvra/Menu/Workspace/Title=Workspace"), CMenuID("submenu/Workspace"),
            CItemFlags(kSelfFillingMenuFlags)) {}

// Remakes the whole menu: the fixed commands first, then one item for each name that the lists
// still know. Names are shown in the order given.
void PBWorkspaceMenu::Rebuild(const std::vector<CString>& names, WorkspaceLists* lists) {
  // Disposing index 0 moves the next item into its place, so the loop ends when the menu is empty.
  while (ItemCount() != 0)
    DisposeIndex(0);
  StMenuFactory factory(this);
  factory.AddCommand(CString("$$$/Kelvra/Menu/Workspace/ResetCurrentWorkspace=Reset Workspace"),
                     CItemID("ResetCurrentWorkspace"), false, true, CItemFlags(0));
  factory.AddCommand(CString("$$$/Kelvra/Menu/Workspace/NewWorkspace=New Workspace..."),
                     CItemID("SaveWorkspace"), false, true, CItemFlags(0));
  factory.AddCommand(CString("$$$/Kelvra/Menu/Workspace/DeleteWorkspace=Delete Workspace..."),
                     CItemID("DeleteWorkspace"), false, true, CItemFlags(0));
  factory.AddCommand(
      CString("$$$/Kelvra/Workspace/ResetStandardWorkspaces=Reset Standard Workspaces"),
      CItemID("ResetWorkspace"), true, true, CItemFlags(0));
  Append(new Tarvo::CSeparatorItem());
  // Without lists no name can be resolved, and the menu keeps the fixed commands and the
  // separator.
  if (lists == nullptr)
    return;
  // Counts the workspaces shown, not the names read, so an unknown name uses up no function key.
  // If the second of three names is unknown, the first takes key code 100 (F1) and the third 101
  // (F2).
  int32_t position = 0;
  for (const CString& name : names) {
    BrowserWorkspace* workspace = lists->FindWorkspaceByName(name);
    if (workspace == nullptr)
      continue;
    const CString shown = workspace->GetDisplayName();
    // The identifier carries the display name, which need not be the name the workspace was found
    // by.
    const CItemID id = MakeCommandID(Tarvo::CObjID("Workspace"), {{CString("WorkspaceName"), shown}});
    // The first six take Command with F1 to F6.
    if (position < 6)
      factory.AddKeyCommand(shown,
                            Tarvo::CKeyCommand(kWorkspaceF1Key + static_cast<unsigned long>(position),
                                               Tarvo::CKeyboardMod(Tarvo::CKeyboardMod::kCommand)),
                            id, false, true, CItemFlags(64));
    else
      factory.AddCommand(shown, id, false, true, CItemFlags(64));
    ++position;
  }
}

// Open With -----------------------------------------------------------------------------------

CString MakeOpenWithTitle(Opener& application, bool isDefault) {
  // Builds the title from the inside out: name, then version, then the Classic mark, then the
  // default mark. "Foo" with version "2.1" as the default application becomes "Foo 2.1 (default)".
  const CString name = application.GetDisplayName();
  CString version = application.GetVersion();
  // The record gives " " for an application without a version.
  version.TrimWhitespace(true, true);
  CString text = name;
  const std::string n = name.UTF8String();
  // The size test comes first because the subtraction is unsigned and would wrap for a name
  // shorter than the mark.
  const auto endsWith = [&](const char* mark) {
    const std::string m(mark);
    return n.size() >= m.size() && n.compare(n.size() - m.size(), m.size(), m) == 0;
  };
  // The version is left out where the name already shows it, so "Foo 2.1" with version "2.1" stays
  // unchanged. Names ending in one of the listed marks go without it too.
  if (version.NotEmpty() && !name.Contains(version, false) &&
      !(endsWith("ZS") || endsWith("ZS2") || endsWith("ZS3") || endsWith("ZS4") || endsWith("ZS5"))) {
    text = MenuText("$$$/Kelvra/Menu/OpenWith/AppNameAndVersion=^0 ^1");
    text.ReplaceHatParam(0, name);
    text.ReplaceHatParam(1, version);
  }
  if (application.IsClassic()) {
    CString classic = MenuText("$$$/Kelvra/Menu/OpenWith/ClassiAppTemplate=^0 (Mac OS Classic)");
    classic.ReplaceHatParam(0, text);
    text = classic;
  }
  // Wrapped last, so the default mark stands outermost, after a version and a Classic mark.
  if (isDefault) {
    CString shown = MenuText("$$$/Kelvra/Menu/OpenWith/DefaultAppTemplate=^0 (default)");
    shown.ReplaceHatParam(0, text);
    text = shown;
  }
  return text;
}

namespace {

/// The item identifier of an application: its creator code's four bytes,
/// least significant first, ":" and its version. Applications without a
/// creator code (every desktop application here) are told apart by their
/// path in place of the code, so each keeps its own item.
CItemID OpenWithItemID(Opener& application) {
  std::string name;
  // Zero bytes are dropped. Creator 0x64636261 with version "2" gives "abcd:2", and 0x00636261
  // gives "abc:2".
  const uint32_t creator = application.GetCreator();
  if (creator != 0)
    for (int shift = 0; shift < 32; shift += 8)
      if (const char byte = static_cast<char>((creator >> shift) & 0xFF); byte != '\0')
        name += byte;
  if (creator == 0)
    name = application.GetPath().UTF8String();
  name += ':';
  name += application.GetVersion().UTF8String();
  // Keeps a Classic application apart from another one with the same creator code and version.
  if (!application.IsSuiteApplication() && application.IsClassic())
    name += ":classic";
  return CItemID(name.c_str());
}

} // namespace

void FillOpenWithMenu(CMenu* menu, std::vector<Opener*> applications, Opener* defaultApplication) {
  if (menu == nullptr)
    return;
  // Emptying comes before the test for an empty list, so a menu with nothing to offer ends up
  // without items. The compact flyout relies on this when it checks ItemCount.
  menu->DisposeAll();
  // The sort and the loops below use each pointer without testing it, so nulls have to go first.
  applications.erase(std::remove(applications.begin(), applications.end(), nullptr),
                     applications.end());
  if (applications.empty())
    return;
  // An application without a path gets no item, so a default without one is dropped and nothing is
  // marked as default.
  if (defaultApplication != nullptr && !defaultApplication->HasPath())
    defaultApplication = nullptr;
  // The sort is stable, so applications with equal names keep the order they came in. The vector
  // is a copy, and the caller's order does not change.
  std::stable_sort(applications.begin(), applications.end(), [](Opener* a, Opener* b) {
    return CollateCompare(a->GetDisplayName(), b->GetDisplayName(), false) < 0;
  });
  StMenuFactory factory(menu);
  // The first pass adds the suite's applications, the second all others, each in the sorted order.
  // The separator flag is true for the first item of the second pass alone.
  for (const bool suite : {true, false}) {
    bool first = true;
    for (Opener* application : applications) {
      if (application->IsSuiteApplication() != suite || !application->HasPath())
        continue;
      // Compared through IsSameApplication and not by pointer, so the default is recognised even
      // if it comes as a different record.
      const bool isDefault = defaultApplication != nullptr &&
                             Opener::IsSameApplication(*application, *defaultApplication);
      const CItemID id = OpenWithItemID(*application);
      factory.AddCommand(MakeOpenWithTitle(*application, isDefault), id, !suite && first, true,
                         CItemFlags(7));
      // Must use the same identifier as the item just added, or the chosen command would find no
      // path. A refill overwrites the entry with the latest path.
      OpenWithTable()[id.Value()] = application->GetPath();
      first = false;
    }
  }
}

// Uses find and not the index operator, so asking about an unknown command adds nothing to the
// table. Such a command gets an empty path.
CString GetOpenWithApplicationPath(const Tarvo::CCommandMessage& message) {
  const auto it = OpenWithTable().find(message.ID().Value());
  return it != OpenWithTable().end() ? it->second : CString();
}

void CollectOpenWithApplications(const KelvraCore::NodeList& nodes, std::vector<Opener*>& applications,
                                 Opener*& defaultApplication) {
  // Both results are reset before any return, so a caller never sees those of an earlier
  // selection.
  applications.clear();
  defaultApplication = nullptr;
  if (nodes.empty())
    return;
  if (nodes.size() == 1) {
    const KelvraNodeRef& node = nodes.front();
    // A single container, application, link or collection file is offered no applications, and the
    // default stays null.
    if (!node || node->IsContainer() || node->IsApplication() || node->IsLink() ||
        node->IsCollectionFile())
      return;
    applications = node->GetOpeners();
    defaultApplication = node->GetDefaultOpener();
    return;
  }
  // Several: the applications every selected file's extension offers.
  std::set<std::string> seen;
  // Tells "no extension read yet" from "nothing in common". Without it an empty result would be
  // filled again by the next extension. If txt offers A and B and png offers B and C, the result
  // is B. No default is set for several files.
  bool firstExtension = true;
  for (const KelvraNodeRef& node : nodes) {
    // Folders and null nodes are passed over and do not narrow the result, so a folder next to a
    // text file still gets the text file's applications.
    if (!node || node->IsContainer())
      continue;
    CString extension;
    node->GetName().GetExtension(extension);
    extension.SetLowercase();
    // Each extension counts once and without regard to case: a.JPG and b.jpg lead to one lookup.
    if (!seen.insert(extension.UTF8String()).second)
      continue;
    // An extension without a list leaves this empty, and the step below then empties the whole
    // result.
    std::vector<Opener*> offered;
    if (KelvraCore::OpenerList* list = KelvraCore::GetOpenersForExtension(extension))
      offered = *list;
    if (firstExtension) {
      applications = offered;
      firstExtension = false;
    } else {
      // Records are matched by pointer, so an application stays in the result when both lists hold
      // the very same record.
      std::erase_if(applications, [&](Opener* a) {
        return std::find(offered.begin(), offered.end(), a) == offered.end();
      });
    }
  }
}

// Move To and Copy To -------------------------------------------------------------------------

CString MakeMoveCopyTargetTitle(const CString& displayName) {
  // The template's parameter is ^1, hence index 1. "Photos" becomes "   Photos", set in under its
  // heading.
  CString text = MenuText("$$$/Kelvra/Menu/MoveOrCopyTo/MoveToFilePath=   ^1");
  text.ReplaceHatParam(1, displayName);
  return text;
}

bool RecentFolderPresent(const RecentFolderEntry& entry) {
  // A folder of the file system is there still; others are taken as they
  // are listed.
  const std::string path = entry.path.UTF8String();
  struct stat st;
  // The order of the tests matters: path[0] is read after the empty test, and stat runs for
  // absolute paths alone. stat follows symbolic links, so a link to a folder counts as present,
  // while a plain file at that path does not.
  return path.empty() || path[0] != '/' || (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode));
}

// Fills both menus with the same targets in up to three sections: recent folders, the folders of
// other windows, and favourites, followed by Choose Folder. Each section collects into a
// DisplayNameSet of its own, so a folder may appear in more than one section but not twice through
// one set's refusal. The document's current folder is left out throughout. Application, document
// and either menu may be null.
void FillMoveCopyMenus(FavoritesServices& places, PApplication* application, BrowserDocument* document,
                       CMenu* moveTo, CMenu* copyTo) {
  for (CMenu* menu : {moveTo, copyTo})
    if (menu != nullptr)
      menu->DisposeAll();
  try {
    KelvraNodeRef current;
    // The last element of the document's path is the folder it shows. Recent entries are compared
    // with it by URI, windows and favourites by file URL, so both forms are kept.
    if (document != nullptr && !document->GetPath().empty())
      current = document->GetPath().back();
    const std::string currentURI = current ? current->GetURI().UTF8String() : std::string();
    const CString currentURL = current ? current->GetFileUrl() : CString();
    const std::string computer = ComputerURI();
    // Becomes true once a heading has been added, so that later headings and the closing command
    // are set off by a separator.
    bool section = false;
    PApplication* app = application;

    // Recent folders.
    std::vector<RecentFolderEntry> recent;
    if (app != nullptr)
      recent = app->GetRecentFolders();
    if (!recent.empty()) {
      AddHeader(moveTo, "$$$/Kelvra/Menu/MoveOrCopyTo/MRU=Recent Folders", false);
      AddHeader(copyTo, "$$$/Kelvra/Menu/MoveOrCopyTo/MRU=Recent Folders", false);
      section = true;
      // Used when there are no preferences to ask.
      int32_t limit = 10;
      if (PPreferences* prefs = GetPreferences())
        limit = prefs->GetMRUCount();
      DisplayNameSet names(40);
      // Holds positions in recent, in their order there. The titles are made in a second loop,
      // when the set knows every accepted folder, and not while it is still growing.
      std::vector<int32_t> listed;
      bool desktopTaken = false;
      const bool currentIsDesktop = current && current->IsDesktopNode();
      // The limit counts accepted folders, not those looked at. With a limit of 2 and a vanished
      // folder before A and B, both A and B are listed.
      for (size_t i = 0; i < recent.size() && static_cast<int32_t>(listed.size()) < limit; ++i) {
        const RecentFolderEntry& entry = recent[i];
        if (entry.readOnly || !RecentFolderPresent(entry))
          continue;
        const std::string uri = entry.uri.UTF8String();
        CString path = entry.path;
        // The desktop can be recorded under its special URI or its plain path. Both forms are
        // treated as one folder, listed at most once and not at all when it is the current folder.
        if (uri == "kelvra:special:desktop" ||
            (!DesktopPath().empty() && path.UTF8String() == DesktopPath())) {
          if (desktopTaken || currentIsDesktop)
            continue;
          desktopTaken = true;
          path = CString::FromUTF8(DesktopPath());
        } else if (uri.empty() || (current && uri == currentURI) || !StartsWith(uri, "kelvra:") ||
                   StartsWith(uri, "kelvra:script:") || StartsWith(uri, "kelvra:html:") ||
                   (!computer.empty() && StartsWith(uri, computer))) {
          // Passed over here are entries without a URI, the current folder, URIs outside the
          // kelvra scheme, script and html nodes, and whatever lies under the computer node's URI.
          // The desktop was dealt with above and skips these tests.
          continue;
        }
        // The position serves as the entry's id, which the next loop uses to find its title. An
        // entry the set turns down is not listed and does not count towards the limit.
        if (names.Add(DisplayNameEntry(entry.name, path), static_cast<int32_t>(i)))
          listed.push_back(static_cast<int32_t>(i));
      }
      // The command's target is the recorded URI. The two later sections pass the path stored in
      // the set instead.
      for (int32_t i : listed)
        AddTarget(moveTo, copyTo, MakeMoveCopyTargetTitle(names.FindEntryById(i).GetDisplayName()),
                  recent[static_cast<size_t>(i)].uri);
    }

    // The folders of the other windows.
    DisplayNameSet windows(40);
    if (app != nullptr)
      for (ShellDocument* each : app->BrowserDocuments()) {
        auto* other = AsBrowserDocument(each);
        if (other == nullptr)
          continue;
        // A document whose window closed is no open window.
        if (other == document || other->GetPath().empty() || other->GetWindow() == nullptr)
          continue;
        const KelvraNodeRef& folder = other->GetPath().back();
        // A folder is left out if it is gone, if it cannot take a drop, or if it is the one this
        // document already shows.
        if (!folder || !folder->Exists() ||
            folder->TestCapability(kTargetCanBeDropTarget, KelvraCore::CallbackRef()) == kTargetNo ||
            folder->GetFileUrl() == currentURL)
          continue;
        // The id is 0 for every entry because this section looks its titles up by name and path.
        windows.Add(DisplayNameEntry(folder->GetName(), folder->GetFileUrl()), 0);
      }
    if (!windows.IsEmpty()) {
      AddHeader(moveTo, "$$$/Kelvra/Menu/MoveOrCopyTo/OpenWindows=Current Open Windows", section);
      AddHeader(copyTo, "$$$/Kelvra/Menu/MoveOrCopyTo/OpenWindows=Current Open Windows", section);
      for (const DisplayNameEntry* entry : windows.Entries())
        AddTarget(moveTo, copyTo,
                  MakeMoveCopyTargetTitle(windows.GetDisplayName(entry->GetName(), entry->GetPath())),
                  entry->GetPath());
      section = true;
    }

    // Favourites.
    DisplayNameSet favorites(40);
    // The shown standard places and the user's favourites.
    {
      // Separate from the flag of the recent folders, so the desktop may be listed in both
      // sections.
      bool desktopTaken = false;
      for (const int32_t list : {0, 2})
        for (const CString& uriText : places.PlaceURIs(list)) {
          const std::string uri = uriText.UTF8String();
          // These tests need just the URI text, so unsuitable places are dropped before a node is
          // made for them.
          if (!StartsWith(uri, "kelvra:") || StartsWithIgnoringCase(uri, "kelvra:script:") ||
              StartsWithIgnoringCase(uri, "kelvra:html:") || StartsWithIgnoringCase(uri, "kelvra:pl:") ||
              (!computer.empty() && StartsWith(uri, computer)))
            continue;
          KelvraNodeRef node = KelvraNode::GetNode(uriText);
          if (!node || !node->Exists() || node->GetFileUrl() == currentURL)
            continue;
          // Each wait brings in the infoset that the question after it depends on: 1 before
          // IsContainer, 2 before the drop capability, 3 before the never-writable descriptor. A
          // place that fails early is spared the later waits.
          node->WaitForInfoset(1);
          if (!node->IsContainer())
            continue;
          node->WaitForInfoset(2);
          if (node->TestCapability(kTargetCanBeDropTarget, KelvraCore::CallbackRef()) == kTargetNo)
            continue;
          node->WaitForInfoset(3);
          if (node->TestDescriptor(KelvraCore::kItemNeverWritable, KelvraCore::CallbackRef()) != kTargetNo)
            continue;
          CString path = node->GetFileUrl();
          // Applies to the user's favourites alone. A desktop found there is entered once, under
          // its plain path, while other entries carry their file URL.
          if (list == 2 && (uri == "kelvra:special:desktop" ||
                            (!DesktopPath().empty() && node->GetFilePath().UTF8String() == DesktopPath()))) {
            if (desktopTaken)
              continue;
            desktopTaken = true;
            path = CString::FromUTF8(DesktopPath());
          }
          favorites.Add(DisplayNameEntry(node->GetName(), path), 0);
        }
    }
    if (!favorites.IsEmpty()) {
      AddHeader(moveTo, "$$$/Kelvra/Menu/MoveOrCopyTo/Favorites=Favorites", section);
      AddHeader(copyTo, "$$$/Kelvra/Menu/MoveOrCopyTo/Favorites=Favorites", section);
      for (const DisplayNameEntry* entry : favorites.Entries())
        AddTarget(moveTo, copyTo,
                  MakeMoveCopyTargetTitle(favorites.GetDisplayName(entry->GetName(), entry->GetPath())),
                  entry->GetPath());
      section = true;
    }

    // Closes both menus even when no section was added; in that case no separator stands before
    // it.
    const CString choose = MenuText("$$$/Kelvra/Menu/MoveOrCopyTo/ChooseFolder=Choose Folder...");
    for (auto [menu, id] : {std::pair{moveTo, "MoveToChooseFolder"}, std::pair{copyTo, "CopyToChooseFolder"}}) {
      if (menu == nullptr)
        continue;
      if (section)
        menu->Append(new Tarvo::CSeparatorItem());
      menu->Append(new Tarvo::CCommandItem(choose, CItemID(id), CItemFlags(16)));
    }
  } catch (...) {
    // What was added stays; the failure is not reported.
  }
}

// Export To -----------------------------------------------------------------------------------

void FillPublishToMenu(CMenu* menu) {
  if (menu == nullptr)
    return;
  menu->DisposeAll();
  try {
    AddHeader(menu, "$$$/Kelvra/Menu/PublishTo/Services=Services", false);
    for (const CString& name : GetExportServiceNames()) {
      CString key = name;
      // The lower-case form is what the command carries, while the item shows the name as given.
      // The key "computer" is the exception and is shown as "Hard Drive".
      key.SetLowercase();
      CString text("   ");
      if (key == CString("computer"))
        text.Append(MenuText("$$$/Kelvra/Menu/PublishTo/HardDrive=Hard Drive"));
      else
        text.Append(name);
      // A service has no preset, so its key fills both name parameters, and PublishType tells it
      // from a preset's command.
      menu->Append(new Tarvo::CCommandItem(
          text,
          MakeCommandID(Tarvo::CObjID("PublishTo"), {{CString("PublishPresetName"), key},
                                                      {CString("PublishServiceName"), key},
                                                      {CString("PublishType"), CString("service")}}),
          CItemFlags(0)));
    }
    bool first = true;
    for (const auto& [preset, service] : GetExportPresets()) {
      // The heading waits for the first preset, so an empty preset list adds neither heading nor
      // separator.
      if (first)
        AddHeader(menu, "$$$/Kelvra/Menu/PublishTo/Presets=Presets", true);
      first = false;
      CString text("   ");
      text.Append(preset);
      // Preset and service names go into the command as they are stored, not lower-cased as for
      // the services above.
      menu->Append(new Tarvo::CCommandItem(
          text,
          MakeCommandID(Tarvo::CObjID("PublishTo"), {{CString("PublishPresetName"), preset},
                                                      {CString("PublishServiceName"), service},
                                                      {CString("PublishType"), CString("preset")}}),
          CItemFlags(64)));
    }
  } catch (...) {
    // What was added stays; the failure is not reported.
  }
}

} // namespace KelvraUI
