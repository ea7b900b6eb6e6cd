//===- framework/controls/CSystemPane.h - A pane hosting a system view -----===//
//
// A pane that owns one system view (a plat::ctl control) in the window's
// content at the pane's bounds, so that views built with the platform's own
// toolkit (by a script or a hosted component) can live inside a framework
// window. The pane keeps the view's bounds, visibility, activation and
// drawing in step with its own, routes the view's control events to the
// handlers below, and links keyboard focus between the framework's target
// and bullseye and whatever the hosted view does with focus through four
// callbacks its owner registers.
//
// Neither constructor makes the view: the owner or a subclass calls
// ConstructDefault() (a user pane that embeds others) or installs its own.
// The pane disposes of the view in DestructPane.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_CONTROLS_CSYSTEMPANE_H
#define FRAMEWORK_CONTROLS_CSYSTEMPANE_H

#include "framework/runtime/CFlags.h"
#include "framework/runtime/CProcess.h"
#include "framework/views/CPane.h"
#include "platform/ctl/PlatCtl.h"

namespace Tarvo {

class CSystemPane : public CPane {
public:
  using ActivateProc = void (*)(bool active, void* data);
  using HasTargetProc = bool (*)(void* data);
  using BecomeTargetProc = bool (*)(bool backward, void* data);
  using RemoveTargetProc = void (*)(void* data);

  /// Adds target, bullseye, invalid-on-activate and no-focus-on-click to
  /// the options and port coordinates to the binding.
  CSystemPane(CView& parent, const CRectL& frame, CFlags<unsigned long> viewOptions,
              CFlags<unsigned long> binding, CObjID id);
  /// From a layout: "view_id", "view_binding" (port coordinates added),
  /// "view_options" (target, bullseye and invalid-on-activate added; a
  /// described pane still takes the focus on a click) and the frame.
  CSystemPane(CView& parent, CExpressView& layout);
  ~CSystemPane() override;

  static CViewBuilderBase* GetBuilder();

  // The view's own rules, kept in step with the system view.
  /// A tab stop by its options, or when the hosted view wants one.
  bool IsTabStopView() const override;
  bool CanTabStop() const override { return IsTabStopView() && CanBullseye(); }
  /// The tab order enters the pane: it becomes the bullseye and the
  /// become-target callback (told whether the order runs backward) answers.
  bool PassFocusIn(bool forward) override;
  /// The hosted view hands the focus on to the next tab stop; when that is
  /// the pane itself, the pane keeps the focus and reselects.
  bool PassFocusOut(bool forward) override;
  void AdjustView(const CRectL& delta) override;
  void Draw(const CRegion& region) override;
  void SetCursor(const CMouseState& state) override;
  bool PostScroll(int32_t dx, int32_t dy) override { return CPane::PostScroll(dx, dy); }
  void Target_Activate() override { CPane::Target_Activate(); }
  void Target_Deactivate() override { CPane::Target_Deactivate(); }

  virtual plat::ControlRef GetOSView() const { return fView; }
  WindowRef OSWindowTarget() override;
  /// Null: the hosted view takes the keyboard on its own.
  WindowRef OSWindowFocus() override { return nullptr; }

  virtual void RegisterActivateCallback(ActivateProc proc, void* data);
  virtual void RegisterHasTargetCallback(HasTargetProc proc, void* data);
  virtual void RegisterBecomeTargetCallback(BecomeTargetProc proc, void* data);
  virtual void RegisterRemoveTargetCallback(RemoveTargetProc proc, void* data);

  /// While the pane holds the keyboard focus the edit commands are
  /// disabled (the hosted view takes its own edit keys).
  bool HandleMenu(const CMenuMessage& msg) override;
  bool HandleCommand(const CCommandMessage& msg) override;
  void Bullseye_Activate() override { CPane::Bullseye_Activate(); }
  void Bullseye_Deactivate() override;

