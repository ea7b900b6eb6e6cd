//===- framework/controls/CSystemControl.h - A pane around a system control -===//
//
// A pane that owns one control of the platform layer (plat::ctl) and keeps
// it in step with the pane: bounds (less the inset), visibility, enabled
// and active state, font and title. The control never draws on its own:
// every state change hides it without drawing and restores it afterwards,
// and the pane's update pass draws it (Draw1Control). A press is routed
// through the framework's click path (Click) and then tracked by the
// platform with an action procedure that calls back into HandleAction.
//
// The base class makes no control: a subclass calls plat::NewControl and
// then InitializeControl. The pane owns the control and disposes of it in
// DestructPane.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_CONTROLS_CSYSTEMCONTROL_H
#define FRAMEWORK_CONTROLS_CSYSTEMCONTROL_H

#include <cstdint>

#include "framework/drawing/CFont.h"
#include "framework/runtime/CMouseState.h"
#include "framework/runtime/CProcess.h"
#include "framework/text/CString.h"
#include "framework/views/CPane.h"
#include "platform/ctl/PlatCtl.h"

namespace Tarvo {


class CSystemControl : public CPane {
public:
  enum ETrackAction { kTrack_Begin = 1, kTrack_Continue = 2, kTrack_End = 3 };

  /// The record of one press, on the stack of TrackControl.
  struct TTrackData {
    CPointL* origin = nullptr;
    CRegion* clip = nullptr;
    void* userData = nullptr;
    int32_t startValue = 0;
    int32_t lastValue = 0;
    int32_t value = 0;
    int16_t startPart = 0;
    int16_t lastPart = 0;
    int16_t part = 0;
  };

  /// The pane is the frame grown by the inset; options get
  /// kView_InvalidOnActivate and the binding kBind_PortCoordinates.
  CSystemControl(CView& parent, const CRectL& frame, const CRectL& inset, uint32_t options,
                 uint32_t binding, CObjID id, const CFont& font);
  /// From a layout: "view_id", "view_binding", "view_options" and the
  /// frame, grown by the inset; the font is the parent's control font.
  CSystemControl(CView& parent, CExpressView& layout, const CRectL& inset);
  ~CSystemControl() override;

  /// The builder registered under "CSystemControl" (a wrapper without a
  /// control).
  static CViewBuilderBase* GetBuilder();

  plat::ControlRef Control() const { return fControl; }
  const CRectL& Inset() const { return fInset; }
  const CFont& Font() const { return fFont; }

  // Pane operations kept in step with the control.
  void AdjustView(const CRectL& delta) override;
  void GetEnclosureView(CRectL& rect) const override;
  void Draw(const CRegion& region) override;
  void SetCursor(const CMouseState& state) override;
  void Click(const CMouseClick& click) override;
  bool PostScroll(int32_t dx, int32_t dy) override { return CPane::PostScroll(dx, dy); }

  virtual void SetFont(const CFont& font);
  virtual void SetTitle(const CString& title);
  virtual void ClickControl(const CMouseClick& click);
  virtual void TrackControl(const CMouseClick& click, void* userData);
  virtual void HandleAction(ETrackAction action, TTrackData& data, void* userData, int16_t part);

  // Control events, one handler for each kind DispatchControlEvent routes.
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
  virtual plat::OSStatus HandleControlClick(THandlerInfo& info);
  virtual plat::OSStatus HandleControlTrack(THandlerInfo& info) { return HandleDefaultControlEvent(info); }
  virtual plat::OSStatus HandleControlGetScrollToHereStartPoint(THandlerInfo& info) { return HandleDefaultControlEvent(info); }
  virtual plat::OSStatus HandleControlGetIndicatorDragConstraint(THandlerInfo& info) { return HandleDefaultControlEvent(info); }
  virtual plat::OSStatus HandleControlIndicatorMoved(THandlerInfo& info) { return HandleDefaultControlEvent(info); }
  virtual plat::OSStatus HandleControlGhostingFinished(THandlerInfo& info) { return HandleDefaultControlEvent(info); }
  virtual plat::OSStatus HandleControlGetActionProcPart(THandlerInfo& info) { return HandleDefaultControlEvent(info); }
  virtual plat::OSStatus HandleDefaultControlEvent(THandlerInfo& info);
  virtual plat::OSStatus HandleControlEvent(THandlerInfo& info);

  /// Hooks the control up: the 'CRef' property, the event target and
  /// handlers, the font. Nothing without a control; failures throw.
  void InitializeControl();
  void GetTitle(CString& title) const;
  CString Title() const {
    CString t;
    GetTitle(t);
    return t;
  }

  /// The framework's controls carry the window signature as reference.
  static bool OSIsControl(plat::ControlRef control);
  static CSystemControl* OSToControl(plat::ControlRef control);
  static void ActionProc(plat::ControlRef control, int16_t part);
  static plat::OSStatus ControlHandlerProc(plat::EventHandlerCallRef call, plat::EventRef event,
                                           void* userData);
  /// The signature of the framework's controls.
  static uint32_t Signature();

protected:
  void DoShow() override;
  void DoHide() override;
  void DoEnable() override;
  void DoDisable() override;
  void DoActivate() override;
  void DoDeactivate() override;
  void DestructPane() override;

  /// Makes the control (null: throws -108), then InitializeControl, the
  /// title, active state and visibility.
  void CreateControl(const CString& title, int32_t value, int32_t minimum, int32_t maximum,
                     int16_t procID);
  /// The control's bounds for the pane's bounds.
  plat::CtlRect ControlBounds() const;
  /// Runs f with the control hidden without drawing, then restores its
  /// visibility to the pane's.
  template <class F> void Hidden(F&& f) {
    plat::SetControlVisibility(fControl, false, false);
    f();
    plat::SetControlVisibility(fControl, IsVisible(), false);
  }
  void SyncActive();
  void ApplyFont();

  plat::ControlRef fControl = nullptr;
  CRectL fInset;
  CFont fFont;
  TTrackData* fTrackData = nullptr;
  plat::EventTargetRef fEventTarget = nullptr;
  plat::EventHandlerRef fEventHandler = nullptr;
};

} // namespace Tarvo

#endif
