//===- application/panels/FolderContextMenu.cpp ---------------------------===//
#include "application/panels/FolderContextMenu.h"

#include "application/browser/BrowserDocuments.h"
#include "application/browser/BrowserMessage.h"
#include "application/browser/BrowserWindow.h"
#include "application/browser/MenuElements.h"
#include "application/panels/FoldersList.h"
#include "application/panels/NodeTests.h"
#include "application/panels/PlacesModel.h"
#include "application/shell/ApplicationServices.h"
#include "application/shell/PApplication.h"
#include "application/shell/UsageLogging.h"
#include "core/cache/KelvraNode.h"
#include "framework/menus/CMenuItem.h"
#include "framework/runtime/CProcessEvent.h"

namespace KelvraUI {

using KelvraCore::KelvraNodeRef;
using Tarvo::CItemFlags;
using Tarvo::CItemID;
using Tarvo::CString;

namespace {

// Fills the shortcut menu of a folder row and carries out the command chosen from it. Both sides
// share one set of constant items, so the id string Populate adds is the one
// HandleFolderContextCommand recognises. Populate asks the node, the clipboard and the places
// model what to offer. The handler opens, pastes and edits places directly, but passes ejecting to
// the window and trashing back to the list as posted messages.
constexpr uint32_t kFolderCanEject = 0x40;

struct FolderItem {
  const char* id;
  const char* title;
  uint32_t flags;
};

constexpr FolderItem kNewWindow{"Kelvra/ContextMenu/Folders/NewWindow",
                          "$$$/Kelvra/Menu/ThumbnailContext/OpenNewWindow=Open in New Window", 16};
constexpr FolderItem kEject{"Kelvra/ContextMenu/Folders/Eject",
                      "$$$/Kelvra/Menu/ThumbnailContext/Eject=Eject", 0};
constexpr FolderItem kCut{"Kelvra/ContextMenu/Folders/Cut", "$$$/Kelvra/Menu/Edit/Cut=Cut", 0};
constexpr FolderItem kCopy{"Kelvra/ContextMenu/Folders/Copy", "$$$/Kelvra/Menu/Edit/Copy=Copy", 0};
constexpr FolderItem kPaste{"Kelvra/ContextMenu/Folders/Paste", "$$$/Kelvra/Menu/Edit/Paste=Paste", 0};
constexpr FolderItem kNewFolder{"Kelvra/ContextMenu/Folders/NewFolder",
                          "$$$/Kelvra/Menu/FolderContext/NewFolder=New Folder", 16};
constexpr FolderItem kReveal{"Kelvra/ContextMenu/Folders/Reveal",
                       "$$$/Kelvra/Menu/FolderContext/RevealLocationInFinder=Reveal in File Manager",
                       16};
constexpr FolderItem kAddFavorite{"Kelvra/ContextMenu/Folders/AddToFavorites",
                            "$$$/Kelvra/ContextMenu/Folders/AddToFavorites=Add to Favorites", 16};
constexpr FolderItem kRemoveFavorite{
    "Kelvra/ContextMenu/Folders/RemoveFromFavorites",
    "$$$/Kelvra/ContextMenu/Folders/RemoveFromFavorites=Remove from Favorites", 16};
constexpr FolderItem kTrash{"Kelvra/ContextMenu/Folders/Delete",
                      "$$$/Kelvra/Menu/FolderContext/MoveToTrash=Move to Trash", 16};
constexpr FolderItem kRename{"Kelvra/ContextMenu/Folders/Rename",
                       "$$$/Kelvra/Menu/KeywordsContext/Rename=Rename", 0};

// Converts a CString made from the constant, because ConvertZString changes its object in place
// and the shared item has to keep its key.
CString FolderItemTitle(const FolderItem& item) {
  CString text(item.title);
  text.ConvertZString();
  return text;
}

// The result tells Populate whether the next item can join this one's group or has to start its
// own.
bool AddFolderItem(StContextualMenuFactory& factory, const FolderItem& item, bool start, bool include) {
  return factory.AddCommand(FolderItemTitle(item), CItemID(item.id), start, include, CItemFlags(item.flags));
}

bool IsFolderItem(const Tarvo::CCommandMessage& message, const FolderItem& item) {
  return message.ID() == Tarvo::CObjID(item.id);
}

} // namespace

FolderContextMenu::FolderContextMenu()
    : Tarvo::CMenu(Tarvo::CMenuID("Kelvra/ContextMenu/Folders"), CItemFlags(16)) {}

void FolderContextMenu::Populate(const KelvraCore::KelvraNodeRef& node, PApplication* app) {
  // Comes before the node test because the list reuses one menu object: a row without a node then
  // gives an empty menu, not the previous row's items.
  DetachAndDisposeAll();
  if (!node)
    return;
  try {
    const CoreArgHandle none;
    StContextualMenuFactory factory(this);
    if (node->IsContainer())
      AddFolderItem(factory, kNewWindow, false, true);
    // Comparing with 1 demands a definite yes; the tests below written as != 0 also let an
    // undecided answer through.
    AddFolderItem(factory, kEject, true, node->TestCapability(kFolderCanEject, KelvraCore::CallbackRef()) == 1);
    // The negation of group becomes the start flag of a later item. If the node cannot be deleted,
    // cut stays false and Copy gets start true; if Cut was added, Copy gets start false and
    // follows it.
    bool group = false;
    if (NodeCanBeDragSource(node, none) == 1) {
      bool cut = false;
      if (NodeCanDelete(node, none) == 1)
        cut = AddFolderItem(factory, kCut, true, true);
      const bool copy = AddFolderItem(factory, kCopy, !cut, NodeCanDuplicate(node, none) == 1);
      group = copy || cut;
    }
    if (NodeCanBeDropTarget(node, none) != 0 && app != nullptr && !app->IsClipboardEmpty())
      group = AddFolderItem(factory, kPaste, !group, true);
    if (NodeCanCreateNewContainer(node, none) == 1)
      group = AddFolderItem(factory, kNewFolder, true, true);
    factory.AddSubMenu(CString("$$$/Kelvra/Menu/View/Sort=Sort").ConvertZString(), CItemID("Sort"),
                       Tarvo::CMenuID("submenu/Sort"),
                       new Tarvo::CMenu(CString("$$$/Kelvra/Menu/View/Sort=Sort").ConvertZString(),
                                        Tarvo::CMenuID("submenu/Sort"), CItemFlags(0)),
                       !group);
    if (NodeCanGetFileUrl(node, none) == 1)
      group = AddFolderItem(factory, kReveal, true, true);
    PlaceEntry entry;
    // A place that is known but disabled counts as no favourite, so Add to Favorites is offered
    // for it.
    const bool favourite = PlacesModel::Instance()->GetPlace(node->GetURI(), &entry) && entry.enabled;
    const bool f = group;
    const bool g = AddFolderItem(factory, favourite ? kRemoveFavorite : kAddFavorite, !group, true);
    // Trash starts a group only if neither the earlier group nor the favourite item returned true.
    // With group false and the favourite item added, g is true and Trash gets start false.
    bool last = f || g;
    if (NodeCanDelete(node, none) != 0)
      last = AddFolderItem(factory, kTrash, !f && !g, true) || last;
    if (NodeCanSetName(node, none) != 0)
      AddFolderItem(factory, kRename, !last, true);
  } catch (...) {
    // Removes what was added before the failure, then the exception goes on to the caller.
    DetachAndDisposeAll();
    throw;
  }
}

bool HandleFolderContextCommand(FoldersList& list, FoldersNode* row,
                                const Tarvo::CCommandMessage& message) {
  // This table decides which ids are taken here. New Folder is not in it, so that command returns
  // false and goes on to the base class of the list.
  const FolderItem* items[] = {&kNewWindow, &kEject,  &kCut,          &kCopy,           &kPaste,
                         &kReveal,    &kAddFavorite, &kRemoveFavorite, &kTrash, &kRename};
  bool known = false;
  for (const FolderItem* item : items)
    known = known || IsFolderItem(message, *item);
  if (!known)
    return false;
  LogCommandEvent(message, "FoldersList::HandleCommand");
  // The row is null if it was destroyed after the menu was made, since ForgetRow clears the
  // remembered context row. The node test below therefore also guarantees a non-null row to the
  // branches that dereference it.
  const KelvraNodeRef node = row != nullptr ? row->GetNode() : KelvraNodeRef();
  if (!node)
    return true;
  BrowserWindow* window = list.GetBrowserWindow();
  PApplication* app = window != nullptr ? window->GetServices().Application() : nullptr;
  if (IsFolderItem(message, kNewWindow)) {
    OpenBrowserDocument(window != nullptr ? window->GetServices() : UnsetServices(),
                        KelvraCore::NodeList{node});
  } else if (IsFolderItem(message, kEject)) {
    // The selection moves to the parent row before the eject message is posted. A row directly
    // under the root has no parent row, so the Computer row is used.
    Tarvo::CListSheetSlot* parent = row->GetParent();
    if (parent == nullptr || parent->AsRoot() != nullptr)
      parent = GetComputerRow();
    if (parent != nullptr)
      list.SetSelectedSlot(parent, true);
    if (window != nullptr)
      Tarvo::CMessageEvent::Post(BrowserMessage(&list, Tarvo::CObjID("kBrowser_EjectNode"), node),
                                 window, Tarvo::CMessageEvent::kRouteTarget, -50);
  } else if (IsFolderItem(message, kCut) || IsFolderItem(message, kCopy)) {
    // The shell's clipboard modes: 0 cut, 1 copy.
    if (app != nullptr)
      app->SetClipboard(KelvraCore::NodeList{node}, IsFolderItem(message, kCut) ? 0 : 1);
  } else if (IsFolderItem(message, kPaste)) {
    if (window != nullptr)
      window->PasteInto(node);
  } else if (IsFolderItem(message, kReveal)) {
    if (window != nullptr)
      window->OpenNode(node, 1);
  } else if (IsFolderItem(message, kAddFavorite)) {
    PlacesModel* model = PlacesModel::Instance();
    PlaceEntry entry;
    // An entry can exist in the disabled state; it is enabled again instead of being added a
    // second time.
    if (model->GetPlace(node->GetURI(), &entry)) {
      if (!entry.enabled)
        model->EnablePlace(node->GetURI());
    } else {
      model->AddPlace(PlacesModel::kUser, node);
    }
  } else if (IsFolderItem(message, kRemoveFavorite)) {
    PlacesModel* model = PlacesModel::Instance();
    PlaceEntry entry;
    if (model->GetPlace(node->GetURI(), &entry) && entry.enabled)
      model->RemovePlace(node->GetURI());
  } else if (IsFolderItem(message, kTrash)) {
    // The posted command carries no row, so the list's trash row has to be set before posting;
    // HandleCommand reads it when the message arrives.
    list.SetTrashRow(row);
    Tarvo::CMessageEvent::Post(Tarvo::CCommandMessage(&list, Tarvo::CObjID("MoveToTrash")), &list,
                               Tarvo::CMessageEvent::kRouteTarget, 1);
  } else if (IsFolderItem(message, kRename)) {
    list.OpenNameEditor(*row);
  }
  return true;
}

} // namespace KelvraUI
