//===- application/find/CollectionPane.cpp - The Collections panel ---------===//
#include "application/find/CollectionPane.h"

#include <algorithm>
#include <string>

#include "application/browser/BrowserController.h"
#include "application/browser/BrowserDocument.h"
#include "application/browser/BrowserDocuments.h"
#include "application/browser/BrowserMessage.h"
#include "application/browser/BrowserWindow.h"
#include "application/browser/StandardPanelKinds.h"
#include "application/browser/WindowCommandServices.h"
#include "application/content/Draw2DContext.h"
#include "application/content/FileTasks.h"
#include "application/content/KelvraTaskStack.h"
#include "application/dialogs/InputDialog.h"
#include "application/find/PSearchDialog.h"
#include "application/panels/CollectionContextMenu.h"
#include "application/panels/PanelViews.h"
#include "application/shell/CommandIDs.h"
#include "application/shell/InterfaceTheme.h"
#include "application/shell/KelvraNodeMessage.h"
#include "application/shell/PApplication.h"
#include "core/services/Operator.h"
#include "core/search/ArbitraryCollection.h"
#include "core/search/Collections.h"
#include "framework/controls/CEditString.h"
#include "framework/docking/CDrag.h"
#include "framework/docking/CDrop.h"
#include "framework/docking/CTabDock.h"
#include "framework/docking/CTabDrag.h"
#include "framework/layout/CExpressView.h"
#include "framework/runtime/CMessage.h"
#include "framework/runtime/CProcess.h"
#include "framework/runtime/CProcessEvent.h"
#include "framework/runtime/CValueMessage.h"
#include "framework/views/CBuilders.h"
#include "platform/fs/PlatTrash.h"

