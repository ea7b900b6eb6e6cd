//===- framework/controls/CMenuPopup.h - Menu pop-ups and fly-outs --------===//
//
//   CMenuPopup     a pane that opens a menu when clicked, at the point of
//                  the pane given by two fractions (popup position) with the
//                  menu's own point at two more fractions (menu position)
//                  lying there; it shows itself pressed while the menu is
//                  open and draws nothing of its own
//   CFlyoutPopup   the visible kind: a 15 x 15 button drawn from the draw
//                  tools' fly-out icon set (CFlyoutGraphic)
//
// The menu is not owned; without one the pop-up is disabled. The chosen
// item's message goes to the pop-up and up its supervisor chain. State
// flags: 0x02 pressed (menu open), 0x04 rollover.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_CONTROLS_CMENUPOPUP_H
#define FRAMEWORK_CONTROLS_CMENUPOPUP_H

#include "framework/drawing/CFrameGraphic.h"
#include "framework/runtime/FrameworkStatics.h"
#include "framework/views/CPane.h"

namespace Tarvo {

class CMenu;

enum : unsigned long { kMenuPopup_Pressed = 0x02, kMenuPopup_Rollover = 0x04 };

class CMenuPopup : public CPane {
public:
  CMenuPopup(CView& parent, CExpressView& layout);
  CMenuPopup(CView& parent, const CRectL& frame, uint32_t options, uint32_t binding, CObjID id);
  static CViewBuilderBase* GetBuilder();

  void MouseEnter(const CMouseState& state) override;
  void MouseMove(const CMouseState& state) override { MouseEnter(state); }
  void MouseMoveContextual(const CMouseState& state) override { MouseEnter(state); }
  void MouseLeave() override;
  void Click(const CMouseClick& click) override;
  void ClickContextual(const CMouseClick& click) override { Click(click); }

  virtual void SetMenu(CMenu* menu);
  virtual void SetPosition(double popupPosX, double popupPosY, double menuPosX, double menuPosY);
  virtual void GetState(unsigned long& flags) const { flags = fState; }
  /// Takes only the pressed and rollover bits; redraws the pop-up region
  /// when either changes.
  virtual void SetState(unsigned long flags, bool redraw);
  virtual bool IsPressLocation(const CPointL& point) const;
  virtual void GetPopupRegion(CRegion& region) const;
  virtual void CalcPopupLocation(const CRectL& rect, CPointL& point, double& menuX,
                                 double& menuY) const;

  CMenu* Menu() const { return fMenu; }
  unsigned long State() const { return fState; }

private:
  CMenu* fMenu = nullptr;
  unsigned long fState = 0;
  double fPopupPosX = 0, fPopupPosY = 1, fMenuPosX = 0, fMenuPosY = 0;
};

class CFlyoutGraphic : public CGraphic {
public:
  CFlyoutGraphic(const CRectL& rect, EButtonState state) : fRect(rect), fState(state) {}
  void Draw(CSystemPort& port) const override;
  static int32_t DefaultWidth() { return 15; }
  static int32_t DefaultHeight() { return 15; }

  CRectL fRect;
  EButtonState fState;
};

class CFlyoutPopup : public CMenuPopup {
public:
  using CMenuPopup::CMenuPopup;
  static CViewBuilderBase* GetBuilder();

  CPointL GetMinSize() const override {
    return {CFlyoutGraphic::DefaultWidth(), CFlyoutGraphic::DefaultHeight()};
  }
  CPointL GetDefaultSize() const override { return GetMinSize(); }
  void Draw(const CRegion& region) override;
  /// The state the fly-out draws in: disabled without a menu.
  EButtonState FlyoutState() const;
};

} // namespace Tarvo

#endif
