//===- application/content/PaneLayout.h - The content pane's view mode and layout ===//
//
// PaneLayout is a content pane's view mode and the layout of its cells:
// the thumbnail size with its bounds and stored values per mode, the
// orientation (asked for and resolved), the thumbnails-only flag and the
// text lines, grid lock, the zoom steps and their animation, and the
// settling of an interactive resize. The pane owns one and reaches the
// sheet's layout through it; the part asks the pane, its renderer, host
// and prerequisites through the pane's public side.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_CONTENT_PANELAYOUT_H
#define APPLICATION_CONTENT_PANELAYOUT_H

#include <cstdint>
#include <memory>

#include "framework/runtime/CRect.h"
#include "framework/runtime/CTimer.h"
#include "framework/text/CString.h"

namespace KelvraUI {

class BrowserPane;

class PaneLayout {
public:
  explicit PaneLayout(BrowserPane& pane);
  ~PaneLayout();
  PaneLayout(const PaneLayout&) = delete;
  PaneLayout& operator=(const PaneLayout&) = delete;

  /// Grid lock off for the duration of a step, on again afterwards, also
  /// when the step throws.
  class GridLockReleased {
  public:
    explicit GridLockReleased(PaneLayout& layout)
        : fLayout(layout), fWas(layout.IsGridLockActive()) {
      if (fWas)
        fLayout.SetGridLock(false);
    }
    ~GridLockReleased() {
      if (fWas)
        fLayout.SetGridLock(true);
    }
    GridLockReleased(const GridLockReleased&) = delete;
    GridLockReleased& operator=(const GridLockReleased&) = delete;

  private:
    PaneLayout& fLayout;
    bool fWas;
  };

  // View modes, thumbnail size and layout ------------------------------------------------
  /// The thumbnail-size bounds of a view mode (0 to 3).
  static void GetThumbnailSizeRange(int32_t mode, int32_t& minimum, int32_t& maximum);
  void GetThumbnailSizeRange(int32_t& minimum, int32_t& maximum) const {
    GetThumbnailSizeRange(fViewMode, minimum, maximum);
  }
  int32_t ClampThumbnailSize(int32_t size) const;
  /// The window's size slider takes the current mode's bounds and the
  /// thumbnail size.
  void UpdateSizeSlider();
  /// "ThumbnailViewThumbSize", "DetailsViewThumbSize", "ListViewThumbSize",
  /// "CompactThumbSize"; empty for other modes.
  static Tarvo::CString GetThumbnailSizePrefKey(int32_t mode);
  /// The stored size of the mode, its default (200, 200, 24, 79) when none
  /// is stored, the current size for a mode without key.
  int32_t ReadThumbnailSizePref(int32_t mode) const;
  void WriteThumbnailSizePref();
  /// Switches the view mode: its stored size, its orientation (list view
  /// asks for 3, the others for 2) and a forced layout.
  void SetViewMode(int32_t mode);
  /// Stores the requested orientation and lays out when the effective one
  /// changes (2 and 3 resolved by ResolveAutoOrientation).
  void SetOrientation(int32_t requested);
  /// 0 (horizontal) when the thumbnails group is wider than high by more
  /// than 2.75 (size below a third of its height), 2.25 (below half) or
  /// 1.75; else 1. 1 without the group.
  int32_t ResolveAutoOrientation(int32_t size);
  /// The thumbnail size whose cells fit the height of the thumbnails
  /// group, less the rating row, text lines, margins and the bars the
  /// window shows; clamped to the view mode's bounds (no group: height 0).
  int32_t GetFitThumbnailSize();
  /// In the automatic orientation and outside a resize: the orientation
  /// follows the group's proportions and, horizontal, the size fits its
  /// height; otherwise size is applied as it is.
  void FitThumbnailsToView(int32_t size);
  int32_t GetOrientation() const { return fOrientation; }
  /// Lays out for a new size, thumbnails-only flag or line count (the
  /// requested orientation resolved again when automatic) and scrolls the
  /// first selected cell into view.
  void SetThumbnailLayout(int32_t size, bool thumbnailsOnly, int32_t textLines);
  /// One call to the sheet for the clamped size, which invalidates the
  /// pane (option: and updates it at once); false when nothing that
  /// affects the layout changed (unless forced) or there is no renderer.
  bool ApplyLayout(int32_t size, int32_t orientation, bool thumbnailsOnly, int32_t textLines,
                   int32_t layoutParameter, bool option, bool force);
  Tarvo::CPointL GetNaturalCellSize() const { return fNaturalCellSize; }
  /// Grid lock keeps the columns and rows that fit and stretches the cells
  /// to fill the view.
  void SetGridLock(bool on);
  void ComputeGridLockCounts();
  Tarvo::CPointL GetGridLockedCellSize(const Tarvo::CPointL& size,
                                       const Tarvo::CPointL& spacing) const;
  void ReleaseGridLock();
  int32_t GetLockedColumns() const { return fLockedColumns; }

