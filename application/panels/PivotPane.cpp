//===- application/panels/PivotPane.cpp -----------------------------------===//
#include "application/panels/PivotPane.h"

#include <algorithm>
#include <string>

#include "application/browser/BrowserDocument.h"
#include "application/browser/BrowserWindow.h"
#include "application/content/BrowserNodeAdapter.h"
#include "application/content/Draw2DContext.h"
#include "application/panels/Panelette.h"
#include "application/panels/PanelViews.h"
#include "application/panels/TextTemplates.h"
#include "application/shell/InterfaceTheme.h"
#include "application/shell/PPreferences.h"
#include "core/cache/KelvraNode.h"
#include "framework/docking/CTabDock.h"
#include "framework/drawing/CSystemPort.h"
#include "framework/layout/CExpressView.h"
#include "framework/runtime/CTimer.h"
#include "framework/views/CBuilders.h"

namespace KelvraUI {

using Tarvo::CPointL;
using Tarvo::CRectL;
using Tarvo::CString;

namespace {

// The largest int32_t value, passed as both maximum dimensions of the tab panel so that only its
// 206 by 96 minimum limits it.
constexpr int32_t kPivotUnbounded = 2147483647;
// Used for the outer margin and the space between panels alike, so a row of n panels spends n + 1
// gaps: three panels take 4 * 6 = 24 pixels.
constexpr int32_t kPivotGap = 6;
// GetPivotPane looks the view up by this ID, so a view created with any other ID is not found and
// the window counts as having no Inspector view.
constexpr const char kPivotPaneID[] = "Kelvra/PivotTabPane/PivotPane";

// The position of a name is the index callers pass to GetImage, so reordering the list changes
// which picture they get. Keep it in step with kImageCount, which also sizes the cache arrays.
const char* const kImageNames[PivotPane::kImageCount] = {
    "PivotViewPanelBackground",   "PivotViewPanelCapLeft",     "PivotViewPanelCapRight",
    "PivotViewPivotGrabber",      "PivotViewPanelMinimizeZone", "PivotViewPanelFlyoutZone",
    "PivotViewPanelDropShadow",   "PivotViewPanelette",        "PivotViewPaneletteBackground"};

int32_t ScrollBarThickness() {
  return Tarvo::CScroller::DefaultBarThickness(Tarvo::kScrollbarStyle_Default);
}

/// The widths of a Thumbnail panelette by its pane's thumbnail size.
int32_t PaneletteWidth(int32_t sizeClass) {
  return sizeClass == PivotPanelPane::kSmall ? 64 : sizeClass == PivotPanelPane::kLarge ? 256 : 128;
}

// InspectNode clears the active mark on all panes before it asks the registry for the new item's
// panels, so a pane kept from an earlier item stays hidden unless its model is active again.
bool IsShownPanel(const PivotPanelPane& pane) {
  return pane.Model() && pane.Model()->active && pane.Model()->displayInInspectorView;
}

class PivotPaneBuilder : public Tarvo::CPaneBuilder<Tarvo::CPane> {
public:
  PivotPaneBuilder() : Tarvo::CPaneBuilder<Tarvo::CPane>("PivotPane") {}
  // Borrows the scroll pane builder's measuring, since the view built below is a CScrollPane while
  // this builder is typed for a plain CPane. The reference cast throws std::bad_cast if that
  // builder is of another type.
  void Measure(Tarvo::CContext& context, Tarvo::CExpressView& view) override {
    dynamic_cast<Tarvo::CPaneBuilderBase&>(*Tarvo::CScrollPane::GetBuilder()).Measure(context, view);
  }
  void SetGlobals(Tarvo::CExpressView&) override {}
  Tarvo::CPane* Build(Tarvo::CView& parent, Tarvo::CExpressView& view) override {
    return new PivotPane(parent, view);
  }
};

} // namespace

// Descriptor -----------------------------------------------------------------------------------

PivotTabPanel::PivotTabPanel(PBrowserTabHub& hub, unsigned long enclosure, unsigned long dock,
                             unsigned long tab, bool shown)
    : PBrowserTabPanel(hub, "$$$/Kelvra/BrowserWindow/Pivot=Inspector", CString("inspectorTab"),
                       CPointL(206, 96), CPointL(206, 96), CPointL(kPivotUnbounded, kPivotUnbounded),
                       enclosure, dock, tab, shown, 0) {}

// A failed load (null) and a pane of another type both fail the cast and reach the fallback;
// deleting null does nothing.
Tarvo::CTabPane* PivotTabPanel::MakePane(Tarvo::CTabDock& dock) {
  Tarvo::CPane* built = Tarvo::MakeYvoPaneFromResourceName("PivotTabPane.yvo", dock, nullptr);
  if (auto* pane = dynamic_cast<PivotTabPane*>(built))
    return pane;
  // The dock needs a pane: without the layout an empty one.
  delete built;
  return PBrowserTabPanel::MakePane(dock);
}

// With nothing selected the view keeps what it shows, unlike Refresh, which passes an empty node
// on and clears it. SetNode ignores the call while the view is hidden.
void PivotTabPanel::ActivatePanel(BrowserWindow& window) {
  KelvraCore::KelvraNodeRef node = window.GetNodeAdapter()->GetFirstSelectedNode();
  if (!node)
    return;
  if (PivotPane* pivot = FindPivotPane(window))
    pivot->SetNode(node, true);
}

// A hidden view is skipped because DoShow refreshes it from the selection of that moment.
void PivotTabPanel::FollowSelection(BrowserWindow& window) {
  if (Pane() == nullptr)
    return;
  if (PivotPane* pivot = FindPivotPane(window); pivot != nullptr && pivot->IsVisible())
    pivot->Refresh();
}

// Tab pane -------------------------------------------------------------------------------------

PivotTabPane::PivotTabPane(Tarvo::CView& parent, Tarvo::CExpressView& view, PBrowserTabPanel& panel)
    : PBrowserTabPane(parent, view, panel) {}

PivotTabPane::~PivotTabPane() = default;

Tarvo::CViewBuilderBase* PivotTabPane::GetPaneBuilder() {
  static TabPaneBuilder<PivotTabPane, &PBrowserTabHub::GetInspectorPanel> builder("PivotTabPane");
  return &builder;
}

PivotPane* PivotTabPane::GetPivotPane() const {
  return dynamic_cast<PivotPane*>(FindChildPane(Tarvo::CObjID(kPivotPaneID), true));
}

// A missing hub, a pane of another type (such as the empty fallback pane) and a layout without the
// view all end in null, so callers need one test.
PivotPane* FindPivotPane(const BrowserWindow& window) {
  PBrowserTabHub* hub = window.GetTabHub();
  auto* pane = hub != nullptr ? dynamic_cast<PivotTabPane*>(hub->GetInspectorPane()) : nullptr;
  return pane != nullptr ? pane->GetPivotPane() : nullptr;
}

// Pivot view: construction -------------------------------------------------------------------

PivotPane::PivotPane(Tarvo::CView& parent, Tarvo::CExpressView& view)
    : Tarvo::CScrollPane(parent, view) {
  Construct();
}

PivotPane::PivotPane(Tarvo::CView& parent, const CRectL& frame)
    : Tarvo::CScrollPane(parent, frame, 0, Tarvo::kBind_Sizeable, frame.Width(), frame.Height(),
                         Tarvo::CObjID(kPivotPaneID)) {
  Construct();
}

void PivotPane::Construct() {
  // A vertically scrolling view.
  SetBinding(GetBinding() | Tarvo::kBind_YScrollable);
  // Both constructors come through here, so registry notes are heard from construction on;
  // preference messages start only with InitializeView.
  PivotViewPanelRegistry::Instance()->AddListener(this);
}

// Listeners are removed first so that no message reaches a view being torn down. The timer holds a
// raw pointer to this view and must go too. The list holds plain pointers, so the panes are
// deleted by hand.
PivotPane::~PivotPane() {
  PivotViewPanelRegistry::Instance()->RemoveListener(this);
  PPreferences::RemoveListener(this);
  fRefreshTimer.reset();
  for (PivotPanelPane* pane : fPanes)
    delete pane;
}

Tarvo::CViewBuilderBase* PivotPane::GetPaneBuilder() {
  static PivotPaneBuilder builder;
  return &builder;
}

void PivotPane::InitializeView() {
  Tarvo::CScrollPane::InitializeView();
  PPreferences::AddListener(this);
}

const Draw2DImage* PivotPane::GetImage(int32_t index) const {
  if (index < 0 || index >= kImageCount)
    return nullptr;
  if (!fImageTried[index]) {
    // Marked before the attempt, so an image that throws or has no area is not loaded again at
    // each call.
    fImageTried[index] = true;
    // An image the program lacks stays null: the panes draw its stand-in.
    try {
      auto image = std::make_unique<Draw2DImage>(kImageNames[index]);
      if (image->GetWidth() > 0 && image->GetHeight() > 0)
        fImages[index] = std::move(image);
    } catch (...) {
    }
  }
  return fImages[index].get();
}

BrowserWindow* PivotPane::GetBrowserWindow() const {
  return dynamic_cast<BrowserWindow*>(GetWindow());
}

BrowserDocument* PivotPane::Document() const {
  BrowserWindow* window = GetBrowserWindow();
  return window != nullptr ? window->GetDocument() : nullptr;
}

PivotPanelPane* PivotPane::FindPane(const CString& name) const {
  for (PivotPanelPane* pane : fPanes)
    if (pane->Model() && InspectorNamesEqual(pane->Model()->name, name))
      return pane;
  return nullptr;
}

// Panels ---------------------------------------------------------------------------------------

void PivotPane::AddPanel(const PanelModelRef& model) {
  if (!model)
    return;
  // The name identifies a panel: adding a model under a name already present reuses its pane
  // instead of making a second one.
  auto found = std::find_if(fPanes.begin(), fPanes.end(), [&](const PivotPanelPane* p) {
    return p->Model() && p->Model()->name == model->name;
  });
  PivotPanelPane* pane = found != fPanes.end() ? *found : nullptr;
  if (pane == nullptr) {
    BrowserWindow* window = GetBrowserWindow();
    // The window's ID and the panel's name keep the IDs apart: panel "Info" in window 3 gets
    // "/BrowserWindow/3/InspectorView/Panel/Info". Outside a browser window the number is 0.
    const std::string id =
        "/BrowserWindow/" + std::to_string(window != nullptr ? window->ID().Value() : 0) +
        "/InspectorView/Panel/" + model->name.UTF8String();
    auto made = std::make_unique<PivotPanelPane>(*this, model, Tarvo::CObjID(id.c_str()));
    // Keeps the list sorted by orderID. With 10, 20, 30 present, a new 20 goes before the old 20,
    // and a 40 finds no match and goes to the end.
    auto at = std::find_if(fPanes.begin(), fPanes.end(), [&](const PivotPanelPane* p) {
      return p->Model() && p->Model()->orderID >= model->orderID;
    });
    // Ownership passes to the list here; the destructor or a PanelRemoved note deletes the pane
    // later.
    pane = *fPanes.insert(at, made.release());
  } else {
    // The old panelettes go first, so the column width is measured from the other panes alone and
    // a Thumbnail of the outgoing model no longer holds it wide.
    pane->ClearPanelettes();
    UpdateColumnWidth(false);
    pane->SetModel(model);
  }
  pane->RebuildPanelettes();
}

// Starts again from the minimum each time, so columns can shrink as well as grow. Panes that are
// not shown count too.
void PivotPane::UpdateColumnWidth(bool relayoutNow) {
  int32_t width = kMinColumnWidth;
  for (const PivotPanelPane* pane : fPanes)
    for (const Panelette* panelette : pane->Panelettes()) {
      const PaneletteModel* model = panelette->Model().get();
      if (model == nullptr || model->kind != PaneletteModel::kThumbnail)
        continue;
      const int32_t w = PaneletteWidth(pane->GetThumbnailSize());
      // Medium thumbnails need 128 + 2 = 130 with the text below, which the 155 minimum covers,
      // but 128 * 3 / 2 = 192 otherwise, which widens every column. Large ones need 258 or 384.
      width = std::max(width, model->TextBelow() ? w + 2 : w * 3 / 2);
    }
  fColumnWidth = width;
  if (relayoutNow)
    Layout(true);
}

void PivotPane::SetNode(const KelvraCore::KelvraNodeRef& node, bool relayoutNow) {
  if (IsVisible())
    InspectNode(node, relayoutNow);
}

void PivotPane::InspectNode(const KelvraCore::KelvraNodeRef& node, bool relayoutNow) {
  fNode = node;
  for (PivotPanelPane* pane : fPanes) {
    // Must come before PanelsForNode below; otherwise panels of the previous item would still
    // count as shown.
    if (pane->Model())
      pane->Model()->active = false;
    pane->SetNode(node);
  }
  // No model is active now, so this layout hides every pane. It repaints whatever relayoutNow
  // says, because the message has to replace the panels.
  if (!node) {
    Layout(true);
    return;
  }
  for (const PanelModelRef& model : PivotViewPanelRegistry::Instance()->PanelsForNode(node))
    AddPanel(model);
  // The rows are placed in either case; relayoutNow decides only whether the view is also
  // repainted.
  Layout(relayoutNow);
}

void PivotPane::Refresh() {
  BrowserWindow* window = GetBrowserWindow();
  if (window == nullptr)
    return;
  ++fRefreshCount;
  SetNode(window->GetNodeAdapter()->GetFirstSelectedNode(), false);
  // An empty rectangle is not a height-only change, so AdjustView takes its full path: rows placed
  // again, bounds updated and the view repainted.
  AdjustView(CRectL());
}

// Layout ---------------------------------------------------------------------------------------

void PivotPane::RequestLayout(int32_t flag) {
  // The panes' contents changed or want their panelettes placed again:
  // the rows follow, unless a layout of the whole view is running.
  if ((fFlags & (kAdjusting | kLayingOut)) != 0)
    return;
  (void)flag;
  Layout(false);
}

void PivotPane::Layout(bool updateNow) {
  // Should a pane call RequestLayout while it is being placed, this bit makes that call return at
  // once instead of starting a nested layout.
  fFlags |= kLayingOut;
  LayoutPanels();
  UpdateContentBounds(updateNow);
  fFlags &= ~kLayingOut;
}

void PivotPane::LayoutPanels() {
  const int32_t w = View().Width();
  const int32_t thickness = ScrollBarThickness();
  // With 155 pixel columns and a bar of, say, 15, the limit is 325: a view 325 wide is narrow, one
  // 326 wide is not.
  fNarrow = !(2 * fColumnWidth + thickness < w);
  const size_t perRow = fNarrow ? 1 : 3;
  Tarvo::CScroller* scroller = FindScroller(true);
  const bool barShown = scroller != nullptr && scroller->GetScrollBarY() != nullptr &&
                        (scroller->State() & Tarvo::CScroller::kYBarHidden) == 0;
  fShownCount = 0;
  int32_t y = kPivotGap;
  auto next = fPanes.begin();
  while (next != fPanes.end()) {
    std::vector<PivotPanelPane*> row;
    for (; next != fPanes.end() && row.size() < perRow; ++next) {
      PivotPanelPane* pane = *next;
      // Leaves next on the wide pane, so it opens the following row. The test for a non-empty row
      // lets a wide pane in first place be taken; without it the outer loop would never advance.
      if (pane->Model() && pane->Model()->wide && !row.empty())
        break;
      // Hidden panes are passed over without using up a place in the row.
      if (!IsShownPanel(*pane)) {
        pane->Hide();
        continue;
      }
      pane->Show();
      ++fShownCount;
      row.push_back(pane);
    }
    // Happens when only hidden panes were left; going on would divide by zero below.
    if (row.empty())
      continue;
    const auto n = static_cast<int32_t>(row.size());
    int32_t available = w - (n * kPivotGap + kPivotGap);
    if (barShown)
      available -= thickness;
    // Outside narrow mode a short row keeps broader panels: at 155 per column, three panels need
    // 155 each, two 310 and one 465. For a view 600 wide with three panels and no bar, (600 - 24)
    // / 3 = 192 wins over 155.
    const int32_t least = fNarrow ? fColumnWidth : fColumnWidth * (4 - n);
    const int32_t width = std::max(available / n, least);
    int32_t x = kPivotGap;
    int32_t rowHeight = 0;
    for (PivotPanelPane* pane : row) {
      // The final width is set before the panelettes are placed, with a height of one pixel to
      // start from. The row height is read back only after the pane has laid itself out.
      pane->SetEnclosureView(CRectL(x, y, x + width, y + 1));
      pane->LayoutPanelettes();
      pane->SetFrame(CRectL(x, y, x + width, y + pane->GetHeaderHeight()));
      rowHeight = std::max(rowHeight, pane->EnclosureView().Height());
      x += width + kPivotGap;
    }
    // A second pass, because the tallest pane is known only once all are placed: heights of 80,
    // 120 and 100 all become 120.
    for (PivotPanelPane* pane : row) {
      CRectL frame = pane->EnclosureView();
      if (frame.Height() != rowHeight) {
        frame.bottom = frame.top + rowHeight;
        pane->SetEnclosureView(frame);
      }
    }
    y += rowHeight + kPivotGap;
    fContentHeight = y;
  }
}

// The bounds are never shorter than the view and exactly as wide, and the scroll position is
// passed on unchanged. With the lowest panel ending at 500, the height is 506 in a view 300 high
// and 800 in one 800 high.
void PivotPane::UpdateContentBounds(bool updateNow) {
  int32_t height = 0;
  for (const PivotPanelPane* pane : fPanes)
    if (IsShownPanel(*pane))
      height = std::max(height, pane->EnclosureView().bottom);
  height += kPivotGap;
  const CRectL view = View();
  const CRectL bounds(0, 0, view.Width(), std::max(view.Height(), height));
  SetViewBounds(bounds, view.TopLeft(), 0, 0, Tarvo::NoRound, false);
  if (updateNow && IsVisible())
    InvalidateView();
}

void PivotPane::SetViewBounds(const CRectL& bounds, const CPointL& viewPoint, double fx, double fy,
                              Tarvo::RoundFn round, bool invalidate) {
  Tarvo::CScrollPane::SetViewBounds(bounds, viewPoint, fx, fy, round, invalidate);
}

void PivotPane::AdjustView(const CRectL& delta) {
  InvalidateView();
  // Row widths depend on the view's width alone, so outside narrow mode a change of height leaves
  // the rows as they are.
  const bool heightOnly = delta.left == 0 && delta.top == 0 && delta.right == 0 && delta.bottom != 0;
  if (!fNarrow && heightOnly) {
    Tarvo::CScrollPane::AdjustView(delta);
    // Keep the content in view: scroll back by what the view grew past it.
    const CRectL view = View();
    const CRectL bounds = Bounds();
    if (view.bottom > bounds.bottom && view.top > bounds.top) {
      // With the view at 100 to 500 and bounds of 0 to 450, it scrolls back min(50, 100) = 50. The
      // second term stops it at the top of the bounds.
      const int32_t back = std::min(view.bottom - bounds.bottom, view.top - bounds.top);
      SetViewBounds(bounds, CPointL(view.left, view.top - back), 0, 0, Tarvo::NoRound, false);
    }
    return;
  }
  // Layout requests made by panes during the base class's adjustment are dropped; the rows are
  // placed afterwards, once View() reflects the change.
  fFlags |= kAdjusting;
  Tarvo::CScrollPane::AdjustView(delta);
  if (!fPanes.empty())
    LayoutPanels();
  UpdateContentBounds(false);
  fFlags &= ~kAdjusting;
}

// Drawing --------------------------------------------------------------------------------------

void PivotPane::GetPlacardTexts(CString& text, CString& subText) const {
  text = CString();
  subText = CString();
  // Without an item every pane is hidden: the message then tells whether
  // there are panels to show at all.
  const bool anyPanel = std::any_of(fPanes.begin(), fPanes.end(), [](const PivotPanelPane* p) {
    return p->Model() && p->Model()->displayInInspectorView;
  });
  // Tested before the count, which is also 0 without an item. With no item and no panel enabled
  // for display, the second message applies.
  if (!fNode && anyPanel) {
    text = LocalisedText("$$$/Kelvra/PivotView/Placard/NoNodesSelected=No item selected");
  } else if (fShownCount == 0) {
    text = LocalisedText(
        "$$$/Kelvra/PivotView/Placard/NoValidPanels=No additional information available");
    subText = LocalisedText("$$$/Kelvra/PivotView/Placard/NoValidPanelsExplanation=Use the "
                            "Preferences dialog to select which inspector panels to display");
  }
}

void PivotPane::Draw(const Tarvo::CRegion& region) {
  Tarvo::CSystemPort* port = GetPort();
  if (port == nullptr)
    return;
  Draw2DContext context(*port);
  context.SetFillGray(GetUIBrightnessLevel(), 1.0f);
  context.FillRect(region.GetBounds());
  CString text, subText;
  GetPlacardTexts(text, subText);
  if (!text.IsEmpty())
    context.DrawMessageBox(text, subText, View(), true);
}

// Selection changes are ignored while the view is hidden, so it catches up here.
void PivotPane::DoShow() { Refresh(); }

// Hidden with its panel's pane, the view is no longer visible when told:
// it lets its item go all the same.
void PivotPane::DoHide() { InspectNode(KelvraCore::KelvraNodeRef(), false); }

// Messages -------------------------------------------------------------------------------------

void PivotPane::StartRefreshTimer() {
  if (!fRefreshTimer) {
    fRefreshTimer = std::make_unique<Tarvo::CTimer>(Tarvo::CSystemTime(0.25), &RefreshTimerFired,
                                                    this, GetWindow());
  }
  // Each further note restarts the wait: notes at 0, 0.1 and 0.2 s lead to one refresh at about
  // 0.45 s.
  if (fRefreshTimer->IsTicking())
    fRefreshTimer->ResetTime();
  else
    fRefreshTimer->StartTicking();
}

void PivotPane::RefreshTimerFired(Tarvo::CTimer& timer, const Tarvo::CSystemTime&,
                                  const Tarvo::CSystemTime&, void* data) {
  // Stopped first so that the timer fires once per burst; the next refresh note starts it again.
  timer.StopTicking();
  static_cast<PivotPane*>(data)->Refresh();
}

bool PivotPane::HandleOther(const Tarvo::CMessage& message) {
  // Preference messages all count as handled, though only a new background colour needs a repaint.
  if (dynamic_cast<const PrefMessage*>(&message) != nullptr) {
    if (message.ID() == PrefIDs::BackColorChanged())
      InvalidateView();
    return true;
  }
  const auto* note = dynamic_cast<const PivotPanelNote*>(&message);
  if (note == nullptr)
    return false;
  const Tarvo::CObjID kind = note->ID();
  const PanelModelRef& model = note->Panel();
  if (kind == PivotPanelNote::PanelAdded()) {
    // The pane is made even while the view is hidden; only the refresh waits for it to be visible.
    AddPanel(model);
    if (IsVisible())
      Refresh();
  } else if (kind == PivotPanelNote::RefreshPanels()) {
    StartRefreshTimer();
  } else if (kind == PivotPanelNote::PanelRemoved()) {
    // The pane leaves the list before the rows are laid out again, so the
    // layout does not show it once more.
    PivotPanelPane* pane = model ? FindPane(model->name) : nullptr;
    if (pane != nullptr) {
      fPanes.remove(pane);
      pane->Hide();
    }
    if (IsVisible())
      Layout(true);
    // Deleted last, when neither the list nor the layout refers to it any more. A note for an
    // unknown panel deletes null, which does nothing.
    delete pane;
  } else if (kind == PivotPanelNote::PanelReplaced()) {
    // Only the model is swapped here. In a visible view the refresh then rebuilds the panelettes
    // through AddPanel if the registry lists the panel for the item.
    if (PivotPanelPane* pane = model ? FindPane(model->name) : nullptr)
      pane->SetModel(model);
    if (IsVisible())
      Refresh();
  } else if (kind == PivotPanelNote::PanelChanged()) {
    if (IsVisible())
      Refresh();
  }
  return true;
}

} // namespace KelvraUI
