//===- framework/docking/CTabbedFrame.h - Self-drawn tab controls ---------===//
//
// A tabbed frame is a switch pane drawn as a classic tab control: a strip
// of tabs across the top of a bordered box and the page of the selected tab
// below it. Its pages are CTabbedPane children (case panes whose title is
// the tab's label), numbered from 1 like any switch pane's cases. A page
// that answers a menu from GetFlyoutMenu gets a flyout button at the right
// end of the strip while it is selected.
//
//   geometry    the inner bounds are the frame's bounds inset by 1; the
//               strip is the metrics' header height (18) high; the
//               flyout box is the 18 x 18 square at the strip's right end;
//               pages lie in the interior, 1 pixel inside the body
//   tab layout  each visible tab is its title's width in the bold label
//               font plus 30 (at least 36, at most the room there is);
//               tabs overlap by 10 and, when they run past the room kept
//               free at the right, are squeezed towards the left, keeping
//               at least 4 pixels between their left edges. The layout is
//               kept until the inner bounds change or InvalidateTabGraphics
//               asks for a new one (a title change alone does not)
//   selection   selecting a tab shows its page, redraws the frame and
//               sends a value message (the frame's id, kValue_Changed) up
//               the frame's supervisor chain; hiding the selected tab
//               selects the nearest visible tab to its left, else to its
//               right, else none
//   popup state kPopup_Open while the flyout menu is up, kPopup_Over while
//               the mouse is over the flyout box of a page with a menu
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_DOCKING_CTABBEDFRAME_H
#define FRAMEWORK_DOCKING_CTABBEDFRAME_H

#include "framework/drawing/CBrush.h"
#include "framework/drawing/CFont.h"
#include "framework/drawing/CRegion.h"
#include "framework/runtime/CFlags.h"
#include "framework/views/CSwitchPane.h"

namespace Tarvo {

class CContext;
class CIcon;
class CMenu;
class CTabbedFrame;

class CTabbedPane : public CCasePane {
public:
  /// From a layout, as a case pane.
  CTabbedPane(CView& parent, CExpressView& view);
  CTabbedPane(CView& parent, const CRectL& frame, uint32_t options, uint32_t binding, CObjID id,
              const CString& title);

  /// The builder registered under "CTabbedPane".
  static CViewBuilderBase* GetBuilder();

  /// The menu of the flyout button shown while this page is selected; none
  /// here. The page does not own what it returns unless a subclass says so.
  virtual CMenu* GetFlyoutMenu() { return nullptr; }

  /// A hidden tab takes no room, is not drawn and cannot be hit; hiding
  /// also hides the page, showing leaves it to the frame's selection.
  void SetTabVisible(bool visible);
  bool IsTabVisible() const { return fTabVisible; }
  /// Where the tab was last laid out, in the frame's coordinates.
  const CRectL& TabRect() const { return fTabRect; }
  /// The tab's hit and redraw area: the tab less its right slope, and the
  /// frame's body.
  const CRegion& TabRegion() const { return fTabRegion; }

private:
  friend class CTabbedFrame;

  CRectL fTabRect;
  CRegion fTabRegion;
  bool fTabVisible = true;
};

/// The fixed measures of a tabbed frame's strip, in pixels.
struct TabMetrics {
  long headerHeight = 18; ///< the strip's height
  long firstInset = 0;    ///< the first tab's distance from the inner left edge
  long rightRoom = 22;    ///< room kept free at the right end of the strip
  long topOffset = 0;     ///< the tabs' distance from the inner top edge
  long unused5 = 12;
  long unused6 = -4;
  long unused7 = 6;
  long minStep = 4;       ///< the least distance between squeezed tabs' left edges
  long unused9 = 18;
  long titleExtra = 30;   ///< added to a title's width
  long minTabWidth = 36;  ///< the narrowest tab
  long overlap = 10;      ///< how far neighbouring tabs overlap
};

class CTabbedFrame : public CSwitchPane {
public:
  /// Bits of the popup state.
  enum : unsigned long { kPopup_Open = 2, kPopup_Over = 4 };
  /// The flyout box's width and height.
  static constexpr int32_t kFlyoutBoxSize = 18;

  /// From a layout: the switch pane's properties, "label_font" (back tabs,
  /// default the interface font) and "bold_label_font" (the selected tab
  /// and all measuring, default the bold interface font).
  CTabbedFrame(CView& parent, CExpressView& view);
  CTabbedFrame(CView& parent, const CRectL& frame, uint32_t options, uint32_t binding, CObjID id,
               CObjID caseID);
  ~CTabbedFrame() override;

