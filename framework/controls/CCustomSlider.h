//===- framework/controls/CCustomSlider.h - Self-drawn linear sliders ----===//
//
// CCustomSlider: a pane whose value (the slider model) is shown as an
// indicator on a track and changed by dragging the indicator, clicking on
// the track or stepping. Geometry and painting are left to subclasses.
//
// CSliderTracker drives a drag: kind 5 at the start, kind 6 for each live
// change (and for a change of the modifier keys alone), kind 2 when the end
// value differs from the start, kind 7 always. Leaving the drag area (100
// pixels past the ends, 50 across) snaps the indicator back to its start.
//
// CTovikSlider: the framework's own slider, drawn from the draw tools'
// pieces in two sizes and four orientations, with an optional tick mark.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_CONTROLS_CCUSTOMSLIDER_H
#define FRAMEWORK_CONTROLS_CCUSTOMSLIDER_H

#include "framework/controls/CSliderControl.h"
#include "framework/drawing/CRegion.h"
#include "framework/views/CPane.h"

namespace Tarvo {

class CExpressView;

enum EControlSize : int32_t {
  kControlSize_Normal = 0,
  kControlSize_Small = 1,
  kControlSize_Large = 2,
};

enum EControlOrient : int32_t {
  kControlOrient_Default = 0,
  kControlOrient_Horizontal = 1,
  kControlOrient_Vertical = 2,
  kControlOrient_Left = 3,
  kControlOrient_Right = 4,
  kControlOrient_Up = 5,
  kControlOrient_Down = 6,
};

enum ESliderTicks : int32_t { kTicks_None = 0, kTicks_OneLoc = 1 };

/// Maps between a pixel offset from the start of the position range and a
/// value: (offset, value, toValue, model, span, data).
using SliderMapProc = void (*)(long&, CNumber&, bool, const CSliderControl&, long, void*);

class CCustomSlider : public CPane, public CSliderControl {
public:
  enum : unsigned long {
    kState_InTrack = 1,  ///< a drag is active on the track
    kState_InDrag = 2,   ///< the mouse is inside the drag area
    kState_Rollover = 4, ///< the mouse is over the control
    kState_Tracking = 8, ///< the indicator shows the stored position
    kState_All = 15,
  };

  CCustomSlider(CView& parent, const CRectL& frame, uint32_t options, uint32_t binding, CObjID id,
                EControlSize size, EControlOrient orientation, CNumber value, CNumber minimum,
                CNumber maximum);
  /// From a layout: "slider_value" / "number_value", "slider_minimum" /
  /// "number_minimum", "slider_maximum" / "number_maximum" (0),
  /// "control_size" and "control_orient" (0).
  CCustomSlider(CView& parent, CExpressView& layout);
  static CViewBuilderBase* GetBuilder();

  CObjID ID() const override { return CMessenger::ID(); }
  void ID(CObjID id) override { CMessenger::ID(id); }
  virtual void SetMapProc(SliderMapProc proc, void* data);
  void SetValueAndLimits(CNumber value, CNumber minimum, CNumber maximum) override;

  virtual bool IsHorizontal() const { return !IsVertical(); }
  virtual bool IsVertical() const;
  virtual bool IsFlipped() const;
  virtual EControlSize GetSize() const { return fSize; }
  EControlOrient GetOrientation() const { return fOrientation; }

  virtual bool InIndicator(const CPointL& p) const;
  virtual bool InTrack(const CPointL& p) const;
  virtual bool InDrag(const CPointL& p) const;
  virtual long CurrentPosition() const;
  virtual long PinPosition(long x) const;
  virtual long ValueToPosition(CNumber v) const;
  virtual CNumber PositionToValue(long x) const;
  virtual void GetState(unsigned long& state, CNumber& value, long& position) const;
  virtual void SetState(unsigned long state, CNumber value, long position, bool redrawNow);
  virtual void Increment(CNumber step);
  virtual void Decrement(CNumber step) { Increment(-step.Value()); }

