//===- scriptbridge/pane/KelvraWendlinPane.cpp - A pane that hosts script UI -===//
#include "scriptbridge/pane/KelvraWendlinPane.h"

#include <string>

#include "framework/support/CException.h"
#include "framework/windows/CWindow.h"
#include "platform/win/PlatOverlay.h"
#include "wendlin/views/HIViewWidget.h"

namespace KelvraUI {

using Tarvo::CRectL;

namespace {

/// The overlay's first bounds: (10, 10) to (20, 20).
constexpr plat::Rect kFirstOverlayBounds{10, 10, 20, 20};
/// Where an empty pane parks its overlay, 1 by 1.
constexpr int16_t kParked = -10000;

/// The group's attributes without "move together" while the overlay is
/// placed, put back also when placing fails.
class GroupStandsStill {
public:
  explicit GroupStandsStill(plat::WindowGroupRef group)
      : fGroup(group), fSaved(plat::GetWindowGroupAttributes(group)) {
    // The old attributes are read in the initialiser list, before this call changes anything, so
    // fGroup and fSaved must stay declared in that order.
    SetAttributes(fSaved & ~plat::kWindowGroupAttrMoveTogether);
  }
  ~GroupStandsStill() { SetAttributes(fSaved); }
  GroupStandsStill(const GroupStandsStill&) = delete;
  GroupStandsStill& operator=(const GroupStandsStill&) = delete;

private:
  // The platform call takes one mask to set and one to clear, so both are worked out against what
  // the group has now. With 0x3e present and 0x3c wanted, nothing is set and 0x02 is cleared.
  void SetAttributes(uint32_t attributes) {
    if (fGroup == nullptr)
      return;
    const uint32_t now = plat::GetWindowGroupAttributes(fGroup);
    plat::ChangeWindowGroupAttributes(fGroup, attributes & ~now, now & ~attributes);
  }
  plat::WindowGroupRef fGroup;
  uint32_t fSaved;
};

} // namespace

KelvraWendlinPane::KelvraWendlinPane(Tarvo::CView& parent, Tarvo::CExpressView& layout)
    : Tarvo::CSystemPane(parent, layout) {
  MakeControl();
}

KelvraWendlinPane::KelvraWendlinPane(Tarvo::CView& parent, const CRectL& frame,
                                     Tarvo::CFlags<unsigned long> viewOptions,
                                     Tarvo::CFlags<unsigned long> binding, Tarvo::CObjID id)
    : Tarvo::CSystemPane(parent, frame, viewOptions, binding, id) {
  MakeControl();
}

// The base destructor can no longer reach this class's override, so the overlay must be taken down
// here, while the pane's fields still exist.
KelvraWendlinPane::~KelvraWendlinPane() { KelvraWendlinPane::DestructPane(); }

// Both constructors call this, and a virtual call made there stops at this class: a subclass's own
// MakeControl does not run during construction.
void KelvraWendlinPane::MakeControl() {
  fContainerView = nullptr;
  fHostedWidget = nullptr;
  ConstructDefault();
}

// Converts the pane to port coordinates, then intersects it with each enclosing view in turn. A
// pane reaching from 20 to 120 across, in a column shown from 20 to 80, comes out as 20 to 80.
CRectL KelvraWendlinPane::GetPortBounds() const {
  CRectL bounds = Bounds();
  LocalToPort(bounds);
  for (const Tarvo::CView* view = GetParent(); view != nullptr; view = view->GetParent()) {
    CRectL shown = view->View();
    view->LocalToPort(shown);
    bounds = bounds & shown;
    // Nothing is left to show, so the walk ends with both sides exactly zero. SyncOverlayBounds
    // recognises an empty rectangle by equal edges and would not notice inverted ones.
    if (bounds.Width() <= 0 || bounds.Height() <= 0)
      return CRectL(bounds.left, bounds.top, bounds.left, bounds.top);
  }
  return bounds;
}

plat::WindowRef KelvraWendlinPane::HostWindow() const {
  Tarvo::CWindow* window = GetWindow();
  return window != nullptr ? window->GetOSWindow() : nullptr;
}

// Passing null detaches the widget but leaves fOverlayTaken set, since the overlay stays the
// widget's. GetContainerView resets that flag when it makes an overlay, so a widget has to attach
// after that call to count as the owner.
void KelvraWendlinPane::SetHostedWidget(WendlinHostedWidget* widget) {
  fHostedWidget = widget;
  if (widget != nullptr)
    fOverlayTaken = true;
}

void KelvraWendlinPane::ClearHostedWidget() { fHostedWidget = nullptr; }

plat::ControlRef KelvraWendlinPane::GetContainerView() {
  if (fContainerView != nullptr)
    return fContainerView;
  plat::WindowRef host = HostWindow();
  // The null answer is not remembered, so a later call can succeed once the pane has a window and
  // a view.
  if (host == nullptr || GetOSView() == nullptr)
    return nullptr;

  // One group per framework window, shared by its panes.
  plat::WindowGroupRef group = plat::GetWindowGroup(host);
  // A group counts as the panes' own only with this name and all of these attributes; extra
  // attributes do no harm. The second pane of a window thus finds the group that the first one
  // made.
  if (plat::CopyWindowGroupName(group) != kWindowGroupName ||
      (plat::GetWindowGroupAttributes(group) & kWindowGroupAttributes) != kWindowGroupAttributes) {
    plat::WindowGroupRef made = nullptr;
    Tarvo::RSThrow(plat::CreateWindowGroup(kWindowGroupAttributes, &made));
    Tarvo::RSThrow(plat::SetWindowGroupName(made, kWindowGroupName));
    // With the former group as parent, windows that moved with the host before still do after it
    // changes groups.
    Tarvo::RSThrow(plat::SetWindowGroupParent(made, group));
    Tarvo::RSThrow(plat::SetWindowGroup(host, made));
    group = made;
  }
  fWindowGroup = group;

  plat::WindowRef overlay = nullptr;
  Tarvo::RSThrow(plat::CreateNewWindow(plat::kOverlayWindowClass, 0, kFirstOverlayBounds, &overlay));
  // Stored at once, with the overlay marked as not taken, so that DestructPane disposes of it if a
  // later step throws.
  fOverlayWindow = overlay;
  fOverlayTaken = false;
  Tarvo::RSThrow(plat::SetOverlayParent(overlay, host));
  Tarvo::RSThrow(plat::SetWindowGroup(overlay, group));

  // The script-UI toolkit's container view, whose events reach the
  // widgets registered for it, over the overlay's whole content.
  Wendlin::ContainerControl::get();
  plat::ControlRef container = nullptr;
  Tarvo::RSThrow(plat::CreateControlOfClass(Wendlin::ContainerControl::kClassID, overlay,
                                            plat::kControlSupportsEmbedding, &container));
  plat::HIViewSetFrame(container, plat::CtlRect{0, 0, kFirstOverlayBounds.bottom - kFirstOverlayBounds.top,
                                                kFirstOverlayBounds.right - kFirstOverlayBounds.left});
  Tarvo::RSThrow(plat::SetControlVisibility(container, true, false));
  // The container is passed in because fContainerView is set only after every step has worked.
  SyncOverlayBounds(GetPortBounds(), container, *this);
  fContainerView = container;
  return container;
}

void KelvraWendlinPane::SyncOverlayBounds(const CRectL& bounds, plat::ControlRef container, KelvraWendlinPane& pane) {
  plat::WindowRef overlay = pane.fOverlayWindow;
  plat::WindowRef host = pane.HostWindow();
  // A hosted widget may already have disposed of the overlay it owns, so the handle is checked
  // before use.
  if (overlay == nullptr || host == nullptr || !plat::IsValidWindowPtr(overlay))
    return;
  GroupStandsStill still(plat::GetWindowGroup(overlay));

  plat::Rect content{};
  Tarvo::RSThrow(plat::GetWindowBounds(host, plat::kWindowContentRgn, &content));
  // Port coordinates become global by adding the content corner: with that at (100, 100), a pane
  // from (30, 40) to (130, 70) lands at (130, 140) to (230, 170). plat::Rect takes top and left
  // first, CRectL left and top.
  plat::Rect screen{static_cast<int16_t>(bounds.top + content.top), static_cast<int16_t>(bounds.left + content.left),
                    static_cast<int16_t>(bounds.bottom + content.top),
                    static_cast<int16_t>(bounds.right + content.left)};
  // One side of zero length is enough to park the overlay. The container below still takes its
  // size from bounds, not from the parked rectangle.
  if (bounds.top == bounds.bottom || bounds.left == bounds.right)
    screen = plat::Rect{kParked, kParked, kParked + 1, kParked + 1};

  if (container != nullptr) {
    const plat::CtlRect frame{0, 0, bounds.bottom - bounds.top, bounds.right - bounds.left};
    if (plat::GetControlBounds(container) != frame) {
      plat::MoveControl(container, 0, 0);
      // The frame starts at 0, 0, so right is its width and bottom its height.
      plat::SizeControl(container, frame.right, frame.bottom);
    }
  }
  plat::Rect now{};
  plat::GetWindowBounds(overlay, plat::kWindowStructureRgn, &now);
  // Bounds that already match are left alone, so repeated layout does not place the window again.
  if (now.top != screen.top || now.left != screen.left || now.bottom != screen.bottom || now.right != screen.right)
    Tarvo::RSThrow(plat::SetWindowBounds(overlay, plat::kWindowStructureRgn, screen));
}

void KelvraWendlinPane::Draw(const Tarvo::CRegion& region) {
  Tarvo::CSystemPane::Draw(region);
  if (fHostedWidget != nullptr && !fHostedWidget->IsVisible())
    fHostedWidget->MakeVisible(true);
}

void KelvraWendlinPane::AdjustView(const CRectL& delta) {
  Tarvo::CSystemPane::AdjustView(delta);
  // The base class has applied the new layout by now, so GetBounds answers the new place and
  // SetBounds moves the overlay there. Without a widget the pane has to place it itself.
  if (fHostedWidget != nullptr)
    fHostedWidget->SetBounds(fHostedWidget->GetBounds());
  else if (fContainerView != nullptr)
    SyncOverlayBounds(GetPortBounds(), fContainerView, *this);
}

void KelvraWendlinPane::DoShow() {
  Tarvo::CSystemPane::DoShow();
  if (fOverlayWindow != nullptr && plat::IsValidWindowPtr(fOverlayWindow)) {
    plat::SelectWindow(fOverlayWindow);
    plat::WindowRef host = HostWindow();
    if (host != nullptr && fWindowGroup != nullptr && plat::IsValidWindowGroup(fWindowGroup)) {
      // A window that joined another group meanwhile (windows synchronised
      // with it) comes back with that group as the pane group's parent, so
      // it keeps moving with its new companions.
      const plat::WindowGroupRef now = plat::GetWindowGroup(host);
      // When the host never left the pane's group this is skipped, as a group cannot be its own
      // parent.
      if (now != fWindowGroup && now != nullptr)
        plat::SetWindowGroupParent(fWindowGroup, now); // refused only for a cycle: the parent stays
      Tarvo::RSThrow(plat::SetWindowGroup(host, fWindowGroup));
    }
  }
}

void KelvraWendlinPane::DestructPane() {
  if (GetOSView() != nullptr) {
    // The container lives in the overlay window and so goes before it. It may already have gone
    // with an overlay that the widget disposed of, hence the check.
    if (fContainerView != nullptr && plat::IsValidControlHandle(fContainerView))
      plat::DisposeControl(fContainerView);
    fContainerView = nullptr;
    ClearHostedWidget();
  }
  if (!fOverlayTaken && fOverlayWindow != nullptr)
    plat::DisposeWindow(fOverlayWindow);
  // Cleared even when the widget keeps the window, so a second run of DestructPane finds nothing
  // to dispose of.
  fOverlayWindow = nullptr;
  RegisterActivateCallback(nullptr, nullptr);
  RegisterHasTargetCallback(nullptr, nullptr);
  RegisterBecomeTargetCallback(nullptr, nullptr);
  RegisterRemoveTargetCallback(nullptr, nullptr);
  Tarvo::CSystemPane::DestructPane();
}

// Window elements ----------------------------------------------------------------------------

namespace {
WendlinWindowMaker sWindowMaker = nullptr;
WendlinWindowDisposer sWindowDisposer = nullptr;
} // namespace

void SetWendlinWindowMaker(WendlinWindowMaker maker) { sWindowMaker = maker; }

NbCore::LiveObject* MakeWendlinWindow(Tarvo::CWindow& window) {
  return sWindowMaker != nullptr ? sWindowMaker(window) : nullptr;
}

void SetWendlinWindowDisposer(WendlinWindowDisposer disposer) { sWindowDisposer = disposer; }

void DisposeWendlinWindow(NbCore::LiveObject* element) {
  if (element == nullptr)
    return;
  // An installed disposer replaces the release below, so giving up the caller's reference falls to
  // it.
  if (sWindowDisposer != nullptr)
    sWindowDisposer(element);
  else
    element->release();
}

// Theme colours ----------------------------------------------------------------------------

NbCore::Array GetWendlinBackgroundColor(float level) {
  // The cut to an integer drops the fraction: 0.5 gives 127.5, then 127, and so 127/255 rather
  // than one half.
  const double g = static_cast<double>(static_cast<int32_t>(level * 255.0f)) / 255.0;
  NbCore::Array colour;
  for (double v : {g, g, g, 1.0})
    colour.append(NbCore::Variant(v));
  return colour;
}

NbCore::Array GetWendlinTextColor(float level) {
  // The limit is a float like level, so a level of exactly 0.47f counts as bright and gets black
  // text. Against a double the widened level could fall on the other side.
  const double v = level < 0.47f ? 1.0 : 0.0;
  NbCore::Array colour;
  for (double c : {v, v, v, 1.0})
    colour.append(NbCore::Variant(c));
  return colour;
}

} // namespace KelvraUI
