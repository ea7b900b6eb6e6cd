//===- framework/views/CPane.h - Views inside other views -----------------===//
//
// A pane lives inside its parent view. It adds to the view the parent, an
// owned border, a hot key, and the split of its area into a view region
// (its content) and a frame region (decoration around it); invalidation,
// immediate redraw, mouse routing and focus rings go through these regions.
// A pane attaches itself to its parent on construction and detaches (and
// deletes its children) on destruction.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_VIEWS_CPANE_H
#define FRAMEWORK_VIEWS_CPANE_H

#include "framework/views/CView.h"

namespace Tarvo {

class CPane : public CView {
public:
  CPane(CView& parent, const CRectL& frame, uint32_t options, uint32_t binding,
        int32_t boundsWidth, int32_t boundsHeight, CObjID id);
  CPane(CView& parent, int32_t childIndex, const CRectL& frame, uint32_t options,
        uint32_t binding, int32_t boundsWidth, int32_t boundsHeight, CObjID id);
  CPane(CView& parent, const CRectL& frame, uint32_t options, uint32_t binding, CObjID id);
  /// From a layout description: id, bounds size, binding, options and frame.
  CPane(CView& parent, CExpressView& view);
  /// With the geometry given; the tips come from the description.
  CPane(CView& parent, CExpressView& view, const CRectL& frame, uint32_t options, uint32_t binding,
        int32_t boundsWidth, int32_t boundsHeight, CObjID id);
  CPane(CView& parent, CExpressView& view, const CRectL& frame, uint32_t options, uint32_t binding,
        CObjID id);
  ~CPane() override;

  /// The builder registered under "CPane".
  static CViewBuilderBase* GetBuilder();

  // Parent and tree
  CView* GetParent() const override { return fParent; }
  virtual int32_t GetPaneIndex() const;
  virtual void SetParent(CView* view);
  virtual void VoidParent(CView* view) {
    if (view == fParent)
      SetParent(nullptr);
  }
  CPointL LocalToPortOffset() const override;
  void GetEnclosureBounds(CRectL& rect) const override;
  virtual void OrientParent();
  const CBrush& GetEraser(CPointL* alignment) const override;

  // Regions
  void GetViewRegion(CRegion& r) const override;
  virtual void GetPaneRegion(CRegion& r) const;
  CRegion PaneRegion() const {
    CRegion r;
    GetPaneRegion(r);
    return r;
  }
  virtual void GetFrameRegion(CRegion& r) const;
  virtual void GetVisiblePlane(CRegion& r) const;
  virtual void GetVisiblePane(CRegion& r) const;
  virtual void GetVisibleFrame(CRegion& r) const;
  void GetVisibleView(CRegion& r) const override;
  virtual void MakeBorderRegion(CRegion& r) const { r = fView; }
  virtual void MakeViewRegion(CRegion& r) const { r = fView; }
  virtual void MakeFrameRegion(CRegion& r) const { r.SetEmpty(); }
  CBorder* Border() const { return fBorder; }

  // Hot keys: registered with the window while the key is not 0.
  virtual bool HasHotKey() const { return fHotKey != 0; }
  virtual uint32_t GetHotKey() const { return fHotKey; }
  virtual void SetHotKey(uint32_t key);
  /// The window's answer to the key: the focus comes to the pane.
  virtual bool HandleHotKey(const CKeyboardMessage& message);

  /// Panes whose value follows a drag answer true and adjust it in Scrub.
  virtual bool CanScrub() const { return false; }
  virtual void Scrub(const CMouseState&, int32_t, int32_t) {}
  const CFont& LabelFont() const override;
  const CFont& BoldLabelFont() const override;
  const CFont& ControlFont() const override;
  const CFont& PushButtonFont() const override;

  /// Takes border (null removes the current one) and invalidates what
  /// changed; updates at once when updateNow.
  virtual void GiveBorder(CBorder* border, bool updateNow);

  // Drawing
  virtual void ClipPane();
  virtual void ClipFrame();
  void InvalidateAll() override { InvalidatePane(); }
  void UpdateAll() override { UpdatePane(); }
  void RedrawAll(bool now) override { RedrawPane(now); }
  virtual void InvalidatePlane();
  virtual void InvalidatePlane(const CRegion& region);
  virtual void InvalidatePane();
  virtual void InvalidatePane(const CRegion& region);
  virtual void InvalidateFrame();
  virtual void InvalidateFrame(const CRegion& region);
  virtual void UpdatePlane();
  virtual void UpdatePane();
  virtual void UpdateFrame();
  virtual void RedrawPane(bool now);
  virtual void RedrawPane(const CRegion& region, bool now);
  virtual void RedrawFrame(bool now);
  virtual void RedrawFrame(const CRegion& region, bool now);
  virtual void PaintPane(const CRegion& region);
  virtual void PaintFrame(const CRegion& region);
  virtual void PaintBehind(const CRegion& region);
  virtual void PaintWindow(const CRegion& region);
  virtual void DrawPane(const CRegion& region);
  virtual void DrawFrame(const CRegion& region);
  virtual void DrawBorder(const CRegion& region) { PaintBehind(region); }
  void Draw(const CRegion& region) override { PaintBehind(region); }

  // Mouse
  CView* FindViewByLocation(const CPointL& point) override;
  virtual void MouseInPane(const CMouseState& state);
  virtual void MouseInFrame(const CMouseState& state);
  virtual void ClickPane(const CMouseClick& click);
  virtual void ClickFrame(const CMouseClick&) {}
  virtual void MouseUpPane(const CMouseClick& click);
  virtual void MouseUpFrame(const CMouseClick&) {}
  CView* DragTarget(const CDrop* drop) override {
    return fParent != nullptr ? fParent->DragTarget(drop) : nullptr;
  }

  // Tab order
  CView* NextTabStop(CView* from, bool forward) override;

  // Focus ring
  /// The pane that wears this pane's target ring: the pane itself; a pane
  /// that fills an enclosure which would clip a ring drawn around it (a
  /// list in its scroller) answers that enclosure.
  virtual CPane& TargetRingPane() { return *this; }
  void Target_Activate() override;
  void Target_Deactivate() override;
  void DoActivate() override;
  void DoDeactivate() override;

protected:
  /// Run by every pane destructor before the view part goes.
  virtual void DestructPane();

private:
  enum class EVisible { kPlane, kPane, kFrame };
  void VisibleOf(EVisible which, CRegion& r) const;
  void InvalidateOf(EVisible which, const CRegion* region);
  void UpdateOf(EVisible which);
  void RedrawOf(bool frame, const CRegion* region, bool now);
  void Attach(CView& parent, int32_t index);

  CView* fParent = nullptr;
  CBorder* fBorder = nullptr;
  uint32_t fHotKey = 0;
  bool fDestructed = false;
};

/// The decoration a pane can be given; the pane owns it.
class CBorder {
public:
  CBorder() = default;
  virtual ~CBorder() = default;
  CBorder(const CBorder&) = delete;
  CBorder& operator=(const CBorder&) = delete;

  CPane* Owner() const { return fOwner; }
  void SetOwner(CPane* pane) { fOwner = pane; }

  virtual void GetBorderRegion(CRegion& region, const CRectL& view) const = 0;
  virtual void GetViewRegion(CRegion& region, const CRectL& view) const = 0;
  virtual void GetFrameRegion(CRegion& region, const CRectL& view) const = 0;
  virtual void Draw(const CRegion& region, const CRectL& view) = 0;

private:
  CPane* fOwner = nullptr;
};

} // namespace Tarvo

#endif