  virtual void GetPositionRange(long& start, long& end) const = 0;
  virtual void GetTrackRegion(CRegion& region) const = 0;
  virtual void GetIndicatorRegion(CRegion& region, long position) const = 0;
  virtual void DrawIndicator(const CRegion& clip, const CRegion& indicator, long position) = 0;
  virtual void DrawTrack(const CRegion& clip, const CRegion& track) = 0;
  virtual void DrawBehind(const CRegion& region);

  void Draw(const CRegion& region) override;
  void MouseEnter(const CMouseState& state) override { MouseMove(state); }
  void MouseMove(const CMouseState& state) override;
  void MouseMoveContextual(const CMouseState& state) override { MouseMove(state); }
  void MouseLeave() override;
  void Click(const CMouseClick& click) override;
  void ClickContextual(const CMouseClick& click) override { Click(click); }

  /// The coordinate along the slider's axis.
  long Along(const CPointL& p) const { return IsVertical() ? p.y : p.x; }

protected:
  EControlSize fSize;
  EControlOrient fOrientation;
  unsigned long fState = 0;
  long fPosition = 0;
  SliderMapProc fMapProc = nullptr;
  void* fMapData = nullptr;
};

class CSliderTracker : public CTracker {
public:
  explicit CSliderTracker(CCustomSlider& slider) : CTracker(&slider, 0), fSlider(slider) {}
  bool TrackBegin() override;
  bool TrackChange(bool moved, bool modifiersChanged) override;
  void TrackEnd(bool cancelled) override;

private:
  void Send(long kind, CNumber value, CNumber old, CNumber start, const CMouseState& state);
  CCustomSlider& fSlider;
  unsigned long fSavedState = 0;
  CNumber fSavedValue;
  long fSavedPosition = 0;
  long fGrabOffset = 0;
  bool fInTrack = false;
  bool fInDrag = false;
};

class CTovikSlider : public CCustomSlider {
public:
  CTovikSlider(CView& parent, const CRectL& frame, uint32_t options, uint32_t binding, CObjID id,
               EControlSize size, EControlOrient orientation, ESliderTicks ticks,
               CNumber tickLocation, CNumber value, CNumber minimum, CNumber maximum);
  /// From a layout: as CCustomSlider, and "slider_ticks", "slider_tick_loc".
  CTovikSlider(CView& parent, CExpressView& layout);
  static CViewBuilderBase* GetBuilder();

  virtual void SetTickMarks(ESliderTicks ticks, CNumber location, bool redrawNow);
  virtual void GetTickRegion(CRegion& region, long position) const;
  virtual void DrawTick(const CRegion& clip, const CRegion& tick, long position);
  ESliderTicks GetTicks() const { return fTicks; }
  CNumber GetTickLocation() const { return fTickLocation; }

  CPointL GetMinSize() const override;
  CPointL GetDefaultSize() const override;
  void Draw(const CRegion& region) override;
  bool InTrack(const CPointL& p) const override;
  void GetPositionRange(long& start, long& end) const override;
  void GetTrackRegion(CRegion& region) const override;
  void GetIndicatorRegion(CRegion& region, long position) const override;
  void DrawIndicator(const CRegion& clip, const CRegion& indicator, long position) override;
  void DrawTrack(const CRegion& clip, const CRegion& track) override;
  void DrawBehind(const CRegion& region) override;

  static long DefaultThickness(EControlSize size) { return size == kControlSize_Large ? 16 : 12; }
  static long DefaultLength(EControlSize size) { return size == kControlSize_Large ? 17 : 13; }
  /// The length a layout's slider wants: its "slider_positions" (or its
  /// range's, pinned into 33...303) less one, plus DefaultLength.
  static long CalcDefaultLength(CExpressView& layout, EControlSize size);

  /// The rectangle of the band [from, to) measured inward from the track
  /// edge, spanning [a, b) along the axis.
  CRectL Band(long a, long b, long from, long to) const;

private:
  bool Large() const { return fSize == kControlSize_Large; }
  ESliderTicks fTicks;
  CNumber fTickLocation;
};

} // namespace Tarvo

#endif
