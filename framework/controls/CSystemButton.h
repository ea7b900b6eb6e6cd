//===- framework/controls/CSystemButton.h - Push, check and radio buttons -===//
//
// The platform's buttons wrapped as system controls. A push button sends
// its identifier as a command; a check button toggles and reports the new
// value as a CValMsg<EButtonValue> of kind 2; a radio button sends a
// command and leaves switching the group to the group pane. A value set by
// the program is silent.
//
// Push buttons register with their window, which keeps the OK (default)
// and cancel buttons and the default look. A push button outside a window
// has no control: it draws what lies behind it, but SimulatePress still
// sends its command.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_CONTROLS_CSYSTEMBUTTON_H
#define FRAMEWORK_CONTROLS_CSYSTEMBUTTON_H

#include "framework/controls/CButtonControl.h"
#include "framework/controls/CSystemControl.h"

namespace Tarvo {

class CSystemButton : public CSystemControl, public CButtonControl {
public:
  CSystemButton(CView& parent, const CRectL& frame, const CRectL& inset, uint32_t options,
                uint32_t binding, CObjID id, const CFont& font, EButtonKind kind);

  static CViewBuilderBase* GetBuilder();

  CObjID ID() const override { return CMessenger::ID(); }
  void ID(CObjID id) override { CMessenger::ID(id); }
  bool CanTabStop() const override;
  void Draw(const CRegion& region) override;
  bool HandleHotKey(const CKeyboardMessage& message) override;
  void SetTitle(const CString& title) override;
  void HandleAction(ETrackAction action, TTrackData& data, void* userData, int16_t part) override;
  virtual void ButtonClicked() {}
  bool SimulatePress() override;
};

class CPushButton : public CSystemButton {
public:
  CPushButton(CView& parent, const CRectL& frame, uint32_t options, uint32_t binding, CObjID id,
              const CFont& font, const CString& title, bool ok, bool cancel);
  /// With the parent's push-button font and no title.
  CPushButton(CView& parent, const CRectL& frame, uint32_t options, uint32_t binding, CObjID id,
              bool ok, bool cancel);
  /// From a layout: "button_label", "default_button" (with "ok_button" as
  /// its default) and "cancel_button", in the parent's push-button font.
  CPushButton(CView& parent, CExpressView& layout);
  ~CPushButton() override;
  static CViewBuilderBase* GetBuilder();

  CPointL GetMinSize() const override;
  CPointL GetDefaultSize() const override;
  void ClickControl(const CMouseClick& click) override;
  void ButtonClicked() override;

  virtual bool IsOKButton() const { return fOK; }
  virtual bool IsCancelButton() const { return fCancel; }
  virtual void MakeOKButton();
  virtual void MakeCancelButton();
  virtual void SetOKButton(bool on) { fOK = on; }
  virtual void SetCancelButton(bool on) { fCancel = on; }
  virtual void SetDefaultState(bool on);
  bool IsDefaultState() const { return fDefault; }
  EButtonValue GetValue() const override { return kOff; }
  void SetValue(EButtonValue) override {}

  /// max(14, the theme's left + right inset).
  static int32_t DefaultWidth(bool isDefault);
  /// The font's ascent + descent + leading + 4.
  static int32_t DefaultHeight(const CFontMetrics& metrics);

protected:
  void DestructPane() override;

private:
  void Construct(const CString& title);
  bool fOK;
  bool fCancel;
  bool fDefault = false;
};

/// Check and radio buttons share all but their kind and reaction.
class CMarkButton : public CSystemButton {
public:
  CMarkButton(CView& parent, const CRectL& frame, uint32_t options, uint32_t binding, CObjID id,
              const CFont& font, const CString& title, EButtonValue value, bool triState,
              EButtonKind kind);
  CPointL GetMinSize() const override;
  CPointL GetDefaultSize() const override { return GetMinSize(); }
  bool HasNeutralValue() const override { return fTriState; }
  EButtonValue GetValue() const override;
  void SetValue(EButtonValue value) override;
  int32_t DefaultWidth() const { return DefaultWidthFor(Kind()); }
  int32_t DefaultHeight() const { return DefaultHeightFor(Kind()); }
  static int32_t DefaultWidthFor(EButtonKind kind);
  static int32_t DefaultHeightFor(EButtonKind kind);

protected:
  /// From a layout: "button_label", "button_value" and "tri_state".
  CMarkButton(CView& parent, CExpressView& layout, EButtonKind kind);

private:
  bool fTriState;
};

class CCheckButton : public CMarkButton {
public:
  CCheckButton(CView& parent, const CRectL& frame, uint32_t options, uint32_t binding, CObjID id,
               const CFont& font, const CString& title, EButtonValue value, bool triState);
  CCheckButton(CView& parent, CExpressView& layout);
  static CViewBuilderBase* GetBuilder();
  void ButtonClicked() override;
};

class CRadioButton : public CMarkButton {
public:
  CRadioButton(CView& parent, const CRectL& frame, uint32_t options, uint32_t binding, CObjID id,
               const CFont& font, const CString& title, EButtonValue value, bool triState);
  CRadioButton(CView& parent, CExpressView& layout);
  static CViewBuilderBase* GetBuilder();
  void ButtonClicked() override;
};

} // namespace Tarvo

#endif
