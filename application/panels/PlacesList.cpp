//===- application/panels/PlacesList.cpp ----------------------------------===//
#include "application/panels/PlacesList.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "application/browser/BrowserController.h"
#include "application/browser/BrowserDocument.h"
#include "application/browser/BrowserMessage.h"
#include "application/browser/BrowserWindow.h"
#include "application/browser/BrowserWorkspace.h"
#include "application/browser/MenuElements.h"
#include "application/content/BrowserPane.h"
#include "application/content/Draw2DContext.h"
#include "application/content/FileTasks.h"
#include "application/content/KelvraTaskStack.h"
#include "application/content/PaneDragDrop.h"
#include "application/panels/NodeTests.h"
#include "application/panels/PanelViews.h"
#include "application/shell/ApplicationServices.h"
#include "application/shell/DisplayNameSet.h"
#include "application/shell/InterfaceTheme.h"
#include "application/shell/KelvraNodeMessage.h"
#include "application/shell/PApplication.h"
#include "application/shell/PPreferences.h"
#include "application/shell/ShellAlerts.h"
#include "application/shell/UsageLogging.h"
#include "application/shell/Workspaces.h"
#include "core/extensions/ExtensionHandler.h"
#include "core/fs/FileSystemExtension.h"
#include "core/nodes/Infoset.h"
#include "core/nodes/MessageData.h"
#include "core/cache/InfosetKinds.h"
#include "core/cache/KelvraNode.h"
#include "core/search/ArbitraryCollection.h"
#include "core/query/SearchSpecification.h"
#include "core/services/FileOpeners.h"
#include "core/services/Operator.h"
#include "framework/docking/CDrop.h"
#include "framework/docking/CTabDrag.h"
#include "framework/drawing/CIcon.h"
#include "framework/files/CVolEntry.h"
#include "framework/menus/CMenuItem.h"
#include "framework/runtime/CProcessEvent.h"
#include "framework/runtime/CTimer.h"
#include "framework/views/CBuilders.h"
#include "platform/app/PlatDesktop.h"
#include "platform/dnd/PlatDnd.h"
#include "platform/loop/PlatEvent.h"
#include "platform/theme/PlatIcons.h"
#include "platform/win/PlatWin.h"

