//===- application/content/PaneLayout.cpp - The content pane's view mode and layout ===//
//
// The view modes and their stored thumbnail sizes, the orientation, the
// layout the sheet is given, grid lock, the zoom steps and the settling of
// an interactive resize.
//
//===----------------------------------------------------------------------===//
#include "application/content/PaneLayout.h"

#include "application/content/BrowserPane.h"

#include "application/content/BrowserCell.h"
#include "application/content/BrowserCellRenderer.h"
#include "application/content/BrowserPaneHost.h"
#include "application/content/BrowserPanePrerequisites.h"
#include "application/content/CellImageCache.h"
#include "application/content/ClassicBrowserNodeAdapter.h"
#include "application/content/ContentSource.h"
#include "application/content/DevelopSettingsPaste.h"
#include "application/content/Draw2DContext.h"
#include "application/content/ItemKeys.h"
#include "application/content/ListViewHeader.h"
#include "application/content/PaneDragDrop.h"
#include "application/content/RendererDetails.h"
#include "application/content/RendererGrid.h"
#include "application/content/RendererList.h"
#include "application/content/ThumbnailContextMenu.h"
#include "application/content/ToolbarButtonGraphic.h"
#include "application/content/XmlStack.h"
#include "application/filter/FilterSet.h"
#include "application/shell/InterfaceTheme.h"
#include "application/shell/PApplication.h"
#include "application/shell/PPreferences.h"
#include "core/cache/InfosetKinds.h"
#include "core/cache/KelvraNode.h"
#include "core/services/CoreSettings.h"
#include "framework/docking/CDrop.h"
#include "framework/docking/CTabDrag.h"
#include "framework/drawing/CRegion.h"
#include "framework/drawing/CSystemPort.h"
#include "framework/layout/SmoothInterpolation.h"
#include "framework/menus/CMenu.h"
#include "framework/runtime/CKeyboard.h"
#include "framework/runtime/CProcess.h"
#include "framework/runtime/CProcessEvent.h"
#include "framework/runtime/CValueMessage.h"
#include "framework/runtime/FrameworkIDs.h"
#include "framework/views/CBuilders.h"
#include "framework/views/CTip.h"
#include "framework/views/CView.h"
#include "framework/windows/CWindow.h"
#include "platform/loop/PlatEvent.h"
#include <algorithm>
#include <vector>