  // Zooming ------------------------------------------------------------------------------
  /// The size one zoom step away: in a vertical grid the size at which one
  /// column more (out) or fewer (in) fits, else the mode's fixed step;
  /// toBound jumps to the mode's bound.
  int32_t GetZoomOutTarget() const;
  int32_t GetZoomInTarget();
  /// One animated size step; with shift or option held, to the bound.
  void ZoomIn();
  void ZoomOut();
  /// Animates the thumbnail size from its value to target, over 0.15 s
  /// when "AnimateWindowUI" is on, else at once.
  void AnimateThumbnailSize(int32_t target);
  /// Bracket an interactive resize: the rendition passes wait, the cells
  /// keep their sizes and the size is stored once at the end.
  void BeginThumbnailResize();
  void EndThumbnailResize();

  // State ----------------------------------------------------------------------------
  int32_t GetViewMode() const { return fViewMode; }
  bool IsGridLocked() const { return fGridLocked; }
  bool IsThumbnailsOnly() const { return fThumbnailsOnly; }
  bool IsGridLockActive() const;
  bool IsThumbnailsOnlyActive() const;
  void SetThumbnailsOnly(bool on) { fThumbnailsOnly = on; }
  int32_t GetThumbnailSize() const { return fThumbnailSize; }
  int32_t GetTextLineCount() const { return fTextLineCount; }
  int32_t GetLayoutParameter() const { return fLayoutParameter; }
  int32_t GetRequestedOrientation() const { return fRequestedOrientation; }
  bool IsResizing() const { return fResizing; }
  bool IsAnimatedResizePending() const { return fAnimatedResizePending; }
  /// Whether the resize-settling timers and the size-change timer of an
  /// interactive resize are ticking.
  bool IsAnimatedResizeTimerTicking() const {
    return fAnimatedResizeTimer && fAnimatedResizeTimer->IsTicking();
  }
  bool IsPlainResizeTimerTicking() const {
    return fPlainResizeTimer && fPlainResizeTimer->IsTicking();
  }
  bool IsSizeChangeTimerTicking() const {
    return fSizeChangeTimer && fSizeChangeTimer->IsTicking();
  }
  int32_t GetLockedRows() const { return fLockedRows; }
  const Tarvo::CPointL& GetCellPadding() const { return fCellPadding; }

  /// One 10 % step, within the mode's bounds.
  void ShrinkThumbnails();
  void GrowThumbnails();
  /// Lays out at size and shows the first selected cell again.
  void SetThumbnailSizeKeepingFocus(int32_t size, bool update);
  /// The pane's view adjustment: each resize restarts a 0.2 s timer that
  /// lets go of the pictures of cells far from the view and shows the
  /// first selected cell again; grid lock keeps its counts.
  void AdjustView(const Tarvo::CRectL& delta);
  /// The resize-settling and size-change timers stop for good.
  void ReleaseTimers();

private:
  /// A vertical grid's row as a zoom step sees it: the cell and its
  /// spacing, the width the cells share and the width each takes.
  struct RowMeasure {
    Tarvo::CPointL cell, gap;
    int64_t width = 0, pitch = 1;
  };
  RowMeasure MeasureRow() const;
  static void OnAnimatedResizeTimer(Tarvo::CTimer& timer, const Tarvo::CSystemTime& now,
                                    const Tarvo::CSystemTime& since, void* data);
  static void OnPlainResizeTimer(Tarvo::CTimer& timer, const Tarvo::CSystemTime& now,
                                 const Tarvo::CSystemTime& since, void* data);
  static void OnSizeChangeTimer(Tarvo::CTimer& timer, const Tarvo::CSystemTime& now,
                                const Tarvo::CSystemTime& since, void* data);
  /// With window animations on, starts the size-change timer or resets it.
  void RestartSizeChangeTimer();

  BrowserPane& fPane;
  bool fAnimatedResizePending = false;
  int32_t fThumbnailSize = 0;
  int32_t fViewMode = 0; // the thumbnails view
  int32_t fRequestedOrientation = 2;
  int32_t fOrientation = 1;
  int32_t fTextLineCount = 2;
  bool fResizing = false;
  int32_t fResizeStartSize = 0;
  // Both settle a resize of the pane, 0.2 s after its last step: the
  // animated one also redraws the view (the window animations leave it
  // stale), the plain one only tidies up.
  std::unique_ptr<Tarvo::CTimer> fAnimatedResizeTimer;
  std::unique_ptr<Tarvo::CTimer> fPlainResizeTimer;
  // Runs 0.2 s after the last thumbnail-size change of an interactive
  // resize, when window animations are on.
  std::unique_ptr<Tarvo::CTimer> fSizeChangeTimer;
  bool fThumbnailsOnly = false;
  bool fGridLocked = false;
  int32_t fLayoutParameter = 2;
  int32_t fLockedColumns = 0;
  int32_t fLockedRows = 0;
  Tarvo::CPointL fNaturalCellSize;
  Tarvo::CPointL fCellPadding;
};

} // namespace KelvraUI

#endif