  /// The builder registered under "CTabbedFrame".
  static CViewBuilderBase* GetBuilder();

  /// The frame's metrics, whatever the context and font.
  static void CalculateMetrics(CContext& context, const CFont& font, TabMetrics& metrics);

  const TabMetrics& Metrics() const { return fMetrics; }
  const CFont& TabLabelFont() const { return fLabelFont; }
  const CFont& TabBoldLabelFont() const { return fBoldLabelFont; }
  CTabbedPane* PressedTab() const { return fPressed; }
  /// The title as the tab shows it: cut at its end, with an ellipsis, to
  /// the room its tab leaves (in the bold label font for the front tab).
  CString TabTitle(CTabbedPane& pane, bool front);

  // Virtual operations added, in slot order
  virtual unsigned long TabCount() const { return GetCaseCount(); }
  virtual unsigned long VisibleTabCount() const;
  /// Case i (from 1) when it is a tabbed pane, else null.
  virtual CTabbedPane* GetTabPane(unsigned long i) const;
  /// The shown case when it is a tabbed pane, else null.
  virtual CTabbedPane* GetSelectedPane() const;
  virtual unsigned long GetSelectedIndex() const { return GetCaseIndex(); }
  virtual void GetInnerBounds(CRectL& r) const;
  virtual void GetFlyoutBox(CRectL& r) const;
  /// Shows the case of id when it is not the current one, redraws and
  /// tells the supervisor chain.
  virtual void SelectID(CObjID id);
  virtual void SelectIndex(unsigned long i) { SelectID(CaseIndexToID(i)); }
  /// With null, no case is shown and nobody is told.
  virtual void SelectPane(CTabbedPane* pane);
  virtual void SetTabVisibleID(CObjID id, bool visible);
  virtual void SetTabVisibleIndex(unsigned long i, bool visible);
  virtual void SetTabVisiblePane(CTabbedPane* pane, bool visible);
  /// The next UpdateTabGraphics lays the tabs out again.
  virtual void InvalidateTabGraphics() { fLaidOut = CRectL(); }
  /// Lays the tabs out when the inner bounds changed since the last time.
  virtual void UpdateTabGraphics();
  virtual void DrawTab(CTabbedPane& pane, const CRegion& region, bool front, bool flyout);
  virtual void DrawTabHeader(const CRegion& region);
  virtual void DrawTabBody(const CRegion& region);
  virtual void GetPopupState(CFlags<unsigned long>& state) const { state = fPopupState; }
  /// Takes the kPopup_Open and kPopup_Over bits of state; a visible frame
  /// redraws its flyout box when they change (at once when redraw).
  virtual void SetPopupState(CFlags<unsigned long> state, bool redraw);
  virtual void HandlePopupRollover(const CMouseState& mouse);
  /// Presses the tab, selects it and follows the mouse until release.
  virtual void HandleTabClick(const CMouseClick& click, CTabbedPane& pane);
  /// Pops the menu up below the flyout box for the selected page; the
  /// popup state is restored afterwards, also when the menu throws.
  virtual void HandleFlyoutClick(const CMouseClick& click, CMenu& menu);
  /// A click in the strip: false when it hit no tab and no flyout box.
  virtual bool ClickTabHeader(const CMouseClick& click);

  // CView
  /// The pages' room: 1 pixel inside the body below the strip.
  void GetInterior(CRectL& rect, uint32_t kind) const override;
  const CBrush& GetEraser(CPointL* origin) const override;
  void Draw(const CRegion& region) override;
  void MouseEnter(const CMouseState& state) override;
  void MouseMove(const CMouseState& state) override;
  void MouseMoveContextual(const CMouseState& state) override;
  void MouseLeave() override;
  void Click(const CMouseClick& click) override;

protected:
  /// The width of a tab's title in the bold label font.
  virtual long MeasureTitle(CTabbedPane& pane);

private:
  void InitFrame();
  /// Stamps icon's shape in brush, or plots it, over r.
  void StampIcon(const CIcon& icon, const CRectL& r, const CBrush* brush);

  CFont fLabelFont;
  CFont fBoldLabelFont;
  TabMetrics fMetrics;
  CRectL fLaidOut;
  CTabbedPane* fPressed = nullptr;
  CFlags<unsigned long> fPopupState;
  mutable CBrush fEraser;
};

} // namespace Tarvo

#endif