namespace KelvraUI {

using Tarvo::CPointL;
using Tarvo::CRectL;
using Tarvo::CRegion;
using Tarvo::CString;

// Keeps only a reference, so the pane must outlive this object.
PaneLayout::PaneLayout(BrowserPane& pane) : fPane(pane) {}

PaneLayout::~PaneLayout() = default;

// The timers carry this object as a raw pointer for their callbacks, so they are dropped here.
// AdjustView and RestartSizeChangeTimer make a missing timer again when they run.
void PaneLayout::ReleaseTimers() {
  fAnimatedResizeTimer.reset();
  fPlainResizeTimer.reset();
  fSizeChangeTimer.reset();
}

// The lock flag may stay set in a view that is not a grid; it then has no effect. The
// thumbnails-only flag works the same way.
bool PaneLayout::IsGridLockActive() const { return fGridLocked && fPane.IsGridLayout(); }

bool PaneLayout::IsThumbnailsOnlyActive() const { return fThumbnailsOnly && fPane.IsGridLayout(); }

// View modes, thumbnail size and layout ------------------------------------------------------

namespace {
// The allowed thumbnail sizes of one view mode, the size used when no preference is stored, and
// the preference's key.
struct ModeSizes {
  int32_t minimum, maximum, fallback;
  const char* key;
};
// Indexed by the view mode number, 0 to 3, as are the zoom step tables below. The order of the
// rows must follow the modes.
constexpr ModeSizes kModeSizes[4] = {{33, 640, 200, "ThumbnailViewThumbSize"},
                                     {72, 256, 200, "DetailsViewThumbSize"},
                                     {16, 166, 24, "ListViewThumbSize"},
                                     {33, 640, 79, "CompactThumbSize"}};
bool KnownMode(int32_t mode) { return mode >= 0 && mode <= 3; }
} // namespace

// An unknown mode gets the range of mode 0, so the table is never read out of bounds.
void PaneLayout::GetThumbnailSizeRange(int32_t mode, int32_t& minimum, int32_t& maximum) {
  const ModeSizes& m = kModeSizes[KnownMode(mode) ? mode : 0];
  minimum = m.minimum;
  maximum = m.maximum;
}

// In the range 33 to 640, a size of 700 becomes 640 and 0 becomes 33.
int32_t PaneLayout::ClampThumbnailSize(int32_t size) const {
  int32_t minimum = 0, maximum = 0;
  GetThumbnailSizeRange(minimum, maximum);
  return std::clamp(size, minimum, maximum);
}

CString PaneLayout::GetThumbnailSizePrefKey(int32_t mode) {
  return KnownMode(mode) ? CString(kModeSizes[mode].key) : CString();
}

// Answers the stored size without clamping it; ApplyLayout clamps later. An unknown mode keeps the
// present size.
int32_t PaneLayout::ReadThumbnailSizePref(int32_t mode) const {
  if (!KnownMode(mode))
    return fThumbnailSize;
  int32_t value = kModeSizes[mode].fallback;
  if (PPreferences* prefs = GetPreferences();
      prefs == nullptr || !prefs->GetLong(GetThumbnailSizePrefKey(mode), value))
    value = kModeSizes[mode].fallback;
  return value;
}

// Stores under the key of the present mode, so fViewMode must already be the mode that the size
// belongs to.
void PaneLayout::WriteThumbnailSizePref() {
  if (PPreferences* prefs = GetPreferences(); prefs != nullptr && KnownMode(fViewMode))
    prefs->SetLong(GetThumbnailSizePrefKey(fViewMode), fThumbnailSize);
}

void PaneLayout::SetViewMode(int32_t mode) {
  const bool changed = mode != fViewMode;
  fViewMode = mode;
  // The renderer is made before the layout, because ApplyLayout does nothing without one.
  if (changed || fPane.GetRenderer() == nullptr) {
    if (mode == BrowserPane::kListView)
      fPane.SetRenderer(std::make_unique<RendererList>(fPane));
    else if (mode == BrowserPane::kDetailsView)
      fPane.SetRenderer(std::make_unique<RendererDetails>(fPane));
    else
      fPane.SetRenderer(std::make_unique<RendererGrid>(fPane));
    fPane.InvalidateCellLayouts();
  }
  // Read before SetOrientation, whose own layout may store the old mode's size under the new key.
  // Going from size 400 to mode 2, that layout would clamp to 166 and save it; the size read here
  // then replaces it.
  const int32_t size = ReadThumbnailSizePref(mode);
  SetOrientation(mode == BrowserPane::kListView ? 3 : 2);
  // Forced, because a new renderer can need other cells even when size and orientation stay the
  // same.
  ApplyLayout(size, fOrientation, fThumbnailsOnly, fTextLineCount, fLayoutParameter, false, true);
  UpdateSizeSlider();
  if (changed)
    fPane.MarkMenusDirty();
}

void PaneLayout::UpdateSizeSlider() {
  int32_t minimum = 0, maximum = 0;
  GetThumbnailSizeRange(minimum, maximum);
  fPane.GetHost().SetSizeSlider(minimum, maximum, fThumbnailSize);
}

// Requests 2 and 3 are automatic and resolve to 0 or 1; other values are used as they are. The
// request is stored before the layout, since ApplyLayout reads it to decide on a single line.
void PaneLayout::SetOrientation(int32_t requested) {
  fRequestedOrientation = requested;
  const int32_t effective =
      (requested == 2 || requested == 3) ? ResolveAutoOrientation(fThumbnailSize) : requested;
  if (effective != fOrientation)
    ApplyLayout(fThumbnailSize, effective, fThumbnailsOnly, fTextLineCount, fLayoutParameter, false,
                false);
}

// Answers 0 for a group that is wide enough for its height and 1 otherwise, also when the bounds
// are missing or the height is not positive, which would spoil the division.
int32_t PaneLayout::ResolveAutoOrientation(int32_t size) {
  CRectL group;
  if (!fPane.GetHost().GetThumbnailsGroupBounds(group))
    return 1;
  const int32_t w = group.Width(), h = group.Height();
  if (h <= 0)
    return 1;
  // The larger the thumbnails are against the height, the less width is needed for 0. In a group
  // of 1000 by 400 the ratio is 2.5: size 100 is under 133 and needs more than 2.75, giving 1;
  // size 150 needs 2.25, giving 0.
  const float threshold = size < h / 3 ? 2.75f : size < h / 2 ? 2.25f : 1.75f;
  return static_cast<float>(w) / static_cast<float>(h) > threshold ? 0 : 1;
}

// Takes everything that is not picture from the group's height. In a grid with a rating height of
// 12 and one text line of 14, that is 12 + 14 + 16 + 17 = 59, so a height of 300 without bars
// leaves 241. Without bounds the height stays 0 and clamps to the minimum.
int32_t PaneLayout::GetFitThumbnailSize() {
  CRectL group;
  int32_t height = 0;
  if (fPane.GetHost().GetThumbnailsGroupBounds(group)) {
    const bool grid =
        fViewMode == BrowserPane::kThumbnailView || fViewMode == BrowserPane::kCompactView;
    int32_t chrome = 0;
    if (grid && !fThumbnailsOnly)
      chrome = (fPane.GetRenderer() != nullptr ? fPane.GetRenderer()->GetRatingSize().y : 0) +
               fPane.GetTextLineHeight() * fTextLineCount + 16;
    chrome += grid ? 17 : 2;
    const int32_t bars = fPane.GetHost().GetShownBars();
    if (bars & BrowserPaneHost::kFirstHangerBar)
      chrome += 38;
    if (bars & BrowserPaneHost::kListHeaderArea)
      chrome += 18;
    if (bars & BrowserPaneHost::kSecondHangerBar)
      chrome += 38;
    height = group.Height() - chrome;
    // A small result gives up one more text line: with lines of 14, 140 becomes 126.
    if (height + 2 <= 150 && !IsThumbnailsOnlyActive())
      height -= fPane.GetTextLineHeight();
  }
  return ClampThumbnailSize(height);
}

// Does nothing for a fixed orientation or while a resize runs. A nested resize would clear
// fResizing before the outer one had ended.
void PaneLayout::FitThumbnailsToView(int32_t size) {
  if ((fRequestedOrientation != 2 && fRequestedOrientation != 3) || fResizing)
    return;
  const int32_t orientation = ResolveAutoOrientation(size);
  if (orientation != fOrientation)
    ApplyLayout(size, orientation, fThumbnailsOnly, fTextLineCount, fLayoutParameter, false, false);
  // Orientation 0 takes the size that fills the height; orientation 1 keeps the size it was given.
  const int32_t target = fOrientation == 0 ? GetFitThumbnailSize() : size;
  if (ClampThumbnailSize(target) == fThumbnailSize)
    return; // nothing to resize
  BeginThumbnailResize();
  SetThumbnailSizeKeepingFocus(target, false);
  EndThumbnailResize();
}

// The other size, orientation and zoom methods come through here to change the layout. Answers
// true when the sheet was laid out again, and false without a renderer or when nothing changed.
bool PaneLayout::ApplyLayout(int32_t size, int32_t orientation, bool thumbnailsOnly,
                             int32_t textLines, int32_t layoutParameter, bool option, bool force) {
  if (fPane.GetRenderer() == nullptr)
    return false;
  const int32_t clamped = ClampThumbnailSize(size);
  // The differences are taken before the fields are overwritten; the steps at the end depend on
  // them.
  const bool sizeChanged = clamped != fThumbnailSize;
  const bool orientationChanged = orientation != fOrientation;
  fOrientation = orientation;
  bool onlyChanged = false;
  // The flag is kept in each mode but counts as a change only in a grid, where it has an effect.
  if (thumbnailsOnly != fThumbnailsOnly) {
    fThumbnailsOnly = thumbnailsOnly;
    onlyChanged = fPane.IsGridLayout();
  }
  if (!force && !sizeChanged && !orientationChanged && layoutParameter == fLayoutParameter &&
      textLines == fTextLineCount && !onlyChanged)
    return false;
  // The lock goes before the new natural size is worked out. A caller that wants to keep the grid
  // locked must lock it again, as AnimateThumbnailSize does.
  if (IsGridLockActive())
    ReleaseGridLock();
  fThumbnailSize = clamped;
  fTextLineCount = textLines;
  fLayoutParameter = layoutParameter;
  fCellPadding = CPointL(3, 3);
  fNaturalCellSize = fPane.GetRenderer()->CalculateCellSize(fPane, clamped);
  const CPointL spacing = fPane.IsListView() ? CPointL(0, 0) : CPointL(1, 1);
  // Only a grid in orientation 0 flows to the right. It is a single line only if the automatic
  // request 2 led there; a fixed request of 0 may still wrap.
  const bool flowRight = orientation == 0 && fPane.IsGridLayout();
  const bool singleLine = fPane.IsDetailsView() || fPane.IsListView() ||
                          (orientation == 0 && fRequestedOrientation == 2);
  // Laid out again and drawn again; the option draws at once.
  fPane.SetCellInfo(fPane.CellCount(), fNaturalCellSize, spacing, CRectL(0, 0, 0, 0), flowRight,
                    singleLine, false, false, true, option, true);
  // Outside a resize the cells and the preference follow at once. During one, each step only
  // restarts the settle timer, and EndThumbnailResize stores the final size.
  if (sizeChanged) {
    if (!fResizing) {
      fPane.RefreshCellSizes();
      WriteThumbnailSizePref();
    } else {
      RestartSizeChangeTimer();
    }
  }
  if (onlyChanged)
    fPane.ScrollToFocusCell();
  return true;
}

// Resolves the orientation for the new size only under request 2; any other request than 0 is laid
// out as 1. The focus cell is scrolled to even if nothing changed.
void PaneLayout::SetThumbnailLayout(int32_t size, bool thumbnailsOnly, int32_t textLines) {
  if (size != fThumbnailSize || thumbnailsOnly != fThumbnailsOnly || textLines != fTextLineCount) {
    const int32_t orientation =
        fRequestedOrientation == 2 ? ResolveAutoOrientation(size) : fRequestedOrientation;
    ApplyLayout(size, orientation == 0 ? 0 : 1, thumbnailsOnly, textLines, fLayoutParameter, false,
                false);
  }
  fPane.ScrollToFocusCell();
}

// Counts the columns and rows nearest to the present cell size, by adding half a cell before
// dividing. A view 500 wide with cells of 100 and a gap of 1 gives 552 / 101 = 5 columns; 440
// gives 4. Cells with a pitch of 19 or less in either direction leave both counts 0.
void PaneLayout::ComputeGridLockCounts() {
  fLockedColumns = fLockedRows = 0;
  const CPointL size = fPane.CellSize(), spacing = fPane.CellSpacing();
  CRectL view;
  fPane.GetView(view);
  if (size.x + spacing.x > 19 && size.y + spacing.y > 19) {
    fLockedColumns = (view.Width() + size.x / 2 + spacing.x + 1) / (size.x + spacing.x);
    fLockedRows = (view.Height() + size.y / 2 + spacing.y + 1) / (size.y + spacing.y);
  }
}

// Stretches or shrinks the cells so that the locked counts fill the view: 5 columns in 500 with a
// gap of 1 give 501 / 5 - 1 = 99. The division may leave a few pixels over. A count of 0 answers
// the size unchanged, which also avoids dividing by zero.
CPointL PaneLayout::GetGridLockedCellSize(const CPointL& size, const CPointL& spacing) const {
  if (fLockedColumns == 0 || fLockedRows == 0)
    return size;
  CRectL view;
  fPane.GetView(view);
  return CPointL((view.Width() + spacing.x) / fLockedColumns - spacing.x,
                 (view.Height() + spacing.y) / fLockedRows - spacing.y);
}

void PaneLayout::SetGridLock(bool on) {
  if (fGridLocked == on)
    return;
  if (!on) {
    ReleaseGridLock();
    return;
  }
  ComputeGridLockCounts();
  fPane.SetCellSize(GetGridLockedCellSize(fPane.CellSize(), fPane.CellSpacing()), true, true);
  fGridLocked = true;
  fPane.ScrollToFocusCell();
  // The new size was drawn before the lock was set, without the stripes
  // in the gaps that only a locked grid draws.
  if (fPane.IsVisible())
    fPane.RedrawView(false);
}

// Goes back to the natural size kept by the last ApplyLayout, since the present size was fitted to
// the view.
void PaneLayout::ReleaseGridLock() {
  if (!fGridLocked)
    return;
  fGridLocked = false;
  fLockedColumns = fLockedRows = 0;
  fPane.SetCellSize(fNaturalCellSize, true, true);
}

// Drawing -------------------------------------------------------------------------------

// Zooming ------------------------------------------------------------------------------------

namespace {
// Fixed zoom steps of the modes without computed columns.
constexpr int32_t kZoomOutSteps[4] = {64, 25, 1, 64};
constexpr int32_t kZoomInSteps[4] = {60, 18, 1, 60};
constexpr double kZoomDuration = 0.15;
// Seconds without a further change before a timer does its work; the three timers share it.
constexpr double kResizeSettle = 0.2;
// A hang guard for the animation; a clock that stands still ends it.
constexpr int kMostZoomSteps = 240;

// Also decides how a resize settles: which timer AdjustView uses, and whether
// RestartSizeChangeTimer runs at all. Without preferences nothing is animated.
bool AnimatesWindows() {
  PPreferences* prefs = GetPreferences();
  return prefs != nullptr && prefs->GetAnimateWindowUI();
}

bool ZoomToBound() {
  return (plat::GetCurrentKeyModifiers() & (plat::shiftKey | plat::optionKey)) != 0;
}
} // namespace

// The width includes one gap more than the view, because the last cell of a row needs none: in 500
// with cells of 124 and a gap of 1, 501 / 125 gives 4 cells. The pitch is at least 1, so callers
// can divide by it.
PaneLayout::RowMeasure PaneLayout::MeasureRow() const {
  RowMeasure row;
  row.cell = fPane.ActualCellSize();
  row.gap = fPane.CellSpacing();
  const CRectL margins = fPane.FrameSize();
  row.width = std::max<int64_t>(0, int64_t(row.gap.x) + fPane.View().Width() - margins.left - margins.right);
  row.pitch = std::max<int64_t>(1, int64_t(row.cell.x) + row.gap.x);
  return row;
}

// In a grid of orientation 1 the target is the size that gives one more column: with a width of
// 501 and 4 columns, 501 / 5 - 7 = 93. Elsewhere a fixed step is taken off, so 200 in mode 0
// becomes 136.
int32_t PaneLayout::GetZoomOutTarget() const {
  const int32_t mode = KnownMode(fViewMode) ? fViewMode : 0;
  if (fPane.IsGridLayout() && fOrientation != 0) {
    const RowMeasure row = MeasureRow();
    const int64_t w = row.width;
    int64_t k = w / row.pitch + 1;
    // A cell wider than the row counts as no column; the target is then two columns, not one.
    if (k < 2)
      k = 2;
    return ClampThumbnailSize(static_cast<int32_t>(w / k - 7));
  }
  return ClampThumbnailSize(fThumbnailSize - kZoomOutSteps[mode]);
}

// The reverse of GetZoomOutTarget: one column less. The grid branch calls the renderer without a
// check, so ZoomIn makes sure there is one.
int32_t PaneLayout::GetZoomInTarget() {
  const int32_t mode = KnownMode(fViewMode) ? fViewMode : 0;
  if (!fPane.IsGridLayout() || fOrientation == 0)
    return ClampThumbnailSize(fThumbnailSize + kZoomInSteps[mode]);
  const RowMeasure row = MeasureRow();
  const CPointL cell = row.cell, gap = row.gap;
  const int64_t w = row.width;
  const int64_t k = std::max<int64_t>(1, w / row.pitch);
  // With one or two columns the next size fills the row. This also keeps k - 1 from being 0 in the
  // divisions below.
  if (k - 1 <= 1)
    return ClampThumbnailSize(static_cast<int32_t>(w - 7));
  const int64_t count = fPane.GetShownCellCount();
  // Rounded up: 10 cells in 4 columns take 3 rows.
  const int64_t rows = (count + k - 1) / k;
  int64_t c = w / (k - 1) - 7;
  const int64_t taller = fPane.GetRenderer()->CalculateCellSize(fPane, static_cast<int32_t>(c)).y;
  // Restores the pane's text styles for the size it has.
  fPane.GetRenderer()->CalculateCellSize(fPane, fThumbnailSize);
  const int64_t height = fPane.View().Height();
  // If all the rows fit now but would not after the step, the step is made a little smaller. For 3
  // columns in 501 the size is then 153 instead of 160.
  const bool fitsNow = rows * (int64_t(cell.y) + gap.y) <= height;
  const bool fitsThen = (count + k - 2) / (k - 1) * (taller + gap.y) <= height;
  if (fitsNow && !fitsThen)
    c = w / (k - 1) - 14;
  // At least 2 more than now, so that rounding cannot make a zoom in stand still or shrink below
  // the maximum.
  c = std::max<int64_t>(c, int64_t(fThumbnailSize) + 2);
  return ClampThumbnailSize(static_cast<int32_t>(std::min<int64_t>(c, INT32_MAX)));
}

void PaneLayout::ZoomOut() {
  if (ZoomToBound()) {
    int32_t minimum = 0, maximum = 0;
    GetThumbnailSizeRange(minimum, maximum);
    SetThumbnailLayout(minimum, fThumbnailsOnly, fTextLineCount);
    return;
  }
  AnimateThumbnailSize(GetZoomOutTarget());
}

void PaneLayout::ZoomIn() {
  if (ZoomToBound()) {
    int32_t minimum = 0, maximum = 0;
    GetThumbnailSizeRange(minimum, maximum);
    SetThumbnailLayout(maximum, fThumbnailsOnly, fTextLineCount);
    // SetThumbnailLayout skips the orientation when the size was already the maximum, so it is
    // resolved again here.
    if (fRequestedOrientation == 2) {
      SetOrientation(2);
      fPane.ScrollToFocusCell();
    }
    return;
  }
  if (fPane.GetRenderer() == nullptr)
    return;
  AnimateThumbnailSize(GetZoomInTarget());
}

// Steps through sizes until the time is up, inside one resize, so that the preference is written
// once at the end. Without animation the duration is 0 and the loop ends at its first check.
void PaneLayout::AnimateThumbnailSize(int32_t target) {
  const int32_t from = fThumbnailSize;
  const double duration = AnimatesWindows() ? kZoomDuration : 0;
  // Remembered because the lock is taken off for the steps; it is put back at the end with counts
  // for the final size.
  const bool relock = IsGridLockActive();
  if (relock)
    SetGridLock(false);
  BeginThumbnailResize();
  const double start = Tarvo::CSystemTime::Now().Seconds();
  for (int step = 0; step < kMostZoomSteps; ++step) {
    const double elapsed = Tarvo::CSystemTime::Now().Seconds() - start;
    if (elapsed >= duration || (step > 0 && elapsed <= 0))
      break;
    const double t = elapsed / duration;
    // Shrinking runs the curve upward from target to from and mirrors it: from 200 to 100, a curve
    // value of 130 gives a size of 170.
    const int32_t size =
        target >= from
            ? static_cast<int32_t>(Tarvo::SmoothInterpolation(from, target, t))
            : static_cast<int32_t>(target + from - Tarvo::SmoothInterpolation(target, from, t));
    SetThumbnailLayout(size, fThumbnailsOnly, fTextLineCount);
    if (relock) {
      SetGridLock(true);
      SetGridLock(false);
    }
    fPane.RedrawView(true);
  }
  // The loop can end before a step has reached the target, so the exact size is set here.
  SetThumbnailLayout(target, fThumbnailsOnly, fTextLineCount);
  EndThumbnailResize();
  if (relock)
    SetGridLock(true);
}

// Must be paired with EndThumbnailResize, which compares against the size noted here, starts the
// prerequisites again and clears fResizing.
void PaneLayout::BeginThumbnailResize() {
  if (BrowserPanePrerequisites* prerequisites = fPane.GetPrerequisites())
    prerequisites->StopTicking();
  fResizing = true;
  fResizeStartSize = fThumbnailSize;
  if (IsSizeChangeTimerTicking())
    fSizeChangeTimer->ResetTime();
}

void PaneLayout::EndThumbnailResize() {
  // A resize that ends at the size it began with stores and refreshes nothing.
  if (fThumbnailSize != fResizeStartSize) {
    WriteThumbnailSizePref();
    fPane.RefreshCellSizes();
    fPane.InvalidateView();
    fPane.ReleaseOffscreenCellImages();
  }
  if (BrowserPanePrerequisites* prerequisites = fPane.GetPrerequisites())
    prerequisites->StartTicking();
  fResizing = false;
}

// Scrolling ------------------------------------------------------------------------------------

void PaneLayout::OnAnimatedResizeTimer(Tarvo::CTimer& timer, const Tarvo::CSystemTime&,
                                       const Tarvo::CSystemTime&, void* data) {
  // Stopped by its own callback, so the work runs once for each start. The other two callbacks do
  // the same.
  timer.StopTicking();
  auto* layout = static_cast<PaneLayout*>(data);
  layout->fAnimatedResizePending = false;
  layout->fPane.InvalidateView();
  layout->fPane.ReleaseOffscreenCellImages();
  layout->fPane.ScrollToFocusCell();
}

void PaneLayout::OnPlainResizeTimer(Tarvo::CTimer& timer, const Tarvo::CSystemTime&,
                                    const Tarvo::CSystemTime&, void* data) {
  timer.StopTicking();
  auto* layout = static_cast<PaneLayout*>(data);
  layout->fPane.ReleaseOffscreenCellImages();
  layout->fPane.ScrollToFocusCell();
}

void PaneLayout::OnSizeChangeTimer(Tarvo::CTimer& timer, const Tarvo::CSystemTime&,
                                   const Tarvo::CSystemTime&, void* data) {
  auto* layout = static_cast<PaneLayout*>(data);
  layout->fPane.RefreshCellSizes();
  layout->fPane.InvalidateView();
  timer.StopTicking();
}

// Stopping and starting begins the wait again, so a run of quick size changes leads to one refresh
// after the last. Without animation, EndThumbnailResize does the refresh alone.
void PaneLayout::RestartSizeChangeTimer() {
  if (!AnimatesWindows())
    return;
  if (!fSizeChangeTimer)
    fSizeChangeTimer = std::make_unique<Tarvo::CTimer>(Tarvo::CSystemTime(kResizeSettle),
                                                       &PaneLayout::OnSizeChangeTimer, this);
  fSizeChangeTimer->StopTicking();
  fSizeChangeTimer->StartTicking();
}
// Takes off a tenth, rounded down, and stops at the minimum: 200 becomes 180 and 24 becomes 22.
void PaneLayout::ShrinkThumbnails() {
  int32_t minimum = 0, maximum = 0;
  GetThumbnailSizeRange(minimum, maximum);
  if (fThumbnailSize > minimum)
    SetThumbnailSizeKeepingFocus(
        std::max(minimum, fThumbnailSize - static_cast<int32_t>(fThumbnailSize * 0.1)), true);
}

// Adds a tenth in the same way and stops at the maximum: with a limit of 640, 600 becomes 640 and
// not 660.
void PaneLayout::GrowThumbnails() {
  int32_t minimum = 0, maximum = 0;
  GetThumbnailSizeRange(minimum, maximum);
  if (fThumbnailSize < maximum)
    SetThumbnailSizeKeepingFocus(
        std::min(maximum, fThumbnailSize + static_cast<int32_t>(fThumbnailSize * 0.1)), true);
}

// Keeps the orientation as it is. With a selection the first selected cell is scrolled into view
// and update plays no part; without one, update asks for a redraw.
void PaneLayout::SetThumbnailSizeKeepingFocus(int32_t size, bool update) {
  if (!ApplyLayout(size, fOrientation, fThumbnailsOnly, fTextLineCount, fLayoutParameter, false,
                   false))
    return;
  fPane.RefreshAfterFilterChange();
  long first = 0, last = 0, count = 0;
  if (fPane.GetSelected(first, last, count)) {
    fPane.ScrollCellIntoView(first, false);
    return;
  }
  if (update && fPane.IsVisible())
    fPane.RedrawView(false);
}

void PaneLayout::AdjustView(const CRectL& delta) {
  // Fitting waits while the host resizes live. Otherwise it comes before the sheet adjusts, so the
  // sheet already works with the new thumbnail size.
  if (!fPane.GetHost().IsLiveResizing())
    FitThumbnailsToView(fThumbnailSize);
  fPane.Tarvo::CCellSheet::AdjustView(delta);
  // The locked counts stay and the cells follow the view: with 5 columns and a gap of 1, growing
  // from 500 to 600 takes the cell width from 99 to 119.
  if (IsGridLockActive()) {
    fPane.SetCellSize(GetGridLockedCellSize(fNaturalCellSize, fPane.CellSpacing()), true, true);
  }
  if (BrowserPanePrerequisites* prerequisites = fPane.GetPrerequisites())
    prerequisites->ResumeImageCaching();
  const bool animated = AnimatesWindows();
  // A reference to the member, so a timer made below is kept for the next call.
  std::unique_ptr<Tarvo::CTimer>& timer = animated ? fAnimatedResizeTimer : fPlainResizeTimer;
  if (!timer)
    timer = std::make_unique<Tarvo::CTimer>(
        Tarvo::CSystemTime(kResizeSettle),
        animated ? &PaneLayout::OnAnimatedResizeTimer : &PaneLayout::OnPlainResizeTimer, this);
  if (animated)
    fAnimatedResizePending = true;
  // Each further change of the view starts the wait again, so the images are released and the
  // focus cell scrolled to only once the size has settled.
  timer->StopTicking();
  timer->StartTicking();
}

} // namespace KelvraUI
