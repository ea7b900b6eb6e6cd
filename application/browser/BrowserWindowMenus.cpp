//===- application/browser/BrowserWindowMenus.cpp - Menu item state -------===//
//
// The browser window's answer, item by item, to the framework's question of
// which menu items are enabled, checked and how they read. The window keeps
// no state for it beyond the menu-update override; everything is read from
// the window's public members, its node adapter, its document and the
// application.
//
//===----------------------------------------------------------------------===//
#include "application/browser/BrowserWindow.h"

#include <cstddef>
#include <iterator>
#include <span>
#include <string>
#include <string_view>

#include "application/browser/BrowserDocument.h"
#include "application/browser/CommandIDs.h"
#include "application/browser/PBrowserMenuBar.h"
#include "application/browser/WindowCommandServices.h"
#include "application/content/BrowserNodeAdapter.h"
#include "application/shell/PApplication.h"
#include "application/shell/PPreferences.h"
#include "application/shell/Workspaces.h"
#include "core/cache/InfosetKinds.h"
#include "core/query/SearchSpecification.h"
#include "core/cache/KelvraNode.h"
#include "framework/menus/CMenuItem.h"
#include "framework/runtime/CMessage.h"
#include "framework/runtime/FrameworkIDs.h"
#include "application/browser/WindowCompactMode.h"
#include "application/browser/WindowQuickSearch.h"
#include "application/browser/WindowSidePanels.h"
#include "application/browser/WindowSelectionRelay.h"

