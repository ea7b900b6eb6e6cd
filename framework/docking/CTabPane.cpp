// The pane of one docked panel and its builder.
#include "framework/docking/CTabPane.h"

#include "framework/docking/CTabDock.h"
#include "framework/docking/CTabEnclosure.h"
#include "framework/docking/CTabHub.h"
#include "framework/docking/CTabStack.h"
#include "framework/layout/CExpressView.h"
#include "framework/layout/YvoViewProperties.h"
#include "framework/runtime/FrameworkIDs.h"
#include "framework/views/CBuilders.h"

namespace Tarvo {

namespace {

constexpr uint32_t kTabPaneAlways = kView_Invisible | kView_Target;

CObjID TabPaneID(unsigned long tab) { return CObjID(kID_TabPane.ID().Value() + tab); }

// Covers tab numbers 0 to 99. An identifier outside this range counts as given, and SetTabIndex
// leaves it alone.
bool IsAutomaticTabPaneID(CObjID id) {
  const uint32_t base = kID_TabPane.ID().Value();
  return id.Value() >= base && id.Value() <= base + 99;
}

CRectL TabPaneFrameFor(CTabPanel& panel, CTabDock& dock) {
  return dock.PanelBounds(panel.Width(), panel.Height());
}

} // namespace

CTabPane::CTabPane(CTabPanel& panel, CTabDock& dock, CFlags<unsigned long> options)
    : CPane(dock, TabPaneFrameFor(panel, dock), static_cast<uint32_t>(options) | kTabPaneAlways,
            kBind_FixedTopLeft, TabPaneID(panel.Tab())),
      fHub(dock.Hub()), fPanel(&panel), fDock(&dock), fTab(panel.Tab()) {
  panel.SetPane(this);
}

CTabPane::CTabPane(CView& parent, CExpressView& view)
    : CPane(parent, view, YvoDockFrame(parent, view), YvoViewOptions(view, 0, kTabPaneAlways),
            kBind_FixedTopLeft, YvoViewID(view)) {
  // The cast cannot check the client pointer, so whoever builds the description must put a
  // CTabPanel there or leave it null; null gives a pane without a panel.
  InitFromView(parent, view, static_cast<CTabPanel*>(view.ClientPointer()));
}

CTabPane::CTabPane(CView& parent, CExpressView& view, CTabPanel& panel)
    : CPane(parent, view, YvoDockFrame(parent, view), YvoViewOptions(view, 0, kTabPaneAlways),
            kBind_FixedTopLeft, YvoViewID(view)) {
  InitFromView(parent, view, &panel);
}

void CTabPane::InitFromView(CView& parent, CExpressView& view, CTabPanel* panel) {
  fPanel = panel;
  // A parent that is not a dock leaves both the dock and the hub null.
  fDock = dynamic_cast<CTabDock*>(&parent);
  fHub = fDock != nullptr ? fDock->Hub() : nullptr;
  if (fPanel != nullptr) {
    fTab = fPanel->Tab();
    const CRectL frame = EnclosureView();
    const int32_t w = frame.Width(), h = frame.Height();
    // A missing limit falls back to the frame's size. A 206 by 96 frame with just panel_max_y of
    // 300 keeps a fixed width of 206 and may be 96 to 300 high; with no limits given the size is
    // fixed.
    const CPointL minimum(view.Get_num32("panel_min_x", w), view.Get_num32("panel_min_y", h));
    const CPointL maximum(view.Get_num32("panel_max_x", w), view.Get_num32("panel_max_y", h));
    fPanel->SetSizeInfo(CPointL(w, h), minimum, maximum);
    fPanel->SetPane(this);
  }
  // Checked after fTab is read from the panel, because the identifier is built from it.
  if (ID() == CObjID())
    ID(TabPaneID(fTab));
}

CTabPane::~CTabPane() {
  if (!fTorn)
    CTabPane::DestructPane();
}

void CTabPane::DestructPane() {
  // The panel and the dock drop their pointers to this pane before the base teardown. fPanel is
  // already null when the panel was destroyed first and called ForgetPanel.
  fTorn = true;
  if (fPanel != nullptr) {
    fPanel->SetPane(nullptr);
    if (fPanel->Undocked() == this)
      fPanel->SetUndocked(nullptr);
  }
  if (fDock != nullptr)
    fDock->ForgetTab(this);
  CPane::DestructPane();
}

CRectL CTabPane::YvoDockFrame(CView& parent, CExpressView& view) {
  if (auto* dock = dynamic_cast<CTabDock*>(&parent))
    return dock->PanelBounds(YvoWidth(view), YvoHeight(view));
  return YvoFrame(view, &parent);
}

void CTabPane::SetDock(CTabDock* dock) {
  fDock = dock;
  // The tab's place belongs to the old dock, so it is cleared when the pane leaves.
  if (dock == nullptr) {
    fTabRect = CRectL();
    fTabRegion = CRegion();
  }
}

void CTabPane::SetTabIndex(unsigned long index) {
  fTab = index;
  // The old identifier decides: one in the automatic range follows the tab number, another stays.
  if (IsAutomaticTabPaneID(ID()))
    ID(TabPaneID(index));
  if (fPanel != nullptr)
    fPanel->SetTab(index);
}

void CTabPane::Select() {
  if (fDock == nullptr || fDock->SelectedTab() == this)
    return;
  fDock->SetSelectedTab(this);
  if (CTabStack* stack = fDock->Stack()) {
    // ArrangeDocks comes before SnapToStack because it sets the stack size that a snapping
    // enclosure takes over.
    stack->ArrangeDocks();
    if (CTabEnclosure* enclosure = stack->Enclosure())
      enclosure->SnapToStack();
  }
  fDock->Expand();
}

void CTabPane::RecordPanelSize() {
  if (fPanel == nullptr)
    return;
  const CRectL frame = EnclosureView();
  CPointL size(frame.Width(), frame.Height());
  // The height of a collapsed dock is not the panel's, so the remembered one goes back in. A panel
  // of 200 by 96 whose collapsed pane is widened to 240 records 240 by 96, if its limits allow.
  if (fDock != nullptr && fDock->IsCollapsed())
    size.y = static_cast<int32_t>(fPanel->Height());
  fPanel->SetSize(size);
}

void CTabPane::AdjustView(const CRectL& delta) {
  // The base goes first so that RecordPanelSize reads the new frame. Hidden tabs are skipped, and
  // so are the frames ArrangeDocks sets while it has the recording switched off.
  CPane::AdjustView(delta);
  if (IsVisible() && fDock != nullptr && fDock->Stack() != nullptr &&
      fDock->Stack()->RecordPanelResizes())
    RecordPanelSize();
}

bool CTabPane::IsOnlyTabInDock() const { return fTab == 0 && fDock != nullptr && fDock->TabCount() == 1; }

bool CTabPane::IsOnlyTabInEnclosure() const { return IsOnlyTabInDock() && fDock->IsOnlyDock(); }

// Builder ------------------------------------------------------------------------------------

template <> class CPaneBuilder<CTabPane> : public CPaneBuilder<CPane> {
public:
  explicit CPaneBuilder(const char* className) : CPaneBuilder<CPane>(className) {}
  void SetGlobals(CExpressView& view) override {
    view.SetGlobal_num32("kTab_DefaultPanelWidth", 206);
    view.SetGlobal_num32("kTab_DefaultPanelHeight", 96);
  }
  CPane* Build(CView& parent, CExpressView& view) override { return new CTabPane(parent, view); }
};

CViewBuilderBase* CTabPane::GetBuilder() {
  // One builder, made at the first call and shared by later callers, who must not delete it.
  static CPaneBuilder<CTabPane> builder("CTabPane");
  return &builder;
}

} // namespace Tarvo