  // Control events, one handler for each kind DispatchControlEvent routes. Each passes the
  // event on except the draw handler, which erases the pane.
  virtual plat::OSStatus HandleControlHit(THandlerInfo& info) { return HandleDefaultControlEvent(info); }
  virtual plat::OSStatus HandleControlSimulateHit(THandlerInfo& info) { return HandleDefaultControlEvent(info); }
  virtual plat::OSStatus HandleControlHitTest(THandlerInfo& info) { return HandleDefaultControlEvent(info); }
  virtual plat::OSStatus HandleControlDraw(THandlerInfo& info);
  virtual plat::OSStatus HandleControlApplyBackground(THandlerInfo& info) { return HandleDefaultControlEvent(info); }
  virtual plat::OSStatus HandleControlApplyTextColor(THandlerInfo& info) { return HandleDefaultControlEvent(info); }
  virtual plat::OSStatus HandleControlSetFocusPart(THandlerInfo& info) { return HandleDefaultControlEvent(info); }
  virtual plat::OSStatus HandleControlGetFocusPart(THandlerInfo& info) { return HandleDefaultControlEvent(info); }
  virtual plat::OSStatus HandleControlActivate(THandlerInfo& info) { return HandleDefaultControlEvent(info); }
  virtual plat::OSStatus HandleControlDeactivate(THandlerInfo& info) { return HandleDefaultControlEvent(info); }
  virtual plat::OSStatus HandleControlSetCursor(THandlerInfo& info) { return HandleDefaultControlEvent(info); }
  virtual plat::OSStatus HandleControlContextualMenuClick(THandlerInfo& info) { return HandleDefaultControlEvent(info); }
  virtual plat::OSStatus HandleControlClick(THandlerInfo& info) { return HandleDefaultControlEvent(info); }
  virtual plat::OSStatus HandleControlTrack(THandlerInfo& info) { return HandleDefaultControlEvent(info); }
  virtual plat::OSStatus HandleControlGetScrollToHereStartPoint(THandlerInfo& info) { return HandleDefaultControlEvent(info); }
  virtual plat::OSStatus HandleControlGetIndicatorDragConstraint(THandlerInfo& info) { return HandleDefaultControlEvent(info); }
  virtual plat::OSStatus HandleControlIndicatorMoved(THandlerInfo& info) { return HandleDefaultControlEvent(info); }
  virtual plat::OSStatus HandleControlGhostingFinished(THandlerInfo& info) { return HandleDefaultControlEvent(info); }
  virtual plat::OSStatus HandleControlGetActionProcPart(THandlerInfo& info) { return HandleDefaultControlEvent(info); }
  virtual plat::OSStatus HandleDefaultControlEvent(THandlerInfo& info);
  virtual plat::OSStatus HandleControlEvent(THandlerInfo& info);

  /// Makes the default system view: a hidden user pane that embeds others,
  /// at the pane's bounds, with the 'CRef' property and the pane's event
  /// handler; then shows and activates it as the pane is. Nothing without a
  /// window; failures throw and leave what was made to DestructPane.
  virtual void ConstructDefault();

  /// The pane that owns a system view; null for other views.
  static CSystemPane* OSToPane(plat::ControlRef view);
  static plat::OSStatus ControlHandlerProc(plat::EventHandlerCallRef call, plat::EventRef event,
                                           void* userData);

protected:
  void DoShow() override;
  void DoHide() override;
  void DoEnable() override;
  void DoDisable() override;
  void DoActivate() override;
  void DoDeactivate() override;
  void DestructPane() override;

  /// The system view's bounds: the pane's, never inverted.
  plat::CtlRect ViewBounds() const;
  bool HoldsFocus() const { return IsBullseye(); }

  plat::ControlRef fView = nullptr;
  ActivateProc fActivate = nullptr;
  void* fActivateData = nullptr;
  HasTargetProc fHasTarget = nullptr;
  void* fHasTargetData = nullptr;
  BecomeTargetProc fBecomeTarget = nullptr;
  void* fBecomeTargetData = nullptr;
  RemoveTargetProc fRemoveTarget = nullptr;
  void* fRemoveTargetData = nullptr;
  bool fPassingFocusOut = false;
  plat::EventTargetRef fEventTarget = nullptr;
  plat::EventHandlerRef fEventHandler = nullptr;
};

} // namespace Tarvo

#endif
