//===- framework/controls/CScrollBar.h - System scroll bar and size box ---===//
//
// CScrollBar: the platform's live scroll bar over any span of CNumber
// values. The control knows 16-bit integers only, so the range maps onto
// 0..ScrollMax (at most 32767) and back. A press reports kind 5 at the
// start, kind 6 for live changes, kind 2 for each arrow or page step and
// for a thumb drag that ended elsewhere than it began, and kind 7 at the
// end. A value set by the program (SetParameters and the slider setters)
// is silent.
//
// CSizeBox: the grip in a window's corner; draws three ridges and resizes
// the window by the platform's grow track, or live through the live
// resizer (or only fills the corner).
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_CONTROLS_CSCROLLBAR_H
#define FRAMEWORK_CONTROLS_CSCROLLBAR_H

#include "framework/controls/CSliderControl.h"
#include "framework/controls/CSystemControl.h"
#include "framework/runtime/FrameworkIDs.h"

namespace Tarvo {

class CScrollBar : public CSystemControl, public CScrollbarControl {
public:
  struct TScrollData {
    CNumber startValue;
    CNumber lastValue;
    CNumber value;
  };

  CScrollBar(CView& parent, const CRectL& frame, uint32_t options, uint32_t binding, CObjID id,
             ESliderOrient orientation, CNumber value, CNumber minimum, CNumber maximum,
             CNumber page);
  /// From a layout: "scroll_page_increment" (10), "scroll_button_increment"
  /// (1), "scroll_page" (0), "slider_maximum", "slider_minimum" and
  /// "slider_value" (with their "number_" forms as defaults, 0) and
  /// "slider_orientation" (0, by the frame's shape).
  CScrollBar(CView& parent, CExpressView& layout);
  static CViewBuilderBase* GetBuilder();

  CObjID ID() const override { return CMessenger::ID(); }
  void ID(CObjID id) override { CMessenger::ID(id); }
  bool IsVertical() const { return fVertical; }
  CPointL GetMinSize() const override;
  CPointL GetDefaultSize() const override { return GetMinSize(); }
  void ClickControl(const CMouseClick& click) override;
  void HandleAction(ETrackAction action, TTrackData& data, void* userData, int16_t part) override;
  void SetParameters(CNumber value, CNumber minimum, CNumber maximum, CNumber page) override;

  static int32_t DefaultLength() { return 64; }
  static int32_t DefaultThickness();
  static int32_t DefaultOverlap();
  static int32_t ScrollMax(CNumber minimum, CNumber maximum);
  static int32_t ValueToScroll(CNumber value, CNumber minimum, CNumber maximum);
  static int32_t ScrollPage(CNumber page, CNumber minimum, CNumber maximum);
  static CNumber ScrollToValue(int32_t scroll, CNumber minimum, CNumber maximum);

private:
  void Send(long kind, CNumber value, CNumber old, CNumber start);
  bool fVertical = false;
};


class CSizeBox : public CPane {
public:
  CSizeBox(CView& parent, const CRectL& frame, uint32_t options, uint32_t binding, CObjID id,
           bool liveResize, bool filler = false);
  /// From a layout: "size_live" and "size_filler" (both false).
  CSizeBox(CView& parent, CExpressView& layout);
  static CViewBuilderBase* GetBuilder();

  static int32_t DefaultWidth() { return 15; }
  static int32_t DefaultHeight() { return 15; }
  bool LiveResize() const { return fLive; }
  bool Filler() const { return fFiller; }
  virtual void SetLiveResize(bool on) { fLive = on; }
  virtual void SetFiller(bool on) { fFiller = on; }
  CPointL GetMinSize() const override { return {15, 15}; }
  CPointL GetDefaultSize() const override { return {15, 15}; }
  void Draw(const CRegion& region) override;
  void SetCursor(const CMouseState& state) override;
  void Click(const CMouseClick& click) override;

private:
  bool fLive;
  bool fFiller;
};

} // namespace Tarvo

#endif
