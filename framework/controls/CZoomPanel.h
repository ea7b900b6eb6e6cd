//===- framework/controls/CZoomPanel.h - Zoom panel and zoom/progress combo
//
// CZoomPanel: a strip with a minus and a plus icon button, the zoom as a
// percentage in a text frame and a drop-down button that pops up the
// program's zoom menu (opening upward). The panel does not talk to a zoom
// pane: its buttons send their commands as push buttons do, and it shows
// whatever zoom SetZoom gives it.
//
// CZoomProgressCombo: a zoom panel and a progress bar side by side in one
// framed strip, which may sit in a scroller's scroll-bar gap.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_CONTROLS_CZOOMPANEL_H
#define FRAMEWORK_CONTROLS_CZOOMPANEL_H

#include "framework/drawing/CIcon.h"
#include "framework/text/CString.h"
#include "framework/views/CPane.h"

namespace Tarvo {

class CIconButton;
class CMenu;

class CZoomPanel : public CPane {
public:
  enum : unsigned long { kPopup_Pressed = 2, kPopup_Rollover = 4 };

  /// From a layout: "in_scroll_gap" (0).
  CZoomPanel(CView& parent, CExpressView& layout);
  CZoomPanel(CView& parent, const CRectL& frame, uint32_t options, uint32_t binding, CObjID id,
             bool inScrollGap);
  static CViewBuilderBase* GetBuilder();

  CPointL GetMinSize() const override;
  CPointL GetDefaultSize() const override { return GetMinSize(); }
  const CBrush& GetEraser(CPointL* alignment) const override;
  void Draw(const CRegion& region) override;
  void MouseEnter(const CMouseState& state) override { HandlePopupRollover(state); }
  void MouseMove(const CMouseState& state) override { HandlePopupRollover(state); }
  void MouseMoveContextual(const CMouseState& state) override { HandlePopupRollover(state); }
  void MouseLeave() override { HandlePopupRollover(CMouseState()); }
  void Click(const CMouseClick& click) override;

  virtual CIconButton* GetIncButton() const;
  virtual CIconButton* GetDecButton() const;
  virtual CRectL GetZoomFrame() const { return Bounds(); }
  virtual CRectL GetZoomRect() const;
  virtual CRectL GetPopupRect() const;
  virtual CRectL GetButtonsRect() const;
  virtual double GetZoom() const { return fZoom; }
  virtual void SetZoom(double zoom);
  virtual CMenu* GetZoomPopup() const { return fZoomPopup; }
  virtual void SetZoomPopup(CMenu* menu);
  virtual void GetPopupState(unsigned long& state) const { state = fPopupState; }
  virtual void SetPopupState(unsigned long state, bool now);
  virtual void HandlePopupRollover(const CMouseState& state);

  /// The percentage as drawn: "100%", "33.3%", "6.3%".
  CString ZoomText() const;
  bool InScrollGap() const { return fInScrollGap; }

  static int32_t DefaultWidth(bool inScrollGap) { return inScrollGap ? 112 : 113; }
  static int32_t DefaultHeight(bool inScrollGap);

private:
  void Construct();

  double fZoom = 1.0;
  CString fText;
  CMenu* fZoomPopup = nullptr;
  CIconSet fBackIcon;
  unsigned long fPopupState = 0;
  bool fInScrollGap;
};

class CZoomProgressCombo : public CPane {
public:
  /// From a layout: "in_scroll_gap" (0); kView_Target always.
  CZoomProgressCombo(CView& parent, CExpressView& layout);
  CZoomProgressCombo(CView& parent, const CRectL& frame, uint32_t options, uint32_t binding,
                     CObjID id, bool inScrollGap);
  static CViewBuilderBase* GetBuilder();

  CPointL GetMinSize() const override;
  CPointL GetDefaultSize() const override { return GetMinSize(); }
  const CBrush& GetEraser(CPointL* alignment) const override;
  void Draw(const CRegion& region) override;
  virtual CRectL GetComboFrame() const;

  bool InScrollGap() const { return fInScrollGap; }
  static int32_t DefaultWidth(bool inScrollGap) {
    return CZoomPanel::DefaultWidth(inScrollGap) + 120;
  }

private:
  void Construct();
  bool fInScrollGap;
};

} // namespace Tarvo

#endif
