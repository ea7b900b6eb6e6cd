//===- framework/controls/CAngleSlider.h - A dial for angles -------------===//
//
// A round dial with a pointer; dragging around the centre sets an angle.
// Positions are degrees in [0, range], measured from the offset angle in
// the dial's direction (counter-clockwise, or clockwise with kCW). A mouse
// angle in the gap past the range snaps to the nearer end around the
// circle. Values outside the limits wrap around, or are pinned with
// kPinValue. A drag reports the linear slider's messages: 5, 6, 2, 7.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_CONTROLS_CANGLESLIDER_H
#define FRAMEWORK_CONTROLS_CANGLESLIDER_H

#include "framework/controls/CSliderControl.h"
#include "framework/views/CPane.h"

namespace Tarvo {

class CExpressView;

class CAngleSlider : public CPane, public CSliderControl {
public:
  enum : unsigned long {
    kCCW = 0,
    kCW = 1,            ///< angles grow clockwise
    kBiDirectional = 2, ///< the pointer runs through the centre to the other edge
    kPinValue = 4,      ///< out-of-range values are pinned, not wrapped
  };

  CAngleSlider(CView& parent, const CRectL& frame, uint32_t viewOptions, uint32_t binding,
               CObjID id, unsigned long options, double angleOffset, double angleRange,
               CNumber value, CNumber minimum, CNumber maximum);
  /// From a layout: the slider's value properties, "angle_slider_options"
  /// with its bool properties, "angle_offset" (0) and "angle_range" (360).
  CAngleSlider(CView& parent, CExpressView& layout);
  static CViewBuilderBase* GetBuilder();

  CObjID ID() const override { return CMessenger::ID(); }
  void ID(CObjID id) override { CMessenger::ID(id); }
  void SetValueAndLimits(CNumber value, CNumber minimum, CNumber maximum) override;
  virtual bool InTrack(const CPointL& p) const;
  virtual bool InDrag(const CPointL&) const { return true; }
  virtual double CurrentPosition() const;
  virtual CNumber PinValue(CNumber v) const;
  virtual double PinPosition(double x) const;
  virtual double ValueToPosition(CNumber v) const;
  virtual CNumber PositionToValue(double x) const;
  virtual void GetState(unsigned long& state, CNumber& value, double& position) const;
  virtual void SetState(unsigned long state, CNumber value, double position, bool redrawNow);
  virtual void Increment(CNumber step);
  virtual void Decrement(CNumber step) { Increment(-step.Value()); }
  void CheckValues() override;
  virtual void GetPositionRange(double& start, double& end) const;

  /// The position under a point (the mouse angle less the offset, pinned).
  double PointToPosition(const CPointL& p) const;
  /// The pointer's tip and tail for the current position.
  void GetPointer(CPointL& tail, CPointL& tip) const;
  unsigned long Options() const { return fOptions; }
  double AngleOffset() const { return fAngleOffset; }
  double AngleRange() const { return fAngleRange; }

  CPointL GetMinSize() const override { return {36, 36}; }
  CPointL GetDefaultSize() const override { return {36, 36}; }
  void Draw(const CRegion& region) override;
  void MouseEnter(const CMouseState& state) override { MouseMove(state); }
  void MouseMove(const CMouseState& state) override;
  void MouseMoveContextual(const CMouseState& state) override { MouseMove(state); }
  void MouseLeave() override;
  void Click(const CMouseClick& click) override;
  void ClickContextual(const CMouseClick& click) override { Click(click); }
  bool TrackBegin(CViewTracker& tracker) override;
  bool TrackChange(CViewTracker& tracker, bool moved, bool modifiersChanged) override;
  void TrackEnd(CViewTracker& tracker, bool cancelled) override;

private:
  void SetDragState(unsigned long state, const CPointL& p);
  void Send(long kind, CNumber value, CNumber old, CNumber start, const CMouseState& state);

  unsigned long fOptions;
  double fAngleOffset;
  double fAngleRange;
  unsigned long fState = 0;
  double fPosition = 0;
  unsigned long fSavedState = 0;
  CNumber fSavedValue;
  double fSavedPosition = 0;
  bool fInTrack = false;
  bool fInDrag = false;
};

} // namespace Tarvo

#endif
