//===- application/panels/FoldersList.cpp ---------------------------------===//
#include "application/panels/FoldersList.h"

#include <algorithm>
#include <cmath>
#include <deque>

#include "application/browser/BrowserController.h"
#include "application/browser/BrowserDocument.h"
#include "application/browser/BrowserMessage.h"
#include "application/browser/BrowserWindow.h"
#include "application/content/BrowserNodeAdapter.h"
#include "application/content/BrowserPane.h"
#include "application/content/Draw2DContext.h"
#include "application/content/FileTasks.h"
#include "application/content/KelvraTaskStack.h"
#include "application/content/PaneDragDrop.h"
#include "application/panels/FolderContextMenu.h"
#include "application/panels/NodeTests.h"
#include "application/panels/PanelViews.h"
#include "application/panels/PlacesList.h"
#include "application/shell/ApplicationServices.h"
#include "application/shell/InterfaceTheme.h"
#include "application/shell/KelvraNodeMessage.h"
#include "application/shell/PApplication.h"
#include "application/shell/PPreferences.h"
#include "application/shell/ShellAlerts.h"
#include "application/shell/UILanguage.h"
#include "application/shell/UsageLogging.h"
#include "common/ZFileSpec.h"
#include "core/nodes/Infoset.h"
#include "core/nodes/MessageData.h"
#include "core/cache/InfosetKinds.h"
#include "core/cache/KelvraNode.h"
#include "core/operators/NodeDrag.h"
#include "core/query/SearchSpecification.h"
#include "core/services/Operator.h"
#include "framework/controls/CEditString.h"
#include "framework/docking/CDrag.h"
#include "framework/docking/CDrop.h"
#include "framework/docking/CTabDrag.h"
#include "framework/drawing/CIcon.h"
#include "framework/menus/CMenuItem.h"
#include "framework/support/CException.h"
#include "framework/runtime/CKeyboard.h"
#include "framework/runtime/CProcessEvent.h"
#include "framework/runtime/CTimer.h"
#include "framework/runtime/CValueMessage.h"
#include "framework/views/CBuilders.h"
#include "platform/theme/PlatIcons.h"
#include "platform/win/PlatWin.h"

