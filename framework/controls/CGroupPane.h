//===- framework/controls/CGroupPane.h - Radio groups and grids of cells --===//
//
// CGroupPane makes the radio buttons among its direct children one
// exclusive choice: a click on one turns it on and the others off and
// reports the new choice (the station, the chosen button's identifier) to
// the owner with a CValMsg<CObjID> of kind 2 whose further values hold the
// old station. Its keyboard stops move between all its button controls.
//
// CGridPane divides its area, inside a frame margin, into equal cells in
// rows and columns; interior kind n is cell n counted row by row, so that
// layouts place children into cells.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_CONTROLS_CGROUPPANE_H
#define FRAMEWORK_CONTROLS_CGROUPPANE_H

#include "framework/views/CFramePane.h"

namespace Tarvo {

class CButtonControl;

class CGroupPane : public CFramePane {
public:
  using CFramePane::CFramePane;

  /// The builder registered under "CGroupPane".
  static CViewBuilderBase* GetBuilder();

  /// The first radio button that is on; the null identifier when none is.
  virtual CObjID GetStation() const;
  /// Turns on the radio button with identifier id and every other one off
  /// (all of them for an unknown id); sends nothing.
  virtual void SetStation(CObjID id);
  /// Null when the group cannot be a target.
  virtual CPane* FirstButtonStop() const;
  virtual CPane* LastButtonStop() const;
  /// The next (previous) button control able to be the bullseye, wrapping
  /// round; the first (last) when button is null or not a child.
  virtual CPane* NextButtonStop(CPane* button, bool forward) const;
  /// A radio button of the group was clicked.
  virtual void HandleButton(CButtonControl& button);
  bool HandleCommand(const CCommandMessage& msg) override;
  bool HandleKeyboard(const CKeyboardMessage& msg) override { return CView::HandleKeyboard(msg); }
};

class CGridPane : public CPane {
public:
  /// From a layout: "frame_size" and its side keys (0), "cell_count"
  /// (1, 1), "cell_size" (1, 1) and "cell_spacing" (0, 0), each with its
  /// "_x" and "_y" forms.
  CGridPane(CView& parent, CExpressView& view);
  CGridPane(CView& parent, CExpressView& view, const CPointL& cellCount, const CPointL& cellSize,
            const CPointL& cellSpacing, const CRectL& frameSize);

  /// The builder registered under "CGridPane".
  static CViewBuilderBase* GetBuilder();

  const CRectL& FrameSize() const { return fFrameSize; }
  const CPointL& CellCount() const { return fCellCount; }
  const CPointL& CellSize() const { return fCellSize; }
  const CPointL& CellSpacing() const { return fCellSpacing; }

  /// The bounds of cell (column, row); cells past the grid are not bounded.
  virtual void GetCellBounds(const CPointL& cell, CRectL& rect) const;
  /// Cell kind; an empty rectangle at the grid's origin without cells.
  void GetInterior(CRectL& rect, uint32_t kind) const override;

  static CPointL LayoutCellCount(const CExpressView& view);
  static CPointL LayoutCellSize(const CExpressView& view);
  static CPointL LayoutCellSpacing(const CExpressView& view);

private:
  CRectL fFrameSize;
  CPointL fCellCount;
  CPointL fCellSize;
  CPointL fCellSpacing;
};

} // namespace Tarvo

#endif
