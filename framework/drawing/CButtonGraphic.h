//===- framework/drawing/CButtonGraphic.h - Faces of self-drawn buttons ---===//
//
// A button graphic is the face of a self-drawn button: for its bounds, a
// button state and a value it paints the body, tells how much room the
// body takes around the content (outset), how much extra room the owner
// leaves around the body (cushion), and whether the parent must be painted
// behind all of it. The owner rewrites bounds, state and value before
// every draw; a face keeps nothing between draws.
//
//   CButtonGraphic            the platform's small bevel button (theme kind 8)
//   CBevelButtonGraphic       the same under Aqua, its own 3D bevel otherwise
//   CToolButtonGraphic        as the base face, one pixel wider
//   CDisclosureButtonGraphic  the theme's arrow button, or a bevelled square
//                             with a large arrow
//   CEmptyButtonGraphic       draws nothing
//
// Styles are chosen by number or by a registered name; the first
// registration of a name wins and an unknown name or number gives the base
// face. The registry is made on first use, holding the framework's own
// styles from the start; it is used on the main thread and takes no lock.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_DRAWING_CBUTTONGRAPHIC_H
#define FRAMEWORK_DRAWING_CBUTTONGRAPHIC_H

#include "framework/runtime/CValueMessage.h"
#include "framework/drawing/CFrameGraphic.h"
#include "framework/runtime/FrameworkStatics.h"

namespace Tarvo {

class CExpressView;

/// The layout language's button styles.
enum EButtonStyle : int32_t {
  kButtonStyle_Default = 0,
  kButtonStyle_Bevel = 1,
  kButtonStyle_Push = 2,
  kButtonStyle_Check = 3,
  kButtonStyle_Radio = 4,
  kButtonStyle_Round = 5,
  kButtonStyle_SmallCheck = 6,
  kButtonStyle_SmallRadio = 7,
  kButtonStyle_SmallRound = 8,
  kButtonStyle_Disclosure = 9,
  kButtonStyle_Tool = 10,
  kButtonStyle_None = 11
};

class CButtonGraphic : public CGraphic {
public:
  using MakeProc = CButtonGraphic* (*)();

  explicit CButtonGraphic(EButtonState state = kButtonNormal, EButtonValue value = kOff)
      : fState(state), fValue(value) {}

  /// Draws the state drawer of the current state and value (unknown states
  /// as normal, values other than on and neutral as off).
  void Draw(CSystemPort& port) const override;
  virtual void GetInterior(CRectL& r) const;
  virtual void GetOutset(CRectL& r) const;
  virtual void GetCushion(CRectL& r) const;
  virtual int32_t DefaultWidth() const;
  virtual int32_t DefaultHeight() const;
  virtual int32_t DefaultInteriorWidth() const { return 22; }
  virtual int32_t DefaultInteriorHeight() const { return 18; }
  /// True when the owner paints the parent behind the whole update region.
  virtual bool TransparentButton() const;

  virtual void DrawNormalOff(CSystemPort& port) const;
  virtual void DrawNormalOn(CSystemPort& port) const;
  virtual void DrawNormalNeutral(CSystemPort& port) const { DrawNormalOn(port); }
  virtual void DrawPressOff(CSystemPort& port) const { DrawNormalOn(port); }
  virtual void DrawPressOn(CSystemPort& port) const { DrawPressOff(port); }
  virtual void DrawPressNeutral(CSystemPort& port) const { DrawPressOn(port); }
  virtual void DrawRolloverOff(CSystemPort& port) const { DrawNormalOff(port); }
  virtual void DrawRolloverOn(CSystemPort& port) const { DrawNormalOn(port); }
  virtual void DrawRolloverNeutral(CSystemPort& port) const { DrawRolloverOn(port); }
  virtual void DrawInactiveOff(CSystemPort& port) const;
  virtual void DrawInactiveOn(CSystemPort& port) const;
  virtual void DrawInactiveNeutral(CSystemPort& port) const { DrawInactiveOn(port); }
  virtual void DrawDisabledOff(CSystemPort& port) const { DrawInactiveOff(port); }
  virtual void DrawDisabledOn(CSystemPort& port) const { DrawInactiveOn(port); }
  virtual void DrawDisabledNeutral(CSystemPort& port) const { DrawInactiveNeutral(port); }
  virtual void DrawDisactiveOff(CSystemPort& port) const { DrawDisabledOff(port); }
  virtual void DrawDisactiveOn(CSystemPort& port) const { DrawDisabledOn(port); }
  virtual void DrawDisactiveNeutral(CSystemPort& port) const { DrawDisabledNeutral(port); }