namespace KelvraUI {

using KelvraCore::KelvraNode;
using Tarvo::CPointL;
using Tarvo::CRectL;
using Tarvo::CString;
using NodeRef = KelvraCore::KelvraNodeRef;

namespace {

// Shows the folder hierarchy as a tree of rows and keeps it in step with the node cache and the
// browser window. Rows answer cache notices by adding, removing or refiling child rows. A
// selection travels outward through ResolveTarget, ContinueResolve and CommitTarget to the
// window's controller; a path change in the document travels inward through SyncToPath, RevealPath
// and RevealNextLevel to FinishReveal. The flags fResolving and fRevealing keep the two directions
// from triggering each other. Rows can be deleted while a notice is handled, so ForgetRow clears
// the list's pointers to them.
constexpr long kFolderIndent = 16;
constexpr int32_t kFolderDuplicateName = -48;
constexpr unsigned long kFolderKeyBackspace = 2, kFolderKeyLeft = 140, kFolderKeyRight = 141,
                        kFolderKeyUp = 142, kFolderKeyDown = 143;

// URIs of the extra top rows, in the order they were added and shared by all lists. FoldersRoot
// reads them when it builds its children.
std::vector<CString>& FolderCustomRoots() {
  static std::vector<CString> roots;
  return roots;
}

// The live lists: the constructor adds each one and the destructor takes it out, so
// AddFoldersCustomRoot can reach trees that are already built.
std::vector<FoldersList*>& FoldersLists() {
  static std::vector<FoldersList*> lists;
  return lists;
}

// The Computer row built last, in whichever list that was; the row's destructor resets it to null.
FoldersNode* gComputerRow = nullptr;


/// Hands an operator's task to the application's task stack, which
/// performs it and keeps it for undo; without an operator there is nothing
/// to run and the stack keeps what it holds.
void DoFileTask(const KelvraCore::OperatorRef& op, Tarvo::CTask* task) {
  // Owns the task from the start, so a call without an operator deletes it; otherwise release
  // hands it to the stack.
  std::unique_ptr<Tarvo::CTask> owned(task);
  if (op)
    GetUndoStack().Do(owned.release());
}

FoldersNode* AsFolderRow(Tarvo::CListSheetSlot* slot) { return dynamic_cast<FoldersNode*>(slot); }

/// Sort order of rows: collated sort names, then URIs byte by byte.
int CompareFolderNodes(const NodeRef& a, const NodeRef& b) {
  // Equal names are ordered by URI, so 0 means that both name and URI agree. InsertChildSlot
  // relies on this to treat 0 as the same folder filed twice.
  const int names = CollateCompareUTF16(a->GetSortName(), b->GetSortName(), true);
  if (names != 0)
    return names;
  const std::string ua = a->GetURI().UTF8String(), ub = b->GetURI().UTF8String();
  return ua < ub ? -1 : ua > ub ? 1 : 0;
}

const KelvraCore::CacheMessageData* FolderCacheData(const KelvraNodeMessage& message) {
  return dynamic_cast<const KelvraCore::CacheMessageData*>(message.Notice().get());
}

CString FolderText(const char* key) {
  CString text(key);
  text.ConvertZString();
  return text;
}


} // namespace

// Rows --------------------------------------------------------------------------------------------

FoldersNode::FoldersNode(Tarvo::CListSheetNode* parent, const NodeRef& node)
    : Tarvo::CListSheetNode(parent), fLink(this), fNode(node) {
  // Any answer but 0 counts as having subfolders, so an undecided one shows the triangle until a
  // kItemContentInfoset notice brings a new answer.
  if (fNode) {
    fNode->AddInfosetCallback(fLink.Handle());
    fHasSubfolders = NodeHasSubContainers(fNode, fLink.Handle()) != 0;
  }
}

// The list drops its pointers to the row first. Rows in fHidden are not among the sheet's
// children, so they are deleted by hand, and the callbacks are taken off the node so that it does
// not notify a row that is gone.
FoldersNode::~FoldersNode() {
  if (FoldersList* list = GetFoldersList())
    list->ForgetRow(this);
  for (FoldersNode* row : fHidden)
    delete row;
  fHidden.clear();
  if (gComputerRow == this)
    gComputerRow = nullptr;
  if (fNode) {
    fNode->RemoveInfosetCallback(fLink.Handle());
    fNode->RemoveChildrenCallback(fLink.Handle());
  }
}

FoldersList* FoldersNode::GetFoldersList() const {
  return dynamic_cast<FoldersList*>(GetSheet());
}

// Returns true only when the value changed, which lets callers redraw just then.
bool FoldersNode::SetHasSubfolders(bool on) {
  if (fHasSubfolders == on)
    return false;
  fHasSubfolders = on;
  return true;
}

void FoldersNode::SetDropTarget(bool on) {
  if (fDropTarget == on)
    return;
  fDropTarget = on;
  Redraw(false);
}

// Without a list or a browser window, hidden folders count as not shown.
bool FoldersNode::ShowsHidden() const {
  FoldersList* list = GetFoldersList();
  BrowserWindow* window = list != nullptr ? list->GetBrowserWindow() : nullptr;
  return window != nullptr && window->GetShowHiddenFiles();
}

// Searches the shown children only; a row kept in fHidden has to be looked for separately.
FoldersNode* FoldersNode::FindChild(const NodeRef& node) const {
  for (unsigned long i = 0; i < GetChildCount(); ++i)
    if (FoldersNode* row = AsFolderRow(GetChildByIndex(i)); row != nullptr && row->fNode == node)
      return row;
  return nullptr;
}

// Files a row in sort order into the given hidden array, or among the shown children when hidden
// is null. It takes ownership: if an equal row is already there, the new one is deleted and false
// is returned, so the caller must not use row afterwards.
bool FoldersNode::InsertChildSlot(std::vector<FoldersNode*>* hidden, FoldersNode* row) {
  auto compare = [&](FoldersNode* other) { return CompareFolderNodes(row->fNode, other->fNode); };
  if (hidden != nullptr) {
    // compare(a) > 0 means that the new row sorts after a, so this finds the first hidden row that
    // does not sort before it. With A, C, D and a new B that is C, and B goes in front of it.
    auto at = std::lower_bound(hidden->begin(), hidden->end(), row,
                               [&](FoldersNode* a, FoldersNode*) { return compare(a) > 0; });
    if (at != hidden->end() && compare(*at) == 0) {
      delete row;
      return false;
    }
    hidden->insert(at, row);
    return true;
  }
  const unsigned long count = GetChildCount();
  unsigned long at = count;
  // The last child is tested first, so folders that arrive in sorted order are appended after one
  // comparison each.
  FoldersNode* last = count > 0 ? AsFolderRow(GetChildByIndex(count - 1)) : nullptr;
  if (last == nullptr || compare(last) > 0) {
    at = count;
  } else {
    // Binary search for the first child that does not sort before the new row. With A, C, E and a
    // new D, mid 1 is C and low becomes 2; then mid 2 is E, high becomes 2, and D is inserted at
    // index 2.
    unsigned long low = 0, high = count;
    while (low < high) {
      const unsigned long mid = (low + high) / 2;
      FoldersNode* other = AsFolderRow(GetChildByIndex(mid));
      if (other != nullptr && compare(other) > 0)
        low = mid + 1;
      else
        high = mid;
    }
    at = low;
    // The search stops at the first child that is equal or greater, so an equal row can only be at
    // this index.
    if (at < count)
      if (FoldersNode* same = AsFolderRow(GetChildByIndex(at)); same != nullptr && compare(same) == 0) {
        delete row;
        return false;
      }
  }
  InsertChild(row, at, false, false);
  return true;
}

// InsertChildSlot takes over each row and may delete it as a duplicate, so the vector is cleared
// and its pointers are not used again.
void FoldersNode::MergeChildSlots(std::vector<FoldersNode*>& rows,
                                  std::vector<FoldersNode*>* hidden) {
  for (FoldersNode* row : rows)
    InsertChildSlot(hidden, row);
  rows.clear();
}

// Looks in both places where a node's row can be. The row is deleted, so code running in that row
// must not touch its members after this call.
void FoldersNode::RemoveChildNode(const NodeRef& node) {
  if (FoldersNode* row = FindChild(node))
    RemoveChild(row, false, false);
  auto it = std::find_if(fHidden.begin(), fHidden.end(),
                         [&](FoldersNode* r) { return r->fNode == node; });
  if (it != fHidden.end()) {
    FoldersNode* row = *it;
    fHidden.erase(it);
    delete row;
  }
}

// Gives a container node its row, among the shown children or in fHidden as its hidden state and
// the window's setting demand. Anything that is not a container is ignored, and a node that
// already has its row in the right place is left alone, so the same listing can be filed
// repeatedly.
void FoldersNode::FileChildNode(const NodeRef& node, bool volumesOnly) {
  if (!node || !node->IsContainer() || (volumesOnly && !node->IsVolume()))
    return;
  // A hidden folder still gets a row when the window hides such folders; it waits in fHidden, so
  // ApplyShowHidden can show it without listing the folder again.
  const bool shown = ShowsHidden() || !node->IsHidden();
  // First out of the other array.
  if (shown) {
    auto it = std::find_if(fHidden.begin(), fHidden.end(),
                           [&](FoldersNode* r) { return r->fNode == node; });
    if (it != fHidden.end()) {
      FoldersNode* row = *it;
      fHidden.erase(it);
      delete row;
    }
    if (FindChild(node) != nullptr)
      return;
  } else {
    if (FoldersNode* row = FindChild(node))
      RemoveChild(row, false, false);
    if (std::any_of(fHidden.begin(), fHidden.end(), [&](FoldersNode* r) { return r->fNode == node; }))
      return;
  }
  InsertChildSlot(shown ? nullptr : &fHidden, new FoldersNode(this, node));
}

void FoldersNode::Refile(FoldersNode* row) {
  // The name or the hidden state may have changed. A shown row that still
  // sorts between its neighbours stays as it is, open or closed, with its
  // children and its selection; any other is filed again (a new row).
  const NodeRef node = row->fNode;
  const unsigned long index = GetIndexOfChild(row);
  // The range and identity tests cover a row that is not among the shown children, whatever index
  // came back for it.
  if (index < GetChildCount() && GetChildByIndex(index) == row &&
      (ShowsHidden() || !node->IsHidden())) {
    const FoldersNode* before = index > 0 ? AsFolderRow(GetChildByIndex(index - 1)) : nullptr;
    const FoldersNode* after =
        index + 1 < GetChildCount() ? AsFolderRow(GetChildByIndex(index + 1)) : nullptr;
    // In A, C, E, renaming C to D leaves the row in place, while renaming it to F removes it and
    // files a new row after E. A neighbour that compares equal also leads to refiling.
    if ((before == nullptr || CompareFolderNodes(before->fNode, node) < 0) &&
        (after == nullptr || CompareFolderNodes(node, after->fNode) < 0))
      return;
  }
  // This deletes row, which may be the caller's own object; from here on only the local node is
  // used.
  RemoveChildNode(node);
  FileChildNode(node, false);
}

void FoldersNode::ApplyShowHidden(bool show) {
  // A closed row just drops its children; they are filed by the new setting when they are next
  // built.
  if (!IsOpen()) {
    InvalidateChildren();
    return;
  }
  std::vector<FoldersNode*> toShown, toHidden;
  if (!show) {
    // Runs backwards, because removing a child moves the later ones down. The hidden array gets a
    // fresh row, since RemoveChild deletes the shown one.
    for (unsigned long i = GetChildCount(); i-- > 0;) {
      FoldersNode* row = AsFolderRow(GetChildByIndex(i));
      if (row != nullptr && row->fNode && row->fNode->IsHidden()) {
        toHidden.push_back(new FoldersNode(this, row->fNode));
        RemoveChild(row, false, false);
      }
    }
  }
  // Rows whose node is no longer hidden move to the shown children even when hiding. The rows in
  // toHidden are not merged yet, so this pass does not meet them.
  for (auto it = fHidden.begin(); it != fHidden.end();) {
    if (show || !(*it)->fNode->IsHidden()) {
      toShown.push_back(*it);
      it = fHidden.erase(it);
    } else {
      ++it;
    }
  }
  MergeChildSlots(toShown, nullptr);
  MergeChildSlots(toHidden, &fHidden);
  for (unsigned long i = 0; i < GetChildCount(); ++i)
    if (FoldersNode* row = AsFolderRow(GetChildByIndex(i)))
      row->ApplyShowHidden(show);
}

// Needs a node; its callers test fNode first. The listing is requested with this row's handle, so
// later changes come back to HandleOther as notices, and folders that already have a row keep it.
void FoldersNode::FileListedChildren() {
  KelvraCore::NodeList children;
  bool complete = false;
  fNode->GetChildren(&children, &complete, fLink.Handle(), 3, 4);
  fChildrenComplete = complete;
  for (const NodeRef& child : children)
    FileChildNode(child, false);
}

// With force the children are reloaded before they are listed. A closed row returns at once, so
// the walk covers only the open part of the tree.
void FoldersNode::RefreshOpen(bool force) {
  if (!IsOpen() || !fNode)
    return;
  if (force)
    fNode->ReloadInfoset(KelvraCore::kChildrenInfoset);
  // Rows only come here: folders that went leave through their own notices.
  FileListedChildren();
  for (unsigned long i = 0; i < GetChildCount(); ++i)
    if (FoldersNode* row = AsFolderRow(GetChildByIndex(i)))
      row->RefreshOpen(force);
}

// A closed row drops its children, so that its next opening builds them anew, unless it is
// selected. An open row keeps its own and passes the call down.
void FoldersNode::ResetClosed() {
  if (!IsOpen()) {
    if (!IsSelected())
      InvalidateChildren();
    return;
  }
  for (unsigned long i = 0; i < GetChildCount(); ++i)
    if (FoldersNode* row = AsFolderRow(GetChildByIndex(i)))
      row->ResetClosed();
}

// A change that is not kAdded counts as a removal. The completion notice can come without a list;
// it still returns true, so that the sheet is updated.
bool FoldersNode::ApplyChildrenChanges(const KelvraCore::CacheMessageData& notice) {
  bool changed = false;
  if (auto list = boost::static_pointer_cast<KelvraCore::NodeChangeList>(notice.GetData()))
    for (const KelvraCore::NewNodeChangeInfo& info : *list) {
      if (info.change == KelvraCore::NewNodeChangeInfo::kAdded)
        FileChildNode(info.node, false);
      else
        RemoveChildNode(info.node);
      changed = true;
    }
  if (notice.GetChangeKind() == KelvraCore::kChangeChildrenComplete) {
    fChildrenComplete = true;
    changed = true;
  }
  return changed;
}

void FoldersNode::BuildChildren() {
  // The base class does not know the hidden rows, so the old ones are deleted here before the
  // folder is listed again; otherwise they would stay beside the new ones.
  for (FoldersNode* row : fHidden)
    delete row;
  fHidden.clear();
  fChildrenComplete = false;
  if (!fNode)
    return;
  KelvraCore::NodeList children;
  bool complete = false;
  fNode->GetChildren(&children, &complete, fLink.Handle(), 3, 4);
  // If the listing is not finished, this stays false until a completion notice arrives, and a
  // reveal that misses a folder here waits for it.
  fChildrenComplete = complete;
  for (const NodeRef& child : children)
    FileChildNode(child, false);
  // HandleOther sets fBuilding during a reset and updates the sheet itself afterwards, so the
  // update is left out here.
  if (!fBuilding) {
    InvalidateContentSize();
    Redraw(false);
    if (Tarvo::CListSheet* sheet = GetSheet())
      sheet->UpdateSheet(false);
  }
}

// The base class disposes of the shown children; the hidden rows belong to this class and have to
// go with them.
void FoldersNode::DisposeChildren() {
  Tarvo::CListSheetNode::DisposeChildren();
  for (FoldersNode* row : fHidden)
    delete row;
  fHidden.clear();
}

// Closing the row a reveal waits for, or a row above it, ends that reveal. Otherwise the finished
// listing would run RevealPath again and reopen what was just closed. Clearing fRevealing also
// lets SelectionChanged set the target again.
void FoldersNode::PostClose() {
  if (FoldersList* list = GetFoldersList())
    if (list->fWaitingRow != nullptr &&
        (list->fWaitingRow == this || list->fWaitingRow->PathContains(this))) {
      list->fWaitingRow = nullptr;
      list->fRevealing = false;
    }
}

bool FoldersNode::HandleOther(const Tarvo::CMessage& message) {
  const auto* nodeMessage = dynamic_cast<const KelvraNodeMessage*>(&message);
  if (nodeMessage == nullptr || nodeMessage->Kind() != KelvraNodeMessage::kInfosetNotice)
    return false;
  const KelvraCore::CacheMessageData* data = FolderCacheData(*nodeMessage);
  // Each row answers only for its own node; a notice about another node returns false.
  if (data == nullptr || !fNode || data->GetSourceNode() != fNode)
    return false;
  // Sheet and parent are read up front, because some branches below delete this row and may use
  // only locals afterwards.
  Tarvo::CListSheet* sheet = GetSheet();
  auto* parent = dynamic_cast<FoldersNode*>(GetParent());
  const int32_t change = data->GetChangeKind();
  switch (data->GetInfosetKind()) {
  case KelvraCore::kChildrenInfoset: {
    // A closed row needs no child rows yet, so they are only marked out of date.
    if (!IsOpen()) {
      InvalidateChildren();
      return true;
    }
    bool changed = false;
    if (change == KelvraCore::kChangeChildrenBatch ||
        change == KelvraCore::kChangeChildrenComplete) {
      changed = ApplyChildrenChanges(*data);
    } else if (change == KelvraCore::kChangeBecameBad) {
      // The listing went out of date (an entry of the folder was made,
      // changed or removed): it is read again and its changes add and
      // remove rows, while the rows stay, with their open subfolders and
      // the selection. A folder whose entries keep changing would otherwise
      // lose them at every change.
      FileListedChildren();
      changed = true;
    } else if (change == KelvraCore::kChangeChildrenReset) {
      // Holds back the update in BuildChildren, as the one below serves all kinds of change.
      fBuilding = true;
      RefreshChildren();
      fBuilding = false;
      changed = true;
    }
    if (changed || fChildrenComplete) {
      InvalidateContentSize();
      Redraw(false);
      if (sheet != nullptr)
        sheet->UpdateSheet(false);
    }
    // Comes after the sheet update, since a waiting reveal may now continue and open, select or
    // scroll to rows.
    if (fChildrenComplete)
      if (FoldersList* list = GetFoldersList())
        list->ChildrenCompleted(*this);
    return true;
  }
  case KelvraCore::kImmediateInfoset:
  case KelvraCore::kItemInfoset:
  case KelvraCore::kIconInfoset:
    if (change == KelvraCore::kChangeMoved) {
      auto replacement = boost::static_pointer_cast<KelvraNode>(data->GetData());
      if (parent != nullptr && replacement) {
        // The row takes the new node first, because RemoveChildNode searches by node and has to
        // find this row. The local copy is needed as fNode goes with the row, and the folder is
        // filed again afterwards.
        ReplaceNode(replacement);
        const NodeRef node = fNode;
        parent->RemoveChildNode(node); // deletes this row
        parent->FileChildNode(node, false);
        if (parent->IsOpen() && sheet != nullptr)
          sheet->UpdateSheet(false);
      }
      return true;
    }
    if (change == KelvraCore::kChangeUpdated || change == KelvraCore::kChangeBecameBad) {
      Redraw(false);
      // The row's width depends on the name, which may have changed.
      InvalidateSlotSize();
      if (parent != nullptr) {
        // Read before Refile, which can delete this row.
        const bool open = parent->IsOpen();
        parent->Refile(this); // may delete this row
        if (open && sheet != nullptr)
          sheet->UpdateSheet(false);
      }
    }
    return true;
  case KelvraCore::kItemContentInfoset:
    if (SetHasSubfolders(NodeHasSubContainers(fNode, fLink.Handle()) != 0))
      Redraw(false);
    return true;
  default:
    return true;
  }
}

// Moves the infoset callback to the new node; without this the row would go on hearing about the
// old one and miss notices for the folder it now shows.
void FoldersNode::ReplaceNode(const NodeRef& node) {
  if (fNode) {
    fNode->RemoveInfosetCallback(fLink.Handle());
    fNode->RemoveChildrenCallback(fLink.Handle());
  }
  fNode = node;
  if (fNode)
    fNode->AddInfosetCallback(fLink.Handle());
}

CPointL FoldersNode::CalculateSlotSize() {
  FoldersList* list = GetFoldersList();
  const long height = list != nullptr ? list->GetRowHeight() : FoldersRowHeight();
  // Indent plus 44 for triangle, icon and margins, then the name. At depth 2 with a name 60 wide
  // this gives 32 + 44 + 60 = 136. Without a port the name cannot be measured and is left out.
  long width = GetDepth() * kFolderIndent + 4 + 40;
  if (list != nullptr && fNode)
    if (Tarvo::CSystemPort* port = list->GetPort()) {
      Draw2DContext context(*port);
      width += context.GetStyledTextWidth(fNode->GetName(), GetPanelItemTextStyle(false));
    }
  return CPointL(width, height);
}

void FoldersNode::DrawSlot(Tarvo::CListSheet& sheet, const Tarvo::CRegion&, const CRectL& rect,
                           long depth) {
  auto* list = dynamic_cast<FoldersList*>(&sheet);
  if (list == nullptr)
    return;
  // While a name is being edited, the selected row is not painted, because the edit field lies on
  // it.
  const bool editing = list->IsEditFieldOpen();
  if (IsSelected() && editing)
    return;
  Tarvo::CSystemPort* port = list->GetPort();
  if (port == nullptr)
    return;
  // A row can be wider than the list: it paints only what the list shows.
  const CRectL shown = SheetShownPart(*list, rect);
  if (shown.IsEmpty())
    return;
  Draw2DContext context(*port, shown);
  context.DrawBox(rect, GetPanelBackgroundFill());
  const CRectL wide(rect.left - 5, rect.top, rect.right + 5, rect.bottom);
  if (fDropTarget)
    context.DrawBox(wide, GetRoundedHiliteFill(IsSheetInactive(list)));
  else if (IsSelected() && !editing)
    context.DrawBox(wide, GetPanelSelectionFill(true));
  // The parts of the row are placed from x0. At depth 2 it is 32 from the left edge, so the
  // triangle is centred at 45, the icon runs from 54 to 70 and the name starts at 70.
  const long x0 = rect.left + depth * kFolderIndent;
  if (fHasSubfolders) {
    // Pressing inverts the choice: in a dark interface the bright triangle turns plain while
    // pressed, in a light one the plain triangle turns bright.
    const bool bright = IsUIDark() != fPressed;
    const char* plain = IsOpen() ? "DiscloseDownX.png" : "DiscloseRightX.png";
    const char* name = IsOpen() ? (bright ? "DiscloseDownXMacBright.png" : plain)
                                : (bright ? "DiscloseRightXMacBright.png" : plain);
    try {
      Tarvo::CIcon triangle(Tarvo::kIconSetNormalType, name);
      // If the bright image cannot be had, the plain one is tried before the triangle is given up.
      if (triangle.IsEmpty())
        triangle = Tarvo::CIcon(Tarvo::kIconSetNormalType, plain);
      if (!triangle.IsEmpty()) {
        const Draw2DImage image(triangle);
        // The image fills a box of 13 by 13 around the centre and is drawn at half strength while
        // the pointer is outside the list.
        const int32_t cx = static_cast<int32_t>(x0 + 13), cy = (rect.top + rect.bottom) / 2;
        context.DrawImage(image, CRectL(cx - 6, cy - 6, cx + 7, cy + 7),
                          list->IsMouseInside() ? 1.0f : 0.5f);
      }
    } catch (...) {
      // A missing triangle image leaves the row without it.
    }
  }
  const CRectL iconRect(static_cast<int32_t>(x0 + 22), rect.top + 1, static_cast<int32_t>(x0 + 38),
                        rect.top + 17);
  DrawNodeIcon(context, fNode, fLink.Handle(), iconRect);
  if (fNode) {
    const CRectL textRect(static_cast<int32_t>(x0 + 38), rect.top + 1, rect.right, rect.bottom - 1);
    context.DrawStyledText(fNode->GetName(), textRect,
                           GetPanelItemTextStyle(IsSelected() || fDropTarget));
  }
}

void FoldersNode::ClickSlot(Tarvo::CListSheet& sheet, const Tarvo::CMouseClick& click, long x,
                            long y) {
  auto* list = dynamic_cast<FoldersList*>(&sheet);
  if (list == nullptr)
    return Tarvo::CListSheetNode::ClickSlot(sheet, click, x, y);
  // Works for one click only: the flag is cleared, and the click is ignored if the row's folder no
  // longer exists.
  if (list->fCheckExistence) {
    list->fCheckExistence = false;
    if (!fNode || !fNode->Exists())
      return;
  }
  // Read before the click changes anything, because renaming starts only on a row that was
  // selected before this press.
  const bool wasSelected = IsSelected();
  fPressed = true;
  Redraw(true);
  // Runs on each return below, so none of them has to clear the pressed look itself.
  struct Release {
    FoldersNode* row;
    FoldersList* list;
    ~Release() {
      // The row may have gone with a rebuild meanwhile.
      for (FoldersList* l : FoldersList::AllLists())
        if (l == list && row->GetSheet() == list) {
          row->fPressed = false;
          row->Redraw(false);
        }
    }
  } release{this, list};
  // A drag uses up the click, so it is tried before renaming, opening and selecting.
  if (list->TrackSlotDrag(*this, click, x, y))
    return;
  // The rectangle is only as wide as the name, so a click beside the name of a selected row does
  // not start renaming.
  const CRectL nameRect = list->GetNameEditRect(*this, true);
  if (wasSelected && fNode && nameRect.Contains(click.Where()) &&
      NodeCanSetName(fNode, CoreArgHandle()) != 0) {
    list->OpenNameEditor(*this);
    LogUsageEvent("FoldersNodeClickRename", "FoldersNode::ClickSlot");
    return;
  }
  list->CloseEditField();
  const long depth = GetDepth();
  // The zone of the triangle: at depth 2 an x from 36 to 54 opens or closes the row without
  // selecting it, and any other x selects the row.
  if (x >= depth * kFolderIndent + 4 && x <= depth * kFolderIndent + 22)
    sheet.SetNodeOpen(*this, !IsOpen(), true);
  else
    sheet.SetSelectedSlot(this, true);
}

bool FoldersNode::MultiClickSlot(Tarvo::CListSheet& sheet, const Tarvo::CMouseClick&,
                                 unsigned long clicks, long x, long) {
  // Leaves the triangle zone out: at depth 2 an x below 54 returns false, so a quick second click
  // there does not toggle the row through this path.
  if (clicks < 2 || x < GetDepth() * kFolderIndent + 22)
    return false;
  // Brings the children up to date before HasChildren is asked. A folder without subfolders has
  // nothing to open, so it is selected and its children are read again.
  UpdateChildren();
  if (HasChildren() || fHasSubfolders) {
    sheet.SetNodeOpen(*this, !IsOpen(), true);
    sheet.SetSelectedSlot(this, true);
  } else {
    sheet.SetSelectedSlot(this, true);
    RefreshChildren();
  }
  return true;
}

// The top rows are not sorted: Desktop, Computer, then the custom roots in the order they were
// added. A node that cannot be had is skipped, so a row's index does not tell which root it is.
void FoldersRoot::BuildChildren() {
  DisposeChildren();
  auto append = [&](const NodeRef& node) {
    if (!node)
      return static_cast<FoldersNode*>(nullptr);
    auto* row = new FoldersNode(this, node);
    AppendChild(row, false, false);
    return row;
  };
  append(KelvraNode::GetDesktopNode());
  if (FoldersNode* computer = append(KelvraNode::GetComputerNode()))
    gComputerRow = computer;
  for (const CString& uri : FolderCustomRoots())
    append(KelvraNode::GetNode(uri, CString()));
}

// Custom roots ------------------------------------------------------------------------------------

bool AddFoldersCustomRoot(const CString& uri) {
  std::vector<CString>& roots = FolderCustomRoots();
  // Returns false for an empty URI, one already in the list or, below, one that gives no node; in
  // those cases nothing is stored.
  if (uri.IsEmpty() || std::find(roots.begin(), roots.end(), uri) != roots.end())
    return false;
  const NodeRef node = KelvraNode::GetNode(uri, CString());
  if (!node)
    return false;
  roots.push_back(uri);
  // Trees not built yet take the root when they are built.
  for (FoldersList* list : FoldersLists())
    if (list->HasRoot() && list->GetRoot()->ChildrenAreValid())
      list->GetRoot()->AppendChild(new FoldersNode(list->GetRoot(), node), true, false);
  return true;
}

// Follows the order in which FoldersRoot builds its rows, but lists a custom root even if its node
// cannot be had at the moment.
void GetFoldersRootUris(std::vector<CString>& out) {
  out.clear();
  if (NodeRef desktop = KelvraNode::GetDesktopNode())
    out.push_back(desktop->GetURI());
  if (NodeRef computer = KelvraNode::GetComputerNode())
    out.push_back(computer->GetURI());
  for (const CString& uri : FolderCustomRoots())
    out.push_back(uri);
}

// Forgets only the URIs; rows in trees already built stay until those trees are built again.
void ClearFoldersCustomRoots() { FolderCustomRoots().clear(); }

FoldersNode* GetComputerRow() { return gComputerRow; }

// Tests how the language code begins, so a code such as ja_JP gives 20 and fr_FR gives 18.
long FoldersRowHeight() {
  const CString code = GetUILanguageCode();
  for (const char* prefix : {"zh", "ja", "ko"})
    if (code.UTF8String().rfind(prefix, 0) == 0)
      return 20;
  return 18;
}

// The list ----------------------------------------------------------------------------------------

FoldersList::FoldersList(Tarvo::CView& parent, Tarvo::CExpressView& view)
    : Tarvo::CListSheet(parent, view), fLink(this), fRowHeight(FoldersRowHeight()) {
  PPreferences::AddListener(this);
  FoldersLists().push_back(this);
}

// Ends whatever could still call into the list: the scroll timer, the callback of an unfinished
// resolve, the preferences and the document.
FoldersList::~FoldersList() {
  StopAutoScroll();
  ResetPendingTarget();
  FoldersLists().erase(std::remove(FoldersLists().begin(), FoldersLists().end(), this), FoldersLists().end());
  PPreferences::RemoveListener(this);
  if (fDocument != nullptr)
    fDocument->RemoveListener(this);
}

Tarvo::CViewBuilderBase* FoldersList::GetPaneBuilder() {
  static PanelPaneBuilder<FoldersList> builder("FoldersList");
  return &builder;
}

const std::vector<FoldersList*>& FoldersList::AllLists() { return FoldersLists(); }

BrowserWindow* FoldersList::GetBrowserWindow() const {
  return dynamic_cast<BrowserWindow*>(GetWindow());
}

// May be called repeatedly, as the window can still be without a document; once fDocument is set,
// further calls do nothing.
void FoldersList::Listen() {
  if (fDocument != nullptr)
    return;
  BrowserWindow* window = GetBrowserWindow();
  if (window != nullptr && window->GetDocument() != nullptr) {
    fDocument = window->GetDocument();
    fDocument->AddListener(this);
  }
}

// The target note is how the window's path gets back to the tree. Notes from senders other than
// the list's own document are ignored.
void FoldersList::HandleBroadcast(const Tarvo::CBroadcast& b, Tarvo::CBroadcaster* sender) {
  if (sender == fDocument && b.ID() == DocumentNotes::Target())
    if (BrowserWindow* window = GetBrowserWindow(); window != nullptr && window->GetDocument())
      SyncToPath(window->GetDocument()->GetPath(), 0);
}

// Clears every stored pointer that would lead to a destroyed row. For fReached and fWaitingRow
// comparing the row alone is not enough: they also go when a row above them is destroyed, hence
// PathContains.
void FoldersList::ForgetRow(FoldersNode* row) {
  if (fPendingRow == row)
    ResetPendingTarget();
  if (fReached == row || (fReached != nullptr && fReached->PathContains(row)))
    fReached = nullptr;
  if (fWaitingRow == row || (fWaitingRow != nullptr && fWaitingRow->PathContains(row))) {
    fWaitingRow = nullptr;
    fRevealing = false;
  }
  ForgetSheetRow(*this, row, {&fHoverRow, &fDropRow, &fTrashRow, &fContextRow});
}

// Selection to target -------------------------------------------------------------------------

void FoldersList::ResetPendingTarget() {
  fResolving = false;
  fPendingState = 0;
  // The callback is taken off before the reference is dropped, as afterwards the list would no
  // longer know which node holds it.
  if (fRegisteredNode)
    fRegisteredNode->RemoveInfosetCallback(fLink.Handle());
  fRegisteredNode.reset();
  fResolvingNode.reset();
  fPendingRow = nullptr;
  fPendingPath.clear();
}

// A selection made by a reveal only mirrors the window's path; resolving it would send the same
// path back to the window.
void FoldersList::SelectionChanged(bool) {
  if (fRevealing)
    return;
  ResolveTarget();
}

// Starts over for the selected row, so a new selection cancels an unfinished one. Progress is kept
// in members, because a link may need several notices before its target is known.
void FoldersList::ResolveTarget() {
  ResetPendingTarget();
  FoldersNode* row = AsFolderRow(SelectedSlot());
  if (GetBrowserWindow() == nullptr || row == nullptr || !row->GetNode())
    return;
  fResolving = true;
  fPendingRow = row;
  fResolvingNode = row->GetNode();
  fRegisteredNode = fResolvingNode;
  // Registered before the first step, so that an answer requested there reaches HandleOther, which
  // calls ContinueResolve again.
  fRegisteredNode->AddInfosetCallback(fLink.Handle());
  fPendingState = 1;
  ContinueResolve();
}

// Two states, resumed by each notice for the node. State 1 asks whether the row is a link to a
// container: 2 means not known yet, 1 leads to state 2, and any other answer uses the row's own
// path. State 2 fetches the target of the link.
void FoldersList::ContinueResolve() {
  if (!fResolvingNode || fPendingRow == nullptr)
    return;
  if (fPendingState == 1) {
    const int link = NodeIsLinkToContainer(fResolvingNode, CoreArgHandle());
    if (link == 2) {
      fResolvingNode->RequestInfoset(KelvraCore::kItemInfoset, KelvraCore::kPriorityNormal, KelvraCore::kLevelUnlimited, 0, 0, 0);
      return;
    }
    if (link == 1) {
      fPendingState = 2;
    } else {
      fPendingPath.clear();
      // Climbs from the row to the top and puts each node in front, so a row Photos below Users
      // below Computer gives the path Computer, Users, Photos.
      for (Tarvo::CListSheetSlot* s = fPendingRow; s != nullptr && s->AsRoot() == nullptr;
           s = s->GetParent())
        if (FoldersNode* r = AsFolderRow(s))
          fPendingPath.insert(fPendingPath.begin(), r->GetNode());
      CommitTarget();
      return;
    }
  }
  if (fPendingState == 2) {
    NodeRef target;
    if (!fResolvingNode->GetLinkTarget(&target, fLink.Handle(), 0) || !target)
      return; // asked again on the next notice
    // The path of a link holds its target alone; RevealPath finds the rows above it through the
    // target's parents.
    fPendingPath = {target};
    CommitTarget();
  }
}

void FoldersList::CommitTarget() {
  FoldersNode* row = fPendingRow;
  // A copy, because leaf refers into it and a reset of the pending target during the calls below
  // would empty the member.
  const NodeList path = fPendingPath;
  if (row != nullptr && row->GetNode() &&
      row->SetHasSubfolders(NodeHasSubContainers(row->GetNode(), fLink.Handle()) != 0))
    row->Redraw(false);
  BrowserWindow* window = GetBrowserWindow();
  BrowserDocument* document = window != nullptr ? window->GetDocument() : nullptr;
  if (document != nullptr && !path.empty()) {
    const NodeRef& leaf = path.back();
    // A collection file is opened by the application and does not become the window's target.
    if (leaf->IsCollectionFile()) {
      if (PApplication* app = document->GetServices().Application())
        app->OpenFile(leaf->GetFilePath(), false);
    } else if (BrowserController* controller = document->GetController()) {
      const BrowserMessage message(this, BrowserIDs::SetTarget(), path);
      Tarvo::CMessageEvent::Post(message, controller, Tarvo::CMessageEvent::kRouteTarget, 0);
    }
  }
  // The window's answering path change comes after this; it reveals the
  // same row.
  ResetPendingTarget();
}

// Path to tree ----------------------------------------------------------------------------------

void FoldersList::SyncToPath(const NodeList& path, long value) {
  Listen();
  // While a selection is being resolved, the tree already stands where the user clicked; revealing
  // another path would move the selection away.
  if (fResolving)
    return;
  if (IsVisible()) {
    RevealPath(path);
  } else {
    // Only the last path is kept for DoShow, since each new one replaces the one before.
    fDeferredPath = path;
    fDeferredValue = value;
    fHasDeferred = true;
  }
}

void FoldersList::DoShow() {
  Tarvo::CListSheet::DoShow();
  if (fHasDeferred) {
    fHasDeferred = false;
    // Copied so that the member can be emptied before the reveal runs.
    const NodeList path = fDeferredPath;
    fDeferredPath.clear();
    RevealPath(path);
  }
}

// Looks for the row of the path's last node and opens the rows above it. fStack holds the nodes
// still to be walked, topmost first. The walk may have to wait for a listing; ChildrenCompleted
// then starts it over from fRevealPath.
void FoldersList::RevealPath(const NodeList& given) {
  Listen();
  fRevealPath = given;
  fReached = nullptr;
  fWaitingRow = nullptr;
  fRevealing = true;
  fStack.clear();
  NodeList path = given;
  if (path.empty() || !path.back()) {
    SelectNone(false);
    return;
  }
  NodeRef leaf = path.back();
  // An assortment with ingredients is represented by its parent. The parent is not added if the
  // shortened path already ends in it.
  if (leaf->IsAssortment() && NodeHasIngredients(leaf, CoreArgHandle()) == 1) {
    if (NodeRef parent = leaf->GetParent()) {
      path.pop_back();
      if (path.empty() || path.back() != parent)
        path.push_back(parent);
      leaf = parent;
    }
  }
  KelvraCore::SearchSpecification search;
  CString text;
  // Calls the base class, so unlike FoldersList::SelectNone it leaves open rows open.
  auto noSelection = [&] {
    fRevealing = false;
    fStack.clear();
    Tarvo::CListSheet::SelectNone(false);
  };
  if (leaf->IsArbitraryCollection(nullptr) || leaf->IsCollectionFile() ||
      (leaf->IsAssortment() && leaf->GetSearchDetails(search, text)))
    return noSelection();

  Tarvo::CListSheetRoot* root = GetRoot();
  // The top rows have to exist before findRoot can compare with them.
  root->UpdateChildren();
  auto findRoot = [&](const NodeRef& node) -> FoldersNode* {
    for (unsigned long i = 0; i < root->GetChildCount(); ++i)
      if (FoldersNode* r = AsFolderRow(root->GetChildByIndex(i)); r != nullptr && r->GetNode() == node)
        return r;
    return nullptr;
  };
  NodeRef top;
  // Walks from the leaf upward to the first node that is a top row. For Computer, Users, Photos
  // the stack ends as those three with Computer reached; if Photos were a top row itself, the
  // stack would hold only Photos.
  while (!path.empty()) {
    const NodeRef current = path.back();
    fStack.push_front(current);
    top = current;
    if (FoldersNode* r = findRoot(current)) {
      fReached = r;
      break;
    }
    path.pop_back();
  }
  // A path that starts below one of the tree's roots (a window sent to one
  // folder by the Go menu, Back, Up, a favourite or a double-click in the
  // content) opens under that root instead of becoming a root beside it:
  // the path is taken as reaching up through the top node's parents, to
  // the nearest one that a root row shows.
  if (fReached == nullptr && top) {
    std::deque<NodeRef> above;
    NodeRef parent = top->GetParent();
    // The limit of 256 ends the climb if the parents do not run out. For top Photos with the
    // parents Users and Computer, above becomes Computer, Users and goes in front of Photos.
    for (int depth = 0; parent && depth < 256; ++depth) {
      above.push_front(parent);
      if (FoldersNode* r = findRoot(parent)) {
        fReached = r;
        fStack.insert(fStack.begin(), above.begin(), above.end());
        break;
      }
      parent = parent->GetParent();
    }
  }
  if (fReached == nullptr) {
    if (!top || top->IsArbitraryCollection(nullptr) || top->IsCollectionFile() ||
        (top->IsAssortment() && top->GetSearchDetails(search, text)))
      return noSelection();
    // The child count shows whether a row was really added to this tree. New roots are appended,
    // so the row is then the last child.
    const unsigned long before = root->GetChildCount();
    AddFoldersCustomRoot(top->GetURI());
    if (root->GetChildCount() == before)
      return noSelection();
    fReached = AsFolderRow(root->GetChildByIndex(root->GetChildCount() - 1));
    if (fReached == nullptr)
      return noSelection();
  }
  // The stack runs from the reached root's node (front) to the leaf (back).
  if (fStack.empty()) {
    SelectNone(false);
  } else if (fStack.size() == 1) {
    FinishReveal(*fReached);
  } else {
    // fReached already stands for the front node, so only the nodes below it are left to find.
    fStack.pop_front();
    RevealNextLevel();
  }
}

// Selects the row while fRevealing is still set, so that SelectionChanged sends no target back.
// The rows above are opened, but not the row itself, and the sheet is updated before scrolling so
// that the row has its new position.
void FoldersList::FinishReveal(FoldersNode& row) {
  SetSelectedSlot(&row, false);
  bool changed = false;
  for (Tarvo::CListSheetNode* p = row.GetParent(); p != nullptr && p->AsRoot() == nullptr;
       p = p->GetParent())
    if (!p->IsOpen()) {
      p->SetOpen(true);
      changed = true;
    }
  if (changed)
    UpdateSheet(false);
  ScrollSlotIntoView(row, true);
  fRevealing = false;
  fWaitingRow = nullptr;
  fStack.clear();
}

// Goes down one level per pass: fReached is the row found so far, the front of fStack the node
// wanted among its children. It ends in FinishReveal, gives up with SelectNone, or returns with
// fWaitingRow set and the reveal still on.
void FoldersList::RevealNextLevel() {
  while (fReached != nullptr && !fStack.empty()) {
    FoldersNode* reached = fReached;
    if (!reached->IsOpen()) {
      reached->SetOpen(true);
      UpdateSheet(false);
    }
    reached->UpdateChildren();
    const NodeRef next = fStack.front();
    FoldersNode* child = reached->FindChild(next);
    if (child == nullptr && next && reached->GetNode()) {
      // A folder on the way whose parent is the reached row's folder is
      // filed at once: the reveal does not wait for the whole listing of a
      // large or busy folder, which may not end while its entries change,
      // nor miss a folder made after the listing was read. The listing
      // files it again without a second row.
      const NodeRef parent = next->GetParent();
      // When the listing is complete and lacks the folder, it is filed only if it still exists, so
      // a deleted folder gets no row.
      if (parent && parent->GetURI() == reached->GetNode()->GetURI() &&
          (!reached->ChildrenComplete() || next->Exists())) {
        reached->FileChildNode(next, false);
        // Looked up again, because FileChildNode may have put the row into fHidden, where
        // FindChild does not look.
        child = reached->FindChild(next);
        if (child == nullptr) {
          // Hidden while the window hides hidden items.
          SelectNone(false);
          return;
        }
        UpdateSheet(false);
      }
    }
    if (child == nullptr) {
      if (!reached->ChildrenComplete()) {
        fWaitingRow = reached;
        return; // RevealPath again when its children are complete
      }
      SelectNone(false);
      return;
    }
    fStack.pop_front();
    fReached = child;
    if (fStack.empty()) {
      FinishReveal(*child);
      return;
    }
  }
}

// Continues a reveal only if it waits for exactly this row. The path is copied because RevealPath
// writes to fRevealPath.
void FoldersList::ChildrenCompleted(FoldersNode& row) {
  if (fRevealing && fWaitingRow == &row) {
    fWaitingRow = nullptr;
    const NodeList path = fRevealPath;
    RevealPath(path);
  }
}

// Also ends a running reveal and closes the open top rows. With fRevealing already cleared, a
// SelectionChanged from here reaches ResolveTarget, which finds no row and just cancels what was
// pending.
bool FoldersList::SelectNone(bool immediately) {
  fRevealing = false;
  fStack.clear();
  fWaitingRow = nullptr;
  const bool changed = Tarvo::CListSheet::SetSelectedSlot(nullptr, immediately);
  if (HasRoot()) {
    Tarvo::CListSheetRoot* root = GetRoot();
    for (unsigned long i = 0; i < root->GetChildCount(); ++i)
      if (Tarvo::CListSheetNode* n = root->GetChildByIndex(i)->AsNode(); n != nullptr && n->IsOpen())
        n->SetOpen(false);
    UpdateSheet(immediately);
  }
  return changed;
}

void FoldersList::ShowHiddenChanged() {
  if (!HasRoot())
    return;
  BrowserWindow* window = GetBrowserWindow();
  const bool show = window != nullptr && window->GetShowHiddenFiles();
  Tarvo::CListSheetRoot* root = GetRoot();
  for (unsigned long i = 0; i < root->GetChildCount(); ++i)
    if (FoldersNode* row = AsFolderRow(root->GetChildByIndex(i)))
      row->ApplyShowHidden(show);
  UpdateSheet(false);
}

void FoldersList::RefreshOpenRows(bool force) {
  if (!HasRoot())
    return;
  Tarvo::CListSheetRoot* root = GetRoot();
  for (unsigned long i = 0; i < root->GetChildCount(); ++i)
    if (FoldersNode* row = AsFolderRow(root->GetChildByIndex(i)))
      row->RefreshOpen(force);
  UpdateSheet(false);
}

// Needs no sheet update, as only closed rows drop their children and those were not showing.
void FoldersList::ResetClosedRows() {
  if (!HasRoot())
    return;
  Tarvo::CListSheetRoot* root = GetRoot();
  for (unsigned long i = 0; i < root->GetChildCount(); ++i)
    if (FoldersNode* row = AsFolderRow(root->GetChildByIndex(i)))
      row->ResetClosed();
}

// Input -------------------------------------------------------------------------------------------

bool FoldersList::HandleKeyboard(const Tarvo::CKeyboardMessage& message) {
  if (!(IsActive() && IsAble()))
    return Tarvo::CListSheet::HandleKeyboard(message);
  // Cancel drops the name being edited before the base list sees the key.
  if (message.IsCancel() && IsEditFieldOpen()) {
    CloseEditField();
    return true;
  }
  return Tarvo::CListSheet::HandleKeyboard(message);
}

// The keys named here return true even when there is nothing to do, such as Left on a closed row,
// so the base list does not act on them as well.
bool FoldersList::HandleKeyNavigation(const Tarvo::CKeyboardMessage& message) {
  FoldersNode* row = AsFolderRow(SelectedSlot());
  const bool command = message.Modifiers().Command();
  if (command && message.MatchesKey(kFolderKeyBackspace)) {
    // HandleCommand takes its row from here. Without a selected folder row this is null and the
    // command does nothing.
    fTrashRow = row;
    const Tarvo::CCommandMessage trash(this, Tarvo::CObjID("MoveToTrash"));
    HandleCommand(trash);
    return true;
  }
  if (command && message.MatchesKey(kFolderKeyDown))
    return true;
  if (command && message.MatchesKey(kFolderKeyUp)) {
    // A top row has only the root above it, so the selection stays where it is.
    if (row != nullptr && row->GetParent() != nullptr && row->GetParent()->AsRoot() == nullptr)
      RevealSlot(*row->GetParent(), true, true, false, false);
    return true;
  }
  if (!command && message.MatchesKey(kFolderKeyLeft)) {
    if (row != nullptr && row->IsOpen())
      SetNodeOpen(*row, false, false);
    return true;
  }
  if (!command && message.MatchesKey(kFolderKeyRight)) {
    if (row != nullptr && !row->IsOpen())
      SetNodeOpen(*row, true, false);
    return true;
  }
  return Tarvo::CListSheet::HandleKeyNavigation(message);
}

Tarvo::CListSheetSlot* FoldersList::GetSlotByLocation(const CPointL& point, long* top) {
  // The last 6 pixels at the right edge belong to no row: with right at 200, x 194 still finds a
  // row and 195 does not. MouseMove draws the same line.
  if (point.x > View().right - 6)
    return nullptr;
  return Tarvo::CListSheet::GetSlotByLocation(point, top);
}

void FoldersList::MouseEnter(const Tarvo::CMouseState& state) { MouseMove(state); }

void FoldersList::MouseMove(const Tarvo::CMouseState& state) {
  const bool inside = state.Where().x <= View().right - 6;
  // Redraws only when the pointer crosses the line, since the strength of the triangles depends on
  // it.
  if (inside != fMouseInside) {
    fMouseInside = inside;
    RedrawView(false);
  }
}

void FoldersList::MouseLeave() {
  if (fMouseInside) {
    fMouseInside = false;
    RedrawView(false);
  }
}

void FoldersList::ClickNothing(const Tarvo::CMouseClick&) { CloseEditField(); }

void FoldersList::DrawSheetBackground(const Tarvo::CRegion& region) {
  if (Tarvo::CSystemPort* port = GetPort()) {
    Draw2DContext context(*port, region.GetBounds());
    context.DrawBox(region.GetBounds(), GetPanelBackgroundFill());
  }
}

void FoldersList::Bullseye_Activate() {
  Tarvo::CListSheet::Bullseye_Activate();
  RedrawView(false);
}

void FoldersList::Bullseye_Deactivate() {
  Tarvo::CListSheet::Bullseye_Deactivate();
  RedrawView(false);
}

bool FoldersList::HandleOther(const Tarvo::CMessage& message) {
  // Preference messages end here, whether or not they concern the background colour.
  if (dynamic_cast<const PrefMessage*>(&message) != nullptr) {
    if (message.ID() == PrefIDs::BackColorChanged())
      RedrawAll(false);
    return true;
  }
  if (const auto* nodeMessage = dynamic_cast<const KelvraNodeMessage*>(&message)) {
    // Only a notice for the node being resolved moves the pending target on; others are reported
    // as not handled.
    if (nodeMessage->Kind() != KelvraNodeMessage::kInfosetNotice || !fResolvingNode)
      return false;
    const auto* data = FolderCacheData(*nodeMessage);
    if (data == nullptr || data->GetSourceNode() != fResolvingNode)
      return false;
    ContinueResolve();
    return true;
  }
  return Tarvo::CListSheet::HandleOther(message);
}

// Rename ------------------------------------------------------------------------------------------

CRectL FoldersList::GetNameEditRect(FoldersNode& row, bool nameWidth) {
  CRectL rect;
  // A row without a place in the sheet gives an empty rectangle, so ClickSlot's hit test fails for
  // it.
  if (!row.GetSlotRect(*this, rect))
    return CRectL();
  // At depth 2 the field starts 74 from the row's left edge, 4 to the right of where DrawSlot
  // starts the name.
  const int32_t left = static_cast<int32_t>(rect.left + row.GetDepth() * kFolderIndent + 42);
  CRectL field(left, rect.top + 2, rect.right, rect.bottom - 2);
  // With nameWidth the rectangle ends with the text and serves hit tests; without it the field
  // runs to the row's right edge and leaves room for typing.
  if (nameWidth) {
    int32_t width = 0;
    if (row.GetNode())
      if (Tarvo::CSystemPort* port = GetPort()) {
        Draw2DContext context(*port);
        width = context.GetStyledTextWidth(row.GetNode()->GetName(), GetPanelItemTextStyle(true));
      }
    field.right = left + width;
  }
  return field;
}

void FoldersList::OpenNameEditor(FoldersNode& row) {
  if (!row.GetNode())
    return;
  // The list takes the keys while a folder is named, wherever the window's
  // target was, so that the field gets what the user types.
  SetTargeting(true, false, false);
  BecomeTarget(false);
  OpenEditField(GetNameEditRect(row, false), GetPanelItemTextStyle(false).font,
                row.GetNode()->GetName(), Tarvo::ETextAlign(1), true);
}

bool FoldersList::HandleSheetValue(const Tarvo::CValueMessage& message) {
  Tarvo::CEditString* field = GetEditField();
  // The new name is applied to the selected row, so the row being edited has to stay selected
  // until the value arrives.
  FoldersNode* row = AsFolderRow(SelectedSlot());
  if (field == nullptr || row == nullptr || message.Kind() != 4)
    return Tarvo::CListSheet::HandleSheetValue(message);
  // Read before CloseEditField, which takes the field away.
  const CString name = field->GetString();
  CloseEditField();
  const NodeRef node = row->GetNode();
  BrowserWindow* window = GetBrowserWindow();
  // The names are compared byte by byte, so a change of case alone still counts as a rename.
  if (!node || name.IsEmpty() || name.UTF8String() == node->GetName().UTF8String() ||
      window == nullptr || window->GetNodeAdapter() == nullptr)
    return true;
  try {
    Tarvo::CTask* task = nullptr;
    // A folder is renamed through an operator if the window's services offer that. Without the
    // service, or if no operator comes back, task stays null and the plain RenameTask does the
    // work.
    FolderRenameServices* folderRenames = window->GetServices().FolderRenames();
    if (node->IsContainer() && folderRenames != nullptr)
      if (const KelvraCore::OperatorRef op =
              node->RenameFolder(node, KelvraCore::CallbackRef(), 0, false, CString(), name))
        task = folderRenames->MakeFolderRenameTask(window, op);
    if (task == nullptr)
      task = new RenameTask(window->GetNodeAdapter(), node, name);
    GetUndoStack().Do(task);
  } catch (const Tarvo::CSystemError& error) {
    CString text;
    // Only the duplicate-name error gets a text of its own; other errors supply theirs. The wanted
    // name is then filled into parameter 0 in either case.
    if (error.Code() == kFolderDuplicateName) {
      text = FolderText("$$$/Kelvra/AlertText/FoldersList/CouldNotRenameFolder=This folder cannot be "
                       "renamed to ^U^0^U because an item with that name already exists. Please "
                       "choose a different name");
    } else {
      error.GetError(text);
      text.ConvertZString();
    }
    text.ReplaceHatParam(0, name);
    ShowAlert(window, text, CString());
  }
  return true;
}

// Trash ---------------------------------------------------------------------------------------------

void FoldersList::MoveSlotToTrash() {
  BrowserWindow* window = GetBrowserWindow();
  FoldersNode* row = fTrashRow;
  if (window == nullptr || window->GetNodeAdapter() == nullptr || row == nullptr ||
      !row->GetNode())
    return;
  const KelvraCore::OperatorRef op =
      KelvraNode::MoveToTrash({row->GetNode()}, KelvraCore::CallbackRef(), 0, false, CString());
  fTrashRow = nullptr;
  DoFileTask(op, new DeleteTask(ServicesOfOwner(window), window, op));
  if (auto* parent = dynamic_cast<FoldersNode*>(row->GetParent())) {
    for (unsigned long i = 0; i < parent->GetChildCount(); ++i)
      if (auto* n = parent->GetChildByIndex(i)->AsNode(); n != nullptr && !n->IsOpen())
        n->InvalidateChildren();
    RevealSlot(*parent, true, true, true, false);
  }
}

void FoldersList::DroppedOnTrash(FoldersNode& row) {
  fTrashRow = &row;
  const NodeRef node = row.GetNode();
  if (!node)
    return;
  // Only a volume whose eject test does not answer 0 is ejected; everything else goes to the
  // trash. MoveSlotToTrash takes the row from fTrashRow, which is why it was set above.
  if (!node->IsVolume() || node->TestCapability(KelvraCore::kItemCanEject, KelvraCore::CallbackRef()) == 0) {
    MoveSlotToTrash();
    return;
  }
  if (KelvraCore::OperatorRef eject = node->Eject(KelvraCore::CallbackRef(), 0, true, CString()))
    eject->Start();
  if (auto* parent = dynamic_cast<FoldersNode*>(row.GetParent())) {
    for (unsigned long i = 0; i < parent->GetChildCount(); ++i)
      if (auto* n = parent->GetChildByIndex(i)->AsNode(); n != nullptr && !n->IsOpen())
        n->InvalidateChildren();
    RevealSlot(*parent, true, true, true, false);
  }
  fTrashRow = nullptr;
}

// Drag source ----------------------------------------------------------------------------------------

bool FoldersList::TrackSlotDrag(FoldersNode& row, const Tarvo::CMouseClick& click, long, long) {
  // False means that the press did not become a drag from this row, and ClickSlot goes on to
  // rename, open or select.
  if (!WaitMinDrag(click, CPointL(5, 5)))
    return false;
  CRectL rect;
  if (!row.GetSlotRect(*this, rect) || !row.GetNode())
    return false;
  const int32_t left = static_cast<int32_t>(rect.left + row.GetDepth() * kFolderIndent + 22);
  int32_t width = 0;
  if (Tarvo::CSystemPort* port = GetPort()) {
    Draw2DContext context(*port);
    width = context.GetStyledTextWidth(row.GetNode()->GetName(), GetPanelItemTextStyle(true));
  }
  // Only the icon and the name can be grabbed: at depth 2 with a name 60 wide, the area runs from
  // 54 to 134 from the row's left edge.
  const CRectL area(left, rect.top + 2, left + width + 20, rect.bottom - 2);
  if (!area.Contains(click.Where()))
    return false;
  // Only a definite no stops the drag, whereas the shortcut menu demands exactly 1 before it
  // offers Cut or Copy.
  if (NodeCanBeDragSource(row.GetNode(), fLink.Handle()) == 0)
    return false;
  KelvraCore::NodeDrag drag(this, Tarvo::CFlags<unsigned long>(0xd));
  if (!row.GetNode()->AddToDrag(drag))
    return false;
  return DragWithOutline(*this, drag, rect, click);
}

// Drag target ------------------------------------------------------------------------------------------

Tarvo::CView* FoldersList::DragTarget(const Tarvo::CDrop* drop) {
  if (drop == nullptr)
    return Tarvo::CListSheet::DragTarget(drop);
  const Tarvo::CDrop& d = *drop;
  // A dragged tab, or a drop without a drag reference, is no matter for the rows, so the base
  // class chooses the target.
  if (dynamic_cast<const Tarvo::CTabDrag*>(d.GetDrag()) != nullptr || d.DragReference() == nullptr)
    return Tarvo::CListSheet::DragTarget(drop);
  return this;
}

// Forgets the edges of an earlier drag, so that DragMove takes the first edge it meets as a change
// and starts scrolling.
void FoldersList::DragEnter(const Tarvo::CDrop*) { fEdges = 0; }

long FoldersList::GetAutoScrollEdges(const CPointL& p) { return DragAutoScrollEdges(View(), p); }

namespace {
bool FolderRowAccepts(FoldersNode* row, Tarvo::CDrop& drop) {
  if (row == nullptr || !row->GetNode() || !row->GetNode()->WouldAcceptDrop(drop))
    return false;
  // Never into the dragged folder itself.
  const ZFileSpec spec = row->GetNode()->GetFileSpec();
  // A node without a valid file path cannot be compared with the dragged files, so the node's own
  // answer stands.
  if (!spec.IsValid())
    return true;
  const std::vector<std::string> paths = drop.FilePaths();
  // More than 100 paths are not compared, which keeps the test short while the pointer moves;
  // exactly 100 still are.
  if (paths.size() > 100)
    return true;
  for (const std::string& path : paths)
    if (ZFileSpec(CString::FromUTF8(path)) == spec)
      return false;
  return true;
}
} // namespace

// Tells by file path whether the node is among the dragged items. False also covers the cases that
// are not compared: a node without a valid path, or more than 100 dragged paths.
bool DragContainsNode(const Tarvo::CDrop& drop, const NodeRef& node) {
  if (!node)
    return false;
  const ZFileSpec spec = node->GetFileSpec();
  const std::vector<std::string> paths = drop.FilePaths();
  if (!spec.IsValid() || paths.size() > 100)
    return false;
  for (const std::string& path : paths)
    if (ZFileSpec(CString::FromUTF8(path)) == spec)
      return true;
  return false;
}

void FoldersList::UpdateDropHighlight(Tarvo::CDrop& drop) {
  CPointL where = drop.MouseState().Where();
  GlobalToLocal(where);
  // Asks the base class directly, so the 6 pixels at the right edge that the override leaves out
  // still find a row during a drag.
  FoldersNode* under = AsFolderRow(Tarvo::CListSheet::GetSlotByLocation(where, nullptr));
  auto accepts = [&](FoldersNode* row) {
    return FolderRowAccepts(row, drop) && !DragContainsNode(drop, row->GetNode());
  };
  // Over the same row the highlighted row is asked again, because its answer can change without
  // the pointer leaving it, for instance with the keys held.
  if (under == fHoverRow) {
    if (fDropRow != nullptr && !accepts(fDropRow)) {
      fDropRow->SetDropTarget(false);
      fDropRow = nullptr;
    }
  } else {
    if (fDropRow != nullptr) {
      fDropRow->SetDropTarget(false);
      fDropRow = nullptr;
    }
    if (under != nullptr) {
      if (accepts(under)) {
        fDropRow = under;
        under->SetDropTarget(true);
      } else {
        drop.SetDropAction(0);
      }
    }
  }
  // Remembered even if the row refuses, so that a refusing row is not taken for a new one at the
  // next move.
  fHoverRow = under;
}

void FoldersList::DragMove(const Tarvo::CDrop* d) {
  auto& drop = const_cast<Tarvo::CDrop&>(*d);
  UpdateDropHighlight(drop);
  if (fDropRow == nullptr)
    drop.SetDropAction(0);
  CPointL where = drop.MouseState().Where();
  GlobalToLocal(where);
  const long edges = GetAutoScrollEdges(where);
  // Scrolling changes only with the edges. Going from none to an edge copies the drop, since
  // AutoScrollStep needs it after this call has returned; going from one edge to another leaves
  // the timer running.
  if (edges == fEdges)
    return;
  if (edges == 0) {
    StopAutoScroll();
    fSavedDrop.reset();
  } else if (fEdges == 0) {
    fSavedDrop = std::make_unique<Tarvo::CDrop>(drop);
    StartAutoScroll();
  }
  fEdges = edges;
}

// Also ends DragDrop, so it clears all that a drag leaves in the list: highlight, hover row, timer
// and saved drop.
void FoldersList::DragLeave(const Tarvo::CDrop*) {
  if (fDropRow != nullptr) {
    fDropRow->SetDropTarget(false);
    fDropRow = nullptr;
  }
  fHoverRow = nullptr;
  StopAutoScroll();
  fSavedDrop.reset();
}

void FoldersList::DragDrop(const Tarvo::CDrop* d) {
  auto& drop = const_cast<Tarvo::CDrop&>(*d);
  // Starts from no action, so a drop that no row takes reports 0.
  drop.SetDropAction(0);
  if (fDropRow != nullptr && fDropRow->GetNode()) {
    const bool can = NodeCanBeDropTarget(fDropRow->GetNode(), fLink.Handle()) != 0;
    // Has to run before DragLeave, which clears the fDropRow this call reads.
    DragDropCanBeDropTargetResolved(drop, can);
  }
  DragLeave(d);
  // A drop taken here is no drag out of the program for the pane it came from.
  PaneDragDrop::ClearDragOutPendingInAllPanes();
}

void FoldersList::DragDropCanBeDropTargetResolved(Tarvo::CDrop& drop, bool canBeTarget) {
  FoldersNode* row = fDropRow;
  BrowserWindow* window = GetBrowserWindow();
  // The node's model sets the action by the keys and what the drag allows.
  const bool accepts = canBeTarget && row != nullptr && FolderRowAccepts(row, drop);
  const long action = drop.GetDropAction();
  // Only actions 1 and 2 go on. Below, 2 becomes a copy and 1 a move, except that a collection
  // takes in the items either way.
  if (!accepts || (action != 1 && action != 2)) {
    drop.SetDropAction(0);
    return;
  }
  const NodeRef node = row->GetNode();
  const KelvraCore::OperatorRef op = node->Drop(drop, KelvraCore::CallbackRef(), 0, false, CString());
  if (node->IsArbitraryCollection(nullptr)) {
    DoFileTask(op, new CollectionAddTask(op));
    // The collection's member count shows in the Favorites list.
    if (PlacesList* places = window != nullptr ? FindPlacesList(*window) : nullptr)
      places->RedrawView(false);
    LogUsageEvent("CollectionAdd", "FoldersList::DragDropCanBeDropTargetResolved");
    return;
  }
  if (action == 2) {
    DoFileTask(op, new CopyTask(ServicesOfOwner(window), window, op, false));
    LogUsageEvent("FoldersListCopy", "FoldersList::DragDropCanBeDropTargetResolved");
    return;
  }
  // Moving the folder the window shows: the window goes to its parent.
  NodeRef showAfter;
  if (FoldersNode* selected = AsFolderRow(SelectedSlot()); selected != nullptr && selected->GetNode() &&
                                                     DragContainsNode(drop, selected->GetNode()))
    showAfter = selected->GetNode()->GetParent();
  auto* task = new MoveTask(ServicesOfOwner(window), window, op, true);
  task->SetFolderToShow(showAfter);
  DoFileTask(op, task);
  LogUsageEvent("FoldersListMove", "FoldersList::DragDropCanBeDropTargetResolved");
}

// Auto-scroll ---------------------------------------------------------------------------------------

void FoldersList::StartAutoScroll() {
  // The callback captures this, so the timer must not outlive the list; the destructor stops it
  // first.
  fAutoScroll.Start(GetWindow(), [this] { AutoScrollStep(); });
}

void FoldersList::StopAutoScroll() { fAutoScroll.Stop(); }

void FoldersList::AutoScrollStep() {
  // Scrolling moves the rows under a pointer that may be at rest, so the highlight is worked out
  // again from the saved drop.
  fAutoScroll.Step(*this, [this] {
    if (fSavedDrop)
      UpdateDropHighlight(*fSavedDrop);
  });
}

// Context menu and commands ------------------------------------------------------------------------

Tarvo::CMenu* FoldersList::GetSheetSlotContextMenu(Tarvo::CListSheetSlot& slot, bool* selectFirst) {
  if (selectFirst != nullptr)
    *selectFirst = true;
  CloseEditField();
  // Made on first use and kept; Populate refills it for each click.
  if (!fContextMenu)
    fContextMenu = std::make_unique<FolderContextMenu>();
  FoldersNode* row = AsFolderRow(&slot);
  // The chosen command does not say which row it is for, so HandleCommand takes the row from here.
  // ForgetRow clears it if the row goes first.
  fContextRow = row;
  BrowserWindow* window = GetBrowserWindow();
  static_cast<FolderContextMenu*>(fContextMenu.get())
      ->Populate(row != nullptr ? row->GetNode() : NodeRef(),
                 window != nullptr ? window->GetServices().Application() : nullptr);
  return fContextMenu.get();
}

bool FoldersList::HandleMenu(const Tarvo::CMenuMessage& message) {
  return Tarvo::CListSheet::HandleMenu(message);
}

bool FoldersList::HandleCommand(const Tarvo::CCommandMessage& message) {
  // Reached directly from the keyboard and by a posted message from the shortcut menu; both put
  // the row into fTrashRow beforehand. It is cleared at once, so that a later command does not act
  // on the same row again.
  if (message.ID() == Tarvo::CObjID("MoveToTrash")) {
    LogCommandEvent(message, "FoldersList::HandleCommand");
    BrowserWindow* window = GetBrowserWindow();
    FoldersNode* row = fTrashRow;
    fTrashRow = nullptr;
    if (window == nullptr || window->GetNodeAdapter() == nullptr || row == nullptr ||
        !row->GetNode())
      return true;
    const KelvraCore::OperatorRef op =
        KelvraNode::MoveToTrash({row->GetNode()}, KelvraCore::CallbackRef(), 0, false, CString());
    auto* task = new DeleteTask(ServicesOfOwner(window), window, op);
    // The folder to show after the deletion is set only when the parent is itself a folder row.
    if (auto* parent = dynamic_cast<FoldersNode*>(row->GetParent()))
      task->SetFolderToShow(parent->GetNode());
    DoFileTask(op, task);
    return true;
  }
  FoldersNode* row = fContextRow;
  // Commands outside the shortcut menu's table return false here and go on to the base list.
  if (HandleFolderContextCommand(*this, row, message))
    return true;
  return Tarvo::CListSheet::HandleCommand(message);
}

} // namespace KelvraUI
