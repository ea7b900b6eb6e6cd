//===- application/browser/PBrowserTabHub.cpp -----------------------------===//
#include "application/browser/PBrowserTabHub.h"

#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>

#include "application/browser/BrowserDocument.h"
#include "application/browser/BrowserTabDock.h"
#include "application/browser/BrowserWindow.h"
#include "application/browser/HangerIDs.h"
#include "application/browser/StandardPanelKinds.h"
#include "application/content/BrowserPane.h"
#include "application/content/ListViewHeader.h"
#include "application/shell/ApplicationTexts.h"
#include "application/shell/PPreferences.h"
#include "framework/docking/CSizeBar.h"
#include "framework/docking/CTabDock.h"
#include "framework/docking/CTabStack.h"
#include "framework/layout/CExpressView.h"
#include "framework/views/CBuilders.h"
#include "framework/controls/CScrollPane.h"
#include "scriptruntime/nbcore/LiveObject.h"
#include "application/browser/WindowHangers.h"

namespace KelvraUI {
namespace {

using Tarvo::CPointL;
using Tarvo::CString;

// Gives a browser window its tabbed panels. A table of standard panels, overridden by registered
// makers, fills the hub that each document holds, and the layout builders make the column panes
// that share this hub. A panel builds its pane when MakePane is called for a dock, from a layout
// resource or as a plain pane. The hub then moves, adds and removes panels by finding a column's
// stack through the document's window, so these calls do nothing while the document has no window.
// Makers are read only while a hub is constructed, so they must be registered before that.
CString TabText(const char* key) {
  CString text(key);
  text.ConvertZString();
  return text;
}

// Each key carries its default text after the equals sign. The table hands the keys to the panels
// unconverted, while the title functions below convert them at each call and keep no result.
constexpr const char kContentKey[] = "$$$/Kelvra/BrowserWindow/ContentTab=Content";
constexpr const char kFoldersKey[] = "$$$/Kelvra/BrowserWindow/FoldersTab=Folders";
constexpr const char kFavoritesKey[] = "$$$/Kelvra/BrowserWindow/FavoritesTab=Favorites";
constexpr const char kMetadataKey[] = "$$$/Kelvra/BrowserWindow/MetadataTab=Metadata";
constexpr const char kKeywordsKey[] = "$$$/Kelvra/BrowserWindow/KeywordsTab=Keywords";
constexpr const char kFilterKey[] = "$$$/Kelvra/BrowserWindow/Filter=Filter";
constexpr const char kPreviewKey[] = "$$$/Kelvra/BrowserWindow/CinemaPreview=Preview";
constexpr const char kInspectorKey[] = "$$$/Kelvra/BrowserWindow/Pivot=Inspector";
constexpr const char kCollectionsKey[] = "$$$/Kelvra/BrowserWindow/Collections=Collections";
constexpr const char kExportKey[] = "$$$/Kelvra/BrowserWindow/Export=Export";

// The largest 32-bit signed value, used as the maximum width and height so that a standard panel
// has no practical upper limit.
constexpr int32_t kUnbounded = 2147483647;

/// One standard panel: its name, title, place and whether it is selected.
struct StandardPanel {
  // The identity of the kind: KindIndex and FindPanel compare it exactly, and MakePane tests for
  // "contentTab". It is not shown text, so it must not be translated.
  const char* name;
  const char* titleKey;
  // Enclosure 0 is the left column, 1 the center and 2 the right, as StackOf maps them. Dock and
  // tab are wishes: InsertPanelIntoDock lowers them to what the column really has.
  unsigned long enclosure, dock, tab;
  bool selected;
  bool sized; // false: size and minimum 0 by 0
  // The resource that MakePane builds the pane from; null gives a plain PBrowserTabPane.
  const char* layout;
};

// The row order is shared: RegisteredMakers uses the same index, and the hub's constructor stores
// row i in its slot i. A row added or moved here needs the same change in the constructor's slot
// list, or panels land in the wrong members.
constexpr StandardPanel kStandardPanels[] = {
    {"contentTab", kContentKey, 1, 0, 0, true, true, "ThumbnailPane.yvo"},
    {"foldersTab", kFoldersKey, 0, 0, 0, true, true, "FoldersPane.yvo"},
    {"favoritesTab", kFavoritesKey, 2, 0, 0, true, true, "PlacesPane.yvo"},
    {"metadataTab", kMetadataKey, 0, 1, 1, false, true, "PMetadataPane.yvo"},
    {"keywordsTab", kKeywordsKey, 0, 1, 2, false, true, "PKeywordsPane.yvo"},
    {"filterTab", kFilterKey, 0, 1, 3, false, true, "FilterTabPane.yvo"},
    {"cinemaPreviewTab", kPreviewKey, 0, 1, 4, false, false, nullptr},
    {"inspectorTab", kInspectorKey, 0, 1, 5, false, true, "PivotTabPane.yvo"},
    {"collectionTab", kCollectionsKey, 0, 1, 6, false, true, "CollectionPane.yvo"},
    {"publishTab", kExportKey, 0, 1, 7, false, true, "PublishPane.yvo"},
};

/// The "PBrowserTabPane" builder: the panel is the one the layout is built
/// for.
class TabPaneBuilder : public Tarvo::CPaneBuilder<Tarvo::CPane> {
public:
  TabPaneBuilder() : Tarvo::CPaneBuilder<Tarvo::CPane>("PBrowserTabPane") {}
  Tarvo::CPane* Build(Tarvo::CView& parent, Tarvo::CExpressView& view) override {
    return new PBrowserTabPane(parent, view);
  }
};

/// The "PBrowserTabs" builder: the hub is the one of the browser window's
/// document that the layout is built into.
class TabsBuilder : public Tarvo::CPaneBuilder<Tarvo::CPane> {
public:
  TabsBuilder() : Tarvo::CPaneBuilder<Tarvo::CPane>("PBrowserTabs") {}
  Tarvo::CPane* Build(Tarvo::CView& parent, Tarvo::CExpressView& view) override {
    // A layout built into some other window, or before the window has its document, gets no column
    // at all, since there is no document to take a hub from.
    auto* window = dynamic_cast<BrowserWindow*>(parent.GetWindow());
    if (window == nullptr || window->GetDocument() == nullptr)
      return nullptr;
    // The first column built creates the document's hub; the later ones find it, so a panel can
    // move between columns of one hub.
    return new PBrowserTabs(parent, view, GetOrCreateTabHub(window->GetDocument()));
  }
};

/// The registered maker of each standard kind, by its place in
/// kStandardPanels, with its rank.
struct RegisteredMaker {
  StandardPanelMaker maker = nullptr;
  PanelMakerRank rank = PanelMakerRank::kBase;
};

// The array lives inside the function so that it is constructed at first use. A maker can thus
// register during static initialization, whatever the order in which source files are initialized.
RegisteredMaker (&RegisteredMakers())[std::size(kStandardPanels)] {
  static RegisteredMaker makers[std::size(kStandardPanels)];
  return makers;
}

/// The kind's place in kStandardPanels; the table's size for none.
size_t KindIndex(std::string_view name) {
  // The comparison is between a string_view and a C string, so it goes by content, not by pointer.
  // An unknown name runs through to the table's size, which callers must test before they use it
  // as an index.
  size_t i = 0;
  while (i < std::size(kStandardPanels) && name != kStandardPanels[i].name)
    ++i;
  return i;
}

} // namespace

// Returns true when the maker holds the slot or gave way to one of higher rank, so true does not
// prove that this maker will be used. False means an unknown name, a null maker, or a different
// maker of equal rank already in place.
bool RegisterStandardPanelMaker(const char* name, StandardPanelMaker maker, PanelMakerRank rank) {
  // The null test comes first because a string_view must not be made from a null pointer.
  const size_t i = name != nullptr ? KindIndex(name) : std::size(kStandardPanels);
  if (i == std::size(kStandardPanels) || maker == nullptr)
    return false;
  RegisteredMaker& slot = RegisteredMakers()[i];
  // Only a strictly higher rank replaces a maker. With A registered at kBase, B at kBase is
  // refused and A stays; B at a higher rank takes the slot, and registering A at kBase again then
  // returns true without changing anything.
  if (slot.maker == nullptr || rank > slot.rank) {
    slot = {maker, rank};
    return true;
  }
  return slot.maker == maker || rank < slot.rank;
}

// Hubs that already exist keep the panels their makers gave them; only hubs made afterwards fall
// back to the table.
void ForgetStandardPanelMakers() {
  for (RegisteredMaker& slot : RegisteredMakers())
    slot = {};
}

CString ContentTabTitle() { return TabText(kContentKey); }
CString FoldersTabTitle() { return TabText(kFoldersKey); }
CString FavoritesTabTitle() { return TabText(kFavoritesKey); }
CString MetadataTabTitle() { return TabText(kMetadataKey); }
CString KeywordsTabTitle() { return TabText(kKeywordsKey); }
CString FilterTabTitle() { return TabText(kFilterKey); }
CString PreviewTabTitle() { return TabText(kPreviewKey); }
CString InspectorTabTitle() { return TabText(kInspectorKey); }
CString CollectionsTabTitle() { return TabText(kCollectionsKey); }
CString ExportTabTitle() { return TabText(kExportKey); }

// Panels ----------------------------------------------------------------------------------

PBrowserTabPanel::PBrowserTabPanel(PBrowserTabHub& hub, const char* titleKey, const CString& name,
                                   const CPointL& size, const CPointL& minimum,
                                   const CPointL& maximum, unsigned long enclosure,
                                   unsigned long dock, unsigned long tab, bool selected,
                                   int32_t kind)
    : Tarvo::CTabPanel(hub, CString(titleKey), size, minimum, maximum, enclosure, dock, tab,
                       selected),
      fName(name), fBrowserHub(&hub), fKind(kind) {}

// Gives back the reference the panel holds on its script object, if it has one.
PBrowserTabPanel::~PBrowserTabPanel() { SetScriptValue(nullptr); }

// The panel holds one reference to its script value. The new value is retained before the old one
// is released, so setting the same object again cannot drop its last reference. The field is
// changed before the release, so code run by that release already sees the new value.
void PBrowserTabPanel::SetScriptValue(NbCore::LiveObject* value) {
  if (value != nullptr)
    value->addRef();
  NbCore::LiveObject* old = fScriptValue;
  fScriptValue = value;
  if (old != nullptr)
    old->release();
}

CString PBrowserTabPanel::DisplayTitleOf(const CString& title, bool upperCase) {
  CString text = title;
  if (upperCase)
    text.SetUppercase();
  return text;
}

// The preference is read at every call, so a change shows the next time a title is asked for.
CString PBrowserTabPanel::DisplayTitle() const {
  return DisplayTitleOf(Title(), UseUpperCaseTabAndWorkspaceNames());
}

void PBrowserTabPanel::SetLocation(unsigned long enclosure, unsigned long dock,
                                   unsigned long tab) {
  // Saves the enclosure being left, so it must run before the base class overwrites it. Only
  // columns 0 to 2 count: a move from 0 to 3 records 0, and a later move from 3 to 1 keeps that 0.
  if (Enclosure() <= 2)
    fLastDockedEnclosure = Enclosure();
  Tarvo::CTabPanel::SetLocation(enclosure, dock, tab);
}

// Tries the layout first and falls back to a plain pane when there is no layout or it yields no
// tab pane. A pane built from a layout is returned as it is, so the content pane is added here
// only on the fallback path.
Tarvo::CTabPane* PBrowserTabPanel::MakePane(Tarvo::CTabDock& dock) {
  if (fPaneLayout != nullptr) {
    Tarvo::CPane* built = Tarvo::MakeYvoPaneFromResourceName(fPaneLayout, dock, this);
    if (auto* pane = dynamic_cast<Tarvo::CTabPane*>(built))
      return pane;
    // The layout may have produced a pane of another type, which would otherwise be left behind in
    // the dock; deleting null is harmless.
    delete built;
  }
  auto* pane = new PBrowserTabPane(*this, dock);
  // A plain content panel's pane holds the window's content pane directly.
  if (fName == CString("contentTab"))
    if (auto* window = dynamic_cast<BrowserWindow*>(dock.GetWindow()))
      MakeWindowContentPane(*pane, *window);
  return pane;
}

BrowserPane* MakeWindowContentPane(Tarvo::CPane& pane, BrowserWindow& window) {
  // The content panel's layout has a place for the thumbnails among the
  // hangers, with the scroller that holds them; without it they fill the
  // panel's pane.
  Tarvo::CPane* place =
      pane.FindChildPane(Tarvo::CObjID("Kelvra/BrowserWindow/ThumbnailsContents"), true);
  auto* scroller = dynamic_cast<Tarvo::CScroller*>(
      pane.FindChildPane(Tarvo::CObjID("Kelvra/BrowserWindow/BrowserScroller"), true));
  // The scroller is preferred, then the thumbnails' place, then the whole pane, so the function
  // also works on a pane without any layout.
  Tarvo::CPane& parent = scroller != nullptr ? *scroller : place != nullptr ? *place : pane;
  Tarvo::CRectL frame = parent.Bounds();
  // Inside a scroller the content takes the scroller's interior rather than its full bounds.
  if (scroller != nullptr)
    scroller->GetInterior(frame, 0);
  auto* content = new BrowserPane(parent, frame, window.GetPaneHost());
  // The scroller keeps its bars on the pane it knows by name.
  content->ID(Tarvo::CObjID("Kelvra/BrowserWindow/BrowserPane"));
  // Must follow the ID call above, since the scroller recognizes its pane by that ID.
  content->AttachToScroller();
  // It sizes with its pane and keeps the scrolling it was made with.
  content->SetBinding(content->GetBinding() | Tarvo::kBind_Sizeable);
  // The thumbnails take the keys: a click makes them the keyboard target
  // and they are the window's first tab stop.
  content->SetTargeting(true, true, true);
  if (Tarvo::CPane* hanger =
          pane.FindChildPane(ListViewHangerID(), true)) {
    // The content panel's layout makes the header in its bar; a bar
    // without one gets it here.
    const Tarvo::CObjID headerID("Kelvra/BrowserWindow/ListViewHanger/ListViewHeader");
    // A child with this ID but of another type counts as missing, and a new header is then made in
    // the hanger.
    auto* header = dynamic_cast<ListViewHeader*>(hanger->FindChildPane(headerID, true));
    if (header == nullptr) {
      header = new ListViewHeader(*hanger, hanger->Bounds());
      header->ID(headerID);
      header->SetBinding(Tarvo::kBind_Sizeable);
    }
    content->SetListViewHeader(header);
    header->InitializeHeader();
    // The header starts hidden, whether it came from the layout or was made here.
    header->SetVisible(false);
    // It follows the document's target, view type and workspace.
    if (BrowserDocument* document = window.GetDocument())
      document->AddListener(header);
  }
  window.Hangers().LayoutSearchHanger();
  // Only the content panel's own layout has this place. A plain pane has no hangers around the
  // thumbnails to lay out, so both steps are skipped for it.
  if (place != nullptr) {
    window.Hangers().LayOutHangers();
    window.FollowListViewMode();
  }
  return content;
}

void PBrowserTabPanel::ActivatePanel(BrowserWindow&) {}

void PBrowserTabPanel::FollowSelection(BrowserWindow&) {}

void PBrowserTabPanel::ContentsRenamed(BrowserWindow&) {}

// The base class's hub pointer serves as the guard: once it is null, fBrowserHub is not followed.
BrowserDocument* PBrowserTabPanel::GetDocument() const {
  return Hub() != nullptr ? fBrowserHub->GetDocument() : nullptr;
}

// Panes ---------------------------------------------------------------------------------------

PBrowserTabPane::PBrowserTabPane(PBrowserTabPanel& panel, Tarvo::CTabDock& dock)
    : Tarvo::CTabPane(panel, dock,
                      Tarvo::CFlags<unsigned long>(Tarvo::kView_Invisible | Tarvo::kView_Target)) {}

PBrowserTabPane::PBrowserTabPane(Tarvo::CView& parent, Tarvo::CExpressView& view)
    : Tarvo::CTabPane(parent, view) {}

PBrowserTabPane::PBrowserTabPane(Tarvo::CView& parent, Tarvo::CExpressView& view,
                                 PBrowserTabPanel& panel)
    : Tarvo::CTabPane(parent, view, panel) {}

// Null when the pane has no panel yet or its panel is of another class, so callers must test the
// result.
PBrowserTabPanel* PBrowserTabPane::GetBrowserPanel() const {
  return dynamic_cast<PBrowserTabPanel*>(Panel());
}

PBrowserTabPane::~PBrowserTabPane() = default;

// One static builder serves every pane, so callers must not delete it.
Tarvo::CViewBuilderBase* PBrowserTabPane::GetBuilder() {
  static TabPaneBuilder builder;
  return &builder;
}

BrowserDocument* PBrowserTabPane::GetDocument() const {
  PBrowserTabPanel* panel = GetBrowserPanel();
  return panel != nullptr ? panel->GetDocument() : nullptr;
}

// Columns --------------------------------------------------------------------------------------

PBrowserTabs::PBrowserTabs(Tarvo::CView& parent, Tarvo::CExpressView& view, PBrowserTabHub* hub)
    : Tarvo::CTabEnclosurePane(parent, view) {
  // The hub is set before the stack is made and filled.
  SetHub(hub);
  try {
    const auto enclosure = static_cast<unsigned long>(EnclosureIndex());
    SetStack(new BrowserTabStack(*this, Bounds(), Tarvo::CFlags<unsigned long>(4), enclosure));
    const unsigned long docks = hub != nullptr ? hub->DockCount(enclosure) : 0;
    // A column gets at least one dock, even when the hub counts none for it or is null, because
    // InsertPanelIntoDock and AddPanelToDock give up on a stack without docks.
    for (unsigned long i = 0; i < (docks == 0 ? 1 : docks); ++i)
      GetStack()->AppendDock();
    GetStack()->ArrangeDocks();
    SnapToStack();
  } catch (...) {
    // The destructor of this class does not run when its constructor throws, so the half-filled
    // stack is taken down here.
    SetStack(nullptr);
    throw;
  }
}

PBrowserTabs::~PBrowserTabs() = default;

Tarvo::CViewBuilderBase* PBrowserTabs::GetBuilder() {
  static TabsBuilder builder;
  return &builder;
}

// Hub ---------------------------------------------------------------------------------------------

PBrowserTabHub::PBrowserTabHub(BrowserDocument* document) : fDocument(document) {
  // Slot i receives row i of kStandardPanels, so this order is binding. The diagnostics panel has
  // no row and is not made here.
  PBrowserTabPanel** slots[] = {&fContentPanel,  &fFoldersPanel, &fFavoritesPanel,
                                &fMetadataPanel, &fKeywordsPanel, &fFilterPanel,
                                &fPreviewPanel,  &fInspectorPanel, &fCollectionsPanel,
                                &fExportPanel};
  try {
    for (size_t i = 0; i < std::size(kStandardPanels); ++i) {
      const StandardPanel& p = kStandardPanels[i];
      // A maker may decline by returning null; the table's own panel is then made for that slot.
      if (const StandardPanelMaker maker = RegisteredMakers()[i].maker)
        if ((*slots[i] = maker(*this)) != nullptr)
          continue;
      // Size and minimum are the same value: 206 by 96, or 0 by 0 for the preview row.
      const CPointL size = p.sized ? CPointL(206, 96) : CPointL(0, 0);
      *slots[i] = new PBrowserTabPanel(*this, p.titleKey, CString(p.name), size, size,
                                       CPointL(kUnbounded, kUnbounded), p.enclosure, p.dock, p.tab,
                                       p.selected, 0);
      (*slots[i])->SetPaneLayout(p.layout);
    }
  } catch (...) {
    // The destructor does not run for a hub whose constructor throws, so the panels made so far
    // are disposed of here.
    DisposePanels();
    throw;
  }
}

PBrowserTabHub::~PBrowserTabHub() { DisposePanels(); }

PBrowserTabPane* PBrowserTabHub::PaneOf(const PBrowserTabPanel* panel) {
  return panel != nullptr ? dynamic_cast<PBrowserTabPane*>(panel->Pane()) : nullptr;
}

// Returns the first panel with exactly this name, or null. Panels of other classes in the hub are
// skipped.
PBrowserTabPanel* PBrowserTabHub::FindPanel(const CString& name) const {
  if (name.IsEmpty())
    return nullptr;
  for (unsigned long i = 0; i < PanelCount(); ++i)
    if (auto* panel = dynamic_cast<PBrowserTabPanel*>(GetPanel(i)))
      if (panel->GetName() == name)
        return panel;
  return nullptr;
}

// A null panel and one of another class both give "unknown", so the result is never empty for lack
// of a panel.
CString PBrowserTabHub::GetPanelName(const Tarvo::CTabPanel* panel) {
  const auto* browser = dynamic_cast<const PBrowserTabPanel*>(panel);
  return browser != nullptr ? browser->GetName() : CString("unknown");
}

// Any enclosure other than 0 and 1 means the right column. Null when the document has no window or
// the window lacks that column.
Tarvo::CTabStack* PBrowserTabHub::StackOf(unsigned long enclosure) const {
  BrowserWindow* window = fDocument != nullptr ? fDocument->GetWindow() : nullptr;
  if (window == nullptr)
    return nullptr;
  PBrowserTabs* tabs = enclosure == 0   ? window->GetLeftTabs()
                       : enclosure == 1 ? window->GetCenterTabs()
                                        : window->GetRightTabs();
  return tabs != nullptr ? tabs->GetStack() : nullptr;
}

// Places the panel at its stored dock and tab, lowered to what the column has, first taking it out
// of any dock it is in. Callers that want a certain place set it beforehand, as MovePanelTo does.
void PBrowserTabHub::InsertPanelIntoDock(PBrowserTabPanel* panel, unsigned long enclosure,
                                         bool select, bool expand) {
  Tarvo::CTabStack* stack = panel != nullptr ? StackOf(enclosure) : nullptr;
  if (stack == nullptr || stack->DockCount() == 0)
    return;
  // A panel has one pane: one that is docked elsewhere moves, pane and all,
  // instead of getting a second pane that would outlive the panel.
  if (Tarvo::CTabPane* docked = panel->Pane(); docked != nullptr && docked->Dock() != nullptr) {
    Tarvo::CTabDock* from = docked->Dock();
    Tarvo::CTabStack* fromStack = from->Stack();
    from->RemoveTab(docked->TabIndex(), true);
    if (fromStack != nullptr) {
      // An emptied dock goes away, except when it is the only dock of the target column. Moving a
      // lone panel within a one-dock column thus keeps the dock, and the lookup below still has
      // one to find.
      if (from->TabCount() == 0 && (fromStack != stack || fromStack->DockCount() > 1))
        for (unsigned long i = 0; i < fromStack->DockCount(); ++i)
          if (fromStack->GetDock(i) == from) {
            fromStack->RemoveDock(i);
            // Removing a dock changes the count and the indexes, so the loop must not go on.
            break;
          }
      fromStack->ArrangeDocks();
      if (Tarvo::CTabEnclosure* column = fromStack->Enclosure())
        column->SnapToStack();
    }
  }
  // Looked up only after the removal above, which may have shifted the docks. A panel that wants
  // dock 1 in a column with one dock gets min(0, 1) = 0.
  Tarvo::CTabDock* dock = stack->GetDock(std::min(stack->DockCount() - 1, panel->Dock()));
  panel->SetEnclosure(enclosure);
  // Cleared before the insertion, so that only the select argument decides whether the tab comes
  // forward here.
  panel->SetSelected(false);
  // The tab index is limited to the end of the dock: a panel that wants tab 6 in a dock of two
  // tabs goes in at 2.
  Tarvo::CTabPane* pane = dock->InsertTab(std::min(dock->TabCount(), panel->Tab()), *panel);
  if (pane == nullptr)
    return;
  if (select)
    dock->SetSelectedTab(pane);
  stack->ArrangeDocks();
  if (Tarvo::CTabEnclosure* column = stack->Enclosure())
    column->SnapToStack();
  if (!expand)
    return;
  dock->Expand();
  // Not null here, because StackOf found the target stack through this same window.
  BrowserWindow* window = fDocument->GetWindow();
  // The center column has no size bar, so there is nothing to open for it.
  Tarvo::CVerticalSizeBar* sizer = enclosure == 0   ? window->GetLeftSizer()
                                   : enclosure == 2 ? window->GetRightSizer()
                                                    : nullptr;
  // The call below is a toggle, so it may run only on a closed column; on an open one it would do
  // the reverse. Without preferences the column opens unanimated.
  if (sizer != nullptr && sizer->IsSnapClosed()) {
    PPreferences* prefs = GetPreferences();
    sizer->SetAnimated(prefs != nullptr && prefs->GetAnimateWindowUI());
    sizer->ToggleSnapOpen();
  }
}

void PBrowserTabHub::MovePanelTo(PBrowserTabPanel* panel, unsigned long enclosure,
                                 unsigned long dock, unsigned long tab, bool select, bool expand) {
  if (panel == nullptr)
    return;
  // Stores the wished place first, as InsertPanelIntoDock reads dock and tab from the panel. This
  // also records the column being left.
  panel->SetLocation(enclosure, dock, tab);
  panel->SetSelected(false);
  InsertPanelIntoDock(panel, enclosure, select, expand);
}

void PBrowserTabHub::AddPanelToDock(PBrowserTabPanel* panel, unsigned long enclosure,
                                    unsigned long dock, bool select, bool expand) {
  Tarvo::CTabStack* stack = StackOf(enclosure);
  if (stack == nullptr || stack->DockCount() == 0)
    return;
  const unsigned long d = std::min(stack->DockCount() - 1, dock);
  // Asks for the place after the last tab. If the panel already sits in this dock of three tabs,
  // it asks for 3; its removal leaves two, and the limit in InsertPanelIntoDock turns 3 into 2,
  // again the end.
  MovePanelTo(panel, enclosure, d, stack->GetDock(d)->TabCount(), select, expand);
}

void PBrowserTabHub::RemovePanelFromDock(PBrowserTabPanel* panel) {
  Tarvo::CTabPane* pane = panel != nullptr ? panel->Pane() : nullptr;
  Tarvo::CTabDock* dock = pane != nullptr ? pane->Dock() : nullptr;
  if (dock == nullptr)
    return;
  // Only docks in the window's three columns are handled. A panel docked in any other stack is
  // left where it is.
  Tarvo::CTabStack* stack = nullptr;
  for (unsigned long enclosure = 0; enclosure <= 2 && stack == nullptr; ++enclosure)
    if (StackOf(enclosure) == dock->Stack())
      stack = dock->Stack();
  if (stack == nullptr)
    return;
  // The last tab takes its whole dock with it, so that no empty dock stays in the column.
  if (pane->IsOnlyTabInDock()) {
    for (unsigned long i = 0; i < stack->DockCount(); ++i)
      if (stack->GetDock(i) == dock) {
        stack->RemoveDock(i);
        break;
      }
  } else if (!dock->RemoveTab(pane->TabIndex(), false)) {
    // The tab was not removed, so the column needs no new arrangement.
    return;
  }
  stack->ArrangeDocks();
  if (Tarvo::CTabEnclosure* enclosure = stack->Enclosure())
    enclosure->SnapToStack();
}

void PBrowserTabHub::DeletePanel(PBrowserTabPanel* panel) {
  if (panel == nullptr)
    return;
  // Must come before the delete, as it reaches the dock through the panel's pane.
  RemovePanelFromDock(panel);
  PBrowserTabPanel** slots[] = {&fContentPanel,     &fFoldersPanel,     &fFilterPanel,
                                &fMetadataPanel,    &fKeywordsPanel,    &fFavoritesPanel,
                                &fPreviewPanel,     &fInspectorPanel,   &fCollectionsPanel,
                                &fDiagnosticsPanel, &fExportPanel};
  // Clears the member that points to the panel, so the hub keeps no dangling pointer. A panel held
  // in none of these slots is deleted all the same.
  for (PBrowserTabPanel** slot : slots)
    if (*slot == panel)
      *slot = nullptr;
  delete panel;
}

PBrowserTabHub* GetOrCreateTabHub(BrowserDocument* document) {
  if (document == nullptr)
    return nullptr;
  // The member is set only after the constructor returns. Makers run inside that constructor, so a
  // maker must use the hub it is passed; calling this function for the same document would find
  // null and start a second hub.
  if (document->fTabHub == nullptr)
    document->fTabHub = new PBrowserTabHub(document);
  return document->fTabHub;
}

} // namespace KelvraUI