namespace KelvraUI {

using KelvraCore::KelvraNode;
using KelvraCore::KelvraNodeRef;
using Tarvo::CPointL;
using Tarvo::CRectL;
using Tarvo::CString;

namespace {

// Shows the children of the collections root as a flat list in a browser panel, where the user
// creates, opens, renames, edits, deletes and fills collections. The panel builds its pane from a
// view resource, the pane passes its buttons to the list, and the list's root makes a row for each
// child node. Changes go to the nodes or their files first; the list then rebuilds its rows and
// selects the node it last showed. Because a rebuild can replace the rows, work that must outlast
// one is remembered as a node, not as a row pointer.
constexpr int32_t kPanelUnbounded = 2147483647;
constexpr int32_t kCollectionRowHeight = 22;
// GetCollectionList finds the list by this ID, so the view resource must give the list the same
// one.
constexpr char kCollectionListID[] = "Kelvra/CollectionPane/CollectionList";
// Names the command parameter that carries a collection's file path. NodeOfCommand reads it back,
// so the menu that writes the command has to use the same name.
constexpr char kCollectionPathParameter[] = "Kelvra/ContextMenu/Collection/CollectionItemPath";

CString PaneText(const char* key) {
  CString text(key);
  return text.ConvertZString();
}

// Can give a null node; the users of the result test it before they call it.
KelvraNodeRef CollectionsRootNode() {
  return KelvraNode::GetNode(CString(KelvraCore::kCollectionRootUri), CString());
}

// Gives null for a null slot as well as for one of another class, so the result of a lookup can be
// passed straight in.
CollectionRow* AsCollectionRow(Tarvo::CListSheetSlot* slot) { return dynamic_cast<CollectionRow*>(slot); }

/// The list's own message: open the name field of the new collection.
Tarvo::CObjID NameNewCollectionID() { return Tarvo::CObjID("Kelvra/CollectionPane/NameNewCollection"); }

/// The builder of the pane: the panel is the hub's "collectionTab".
class CollectionPaneBuilder : public Tarvo::CPaneBuilder<Tarvo::CPane> {
public:
  CollectionPaneBuilder() : Tarvo::CPaneBuilder<Tarvo::CPane>("CollectionPane") {}
  void SetGlobals(Tarvo::CExpressView&) override {}
  // Works only under a parent that is already in a BrowserWindow with a document; without these,
  // or without the panel in the hub, it gives null.
  Tarvo::CPane* Build(Tarvo::CView& parent, Tarvo::CExpressView& view) override {
    auto* window = dynamic_cast<BrowserWindow*>(parent.GetWindow());
    if (window == nullptr || window->GetDocument() == nullptr)
      return nullptr;
    // The hub is that of the window's own document, so the pane is tied to the panel of its own
    // window. The ID must be the one the CollectionPanel constructor passes.
    PBrowserTabPanel* panel =
        GetOrCreateTabHub(window->GetDocument())->FindPanel(CString("collectionTab"));
    if (panel == nullptr)
      return nullptr;
    return new CollectionPane(parent, view, *panel);
  }
};

// Puts the panel in enclosure 0, dock 1, at tab 6, and not selected. Its signature is the one
// RegisterStandardPanelMaker takes.
PBrowserTabPanel* MakeCollectionPanel(PBrowserTabHub& hub) {
  return new CollectionPanel(hub, 0, 1, 6, false);
}

} // namespace

// Descriptor ---------------------------------------------------------------------------------

CollectionPanel::CollectionPanel(PBrowserTabHub& hub, unsigned long enclosure, unsigned long dock,
                                 unsigned long tab, bool selected)
    : PBrowserTabPanel(hub, "$$$/Kelvra/BrowserWindow/Collections=Collections",
                       CString("collectionTab"), CPointL(206, 96), CPointL(206, 96),
                       CPointL(kPanelUnbounded, kPanelUnbounded), enclosure, dock, tab, selected, 0) {}

// Prefers the pane described by the view resource and falls back to the plain tab pane of the base
// class.
Tarvo::CTabPane* CollectionPanel::MakePane(Tarvo::CTabDock& dock) {
  Tarvo::CPane* built = Tarvo::MakeYvoPaneFromResourceName("CollectionPane.yvo", dock, nullptr);
  if (auto* pane = dynamic_cast<CollectionPane*>(built))
    return pane;
  // A pane of another class is of no use here and would leak. When nothing was built, this deletes
  // null, which does nothing.
  delete built;
  return PBrowserTabPanel::MakePane(dock);
}

void CollectionPanel::ActivatePanel(BrowserWindow& window) {
  CollectionList* list = FindCollectionList(window);
  if (list == nullptr)
    return;
  // The order matters: Rebuild selects again what the list showed before, and the next call
  // replaces that with the window's current leaf. A null leaf clears the selection.
  list->Rebuild();
  list->SelectCollection(window.GetDocument() != nullptr ? window.GetDocument()->GetLeaf()
                                                         : KelvraNodeRef());
}

// Rows ---------------------------------------------------------------------------------------

CollectionRow::CollectionRow(Tarvo::CListSheetNode* parent, const KelvraNodeRef& node)
    : Tarvo::CListSheetNode(parent), fNode(node) {}

// Decides how the row behaves: a smart collection opens as a search and refuses drops, while a
// hand-made one becomes the window's target and takes them. A row without a node counts as not
// smart.
bool CollectionRow::IsSmart() const { return fNode && fNode->IsCollectionFile(); }

// Adds the member count only where the model is an ArbitraryCollectionModel: "Trips" with 12
// members reads "Trips (12)". Other nodes show their bare name, and a row without a node shows
// nothing.
CString CollectionRow::GetCaption() const {
  if (!fNode)
    return CString();
  const CString name = fNode->GetName();
  const auto model =
      boost::dynamic_pointer_cast<KelvraCore::ArbitraryCollectionModel>(fNode->GetModel());
  if (!model)
    return name;
  CString caption("$$$/Kelvra/CollectionItem/ItemCaption=^0 (^1)");
  caption.ConvertZString();
  std::string text = caption.UTF8String();
  // Both marks are two characters long, hence the fixed length. A translated text that lacks a
  // mark is left as it is, and the order of the marks in it is free.
  const auto replace = [&](const char* mark, const std::string& with) {
    const size_t at = text.find(mark);
    if (at != std::string::npos)
      text.replace(at, 2, with);
  };
  replace("^0", name.UTF8String());
  replace("^1", std::to_string(model->GetMembers().size()));
  return CString::FromUTF8(text);
}

// The early return spares a redraw when the state stays the same.
void CollectionRow::SetDropHighlight(bool on) {
  if (fDropHighlight == on)
    return;
  fDropHighlight = on;
  Redraw(false);
}

// The width is 22 + 21 = 43 plus the caption's drawn width, or just 43 while there is no sheet or
// port to measure with. It depends on the member count, so a change of members must invalidate the
// slot size.
CPointL CollectionRow::CalculateSlotSize() {
  long width = kCollectionRowHeight + 21;
  if (Tarvo::CListSheet* sheet = GetSheet())
    if (Tarvo::CSystemPort* port = sheet->GetPort()) {
      Draw2DContext context(*port);
      width += context.GetStyledTextWidth(GetCaption(), GetPanelItemTextStyle(false));
    }
  return CPointL(width, kCollectionRowHeight);
}

void CollectionRow::DrawSlot(Tarvo::CListSheet& sheet, const Tarvo::CRegion&, const CRectL& rect,
                             long) {
  Tarvo::CSystemPort* port = sheet.GetPort();
  if (port == nullptr)
    return;
  // The bar reaches 5 units beyond the slot on the left and beyond the view on the right, so a
  // highlight spans the list however short the caption is.
  const CRectL wide(rect.left - 5, rect.top, sheet.View().right + 5, rect.bottom);
  // Drawing is limited to the visible part, and a row scrolled out of view draws nothing.
  const CRectL shown = SheetShownPart(sheet, wide);
  if (shown.IsEmpty())
    return;
  Draw2DContext context(*port, shown);
  context.DrawBox(wide, GetPanelBackgroundFill());
  // The drop highlight wins over the selection, so a selected row under a drag still shows that it
  // would take the drop.
  if (fDropHighlight)
    context.DrawBox(wide, GetRoundedHiliteFill(IsSheetInactive(&sheet)));
  else if (IsSelected())
    context.DrawBox(wide, GetPanelSelectionFill(true));
  auto* list = dynamic_cast<CollectionList*>(&sheet);
  // In a row 22 high the icon box is 18 by 18: from left + 6 to left + 24, with 2 free above and
  // below. The caption starts at left + 30.
  DrawNodeIcon(context, fNode, list != nullptr ? list->Handle() : CoreArgHandle(),
               CRectL(rect.left + 6, rect.top + 2, rect.left + 6 + kCollectionRowHeight - 4, rect.bottom - 2));
  // A row under a drag takes the text style of a selected one, since its background is highlighted
  // too.
  TextStyle style = GetPanelItemTextStyle(IsSelected() || fDropHighlight);
  style.vAlign = 2;
  context.DrawStyledText(GetCaption(),
                         CRectL(rect.left + kCollectionRowHeight + 8, rect.top, sheet.View().right, rect.bottom),
                         style);
}

CollectionRoot::CollectionRoot(CollectionList& list) : Tarvo::CListSheetRoot(list), fList(list) {}

// Without a root node the list simply stays empty.
void CollectionRoot::BuildChildren() {
  const KelvraNodeRef& root = fList.GetRootNode();
  if (!root)
    return;
  KelvraCore::NodeList children;
  bool complete = false;
  // The rows are made from whatever is in children after this call, even if the listing is not
  // reported complete. A later KelvraNodeMessage makes the list rebuild and so pick up the rest.
  root->GetChildren(&children, &complete, fList.Handle(), 3, 4);
  // Smart collections first, then hand-made ones, each by name.
  std::vector<KelvraNodeRef> rows(children.begin(), children.end());
  // Names compare by their UTF-8 bytes, so "Zoo" goes before "apple". A smart "b" still goes
  // before a hand-made "a", because the kind is compared first. Equal names keep the order of the
  // listing.
  std::stable_sort(rows.begin(), rows.end(), [](const KelvraNodeRef& a, const KelvraNodeRef& b) {
    const bool smartA = a->IsCollectionFile(), smartB = b->IsCollectionFile();
    if (smartA != smartB)
      return smartA;
    return a->GetName().UTF8String() < b->GetName().UTF8String();
  });
  for (const KelvraNodeRef& node : rows)
    AppendChild(new CollectionRow(this, node), false, false);
}

// List ---------------------------------------------------------------------------------------

CollectionList::CollectionList(Tarvo::CView& parent, Tarvo::CExpressView& view)
    : DocumentTargetList(parent, view), fLink(this), fRootNode(CollectionsRootNode()) {
  // Asks the root node to tell the list about its children. The destructor must take this back
  // with the same handle, since the node can outlive the list.
  if (fRootNode)
    fRootNode->AddChildrenCallback(fLink.Handle());
}

CollectionList::~CollectionList() {
  if (fRootNode)
    fRootNode->RemoveChildrenCallback(fLink.Handle());
}

// The builder is a static made on the first call and shared by the lists.
Tarvo::CViewBuilderBase* CollectionList::GetPaneBuilder() {
  static PanelPaneBuilder<CollectionList> builder("CollectionList");
  return &builder;
}

Tarvo::CListSheetRoot* CollectionList::MakeRoot() { return new CollectionRoot(*this); }

// Tells the window which node the list shows, then selects the row of the document's current leaf,
// so a list created late agrees with what its window already displays.
void CollectionList::InitializeView() {
  Tarvo::CListSheet::InitializeView();
  if (BrowserWindow* window = GetBrowserWindow())
    window->SetCollectionListNode(fRootNode);
  if (BrowserDocument* document = GetDocument())
    SelectCollection(document->GetLeaf());
}

// Looks only at the root's direct children and gives null for a null node or before the root
// exists. A node without a file path can match by identity alone; otherwise two nodes with empty
// paths would count as the same collection.
CollectionRow* CollectionList::FindRow(const KelvraNodeRef& node) {
  if (!node || GetRoot() == nullptr)
    return nullptr;
  Tarvo::CListSheetRoot* root = GetRoot();
  const CString path = node->GetFilePath();
  for (unsigned long i = 0; i < root->GetChildCount(); ++i) {
    CollectionRow* row = AsCollectionRow(root->GetChildByIndex(i));
    if (row == nullptr || !row->Node())
      continue;
    // A smart collection shows as its search node, which carries the
    // collection file's path.
    if (row->Node() == node || (path.NotEmpty() && row->Node()->GetFilePath() == path))
      return row;
  }
  return nullptr;
}

CollectionRow* CollectionList::GetSelectedRow() {
  return AsCollectionRow(SelectedSlot());
}

// Makes the selection follow the window, not the other way round: it marks the row of the node, or
// none if the node has no row here, and sends nothing to the document.
void CollectionList::SelectCollection(const KelvraNodeRef& node) {
  Listen();
  // New children need their rows before FindRow searches them.
  if (GetRoot() != nullptr)
    GetRoot()->UpdateChildren();
  // Kept even when no row matches, so that a later Rebuild can select the collection once it is
  // listed.
  fShown = node;
  // Setting the slot can end in SelectionChanged, which would target or open the same collection
  // again. The flag makes it return at once, and it has to be cleared after the last selection
  // call.
  fSelecting = true;
  if (CollectionRow* row = FindRow(node)) {
    Tarvo::CListSheet::SetSelectedSlot(row, false);
    RevealSlot(*row, true, false, false, false);
  } else {
    Tarvo::CListSheet::SetSelectedSlot(nullptr, false);
  }
  fSelecting = false;
  RedrawView(false);
}

// Makes the rows anew from the root node after any change to the collections, then restores the
// selection and starts a naming that was waiting for its row.
void CollectionList::Rebuild() {
  // Must come before the rows are refreshed: the highlighted row may be gone afterwards, and
  // DragMove or DragLeave would call into it.
  fHighlighted = nullptr;
  if (GetRoot() == nullptr)
    return;
  GetRoot()->RefreshChildren();
  InvalidateSheetSize();
  UpdateSheet(false);
  SelectCollection(fShown);
  // Comes last because it searches the new rows.
  StartNamingWhenListed();
}

// Fills with the same background that DrawSlot uses, so an erased slot blends with the rows.
void CollectionList::EraseSlot(Tarvo::CListSheetSlot&, const Tarvo::CRegion&, const CRectL& rect,
                               long) {
  if (Tarvo::CSystemPort* port = GetPort(); port != nullptr && !SheetShownPart(*this, rect).IsEmpty()) {
    Draw2DContext context(*port, SheetShownPart(*this, rect));
    context.DrawBox(rect, GetPanelBackgroundFill());
  }
}

// Handles a choice the user made: it shows the chosen collection in the window. An empty selection
// leaves the window as it is.
void CollectionList::SelectionChanged(bool) {
  if (fSelecting)
    return;
  CollectionRow* row = GetSelectedRow();
  if (row == nullptr || !row->Node())
    return;
  BrowserDocument* document = GetDocument();
  if (row->IsSmart()) {
    // A smart collection opens as its target's search, as a file opened
    // in the window does.
    if (document != nullptr)
      document->OpenPaths({row->Node()->GetFilePath()}, false);
    return;
  }
  // A hand-made collection is a node the window can show directly, so it becomes the target and no
  // path is opened.
  if (document != nullptr && document->GetController() != nullptr)
    document->GetController()->Receive(BrowserMessage(this, BrowserIDs::SetTarget(), row->Node()));
}

// The list owns a single menu, made on first use and refilled for each request, so the returned
// pointer is not the caller's to delete. A null row asks for the menu of the empty area.
CollectionContextMenu* CollectionList::ContextMenu(CollectionRow* row) {
  if (!fContextMenu)
    fContextMenu = std::make_unique<CollectionContextMenu>();
  CollectionMenuRow described;
  if (row != nullptr) {
    described.node = row->Node();
    described.smart = row->IsSmart();
  }
  fContextMenu->Rebuild(row != nullptr ? &described : nullptr);
  return fContextMenu.get();
}

Tarvo::CMenu* CollectionList::GetSheetSlotContextMenu(Tarvo::CListSheetSlot& slot, bool* selectFirst) {
  // Selecting the row would run SelectionChanged and switch the window to that collection, when
  // only its menu was asked for.
  if (selectFirst != nullptr)
    *selectFirst = false;
  return ContextMenu(AsCollectionRow(&slot));
}

Tarvo::CMenu* CollectionList::GetNothingContextMenu() { return ContextMenu(nullptr); }

// Turns a row command back into its collection: the ID must have one of the four bases and carry
// the path parameter, whose value becomes a collection URI and then a node. The null result for
// other commands is what lets HandleCommand pass them on.
KelvraNodeRef CollectionList::NodeOfCommand(const Tarvo::CCommandMessage& message) const {
  for (const char* base : {"Kelvra/ContextMenu/Collection/Rename", "Kelvra/ContextMenu/Collection/Delete",
                           "Kelvra/ContextMenu/Collection/Edit",
                           "Kelvra/ContextMenu/Collection/ToggleAsFavorite"}) {
    CommandIDPairs pairs;
    if (!ParseCommandID(message.ID(), CString(base), pairs))
      continue;
    for (const auto& [name, value] : pairs)
      if (name == CString(kCollectionPathParameter))
        return KelvraNode::GetNode(KelvraCore::CollectionUriForPath(value), CString());
  }
  return KelvraNodeRef();
}

bool CollectionList::HandleCommand(const Tarvo::CCommandMessage& message) {
  const Tarvo::CObjID id = message.ID();
  // The two commands for new collections name no existing one, so they are tested before a node is
  // required.
  if (id == Tarvo::CObjID("Kelvra/ContextMenu/Collection/NewSmartKey"))
    return NewSmartCollection();
  if (id == Tarvo::CObjID("Kelvra/ContextMenu/Collection/NewArbitraryKey"))
    return NewCollection();
  const KelvraNodeRef node = NodeOfCommand(message);
  if (!node)
    return Tarvo::CListSheet::HandleCommand(message);
  if (IsCommandID(id, CString("Kelvra/ContextMenu/Collection/Rename")))
    return RenameCollection(node);
  if (IsCommandID(id, CString("Kelvra/ContextMenu/Collection/Delete")))
    return DeleteCollection(node);
  if (IsCommandID(id, CString("Kelvra/ContextMenu/Collection/Edit")))
    return EditCollection(node);
  // Only ToggleAsFavorite can get here, because NodeOfCommand knows just four bases and three are
  // handled above. A base added there needs its own test before this line, or it would toggle the
  // favorite.
  if (BrowserWindow* window = GetBrowserWindow())
    window->WindowCommands().ToggleFavorite(*window, node);
  return true;
}

bool CollectionList::NewSmartCollection() {
  BrowserWindow* window = GetBrowserWindow();
  if (window == nullptr)
    return false;
  // The dialog's outcome is not looked at: the rebuild shows a new collection if there is one and
  // otherwise lists the same rows.
  RunNewSmartCollectionDialog(window);
  Rebuild();
  return true;
}

bool CollectionList::NewCollection() {
  if (!fRootNode)
    return false;
  const KelvraNodeRef made =
      fRootNode->CreateNewContainer(PaneText("$$$/Kelvra/Collections/NewCollectionName=New Collection"));
  // The new collection is put into naming once its row is listed, which
  // may be after its folder's listing tells of it: what the user types
  // next is its name.
  fNameWhenListed = made;
  Rebuild();
  return true;
}

// Runs at the end of Rebuild, so a collection whose row is not there yet is tried again at the
// next one. Without a waiting node it does nothing.
void CollectionList::StartNamingWhenListed() {
  if (!fNameWhenListed)
    return;
  CollectionRow* row = FindRow(fNameWhenListed);
  if (row == nullptr)
    return;
  // The node is moved to a local and the member cleared before posting, so another rebuild does
  // not ask for the name field twice.
  const KelvraNodeRef made = fNameWhenListed;
  fNameWhenListed.reset();
  // Not selected yet: the window would show it and take the keys the name
  // field waits for. The field opens once the menu that asked for the
  // collection has closed, which would close a field opened before.
  Tarvo::CMessageEvent::Post(BrowserMessage(this, NameNewCollectionID(), made), this,
                             Tarvo::CMessageEvent::kRouteTarget, 0);
}

// Takes a node, not a row, because the rows may have been remade between the posting of the
// message and its arrival. If the row is gone or has no rectangle, no field opens.
void CollectionList::OpenNameEditor(const KelvraNodeRef& node) {
  CollectionRow* row = FindRow(node);
  CRectL rect;
  if (row == nullptr || !row->GetSlotRect(*this, rect))
    return;
  fNaming = node;
  // The list takes the keys while it names a collection, wherever the
  // window's target was, so that the field gets what the user types.
  SetTargeting(true, false, false);
  BecomeTarget(false);
  // The field starts at left + 30, exactly where DrawSlot puts the caption, and is 18 high in a
  // row of 22. It holds the bare name, without the member count: "Trips (12)" is edited as
  // "Trips".
  OpenEditField(CRectL(rect.left + kCollectionRowHeight + 8, rect.top + 2, View().right, rect.bottom - 2),
                GetPanelItemTextStyle(false).font, node->GetName(), Tarvo::ETextAlign(1), true);
}

bool CollectionList::HandleSheetValue(const Tarvo::CValueMessage& message) {
  Tarvo::CEditString* field = GetEditField();
  // Only an entered value during a naming is taken; other values belong to the base class.
  if (field == nullptr || !fNaming || message.Kind() != Tarvo::kValue_Entered)
    return Tarvo::CListSheet::HandleSheetValue(message);
  // The text is copied while the field is still open. The naming is then ended before the field
  // closes, so a value message sent during the closing is not taken for a second name.
  const CString name = field->GetString();
  const KelvraNodeRef node = fNaming;
  fNaming.reset();
  CloseEditField();
  // Refused names (empty, "..", a slash) leave the name it had.
  if (name != node->GetName() && KelvraCore::IsAcceptableCollectionName(name))
    node->Rename(name, KelvraCore::CallbackRef());
  // The folder's listing learns of the renamed file before the rows are
  // made again, or a row keeps the old name and its file.
  if (fRootNode)
    fRootNode->VerifyExternalChanges();
  Rebuild();
  return true;
}

// Only smart collections can be edited; for a hand-made one or a null node it returns false and
// opens nothing.
bool CollectionList::EditCollection(const KelvraNodeRef& node) {
  BrowserWindow* window = GetBrowserWindow();
  if (window == nullptr || !node || !node->IsCollectionFile())
    return false;
  window->WindowCommands().EditSmartCollection(*window, node->GetFilePath());
  Rebuild();
  return true;
}

// Asks for the name in a dialog that starts with the present one and writes the answer back into
// it. Cancelling or keeping the name still counts as handled, but skips the rebuild.
bool CollectionList::RenameCollection(const KelvraNodeRef& node) {
  CString name = node->GetName();
  if (!RunInputDialog(GetBrowserWindow(), PaneText("$$$/Kelvra/Menu/CollectionContext/Rename=Rename"),
                      name) ||
      name == node->GetName())
    return true;
  // Refused names (empty, "..", a slash) change nothing.
  if (KelvraCore::IsAcceptableCollectionName(name))
    node->Rename(name, KelvraCore::CallbackRef());
  if (fRootNode)
    fRootNode->VerifyExternalChanges();
  Rebuild();
  return true;
}

bool CollectionList::DeleteCollection(const KelvraNodeRef& node) {
  // Copied before the file moves, since the windows are compared with it afterwards. A node
  // without a path has no file to move, so the command is refused.
  const CString path = node->GetFilePath();
  if (path.IsEmpty())
    return false;
  // The file goes to the Trash, from where it can be put back.
  plat::fs::Ref ref;
  std::string trashed;
  // MakeRef gives 0 on success; only then is there a reference to move.
  if (plat::fs::MakeRef(path.UTF8String().c_str(), ref, nullptr) == 0)
    plat::fs::MoveToTrash(ref, nullptr, nullptr, trashed);
  if (fRootNode)
    fRootNode->VerifyExternalChanges();
  Rebuild();
  // A window that showed the collection shows the collections instead:
  // none goes on naming what is in the Trash now.
  if (fRootNode)
    for (BrowserWindow* window : OpenBrowserWindows()) {
      // Windows are matched by file path, not by node: a window can show a smart collection as a
      // search node, which shares only the path. A window without document, controller or leaf is
      // passed over.
      BrowserDocument* document = window != nullptr ? window->GetDocument() : nullptr;
      if (document == nullptr || document->GetController() == nullptr || !document->GetLeaf() ||
          document->GetLeaf()->GetFilePath() != path)
        continue;
      document->GetController()->Receive(BrowserMessage(this, BrowserIDs::SetTarget(), fRootNode));
    }
  return true;
}

// Gives true only if the drop changed the collection. Smart collections are refused because their
// members come from a search, and an empty area gives a null row.
bool CollectionList::AddDropToRow(CollectionRow* row, Tarvo::CDrop& drop) {
  if (row == nullptr || !row->Node() || row->IsSmart() || !row->Node()->WouldAcceptDrop(drop))
    return false;
  const KelvraCore::OperatorRef op =
      row->Node()->Drop(drop, KelvraCore::CallbackRef(), 0, false, CString());
  if (!op)
    return false;
  // The operator goes on the undo stack, so the user can take the addition back.
  GetUndoStack().Do(new CollectionAddTask(op));
  // The caption counts the members, so going from "Trips (9)" to "Trips (10)" makes the row wider.
  row->InvalidateSlotSize();
  RedrawView(false);
  return true;
}

// The mouse position comes in global coordinates and must be made local before the slot lookup.
// Gives null where no row lies.
CollectionRow* CollectionList::RowAt(const Tarvo::CDrop* d) {
  const Tarvo::CDrop& drop = *d;
  CPointL where = drop.MouseState().Where();
  GlobalToLocal(where);
  return AsCollectionRow(Tarvo::CListSheet::GetSlotByLocation(where, nullptr));
}

// A dragged panel tab is left to the pane's own search, so panels can still be docked over the
// list. Other drags, and a null drop, go to the list.
Tarvo::CView* CollectionList::DragTarget(const Tarvo::CDrop* drop) {
  if (drop != nullptr &&
      dynamic_cast<const Tarvo::CTabDrag*>(drop->GetDrag()) != nullptr)
    return Tarvo::CPane::DragTarget(drop);
  return this;
}

void CollectionList::DragMove(const Tarvo::CDrop* d) {
  auto& drop = const_cast<Tarvo::CDrop&>(*d);
  CollectionRow* row = RowAt(d);
  const bool takes = row != nullptr && !row->IsSmart() && row->Node() &&
                     row->Node()->WouldAcceptDrop(drop);
  // The same two values as in DragDrop: 2 where the row takes the drop, 0 where it does not.
  drop.SetDropAction(takes ? 2 : 0);
  CollectionRow* highlight = takes ? row : nullptr;
  // Moves within one row end here, so rows are redrawn only when the highlight passes from one to
  // another or goes out.
  if (highlight == fHighlighted)
    return;
  if (fHighlighted != nullptr)
    fHighlighted->SetDropHighlight(false);
  fHighlighted = highlight;
  if (fHighlighted != nullptr)
    fHighlighted->SetDropHighlight(true);
}

// Also ends a drop: DragDrop calls it so that no row stays highlighted afterwards.
void CollectionList::DragLeave(const Tarvo::CDrop*) {
  if (fHighlighted != nullptr)
    fHighlighted->SetDropHighlight(false);
  fHighlighted = nullptr;
}

void CollectionList::DragDrop(const Tarvo::CDrop* d) {
  auto& drop = const_cast<Tarvo::CDrop&>(*d);
  drop.SetDropAction(AddDropToRow(RowAt(d), drop) ? 2 : 0);
  DragLeave(d);
}

bool CollectionList::HandleOther(const Tarvo::CMessage& message) {
  // Receives the message StartNamingWhenListed posted; the last node of its path is the new
  // collection.
  if (const auto* naming = dynamic_cast<const BrowserMessage*>(&message);
      naming != nullptr && message.ID() == NameNewCollectionID()) {
    if (!naming->Path().empty())
      OpenNameEditor(naming->Path().back());
    return true;
  }
  // News from a node rebuilds the list, which also gives a collection waiting for its name another
  // chance to find its row.
  if (dynamic_cast<const KelvraNodeMessage*>(&message) != nullptr) {
    Rebuild();
    return true;
  }
  return Tarvo::CListSheet::HandleOther(message);
}

// Pane ---------------------------------------------------------------------------------------

CollectionPane::CollectionPane(Tarvo::CView& parent, Tarvo::CExpressView& view,
                               PBrowserTabPanel& panel)
    : PBrowserTabPane(parent, view, panel) {}

// Stops the root model's collection threads when the pane goes away. The root is looked up afresh,
// and nothing happens if it is absent or has another kind of model.
CollectionPane::~CollectionPane() {
  if (const KelvraNodeRef root = CollectionsRootNode())
    if (auto model = boost::dynamic_pointer_cast<KelvraCore::CollectionRootModel>(root->GetModel()))
      model->StopCollectionThreads(false);
}

Tarvo::CViewBuilderBase* CollectionPane::GetPaneBuilder() {
  static CollectionPaneBuilder builder;
  return &builder;
}

// Gives null if the view has no such child or the child is of another class, so callers must test
// it.
CollectionList* CollectionPane::GetCollectionList() const {
  return dynamic_cast<CollectionList*>(FindChildPane(Tarvo::CObjID(kCollectionListID), true));
}

// Maps the pane's buttons to the list's methods. The buttons for new collections need no
// selection, while edit and delete act on the selected row and return false without one.
bool CollectionPane::HandleCommand(const Tarvo::CCommandMessage& message) {
  CollectionList* list = GetCollectionList();
  const Tarvo::CObjID id = message.ID();
  if (list == nullptr)
    return PBrowserTabPane::HandleCommand(message);
  CollectionRow* row = list->GetSelectedRow();
  if (id == Tarvo::CObjID("Kelvra/CollectionPane/NewSmartCollectionButton"))
    return list->NewSmartCollection();
  if (id == Tarvo::CObjID("Kelvra/CollectionPane/NewArbitraryCollectionButton"))
    return list->NewCollection();
  if (id == Tarvo::CObjID("Kelvra/CollectionPane/EditSmartCollectionButton"))
    return row != nullptr && list->EditCollection(row->Node());
  if (id == Tarvo::CObjID("Kelvra/CollectionPane/DeleteCollectionButton"))
    return row != nullptr && list->DeleteCollection(row->Node());
  return PBrowserTabPane::HandleCommand(message);
}

// Gives null while the window has no document or its collections pane is not built, so callers can
// ask at any time. Asking may create the document's tab hub.
CollectionList* FindCollectionList(const BrowserWindow& window) {
  BrowserDocument* document = window.GetDocument();
  if (document == nullptr)
    return nullptr;
  auto* pane = dynamic_cast<CollectionPane*>(GetOrCreateTabHub(document)->GetCollectionsPane());
  return pane != nullptr ? pane->GetCollectionList() : nullptr;
}

// The two builder calls are made for their effect, creating the static builders, and their results
// are not needed. The panel ID must match the one the pane's builder looks up in the hub.
void InstallCollectionPanel() {
  CollectionPane::GetPaneBuilder();
  CollectionList::GetPaneBuilder();
  RegisterStandardPanelMaker("collectionTab", &MakeCollectionPanel);
}

} // namespace KelvraUI