namespace KelvraUI {

using KelvraCore::KelvraNode;
using Tarvo::CPointL;
using Tarvo::CRectL;
using Tarvo::CString;
using NodeRef = KelvraCore::KelvraNodeRef;

namespace {

// Both flavours carry a PlacesNode pointer as raw bytes. GetDraggedRow reads the first one and
// compares the pointer with the rows of its own list before using it.
constexpr uint32_t kPlacesFlavour = plat::FourCharCode("PLAC");
constexpr uint32_t kPlacesTrashFlavour = plat::FourCharCode("fdtt");
constexpr const char kPlacesDeleteItem[] = "Kelvra/ContextMenu/Keyword/Delete";
constexpr const char kPlacesRevealItem[] = "Kelvra/ContextMenu/Keyword/Reveal";
constexpr const char kPlacesListID[] = "Kelvra/PlacesPane/PlacesList";

// The identifiers are statics inside functions, so each is made on first use and does not depend
// on the order in which globals are initialised. This one travels in a PlacesMessage and asks the
// list to take a row out.
Tarvo::CObjID PlacesDeleteID() {
  static const Tarvo::CObjID id("kPlaces_Delete");
  return id;
}
// This ID carries a resolved link target back to the row; PlacesNode::HandleOther passes it to
// HandleClickSlot.
Tarvo::CObjID ClickSlotID() {
  static const Tarvo::CObjID id("Kelvra/PlacesNode/HandleClickSlot");
  return id;
}
Tarvo::CObjID OpenAppID() {
  static const Tarvo::CObjID id("Kelvra/PlacesNode/OpenAppForFile");
  return id;
}

// The constructor of PlacesList adds each list and the destructor takes it out. Code that resumes
// after a drag or a posted message uses this to find out whether its list still exists.
std::vector<PlacesList*>& LivePlacesLists() {
  static std::vector<PlacesList*> lists;
  return lists;
}

PlacesNode* AsPlacesRow(Tarvo::CListSheetSlot* slot) { return dynamic_cast<PlacesNode*>(slot); }

CString PlacesText(const char* key) {
  CString text(key);
  text.ConvertZString();
  return text;
}

/// The display name of the application record for the path; empty when
/// there is none.
CString ApplicationCaption(const CString& path) {
  KelvraCore::Opener* opener = KelvraCore::GetOpenerForPath(path);
  return opener != nullptr ? opener->GetDisplayName() : CString();
}

/// The model of a hand-made collection's node (it reads its file list on
/// first use of its members); null for any other node.
boost::shared_ptr<KelvraCore::ArbitraryCollectionModel>
HandMadeCollectionModel(const NodeRef& node) {
  if (!node->IsArbitraryCollection(nullptr))
    return nullptr;
  return boost::dynamic_pointer_cast<KelvraCore::ArbitraryCollectionModel>(node->GetModel());
}

// The comparison is on UTF-8 bytes and so is case-sensitive. The length test comes first because
// the subtraction would wrap around for a text shorter than the suffix.
bool EndsWith(const CString& text, const char* suffix) {
  const std::string s = text.UTF8String(), x = suffix;
  return s.size() >= x.size() && s.compare(s.size() - x.size(), x.size(), x) == 0;
}

// An icon stored in the entry wins over the node's own, so such a row can be drawn without a node.
// The handle lets the row hear about a node icon that arrives later.
void DrawPlaceIcon(Draw2DContext& context, const PlaceEntry& entry, const CoreArgHandle& handle,
                   const CRectL& rect) {
  if (entry.icon)
    context.DrawImage(Draw2DImage(entry.icon, true), rect, 1.0f);
  else
    DrawNodeIcon(context, entry.node, handle, rect);
}

/// A node the drag item names: its file path (the 'hfs ' flavour carries
/// the path here; a drag from another program gives its paths in item
/// order), else its node URI.
NodeRef DroppedNode(const Tarvo::CDrop& drop, size_t index, uint32_t item, bool* hadFile) {
  plat::DragRef ref = drop.DragReference();
  std::vector<uint8_t> data;
  if (hadFile != nullptr)
    *hadFile = false;
  std::string path;
  // An item's own file path is tried first. An empty value counts as no path and leads to the
  // drag's list of paths.
  if (plat::GetFlavorData(ref, item, plat::kDragFlavorTypeHFS, &data) == 0 && !data.empty()) {
    path.assign(data.begin(), data.end());
  } else {
    const std::vector<std::string> paths = drop.FilePaths();
    // The path at the same index is used just when the item has no node URI of its own, so that a
    // node that is not a file is not mistaken for one of the paths.
    if (index < paths.size() && plat::GetFlavorData(ref, item, plat::kDragFlavorTypeNodeURI, &data) != 0)
      path = paths[index];
  }
  if (!path.empty()) {
    if (hadFile != nullptr)
      *hadFile = true;
    return KelvraNode::GetNode(KelvraCore::MakeFileSystemUri(CString::FromUTF8(path)), CString());
  }
  data.clear();
  // The URI comes as UTF-16 units. Fewer than two bytes cannot hold one, and an odd last byte is
  // dropped: 7 bytes give 3 units. The copy avoids reading 16-bit values from a byte buffer
  // directly.
  if (plat::GetFlavorData(ref, item, plat::kDragFlavorTypeNodeURI, &data) == 0 && data.size() >= 2) {
    std::vector<unsigned short> units(data.size() / 2);
    std::memcpy(units.data(), data.data(), units.size() * 2);
    CString text;
    text.AssignUTF16(units.data(), units.size());
    return KelvraNode::GetNode(text, CString());
  }
  return {};
}

bool IsPhysical(const NodeRef& node) {
  if (!node)
    return false;
  // The item infoset is requested before the descriptor test that depends on it. A result other
  // than 1 counts as not physical.
  node->RequestInfoset(KelvraCore::kItemInfoset, KelvraCore::kPriorityNormal, KelvraCore::kLevelUnlimited, 0, 0, 0);
  return node->TestDescriptor(KelvraCore::kItemPhysicalFile, KelvraCore::CallbackRef()) == 1;
}

/// The drag's item reference numbers; one per file path when the drag
/// names only paths.
std::vector<uint32_t> DragItems(const Tarvo::CDrop& drop) {
  plat::DragRef ref = drop.DragReference();
  std::vector<uint32_t> items;
  const uint16_t count = plat::CountDragItems(ref);
  // The counter is 16 bits wide. With 65535 items it would wrap to 0 and stay within the limit for
  // ever, so 0 ends the loop.
  for (uint16_t i = 1; i <= count && i != 0; ++i) {
    uint32_t item = 0;
    if (plat::GetDragItemReferenceNumber(ref, i, &item) == 0)
      items.push_back(item);
  }
  // Invented reference numbers fill the list up to the number of paths: with 2 items and 5 paths,
  // 0x7fff0002 to 0x7fff0004 are added. DroppedNode then reaches those paths by their index, so
  // the positions in the two lists must agree.
  for (size_t i = items.size(); i < drop.FilePaths().size(); ++i)
    items.push_back(static_cast<uint32_t>(0x7fff0000u + i));
  return items;
}

} // namespace

// Open sub rows keep a fixed 20 pixels each and the top rows share the rest. With 400 available,
// 10 rows and 5 sub rows, each row gets (400 - 100) / 10 = 30. The result stays within 20 to 36,
// even when the sub rows need more than there is.
long PlacesRowHeight(long available, long rows, long openSubRows) {
  if (rows <= 0)
    return 36;
  const long h = (available - 20 * openSubRows) / rows;
  return std::clamp<long>(h, 20, 36);
}

// The caption font grows with the row: a height of 30 adds 2, 24 and 21 add 1, and the minimum of
// 20 adds nothing.
int32_t PlacesCaptionEnlargement(long rowHeight) {
  return rowHeight > 24 ? 2 : rowHeight >= 21 ? 1 : 0;
}

// Rows --------------------------------------------------------------------------------------------

PlacesNode::PlacesNode(Tarvo::CListSheetNode* parent, const PlaceEntry& entry, int32_t section)
    : Tarvo::CListSheetNode(parent), fEntry(entry), fClickLink(this), fSection(section),
      fIconLink(this) {
  // A file list has its node looked up at once. The other rows wait until they are drawn or used.
  if (EndsWith(fEntry.uri, ".filelist"))
    GetNode(false);
}

// The list keeps plain pointers to rows, so it must drop this one before the memory goes. The two
// callbacks are withdrawn so that later notices from the node do not reach a deleted row.
PlacesNode::~PlacesNode() {
  if (PlacesList* list = GetPlacesList())
    list->ForgetRow(this);
  if (fEntry.node) {
    fEntry.node->RemoveInfosetCallback(fIconLink.Handle());
    fEntry.node->RemoveInfosetCallback(fClickLink.Handle());
  }
}

PlacesList* PlacesNode::GetPlacesList() const { return dynamic_cast<PlacesList*>(GetSheet()); }

void PlacesNode::SetDropHighlight(bool on) {
  if (fDropHighlight == on)
    return;
  fDropHighlight = on;
  Redraw(false);
}

// The strict form wants a node that exists; the other is content with a live one. A stored node
// that passes is returned as it is, otherwise the node is looked up again and a successful lookup
// is written back to the model.
NodeRef PlacesNode::GetNode(bool strict) {
  auto passes = [&](const NodeRef& n) { return n && (strict ? n->Exists() : n->IsLive()); };
  if (passes(fEntry.node))
    return fEntry.node;
  fEntry.node = KelvraNode::GetNode(fEntry.uri, CString());
  // The URI is tried first, then the display path. A display path of "-" is treated like an empty
  // one.
  if (!fEntry.node || !fEntry.node->Exists())
    if (fEntry.displayPath.NotEmpty() && fEntry.displayPath != CString("-"))
      fEntry.node = KelvraNode::GetNode(fEntry.displayPath, CString());
  if (fEntry.node && fEntry.node->Exists()) {
    bool renamed = false;
    if (fEntry.displayName != fEntry.node->GetName()) {
      fEntry.displayName = fEntry.node->GetName();
      renamed = true;
    }
    PlacesModel* model = PlacesModel::Instance();
    // The order of the operands matters: the place is updated on every successful lookup, but the
    // model is saved just when the name changed, so a plain lookup does not write.
    if (model->UpdatePlace(fEntry.node->GetURI(), fEntry) && renamed)
      model->Save();
  } else {
    fEntry.node.reset();
  }
  return fEntry.node;
}

// This is the fallback of ClickSlot when the entry's node cannot be found. An alias that is gone
// or is no link marks the row as missing; a link whose target cannot be reached merely clears the
// node, so the row stays and the caller shows an alert.
NodeRef PlacesNode::ResolveAlias() {
  const CString path = PlacesModel::GetAliasPath(fEntry.aliasName);
  NodeRef alias = path.IsEmpty() ? NodeRef()
                                 : KelvraNode::GetNode(KelvraCore::MakeFileSystemUri(path), CString());
  if (alias && alias->Exists() && alias->IsLink()) {
    // The link target is reloaded and requested before it is read, so that the answer does not
    // rest on what was stored earlier.
    alias->ReloadInfoset(KelvraCore::kLinkTargetInfoset);
    alias->RequestInfoset(KelvraCore::kLinkTargetInfoset, KelvraCore::kPriorityNormal, KelvraCore::kLevelUnlimited, 0, 0, 0);
    NodeRef target;
    if (alias->GetLinkTarget(&target, KelvraCore::CallbackRef(), 0) && target && target->Exists())
      fEntry.node = KelvraNode::GetNode(target->GetURI(), CString());
    else
      fEntry.node.reset();
  } else {
    fMissing = true;
    fEntry.node.reset();
  }
  return fEntry.node;
}

// The first case that fits decides: "?" for a missing item, the name that tells equal rows apart,
// the stored name while there is no node, and then the caption that suits the kind of node.
CString PlacesNode::GetCaption() {
  if (fMissing)
    fCaption = CString("?");
  else if (fShownName.NotEmpty())
    fCaption = fShownName;
  else if (!fEntry.node)
    fCaption = fEntry.displayName;
  else if (fEntry.node->IsApplication())
    fCaption = ApplicationCaption(fEntry.node->GetFilePath());
  else if (auto collection = HandMadeCollectionModel(fEntry.node)) {
    // The hat parameters are filled with the name and the number of members, so a collection
    // "Trip" with 12 members reads "Trip (12)" in the default text.
    fCaption = PlacesText("$$$/Kelvra/CollectionItem/ItemCaption=^0 (^1)");
    fCaption.ReplaceHatParam(0, fEntry.node->GetName());
    fCaption.ReplaceHatParam(
        1, CString(std::to_string(collection->GetMembers().size()).c_str()));
  } else
    fCaption = fEntry.node->GetName();
  return fCaption;
}

// A hidden row keeps its place in the sheet and is merely not drawn, which leaves a gap while
// DragRow moves it. The flag of the sub rows is set directly so that one redraw at the end is
// enough.
void PlacesNode::SetShown(bool shown) {
  fShown = shown;
  for (unsigned long i = 0; i < GetChildCount(); ++i)
    if (PlacesNode* sub = AsPlacesRow(GetChildByIndex(i)))
      sub->fShown = shown;
  Redraw(false);
}

void PlacesNode::BuildChildren() {
  for (const PlaceEntry& child : fEntry.children)
    AppendChild(new PlacesSubNode(this, child), false, false);
}

// The width follows DrawSlot: the text starts at the row height plus 11, and 10 more pixels remain
// after it. At a height of 36 the text starts at 47 and the width is 57 plus the text.
CPointL PlacesNode::CalculateSlotSize() {
  PlacesList* list = GetPlacesList();
  const long h = list != nullptr ? list->GetRowHeight() : 36;
  long width = h + 21;
  if (list != nullptr)
    if (Tarvo::CSystemPort* port = list->GetPort()) {
      Draw2DContext context(*port);
      width += context.GetStyledTextWidth(fEntry.displayName, GetPanelItemTextStyle(false));
    }
  return CPointL(width, h);
}

// Sub rows do not shrink with the view. Their height of 20 is the same figure PlacesRowHeight
// subtracts per open sub row, so the two have to change together.
CPointL PlacesSubNode::CalculateSlotSize() {
  long width = 41;
  if (PlacesList* list = GetPlacesList())
    if (Tarvo::CSystemPort* port = list->GetPort()) {
      Draw2DContext context(*port);
      width += context.GetStyledTextWidth(fEntry.displayName, GetPanelItemTextStyle(false));
    }
  return CPointL(width, 20);
}

void PlacesNode::DrawState(Tarvo::CListSheet& sheet, const CRectL& rect) {
  auto* list = dynamic_cast<PlacesList*>(&sheet);
  Tarvo::CSystemPort* port = sheet.GetPort();
  if (port == nullptr)
    return;
  const CRectL wide(rect.left - 5, rect.top, sheet.View().right + 5, rect.bottom);
  // The widened row paints only what the list shows.
  const CRectL shown = SheetShownPart(sheet, wide);
  if (shown.IsEmpty())
    return;
  Draw2DContext context(*port, shown);
  // The background goes first because the highlight is painted over it. A drop highlight takes
  // precedence over the selection, and the row whose context menu is open is painted as if
  // selected.
  context.DrawBox(wide, GetPanelBackgroundFill());
  if (fDropHighlight)
    context.DrawBox(wide, GetRoundedHiliteFill(IsSheetInactive(&sheet)));
  else if (IsSelected() || fPressed || (list != nullptr && list->GetContextRow() == this))
    context.DrawBox(wide, GetPanelSelectionFill(true));
}

// The lookup is put off until the row is drawn. fNodeSought limits it to one attempt, as otherwise
// each repaint would search again for a node that cannot be found. An entry with its own icon
// needs no node for drawing.
void PlacesNode::SeekNode() {
  if (fEntry.icon || fEntry.node || fNodeSought || fMissing)
    return;
  fNodeSought = true;
  GetNode(false);
}

void PlacesNode::DrawSlot(Tarvo::CListSheet& sheet, const Tarvo::CRegion&, const CRectL& rect,
                          long) {
  if (!fShown)
    return;
  DrawState(sheet, rect);
  Tarvo::CSystemPort* port = sheet.GetPort();
  if (port == nullptr || SheetShownPart(sheet, rect).IsEmpty())
    return;
  Draw2DContext context(*port, SheetShownPart(sheet, rect));
  const long h = rect.Height();
  // The node has to be sought before the icon and the caption, since both depend on it.
  SeekNode();
  // The icon is a square 3 pixels smaller than the row. At a height of 36 it is 33 by 33, from 10
  // to 43, and the text follows at 47.
  DrawPlaceIcon(context, fEntry, fIconLink.Handle(),
                CRectL(rect.left + 10, rect.top + 2, static_cast<int32_t>(rect.left + 10 + h - 3),
                       rect.bottom - 1));
  TextStyle style = GetPanelItemTextStyle(IsSelected() || fDropHighlight);
  if (const int32_t more = PlacesCaptionEnlargement(h))
    AdjustThemeFontSize(style.font, more);
  style.vAlign = 2;
  context.DrawStyledText(GetCaption(),
                         CRectL(static_cast<int32_t>(rect.left + h + 11), rect.top,
                                sheet.View().right, rect.bottom),
                         style);
}

void PlacesSubNode::DrawSlot(Tarvo::CListSheet& sheet, const Tarvo::CRegion&, const CRectL& rect,
                             long) {
  if (!fShown)
    return;
  DrawState(sheet, rect);
  auto* list = dynamic_cast<PlacesList*>(&sheet);
  Tarvo::CSystemPort* port = sheet.GetPort();
  if (port == nullptr || list == nullptr || SheetShownPart(sheet, rect).IsEmpty())
    return;
  Draw2DContext context(*port, SheetShownPart(sheet, rect));
  // The indent lines the icon up with the captions of the top rows. With a row height of 36 the
  // icon runs from 47 to 63 and the text starts at 68.
  const long indent = list->GetRowHeight() + 11;
  SeekNode();
  DrawPlaceIcon(context, fEntry, fIconLink.Handle(),
                CRectL(static_cast<int32_t>(rect.left + indent), rect.top + 2,
                       static_cast<int32_t>(rect.left + indent + 16), rect.top + 18));
  // A missing item shows "?". Otherwise the node's name is used, and the stored name when there is
  // no node or its name is empty.
  CString text("?");
  if (!fMissing) {
    text = fEntry.node ? fEntry.node->GetName() : CString();
    if (text.IsEmpty())
      text = fEntry.displayName;
  }
  TextStyle style = GetPanelItemTextStyle(IsSelected() || fDropHighlight);
  style.vAlign = 2;
  context.DrawStyledText(text,
                         CRectL(static_cast<int32_t>(rect.left + indent + 21), rect.top,
                                sheet.View().right, rect.bottom),
                         style);
}

void PlacesNode::ClickSlot(Tarvo::CListSheet& sheet, const Tarvo::CMouseClick& click, long, long) {
  auto* list = dynamic_cast<PlacesList*>(&sheet);
  if (list == nullptr)
    return;
  // The selection state is read before the drag, because it decides afterwards whether this click
  // navigates.
  const bool wasSelected = IsSelected();
  fOptionClick = click.Modifiers().Option();
  // The pressed look is drawn by the redraw that follows and the flag is cleared right away, so
  // the next redraw paints the row in its normal state.
  fPressed = true;
  Redraw(true);
  fPressed = false;
  bool dragged = false;
  if (IsDraggable())
    dragged = list->DragRow(click);
  // DragRow can run a whole drag before it returns. The list is looked up by its address before
  // anything is asked of it, and a row that no longer belongs to it stops here.
  if (!PlacesList::IsLive(list) || GetSheet() != list)
    return;
  // A click that became a drag, or one on the row already selected, does not navigate.
  if (!dragged && !wasSelected) {
    NodeRef node = GetNode(true);
    if (node && node->IsLink()) {
      // One resolution runs at a time. Further clicks on the link are ignored until fClickPending
      // is cleared.
      if (!fClickPending) {
        node->ReloadInfoset(KelvraCore::kLinkTargetInfoset);
        fClickPending = true;
        // The callback is registered before the request, so a target that arrives quickly is not
        // missed.
        node->AddInfosetCallback(fClickLink.Handle());
        node->RequestInfoset(KelvraCore::kLinkTargetInfoset, KelvraCore::kPriorityNormal, KelvraCore::kLevelUnlimited, 0, 0, 0);
        NodeRef target;
        // The target may be known at once. The callback is then withdrawn and the message posted
        // from here; otherwise HandleOther does both when the notice comes. Either way
        // HandleClickSlot is reached through the same message.
        if (node->GetLinkTarget(&target, KelvraCore::CallbackRef(), 0) && target) {
          node->RemoveInfosetCallback(fClickLink.Handle());
          fClickPending = false;
          Tarvo::CMessageEvent::Post(HandleCommandMessage(ClickSlotID(), target), this,
                                     Tarvo::CMessageEvent::kRouteTarget, 1);
        }
      }
    } else if (node) {
      // A node that is no link needs no resolving and is handled directly.
      HandleClickSlot(node);
    } else if (fEntry.aliasName.NotEmpty() && fEntry.aliasName != CString("-")) {
      node = ResolveAlias();
      if (node && node->Exists())
        HandleClickSlot(node);
      else
        ShowAlert(list->GetWindow(),
                  PlacesText("$$$/Kelvra/AlertText/FavoritesErrorCannotMount=The item could not be "
                             "mounted."),
                  CString());
    } else {
      // With neither a node nor an alias the row is marked as missing first and the list notified
      // second. The list's HandleOther finds the flag, tells the user and takes the place out of
      // the model.
      fMissing = true;
      Tarvo::CMessageEvent::Post(PlacesModelNote(PlacesModelIDs::ItemChanged(), 0, fEntry), list,
                                 Tarvo::CMessageEvent::kRouteTarget, -50);
    }
  }
  Redraw(false);
  // A favourite's workspace applies after every click: after a drag and on
  // the row already selected too.
  if (fEntry.hasWorkspace)
    if (BrowserDocument* document = list->GetDocument())
      if (PApplication* app = document->GetServices().Application())
        if (BrowserWorkspace* workspace = app->Workspaces().FindWorkspaceByName(fEntry.workspace))
          workspace->Apply(document, true, false);
}

// The target is the node to go to, already resolved when the row stands for a link. The cases are
// tried in order: a non-empty display mode other than "filesystem" navigates, a collection file is
// opened by the application, a container navigates, and the rest is opened as a file.
void PlacesNode::HandleClickSlot(const NodeRef& target) {
  PlacesList* list = GetPlacesList();
  if (list == nullptr)
    return;
  if (!target) {
    fMissing = true;
    return;
  }
  // fLinkTarget is set for just the length of the selection, where SelectionChanged uses it in
  // place of a link. The selection is cleared first so that choosing this row counts as a change
  // even if it was selected already.
  auto navigate = [&] {
    list->fLinkTarget = target;
    list->Tarvo::CListSheet::SetSelectedSlot(nullptr, false);
    list->SetSelectedSlot(this, true);
    list->fLinkTarget.reset();
  };
  if (target->GetDisplayMode() != CString("filesystem") && target->GetDisplayMode().NotEmpty()) {
    navigate();
  } else if (EndsWith(target->GetFilePath(), "collection")) {
    if (BrowserDocument* document = list->GetDocument())
      if (PApplication* app = document->GetServices().Application())
        app->OpenFile(target->GetFilePath(), false);
  } else if (target->IsContainer()) {
    // The children are brought up to date before the row is selected, because SelectionChanged
    // opens a row that has some.
    UpdateChildren();
    navigate();
  } else {
    OpenFile(target);
  }
  LogUsageEvent("PlacesNodeClick", "PlacesNode::HandleClickSlot");
  Redraw(false);
}

// The steps build on one another: the item infoset is requested if the file URL is not known to be
// available, then the file itself is fetched if it is not there yet.
void PlacesNode::OpenFile(const NodeRef& target) {
  if (NodeCanGetFileUrl(target, CoreArgHandle()) != 1)
    target->RequestInfoset(KelvraCore::kItemInfoset, KelvraCore::kPriorityNormal, KelvraCore::kLevelUnlimited, 0, 0, 0);
  if (NodeCanGetFileUrl(target, CoreArgHandle()) == 1 && !target->PhysicalFileExists())
    if (KelvraCore::OperatorRef op = KelvraNode::AcquirePhysicalFiles(
            {target}, KelvraCore::CallbackRef(), 0, true, CString(), false))
      op->Start();
  // Both conditions are tested again because the steps above may have changed them. When the file
  // is still not there, no message is posted and nothing opens.
  if (NodeCanGetFileUrl(target, CoreArgHandle()) == 1 && target->PhysicalFileExists())
    Tarvo::CMessageEvent::Post(HandleCommandMessage(OpenAppID(), target), this,
                               Tarvo::CMessageEvent::kRouteTarget, 1);
}

bool PlacesNode::MultiClickSlot(Tarvo::CListSheet& sheet, const Tarvo::CMouseClick&,
                                unsigned long clicks, long x, long) {
  // Clicks left of x = 38, roughly the icon's part of a tall row, are declined.
  if (clicks < 2 || x < 38)
    return false;
  if (HasChildren()) {
    sheet.ToggleNode(*this, true);
    // Opening or closing a row changes the number of open sub rows, and with it the height left
    // for the top rows.
    if (auto* list = dynamic_cast<PlacesList*>(&sheet))
      list->Adjust();
  }
  // The double click counts as handled even when the row has no children to show.
  return true;
}

bool PlacesNode::HandleOther(const Tarvo::CMessage& message) {
  if (const auto* command = dynamic_cast<const HandleCommandMessage*>(&message)) {
    if (!command->Node())
      return false;
    // The two commands were posted by this row itself: one to go to a resolved target, the other
    // to open a file once it is there.
    if (command->ID() == ClickSlotID()) {
      HandleClickSlot(command->Node());
    } else if (command->ID() == OpenAppID()) {
      const std::string path = command->Node()->GetFilePath().UTF8String();
      if (!path.empty())
        plat::app::OpenItem(path);
    } else {
      return false;
    }
    return true;
  }
  const auto* node = dynamic_cast<const KelvraNodeMessage*>(&message);
  if (node == nullptr || node->Kind() != KelvraNodeMessage::kInfosetNotice)
    return false;
  const auto* data = dynamic_cast<const KelvraCore::CacheMessageData*>(node->Notice().get());
  if (data == nullptr)
    return false;
  // An icon that has arrived does not redraw the row directly. The list gets an ItemChanged note
  // with this entry, finds the row by its serial number and redraws it.
  if (data->GetInfosetKind() == KelvraCore::kIconInfoset) {
    if (PlacesList* list = GetPlacesList())
      Tarvo::CMessageEvent::Post(PlacesModelNote(PlacesModelIDs::ItemChanged(), 0, fEntry), list,
                                 Tarvo::CMessageEvent::kRouteTarget, -50);
    return true;
  }
  if (data->GetInfosetKind() == KelvraCore::kLinkTargetInfoset && fClickPending) {
    // The source is taken from the notice, so the callback is withdrawn from the node that sent
    // it.
    const NodeRef source = data->GetSourceNode();
    NodeRef target;
    // Without a target the callback and fClickPending stay as they are, and a later notice can
    // still complete the click.
    if (source && source->GetLinkTarget(&target, KelvraCore::CallbackRef(), 0) && target) {
      source->RemoveInfosetCallback(fClickLink.Handle());
      fClickPending = false;
      Tarvo::CMessageEvent::Post(HandleCommandMessage(ClickSlotID(), target), this,
                                 Tarvo::CMessageEvent::kRouteTarget, 1);
    }
    return true;
  }
  return false;
}

bool PlacesNode::AcceptsDrop(Tarvo::CDrop& drop) {
  const NodeRef node = GetNode(false);
  if (!node)
    return false;
  // A link is accepted without resolving it, which would be slow during a drag; DragDrop resolves
  // it on the drop. Action 1 is a move and 2 a copy, as the tasks made in DragDrop show.
  if (node->IsLink()) {
    drop.SetDefaultAction(1);
    return true;
  }
  return node->WouldAcceptDrop(drop);
}

// Root -----------------------------------------------------------------------------------------------

void PlacesRoot::BuildChildren() {
  PlacesModel* model = PlacesModel::Instance();
  const PlaceList shown = model->GetList(PlacesModel::kShown);
  const PlaceList user = model->GetList(PlacesModel::kUser);
  // The standard places come first as section 0 and the user's follow as section 2. DragDrop
  // relies on this order when it subtracts StandardCount to turn a row index into an index within
  // the user's places.
  for (const PlaceEntry& entry : shown)
    AppendChild(new PlacesNode(this, entry, 0), false, false);
  for (const PlaceEntry& entry : user)
    AppendChild(new PlacesNode(this, entry, 2), false, false);
  // Rows of one display name show as much of their paths as tells them
  // apart.
  DisplayNameSet table(16);
  // The table is filled completely before a name is asked of it, because the name of one row
  // depends on the others. Rows without a file system path stay out.
  for (unsigned long i = 0; i < GetChildCount(); ++i)
    if (PlacesNode* row = AsPlacesRow(GetChildByIndex(i)); row && row->Entry().fileSystemPath.NotEmpty())
      table.Add(DisplayNameEntry(row->Entry().displayName, row->Entry().fileSystemPath),
                static_cast<int32_t>(i));
  for (unsigned long i = 0; i < GetChildCount(); ++i)
    if (PlacesNode* row = AsPlacesRow(GetChildByIndex(i)); row && row->Entry().fileSystemPath.NotEmpty()) {
      const Tarvo::CString name =
          table.GetDisplayName(row->Entry().displayName, row->Entry().fileSystemPath);
      // A name is set just when it differs from the plain one, so that GetCaption otherwise goes
      // on to the name of the node.
      if (name != row->Entry().displayName)
        row->SetShownName(name);
    }
  // The counts come from the lists read above, so the two sections can be told apart by index from
  // here on.
  fStandard = static_cast<int32_t>(shown.size());
  fUser = static_cast<int32_t>(user.size());
}

CPointL PlacesRoot::CalculateContentSize() {
  CPointL size = Tarvo::CListSheetRoot::CalculateContentSize();
  auto* list = dynamic_cast<PlacesList*>(GetSheet());
  // The hint takes up one more row below the places, and Adjust counts it as a row in the same
  // way.
  if (list != nullptr && list->IsHintShown()) {
    long width = list->GetRowHeight() + 21;
    if (Tarvo::CSystemPort* port = list->GetPort()) {
      Draw2DContext context(*port);
      width += context.GetStyledTextWidth(
          PlacesText("$$$/Kelvra/Places/DragFavoritesHere=Drag Favorites Here..."),
          GetPanelItemTextStyle(false));
    }
    size.x = std::max<int32_t>(size.x, static_cast<int32_t>(width));
    size.y += static_cast<int32_t>(list->GetRowHeight());
    // The height is kept for PlacesList::Draw, which paints the hint with it.
    list->fHintHeight = list->GetRowHeight();
  }
  return size;
}

// Drag -------------------------------------------------------------------------------------------------

PlacesDrag::PlacesDrag(PlacesList& list)
    : Tarvo::CDrag(&list, Tarvo::CFlags<unsigned long>(13)), fList(&list) {}

void PlacesDrag::SetRow(PlacesNode* row) {
  fRow = row;
  // The data is the pointer itself and not the row, hence &row with the size of a pointer.
  // GetDraggedRow rejects data of another size.
  AddDataItem(1, kPlacesFlavour, &row, sizeof row, plat::flavorSenderOnly);
  AddDataItem(1, kPlacesTrashFlavour, &row, sizeof row, 0);
}

// Nothing is removed here. The request is posted, and the list checks that the row is still among
// its children before it uses it.
void PlacesDrag::DroppedOnTrash() {
  if (fRow != nullptr && PlacesList::IsLive(fList))
    Tarvo::CMessageEvent::Post(PlacesMessage(PlacesDeleteID(), fList, fRow), fList,
                               Tarvo::CMessageEvent::kRouteTarget, 1);
}

// The list -----------------------------------------------------------------------------------------------

PlacesList::PlacesList(Tarvo::CView& parent, Tarvo::CExpressView& view)
    : DocumentTargetList(parent, view), fRevealLink(this) {
  // Without preferences the hint keeps its default state.
  if (PPreferences* prefs = GetPreferences())
    fHintShown = prefs->GetShowFavoritesMessage();
  PPreferences::AddListener(this);
  LivePlacesLists().push_back(this);
}

PlacesList::~PlacesList() {
  // The scroll timer calls back into this object, so it is stopped before anything else is taken
  // apart. The remaining steps undo the registrations made in the constructor, in MakeRoot and by
  // the reveal command.
  StopAutoScroll();
  LivePlacesLists().erase(std::remove(LivePlacesLists().begin(), LivePlacesLists().end(), this),
                          LivePlacesLists().end());
  PlacesModel::Instance()->RemoveListener(this);
  PPreferences::RemoveListener(this);
  if (fRevealNode)
    fRevealNode->RemoveInfosetCallback(fRevealLink.Handle());
}

// Addresses are compared and the pointer is not followed, so the question may be asked about a
// list that has been deleted.
bool PlacesList::IsLive(const PlacesList* list) {
  const auto& lists = LivePlacesLists();
  return std::find(lists.begin(), lists.end(), list) != lists.end();
}

Tarvo::CViewBuilderBase* PlacesList::GetPaneBuilder() {
  static PanelPaneBuilder<PlacesList> builder("PlacesList");
  return &builder;
}

Tarvo::CListSheetRoot* PlacesList::MakeRoot() {
  // Listening to the model starts together with the root, whose rows mirror the model. The
  // destructor ends it.
  PlacesModel::Instance()->AddListener(this);
  return new PlacesRoot(*this);
}

void PlacesList::InitializeView() {
  Tarvo::CListSheet::InitializeView();
  // The window's location was set before the list was made.
  if (BrowserDocument* document = GetDocument())
    SelectTarget(document->GetLeaf());
}

PlacesRoot* PlacesList::GetPlacesRoot() { return dynamic_cast<PlacesRoot*>(GetRoot()); }

unsigned long PlacesList::IndexOfRow(const PlacesNode* row) {
  return GetRoot()->GetIndexOfChild(row);
}

// The result is the smallest rectangle around the rows of the standard section. The loop is
// limited by the child count as well, because HandleOther can take out single rows while
// StandardCount keeps its value.
CRectL PlacesList::GetStandardSectionRect() {
  PlacesRoot* root = GetPlacesRoot();
  CRectL all;
  bool any = false;
  for (long i = 0; root != nullptr && i < root->StandardCount() &&
                   i < static_cast<long>(root->GetChildCount());
       ++i) {
    CRectL rect;
    if (root->GetChildByIndex(i)->GetTotalRect(*this, rect)) {
      // The first rectangle is taken as it is. A union with the empty starting value would stretch
      // the result to the origin.
      all = any ? CRectL(std::min(all.left, rect.left), std::min(all.top, rect.top),
                         std::max(all.right, rect.right), std::max(all.bottom, rect.bottom))
                : rect;
      any = true;
    }
  }
  return any ? all : CRectL();
}

// The divider separates two sections, so it has no rectangle unless both have places. It lies
// inside the bottom of the standard section: with a bottom of 200 and an icon 6 high it runs from
// 194 to 200.
CRectL PlacesList::GetDividerRect() {
  PlacesModel* model = PlacesModel::Instance();
  const CRectL standard = GetStandardSectionRect();
  if (model->GetPlaceCount(false) == 0 || model->GetPlaceCount(true) == 0 || standard.IsEmpty() || fDivider.IsEmpty())
    return CRectL();
  return CRectL(standard.left, static_cast<int32_t>(standard.bottom - fDivider.Height()),
                standard.right + 1, standard.bottom);
}

PlacesNode* PlacesList::GetInsertionMark(bool* atEnd) const {
  if (atEnd != nullptr)
    *atEnd = fMarkEnd;
  return fMark;
}

// The list of addresses names the row pointers this class keeps. A further member of that kind has
// to be added here, or it would dangle once its row is deleted.
void PlacesList::ForgetRow(PlacesNode* row) {
  ForgetSheetRow(*this, row, {&fHover, &fHighlighted, &fMark, &fDragged, &fContextRow});
}

void PlacesList::Adjust() {
  PlacesRoot* root = GetPlacesRoot();
  if (root == nullptr)
    return;
  root->UpdateChildren();
  // The hint counts as a row because it takes the same height as one.
  long rows = static_cast<long>(root->GetChildCount()) + (fHintShown ? 1 : 0);
  long subRows = 0;
  // The search ends at the first open row. This suffices because SelectionChanged closes the other
  // top rows when it opens one.
  for (unsigned long i = 0; i < root->GetChildCount(); ++i)
    if (Tarvo::CListSheetNode* n = root->GetChildByIndex(i)->AsNode(); n && n->IsOpen()) {
      subRows = static_cast<long>(n->GetChildCount());
      break;
    }
  // An empty list without the hint has nothing to divide and takes the full height. For example, a
  // view 300 high with 8 places, the hint and 3 open sub rows gives (300 - 60) / 9 = 26.
  const long h = root->GetChildCount() == 0 && !fHintShown
                     ? 36
                     : PlacesRowHeight(View().Height(), rows, subRows);
  // The sizes are touched just when the height really changes. The rows come first and the sheet
  // after them, since its size is built from theirs.
  if (h != fRowHeight) {
    fRowHeight = h;
    for (unsigned long i = 0; i < root->GetChildCount(); ++i)
      root->GetChildByIndex(i)->InvalidateSlotSize();
    InvalidateSheetSize();
    UpdateSheetSize(false);
  }
}

void PlacesList::AdjustView(const CRectL& delta) {
  Tarvo::CListSheet::AdjustView(delta);
  Adjust();
}

void PlacesList::Rebuild() {
  // These pointers refer to rows that the refresh replaces, so they are cleared before it.
  fDragged = nullptr;
  fContextRow = nullptr;
  GetRoot()->RefreshChildren();
  InvalidateSheetSize();
  UpdateSheet(false);
  Adjust();
  // The old selection went with the old rows. It is found again through the node, which outlives
  // them.
  SelectTarget(fCurrentTarget);
}

void PlacesList::EraseSlot(Tarvo::CListSheetSlot&, const Tarvo::CRegion&, const CRectL& rect, long) {
  if (Tarvo::CSystemPort* port = GetPort(); port != nullptr && !SheetShownPart(*this, rect).IsEmpty()) {
    Draw2DContext context(*port, SheetShownPart(*this, rect));
    context.DrawBox(rect, GetPanelBackgroundFill());
  }
}

void PlacesList::Draw(const Tarvo::CRegion& region) {
  Tarvo::CSystemPort* port = GetPort();
  if (port == nullptr)
    return;
  const CRectL bounds = region.GetBounds();
  {
    // The inner block ends this context before the base class draws to the same port.
    Draw2DContext context(*port, bounds);
    context.DrawBox(bounds, GetPanelBackgroundFill());
  }
  Tarvo::CListSheet::Draw(region);
  PlacesModel* model = PlacesModel::Instance();
  PlacesRoot* root = GetPlacesRoot();
  Draw2DContext context(*port, bounds);
  // This is the number of standard places, or 0 when one section is empty. As i + 1 is never 0, a
  // value of 0 draws no divider.
  const long divider = model->GetPlaceCount(false) == 0 || model->GetPlaceCount(true) == 0 ? 0 : model->GetPlaceCount(false);
  const CRectL standard = GetStandardSectionRect();
  // After the loop this holds the bottom of the last row that has a rectangle, and the hint is
  // drawn below it.
  long bottom = bounds.top;
  if (root != nullptr)
    for (unsigned long i = 0; i < root->GetChildCount(); ++i) {
      CRectL rect;
      if (root->GetChildByIndex(i)->GetTotalRect(*this, rect))
        bottom = rect.bottom;
      if (static_cast<long>(i) + 1 == divider && !standard.IsEmpty()) {
        const CRectL band = GetDividerRect();
        if (!(band & bounds).IsEmpty())
          context.DrawIcon(fDivider, band, 1.0f);
      }
    }
  if (fHintShown) {
    if (!standard.IsEmpty())
      bottom = std::max<long>(bottom, standard.bottom);
    TextStyle style = GetPanelItemTextStyle(false);
    style.vAlign = 1;
    style.truncation = 0;
    style.color = 0xff808080;
    context.DrawStyledText(PlacesText("$$$/Kelvra/Places/DragFavoritesHere=Drag Favorites Here..."),
                           CRectL(10, static_cast<int32_t>(bottom), View().right,
                                  static_cast<int32_t>(bottom + fHintHeight)),
                           style);
  }
  // The insertion mark comes last because it overlaps the rows on either side of it.
  const CRectL mark = GetInsertionMarkRect();
  if (!mark.IsEmpty())
    context.DrawBox(mark, GetHiliteFill());
}

void PlacesList::ClickSheetSlot(Tarvo::CListSheetSlot& slot, const Tarvo::CMouseClick&, long, long) {
  if (AsPlacesRow(&slot) != nullptr)
    SetSelectedSlot(&slot, true);
}

// Selection and the window -----------------------------------------------------------------------

void PlacesList::SelectionChanged(bool) {
  PlacesNode* row = AsPlacesRow(SelectedSlot());
  if (row == nullptr)
    return;
  NodeRef node = row->GetNode(false);
  if (!node)
    return;
  // Selecting a link does not navigate by itself. HandleClickSlot resolves it and selects the row
  // again with fLinkTarget set, and then the target takes the link's place.
  if (node->IsLink()) {
    if (!fLinkTarget)
      return;
    node = fLinkTarget;
  }
  // Collection files are opened by the application from HandleClickSlot, so the window's target
  // stays as it is.
  if (EndsWith(node->GetFilePath(), ".collection"))
    return;
  PlacesRoot* root = GetPlacesRoot();
  // Selecting a top row closes the other open ones, which keeps at most one open for Adjust. A sub
  // row skips this, so its parent stays open.
  if (root != nullptr && row->GetParent() == root) {
    for (unsigned long i = 0; i < root->GetChildCount(); ++i)
      if (Tarvo::CListSheetNode* n = root->GetChildByIndex(i)->AsNode(); n && n != row && n->IsOpen())
        SetNodeOpen(*n, false, false);
    Adjust();
  }
  row->UpdateChildren();
  if (row->HasChildren() && !row->IsOpen()) {
    SetNodeOpen(*row, true, false);
    Adjust();
  }
  // The window goes to the node through its controller. Without a document or a controller the
  // selection changes and nothing else happens.
  BrowserDocument* document = GetDocument();
  if (document != nullptr && document->GetController() != nullptr)
    document->GetController()->Receive(BrowserMessage(this, BrowserIDs::SetTarget(), node));
}

// This is the opposite direction to SelectionChanged: the window's location decides the row. The
// selection is set with false where a click passes true, as the window is already at the target.
void PlacesList::SelectTarget(const NodeRef& target) {
  Listen();
  if (!target) {
    fCurrentTarget.reset();
    Tarvo::CListSheet::SetSelectedSlot(nullptr, false);
    return;
  }
  PlacesRoot* root = GetPlacesRoot();
  root->UpdateChildren();
  KelvraCore::SearchSpecification search;
  CString text;
  const bool searched = target->IsAssortment() && target->GetSearchDetails(search, text);
  // A match is remembered as the current target before the row is selected, so that Rebuild can
  // find it again. The open flag is true for a sub row, whose parent has to be opened to show it.
  auto reveal = [&](Tarvo::CListSheetSlot& slot, bool open) {
    fCurrentTarget = target;
    Tarvo::CListSheet::SetSelectedSlot(&slot, false);
    RevealSlot(slot, true, false, open, false);
  };
  for (unsigned long i = 0; i < root->GetChildCount(); ++i) {
    PlacesNode* row = AsPlacesRow(root->GetChildByIndex(i));
    if (row == nullptr)
      continue;
    if (row->Entry().uri == target->GetURI())
      return reveal(*row, false);
    // A search is matched with the collection file it came from, by path. Its sub rows are not
    // looked at, hence the continue.
    if (searched) {
      NodeRef node = row->GetNode(false);
      if (node && node->IsCollectionFile() && node->GetFilePath() == target->GetFilePath())
        return reveal(*row, false);
      continue;
    }
    // The sub rows have to exist before they can be compared, so each row that does not match
    // itself gets its children here.
    row->UpdateChildren();
    for (unsigned long j = 0; j < row->GetChildCount(); ++j)
      if (PlacesNode* sub = AsPlacesRow(row->GetChildByIndex(j)); sub && sub->GetNode(false) == target)
        return reveal(*sub, true);
  }
  // The reset has to come after the last use of target: Rebuild passes fCurrentTarget itself by
  // reference, so clearing it earlier would clear the target too.
  fCurrentTarget.reset();
  Tarvo::CListSheet::SetSelectedSlot(nullptr, false);
}

bool PlacesList::HandleOther(const Tarvo::CMessage& message) {
  if (const auto* note = dynamic_cast<const PlacesModelNote*>(&message)) {
    const Tarvo::CObjID id = note->ID();
    PlacesRoot* root = GetPlacesRoot();
    if (id == PlacesModelIDs::ItemRemoved() || id == PlacesModelIDs::ItemDisabled()) {
      // The serial number identifies the place even if its name or URI has changed. The loop stops
      // after the removal because the indices behind the row have shifted.
      for (unsigned long i = 0; root != nullptr && i < root->GetChildCount(); ++i)
        if (PlacesNode* row = AsPlacesRow(root->GetChildByIndex(i));
            row && row->Entry().serial == note->Entry().serial) {
          root->RemoveChild(row, true, false);
          break;
        }
      Adjust();
    } else if (id == PlacesModelIDs::Reordered() || id == PlacesModelIDs::ItemAdded() ||
               id == PlacesModelIDs::ItemEnabled() || id == PlacesModelIDs::ChildAdded()) {
      // These changes can affect the order or the sub rows, so the rows are made anew instead of
      // being patched.
      Rebuild();
    } else if (id == PlacesModelIDs::ItemChanged()) {
      for (unsigned long i = 0; root != nullptr && i < root->GetChildCount(); ++i) {
        PlacesNode* row = AsPlacesRow(root->GetChildByIndex(i));
        if (row == nullptr)
          continue;
        // Rows set this flag when a click finds nothing behind them. The user is told, and the
        // place leaves the model and not merely the view.
        if (row->IsMissing()) {
          ShowAlert(GetWindow(),
                    PlacesText("$$$/Kelvra/AlertText/FavoritesErrorFileNotAvailabler=The item could "
                               "not be found. It may have been moved or renamed."),
                    CString());
          PlacesModel::Instance()->RemovePlace(row->Entry().uri);
          UpdateSheetSize(false);
          continue;
        }
        // The note carries the current entry, and the row takes it over before it is redrawn.
        if (row->Entry().serial == note->Entry().serial) {
          row->SetEntry(note->Entry());
          row->Redraw(false);
          break;
        }
      }
    }
    return true;
  }
  if (const auto* places = dynamic_cast<const PlacesMessage*>(&message)) {
    PlacesRoot* root = GetPlacesRoot();
    PlacesNode* row = places->Row();
    bool ours = false;
    // The message was posted and the row may have been deleted since. Its pointer is compared with
    // the children, and it is followed below just when one of them matches.
    for (unsigned long i = 0; root != nullptr && i < root->GetChildCount(); ++i)
      ours = ours || root->GetChildByIndex(i) == row;
    if (ours && places->ID() == PlacesDeleteID()) {
      // The URI is copied because a change to the model can take away the row and the entry it
      // belongs to.
      const CString uri = row->Entry().uri;
      PlacesModel* model = PlacesModel::Instance();
      // A place that is not among the standard ones was added by the user and is removed for good.
      // A standard place is disabled instead.
      if (model->IndexOfPlace(PlacesModel::kShown, uri) < 0)
        model->RemovePlace(uri);
      else
        model->DisablePlace(uri);
    }
    return true;
  }
  if (dynamic_cast<const PrefMessage*>(&message) != nullptr) {
    if (message.ID() == PrefIDs::BackColorChanged())
      RedrawAll(false);
    return true;
  }
  if (const auto* node = dynamic_cast<const KelvraNodeMessage*>(&message)) {
    const auto* data = dynamic_cast<const KelvraCore::CacheMessageData*>(node->Notice().get());
    // Just the link target of the node waiting to be revealed matters here; other notices are
    // declined.
    if (data == nullptr || !fRevealNode || data->GetSourceNode() != fRevealNode ||
        data->GetInfosetKind() != KelvraCore::kLinkTargetInfoset)
      return false;
    NodeRef target;
    // As long as the target is not known, the callback and fRevealNode stay and a later notice is
    // awaited.
    if (fRevealNode->GetLinkTarget(&target, KelvraCore::CallbackRef(), 0) && target) {
      fRevealNode->RemoveInfosetCallback(fRevealLink.Handle());
      fRevealNode.reset();
      PostRevealLocation(target);
    }
    return true;
  }
  return Tarvo::CListSheet::HandleOther(message);
}

// Dragging a row ---------------------------------------------------------------------------------------

bool PlacesList::DragRow(const Tarvo::CMouseClick& click) {
  PlacesDrag drag(*this);
  // The pointer has to move by about 4 pixels before this counts as a drag. Below that, false
  // tells ClickSlot to treat it as a click.
  if (!WaitMinDrag(click, CPointL(4, 4)))
    return false;
  PlacesNode* row = AsPlacesRow(Tarvo::CListSheet::GetSlotByLocation(click.Where(), nullptr));
  if (row == nullptr || !row->IsDraggable())
    return false;
  fDragged = row;
  // The starting index is kept because UpdateDropFeedback moves the row while the drag goes on.
  // DragDrop compares the two positions at the end.
  fDraggedIndex = static_cast<int32_t>(IndexOfRow(row));
  row->SetShown(false);
  drag.SetRow(row);
  CRectL rect;
  row->GetSlotRect(*this, rect);
  const bool result = DragWithOutline(*this, drag, rect, click);
  // The list may be gone after the drag, and so may the row, in which case fDragged has been
  // cleared. The member is therefore tested here in place of the local pointer.
  if (IsLive(this) && fDragged != nullptr) {
    fDragged->SetShown(true);
    fDragged = nullptr;
  }
  return result;
}

PlacesNode* PlacesList::GetDraggedRow(const Tarvo::CDrop& drop) {
  plat::DragRef ref = drop.DragReference();
  if (ref == nullptr)
    return nullptr;
  PlacesRoot* root = GetPlacesRoot();
  for (uint32_t item : DragItems(drop)) {
    std::vector<uint8_t> data;
    if (plat::GetFlavorData(ref, item, kPlacesFlavour, &data) != 0 || data.size() != sizeof(void*))
      continue;
    PlacesNode* row = nullptr;
    std::memcpy(&row, data.data(), sizeof row);
    // A row of another list in this program comes with the same flavour. It is not among the
    // children here, so it is not taken for a reorder within this list.
    for (unsigned long i = 0; root != nullptr && i < root->GetChildCount(); ++i)
      if (root->GetChildByIndex(i) == row)
        return row;
  }
  return nullptr;
}

PlacesNode* PlacesList::FindReorderTarget(const CPointL& point) {
  PlacesRoot* root = GetPlacesRoot();
  bool passed = false;
  for (unsigned long i = 0; root != nullptr && i < root->GetChildCount(); ++i) {
    PlacesNode* row = AsPlacesRow(root->GetChildByIndex(i));
    CRectL rect;
    if (row == nullptr || !row->GetTotalRect(*this, rect))
      continue;
    if (rect.Contains(point)) {
      // Over its own gap the dragged row is returned, which UpdateDropFeedback takes as no move.
      if (row == fDragged)
        return row;
      const long mid = rect.top + (rect.bottom - rect.top) / 2;
      // The dragged row lies above the pointer, so it moves down once the middle is crossed. With
      // rows of 30 and the first one dragged over the second (30 to 60), y = 40 yields the row
      // above, the dragged one itself, and y = 50 yields the second row. Upwards the test is
      // mirrored, so a row does not jump back and forth.
      if (passed) {
        if (point.y < mid)
          return AsPlacesRow(row->GetNeighborAbove(false, false));
        return row;
      }
      if (point.y > mid)
        return AsPlacesRow(row->GetNeighborBelow(false, false));
      return row;
    }
    if (row == fDragged)
      passed = true;
  }
  return nullptr;
}

// Drops ----------------------------------------------------------------------------------------------

bool PlacesList::DropHasUsableItems(const Tarvo::CDrop& drop) {
  const std::vector<uint32_t> items = DragItems(drop);
  for (size_t i = 0; i < items.size(); ++i) {
    bool file = false;
    const NodeRef node = DroppedNode(drop, i, items[i], &file);
    // A file path is enough by itself, even without a node. A node that is no file has to be a
    // container.
    if (file || (node && node->IsContainer()))
      return true;
  }
  return false;
}

bool PlacesList::DropHasPhysicalItems(const Tarvo::CDrop& drop) {
  const std::vector<uint32_t> items = DragItems(drop);
  for (size_t i = 0; i < items.size(); ++i)
    if (IsPhysical(DroppedNode(drop, i, items[i], nullptr)))
      return true;
  return false;
}

// An item that is usable and one that is physical are both required, but they need not be the same
// item.
bool PlacesList::CanAddDroppedItems(Tarvo::CDrop& drop) {
  drop.SetDropAction(0);
  return DropHasUsableItems(drop) && DropHasPhysicalItems(drop);
}

bool PlacesList::AddDroppedItems(Tarvo::CDrop& drop) {
  bool accepted = false;
  const std::vector<uint32_t> items = DragItems(drop);
  for (size_t i = 0; i < items.size(); ++i) {
    bool file = false;
    const NodeRef node = DroppedNode(drop, i, items[i], &file);
    KelvraCore::NodeList nodes;
    const bool physical = IsPhysical(node);
    if (physical)
      nodes.push_back(node);
    // Accepted means that the item was recognised. AddFavorite may still leave it out because the
    // list has it already.
    accepted = accepted || file || physical;
    AddFavorites(nodes);
  }
  if (accepted)
    drop.SetDropAction(2);
  return accepted;
}

void PlacesList::AddFavorites(const KelvraCore::NodeList& nodes) {
  for (const NodeRef& node : nodes)
    AddFavorite(node);
}

void PlacesList::AddFavorite(const NodeRef& node) {
  if (!node)
    return;
  PlacesRoot* root = GetPlacesRoot();
  // An item already in the list, in either section, is not added again. The URI is compared as
  // well, because a row may not have a node.
  for (unsigned long i = 0; root != nullptr && i < root->GetChildCount(); ++i)
    if (PlacesNode* row = AsPlacesRow(root->GetChildByIndex(i));
        row && (row->GetNode(false) == node || row->Entry().uri == node->GetURI()))
      return;
  PlacesModel* model = PlacesModel::Instance();
  // The position comes from the insertion mark that UpdateDropFeedback left. Without a mark
  // nothing is added.
  if (fMarkEnd) {
    model->AddPlace(PlacesModel::kUser, node);
  } else if (fMark != nullptr) {
    CString neighbour = fMark->Entry().uri;
    // The neighbour is named by its URI, and a row whose entry has none falls back on that of its
    // node.
    if (neighbour.IsEmpty() && fMark->Entry().node)
      neighbour = fMark->Entry().node->GetURI();
    model->AddPlaceBefore(PlacesModel::kUser, node, neighbour);
  }
}

// The mark is a strip 6 pixels high, centred on the edge where the item would go: above a row
// whose top is 60 it runs from 57 to 63. At the end it sits on the bottom of the last row, and in
// an empty list at the top of the view.
CRectL PlacesList::GetInsertionMarkRect() {
  const CRectL view = View();
  if (fMark != nullptr) {
    CRectL rect;
    if (fMark->GetSlotRect(*this, rect))
      return CRectL(view.left, rect.top - 3, view.right, rect.top + 3);
    return CRectL();
  }
  if (!fMarkEnd)
    return CRectL();
  PlacesRoot* root = GetPlacesRoot();
  if (root != nullptr && root->GetChildCount() > 0) {
    CRectL rect;
    if (root->GetChildByIndex(root->GetChildCount() - 1)->GetTotalRect(*this, rect))
      return CRectL(view.left, rect.bottom - 3, view.right, rect.bottom + 3);
  }
  return CRectL(view.left, Bounds().top, view.right, Bounds().top + 6);
}

void PlacesList::RedrawInsertionMark() {
  const CRectL rect = GetInsertionMarkRect();
  if (!rect.IsEmpty() && IsVisible())
    RedrawView(Tarvo::CRegion(rect), false);
}

void PlacesList::UpdateDropFeedback(Tarvo::CDrop& drop) {
  PlacesNode* dragged = GetDraggedRow(drop);
  CPointL where = drop.MouseState().Where();
  GlobalToLocal(where);
  drop.SetDropAction(0);
  PlacesNode* hover = AsPlacesRow(Tarvo::CListSheet::GetSlotByLocation(where, nullptr));
  if (dragged != nullptr) {
    const CRectL standard = GetStandardSectionRect();
    const bool inStandard = !standard.IsEmpty() && standard.Contains(where);
    // A row stays within its own section. Outside it the action remains 0 and the rows keep their
    // places.
    if ((dragged->Section() == 0) != inStandard)
      return;
    drop.SetDropAction(1);
    PlacesNode* target = FindReorderTarget(where);
    // The row moves in the view alone while the drag lasts. The model is not changed until
    // DragDrop.
    if (target != nullptr && target != dragged)
      GetRoot()->MoveChild(dragged, IndexOfRow(target), true, false);
    return;
  }
  const bool acceptable = CanAddDroppedItems(drop);
  PlacesNode* mark = nullptr;
  bool markEnd = false;
  PlacesNode* candidate = nullptr;
  // New places go among the user's top rows, so the edges of other rows give no mark and such a
  // row can merely be dropped into.
  if (hover != nullptr && hover->Section() == 2 && acceptable &&
      dynamic_cast<PlacesSubNode*>(hover) == nullptr) {
    CRectL rect;
    hover->GetSlotRect(*this, rect);
    // The outer 5 pixels of a row mean between rows, and the middle means into it. For a row from
    // 100 to 136, y below 105 marks the place above, y from 131 on marks the place below, and the
    // rest makes the row a candidate.
    if (where.y < rect.top + 5) {
      mark = hover;
    } else if (where.y >= rect.bottom - 5) {
      mark = AsPlacesRow(hover->GetNeighborBelow(false, false));
      // No row follows the last one, so the mark goes to the end of the list.
      markEnd = mark == nullptr;
    } else {
      candidate = hover;
    }
  } else if (hover != nullptr) {
    candidate = hover;
  } else {
    markEnd = acceptable;
  }
  // The rectangle is worked out from fMark and fMarkEnd, so the old area has to be redrawn before
  // they change and the new one after.
  if (mark != fMark || markEnd != fMarkEnd) {
    RedrawInsertionMark();
    fMark = mark;
    fMarkEnd = markEnd;
    RedrawInsertionMark();
  }
  // For the same row just an existing highlight is checked again. A row that refused is remembered
  // in fHover and is not asked again until the pointer has been elsewhere.
  if (candidate == fHover) {
    if (fHighlighted != nullptr && !fHighlighted->AcceptsDrop(drop)) {
      fHighlighted->SetDropHighlight(false);
      fHighlighted = nullptr;
    }
  } else {
    if (fHighlighted != nullptr) {
      fHighlighted->SetDropHighlight(false);
      fHighlighted = nullptr;
    }
    if (candidate != nullptr && candidate->AcceptsDrop(drop)) {
      candidate->SetDropHighlight(true);
      fHighlighted = candidate;
    }
  }
  fHover = candidate;
  // A mark means that a favourite is added and the item itself stays where it is, so the pointer
  // shows a copy.
  if ((fMark != nullptr || fMarkEnd) && acceptable)
    drop.SetDropAction(2);
}

long PlacesList::GetAutoScrollEdges(const CPointL& p) { return DragAutoScrollEdges(View(), p); }

void PlacesList::StartAutoScroll() {
  // The callback captures this object, which is why the destructor stops the timer.
  fAutoScroll.Start(GetWindow(), [this] { AutoScrollTick(); });
}

void PlacesList::StopAutoScroll() { fAutoScroll.Stop(); }

void PlacesList::AutoScrollTick() {
  // Scrolling moves the rows under a pointer that stands still, so the feedback is worked out
  // again from the saved drop.
  fAutoScroll.Step(*this, [this] {
    if (fSavedDrop)
      UpdateDropFeedback(*fSavedDrop);
  });
}

// Tabs being docked are left to the pane; other drags are taken by the list.
Tarvo::CView* PlacesList::DragTarget(const Tarvo::CDrop* drop) {
  if (drop != nullptr &&
      dynamic_cast<const Tarvo::CTabDrag*>(drop->GetDrag()) != nullptr)
    return Tarvo::CPane::DragTarget(drop);
  return this;
}

void PlacesList::DragEnter(const Tarvo::CDrop*) { fEdges = 0; }

void PlacesList::DragMove(const Tarvo::CDrop* d) {
  auto& drop = const_cast<Tarvo::CDrop&>(*d);
  UpdateDropFeedback(drop);
  CPointL where = drop.MouseState().Where();
  GlobalToLocal(where);
  const long edges = GetAutoScrollEdges(where);
  // The timer is touched just when the pointer enters or leaves the edge zones. Going from one
  // edge to another merely stores the new value.
  if (edges == fEdges)
    return;
  if (edges == 0) {
    fSavedDrop.reset();
    StopAutoScroll();
  } else if (fEdges == 0) {
    StartAutoScroll();
    // A copy is kept because the timer ticks come between the calls that pass a drop.
    fSavedDrop = std::make_unique<Tarvo::CDrop>(drop);
  }
  fEdges = edges;
}

void PlacesList::DragLeave(const Tarvo::CDrop*) {
  // The mark's area has to be redrawn while fMark still tells where it is.
  RedrawInsertionMark();
  fMark = nullptr;
  fMarkEnd = false;
  if (fHighlighted != nullptr) {
    fHighlighted->SetDropHighlight(false);
    fHighlighted = nullptr;
  }
  fHover = nullptr;
  fSavedDrop.reset();
  StopAutoScroll();
}

void PlacesList::DragDrop(const Tarvo::CDrop* d) {
  auto& drop = const_cast<Tarvo::CDrop&>(*d);
  NodeRef target = fHighlighted != nullptr ? fHighlighted->GetNode(false) : NodeRef();
  PlacesNode* dragged = GetDraggedRow(drop);
  bool done = false;
  if (dragged != nullptr) {
    // The rows were already moved during the drag, so the present index is the new position and
    // fDraggedIndex the old one.
    int32_t now = static_cast<int32_t>(IndexOfRow(dragged)), was = fDraggedIndex;
    if (now != was) {
      if (dragged->Section() == 2) {
        const int32_t standard = GetPlacesRoot()->StandardCount();
        // The model counts within a section. With 3 standard rows, a move from row 5 to row 4
        // becomes one from 2 to 1.
        now -= standard;
        was -= standard;
      }
      PlacesModel::Instance()->MovePlace(dragged->Section(), was, now);
      LogUsageEvent("PlacesListMove", "PlacesList::DragDrop");
    }
    drop.SetDropAction(1);
    done = true;
  } else if (fHighlighted != nullptr && target) {
    if (target->IsLink()) {
      target->ReloadInfoset(KelvraCore::kLinkTargetInfoset);
      target->RequestInfoset(KelvraCore::kLinkTargetInfoset, KelvraCore::kPriorityNormal, KelvraCore::kLevelUnlimited, 0, 0, 0);
      NodeRef resolved;
      // The target is asked for before each wait, and there are at most two waits. If it is still
      // unknown, resolved is empty and the drop goes on to the check for an insertion mark.
      for (int tries = 0; tries < 2 && !target->GetLinkTarget(&resolved, KelvraCore::CallbackRef(), 0);
           ++tries)
        target->WaitForInfoset(KelvraCore::kLinkTargetInfoset);
      target = resolved;
    }
    if (target && target->WouldAcceptDrop(drop)) {
      const long action = drop.GetDropAction();
      // A drop with an action other than move or copy is refused, but it still counts as done, so
      // it is not added as a favourite.
      if (action == 1 || action == 2) {
        BrowserWindow* window = GetBrowserWindow();
        const KelvraCore::OperatorRef op =
            target->Drop(drop, KelvraCore::CallbackRef(), 0, false, CString());
        if (op) {
          // The stack performs the task and keeps it for undo.
          if (action == 2)
            GetUndoStack().Do(new CopyTask(ServicesOfOwner(window), window, op, false));
          else
            GetUndoStack().Do(new MoveTask(ServicesOfOwner(window), window, op, true));
        }
        LogUsageEvent("PlacesListCopyOrMove", "PlacesList::DragDrop");
      } else {
        drop.SetDropAction(0);
      }
      done = true;
    }
  }
  // A highlighted target that refused the drop ends up here too, not just a drop between rows.
  if (!done) {
    if (fMark != nullptr || fMarkEnd) {
      const bool accepted = AddDroppedItems(drop);
      // The hint has served its purpose once something was dropped. The preference is stored so
      // that lists made later start without it.
      if (accepted && fHintShown) {
        if (PPreferences* prefs = GetPreferences())
          prefs->SetShowFavoritesMessage(false, true);
        fHintShown = false;
        // The size of the root included the row of the hint, so it is invalidated before the sheet
        // is updated.
        GetRoot()->InvalidateContentSize();
        InvalidateSheetSize();
        UpdateSheet(false);
      }
      LogUsageEvent("PlacesListAdd", "PlacesList::DragDrop");
      if (accepted)
        drop.SetDropAction(2);
      else
        drop.SetDropAction(0);
    } else {
      drop.SetDropAction(0);
    }
  }
  // The mark and the highlight are cleared last, because AddDroppedItems reads the mark to find
  // the position.
  DragLeave(d);
  PaneDragDrop::ClearDragOutPendingInAllPanes();
}

// Menu and commands ------------------------------------------------------------------------------------

Tarvo::CMenu* PlacesList::GetSheetSlotContextMenu(Tarvo::CListSheetSlot& slot, bool* selectFirst) {
  // The row is not to be selected by opening its menu. fContextRow remembers it instead, and
  // HandleCommand and DrawState use that.
  if (selectFirst != nullptr)
    *selectFirst = false;
  PlacesNode* row = AsPlacesRow(&slot);
  if (row == nullptr || dynamic_cast<PlacesSubNode*>(row) != nullptr)
    return nullptr;
  fContextRow = row;
  if (!fContextMenu)
    fContextMenu = std::make_unique<Tarvo::CMenu>(Tarvo::CMenuID("Kelvra/ContextMenu/Favorites"),
                                                  Tarvo::CItemFlags(16));
  // The menu object is kept from one call to the next and its items are made anew, since they
  // depend on the row.
  fContextMenu->DetachAndDisposeAll();
  StContextualMenuFactory factory(fContextMenu.get());
  factory.AddCommand(PlacesText("$$$/Kelvra/PlacesContextMenu/RemoveFromList=Remove from Favorites"),
                     Tarvo::CItemID(kPlacesDeleteItem), false, true, Tarvo::CItemFlags(16));
  NodeRef node = row->GetNode(false);
  if (node) {
    // The entry belongs to the caller, hence the unique_ptr. A node without one has nothing the
    // file manager could show, so the reveal item is left out.
    std::unique_ptr<Tarvo::CVolEntry> entry(node->GetVolEntry());
    if (entry)
      factory.AddCommand(
          PlacesText("$$$/Kelvra/PlacesContextMenu/RevealInFinder=Reveal in File Manager"),
          Tarvo::CItemID(kPlacesRevealItem), false, true, Tarvo::CItemFlags(16));
  }
  return fContextMenu.get();
}

bool PlacesList::HandleMenu(const Tarvo::CMenuMessage& message) {
  // The general trash command is given another text while this list handles it, because here it
  // removes the favourite and not the file. Sub rows cannot be removed by themselves, so it is
  // disabled for them.
  if (message.ID() == Tarvo::CObjID("MoveToTrash")) {
    message.SetText(PlacesText("$$$/Kelvra/PlacesList/RemoveFromFavorites=Remove From Favorites"));
    PlacesNode* row = AsPlacesRow(SelectedSlot());
    message.SetEnabled(row != nullptr && dynamic_cast<PlacesSubNode*>(row) == nullptr);
    return true;
  }
  return Tarvo::CListSheet::HandleMenu(message);
}

bool PlacesList::HandleCommand(const Tarvo::CCommandMessage& message) {
  const Tarvo::CObjID id = message.ID();
  if (id == Tarvo::CObjID(kPlacesDeleteItem)) {
    LogCommandEvent(message, "PlacesList::HandleCommand");
    // The row of the context menu goes first, since it need not be the selected one.
    PlacesNode* row = fContextRow != nullptr ? fContextRow : AsPlacesRow(SelectedSlot());
    if (row != nullptr)
      Tarvo::CMessageEvent::Post(PlacesMessage(PlacesDeleteID(), this, row), this,
                                 Tarvo::CMessageEvent::kRouteTarget, 1);
    return true;
  }
  if (id == Tarvo::CObjID(kPlacesRevealItem)) {
    LogCommandEvent(message, "PlacesList::HandleCommand");
    PlacesNode* row = fContextRow;
    NodeRef node = row != nullptr ? row->GetNode(false) : NodeRef();
    if (node && node->IsLink()) {
      // A click on the same link may already be waiting for its target, and then the reveal
      // request is dropped.
      if (!row->IsClickPending()) {
        node->ReloadInfoset(KelvraCore::kLinkTargetInfoset);
        // One reveal is pending at a time. The callback has to leave the earlier node before
        // fRevealNode is replaced, as that is the last reference to it here.
        if (fRevealNode)
          fRevealNode->RemoveInfosetCallback(fRevealLink.Handle());
        fRevealNode = node;
        // Registering comes before the request, so the notice cannot be missed. HandleOther then
        // finishes the reveal with the resolved target.
        node->AddInfosetCallback(fRevealLink.Handle());
        node->RequestInfoset(KelvraCore::kLinkTargetInfoset, KelvraCore::kPriorityNormal, KelvraCore::kLevelUnlimited, 0, 0, 0);
      }
    } else if (node) {
      PostRevealLocation(node);
    }
    return true;
  }
  if (id == Tarvo::CObjID("MoveToTrash")) {
    LogCommandEvent(message, "PlacesList::HandleCommand");
    PlacesNode* row = AsPlacesRow(SelectedSlot());
    if (row != nullptr && dynamic_cast<PlacesSubNode*>(row) == nullptr)
      PlacesModel::Instance()->RemovePlace(row->Entry().uri);
    return true;
  }
  return Tarvo::CListSheet::HandleCommand(message);
}

void PlacesList::PostRevealLocation(const NodeRef& node) {
  // The window shows the item in the desktop's file manager.
  BrowserWindow* window = GetBrowserWindow();
  if (node && window != nullptr)
    Tarvo::CMessageEvent::Post(HandleCommandMessage(HandleCommandMessage::RevealLocationID(), node),
                               window, Tarvo::CMessageEvent::kRouteTarget, 1);
}

// Pane -------------------------------------------------------------------------------------------

bool PlacesPane::HandleCommand(const Tarvo::CCommandMessage& message) {
  // These commands belong to a row and are carried out by the list. One that gets as far as the
  // pane ends here without effect and is not passed to the base class.
  if (message.ID() == Tarvo::CObjID(kPlacesDeleteItem) ||
      message.ID() == Tarvo::CObjID(kPlacesRevealItem))
    return true;
  return PBrowserTabPane::HandleCommand(message);
}

// The list is looked up by its identifier on each call and not stored, so the result is null when
// the pane has no such child.
PlacesList* PlacesPane::GetPlacesList() const {
  return dynamic_cast<PlacesList*>(FindChildPane(Tarvo::CObjID(kPlacesListID), true));
}

PlacesList* FindPlacesList(const BrowserWindow& window) {
  return dynamic_cast<PlacesList*>(window.FindChildPane(Tarvo::CObjID(kPlacesListID), true));
}

} // namespace KelvraUI
