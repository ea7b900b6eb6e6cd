//===- framework/controls/CButton.h - Text and icon buttons ---------------===//
//
// Self-drawn buttons on the custom button:
//
//   CButton              paints a face of a button style (CButtonGraphic)
//                        and hands the face's content rectangle to
//                        DrawInterior, which draws nothing here
//   CIconButton          an icon set centred in that interior, with a
//                        second set for dark interfaces ("_dbg")
//   CIconButtonDropDown  an icon button whose click pops up a menu anchored
//                        to the button; a down-arrow beside the icon (wide
//                        buttons) or alone (square or tall ones)
//
// The frame a button is built with grows by its style's cushion on every
// side. Tracking, kinds, value and the click's message are the custom
// button's; the drop-down replaces the click and never owns its menu.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_CONTROLS_CBUTTON_H
#define FRAMEWORK_CONTROLS_CBUTTON_H

#include <memory>

#include "framework/controls/CCustomButton.h"
#include "framework/drawing/CButtonGraphic.h"
#include "framework/drawing/CIcon.h"

namespace Tarvo {

class CMenu;

/// The brightness below which dark ("_dbg") icon sets are used.
inline constexpr float kDarkBrightness = 0.47f;
/// Whether the process's interface brightness asks for dark icon sets.
bool UseDarkIcons();

class CButton : public CCustomButton {
public:
  CButton(CView& parent, CExpressView& layout);
  CButton(CView& parent, const CRectL& frame, uint32_t options, uint32_t binding, CObjID id,
          EButtonStyle style, EButtonKind kind, EButtonValue value);
  static CViewBuilderBase* GetBuilder();

  CPointL GetMinSize() const override;
  CPointL GetDefaultSize() const override { return GetMinSize(); }
  void Draw(const CRegion& update) override;
  void DestructPane() override;
  virtual void DrawInterior(const CRegion& update, const CRectL& interior);

  CButtonGraphic* Graphic() const { return fGraphic.get(); }
  EButtonStyle Style() const { return fStyle; }

protected:
  /// Cushion plus outset of the face on each side; zero without a face.
  CRectL FaceMargins() const;

private:
  std::unique_ptr<CButtonGraphic> fGraphic;
  EButtonStyle fStyle;
};

class CIconButton : public CButton {
public:
  CIconButton(CView& parent, CExpressView& layout);
  CIconButton(CView& parent, const CRectL& frame, uint32_t options, uint32_t binding, CObjID id,
              const CIconSet& icon, const CPointL& iconOffset, EButtonStyle style, EButtonKind kind,
              EButtonValue value);
  static CViewBuilderBase* GetBuilder();

  CPointL GetMinSize() const override;
  CPointL GetDefaultSize() const override { return GetMinSize(); }
  void DrawInterior(const CRegion& update, const CRectL& interior) override;
  virtual void SetIcon(const CIconSet& icon, bool now);
  virtual void SetIconDBG(const CIconSet& icon, bool now);
  virtual void SetIconOffset(const CPointL& offset, bool now);
  /// The dark set when one is given and the interface is dark, else the
  /// normal set.
  virtual const CIconSet& GetBestIconSet() const;

  const CPointL& IconOffset() const { return fIconOffset; }

protected:
  /// The icon state: able, active, pressed, lit when on or rolled over.
  CIcon IconFor(const CIconSet& set) const;

private:
  CIconSet fIcon;
  CIconSet fIconDark;
  CPointL fIconOffset;
};

class CIconButtonDropDown : public CIconButton {
public:
  CIconButtonDropDown(CView& parent, CExpressView& layout);
  static CViewBuilderBase* GetBuilder();

  void MouseEnter(const CMouseState& state) override;
  void MouseMove(const CMouseState& state) override { MouseEnter(state); }
  void MouseMoveContextual(const CMouseState& state) override { MouseEnter(state); }
  void MouseLeave() override;
  void Click(const CMouseClick& click) override;
  void ClickContextual(const CMouseClick& click) override { Click(click); }
  bool IsPressLocation(const CPointL& point) const override;
  void DrawInterior(const CRegion& update, const CRectL& interior) override;

  virtual void SetMenu(CMenu* menu);
  virtual void SetPosition(double popupX, double popupY, double menuX, double menuY);
  using CCustomButton::GetState;
  using CCustomButton::SetState;
  virtual void GetState(unsigned long& flags) const { flags = State(); }
  /// Takes only the pressed and rollover flags; redraws when they change.
  virtual void SetState(unsigned long flags, bool now);
  virtual void GetPopupRegion(CRegion& region) const;
  virtual void CalcPopupLocation(const CRectL& frame, CPointL& point, double& menuX,
                                 double& menuY) const;

  CMenu* Menu() const { return fMenu; }
  /// The arrow set drawn: the given (or dark) set, else the built-in one.
  const CIconSet& ArrowSet(bool wide) const;

private:
  CMenu* fMenu = nullptr;
  double fPopupX = 0, fPopupY = 1, fMenuX = 0, fMenuY = 0;
  CIconSet fArrow;
  CIconSet fArrowDark;
};

} // namespace Tarvo

#endif
