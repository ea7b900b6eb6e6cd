//===- application/browser/BrowserWindowMenus.cpp - Menu item state -------===//
//
// The browser window's answer, item by item, to the framework's question of
// which menu items are enabled, checked and how they read. The window keeps
// no state for it beyond the menu-update override; everything is read from
// the window's fields, its node adapter, its document and the application.
//
//===----------------------------------------------------------------------===//
#include "application/browser/BrowserWindow.h"

#include <initializer_list>
#include <string>
#include <string_view>

#include "application/browser/BrowserDocument.h"
#include "application/browser/CommandIDs.h"
#include "application/browser/WindowCommandServices.h"
#include "application/content/BrowserNodeAdapter.h"
#include "application/shell/PApplication.h"
#include "application/shell/PPreferences.h"
#include "application/shell/Workspaces.h"
#include "core/nodes/cache/InfosetKinds.h"
#include "core/search/query/SearchSpecification.h"
#include "core/nodes/cache/KelvraNode.h"
#include "framework/menus/CMenuItem.h"
#include "framework/runtime/CMessage.h"
#include "framework/runtime/FrameworkIDs.h"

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

bool Can(const KelvraNodeRef& node, int32_t capability) {
  return node && node->TestCapability(capability, KelvraCore::CallbackRef()) == kYes;
}

bool Has(const KelvraNodeRef& node, int32_t descriptor) {
  return node && node->TestDescriptor(descriptor, KelvraCore::CallbackRef()) == kYes;
}

bool AnyCan(const NodeList& nodes, int32_t capability) {
  for (const KelvraNodeRef& node : nodes)
    if (Can(node, capability))
      return true;
  return false;
}

bool OneOf(std::string_view name, std::initializer_list<std::string_view> names) {
  for (std::string_view n : names)
    if (n == name)
      return true;
  return false;
}

/// What some selected item can do, stopping once every bit is set.
uint32_t SelectionSummary(const NodeList& selection) {
  uint32_t bits = 0;
  for (const KelvraNodeRef& node : selection) {
    if (!node)
      continue;
    if (Can(node, KelvraCore::kItemCanDuplicate))
      bits |= kSummaryDuplicate;
    if (Can(node, KelvraCore::kItemCanDelete))
      bits |= kSummaryDelete;
    if (node->TestDescriptor(KelvraCore::kItemNoWritePermission, KelvraCore::CallbackRef()) == 0)
      bits |= kSummaryWritable;
    if (Can(node, KelvraCore::kContentCanGetXmp))
      bits |= kSummaryXmp;
    if (Can(node, KelvraCore::kContentCanPublish))
      bits |= kSummaryPublish;
    if (bits == kSummaryAll)
      break;
  }
  return bits;
}

CString Localized(const char* key) {
  CString text(key);
  text.ConvertZString();
  return text;
}

/// Value 1 of a data-carrying identifier with the prefix, or false.
bool FirstValue(const CObjID& id, const char* prefix, CString& value) {
  CommandIDPairs pairs;
  if (!ParseCommandID(id, CString(prefix), pairs) || pairs.empty())
    return false;
  value = pairs.front().second;
  return true;
}

} // namespace menustate
} // namespace

bool BrowserWindow::HandleMenu(const Tarvo::CMenuMessage& msg) {
  if ((!IsVisible() || !IsActive() || !IsAble() || IsInAppModalUI()) && !fMenuUpdateOverride)
    return Tarvo::CWindow::HandleMenu(msg);
  bool answered = true;
  try {
    answered = AnswerMenuItem(msg, IsInBackgroundOrModal());
  } catch (...) {
    msg.SetEnabled(false);
    answered = true;
  }
  fMenuUpdateOverride = false;
  return answered || Tarvo::CWindow::HandleMenu(msg);
}

