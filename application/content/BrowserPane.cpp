//===- application/content/BrowserPane.cpp - The content area of a browser window ===//
#include "application/content/BrowserPane.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "application/content/BrowserCell.h"
#include "application/content/BrowserCellRenderer.h"
#include "application/content/BrowserPaneHost.h"
#include "application/content/BrowserPanePrerequisites.h"
#include "application/content/CellImageCache.h"
#include "application/content/CellLayerSizes.h"
#include "application/content/ClassicBrowserNodeAdapter.h"
#include "application/content/ContentSource.h"
#include "application/content/DevelopSettingsPaste.h"
#include "application/content/Draw2DContext.h"
#include "application/content/ItemKeys.h"
#include "application/content/ListViewHeader.h"
#include "application/content/PaneDragDrop.h"
#include "application/content/PaneInlineRename.h"
#include "application/content/PaneLoading.h"
#include "application/content/PaneReveal.h"
#include "application/content/PaneSelectionCommands.h"
#include "application/content/PaneSorting.h"
#include "application/content/PaneTips.h"
#include "application/content/PaneUserOrder.h"
#include "application/content/RendererDetails.h"
#include "application/content/RendererGrid.h"
#include "application/content/RendererList.h"
#include "application/content/SmoothScroll.h"
#include "application/content/ThumbnailContextMenu.h"
#include "application/content/ToolbarButtonGraphic.h"
#include "application/content/XmlStack.h"
#include "application/filter/FilterSet.h"
#include "application/shell/InterfaceTheme.h"
#include "application/shell/PApplication.h"
#include "application/shell/PPreferences.h"
#include "core/cache/InfosetKinds.h"
#include "core/cache/KelvraNode.h"
#include "core/services/CoreSettings.h"
#include "framework/docking/CDrop.h"
#include "framework/docking/CTabDrag.h"
#include "framework/drawing/CRegion.h"
#include "framework/drawing/CSystemPort.h"
#include "framework/layout/SmoothInterpolation.h"
#include "framework/menus/CMenu.h"
#include "framework/runtime/CKeyboard.h"
#include "framework/runtime/CProcess.h"
#include "framework/runtime/CProcessEvent.h"
#include "framework/runtime/CValueMessage.h"
#include "framework/runtime/FrameworkIDs.h"
#include "framework/views/CBuilders.h"
#include "framework/views/CTip.h"
#include "framework/views/CView.h"
#include "framework/windows/CWindow.h"
#include "platform/loop/PlatEvent.h"