  /// enabled and active: press, rollover or normal; enabled only: inactive;
  /// active only: disabled; neither: disactive.
  void SetState(bool enabled, bool active, bool pressed, bool rollover) {
    fState = MakeButtonState(enabled, active, pressed, rollover);
  }
  CRectL Cushion() const {
    CRectL r;
    GetCushion(r);
    return r;
  }
  CRectL Outset() const {
    CRectL r;
    GetOutset(r);
    return r;
  }

  // Factories; the caller owns the face.
  static CButtonGraphic* Make() { return new CButtonGraphic; }
  /// The registered style of that name, else a base face.
  static CButtonGraphic* MakeStyle(const char* name);
  /// 1 bevel, 9 disclosure, 10 tool, 11 empty, any other a base face.
  static CButtonGraphic* MakeStyle(EButtonStyle style);
  /// "button_style_class" when the description has it, else "button_style".
  static CButtonGraphic* MakeStyle(CExpressView& view);
  static CRectL StyleCushion(EButtonStyle style);
  static CRectL StyleCushion(CExpressView& view);

  /// Records make under name unless name is already registered.
  static void RegisterStyle(const char* name, MakeProc make);
  static void UnregisterStyle(const char* name);
  /// The factory of name; null when none.
  static MakeProc FindStyle(const char* name);

  CRectL fBounds;
  EButtonState fState;
  EButtonValue fValue;

protected:
  /// Whether the Aqua look is in use; asked at every call.
  virtual bool UseAqua() const;
  /// The theme's small bevel (8) or arrow (4) button in the face's bounds.
  void ThemeButton(CSystemPort& port, uint16_t kind, uint16_t value, uint32_t drawState,
                   uint16_t adornment = 0) const;
  /// The interior with the press shift of a face: right and down as asked.
  void ShiftedInterior(CRectL& r, int32_t dx, int32_t dy) const;
};

class CBevelButtonGraphic : public CButtonGraphic {
public:
  using CButtonGraphic::CButtonGraphic;
  static CButtonGraphic* Make() { return new CBevelButtonGraphic; }

  void DrawNormalOff(CSystemPort& port) const override;
  void DrawNormalOn(CSystemPort& port) const override;
  void DrawPressOff(CSystemPort& port) const override;
  void DrawPressOn(CSystemPort& port) const override;
  void DrawInactiveOff(CSystemPort& port) const override;
  void DrawInactiveOn(CSystemPort& port) const override;
};

class CToolButtonGraphic : public CButtonGraphic {
public:
  using CButtonGraphic::CButtonGraphic;
  static CButtonGraphic* Make() { return new CToolButtonGraphic; }

  void GetInterior(CRectL& r) const override;
  void GetOutset(CRectL& r) const override { r = CRectL(2, 2, 2, 2); }
  int32_t DefaultInteriorWidth() const override { return 23; }
  int32_t DefaultInteriorHeight() const override { return 19; }
};

class CDisclosureButtonGraphic : public CButtonGraphic {
public:
  using CButtonGraphic::CButtonGraphic;
  static CButtonGraphic* Make() { return new CDisclosureButtonGraphic; }

  void GetInterior(CRectL& r) const override;
  void GetOutset(CRectL& r) const override { r = CRectL(1, 1, 1, 1); }
  void GetCushion(CRectL& r) const override;
  int32_t DefaultInteriorWidth() const override { return 19; }
  int32_t DefaultInteriorHeight() const override { return 19; }
  bool TransparentButton() const override { return UseAqua(); }

  void DrawNormalOff(CSystemPort& port) const override;
  void DrawNormalOn(CSystemPort& port) const override;
  void DrawPressOff(CSystemPort& port) const override;
  void DrawPressOn(CSystemPort& port) const override;
  void DrawRolloverOff(CSystemPort& port) const override { DrawNormalOff(port); }
  void DrawRolloverOn(CSystemPort& port) const override { DrawNormalOn(port); }
  void DrawInactiveOff(CSystemPort& port) const override;
  void DrawInactiveOn(CSystemPort& port) const override;

private:
  enum class EBevel { kRaised, kPressed, kFlat };
  void DrawArrowFace(CSystemPort& port, EBevel bevel, bool up) const;
};

class CEmptyButtonGraphic : public CButtonGraphic {
public:
  using CButtonGraphic::CButtonGraphic;
  static CButtonGraphic* Make() { return new CEmptyButtonGraphic; }

  void Draw(CSystemPort&) const override {}
  void GetInterior(CRectL& r) const override;
  void GetOutset(CRectL& r) const override { r = CRectL(2, 2, 2, 2); }
  int32_t DefaultInteriorHeight() const override { return 18; }
  bool TransparentButton() const override { return true; }
};

// The framework's style names.
extern const char* const gButtonGraphic;
extern const char* const gBevelButtonGraphic;
extern const char* const gToolButtonGraphic;
extern const char* const gDisclosureButtonGraphic;
extern const char* const gEmptyButtonGraphic;

} // namespace Tarvo

#endif