bool BrowserWindow::AnswerMenuItem(const Tarvo::CMenuMessage& msg, bool modal) {
  const CObjID id = msg.ID();
  const std::string nameText = id.GetNameString().UTF8String();
  const std::string_view name = nameText;
  const bool web = fContentMode == kContentWeb;
  const bool thumbnails = fContentMode == kContentThumbnails;
  const bool full = fDisplayMode == kDisplayFull;
  BrowserNodeAdapter* adapter = GetNodeAdapter();
  const KelvraNodeRef folder = fDocument != nullptr ? fDocument->GetLeaf() : KelvraNodeRef();
  auto selection = [&]() -> NodeList& { return adapter->GetSelection(false); };
  auto adapterDecides = [&] {
    Tarvo::CMenuMessage copy(msg);
    return adapter->UpdateMenuItem(copy);
  };
  auto isCmnd = [&](const auto& named) { return id == named.ID(); };

  // Menus and fixed items.
  if (id == Tarvo::kMenu_Apple.ID() ||
      menustate::OneOf(name, {"File", "Edit", "Tools", "Window", "Help"})) {
    msg.SetEnabled(true);
    return true;
  }
  if (menustate::OneOf(name, {"View", "Labels"})) {
    msg.SetEnabled(!modal && !web);
    return true;
  }
  if (isCmnd(Tarvo::kCmnd_New) || isCmnd(Tarvo::kCmnd_Close) || isCmnd(Tarvo::kCmnd_Quit) ||
      isCmnd(Tarvo::kCmnd_About) ||
      menustate::OneOf(name, {"Prefs", "CreateMetaTemplate", "Refresh", "item/Cache",
                              "submenu/Cache", "SaveWorkspace", "ResetCurrentWorkspace",
                              "ResetWorkspace", "Kelvra/Menu/QuickSearch/ClearRecent"}) ||
      IsCommandID(id, CString("WindowThingy"))) {
    msg.SetEnabled(true);
    return true;
  }
  if (name == "DeleteWorkspace") {
    PApplication* app = PApplication::Get();
    if (app != nullptr && app->Workspaces().HasUserWorkspaces())
      msg.SetEnabled(true);
    return true;
  }
  if (name == "ToggleCompactMode") {
    msg.SetEnabled(thumbnails);
    msg.SetText(menustate::Localized(full ? "$$$/Kelvra/Menu/View/CompactMode=Compact Mode"
                                          : "$$$/Kelvra/Menu/View/FullMode=Full Mode"));
    return true;
  }
  if (name == "ToggleCompactFloat") {
    msg.SetEnabled(!full);
    msg.SetChecked(fFloating);
    return true;
  }
  if (name == "AspectRatioGroup") {
    msg.SetEnabled(thumbnails);
    return false;
  }
  if (name == "Workspaces" || name == "submenu/Workspace") {
    msg.SetEnabled(full);
    return true;
  }
  if (name == "PathBar") {
    msg.SetEnabled(true);
    msg.SetChecked(IsPathBarVisible());
    return true;
  }
  if (CString field; menustate::FirstValue(id, "QuickSearch", field)) {
    msg.SetEnabled(true);
    msg.SetChecked(field == fQuickSearchField);
    return true;
  }
  if (IsCommandID(id, CString("QuickSearch")) || IsCommandID(id, CString("QuickSearchRecent"))) {
    msg.SetEnabled(true);
    return true;
  }

  // View and filter items.
  if (isCmnd(Tarvo::kCmnd_SelectAll) || isCmnd(Tarvo::kCmnd_SelectNone) ||
      menustate::OneOf(name, {"submenu/Sort", "Sort", "submenu/Filter", "show", "SelectLabeled",
                              "SelectUnlabeled", "InvertSelection"})) {
    msg.SetEnabled(!web);
    return true;
  }
  if (menustate::OneOf(name, {"ShowReject", "ShowHidden", "ShowFolders"})) {
    if (!web) {
      msg.SetEnabled(true);
      msg.SetChecked(name == "ShowReject"   ? fShowRejectFiles
                     : name == "ShowHidden" ? fShowHiddenFiles
                                            : fShowFolders);
    }
    return true;
  }
  if (name == "FlatView") {
    if (web)
      msg.SetEnabled(false);
    else if (fWatchedNode)
      msg.SetEnabled(adapter->IsFlatView() || fWatchedNode->SupportsFlatView());
    msg.SetChecked(adapter->IsFlatView());
    return true;
  }
  if (name == "ThumbViewGroup") {
    if (web || !full)
      msg.SetEnabled(false);
    else
      adapterDecides();
    return true;
  }
  if (menustate::OneOf(name, {"ShowThumbnailOnly", "GridLock", "SortMenuGroup", "Ascending",
                              "SortManually", "submenu/Label", "Label", "StackGroup",
                              "Stacks/Group", "StackUngroup", "Stacks/Ungroup",
                              "PromoteToTopOfStack", "ToggleStackStateOpen",
                              "ToggleStackStateClose", "ExpandAllStacks", "CollapseAllStacks"})) {
    if (web)
      msg.SetEnabled(false);
    else
      adapterDecides();
    return true;
  }
  if (name == "FrameRate" || name == "submenu/StackFrameRate") {
    msg.SetEnabled(!web && adapterDecides());
    return true;
  }
  if (name == "StackFrameRateMenuGroup") {
    if (!web)
      adapterDecides();
    return true;
  }
  if (name == "FullScreenPreview") {
    bool leaf = false;
    if (thumbnails)
      for (const KelvraNodeRef& node : selection())
        if (node && !node->IsContainer()) {
          leaf = true;
          break;
        }
    msg.SetEnabled(leaf);
    return true;
  }
  if (name == "ShowLinkedFiles") {
    msg.SetEnabled(!web && SelectionHasLinkedFiles());
    return true;
  }
  if (name == "BuildSubCaches" || name == "PurgeCache") {
    msg.SetEnabled(!web && IsCurrentNodeBrowsable());
    return true;
  }
  if (name == "MakeHighQualityThumbnail" || name == "MakeQuickThumbnail") {
    bool enabled = false;
    const bool quick = name == "MakeQuickThumbnail";
    PPreferences* prefs = GetPreferences();
    const bool proof = prefs != nullptr && prefs->GetThumbnailQuality().UTF8String() == "proof";
    if (!web && !(quick && proof))
      for (const KelvraNodeRef& node : adapter->GetSelection(true)) {
        const bool hq = menustate::Has(node, menustate::kHasHighQualityThumbnail);
        if (quick ? hq && menustate::Can(node, KelvraCore::kContentCanGetThumbnail)
                  : !hq && menustate::Can(node, KelvraCore::kContentCanGetPreview)) {
          enabled = true;
          break;
        }
      }
    msg.SetEnabled(enabled);
    return true;
  }

  // Item and clipboard items.
  if (menustate::OneOf(name, {"NewFolder", "Thumbnail/NewFolder"})) {
    msg.SetEnabled(!web && folder && menustate::Can(folder, KelvraCore::kItemCanCreateNewContainer));
    return true;
  }
  if (name == "Open") {
    msg.SetEnabled(!web && menustate::AnyCan(selection(), KelvraCore::kItemCanOpen));
    return true;
  }
  if (name == "OpenWith" || name == "submenu/OpenWith") {
    msg.SetEnabled(!web && menustate::AnyCan(selection(), KelvraCore::kItemCanOpen));
    return true;
  }
  if (name == "RevealInKelvra") {
    bool enabled = false;
    if (!web && selection().size() == 1) {
      const KelvraNodeRef node = selection().front();
      enabled = (menustate::Has(node, KelvraCore::kItemPhysicalFile) ||
                 menustate::Can(node, KelvraCore::kItemCanGetFileUrl)) &&
                (node->IsLink() || (folder && folder->IsAssortment()));
    }
    msg.SetEnabled(enabled);
    return true;
  }
  if (name == "Reveal" || name == "Thumbnail/RevealLocation") {
    KelvraNodeRef node = web ? KelvraNodeRef() : GetFocusNode();
    if (!node && !web)
      node = folder;
    msg.SetEnabled(menustate::Can(node, KelvraCore::kItemCanGetFileUrl));
    return true;
  }
  if (name == "Eject") {
    msg.SetEnabled(!web && (menustate::Can(folder, KelvraCore::kItemCanEject) ||
                            menustate::AnyCan(selection(), KelvraCore::kItemCanEject)));
    return true;
  }
  if (name == "submenu/Place" || name == "item/Place") {
    msg.SetEnabled(!web && !selection().empty());
    return true;
  }
  if (name == "Search") {
    bool enabled = false;
    if (folder) {
      KelvraCore::SearchSpecification search;
      CString text;
      enabled = menustate::Can(folder, KelvraCore::kItemCanSearch) ||
                (folder->IsAssortment() && folder->GetSearchDetails(search, text));
    }
    msg.SetEnabled(enabled);
    return true;
  }
  if (menustate::OneOf(name, {"Thumbnail/RotateCW", "Thumbnail/RotateCCW", "Thumbnail/Rotate180",
                              "Rotate90CW", "Rotate90CCW", "Rotate180"})) {
    msg.SetEnabled(!modal && !web && SelectionCanRotate());
    return true;
  }
  if (isCmnd(Tarvo::kCmnd_Clear) || name == "MoveToTrash") {
    msg.SetEnabled(!web && adapter->CanDeleteSelection());
    return true;
  }
  if (isCmnd(Tarvo::kCmnd_Copy) || name == "submenu/CopyTo" || name == "item/CopyToTarget") {
    msg.SetEnabled(!web &&
                   (menustate::SelectionSummary(selection()) & menustate::kSummaryDuplicate));
    return true;
  }
  if (isCmnd(Tarvo::kCmnd_Cut) || name == "submenu/MoveTo" || name == "item/MoveToTarget") {
    const uint32_t need =
        menustate::kSummaryDuplicate | menustate::kSummaryDelete | menustate::kSummaryWritable;
    msg.SetEnabled(!web && (menustate::SelectionSummary(selection()) & need) == need);
    return true;
  }
  if (name == "submenu/PublishTo" || name == "item/PublishToProfile" ||
      IsCommandID(id, CString("PublishTo"))) {
    msg.SetEnabled(!web && (menustate::SelectionSummary(selection()) & menustate::kSummaryPublish));
    return true;
  }
  if (menustate::OneOf(name, {"DadiZizu", "FileInfoWF", "Thumbnail/DadiZizu"})) {
    msg.SetEnabled(!web && (menustate::SelectionSummary(selection()) & menustate::kSummaryXmp));
    return true;
  }
  if (name == "Duplicate") {
    msg.SetEnabled(!web && folder && !selection().empty() &&
                   menustate::Can(folder, KelvraCore::kItemCanBeDropTarget) &&
                   (menustate::SelectionSummary(selection()) & menustate::kSummaryDuplicate));
    return true;
  }
  if (isCmnd(Tarvo::kCmnd_Paste)) {
    bool enabled = false;
    PApplication* app = PApplication::Get();
    if (!web && app != nullptr && !app->IsClipboardEmpty()) {
      KelvraNodeRef target = GetFocusNode();
      if (!target || !target->IsContainer())
        target = folder;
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
    msg.SetEnabled(enabled);
    return true;
  }
  if (menustate::OneOf(name, {"BatchRename", "BatchRenameWF", "Thumbnail/BatchRename"})) {
    Tarvo::CMenuMessage copy(msg);
    return UpdateBatchRenameItem(copy);
  }
  if (menustate::OneOf(name, {"ToggleAsFavorite", "Thumbnail/ToggleAsFavorite"})) {
    KelvraNodeRef node = GetFocusNode();
    if (!node)
      node = folder;
    if (!node)
      return true;
    msg.SetEnabled(true);
    msg.SetText(
        menustate::Localized(WindowCommands().IsFavorite(node)
                                 ? "$$$/Kelvra/Menu/File/RemoveFromFavorites=Remove from Favorites"
                                 : "$$$/Kelvra/Menu/File/AddToFavorites=Add to Favorites"));
    return true;
  }

  if (HandleGloamMenu(msg))
    return true;

  // Workspaces, tried last.
  CString value;
  if (menustate::FirstValue(id, "Workspace", value)) {
    msg.SetEnabled(true);
    const CString current = fDocument != nullptr ? fDocument->GetWorkspaceID() : CString();
    msg.SetChecked(!current.IsEmpty() && current == MakeWorkspaceID(value));
    return true;
  }
  return false;
}

} // namespace KelvraUI