namespace KelvraUI {
namespace {
using KelvraCore::KelvraNodeRef;
using KelvraCore::NodeList;
using Tarvo::CObjID;
using Tarvo::CString;

namespace menustate {

constexpr int32_t kHasHighQualityThumbnail = 0x20000;
constexpr uint8_t kYes = 1;

/// The bits of the selection summary.
enum : uint32_t {
  kSummaryDuplicate = 0x2,
  kSummaryDelete = 0x4,
  kSummaryWritable = 0x8,
  kSummaryXmp = 0x10,
  kSummaryPublish = 0x20,
  kSummaryAll = 0x3e,
};

// A null node answers false, so rows can pass the folder or the focus node without testing it
// first. Only the answer 1 counts as yes; an answer still outstanding is treated as no and leaves
// the item disabled.
bool Can(const KelvraNodeRef& node, int32_t capability) {
  return node && node->TestCapability(capability, KelvraCore::CallbackRef()) == kYes;
}

// Works like Can, but for descriptors: a null node or an unsettled answer gives false. Callers
// that negate the result therefore read "not known yet" as "does not have it".
bool Has(const KelvraNodeRef& node, int32_t descriptor) {
  return node && node->TestDescriptor(descriptor, KelvraCore::CallbackRef()) == kYes;
}

// Stops at the first node that can. An empty list gives false, so a row built on this disables its
// item when nothing is selected.
bool AnyCan(const NodeList& nodes, int32_t capability) {
  for (const KelvraNodeRef& node : nodes)
    if (Can(node, capability))
      return true;
  return false;
}

/// Whether the name is one of the '|'-separated names.
bool OneOf(std::string_view name, std::string_view names) {
  // Whole names are compared, case included. For "Labels" in "View|Labels" the first bar is at 4,
  // "View" does not match, five characters are dropped, and the second pass compares the remaining
  // "Labels". "Label" would not match there.
  while (true) {
    const size_t bar = names.find('|');
    // Without a further bar, the position is npos and substr takes the rest, so the last name
    // needs no closing bar.
    if (names.substr(0, bar) == name)
      return true;
    if (bar == std::string_view::npos)
      return false;
    names.remove_prefix(bar + 1);
  }
}

/// What some selected item can do, stopping once every bit is set.
uint32_t SelectionSummary(const NodeList& selection) {
  // The bits are merged over the selection and may come from different items. If one item can be
  // duplicated and is writable (0xa) and another can be deleted (0x4), the summary is 0xe, though
  // neither item has all three bits.
  uint32_t bits = 0;
  for (const KelvraNodeRef& node : selection) {
    if (!node)
      continue;
    if (Can(node, KelvraCore::kItemCanDuplicate))
      bits |= kSummaryDuplicate;
    if (Can(node, KelvraCore::kItemCanDelete))
      bits |= kSummaryDelete;
    // This descriptor states a lack of permission, so the test is reversed. Only a definite 0 sets
    // the writable bit; an answer that is not settled does not.
    if (node->TestDescriptor(KelvraCore::kItemNoWritePermission, KelvraCore::CallbackRef()) == 0)
      bits |= kSummaryWritable;
    if (Can(node, KelvraCore::kContentCanGetXmp))
      bits |= kSummaryXmp;
    if (Can(node, KelvraCore::kContentCanPublish))
      bits |= kSummaryPublish;
    // Bits are only added, so once the value is 0x3e, the sum of the five flags, further items
    // cannot change it. A new flag must also go into kSummaryAll, or the loop would stop by the
    // wrong measure.
    if (bits == kSummaryAll)
      break;
  }
  return bits;
}

// The key holds a lookup path and, after the equals sign, its default text. ConvertZString changes
// the string in place, hence the local copy that is returned.
CString Localized(const char* key) {
  CString text(key);
  text.ConvertZString();
  return text;
}

/// Value 1 of a data-carrying identifier with the prefix, or false.
bool FirstValue(const CObjID& id, const char* prefix, CString& value) {
  // The value is written only on success; on false the caller's string stays as it was. The empty
  // test must come before front(), since an identifier may match the prefix and carry no pairs.
  CommandIDPairs pairs;
  if (!ParseCommandID(id, CString(prefix), pairs) || pairs.empty())
    return false;
  value = pairs.front().second;
  return true;
}

} // namespace menustate

struct MenuRow;

/// The browser window's answers to the menu items, item by item: rows of a
/// table tried in order, read through the window's public members.
class BrowserWindowMenuAnswers {
public:
  /// Answers the item; false for an item the window does not know.
  static bool Answer(BrowserWindow& window, const Tarvo::CMenuMessage& msg, bool modal);

private:
  /// The answers in the order they are tried.
  static std::span<const MenuRow> Rows();
};

} // namespace

bool BrowserWindow::HandleMenu(const Tarvo::CMenuMessage& msg) {
  // A hidden, inactive, disabled or app-modally blocked window leaves its items to the framework,
  // unless the override is set. This early return need not clear the override, because it is taken
  // only while the override is false.
  if ((!IsVisible() || !IsActive() || !IsAble() || IsInAppModalUI()) && !fMenuUpdateOverride)
    return Tarvo::CWindow::HandleMenu(msg);
  bool answered = true;
  try {
    answered = BrowserWindowMenuAnswers::Answer(*this, msg, IsInBackgroundOrModal());
  } catch (...) {
    // An exception while reading nodes or panels must not reach the framework's menu code. The
    // item is disabled and counted as answered, so the base class is not asked and cannot enable
    // it again.
    msg.SetEnabled(false);
    answered = true;
  }
  // The override serves a single message. It is cleared here on the normal path and after an
  // exception alike, because the handler above lets nothing through.
  fMenuUpdateOverride = false;
  return answered || Tarvo::CWindow::HandleMenu(msg);
}

namespace {

/// What the rows of the window's menu table work with; a row sets answered
/// to false when it leaves the item to the framework.
struct MenuContext {
  const Tarvo::CMenuMessage& msg;
  const CObjID id;
  // Refers to the string local to Answer, as msg refers to the caller's message, so a context must
  // not be kept beyond that call.
  const std::string& name;
  const bool modal;
  const bool web;
  const bool thumbnails;
  const bool full;
  BrowserNodeAdapter* adapter;
  const KelvraNodeRef folder;
  // Starts true, so a row that sets nothing still counts as having answered, and the item keeps
  // the state it arrived with. Only a row that clears this flag passes the item to the framework.
  bool answered = true;