namespace KelvraUI {

using Tarvo::CPointL;
using Tarvo::CRectL;
using Tarvo::CRegion;
using Tarvo::CString;

namespace {

// Runs a browser window's content area: it holds the cells, draws them, and turns clicks, keys and
// scrolling into selection changes and window commands. Cells lie in two blocks, the shown one
// owned by the cell sheet and a hidden one owned by the pane; BuildCells renews both before the
// content source lists items through the adapter registered with the host. Layout, sorting,
// loading, dragging, tips and renaming go to part objects made in Construct, which both
// constructors run before anything else uses the pane. The selected nodes are cached behind
// fSelectionDirty, so code that changes cells or their selection sets that flag.
constexpr int32_t kAdapterPlace = 1;
// The sheet's option word of the pane.
constexpr uint32_t kPaneCellOptions = 0x230;

// The marker is the address with all bits set, which no real cell has. It may be compared with a
// cell pointer but never dereferenced, so code that accepts kAfterLastCell must test for it before
// using the cell.
BrowserCell* AfterLastCellMarker() {
  static BrowserCell* const marker = reinterpret_cast<BrowserCell*>(static_cast<intptr_t>(-1));
  return marker;
}

} // namespace

BrowserCell* const BrowserPane::kAfterLastCell = AfterLastCellMarker();

// The texts have a fixed priority: the document's own message, then the filter message, then the
// status text. The line about hidden items is added only under the two built-in texts. With no
// filter, status "Idling" and hiddenCount 3, the result is "No items to display" with "3 items
// hidden" below; with status "Reading" it is just "Reading".
EmptyPaneMessage ChooseEmptyPaneMessage(const CString& documentText, const CString& statusText,
                                        bool filterActive, int32_t hiddenCount) {
  EmptyPaneMessage m;
  if (!documentText.IsEmpty()) {
    m.text = documentText;
    return m;
  }
  bool ours = false;
  if (!filterActive) {
    // Only this copy is lowered for the comparison; a status that gets shown keeps its own
    // capitals. The lambda takes unsigned char because std::tolower is undefined for negative
    // values, which the bytes of a UTF-8 text can have where char is signed.
    std::string status = statusText.UTF8String();
    std::transform(status.begin(), status.end(), status.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (status.empty() || status == "idling") {
      m.text = CString("$$$/Kelvra/BrowserPane/NoItems=No items to display").ConvertZString();
      ours = true;
    } else {
      m.text = statusText;
    }
  } else {
    m.text = CString("$$$/Kelvra/BrowserPane/SomeItemsFiltered=No items to display with current "
                     "filter.")
                 .ConvertZString();
    ours = true;
  }
  // Zero hidden items leave the second line empty, and one item has its own text so that the
  // plural is never shown with 1.
  if (ours && hiddenCount == 1) {
    m.subText = CString("$$$/Kelvra/BrowserPane/SingleHiddenItem=1 item hidden").ConvertZString();
  } else if (ours && hiddenCount > 1) {
    m.subText = CString("$$$/Kelvra/BrowserPane/MoreThanOneHiddenItems=^0 items hidden")
                    .ConvertZString()
                    .ReplaceHatParam(0, CString(std::to_string(hiddenCount).c_str()));
  }
  return m;
}

// Construction -------------------------------------------------------------------------

BrowserPane::BrowserPane(Tarvo::CView& parent, const CRectL& frame, BrowserPaneHost* host)
    : Tarvo::CCellSheet(parent, frame, Tarvo::kView_NoOptions,
                        Tarvo::kBind_Scrollable | Tarvo::kBind_LimitTopLeft, Tarvo::CObjID(),
                        kPaneCellOptions, CRectL(1, 1, 1, 1), CPointL(0, 0), CPointL(1, 1), 0) {
  Construct(host);
}

// The pane starts without a host here: Construct gets null and makes a NoWindowPaneHost, so fHost
// and fSource are usable until SetHost gives the real one.
BrowserPane::BrowserPane(Tarvo::CView& parent, Tarvo::CExpressView& layout)
    : Tarvo::CCellSheet(parent, layout) {
  // The layout gives frame, options, binding and identifier; the cells'
  // geometry and options are the pane's own.
  SetCellOptions(0x3FF, false);
  // The call before clears the ten low option bits, whatever the layout put there; 0x230 lies
  // wholly within 0x3FF, so after this line those bits are exactly the pane's own.
  SetCellOptions(kPaneCellOptions, true);
  SetCellInfo(0, CPointL(0, 0), CPointL(1, 1), CRectL(1, 1, 1, 1), false, false, false, false,
              false, false, true);
  Construct(nullptr);
}

namespace {
class PaneBuilder : public Tarvo::CPaneBuilder<Tarvo::CPane> {
public:
  PaneBuilder() : Tarvo::CPaneBuilder<Tarvo::CPane>("BrowserPane") {}
  Tarvo::CPane* Build(Tarvo::CView& parent, Tarvo::CExpressView& view) override {
    return new BrowserPane(parent, view);
  }
};
} // namespace

// The builder is a function static, made at the first call and living until the program ends.
// RegisterContentClasses calls this and drops the result, since making the builder is all it
// needs.
Tarvo::CViewBuilderBase* BrowserPane::GetBuilder() {
  static PaneBuilder builder;
  return &builder;
}

void RegisterContentClasses() {
  BrowserPane::GetBuilder();
  Tarvo::ToolbarButtonGraphic::Register();
}

void UnregisterContentClasses() { Tarvo::ToolbarButtonGraphic::Unregister(); }

// Moves the adapter from one host to another. It is unregistered while fHost still points to the
// old host, then registered with the new one. Null selects the pane's own windowless host, which
// is made once and kept for later calls, so fHost is never null after Construct.
void BrowserPane::SetHost(BrowserPaneHost* host) {
  fHost->UnregisterNodeAdapter(kAdapterPlace);
  if (host == nullptr) {
    if (!fOwnHost)
      fOwnHost = std::make_unique<NoWindowPaneHost>();
    host = fOwnHost.get();
  }
  fHost = host;
  // The content source belongs to the host, so the pointer has to change with it; otherwise the
  // next BuildCells would start a listing in the old host's source.
  fSource = &fHost->GetContentSource();
  fHost->RegisterNodeAdapter(kAdapterPlace, fAdapter.get());
}

// Makes the parts, then settles the host, then makes what needs the host. The order matters in
// places: the source is read from the host, the adapter must exist before it is registered, and
// the pane joins the live panes only at the end, when its parts and lists are there.
void BrowserPane::Construct(BrowserPaneHost* host) {
  fCellLayerSizes = std::make_unique<CellLayerSizes>();
  PaneSite& site = *this;
  fDrags = std::make_unique<PaneDragDrop>(*this, site);
  fLayout = std::make_unique<PaneLayout>(*this);
  fCommands = std::make_unique<PaneSelectionCommands>(*this, site);
  fSorting = std::make_unique<PaneSorting>(*this, site);
  fTips = std::make_unique<PaneTips>(*this);
  fLoading = std::make_unique<PaneLoading>(*this, site);
  fUserOrderPart = std::make_unique<PaneUserOrder>(*this);
  fRenaming = std::make_unique<PaneInlineRename>(*this);
  fReveal = std::make_unique<PaneReveal>();
  fHost = host;
  if (fHost == nullptr) {
    fOwnHost = std::make_unique<NoWindowPaneHost>();
    fHost = fOwnHost.get();
  }
  fSource = &fHost->GetContentSource();
  fRenderer = std::make_unique<RendererGrid>(*this);
  fAdapter = std::make_unique<ClassicBrowserNodeAdapter>(*this);
  fHost->RegisterNodeAdapter(kAdapterPlace, fAdapter.get());
  // The hidden list stays the pane's own and is deleted by it, while the shown list made below is
  // handed to the sheet through SetCells and is reached through Cells() from then on.
  fHiddenCells = std::make_unique<Tarvo::CCellList>(0, kBlockGrowth);
  fStacks = std::make_unique<XmlStack>();
  fFilterSet = std::make_unique<FilterSet>();
  SetCells(new Tarvo::CCellList(0, kBlockGrowth));
  fLoading->MakeTimer();
  PPreferences::AddListener(this);
  fPrerequisites = std::make_unique<BrowserPanePrerequisites>(*this);
  PaneDragDrop::RegisterLivePane(this, true);
}

// Teardown may have run already through DestructPane; fDisposed keeps it from running twice. The
// qualified name makes plain that this class's version runs, as virtual calls in a destructor go
// no further down.
BrowserPane::~BrowserPane() {
  if (!fDisposed)
    BrowserPane::DestructPane();
}

// Undoes Construct. Timers and listeners go first because they call back into the pane, then the
// links from host and header, then the renderer and the hidden cells, then the sheet with its own
// cells. The adapter is destroyed last, after it was unregistered from the host.
void BrowserPane::DestructPane() {
  ForgetPaneForDevelopSettings(*this);
  if (fDisposed)
    return;
  // Set before the teardown starts, so that a call coming back here while the parts are being
  // released returns at once.
  fDisposed = true;
  PaneDragDrop::RegisterLivePane(this, false);
  fDrags->ReleaseTimers();
  fTips->ClearTip();
  fTypedTextTimer.reset();
  fLayout->ReleaseTimers();
  fPrerequisites.reset();
  fLoading->StopTimer();
  fSorting->ReleaseTimer();
  fUserOrderPart->ReleaseTimer();
  PPreferences::RemoveListener(this);
  fHost->UnregisterNodeAdapter(kAdapterPlace);
  // The header is not owned here: it is only told to forget the pane, so that it does not keep a
  // pointer to a destroyed one.
  if (fListViewHeader != nullptr)
    fListViewHeader->SetPane(nullptr);
  fListViewHeader = nullptr;
  fRenderer.reset();
  if (fHiddenCells) {
    fHiddenCells->DeleteAndRemoveAll();
    fHiddenCells.reset();
  }
  Tarvo::CCellSheet::DestructPane();
  fAdapter.reset();
}

BrowserWindow* BrowserPane::GetBrowserWindow() const { return fHost->GetWindow(); }

// Keeps four styles in a fixed order that GetCellTextStyle relies on: 0 and 1 are the text
// selected and unselected, 2 and 3 the name selected and unselected. Even places are therefore the
// selected ones.
void BrowserPane::SetCellTextStyles(const TextStyle& selected, const TextStyle& unselected,
                                    const TextStyle& nameSelected, const TextStyle& nameUnselected,
                                    int32_t textLineHeight, int32_t nameLineHeight) {
  if (!fCellTextStyles)
    fCellTextStyles = std::make_unique<TextStyle[]>(4);
  fCellTextStyles[0] = selected;
  fCellTextStyles[1] = unselected;
  fCellTextStyles[2] = nameSelected;
  fCellTextStyles[3] = nameUnselected;
  fTextLineHeight = textLineHeight;
  fNameLineHeight = nameLineHeight;
}

// Before styles are set, or for a place outside 0 to 3, a general content style is used instead.
// The argument there says whether the selected look is wanted: 0 and 2 ask for it, while 1, 3 and
// anything out of range do not.
const TextStyle& BrowserPane::GetCellTextStyle(int32_t which) const {
  if (!fCellTextStyles || which < 0 || which > 3)
    return GetContentTextStyle(which == 0 || which == 2);
  return fCellTextStyles[static_cast<size_t>(which)];
}

// Takes the height a cell lost against its natural size off the thumbnail size. With a thumbnail
// size of 200, a natural cell height of 250 and an actual height of 220, the result is 200 + 220 -
// 250 = 170. A very low cell gives 0 rather than a negative extent.
int32_t BrowserPane::GetNaturalCellExtent() const {
  // A cell that Grid Lock made shorter than its natural size gives up
  // picture height, never its lines of text under the picture.
  return std::max(0, GetThumbnailSize() + ActualCellSize().y - fLayout->GetNaturalCellSize().y);
}

void BrowserPane::SetRenderer(std::unique_ptr<BrowserCellRenderer> renderer) {
  fRenderer = std::move(renderer);
}

// Links header and pane both ways and unlinks a different header first, so that two headers never
// point to this pane. The renderer is looked up at this moment: a pane whose renderer is not a
// RendererList gives the header null, so the list renderer has to be in place before this call.
// Null only removes the link.
void BrowserPane::SetListViewHeader(ListViewHeader* header) {
  if (fListViewHeader != nullptr && fListViewHeader != header)
    fListViewHeader->SetPane(nullptr);
  fListViewHeader = header;
  if (header != nullptr) {
    header->SetPane(this);
    header->SetRenderer(dynamic_cast<RendererList*>(fRenderer.get()));
  }
}

// Hidden cells are included because they can be shown again later and would otherwise come back
// with the stripe of their old row.
void BrowserPane::InvalidateCellLayouts() {
  for (long i = 0; i < GetShownCellCount(); ++i)
    if (BrowserCell* cell = GetShownCell(i))
      cell->ForgetRowStripe();
  if (fHiddenCells)
    for (unsigned long i = 0; i < fHiddenCells->Count(); ++i)
      if (auto* cell = dynamic_cast<BrowserCell*>((*fHiddenCells)[i]))
        cell->ForgetRowStripe();
}

double BrowserPane::GetLoadStartTime() const { return fHost->GetLoadStartTime(); }

// Cell blocks ---------------------------------------------------------------------------

int32_t BrowserPane::GetShownCellCount() const {
  return Cells() != nullptr ? static_cast<int32_t>(Cells()->Count()) : 0;
}

// An index outside the block gives null, so callers may pass the result of CellToIndex for an
// empty place behind the last cell. The sign is tested before the cast, since a negative index
// would turn into a huge unsigned one.
BrowserCell* BrowserPane::GetShownCell(long index) const {
  if (Cells() == nullptr || index < 0 || static_cast<unsigned long>(index) >= Cells()->Count())
    return nullptr;
  return static_cast<BrowserCell*>((*Cells())[static_cast<unsigned long>(index)]);
}

int32_t BrowserPane::GetHiddenCellCount() const {
  return fHiddenCells ? static_cast<int32_t>(fHiddenCells->Count()) : 0;
}

BrowserCell* BrowserPane::GetHiddenCell(long index) const {
  if (!fHiddenCells || index < 0 || static_cast<unsigned long>(index) >= fHiddenCells->Count())
    return nullptr;
  return static_cast<BrowserCell*>((*fHiddenCells)[static_cast<unsigned long>(index)]);
}

// Finds a cell's index, or -1, without walking the whole block where it can. It looks outward from
// the place the cell remembers, then checks whether the cell sits in the other block, and only
// then walks everything. A cell with hint 20 before which three cells were inserted is found at 23
// after trying 20, 21, 19, 22 and 18. The hint is only a guess: each place is compared with the
// cell before it is believed.
long BrowserPane::IndexOfCell(const Tarvo::CCellList* block, const BrowserCell* cell) {
  if (block == nullptr || cell == nullptr)
    return -1;
  const long count = static_cast<long>(block->Count());
  const long hint = cell->fPlaceHint;
  if (hint >= 0) {
    // Near where it was last put or found: cells placed or taken out
    // before it move it by as many places.
    constexpr long kReach = 8;
    for (long d = 0; d <= kReach; ++d) {
      if (hint + d < count && (*block)[static_cast<unsigned long>(hint + d)] == cell)
        return cell->fPlaceHint = static_cast<int32_t>(hint + d);
      // The hint can lie beyond the end after cells were removed, so the downward step tests the
      // upper bound as well as zero. Distance 0 is skipped because the test above has already
      // looked there.
      if (d > 0 && hint - d >= 0 && hint - d < count &&
          (*block)[static_cast<unsigned long>(hint - d)] == cell)
        return cell->fPlaceHint = static_cast<int32_t>(hint - d);
    }
    // At that place in the pane's other block: a cell lies in one block.
    const BrowserPane& pane = cell->GetPane();
    const Tarvo::CCellList* other = block == pane.Cells()              ? pane.fHiddenCells.get()
                                    : block == pane.fHiddenCells.get() ? pane.Cells()
                                                                       : nullptr;
    if (other != nullptr && hint < static_cast<long>(other->Count()) &&
        (*other)[static_cast<unsigned long>(hint)] == cell)
      return -1;
  }
  // The whole block, every cell's place noted on the way, so that the
  // lookups that follow a change of many places find theirs at once.
  long found = -1;
  // The walk goes on after the cell is found, since its second purpose is to refresh the hints of
  // all cells in the block. A cell that is not here keeps its old hint.
  for (long i = 0; i < count; ++i) {
    auto* at = static_cast<BrowserCell*>((*block)[static_cast<unsigned long>(i)]);
    if (at == nullptr)
      continue;
    at->fPlaceHint = static_cast<int32_t>(i);
    if (at == cell && found < 0)
      found = i;
  }
  return found;
}

// Keeps the index from nodes to cells in step when a cell gets, changes or loses its node; null
// stands for no node on either side. Several cells may have the same node, so only the entry with
// this very cell is erased. When both nodes are the same, one entry is added and one erased, which
// leaves the count unchanged.
void BrowserPane::NoteCellNode(BrowserCell* cell, const KelvraCore::KelvraNode* was,
                               const KelvraCore::KelvraNode* now) {
  if (now != nullptr)
    fCellsOfNode.emplace(now, cell);
  if (was == nullptr)
    return;
  auto [first, last] = fCellsOfNode.equal_range(was);
  for (; first != last; ++first)
    if (first->second == cell) {
      fCellsOfNode.erase(first);
      return;
    }
}

// Appends a new cell to one of the blocks and returns it, or null when that block does not exist,
// as the hidden one does not after DisposeCells. The sheet's cell count is raised for shown cells
// only, because the sheet knows nothing of the hidden block.
BrowserCell* BrowserPane::AddCell(const BrowserNodeRef& node, bool shown) {
  Tarvo::CCellList* block = shown ? Cells() : fHiddenCells.get();
  if (block == nullptr)
    return nullptr;
  auto* cell = static_cast<BrowserCell*>(block->AppendOrDelete(new BrowserCell(*this, node)));
  // The cell was appended, so its index is the count less one: as the fifth cell it gets hint 4,
  // and the first IndexOfCell finds it at once.
  cell->fPlaceHint = static_cast<int32_t>(block->Count() - 1);
  cell->SetCellNumber(fSorting->TakeCellNumber());
  cell->SetInShownList(shown);
  cell->Subscribe();
  if (shown)
    SetCellCount(static_cast<long>(Cells()->Count()), static_cast<long>(Cells()->Count()) - 1, true,
                 false);
  fSelectionDirty = true;
  return cell;
}

// Looks only at the cells in view, so the cost depends on the window and not on the folder's size.
// A result of -1 can therefore mean that the cell is scrolled out of view, not that it is gone;
// IndexOfCell answers for the whole block.
long BrowserPane::FindVisibleCellIndex(const BrowserCell* cell) const {
  CRectL view;
  GetView(view);
  CRectL range;
  if (cell == nullptr || !DrawRectToCellRange(view, range))
    return -1;
  for (int32_t row = range.top; row <= range.bottom; ++row)
    for (int32_t column = range.left; column <= range.right; ++column) {
      const long index = CellToIndex(CPointL(column, row));
      if (GetShownCell(index) == cell)
        return index;
    }
  return -1;
}

// Batched loading ------------------------------------------------------------------------

long BrowserPane::BuildCells() {
  // A new node: new empty blocks, then the source lists its children.
  Tarvo::CCellList* shown = new Tarvo::CCellList(0, kBlockGrowth);
  SetCells(shown);
  // The old hidden cells are deleted before their list is replaced, because they belong to the
  // previous listing and the new one brings its own.
  if (fHiddenCells)
    fHiddenCells->DeleteAndRemoveAll();
  fHiddenCells = std::make_unique<Tarvo::CCellList>(0, kBlockGrowth);
  // The folder's stacks, read back from its document; cells join them by
  // key as they arrive.
  fStacks = std::make_unique<XmlStack>(fHost->GetCurrentNode());
  // Another node gets its own categories, with the checks of those it
  // shares with the last one (the filter follows the user from folder to
  // folder until it is cleared); the same node counts its items again as
  // they arrive.
  if (const BrowserNodeRef current = fHost->GetCurrentNode(); current != fFilterSet->GetNode()) {
    fFilterSet->SetNode(current);
  } else {
    fFilterSet->ForgetAllNodes();
  }
  RefreshFilterPanel();
  // The saved order text is read into the stacks object made above, and before the listing starts,
  // so that arriving cells find their stacks already known.
  if (CString text; fHost->GetUserSortOrderText(text))
    fStacks->ReadStacks(text);
  // The phase is set before the listing is started, so that items handed over during the call
  // already find the pane loading.
  fLoadPhase = kLoading;
  fSource->StartListing(*fAdapter);
  // Counts only what has arrived by now; a source that delivers its items later leaves this at 0,
  // and AddItems brings the rest.
  return GetShownCellCount();
}

// Afterwards there is no hidden block at all, not an empty one. The hidden cell accessors and
// AddCell test for that.
void BrowserPane::DisposeCells() {
  Tarvo::CCellSheet::DisposeCells();
  if (fHiddenCells) {
    fHiddenCells->DeleteAndRemoveAll();
    fHiddenCells.reset();
  }
}

// The images are parked before the sheet rebuilds, while the cells that hold them still exist;
// afterwards the walk would meet the new cells. The selection is reported as changed at the end,
// since what was selected in the old cells no longer holds.
void BrowserPane::RebuildCells(bool immediately) {
  ParkCellImages();
  Tarvo::CCellSheet::RebuildCells(immediately);
  SelectionChanged(Tarvo::kValue_Changed, immediately);
}

void BrowserPane::SetStatusText(const CString& text, bool flag) {
  if (text == fStatusText)
    return;
  fStatusText = text;
  fStatusFlag = flag;
  fHost->UpdateStatusText();
}

// Returns a reference to one of three lists: an empty one, the pending selection of a reveal, or
// the collected selection. A later call may clear or refill that list, so a caller that changes
// the selection meanwhile must copy what it needs. The nodes come in the order of the shown cells.
KelvraCore::NodeList& BrowserPane::GetSelectedNodes(bool refresh) {
  // Allocated once and never deleted, so references to it stay valid while the program ends. It is
  // cleared at each use because callers get it by a reference they can write to.
  static KelvraCore::NodeList* const none = new KelvraCore::NodeList();
  if (GetShownCellCount() == 0 || fHost->GetContentAreaType() == 2) {
    none->clear();
    return *none;
  }
  // A real change of the selection outranks the pending one and drops it. While nothing has
  // changed, the pending selection is the answer, even for a call with refresh.
  if (fSelectionDirty)
    fReveal->GetPendingSelection().clear();
  else if (!fReveal->GetPendingSelection().empty())
    return fReveal->GetPendingSelection();
  // The call after a refreshing one collects again too. For the calls refresh, plain, plain on an
  // unchanged selection, the first two walk the cells and the third returns the cached list.
  if (!fSelectionDirty && !refresh && !fLastSelectionRefresh)
    return fSelectedNodes;
  fLastSelectionRefresh = refresh;
  fSelectionDirty = false;
  fCommands->ForgetOpeners();
  fSelectedNodes.clear();
  for (int32_t i = 0; i < GetShownCellCount(); ++i) {
    BrowserCell* cell = GetShownCell(i);
    if (!cell->IsSelected())
      continue;
    if (cell->GetNode())
      fSelectedNodes.push_back(cell->GetNode());
    // A collapsed stack shows only its top cell, so the other members are added here when the
    // stack is selected as a whole. Otherwise only the top's own node counts.
    if (cell->IsCollapsedStackTop() && cell->IsWholeStackSelected())
      CollectStackMembers(cell->GetStackNumber(), fSelectedNodes);
  }
  return fSelectedNodes;
}

// Brings the cells in line with an array of flags by index and returns whether a cell changed.
// Cells beyond the array's end are deselected, so an empty array clears the selection. The
// document event goes out before the first cell changes, and the change itself is reported only
// after the cells have been redrawn.
bool BrowserPane::SetSelection(const Tarvo::CSelectionArray& selection, long value,
                               bool immediately) {
  if (!fSelectedNodes.empty() || selection.Count() > 0)
    fSelectionDirty = true;
  if (fSelectionDirty)
    fHost->DispatchDocumentEvent("selectionsChanging", "isContext", "false");
  CRectL view;
  GetView(view);
  CRegion region;
  int32_t changed = 0;
  const long count = GetShownCellCount();
  for (long i = 0; i < count; ++i) {
    BrowserCell* cell = GetShownCell(i);
    const bool on = static_cast<unsigned long>(i) < selection.Count() &&
                    selection[static_cast<unsigned long>(i)];
    if (cell == nullptr || cell->IsSelected() == on)
      continue;
    cell->SetSelected(on);
    // The region is built up only as far as the redraw limit, while the count goes on.
    // RedrawCellRegion sees the higher count and redraws the whole view, so the incomplete region
    // is not used.
    if (++changed <= kSelectedRedrawLimit)
      region = CRegion(region, CRegion(GetCellRectAt(i) & view), &CRegion::UnionF);
  }
  if (changed == 0)
    return false;
  RedrawCellRegion(region, changed, immediately);
  SelectionChanged(value, immediately);
  return true;
}

void BrowserPane::SelectAllCells() {
  SetSelection(Tarvo::CSelectionArray(static_cast<unsigned long>(GetShownCellCount()), true, 16),
               Tarvo::kValue_Changed, false);
  // Set once more because a listener told of the change may already have asked for the selected
  // nodes, which clears the flag.
  fSelectionDirty = true;
}

// Stack tops are marked as wholly selected before the sheet selects the cells, so that a listener
// collecting the nodes during the notification already gets the members of collapsed stacks.
void BrowserPane::SelectAll(long value, bool immediately) {
  for (int32_t i = 0; i < GetShownCellCount(); ++i)
    if (BrowserCell* cell = GetShownCell(i); cell->IsStackTop())
      cell->SetWholeStackSelected(true);
  Tarvo::CCellSheet::SelectAll(value, immediately);
  fSelectionDirty = true;
}

// Every selection change passes through here. The cache is marked stale first, so that anyone
// asking for the nodes while being told of the change gets the new ones; then the develop and
// ingredient flags are renewed, and the host and scripts hear of it last.
void BrowserPane::SelectionChanged(long value, bool immediately) {
  fSelectionDirty = true;
  Tarvo::CCellSheet::SelectionChanged(value, immediately);
  // Only changes of a cell or of the whole selection are reported.
  if (value != Tarvo::kValue_Default && value != Tarvo::kValue_Changed)
    return;
  // The window's menus read the flags made from the selection.
  if (GetBrowserWindow() != nullptr) {
    fCommands->UpdateDevelopSettingsState(false);
    fCommands->UpdateIngredientsState();
  }
  const double now = Tarvo::CSystemTime::Now().Seconds();
  // A change is rapid when it follows the previous one within 0.166 seconds; a negative time means
  // there was none before. Changes at 10.00, 10.10 and 10.30 seconds give not rapid, rapid and not
  // rapid, if the first has no predecessor. The time is stored at each change, so a long quick run
  // stays rapid throughout.
  const bool rapid = fLastSelectionChange >= 0 && now - fLastSelectionChange < 0.166;
  fLastSelectionChange = now;
  fHost->SelectionChanged(rapid);
  fHost->DispatchDocumentEvent("selectionsChanged", nullptr, nullptr);
}

void BrowserPane::ScrollToFocusCell() {
  long first = 0, last = 0, count = 0;
  if (GetSelected(first, last, count))
    ScrollCellIntoView(first, false);
}

void BrowserPane::RefreshCellSizes() {
  for (int32_t i = 0; i < GetShownCellCount(); ++i)
    GetShownCell(i)->InvalidateSize();
}

// Cell images ----------------------------------------------------------------------------------

void BrowserPane::GetVisibleCellRange(long& first, long& end, long& count) const {
  // Gives a half-open range: first is in view and end is one past the last. If the corners of the
  // view map to the indexes 8 and 15 and 14 cells are shown, first is 8 and end is min(16, 14) =
  // 14. With no cells or no cell range in view, both are 0.
  count = GetShownCellCount();
  first = end = 0;
  CRectL view;
  const_cast<BrowserPane*>(this)->GetView(view);
  CRectL range;
  if (count == 0 || !const_cast<BrowserPane*>(this)->DrawRectToCellRange(view, range))
    return;
  first = std::min(CellToIndex(CPointL(range.left, range.top)), count);
  end = std::min(CellToIndex(CPointL(range.right, range.bottom)) + 1, count);
  if (end < first)
    end = first;
}

// Runs once scrolling has settled, not at each step. The visible range is adjusted by the image
// cache's capacity before the rest is released, so that cells near the view can keep their
// pictures; without prerequisites the budget is 0.
void BrowserPane::ReleaseOffscreenCellImages() {
  long first = 0, end = 0, count = 0;
  GetVisibleCellRange(first, end, count);
  int64_t from = first, to = end;
  const int32_t budget = fPrerequisites ? fPrerequisites->GetImageCacheCapacity() : 0;
  ExtendCellRange(budget, count, from, to);
  for (long i = 0; i < count; ++i)
    if (i < from || i >= to)
      GetShownCell(i)->ReleaseImage();
}

// Besides dropping the images this resets each cell to not examined, recomputes sizes and redraws.
// ReleaseCellImages below only drops images and leaves the rendition states and cell sizes as they
// are.
void BrowserPane::ReleaseAllCellImages() {
  for (int32_t i = 0; i < GetShownCellCount(); ++i) {
    BrowserCell* cell = GetShownCell(i);
    cell->SetRenditionState(BrowserCell::kNotExamined);
    cell->ReleaseImage();
  }
  if (fPrerequisites)
    fPrerequisites->GetCellImageCache().SetThumbnailSize(0);
  RefreshCellSizes();
  InvalidateView();
}

// Without all, the images of the cells in view are kept and only those before first or from end on
// are released.
void BrowserPane::ReleaseCellImages(bool all) {
  if (fPrerequisites)
    fPrerequisites->GetCellImageCache().SetThumbnailSize(0);
  long first = 0, end = 0, count = 0;
  GetVisibleCellRange(first, end, count);
  for (long i = 0; i < count; ++i)
    if (all || i < first || i >= end)
      GetShownCell(i)->ReleaseImage();
}

// Hands images of the present cells to the cache so that a rebuild can use them again. The cache
// is given the current thumbnail size first. The walk starts at the first cell and counts only
// images the cache took, up to twice the number of visible cells: 12 in view allow 24. With
// nothing in view nothing is parked.
void BrowserPane::ParkCellImages() {
  if (!fPrerequisites || Cells() == nullptr)
    return;
  CellImageCache& cache = fPrerequisites->GetCellImageCache();
  cache.SetThumbnailSize(GetThumbnailSize());
  long first = 0, end = 0, count = 0;
  GetVisibleCellRange(first, end, count);
  const long most = 2 * std::max<long>(end - first, 0);
  long parked = 0;
  for (long i = 0; i < count && parked < most; ++i)
    if (GetShownCell(i)->ParkImage(cache))
      ++parked;
}

// Small thumbnails get no inset: a size of 48 still gives 0, and 49 gives 7.
int32_t BrowserPane::GetCellInset() const { return GetThumbnailSize() <= 48 ? 0 : 7; }

void BrowserPane::ForgetFilterResults() {
  for (int32_t i = 0; i < GetShownCellCount(); ++i)
    GetShownCell(i)->SetFilterTested(false);
}

void BrowserPane::ForgetCellInStacks(const BrowserCell* cell) {
  if (fStacks)
    fStacks->ForgetCell(cell);
}

// View modes, thumbnail size and layout ------------------------------------------------------

int32_t BrowserPane::CountTextLines() const {
  PPreferences* prefs = GetPreferences();
  if (prefs == nullptr)
    return GetTextLineCount();
  int32_t lines = prefs->GetShowName() ? 1 : 0;
  for (int line = 1; line <= 4; ++line)
    lines += prefs->GetShowExtraMetadataLine(line) ? 1 : 0;
  return lines;
}

void BrowserPane::InitializeView() {
  SetInvalidOnActivate(false);
  Tarvo::CCellSheet::InitializeView();
  // A stored size of 0 counts as none stored, and the thumbnail view then starts at 200.
  const int32_t size = fLayout->ReadThumbnailSizePref(kThumbnailView);
  fLayout->SetViewMode(kThumbnailView);
  fLayout->ApplyLayout(size != 0 ? size : 200, 1, false, CountTextLines(), 2, false, false);
}

// Drawing -------------------------------------------------------------------------------

CRectL BrowserPane::GetCellRectAt(long index) const {
  if (index < 0 || index >= CellCount())
    return CRectL();
  return GetCellRect(IndexToCell(index));
}

// Scrolling ------------------------------------------------------------------------------------

void BrowserPane::GetWheelScroll(CPointL& delta, int32_t& axis, int32_t count,
                                 const Tarvo::CKeyboardMod&) const {
  CPointL line, page;
  GetScrollIncrements(line, page);
  delta = CPointL(-count * line.x, -count * line.y);
  if (fLayout->GetOrientation() == 0 && axis == 2)
    axis = 1;
}

void BrowserPane::AdjustView(const CRectL& delta) { fLayout->AdjustView(delta); }

// A line is one cell with its gap; a page is the view less one line, so that a row or column stays
// in sight. A view 700 high with cells of 200 and a gap of 10 gives a line of 210 and a page of
// 490. A view no larger than a line is paged by its size less 10.
void BrowserPane::GetScrollIncrements(CPointL& line, CPointL& page) const {
  const CPointL cell = ActualCellSize();
  const CPointL gap = CellSpacing();
  line = CPointL(std::max(1, cell.x + gap.x), std::max(1, cell.y + gap.y));
  const CRectL view = View();
  page.x = view.Width() > line.x ? view.Width() - line.x : view.Width() - 10;
  page.y = view.Height() > line.y ? view.Height() - line.y : view.Height() - 10;
  // With the grid locked, a page is exactly the locked number of rows or columns, so 3 rows of 210
  // give 630. A locked count of 0 leaves that direction as computed above.
  if (fLayout->IsGridLockActive()) {
    if (fLayout->GetLockedColumns() != 0)
      page.x = fLayout->GetLockedColumns() * line.x;
    if (fLayout->GetLockedRows() != 0)
      page.y = fLayout->GetLockedRows() * line.y;
  }
  // A view less than 11 high or wide would give a page of 0 or below, which would not move or
  // would move backwards.
  page = CPointL(std::max(1, page.x), std::max(1, page.y));
}

void BrowserPane::DrawBackground(const CRectL& bounds, Draw2DContext& context) {
  context.DrawBox(bounds, IsListView() ? GetPanelBackgroundFill() : GetImageBackdropFill());
}

// Paints in layers from back to front: background, grid lines, cells, stack groups, insertion
// mark, and the message of an empty pane. During a frame animation only the background is painted,
// and without a current node only the status text is put on it.
void BrowserPane::Draw(const CRegion& region) {
  if (!fRenderer || GetPort() == nullptr)
    return;
  Draw2DContext context(*GetPort());
  const CRectL bounds = region.GetBounds();
  if (fHost->IsFrameAnimating()) {
    DrawBackground(bounds, context);
    return;
  }
  CRectL view;
  GetView(view);
  if (!fHost->HasCurrentNode()) {
    DrawBackground(bounds, context);
    context.DrawMessageBox(fStatusText, view);
    return;
  }
  DrawBackground(bounds, context);
  if (IsListView() && fListViewHeader != nullptr && GetShownCellCount() > 0)
    fListViewHeader->FitColumnsOnce();
  if (fLayout->IsGridLockActive())
    fRenderer->DrawGridLines(*this, bounds, context);
  CRectL range;
  if (DrawRectToCellRange(bounds, range)) {
    const long count = GetShownCellCount();
    // The cells about to be drawn are announced to the prerequisites before any of them is drawn.
    // They are gathered from bottom right to top left like the drawing below, then reversed, so
    // that the requests run from the top left on.
    if (fPrerequisites) {
      std::vector<BrowserCell*> drawn;
      for (int32_t row = range.bottom; row >= range.top; --row)
        for (int32_t column = range.right; column >= range.left; --column) {
          const long index = CellToIndex(CPointL(column, row));
          BrowserCell* cell = index < count ? GetShownCell(index) : nullptr;
          if (cell != nullptr && region.Contains(GetCellRect(CPointL(column, row))))
            drawn.push_back(cell);
        }
      std::reverse(drawn.begin(), drawn.end());
      fPrerequisites->RequestForDrawnCells(drawn);
    }
    for (int32_t row = range.bottom; row >= range.top; --row)
      for (int32_t column = range.right; column >= range.left; --column) {
        const long index = CellToIndex(CPointL(column, row));
        BrowserCell* cell = index < count ? GetShownCell(index) : nullptr;
        if (cell == nullptr)
          continue;
        const CRectL rect = GetCellRect(CPointL(column, row));
        if (region.Contains(rect))
          fRenderer->DrawCell(*cell, *this, static_cast<int32_t>(index), rect, context);
      }
    // Comes after all cells, because the groups span several of them and would be painted over by
    // a cell drawn later.
    fRenderer->DrawStackGroups(*this, range, context);
  }
  if (CRectL mark; fDrags->GetInsertionMarkRect(mark))
    context.DrawBox(mark, GetHiliteFill());
  // The message waits until loading has ended; otherwise a folder would claim to have no items
  // until its first one arrives.
  if (Cells() != nullptr && GetShownCellCount() == 0 && !fHost->IsLoading()) {
    const EmptyPaneMessage message = ChooseEmptyPaneMessage(
        fHost->GetDocumentMessageText(), fStatusText, fHost->HasActiveFilter(), GetHiddenCellCount());
    if (!message.text.IsEmpty())
      context.DrawMessageBox(message.text, message.subText, view, true);
  }
  if (fLoadPhase == kLoadedHeaderPending)
    fLoadPhase = kSettled;
  // A time of 0 means no complete draw has been noted yet, so the cells are checked only until the
  // first draw that shows all visible ones finished.
  if (fLoading->GetFirstCompleteDrawTime() == 0 && AreVisibleCellsDrawn())
    fLoading->NoteCompleteDraw();
}

// A pane with nothing in view counts as not drawn, so an empty folder does not register as a
// complete first draw.
bool BrowserPane::AreVisibleCellsDrawn() {
  long first = 0, end = 0, total = 0;
  GetVisibleCellRange(first, end, total);
  if (end <= first)
    return false;
  for (long i = first; i < end; ++i)
    if (BrowserCell* cell = GetShownCell(i); cell == nullptr || !cell->IsDrawn())
      return false;
  return true;
}

void BrowserPane::RedrawCell(long index, bool immediately) {
  if (index < 0 || index >= GetShownCellCount() || !IsVisible())
    return;
  CRectL frame;
  GetView(frame);
  // The cell is clipped to the view, and a cell scrolled out of it leaves an empty rectangle,
  // which asks for no redraw.
  const CRectL rect = GetCellRectAt(index) & frame;
  if (!rect.IsEmpty())
    RedrawView(CRegion(rect), immediately);
}

// Above the limit the region must not be used: SetSelection and RedrawSelectedCells stop adding to
// it there while they keep counting, so it would miss cells. Both numbers have to follow the same
// limit if either side changes.
void BrowserPane::RedrawCellRegion(const CRegion& region, int32_t cells, bool immediately) {
  if (cells > kSelectedRedrawLimit) {
    ++fRedraws.whole;
    RedrawView(immediately);
  } else {
    ++fRedraws.regions;
    fRedraws.lastRegionRects = cells;
    RedrawView(region, immediately);
  }
}

// Redraws the selected cells in view, for example when the pane becomes active or inactive.
// Selected cells out of view are neither counted nor drawn, so false means only that none was
// visible.
bool BrowserPane::RedrawSelectedCells(bool immediately) {
  CRectL view;
  GetView(view);
  CRectL range;
  if (!DrawRectToCellRange(view, range))
    return false;
  CRegion region;
  int32_t selected = 0;
  for (int32_t row = range.top; row <= range.bottom; ++row)
    for (int32_t column = range.left; column <= range.right; ++column) {
      const long index = CellToIndex(CPointL(column, row));
      BrowserCell* cell = GetShownCell(index);
      if (cell == nullptr || !cell->IsSelected())
        continue;
      if (++selected <= kSelectedRedrawLimit)
        region = CRegion(region, CRegion(GetCellRectAt(index) & view), &CRegion::UnionF);
    }
  if (selected == 0)
    return false;
  RedrawCellRegion(region, selected, immediately);
  return true;
}

void BrowserPane::RenderBandSelection(const CRectL& rect, const CRegion&) {
  // Noted even when there is no port to draw on; ClickContent clears it when the click is over.
  fBandSelectionDrawn = true;
  if (GetPort() == nullptr)
    return;
  Draw2DContext context(*GetPort());
  const float level = GetImageBackdropLevel();
  // The outline gray follows the backdrop's distance from its own extreme. A dark backdrop of
  // level 0.25 gives 0.8 * 0.25 = 0.2, and a light one of level 0.75 gives the same through 1 -
  // 0.75.
  const float v = IsImageBackdropDark() ? level : 1.0f - level;
  context.SetFillGray(0.8f, 0.4f);
  context.FillRect(rect);
  context.SetStrokeGray(0.8f * v, 1.0f);
  context.SetLineWidth(1);
  context.StrokeRect(rect);
}

void BrowserPane::DrawSheetFrame(const CRegion& region) { DrawSheetBackground(region); }

void BrowserPane::DrawSheetBackground(const CRegion& region) {
  if (region.IsEmpty() || GetPort() == nullptr)
    return;
  Draw2DContext context(*GetPort());
  DrawBackground(region.GetBounds(), context);
}

bool BrowserPane::TestCellRollover(long index, long, long, long& part) {
  part = 0;
  // The pointer over a collapsed stack brings out its scrubber.
  const BrowserCell* cell = GetShownCell(index);
  return cell != nullptr && cell->IsCollapsedStackTop() && cell->CanShowStackScrubber();
}

void BrowserPane::ClickContent(const Tarvo::CMouseClick& click) {
  // A click on one of several selected cells selects it alone once a
  // double-click interval has passed with no second click on it. A busy
  // program may read the next press, elsewhere, before that time comes:
  // the press, a shift-click among them, then works on the selection the
  // first click made, as it does when read later, and is not undone.
  if (BrowserCell* waiting = fSelectOnlyCell) {
    long index = -1;
    // A press on the waiting cell itself may be the second half of a double-click, so it leaves
    // the wait alone. The pointer is cleared before the pending selection is finished, so that
    // code reached from there finds no waiting cell.
    if (!GetCellByLocation(click.Where(), index) || GetShownCell(index) != waiting) {
      fSelectOnlyCell = nullptr;
      waiting->FinishSelectOnlyClick();
    }
  }
  fInClickContent = true;
  // The flag must not outlive the click, so an exception from the sheet's handling resets it on
  // its way through.
  try {
    Tarvo::CCellSheet::ClickContent(click);
  } catch (...) {
    fInClickContent = false;
    throw;
  }
  fInClickContent = false;
  fBandSelectionDrawn = false;
}


void BrowserPane::DoActivate() {
  Tarvo::CCellSheet::DoActivate();
  if (fPrerequisites)
    fPrerequisites->ResumeImageCaching();
  RedrawSelectedCells(false);
}

void BrowserPane::DoDeactivate() {
  Tarvo::CCellSheet::DoDeactivate();
  if (fPrerequisites)
    fPrerequisites->PauseImageCaching();
  RedrawSelectedCells(false);
}

void BrowserPane::Bullseye_Activate() { RedrawSelectedCells(false); }

// Typed text does not survive the loss of focus. ClearTypedName is needed only once a timer
// exists, since the timer is made with the first typed character.
void BrowserPane::Bullseye_Deactivate() {
  if (fTypedTextTimer)
    ClearTypedName();
  fTypedText = CString();
  RedrawSelectedCells(false);
}

// Keyboard ------------------------------------------------------------------------------------

namespace {

// Decides whether a digit counts as typed text in step 3 of HandleKeyboard: true lets it be typed,
// false leaves it to the later steps. Without preferences digits are typed.
bool UsesDigitsForLabels() {
  PPreferences* prefs = GetPreferences();
  return prefs == nullptr || prefs->GetLabelCtrlKey();
}

// Framework key codes.
constexpr unsigned long kBackspaceKey = 2;
constexpr unsigned long kTabKey = 3;
constexpr unsigned long kForwardDeleteKey = 131;
constexpr unsigned long kLeftKey = 140;
constexpr unsigned long kRightKey = 141;
constexpr unsigned long kUpKey = 142;
constexpr unsigned long kDownKey = 143;

constexpr unsigned long kPadClearKey = 166;
constexpr unsigned long kPadEnterKey = 167;

bool MatchesShortcut(const Tarvo::CKeyboardMessage& message, const Tarvo::CKeyCommand& first,
                     const Tarvo::CKeyCommand& second) {
  return first.Matches(message, true) || second.Matches(message, true);
}

} // namespace

// One timer serves two periods. While typing it runs kTypingPeriod, and FindTypedName lengthens it
// to kTypedTextLife, so the short period is put back here. Each key starts the time anew, so the
// search waits for a pause.
void BrowserPane::RestartTypingTimer() {
  if (!fTypedTextTimer)
    fTypedTextTimer = std::make_unique<Tarvo::CTimer>(Tarvo::CSystemTime(kTypingPeriod),
                                                      &BrowserPane::OnTypedNameTimer, this);
  if (fTypedTextTimer->Period().Seconds() != kTypingPeriod)
    fTypedTextTimer->SetPeriod(Tarvo::CSystemTime(kTypingPeriod));
  fTypedTextTimer->StartTicking();
  fTypedTextTimer->ResetTime();
}

// Tries the numbered steps in order, and the first that takes the key ends the handling; false
// leaves it to others. The order carries meaning: typed text must get Backspace before the delete
// steps, and an open name field must get Tab and Return before the steps that open items.
bool BrowserPane::HandleKeyboard(const Tarvo::CKeyboardMessage& message) {
  // 1. Keys typed while the menu bar is tracked or a pop-up menu is open
  // belong to the menu.
  if (Tarvo::CProcess::gMenuTracking || Tarvo::CMenu::gPopup != nullptr)
    return false;
  const bool modal = IsInAppModalUI();
  // A modal dialog stops the key altogether, while a merely inactive or disabled pane still lets
  // the sheet look at it.
  if (!IsActive() || !IsAble() || modal) {
    if (modal)
      return false;
    return Tarvo::CCellSheet::HandleKeyboard(message);
  }
  const Tarvo::CKeyboardMod& mods = message.Modifiers();
  // Only these four modifiers are kept, so that other flags do not spoil the exact comparisons
  // below. Command with Shift held is thus not the plain command tested there.
  const uint32_t flags = mods.Flags() & (Tarvo::CKeyboardMod::kCommand |
                                         Tarvo::CKeyboardMod::kOption |
                                         Tarvo::CKeyboardMod::kControl |
                                         Tarvo::CKeyboardMod::kShift);
  const uint32_t c = message.Key().Character();
  const bool commandType = (mods.Flags() & (Tarvo::CKeyboardMod::kCommand |
                                            Tarvo::CKeyboardMod::kControl)) != 0;
  // 3. Type-to-select.
  if (message.ID() == Tarvo::kMsg_KeyChar && !commandType && !message.IsOK() &&
      !message.IsCancel() && !(c >= 28 && c <= 31) && c != 9 && c >= 32 && c != 127 &&
      !(c == ' ' && fTypedTextState == 1) &&
      !(message.Key().IsDigit() && !UsesDigitsForLabels())) {
    // State 1 means typing is going on, 2 that the search has run and the text is still held, 0
    // that there is none. Nothing is searched here: the timer does that after a pause.
    fTypedTextState = 1;
    RestartTypingTimer();
    fTypedText.Append(static_cast<unsigned long>(c));
    return true;
  }
  const bool command = flags == Tarvo::CKeyboardMod::kCommand;
  const bool option = flags == Tarvo::CKeyboardMod::kOption;
  const bool plain = flags == 0;
  const bool backspace = message.MatchesKey(kBackspaceKey) || message.MatchesChar(8);
  const bool forwardDelete = message.MatchesKey(kForwardDeleteKey);
  // 4. Backspace shortens the typed text while typing.
  if (fTypedTextState != 0) {
    if (backspace || (command && forwardDelete)) {
      // The key is taken even when the typed text is already empty, so that one Backspace too many
      // does not go on to the delete steps and reach the selected files.
      if (fTypedText.Count() > 0)
        fTypedText.TruncateToLength(fTypedText.Count() - 1);
      RestartTypingTimer();
      return true;
    }
  }
  const bool editing = IsEditFieldOpen();
  const KelvraCore::NodeList& selected = GetSelectedNodes(false);
  const bool anySelected = !selected.empty();
  // The shortcuts are read once, as the window's are, not at every key.
  static const Tarvo::CKeyCommand renameSpace("$$$/Kelvra/Shortcut/BrowserPane/RenameSpace=space");
  static const Tarvo::CKeyCommand renameMode("$$$/Kelvra/Shortcut/BrowserWindow/RenameMode=F2");
  // 5. The space bar previews.
  if (fTypedTextState == 0 && !editing && anySelected &&
      renameSpace.Matches(message, true)) {
    // A first item with a dynamic media type of 2 or more starts or stops the preview player; all
    // others open the full screen preview. The key is taken in both cases.
    uint32_t type = 0;
    const BrowserNodeRef& first = selected.front();
    if (first && (!first->GetDynamicMediaType(&type, KelvraCore::CallbackRef()) || type < 2))
      PostWindowCommand("FullScreenPreview");
    else if (first)
      fHost->TogglePreviewPlayer();
    return true;
  }
  // 6. Tab moves the editor to the next or previous item.
  if (editing && (message.MatchesKey(kTabKey) || message.MatchesChar(9))) {
    // A copy is kept, not a reference, because closing the field can lead to the selected list
    // being collected again. The neighbour is likewise looked up before the field closes, while
    // the items still stand in the order the user sees.
    const BrowserNodeRef current = anySelected ? selected.front() : BrowserNodeRef();
    BrowserNodeRef next = current ? GetNeighbourNode(current, (flags & Tarvo::CKeyboardMod::kShift) == 0, true)
                                 : BrowserNodeRef();
    // A neighbour that cannot be renamed, or none at all, sends the editor back to the current
    // item.
    if (!next || next->TestCapability(KelvraCore::kItemCanSetName, KelvraCore::CallbackRef()) != 1)
      next = current;
    // Closing the field performs the rename, so its success can be read only afterwards. After a
    // failure the editor goes back to the same item instead of moving on.
    CloseEditField();
    fHost->PostWindowMessage("kBrowser_RenameNode",
                             fRenaming->GetRenameSucceeded() ? next : current);
    return true;
  }
  // 7. Return commits and, after a failed rename, opens the editor again.
  if (editing && message.IsOK()) {
    const BrowserNodeRef current = anySelected ? selected.front() : BrowserNodeRef();
    CloseEditField();
    if (!fRenaming->GetRenameSucceeded())
      fHost->PostWindowMessage("kBrowser_RenameNode", current);
  }
  // Asked again because closing the field in step 7 may have changed the selection since it was
  // first read.
  const bool hasSelection = !GetSelectedNodes(false).empty();
  // 8 to 12. Opening and history.
  if (message.MatchesKey(kDownKey) && hasSelection &&
      (flags == Tarvo::CKeyboardMod::kCommand ||
       flags == (Tarvo::CKeyboardMod::kCommand | Tarvo::CKeyboardMod::kOption))) {
    PostWindowCommand((flags & Tarvo::CKeyboardMod::kOption) != 0 ? "OpenAndHide" : "Open");
    return true;
  }
  if (message.MatchesKey(kLeftKey) && (option || command)) {
    fHost->StepHistory(-1);
    return true;
  }
  if (message.MatchesKey(kRightKey) && (option || command)) {
    fHost->StepHistory(1);
    return true;
  }
  if (message.MatchesKey(kUpKey) && (option || command)) {
    fHost->StepHistory(0);
    return true;
  }
  // 13 to 15. Delete: to the Trash with Command, else reject or delete.
  bool rejectOrDelete = false;
  // Needs Command, no typed text and no open name field; within the field the same keys edit the
  // name.
  if (fTypedTextState == 0 && !editing && fCommands->CanDeleteSelection() && command &&
      (forwardDelete || backspace)) {
    MoveSelectionToTrash();
    return true;
  }
  // With nothing selected or a name being edited the key is not taken here and goes on to the
  // later steps.
  if (plain && (forwardDelete || backspace || message.MatchesKey(kPadClearKey)))
    rejectOrDelete = hasSelection && !editing;
  if (rejectOrDelete) {
    bool cancelled = false;
    // The question whether Delete means reject is asked only when the selection can be rated. It
    // is told whether exactly one item is selected, and it can come back cancelled, in which case
    // the key is used up and nothing happens. Otherwise a reject is stored as rating -1.
    const bool reject =
        fCommands->CanLabelOrRateSelection() &&
        fCommands->UsesRejectForDelete(GetSelectedNodes(false).size() == 1, cancelled);
    if (cancelled)
      return true;
    if (reject) {
      fCommands->SetSelectionRating(-1);
      return true;
    }
    // Reached when reject does not apply. A selection that cannot be deleted lets the key go on to
    // the steps below.
    if (fCommands->CanDeleteSelection()) {
      MoveSelectionToTrash();
      return true;
    }
  }
  // 16. F2 renames the first selected item.
  if (hasSelection && renameMode.Matches(message, true)) {
    RenameNode(GetSelectedNodes(false).front());
    return true;
  }
  // 17. The thumbnail size keys, each with two default shortcuts.
  static const struct {
    Tarvo::CKeyCommand first;
    Tarvo::CKeyCommand second;
    void (PaneLayout::*step)();
  } kSizeKeys[] = {
      {Tarvo::CKeyCommand("$$$/Kelvra/Shortcut/DecreaseThumbnailSize=cmd+shift+minus"),
       Tarvo::CKeyCommand("$$$/Kelvra/Shortcut/DecreaseThumbnailSize2=cmd+shift+padminus"),
       &PaneLayout::ShrinkThumbnails},
      {Tarvo::CKeyCommand("$$$/Kelvra/Shortcut/IncreaseThumbnailSize=cmd+shift+plus"),
       Tarvo::CKeyCommand("$$$/Kelvra/Shortcut/IncreaseThumbnailSize2=cmd+shift+padplus"),
       &PaneLayout::GrowThumbnails},
      {Tarvo::CKeyCommand("$$$/Kelvra/Shortcut/AddColumn=cmd+plus"),
       Tarvo::CKeyCommand("$$$/Kelvra/Shortcut/AddColumn2=cmd+padplus"), &PaneLayout::ZoomIn},
      {Tarvo::CKeyCommand("$$$/Kelvra/Shortcut/RemoveColumn=cmd+minus"),
       Tarvo::CKeyCommand("$$$/Kelvra/Shortcut/RemoveColumn2=cmd+padminus"), &PaneLayout::ZoomOut},
  };
  // Each row pairs two shortcuts with the layout step they run; the first row that matches wins,
  // so a new size key only needs a new row.
  for (const auto& key : kSizeKeys)
    if (MatchesShortcut(message, key.first, key.second)) {
      ((*fLayout).*key.step)();
      return true;
    }
  // 18. Cancel closes the editor; Return and Enter open.
  if (message.IsCancel()) {
    fRenaming->CancelInlineRename();
    return true;
  }
  // The Return that closed the name field in step 7 commits; it opens nothing.
  if (hasSelection && !editing && !IsEditFieldOpen() &&
      (message.MatchesKey(kPadEnterKey) || message.IsOK() ||
       (message.MatchesKey(kDownKey) && (option || command)))) {
    PostWindowCommand(option ? "OpenAndHide" : "Open");
    return true;
  }
  // 19. The sheet's own keys.
  if (Tarvo::CCellSheet::HandleKeyboard(message)) {
    RedrawView(false);
    return true;
  }
  return false;
}

// The command is posted to the window's queue instead of being run here, so the key handling
// finishes first. A pane without a window posts nothing.
void BrowserPane::PostWindowCommand(const char* command) {
  Tarvo::CWindow* window = GetWindow();
  if (window == nullptr)
    return;
  Tarvo::CMessageEvent::Post(Tarvo::CCommandMessage(this, Tarvo::CObjID(command)), window, 0, 1);
}

// Called when the timer runs out. In state 1 the pause after typing is over and the search runs,
// which moves to state 2; the next tick, after the longer period, then clears the text. A pane
// that is disabled, inactive or invisible by then has its text cleared without a search.
void BrowserPane::OnTypedNameTimer(Tarvo::CTimer&, const Tarvo::CSystemTime&,
                                   const Tarvo::CSystemTime&, void* data) {
  auto* pane = static_cast<BrowserPane*>(data);
  if (pane->fTypedTextState != 2) {
    // A playing movie keeps the keys for itself.
    const KelvraCore::NodeList& selected = pane->GetSelectedNodes(false);
    uint32_t type = 0;
    if (selected.size() == 1 && selected.front() &&
        selected.front()->GetDynamicMediaType(&type, KelvraCore::CallbackRef()) && type >= 2)
      return;
    if (pane->IsAble() && pane->IsActive() && pane->IsVisible()) {
      if (pane->fTypedTextState == 1)
        pane->FindTypedName();
      return;
    }
  }
  pane->ClearTypedName();
}

// Searches in three passes: for a single character the cell after the first selected one, then the
// first name starting with the text, then the first name containing it. With "Apple", "Avocado"
// and "Berry", typing "A" on Apple goes to Avocado; on Avocado, Berry does not match and the
// second pass returns to Apple.
void BrowserPane::FindTypedName() {
  fHost->UpdateStatusText();
  const long count = GetShownCellCount();
  long match = -1;
  auto name = [&](long i) {
    BrowserCell* cell = GetShownCell(i);
    return cell != nullptr && cell->GetNode() ? cell->GetNode()->GetName() : CString();
  };
  if (fTypedText.Count() == 1 && count > 0) {
    // Stops at the second last cell, since the last one has no cell after it; when only that one
    // is selected, the search starts from the top.
    for (long i = 0; i + 1 < count; ++i)
      if (GetShownCell(i)->IsSelected()) {
        if (name(i + 1).StartsWith(fTypedText, false))
          match = i + 1;
        break;
      }
  }
  for (long i = 0; match < 0 && i < count; ++i)
    if (name(i).StartsWith(fTypedText, false))
      match = i;
  for (long i = 0; match < 0 && i < count; ++i)
    if (name(i).Contains(fTypedText, false))
      match = i;
  if (match >= 0) {
    ScrollCellIntoView(match, true);
    SelectCell(match, false, false, 0, false);
    fSelectionDirty = true;
  }
  // Entered even without a match, so that the text is held for kTypedTextLife before the timer
  // clears it.
  fTypedTextState = 2;
  if (fTypedTextTimer)
    fTypedTextTimer->SetPeriod(Tarvo::CSystemTime(kTypedTextLife));
}

void BrowserPane::ClearTypedName() {
  fTypedTextState = 0;
  if (fTypedTextTimer)
    fTypedTextTimer->StopTicking();
  fTypedText = CString();
  fHost->UpdateStatusText();
}

// Only a wheel turn with Control held resizes; false leaves others to normal scrolling. Each step
// is 4 percent of the present size: size 100 and delta 5 give 120, before the layout's limits are
// applied.
bool BrowserPane::HandleScrollWheelMoved(int32_t delta, int32_t, const Tarvo::CKeyboardMod& mods) {
  if ((mods.Flags() & Tarvo::CKeyboardMod::kControl) == 0)
    return false;
  const int32_t size = fLayout->ClampThumbnailSize(
      static_cast<int32_t>(GetThumbnailSize() * (1.0 + 0.04 * static_cast<double>(delta))));
  // The grid lock is taken off so that the size can change, and is set again afterwards only if it
  // was on before.
  const bool relock = fLayout->IsGridLockActive();
  if (relock)
    fLayout->SetGridLock(false);
  fLayout->BeginThumbnailResize();
  fLayout->SetThumbnailSizeKeepingFocus(size, false);
  fLayout->EndThumbnailResize();
  if (relock)
    fLayout->SetGridLock(true);
  RedrawView(false);
  return true;
}

// Messages --------------------------------------------------------------------------------

bool BrowserPane::HandleOther(const Tarvo::CMessage& message) {
  // Only preference messages matter here, and they are ignored during a batch rename. The answer
  // is true in every case.
  if (fHost->IsBatchRenaming() || dynamic_cast<const PrefMessage*>(&message) == nullptr)
    return true;
  const Tarvo::CObjID id = message.ID();
  if (id == PrefIDs::BackColorChanged()) {
    InvalidateView();
  } else if (id == PrefIDs::ShowLabelsChanged()) {
    PaneLayout::GridLockReleased released(*fLayout);
    fLayout->ApplyLayout(GetThumbnailSize(), fLayout->GetOrientation(), fLayout->IsThumbnailsOnly(),
                         GetTextLineCount(), fLayout->GetLayoutParameter(), false, true);
    InvalidateView();
  } else if (id == PrefIDs::LineCountChanged() || id == PrefIDs::MetadataTypeChanged()) {
    // The guard holds the grid lock off for the length of this block. Unlike the label case above,
    // the number of text lines is counted anew from the preferences, because that is what changed.
    PaneLayout::GridLockReleased released(*fLayout);
    InvalidateView();
    fLayout->SetThumbnailLayout(GetThumbnailSize(), fLayout->IsThumbnailsOnly(), CountTextLines());
  }
  return true;
}

void BrowserPane::HandleBroadcast(const Tarvo::CBroadcast& broadcast, Tarvo::CBroadcaster*) {
  static const Tarvo::CObjID kTarget("Note/Target");
  if (broadcast.ID() == kTarget && IsGridLayout())
    fLayout->SetThumbnailLayout(GetThumbnailSize(), fLayout->IsThumbnailsOnly(), CountTextLines());
}

// Drops and drags ------------------------------------------------------------------------

Tarvo::CView* BrowserPane::DragTarget(const Tarvo::CDrop* drop) { return fDrags->DragTarget(drop); }

void BrowserPane::DragEnter(const Tarvo::CDrop* drop) { fDrags->DragEnter(drop); }

void BrowserPane::DragMove(const Tarvo::CDrop* drop) { fDrags->DragMove(drop); }

bool BrowserPane::DragConfirmLeave(const Tarvo::CDrop* drop) {
  return fDrags->DragConfirmLeave(drop);
}

void BrowserPane::DragLeave(const Tarvo::CDrop* drop) { fDrags->DragLeave(drop); }

void BrowserPane::DragDrop(const Tarvo::CDrop* drop) { fDrags->DragDrop(drop); }

void BrowserPane::SetTip(const Tarvo::CMouseState& state) { fTips->SetTip(state); }

void BrowserPane::MouseLeave() { fTips->MouseLeave(); }

void BrowserPane::CalcTipText(Tarvo::CTip& tip, CString& text) { fTips->CalcTipText(tip, text); }

void BrowserPane::SaveDirinfo(bool forceUserOrder, bool ignoreSuspend) {
  fUserOrderPart->Save(forceUserOrder, ignoreSuspend);
}

bool BrowserPane::RenameNode(const BrowserNodeRef& node) { return fRenaming->RenameNode(node); }

void BrowserPane::BeginInlineRename(BrowserCell& cell) { fRenaming->BeginInlineRename(cell); }

Tarvo::CEditString* BrowserPane::OpenEditField(const CRectL& rect, const Tarvo::CFont& font,
                                               const CString& text, Tarvo::ETextAlign align,
                                               bool selectAll) {
  return fRenaming->OpenEditField(rect, font, text, align, selectAll);
}

Tarvo::CEditString* BrowserPane::MakeEditField(const CRectL& rect, const Tarvo::CFont& font,
                                               Tarvo::ETextAlign align) {
  return fRenaming->MakeEditField(rect, font, align);
}

void BrowserPane::CloseEditField() { fRenaming->CloseEditField(); }

void BrowserPane::AddItems(BrowserItemChanges& changes) { fLoading->AddItems(changes); }

void BrowserPane::FinishLoading() { fLoading->FinishLoading(); }

void BrowserPane::ClearContent() { fLoading->ClearContent(); }

bool BrowserPane::MoveSelectionToTrash() { return fCommands->MoveSelectionToTrash(); }

// Pointer ------------------------------------------------------------------------------------

void BrowserPane::NoteArrowKeyTime() {
  const double now = Tarvo::CSystemTime::Now().Seconds();
  // A negative last time means no arrow key came before, so the first press is never a fast
  // repeat.
  fFastArrowRepeat = fLastArrowKeyTime >= 0 && now - fLastArrowKeyTime < kFastArrowRepeat;
  fLastArrowKeyTime = now;
}

// Decides whether the scroll caused by an arrow key is animated, then lets the sheet move the
// selection. Animation needs a settled view and neither this press nor the one before being a fast
// repeat, so the first slow press after a held key still jumps and the next one glides.
void BrowserPane::MoveByArrow(int32_t direction, bool extend) {
  // Isolated presses animate; held keys repeat faster and scroll at once.
  const bool settling = fScrollSettleTimer && fScrollSettleTimer->IsTicking();
  const bool fastBefore = fFastArrowRepeat;
  NoteArrowKeyTime();
  fSmoothArrowScroll = !settling && !fastBefore && !fFastArrowRepeat;
  switch (direction) {
  case 0: Tarvo::CCellSheet::SelectItemToRight(extend); break;
  case 1: Tarvo::CCellSheet::SelectItemToLeft(extend); break;
  case 2: Tarvo::CCellSheet::SelectItemAbove(extend); break;
  default: Tarvo::CCellSheet::SelectItemBelow(extend); break;
  }
  // The move may not have scrolled at all, and then ScrollView has not used up the flag; left on,
  // it would animate some later scroll.
  fSmoothArrowScroll = false;
}

void BrowserPane::SelectItemToRight(bool extend) { MoveByArrow(0, extend); }
void BrowserPane::SelectItemToLeft(bool extend) { MoveByArrow(1, extend); }
void BrowserPane::SelectItemAbove(bool extend) { MoveByArrow(2, extend); }
void BrowserPane::SelectItemBelow(bool extend) { MoveByArrow(3, extend); }

// Scrolls in one of three ways: animated, moved now and drawn later, or plainly through the sheet.
// Each real movement also restarts the settle timer, so the clean-up below runs once, after the
// last step, and not during the scroll.
void BrowserPane::ScrollView(int32_t dx, int32_t dy, bool updateBars, bool inPlace) {
  const bool moves = dx != 0 || dy != 0;
  if (moves) {
    fHost->NoteUserScrolled();
    fScrolling = true;
  }
  CRectL view;
  GetView(view);
  // Only a move along one axis and by no more than one view is animated; a diagonal or longer one
  // goes by the other branches.
  if (fSmoothArrowScroll && std::abs(dy) <= view.Height() && std::abs(dx) <= view.Width() &&
      (dx == 0) != (dy == 0)) {
    // The animation scrolls through here step by step, each one plain.
    fSmoothArrowScroll = false;
    // The steps of the animation come back into this method. The flag was cleared first, as
    // otherwise each step would start an animation of its own.
    SmoothScroll animation;
    animation.Setup(this, dx, dy);
    animation.Run();
  } else if (!inPlace && moves && Tarvo::CProcess::InputWaiting()) {
    // More keys or wheel turns wait already: this step moves the view and
    // leaves the drawing to the update after them, so that the screen
    // never falls behind a held key or a quick wheel. Each step scrolls.
    ScrollViewLater(dx, dy, updateBars);
  } else {
    Tarvo::CCellSheet::ScrollView(dx, dy, updateBars, inPlace);
  }
  if (!moves)
    return;
  if (!fScrollSettleTimer)
    fScrollSettleTimer = std::make_unique<Tarvo::CTimer>(
        Tarvo::CSystemTime(kScrollSettlePeriod),
        [](Tarvo::CTimer& timer, const Tarvo::CSystemTime&, const Tarvo::CSystemTime&, void* data) {
          timer.StopTicking();
          auto* pane = static_cast<BrowserPane*>(data);
          pane->fScrolling = false;
          pane->InvalidateView();
          pane->ReleaseOffscreenCellImages();
        },
        this);
  // Starting alone would keep the time already run; the reset makes the period count from this
  // step.
  fScrollSettleTimer->StartTicking();
  fScrollSettleTimer->ResetTime();
  if (fPrerequisites)
    StartRenditionPrerequisites();
}

} // namespace KelvraUI
