//===- scriptbridge/pane/KelvraWendlinPane.h - A pane that hosts script UI -===//
//
// KelvraWendlinPane shows a script-UI window inside a pane of a framework
// window (a script palette, a navigation bar, a script page of the
// preferences dialog). The pane is a system pane whose own view is a user
// pane that embeds others; the script-UI content is not drawn into the
// framework window but into an overlay window, a child of the framework
// window (platform/win/PlatOverlay.h) placed exactly over the pane, so that
// both move, layer, activate and hide together. The pane makes the overlay
// and the container view in it on first request, keeps the overlay over its
// own bounds as it is shown, drawn and laid out, and tells the hosted
// script-UI widget when it must show itself or take its bounds again.
//
// The framework window joins one window group per window, named
// "com.tovik.kelvra.wendlinpane.windowgroups" with the attributes 0x3e (move
// and layer together, shared activation, hide on collapse, fixed level), in
// which its overlays join it; the group its window had becomes the new
// group's parent. Several panes of one window share the group; the pane
// never releases it.
//
// The overlay window belongs to the hosted widget once one attaches (the
// widget disposes of it when it goes); an overlay that no widget ever took
// goes with the pane.
//
// The container view is of the script-UI toolkit's registered container
// class, "com.tovik.wendlin.containerControl" (wendlin/views), registered on
// first use.
//
// The two theme colours that hosted script UI draws with, for the
// interface brightness level the host gives, are here too. Main thread
// only.
//
//===----------------------------------------------------------------------===//
#ifndef SCRIPTBRIDGE_PANE_KELVRAWENDLINPANE_H
#define SCRIPTBRIDGE_PANE_KELVRAWENDLINPANE_H

#include "framework/controls/CSystemPane.h"
#include "platform/ctl/PlatCtl.h"
#include "platform/win/PlatWin.h"
#include "scriptruntime/nbcore/Variant.h"

namespace NbCore {
class LiveObject;
} // namespace NbCore

namespace Tarvo {
class CWindow;
} // namespace Tarvo

namespace KelvraUI {

/// What the pane asks of the script-UI widget that shows its content
/// through it. Not owned by the pane.
class WendlinHostedWidget {
public:
  virtual ~WendlinHostedWidget() = default;
  virtual bool IsVisible() const = 0;
  virtual void MakeVisible(bool visible) = 0;
  /// Read from the pane's bounds, in its window's port coordinates.
  virtual Tarvo::CRectL GetBounds() const = 0;
  /// Places the overlay window and container view over the pane.
  virtual void SetBounds(const Tarvo::CRectL& bounds) = 0;
};

class KelvraWendlinPane : public Tarvo::CSystemPane {
public:
  /// The name of the window group the framework window joins.
  static constexpr const char* kWindowGroupName = "com.tovik.kelvra.wendlinpane.windowgroups";
  static constexpr uint32_t kWindowGroupAttributes = 0x3e;

  /// From a layout description (the subclasses' builders).
  KelvraWendlinPane(Tarvo::CView& parent, Tarvo::CExpressView& layout);
  /// With explicit bounds, options, binding and id.
  KelvraWendlinPane(Tarvo::CView& parent, const Tarvo::CRectL& frame, Tarvo::CFlags<unsigned long> viewOptions,
                    Tarvo::CFlags<unsigned long> binding, Tarvo::CObjID id);
  ~KelvraWendlinPane() override;

  /// The container view in the overlay window, made with the overlay and
  /// the group on first call; null without a framework window.
  plat::ControlRef GetContainerView();
  /// Places the overlay window and the container over bounds (the pane's
  /// port coordinates); an empty rectangle parks the overlay out of sight
  /// at (-10000, -10000), 1 by 1. The group does not move together
  /// meanwhile, so moving the overlay drags no other window.
  static void SyncOverlayBounds(const Tarvo::CRectL& bounds, plat::ControlRef container, KelvraWendlinPane& pane);

  virtual void SetHostedWidget(WendlinHostedWidget* widget);
  virtual void ClearHostedWidget();
  /// Makes the pane's own view (the system pane's default user pane).
  virtual void MakeControl();

  /// The pane's bounds in its window's port (content) coordinates, cut to
  /// what its enclosing views show of it (the overlay window over the
  /// pane is no view of theirs, so they do not clip it).
  Tarvo::CRectL GetPortBounds() const;
  WendlinHostedWidget* GetHostedWidget() const { return fHostedWidget; }
  plat::WindowRef GetOverlayWindow() const { return fOverlayWindow; }
  plat::WindowGroupRef GetWindowGroup() const { return fWindowGroup; }

  void AdjustView(const Tarvo::CRectL& delta) override;
  void Draw(const Tarvo::CRegion& region) override;

protected:
  void DoShow() override;
  void DestructPane() override;

private:
  /// The framework window's plat window; null without one.
  plat::WindowRef HostWindow() const;

  plat::ControlRef fContainerView = nullptr;
  WendlinHostedWidget* fHostedWidget = nullptr;
  plat::WindowRef fOverlayWindow = nullptr;
  plat::WindowGroupRef fWindowGroup = nullptr;
  /// Whether a hosted widget took the overlay window.
  bool fOverlayTaken = false;
};

/// Makes the script-UI window element that stands for an existing framework
/// window (one reference for the caller); null while no script UI runs. The
/// program's windows each make theirs on first request and release it when
/// they go. The script-UI wrapper installs the maker while it runs.
using WendlinWindowMaker = NbCore::LiveObject* (*)(Tarvo::CWindow& window);
void SetWendlinWindowMaker(WendlinWindowMaker maker);
NbCore::LiveObject* MakeWendlinWindow(Tarvo::CWindow& window);
/// Gives back a window's element of MakeWendlinWindow as the window goes;
/// the script-UI wrapper installs the disposer while it runs, which also
/// takes the element out of the script UI's own list of windows. Without
/// one the reference is released.
using WendlinWindowDisposer = void (*)(NbCore::LiveObject* element);
void SetWendlinWindowDisposer(WendlinWindowDisposer disposer);
void DisposeWendlinWindow(NbCore::LiveObject* element);

/// [g, g, g, 1] for the interface brightness level (0 to 1): g is the level
/// times 255, cut to an integer, over 255.
NbCore::Array GetWendlinBackgroundColor(float level);
/// [1, 1, 1, 1] for a dark interface (level below 0.47), else [0, 0, 0, 1].
NbCore::Array GetWendlinTextColor(float level);

} // namespace KelvraUI

#endif