  NodeList& Selection() const { return adapter->GetSelection(false); }
  /// What some selected item can do (the summary bits).
  uint32_t Summary() const { return menustate::SelectionSummary(Selection()); }
  /// Hands a copy of the item to the content pane's adapter; its answer.
  bool ToAdapter() const {
    // The adapter works on its own copy of the message. Its return value matters only to the
    // FrameRate row, which uses it as the enabled state; the other rows that call this ignore it.
    Tarvo::CMenuMessage copy(msg);
    return adapter->UpdateMenuItem(copy);
  }
};

/// One row of the window's menu table: the item names it answers
/// ('|'-separated), the framework identifiers and the prefix of the
/// data-carrying identifiers it answers, and how it answers; or a call that
/// tries the item and says whether it answered it, the rows after it tried
/// when not.
struct MenuRow {
  // Adjacent literals are joined before the split at the bars, so "submenu/" followed by
  // "Cache|SaveWorkspace" yields submenu/Cache and SaveWorkspace. Spaces around a bar would become
  // part of a name.
  const char* names;
  const Tarvo::CNamedID* command;
  const Tarvo::CNamedID* other;
  const char* prefix;
  // Called after one of the four keys above has matched. It stays null in rows that use tries,
  // which Answer checks first.
  void (*answer)(BrowserWindow& window, MenuContext& context);
  // Defaults to null so that ordinary rows can stop after five values. A row that sets it gives no
  // keys and does its own matching.
  bool (*tries)(BrowserWindow& window, MenuContext& context) = nullptr;
};

std::span<const MenuRow> BrowserWindowMenuAnswers::Rows() {
  using W = BrowserWindow;
  using C = MenuContext;
  // The lambdas in this table capture nothing, which lets them convert to the plain function
  // pointers of a row. Whatever they need has to come through the window or the context.
  constexpr auto enable = [](W&, C& c) { c.msg.SetEnabled(true); };
  constexpr auto enableOffWeb = [](W&, C& c) { c.msg.SetEnabled(!c.web); };
  // Off the web, the adapter decides the state. The item counts as answered even if the adapter
  // returns false, because the context's flag is not touched.
  constexpr auto adapterOffWeb = [](W&, C& c) {
    if (c.web)
      c.msg.SetEnabled(false);
    else
      c.ToAdapter();
  };
  // One selected item that can be opened is enough; the others need not be.
  constexpr auto openable = [](W&, C& c) {
    c.msg.SetEnabled(!c.web && menustate::AnyCan(c.Selection(), KelvraCore::kItemCanOpen));
  };
  // In the order they are tried; the first row that answers the item does.
  static const MenuRow kRows[] = {
      // Menus and fixed items.
      {"File|Edit|Tools|Window|Help", &Tarvo::kMenu_Apple, nullptr, nullptr, enable},
      {"View|Labels", nullptr, nullptr, nullptr,
       [](W&, C& c) { c.msg.SetEnabled(!c.modal && !c.web); }},
      {"Prefs|CreateMetaTemplate|Refresh|item/Cache|submenu/"
       "Cache|SaveWorkspace|ResetCurrentWorkspace|"
       "ResetWorkspace|Kelvra/Menu/QuickSearch/ClearRecent",
       &Tarvo::kCmnd_New, &Tarvo::kCmnd_Close, "WindowThingy", enable},
      {nullptr, &Tarvo::kCmnd_Quit, &Tarvo::kCmnd_About, nullptr, enable},
      {"DeleteWorkspace", nullptr, nullptr, nullptr,
       [](W& w, C& c) {
         PApplication* app = w.GetServices().Application();
         // The item is only ever enabled here, not disabled. Without an application or user
         // workspaces, it stays as it came, yet still counts as answered.
         if (app != nullptr && app->Workspaces().HasUserWorkspaces())
           c.msg.SetEnabled(true);
       }},
      {"ToggleCompactMode", nullptr, nullptr, nullptr,
       [](W&, C& c) {
         c.msg.SetEnabled(c.thumbnails);
         // The text names the mode the command switches to, not the current one: a full window
         // reads Compact Mode and a compact one Full Mode.
         c.msg.SetText(menustate::Localized(c.full ? "$$$/Kelvra/Menu/View/CompactMode=Compact Mode"
                                                   : "$$$/Kelvra/Menu/View/FullMode=Full Mode"));
       }},
      {"ToggleCompactFloat", nullptr, nullptr, nullptr,
       [](W& w, C& c) {
         c.msg.SetEnabled(!c.full);
         c.msg.SetChecked(w.CompactMode().IsFloating());
       }},
      // Enabled in the thumbnail view, its items left to the framework.
      {"AspectRatioGroup", nullptr, nullptr, nullptr,
       [](W&, C& c) {
         c.msg.SetEnabled(c.thumbnails);
         // Answer returns this false at once and tries no later row; HandleMenu then asks the
         // framework with the enabled state already set above.
         c.answered = false;
       }},
      {"Workspaces|submenu/Workspace", nullptr, nullptr, nullptr,
       [](W&, C& c) { c.msg.SetEnabled(c.full); }},
      {"PathBar", nullptr, nullptr, nullptr,
       [](W& w, C& c) {
         c.msg.SetEnabled(true);
         c.msg.SetChecked(w.IsPathBarVisible());
       }},
      // A panel's item of the Window menu, ticked while the panel shows.
      {nullptr, nullptr, nullptr, nullptr, nullptr,
       [](W& w, C& c) {
         CommandIDPairs pairs;
         // Both the prefix and the key of the first pair have to fit; the value of that pair names
         // the panel. Returning false lets the rows further down try the identifier.
         if (!ParseCommandID(c.id, CString("ViewPanel"), pairs) || pairs.empty() ||
             pairs.front().first.UTF8String() != "ViewPanels")
           return false;
         c.msg.SetEnabled(c.full);
         // In the compact form the item is disabled and its tick is left untouched, since the
         // panel's state is not asked for.
         if (c.full)
           c.msg.SetChecked(w.SidePanels().IsPanelShown(pairs.front().second));
         return true;
       }},
      {nullptr, nullptr, nullptr, nullptr, nullptr,
       [](W& w, C& c) {
         CString field;
         // An identifier without a value falls through to the plain QuickSearch row below, which
         // enables it by prefix alone and sets no tick. That row therefore has to stay after this
         // one.
         if (!menustate::FirstValue(c.id, "QuickSearch", field))
           return false;
         c.msg.SetEnabled(true);
         c.msg.SetChecked(field == w.QuickSearch().GetQuickSearchField());
         return true;
       }},
      {nullptr, nullptr, nullptr, "QuickSearch", enable},
      {nullptr, nullptr, nullptr, "QuickSearchRecent", enable},

      // View and filter items.
      {"submenu/Sort|Sort|submenu/Filter|show|SelectLabeled|SelectUnlabeled|InvertSelection",
       &Tarvo::kCmnd_SelectAll, &Tarvo::kCmnd_SelectNone, nullptr, enableOffWeb},
      {"ShowReject|ShowHidden|ShowFolders", nullptr, nullptr, nullptr,
       [](W& w, C& c) {
         if (c.web)
           return;
         c.msg.SetEnabled(true);
         // The row matches just three names, so whatever is neither ShowReject nor ShowHidden must
         // be ShowFolders. A fourth name added to the row would need its own case here.
         c.msg.SetChecked(c.name == "ShowReject"   ? w.GetShowRejectFiles()
                          : c.name == "ShowHidden" ? w.GetShowHiddenFiles()
                                                   : w.GetShowFolders());
       }},
      {"FlatView", nullptr, nullptr, nullptr,
       [](W& w, C& c) {
         // Three cases: a web page disables the item; a watched node enables it if the view is
         // already flat, so that it can be switched off, or if the node supports it; with no
         // watched node the enabled state is not changed.
         if (c.web)
           c.msg.SetEnabled(false);
         else if (w.GetWatchedNode())
           c.msg.SetEnabled(c.adapter->IsFlatView() || w.GetWatchedNode()->SupportsFlatView());
         c.msg.SetChecked(c.adapter->IsFlatView());
       }},
      {"ThumbViewGroup", nullptr, nullptr, nullptr,
       [](W&, C& c) {
         if (c.web || !c.full)
           c.msg.SetEnabled(false);
         else
           c.ToAdapter();
       }},
      {"ShowThumbnailOnly|GridLock|SortMenuGroup|Ascending|SortManually|submenu/"
       "Label|Label|StackGroup|"
       "Stacks/Group|StackUngroup|Stacks/Ungroup|PromoteToTopOfStack|ToggleStackStateOpen|"
       "ToggleStackStateClose|ExpandAllStacks|CollapseAllStacks",
       nullptr, nullptr, nullptr, adapterOffWeb},
      {"FrameRate|submenu/StackFrameRate", nullptr, nullptr, nullptr,
       [](W&, C& c) { c.msg.SetEnabled(!c.web && c.ToAdapter()); }},
      {"StackFrameRateMenuGroup", nullptr, nullptr, nullptr,
       [](W&, C& c) {
         if (!c.web)
           c.ToAdapter();
       }},
      {"FullScreenPreview", nullptr, nullptr, nullptr,
       [](W&, C& c) {
         // Stays false outside the thumbnail view, for an empty selection and for one of
         // containers only. A single item that is not a container enables the preview, even among
         // folders.
         bool leaf = false;
         if (c.thumbnails)
           for (const KelvraNodeRef& node : c.Selection())
             if (node && !node->IsContainer()) {
               leaf = true;
               break;
             }
         c.msg.SetEnabled(leaf);
       }},
      {"ShowLinkedFiles", nullptr, nullptr, nullptr,
       [](W& w, C& c) { c.msg.SetEnabled(!c.web && w.SelectionRelay().SelectionHasLinkedFiles()); }},
      {"BuildSubCaches|PurgeCache", nullptr, nullptr, nullptr,
       [](W& w, C& c) { c.msg.SetEnabled(!c.web && w.IsCurrentNodeBrowsable()); }},
      {"MakeHighQualityThumbnail|MakeQuickThumbnail", nullptr, nullptr, nullptr,
       [](W&, C& c) {
         bool enabled = false;
         const bool quick = c.name == "MakeQuickThumbnail";
         PPreferences* prefs = GetPreferences();
         const bool proof = prefs != nullptr && prefs->GetThumbnailQuality().UTF8String() == "proof";
         // The quick command is off altogether when the preferred quality is "proof". Missing
         // preferences count as any other quality, so the selection then decides.
         if (!c.web && !(quick && proof))
           for (const KelvraNodeRef& node : c.adapter->GetSelection(true)) {
             const bool hq = menustate::Has(node, menustate::kHasHighQualityThumbnail);
             // The two commands look for opposite items: quick needs one that has a high-quality
             // thumbnail, the other needs one that lacks it. In a mixed selection whose items have
             // the needed capabilities, both are therefore enabled.
             if (quick ? hq && menustate::Can(node, KelvraCore::kContentCanGetThumbnail)
                       : !hq && menustate::Can(node, KelvraCore::kContentCanGetPreview)) {
               enabled = true;
               break;
             }
           }
         c.msg.SetEnabled(enabled);
       }},

      // Item and clipboard items.
      {"NewFolder|Thumbnail/NewFolder", nullptr, nullptr, nullptr,
       [](W&, C& c) {
         c.msg.SetEnabled(!c.web && c.folder && menustate::Can(c.folder, KelvraCore::kItemCanCreateNewContainer));
       }},
      {"Open", nullptr, nullptr, nullptr, openable},
      {"OpenWith|submenu/OpenWith", nullptr, nullptr, nullptr, openable},
      {"RevealInKelvra", nullptr, nullptr, nullptr,
       [](W&, C& c) {
         bool enabled = false;
         if (!c.web && c.Selection().size() == 1) {
           const KelvraNodeRef node = c.Selection().front();
           // Has and Can reject a null node, so IsLink is reached only with a real one; the order
           // of the tests matters. The item must be a link, or be shown inside an assortment, to
           // have another place to reveal.
           enabled = (menustate::Has(node, KelvraCore::kItemPhysicalFile) ||
                      menustate::Can(node, KelvraCore::kItemCanGetFileUrl)) &&
                     (node->IsLink() || (c.folder && c.folder->IsAssortment()));
         }
         c.msg.SetEnabled(enabled);
       }},
      {"Reveal|Thumbnail/RevealLocation", nullptr, nullptr, nullptr,
       [](W& w, C& c) {
         // The focus node is preferred and the shown folder steps in when there is none. In web
         // mode the node stays null, and Can turns that into a disabled item.
         KelvraNodeRef node = c.web ? KelvraNodeRef() : w.GetFocusNode();
         if (!node && !c.web)
           node = c.folder;
         c.msg.SetEnabled(menustate::Can(node, KelvraCore::kItemCanGetFileUrl));
       }},
      {"Eject", nullptr, nullptr, nullptr,
       [](W&, C& c) {
         c.msg.SetEnabled(!c.web && (menustate::Can(c.folder, KelvraCore::kItemCanEject) ||
                                     menustate::AnyCan(c.Selection(), KelvraCore::kItemCanEject)));
       }},
      // Only scripts' menu elements fill Place: without one it would be an
      // arrow that opens nothing.
      {"submenu/Place|item/Place", nullptr, nullptr, nullptr,
       [](W&, C& c) {
         const Tarvo::CMenu* place = GetBrowserMenuBar()->LocateMenu(Tarvo::CMenuID("submenu/Place"));
         // A menu that cannot be located does not disable the item; only one that was found and
         // has no entries does.
         c.msg.SetEnabled(!c.web && !c.Selection().empty() && (place == nullptr || place->ItemCount() > 0));
       }},
      {"Search", nullptr, nullptr, nullptr,
       [](W&, C& c) {
         bool enabled = false;
         if (c.folder) {
           // GetSearchDetails needs somewhere to put its results, but only its yes or no is used;
           // both objects are dropped afterwards.
           KelvraCore::SearchSpecification search;
           CString text;
           enabled = menustate::Can(c.folder, KelvraCore::kItemCanSearch) ||
                     (c.folder->IsAssortment() && c.folder->GetSearchDetails(search, text));
         }
         c.msg.SetEnabled(enabled);
       }},
      {"Thumbnail/RotateCW|Thumbnail/RotateCCW|Thumbnail/Rotate180|Rotate90CW|Rotate90CCW|Rotate180", nullptr,
       nullptr, nullptr, [](W& w, C& c) { c.msg.SetEnabled(!c.modal && !c.web && w.SelectionRelay().SelectionCanRotate()); }},
      {"MoveToTrash", &Tarvo::kCmnd_Clear, nullptr, nullptr,
       [](W&, C& c) { c.msg.SetEnabled(!c.web && c.adapter->CanDeleteSelection()); }},
      {"submenu/CopyTo|item/CopyToTarget", &Tarvo::kCmnd_Copy, nullptr, nullptr,
       [](W&, C& c) { c.msg.SetEnabled(!c.web && (c.Summary() & menustate::kSummaryDuplicate)); }},
      {"submenu/MoveTo|item/MoveToTarget", &Tarvo::kCmnd_Cut, nullptr, nullptr,
       [](W&, C& c) {
         // A move needs all three bits, 0x2, 0x4 and 0x8, so the mask is 0xe. A summary of 0x6
         // masks to 0x6, which differs from 0xe, and the item is disabled; a plain non-zero test
         // would let it pass.
         const uint32_t need =
             menustate::kSummaryDuplicate | menustate::kSummaryDelete | menustate::kSummaryWritable;
         c.msg.SetEnabled(!c.web && (c.Summary() & need) == need);
       }},
      {"submenu/PublishTo|item/PublishToProfile", nullptr, nullptr, "PublishTo",
       [](W&, C& c) { c.msg.SetEnabled(!c.web && (c.Summary() & menustate::kSummaryPublish)); }},
      {"DadiZizu|FileInfoWF|Thumbnail/DadiZizu", nullptr, nullptr, nullptr,
       [](W&, C& c) { c.msg.SetEnabled(!c.web && (c.Summary() & menustate::kSummaryXmp)); }},
      {"Duplicate", nullptr, nullptr, nullptr,
       [](W&, C& c) {
         // The selection is summarised last, after the cheaper tests have passed. The folder must
         // itself accept a drop, besides some selected item being able to duplicate.
         c.msg.SetEnabled(!c.web && c.folder && !c.Selection().empty() &&
                          menustate::Can(c.folder, KelvraCore::kItemCanBeDropTarget) &&
                          (c.Summary() & menustate::kSummaryDuplicate));
       }},
      {nullptr, &Tarvo::kCmnd_Paste, nullptr, nullptr,
       [](W& w, C& c) {
         bool enabled = false;
         PApplication* app = w.GetServices().Application();
         if (!c.web && app != nullptr && !app->IsClipboardEmpty()) {
           KelvraNodeRef target = w.GetFocusNode();
           // Pasting goes into the focused item only if that is a container; with a file focused,
           // or nothing, the shown folder is the target.
           if (!target || !target->IsContainer())
             target = c.folder;
           // An arbitrary collection asks for clipboard mode 1 and at least one item that is not a
           // container. Other targets need only accept a drop. A null target also takes the second
           // branch, where Can answers false.
           if (target && target->IsArbitraryCollection(nullptr)) {
             if (app->GetClipboardMode() == 1)
               for (const KelvraNodeRef& node : app->GetClipboardNodes())
                 if (node && !node->IsContainer()) {
                   enabled = true;
                   break;
                 }
           } else {
             enabled = menustate::Can(target, KelvraCore::kItemCanBeDropTarget);
           }
         }
         c.msg.SetEnabled(enabled);
       }},
      {"BatchRename|BatchRenameWF|Thumbnail/BatchRename", nullptr, nullptr, nullptr,
       [](W& w, C& c) {
         Tarvo::CMenuMessage copy(c.msg);
         // The relay's answer decides whether the framework is asked next, unlike rows that hand
         // the item to the adapter and ignore the result.
         c.answered = w.SelectionRelay().UpdateBatchRenameItem(copy);
       }},
      {"ToggleAsFavorite|Thumbnail/ToggleAsFavorite", nullptr, nullptr, nullptr,
       [](W& w, C& c) {
         KelvraNodeRef node = w.GetFocusNode();
         if (!node)
           node = c.folder;
         if (!node)
           return;
         c.msg.SetEnabled(true);
         // The text follows the node's present state, so the same command offers to remove a
         // favorite and to add anything else.
         c.msg.SetText(menustate::Localized(
             w.WindowCommands().IsFavorite(node)
                 ? "$$$/Kelvra/Menu/File/RemoveFromFavorites=Remove from Favorites"
                 : "$$$/Kelvra/Menu/File/AddToFavorites=Add to Favorites"));
       }},
      {"ReturnToApplication", nullptr, nullptr, nullptr,
       [](W& w, C& c) {
         CString title;
         c.msg.SetEnabled(w.GetReturnToTitle(title));
         c.msg.SetText(title);
       }},
      // The tail: the raw converter's items, then the workspaces.
      {nullptr, nullptr, nullptr, nullptr, nullptr,
       [](W& w, C& c) { return w.HandleGloamMenu(c.msg); }},
      {nullptr, nullptr, nullptr, nullptr, nullptr,
       [](W& w, C& c) {
         CString value;
         if (!menustate::FirstValue(c.id, "Workspace", value))
           return false;
         c.msg.SetEnabled(true);
         const CString current = w.GetDocument() != nullptr ? w.GetDocument()->GetWorkspaceID() : CString();
         // An empty identifier, as for a window without a document, ticks no workspace. The stored
         // value is turned into a full identifier first, because that is the form the document
         // keeps.
         c.msg.SetChecked(!current.IsEmpty() && current == MakeWorkspaceID(value));
         return true;
       }},
  };
  // The table is static, so the returned view stays valid after the call and the rows are built
  // once.
  return kRows;
}

bool BrowserWindowMenuAnswers::Answer(BrowserWindow& window, const Tarvo::CMenuMessage& msg, bool modal) {
  const CObjID id = msg.ID();
  const std::string name = id.GetNameString().UTF8String();
  BrowserDocument* document = window.GetDocument();
  // The values are matched to the fields by position. Modal, web, thumbnails and full are four
  // booleans in a row, so swapping two would still compile and give wrong answers. The last field,
  // answered, keeps its default.
  MenuContext c{msg,
                id,
                name,
                modal,
                window.GetContentMode() == kContentWeb,
                window.GetContentMode() == kContentThumbnails,
                window.GetDisplayMode() == kDisplayFull,
                window.GetNodeAdapter(),
                document != nullptr ? document->GetLeaf() : KelvraNodeRef()};
  for (const MenuRow& row : Rows()) {
    if (row.tries != nullptr) {
      // A row of this kind ends the search only when it returns true; otherwise the next row gets
      // its turn.
      if (row.tries(window, c))
        return true;
      continue;
    }
    // One matching key is enough, and null keys are skipped. Names are compared as text, commands
    // by identifier. The first match wins, so a special case has to stand above a more general
    // prefix.
    if ((row.names != nullptr && menustate::OneOf(name, row.names)) ||
        (row.command != nullptr && id == row.command->ID()) ||
        (row.other != nullptr && id == row.other->ID()) ||
        (row.prefix != nullptr && IsCommandID(id, CString(row.prefix)))) {
      row.answer(window, c);
      return c.answered;
    }
  }
  return false;
}

} // namespace
} // namespace KelvraUI
