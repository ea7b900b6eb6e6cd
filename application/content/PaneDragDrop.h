//===- application/content/PaneDragDrop.h - Drops into and drags out of the pane ===//
//
// PaneDragDrop is a content pane's drag and drop: as a drop receiver the
// drop position, the insertion bar and the highlighted cell, reorders
// that restack cells, drops into a collapsed stack, transfers onto
// folders and collections and the drag auto-scroll; as a drag source the
// hit box of a press, the dragged cells and their fanned slides, the
// Trash and the revalidation after a drag that left the program. The
// pane owns one and hands its drag overrides to it. The part reads and
// moves the pane's cells through the pane's public side; the two things
// it changes that nobody else may (the scrolling mark while it
// auto-scrolls, the report of a selection a drop changed) it asks of
// the pane through PaneSite.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_CONTENT_PANEDRAGDROP_H
#define APPLICATION_CONTENT_PANEDRAGDROP_H

#include <cstdint>
#include <memory>
#include <vector>

#include "application/content/PaneSite.h"
#include "framework/runtime/CRect.h"

namespace Tarvo {
class CDrop;
class CMouseClick;
class CTimer;
class CView;
} // namespace Tarvo

namespace KelvraUI {

class BrowserCell;
class BrowserPane;
class Draw2DImage;

class PaneDragDrop {
public:
  /// pane's public side, and site, the same pane's PaneSite.
  PaneDragDrop(BrowserPane& pane, PaneSite& site);
  ~PaneDragDrop();
  PaneDragDrop(const PaneDragDrop&) = delete;
  PaneDragDrop& operator=(const PaneDragDrop&) = delete;

  /// The pane's drag overrides.
  Tarvo::CView* DragTarget(const Tarvo::CDrop* drop);
  void DragEnter(const Tarvo::CDrop* drop);
  void DragMove(const Tarvo::CDrop* drop);
  bool DragConfirmLeave(const Tarvo::CDrop* drop);
  void DragLeave(const Tarvo::CDrop* drop);
  void DragDrop(const Tarvo::CDrop* drop);
  /// The panes alive, for ClearDragOutPendingInAllPanes.
  static void RegisterLivePane(BrowserPane* pane, bool live);
  /// Stops the auto-scroll and revalidation timers for good.
  void ReleaseTimers();

  /// The cell a drag is over, highlighted as the drop target; -1 for none.
  int32_t GetDropCellIndex() const { return fDropCellIndex; }
  void SetDropCellIndex(int32_t index) { fDropCellIndex = index; }
  /// The drag auto-scroll step for a point near or beyond the view's
  /// edges: the square of the depth into the band (60 pixels inside to 30
  /// outside) over 130; true when either is not 0.
  static bool GetAutoScrollDelta(const Tarvo::CRectL& view, const Tarvo::CPointL& point,
                                 int32_t& dx, int32_t& dy);
  /// The drop position under where (pane coordinates): the cell to
  /// highlight (-1 none) and the insertion marker (null, a cell to insert
  /// before, or kAfterLastCell); markers only for drags that started here.
  /// False when neither was found.
  bool LocateDropPosition(Tarvo::CDrop& drop, const Tarvo::CPointL& where, long& dropCell,
                          BrowserCell*& marker);
  /// Hides the selected cells of this pane's drag in the collapsed stack
  /// whose top is top; a source stack left with one member dissolves.
  bool DropIntoCollapsedStack(BrowserCell* top, Tarvo::CDrop& drop);
  /// The drag of the selected cells from a press on a cell (local
  /// coordinates): a press outside the picture and the texts starts a band
  /// selection instead. The drag's result; false when none ran.
  bool TrackCellDrag(const Tarvo::CMouseClick& click);
  /// The press at where on the cell at index may start a drag.
  bool PressMayStartDrag(const Tarvo::CPointL& where, long index);
  /// A thumbnail under 32 pixels grows toward its image frame, at most 32
  /// by 32: sideways by halves, upward from its bottom.
  static Tarvo::CRectL GrowDragHitBox(const Tarvo::CRectL& thumbnail,
                                      const Tarvo::CRectL& imageFrame);
  /// The angles (degrees) of the slides of a drag of count cells, as they
  /// are drawn: 0; -10, 0; -20, -10, 0.
  static std::vector<int32_t> DragSlideAngles(size_t count);
  /// The canvas of slides of w by h turned about the middle of their
  /// bottom edge by start, start + 20, ...
  static Tarvo::CRectL DragImageBounds(int32_t w, int32_t h, int32_t startAngle, size_t slides);
  /// Up to three fanned slides with the first cells' pictures; null for
  /// no cells or without the slide picture.
  std::unique_ptr<Draw2DImage> MakeDragImage(const std::vector<BrowserCell*>& cells);
  bool IsDragFromHere() const { return fDragFromHere; }
  void SetDragFromHere(bool on) { fDragFromHere = on; }
  bool IsDragOutPending() const { return fDragOutPending; }
  void SetDragOutPending(bool on) { fDragOutPending = on; }
  /// A drop into any content pane: no pane's drag went outside the program.
  static void ClearDragOutPendingInAllPanes();
  int32_t GetHoverCellIndex() const { return fHoverCellIndex; }
  BrowserCell* GetInsertionTarget() const { return fInsertionTarget; }
  const Tarvo::CTimer* GetRevalidateTimer() const { return fRevalidateTimer.get(); }
  const Tarvo::CTimer* GetAutoScrollTimer() const { return fAutoScrollTimer.get(); }
  /// What the last TrackCellDrag put on its drag: the cells, and the size
  /// of its picture ((0, 0) for the outline).
  const std::vector<BrowserCell*>& GetLastDraggedCells() const { return fLastDraggedCells; }
  Tarvo::CPointL GetLastDragImageSize() const { return fLastDragImageSize; }
  /// The usage events the last drop reported, in their order.
  const std::vector<const char*>& GetLastDropEvents() const { return fLastDropEvents; }
  void SetInsertionTarget(BrowserCell* target) { fInsertionTarget = target; }
  /// False without a target (or without cells for kAfterLastCell).
  bool GetInsertionMarkRect(Tarvo::CRectL& rect) const;

private:
  void InvalidateInsertionMark();
  void StartAutoScroll();
  void StopAutoScroll();
  void AutoScrollStep();
  void DropReorder();
  void DropTransfer(Tarvo::CDrop& drop, BrowserCell* lit);
  void DropSelectionOnTrash();
  void StartRevalidateTimer();

  BrowserPane& fPane;
  PaneSite& fSite;
  BrowserCell* fInsertionTarget = nullptr;
  int32_t fDropCellIndex = -1;
  int32_t fHoverCellIndex = -1;
  bool fDragFromHere = false;
  bool fDragOutPending = false;
  std::unique_ptr<Tarvo::CTimer> fRevalidateTimer;
  std::unique_ptr<Tarvo::CTimer> fAutoScrollTimer;
  Tarvo::CPointL fAutoScrollPoint;
  std::vector<BrowserCell*> fLastDraggedCells;
  Tarvo::CPointL fLastDragImageSize;
  std::vector<const char*> fLastDropEvents;
};

} // namespace KelvraUI

#endif
