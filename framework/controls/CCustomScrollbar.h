//===- framework/controls/CCustomScrollbar.h - Self-drawn scroll bar ------===//
//
// A scroll bar the framework lays out, draws and tracks by itself over the
// scroll-bar value model. Styles 0 and 1 fill their parts with flat
// colours; styles 2 and 3 (the program's regular and mini look) fill the
// bar's background with the brightness grey and draw the parts from the
// draw tools' pieces. A held arrow or page area repeats from the tracker's
// idle calls: first after 0.333 s, then each wait halved, down to 1 ms.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_CONTROLS_CCUSTOMSCROLLBAR_H
#define FRAMEWORK_CONTROLS_CCUSTOMSCROLLBAR_H

#include "framework/controls/CSliderControl.h"
#include "framework/runtime/CSystemTime.h"
#include "framework/views/CPane.h"
#include "framework/views/ScrollbarStyle.h"

namespace Tarvo {

enum EScrollbarPart : int32_t {
  kScrollbarPart_None = 0,
  kScrollbarPart_Track = 1,
  kScrollbarPart_Thumb = 2,
  kScrollbarPart_ArrowBack = 3,
  kScrollbarPart_ArrowForward = 4,
  kScrollbarPart_PageBack = 5,
  kScrollbarPart_PageForward = 6,
};

class CCustomScrollbar : public CPane, public CScrollbarControl {
public:
  CCustomScrollbar(CView& parent, const CRectL& frame, uint32_t options, uint32_t binding,
                   CObjID id, EScrollbarStyle style, ESliderOrient orientation, CNumber value,
                   CNumber minimum, CNumber maximum, CNumber page, bool roundValues);
  /// From a layout: the value model as for the system scroll bar,
  /// "scrollbar_style" (0) and "slider_orientation" (0); values rounded.
  CCustomScrollbar(CView& parent, CExpressView& layout);
  static CViewBuilderBase* GetBuilder();

  CObjID ID() const override { return CMessenger::ID(); }
  void ID(CObjID id) override { CMessenger::ID(id); }
  CPointL GetMinSize() const override;
  CPointL GetDefaultSize() const override { return GetMinSize(); }
  void Draw(const CRegion& region) override;
  void MouseEnter(const CMouseState& state) override { MouseMove(state); }
  void MouseMove(const CMouseState& state) override;
  void MouseMoveContextual(const CMouseState& state) override { MouseMove(state); }
  void MouseLeave() override { SetRolloverPart(kScrollbarPart_None, true); }
  void SetCursor(const CMouseState& state) override;
  void SetContextualCursor(const CMouseState& state) override { SetCursor(state); }
  void Click(const CMouseClick& click) override;
  void ClickContextual(const CMouseClick& click) override { Click(click); }

  virtual bool IsHorizontal() const { return !fVertical; }
  virtual bool IsVertical() const { return fVertical; }
  virtual bool HasValidRange() const;
  void SetParameters(CNumber value, CNumber minimum, CNumber maximum, CNumber page) override;
  virtual int32_t ValueToPosition(CNumber value) const;
  virtual CNumber PositionToValue(int32_t position) const;
  virtual void CalcBoxes(CNumber value, CNumber minimum, CNumber maximum, CNumber page,
                         CRectL* track, CRectL* thumb, CRectL* arrowBack,
                         CRectL* arrowForward) const;
  virtual void GetBoxes(CRectL* track, CRectL* thumb, CRectL* arrowBack,
                        CRectL* arrowForward) const;
  virtual void GetPartBounds(EScrollbarPart part, CRectL& rect, bool toThumbMiddle) const;
  virtual void SetRolloverPart(EScrollbarPart part, bool now);
  virtual void SetPressedPart(EScrollbarPart part, bool now);
  virtual void SetPartState(EScrollbarPart rollover, EScrollbarPart pressed, bool now);
  virtual void SetScrollbarState(CNumber value, EScrollbarPart rollover, EScrollbarPart pressed,
                                 bool now);
  virtual void RedrawPart(EScrollbarPart part, bool now);
  virtual EScrollbarPart PointToPart(const CPointL& point) const;

  EScrollbarPart RolloverPart() const { return fRollover; }
  EScrollbarPart PressedPart() const { return fPressed; }
  EScrollbarStyle Style() const { return fStyle; }

  static int32_t DefaultThickness(EScrollbarStyle style);
  static int32_t DefaultLength(EScrollbarStyle) { return 64; }
  static int32_t DefaultOverlap(EScrollbarStyle style);

private:
  EScrollbarStyle fStyle;
  EScrollbarPart fRollover = kScrollbarPart_None;
  EScrollbarPart fPressed = kScrollbarPart_None;
  bool fRoundValues;
  bool fVertical;
};

class CScrollbarTracker : public CTracker {
public:
  explicit CScrollbarTracker(CCustomScrollbar& bar);
  bool TrackBegin() override;
  bool TrackChange(bool moved, bool force) override;
  bool TrackIdle(const CSystemTime& now) override;
  void TrackEnd(bool cancelled) override;

private:
  void Send(long kind, CNumber value, CNumber old, CNumber start, const CMouseState& state);
  CCustomScrollbar& fBar;
  EScrollbarPart fPart = kScrollbarPart_None;
  EScrollbarPart fShownPart = kScrollbarPart_None;
  CNumber fStartValue;
  int32_t fStartPosition = 0;
  CNumber fStep;
  CSystemTime fLastTime;
  double fDelay = 0;
  double fMinimumDelay = 0.001;
  double fInitialDelay = 0.333;
};

} // namespace Tarvo

#endif
