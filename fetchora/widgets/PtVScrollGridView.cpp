// PtVScrollGridView.cpp - the virtual-scrolling thumbnail grid.
#include "fetchora/widgets/PtVScrollGridView.h"

#include "fetchora/ptplatform/gui/LocaleSettings.h"
#include "fetchora/shell/IPtController.h"
#include "fetchora/shell/IPtModelMediaInfo.h"
#include "fetchora/shell/PtEvent.h"
#include "fetchora/shellbase/IPtApplication.h"
#include "fetchora/tovikqt/widgets/PtGlobalPalette.h"
#include "fetchora/tovikqt/widgets/PtStateButton.h"
#include "fetchora/tovikqt/widgets/TovikQt.h"
#include "fetchora/widgets/PtImageViewReceiver.h"
#include "fetchora/widgets/PtMediaMenuHandler.h"
#include "fetchora/widgets/PtMediaThumbnailDraw.h"
#include "fetchora/widgets/PtMediaThumbnailRect.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

// Having one of these attribute bits gives the view a PtSelection; setGridAttributesFlags creates
// and deletes the selections by this mask.
constexpr unsigned kSelectingAttributes = 0x307;
// The selecting bits without 0x2: with 0x2 alone the view has a selection, but modifySelection
// leaves it unchanged.
constexpr unsigned kKeyboardAttributes = 0x305;

// Falls back to the global palette when there is no application object or it has no palette, so
// callers need no null test.
PtGlobalPalette* Palette() {
  PtGlobalPalette* palette = TovikQt::gPtApp ? TovikQt::gPtApp->getGlobalPalette() : nullptr;
  return palette ? palette : PtGlobalPalette::getGlobalPalette();
}

// Turns off the slant of the watermark text and the last argument of the fast-drawing thumbnail
// call.
bool Japanese() { return LocaleSettings::mCurrentLocale == 2; }

bool Valid(const GridIndexDescription& d) { return !d.isEmpty(); }

// A thumbnail turned by a media item's rotation angle; empty for angles
// that are not quarter turns.
PtPixmap Rotated(const PtPixmap& pixmap, int angle) {
  // Angles are matched as they are, not reduced modulo 360: 90 and -270 give the same quarter
  // turn, but 450 falls to the default and gives an empty pixmap. A half turn is made of two
  // quarter turns.
  switch (angle) {
  case 0:
  case 360: return pixmap;
  case 90:
  case -270: return pixmap.rotate(1);
  case 270:
  case -90: return pixmap.rotate(-1);
  case 180:
  case -180: return pixmap.rotate(1).rotate(1);
  default: return PtPixmap();
  }
}

} // namespace

//===-- PtScrollBar ------------------------------------------------------===//

PtScrollBar::PtScrollBar(Qt::Orientation orientation, QWidget* parent, const char* name)
    : QScrollBar(orientation, parent) {
  // name may be null, and the bar then stays without an object name.
  if (name)
    setObjectName(QString::fromUtf8(name));
  setFocusPolicy(Qt::ClickFocus);
}

// The signal goes out before the base class handles the press, because the base class may move the
// slider or emit sliderPressed. By then slotScrollMousePressed has turned fast drawing on, so the
// first movement is already drawn the fast way.
void PtScrollBar::mousePressEvent(QMouseEvent* event) {
  emit signalMousePress();
  QScrollBar::mousePressEvent(event);
}

// Here the base class goes first: its sliderReleased runs slotScrollThumbReleased, which finishes
// the thumb drag. slotScrollMouseReleased comes after that and has fast drawing left to end only
// when the press was not a thumb drag.
void PtScrollBar::mouseReleaseEvent(QMouseEvent* event) {
  QScrollBar::mouseReleaseEvent(event);
  emit signalMouseRelease();
}

//===-- Construction -----------------------------------------------------===//

PtVScrollGridView::PtVScrollGridView(QWidget* parent, IPtController*, int thumbSize,
                                     unsigned attributes, unsigned displayFlags, int widgetFlags,
                                     eModelId model)
    : QFrame(parent, Qt::WindowFlags(widgetFlags)), mModelId(model) {
  setObjectName(QStringLiteral("smooth scroll view"));
  // Tells Qt not to erase the widget before a paint. paintEvent copies the memory pixmap over the
  // view, and when it returns early during a gated scroll the pixels already shown stay.
  setAttribute(Qt::WA_OpaquePaintEvent);
  PtGlobalPalette* palette = Palette();
  mSelectionColour = palette->color(23);
  mBackground = palette->color(3);

  // Bit 0x100 is forced on here because showDividers needs it. The two-selection attribute 0x200
  // also adds 0x10000, one of the bits that let updateGrid draw selections.
  unsigned flags = displayFlags | 0x100;
  if (attributes & 0x200)
    flags |= 0x10000;
  mMetrics.displayFlags = flags;

  QPalette pal = this->palette();
  pal.setColor(QPalette::Window, mBackground);
  setPalette(pal);
  setAcceptDrops(true);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  setMouseTracking(true);

  mScrollBar = new PtScrollBar(Qt::Vertical, this, "thumb grid scroll bar");
  mScrollBar->hide();
  mScrollBar->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);
  mScrollBar->setCursor(Qt::ArrowCursor);
  mScrollBar->setValue(0);
  mScrollBar->setFixedWidth(mScrollBar->sizeHint().width());
  connect(mScrollBar, &QScrollBar::valueChanged, this, &PtVScrollGridView::slotInternalScroll);
  connect(mScrollBar, &PtScrollBar::signalMousePress, this,
          &PtVScrollGridView::slotScrollMousePressed);
  connect(mScrollBar, &PtScrollBar::signalMouseRelease, this,
          &PtVScrollGridView::slotScrollMouseReleased);
  connect(mScrollBar, &QScrollBar::sliderPressed, this, &PtVScrollGridView::slotScrollThumbPressed);
  connect(mScrollBar, &QScrollBar::sliderReleased, this,
          &PtVScrollGridView::slotScrollThumbReleased);

  // The grid has no child widgets for its cells. The expanding spacer pushes the scroll bar to the
  // right edge, and the cells are painted on the frame itself.
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
  row->addWidget(mScrollBar);

  // The scroll bar and the calculator must both exist before setThumbSize, which goes through
  // metricsChanged and uses them. Neither call refreshes, as there is nothing to show yet.
  mCalculator = new PtVGridLayoutCalculator;
  setGridAttributesFlags(attributes, false);
  setThumbSize(thumbSize, false);

  if (TovikQt::gPtApp)
    TovikQt::gPtApp->appendToViewList(this);

  // updateGrid sets the wanted picture size through the plain pointer and passes the reference to
  // the drawing call. viewId() marks the results, and onEvent accepts those with the same id.
  mImageReceiver = new PtImageViewReceiver(int(viewId()), model);
  mImageReceiverRef = mImageReceiver;

  auto* up = new QShortcut(QKeySequence(QStringLiteral("Shift+Ctrl+Alt+U")), this);
  connect(up, &QShortcut::activated, this, &PtVScrollGridView::slotAutoScrollByLineToTop);
  auto* down = new QShortcut(QKeySequence(QStringLiteral("Shift+Ctrl+Alt+D")), this);
  connect(down, &QShortcut::activated, this, &PtVScrollGridView::slotAutoScrollByLineToBottom);

  // Leaves room for one cell of the calculator's fixed size beside the scroll bar, and a height of
  // at least 60 pixels.
  setMinimumSize(mCalculator->fixedThumbnailWidth() + mScrollBar->width(),
                 std::max(mCalculator->fixedThumbnailHeight(), 60));

  mRubberBandWidget = new CSelectionWidget(this);
  mRubberBandWidget->hide();
}

// mSelection is not deleted, since it points to the primary selection. The scroll bar, shortcuts
// and rubber band are children of the view, and Qt deletes them.
PtVScrollGridView::~PtVScrollGridView() {
  if (TovikQt::gPtApp)
    TovikQt::gPtApp->removeFromViewList(this);
  delete mPrimarySelection;
  delete mAlternateSelection;
  delete mCalculator;
  delete mMenuHandler;
  ClearVideoControls();
}

//===-- Flags and metrics ------------------------------------------------===//

void PtVScrollGridView::setGridAttributesFlags(unsigned flags, bool refresh) {
  // Equal flags are not enough to return: if they call for a selection and none exists yet, the
  // code goes on and creates it.
  if (flags == mAttributes && (mSelection || !(flags & kSelectingAttributes)))
    return;
  mAttributes = flags;
  setAcceptDrops(flags & 0x50);
  // The alternate selection is added for 0x100 or 0x200. Existing selections keep their content
  // when the flags change, as long as one selecting bit remains; without any, both are deleted and
  // the three pointers become null.
  if (flags & kSelectingAttributes) {
    if (!mPrimarySelection)
      mPrimarySelection = new PtSelection;
    if ((flags & 0x300) && !mAlternateSelection)
      mAlternateSelection = new PtSelection;
    mSelection = mPrimarySelection;
  } else {
    delete mPrimarySelection;
    delete mAlternateSelection;
    mPrimarySelection = mAlternateSelection = mSelection = nullptr;
  }
  invalidateDisplayed();
  if (refresh)
    refreshAll();
}

void PtVScrollGridView::setThumbnailDisplayFlags(unsigned flags, bool refresh) {
  if (flags == mMetrics.displayFlags)
    return;
  // metricsChanged must run before invalidateDisplayed: it uses mFirstDisplayed to find where the
  // first shown object lies in the new layout, and scrolls there.
  setToolTips(false);
  mMetrics.displayFlags = flags;
  metricsChanged(false);
  invalidateDisplayed();
  if (refresh)
    refreshAll();
}

// The displayed range is not dropped here when refresh is false. refreshMemoryPixmap notices the
// new size by comparing mPixmapThumbSize with the metrics and draws the rows again.
void PtVScrollGridView::setThumbSize(int size, bool refresh) {
  if (size == mMetrics.thumbnailWidth)
    return;
  setToolTips(false);
  mMetrics.thumbnailWidth = size;
  metricsChanged(refresh);
  testForMissingFile();
}

// Takes ownership of calculator and deletes the one in use, so callers pass a new object and must
// not delete it. Null is ignored.
void PtVScrollGridView::setCalculator(PtVGridLayoutCalculator* calculator) {
  if (!calculator)
    return;
  // A calculator of the same class lays the same objects out, so the displayed range stays usable.
  // With another class banners may come or go, which changes the ordinals, so the range and the
  // pixmap position are dropped.
  if (mCalculator && typeid(*mCalculator) == typeid(*calculator)) {
    calculator->setMetrics(mCalculator->metrics());
  } else {
    setToolTips(false);
    mPixmapTop = mPixmapOffset = 0;
    invalidateDisplayed();
    calculator->setMetrics(mMetrics);
  }
  delete mCalculator;
  mCalculator = calculator;
}

// Pushes mMetrics into the calculator and brings the scroll bar, the memory pixmap and the scroll
// value in line with the new layout, keeping the first displayed object at the top where the range
// allows.
void PtVScrollGridView::metricsChanged(bool refresh) {
  mCalculator->setMetrics(mMetrics);
  if (!initialised())
    return;
  mScrollBar->setSingleStep(mCalculator->rowHeight() + mCalculator->bannerHeight());
  mScrollBar->setPageStep(height() + mCalculator->bannerHeight());
  // The first maximum serves to limit keepY. It is worked out again below, because showing or
  // hiding the scroll bar changes the usable width, and with it the columns and the height. A
  // keepY of 900 with a final maximum of 700 ends at 700.
  int maxScroll = std::max(0, mCalculator->logicalHeight() - height());
  int keepY = 0;
  if (maxScroll > 0 && Valid(mFirstDisplayed))
    keepY = std::min(objectAt(mFirstDisplayed).y, maxScroll);
  showHideScrollBar();
  // While fast drawing is on, the pixmap keeps its size; endFastDrawMode resizes it later.
  if (!mFastDraw && width() >= 2 && height() >= 2 && mCalculator->rowHeight() != 0)
    resizeMemoryPixmap();
  maxScroll = std::max(0, mCalculator->logicalHeight() - height());
  setScrollSilently(std::min(keepY, maxScroll), maxScroll);
  if (refresh) {
    refreshAll();
    emit signalFocusMediaRangeChanged(getFirstFullyDisplayedMediaIndex(false),
                                      getLastDisplayedMediaIndex());
  }
}

// Whether the bar is needed is decided from the layout at full width, so the answer does not
// depend on the bar being shown already. If it is needed, the layout is computed again with the
// bar's width taken off: 800 wide with a 16 pixel bar gives 784. Attribute 0x80 keeps the bar
// hidden.
void PtVScrollGridView::showHideScrollBar() {
  mMetrics.viewWidth = width();
  mMetrics.viewHeight = height();
  mCalculator->setMetrics(mMetrics);
  if (!(mAttributes & 0x80) && initialised() && mCalculator->logicalHeight() > height()) {
    mScrollBar->show();
    mMetrics.viewWidth = width() - mScrollBar->width();
    mCalculator->setMetrics(mMetrics);
  } else {
    mScrollBar->hide();
  }
}

int PtVScrollGridView::minimumThumbnailWidth() const {
  return mCalculator ? mCalculator->fixedThumbnailWidth() : 0;
}

// isHidden() is true after an explicit hide(), unlike !isVisible(), which is also true for a bar
// whose window is not shown yet. The width is therefore right before the first show.
int PtVScrollGridView::visibleWidth() const {
  return mScrollBar->isHidden() ? width() : width() - mScrollBar->width();
}

//===-- Layout helpers ---------------------------------------------------===//

int PtVScrollGridView::count() const {
  // The entries of groupEnds are running totals, so the last one is the number of items: {3, 7}
  // means two groups and 7 items. Banners are not counted.
  const auto& ends = mCalculator->metrics().groupEnds;
  return ends.empty() ? 0 : int(ends.back());
}

// x and y are canvas coordinates, not view coordinates. Negative ones are raised to 0 because the
// iterator takes unsigned values, where -1 would become a huge number.
PtGridLayoutPosition PtVScrollGridView::objectAt(int x, int y) const {
  std::unique_ptr<PtVGridLayoutIter> it(mCalculator->iterator());
  it->set(unsigned(std::max(x, 0)), unsigned(std::max(y, 0)));
  return *it->pos();
}

// Finds a remembered object in the present layout, so after a change of metrics the same
// description yields its new row and y.
PtGridLayoutPosition PtVScrollGridView::objectAt(const GridIndexDescription& d) const {
  std::unique_ptr<PtVGridLayoutIter> it(mCalculator->iterator());
  it->set(d);
  return *it->pos();
}

// index counts media from 0, while the selections count them from 1.
PtGridLayoutPosition PtVScrollGridView::objectAtIndex(int index) const {
  std::unique_ptr<PtVGridLayoutIter> it(mCalculator->iterator());
  it->set(unsigned(std::max(index, 0)), kGridObjectThumbnail);
  return *it->pos();
}

// At the last object the result is that object itself, so callers get a position that exists
// instead of the end.
PtGridLayoutPosition PtVScrollGridView::nextObject(const GridIndexDescription& d) const {
  std::unique_ptr<PtVGridLayoutIter> it(mCalculator->iterator());
  it->set(d);
  const PtGridLayoutPosition here = *it->pos();
  it->advanceToNextObject();
  return it->atEnd() ? here : *it->pos();
}

// Steps back by ordinal, which counts banners and cells alike, so the result may be a banner. The
// first object is returned for itself.
PtGridLayoutPosition PtVScrollGridView::previousObject(const GridIndexDescription& d) const {
  std::unique_ptr<PtVGridLayoutIter> it(mCalculator->iterator());
  if (d.ordinal <= 0) {
    it->set(d);
    return *it->pos();
  }
  it->set(unsigned(d.ordinal - 1));
  return *it->pos();
}

// An empty range makes the next paint or scroll draw all needed rows instead of just the missing
// ones.
void PtVScrollGridView::invalidateDisplayed() {
  mFirstDisplayed = GridIndexDescription();
  mLastDisplayed = GridIndexDescription();
}

// During a gated scroll, or while one of its frames is drawn, the view lags behind the thumb. The
// position shown then counts, not the scroll bar's value.
int PtVScrollGridView::currentScrollPosition() const {
  if (mGated || mDrawingShown)
    return mShownPos;
  return mScrollBar ? mScrollBar->value() : 0;
}

// Sets the bar without running slotInternalScroll. The caller must set the pixmap position itself
// or leave it to paintEvent, which compares it with the scroll position and drops the displayed
// range if they differ.
void PtVScrollGridView::setScrollSilently(int value, int maximum) {
  const QSignalBlocker block(mScrollBar);
  // The order matters because setValue clamps to the current range. Going from a maximum of 500 to
  // 900 with value 700, setting the value first would leave 500, so the range is widened first.
  if (maximum < mScrollBar->value()) {
    mScrollBar->setValue(value);
    mScrollBar->setRange(0, maximum);
  } else {
    mScrollBar->setRange(0, maximum);
    mScrollBar->setValue(value);
  }
  mScrollBar->update();
}

//===-- Content ----------------------------------------------------------===//

void PtVScrollGridView::load(const PtModelMediaIdList& ids, eGridReloadMediaPosition position,
                             unsigned long target, eGridReloadSelectionOptions options,
                             const PtSelectionList* selection, bool keepOffset) {
  // A plain grid is one group that ends at the number of items.
  load(ids, std::vector<unsigned>{ids.size()}, position, target, options, selection, keepOffset);
}

void PtVScrollGridView::load(const PtModelMediaIdList& ids, const std::vector<unsigned>& groupEnds,
                             eGridReloadMediaPosition position, unsigned long target,
                             eGridReloadSelectionOptions options, const PtSelectionList* selection,
                             bool keepOffset) {
  ClearVideoControls();
  // 1. Gated scrolling ends where the view is.
  if (mGated) {
    // While gated, the thumb may be ahead of the picture. Taking the shown position as the value
    // makes the steps below measure from what the user sees.
    if (mScrollBar->value() != mShownPos)
      setScrollSilently(mShownPos, mScrollBar->maximum());
    mRowStepping = mGated = false;
  }

  // 2. The media to keep in view.
  bool keep = false;
  // The media is remembered by id because its index may differ in the new list. For
  // kReloadKeepMedia target is an id and 0 means none; for kReloadShowIndex it is an index into
  // the new list.
  unsigned long keptId = 0;
  if (position == kReloadKeepMedia && target != 0) {
    keep = true;
    keptId = target;
  } else if (position == kReloadKeepFocus && initialised() && Valid(mFirstDisplayed)) {
    // Reads the old list, so it must come before mMediaIds is replaced. The index is -1 when the
    // view has no selection object; then nothing is kept and the scroll value ends at 0.
    const int focus = focusOrSelectedMediaIndex(true);
    if (focus >= 0 && focus < int(mMediaIds.size())) {
      keep = true;
      keptId = mMediaIds[unsigned(focus)];
    }
  } else if (position == kReloadShowIndex && target < ids.size()) {
    keep = true;
    keptId = ids[unsigned(target)];
  }

  // 3. The kept media's distance from the view's top.
  mPixmapOffset = 0;
  // mPixmapOffset holds this distance until step 9. With value 250 and the kept media first in the
  // row at 200, it is -50; if that media lies at 600 in the new layout, step 9 scrolls to 600 + 50
  // = 650, and the row is cut off by the same 50 pixels.
  if (keepOffset && keep && initialised() && !mMediaIds.empty()) {
    const int value = mScrollBar->value();
    PtGridLayoutPosition cell = objectAt(0, value);
    if (cell.type != kGridObjectThumbnail)
      cell = nextObject(GridIndexDescription(cell));
    // The top row is partly scrolled out and does not start with the kept media, so the next row
    // is tried, if it begins inside the view. A row at 300 with value 250 gives an offset of +50.
    if (cell.index < int(mMediaIds.size()) && mMediaIds[unsigned(cell.index)] != keptId &&
        cell.y < value) {
      const PtGridLayoutPosition next = objectAt(0, cell.y + mCalculator->rowHeight());
      if (next.y < value + height())
        cell = next;
    }
    if (cell.index < int(mMediaIds.size()) && mMediaIds[unsigned(cell.index)] == keptId)
      mPixmapOffset = cell.y - value;
  }

  // 4. The selection before the change.
  std::vector<unsigned long> noted;
  // A selection stores 1-based positions, not ids. To keep the same media selected, their ids are
  // noted from the old list and looked up again in step 8.
  if (mSelection) {
    if (options == kReloadClearSelection || (options == kReloadSelectKeptAlone && !keep)) {
      mSelection->clear();
    } else if (options == kReloadKeepSelected) {
      for (unsigned i = 0; i < mMediaIds.size(); ++i)
        if (mSelection->isSelected(i + 1))
          noted.push_back(mMediaIds[i]);
      mSelection->clear();
    }
  }

  // 5, 6. Pending requests, state and background.
  if ((mModelId != 1 && mModelId != 2) || position == kReloadTop)
    cancelThumbnailRequests();
  mInsertionRect = QRect();
  mPixmapTop = 0;
  invalidateDisplayed();
  // For an empty list this is the final picture, watermark included, since paintEvent does not
  // draw rows when there are no media.
  if (!mMemoryPixmap.isNull()) {
    QPainter p(&mMemoryPixmap);
    drawBackground(&p, ids.empty());
  }

  // 7. The new content.
  mMetrics.groupEnds.assign(groupEnds.begin(), groupEnds.end());
  // Group ends that do not add up to the list are replaced by a single group: 7 ids with ends {3,
  // 5} become {7}. The layout and the list thus agree on the number of items.
  if (mMetrics.groupEnds.empty() || mMetrics.groupEnds.back() != ids.size())
    mMetrics.groupEnds = {ids.size()};
  mMediaIds = ids;
  // This call hands the new metrics to the calculator, so it must precede resizeMemoryPixmap,
  // which takes its row height and banner height from there.
  showHideScrollBar();
  resizeMemoryPixmap();

  // 8. The selection after the change.
  if (mSelection) {
    if (!noted.empty()) {
      // An id that occurs more than once in the new list is selected at each of its places. The
      // Ctrl modifier lets each add keep those made before it.
      for (unsigned i = 0; i < mMediaIds.size(); ++i)
        if (std::find(noted.begin(), noted.end(), mMediaIds[i]) != noted.end())
          mSelection->add(i + 1, Qt::ControlModifier);
    } else if (options == kReloadTakeSelectionList && selection) {
      mSelection->setSelectionList(*selection);
    }
  }

  // 9. The new scroll value.
  int value = 0;
  if (position != kReloadTop && initialised()) {
    bool selectedKept = false;
    if (keep) {
      for (unsigned i = 0; i < mMediaIds.size(); ++i) {
        if (mMediaIds[i] != keptId)
          continue;
        // The first item with the kept id decides. Near the start of the grid the difference can
        // be negative, hence the lower limit of 0.
        value = std::max(0, objectAtIndex(int(i)).y - mPixmapOffset);
        if (options == kReloadSelectKeptAlone && mSelection) {
          mSelection->addRange(i + 1, i + 1, true, false);
          selectedKept = true;
        }
        break;
      }
    }
    if (mSelection && (selectedKept || position == kReloadShowSelectionFocus)) {
      const GridIndexDescription focus = focusMediaGridIndex(true, true);
      const int current = mScrollBar->value();
      if (Valid(focus)) {
        const int y = objectAt(focus).y;
        if (y < current || y + mCalculator->thumbnailHeight() > current + height())
          value = y;
        else
          value = current;
      }
    }
  }

  // 10. Range and value.
  const int maxScroll = initialised() ? std::max(0, mCalculator->logicalHeight() - height()) : 0;
  // A position near the end of a list that became shorter would lie past the range, so it is
  // limited to the last full view.
  value = std::min(value, maxScroll);
  // If the old value lies beyond the new maximum, the range and value are set without signals.
  // Otherwise the range alone is set silently and setValue may signal, which makes
  // slotInternalScroll draw the rows at once. If the value stays the same, no signal comes and the
  // paint requested in step 11 draws them.
  if (maxScroll < mScrollBar->value()) {
    setScrollSilently(value, maxScroll);
  } else {
    {
      const QSignalBlocker block(mScrollBar);
      mScrollBar->setRange(0, maxScroll);
    }
    if (initialised()) {
      mScrollBar->setSingleStep(mCalculator->rowHeight() + mCalculator->bannerHeight());
      mScrollBar->setPageStep(height() + mCalculator->bannerHeight());
    }
    if (mScrollBar->value() != value)
      mScrollBar->setValue(value);
  }

  // 11. Show it.
  update(0, 0, visibleWidth(), height());
  emit signalViewUpdated();
  emit signalFocusMediaRangeChanged(getFirstFullyDisplayedMediaIndex(false),
                                    getLastDisplayedMediaIndex());
}

// The new items join the last group, so ends {3, 7} and two more ids give {3, 9}. With
// keepPosition the target is the old count, which is the index of the first appended item, and the
// view goes there; without it the focused media is kept.
void PtVScrollGridView::append(const PtModelMediaIdList& ids, bool keepPosition) {
  if (ids.empty())
    return;
  const unsigned oldCount = mMediaIds.size();
  PtModelMediaIdList all = mMediaIds;
  for (unsigned i = 0; i < ids.size(); ++i)
    all.push_back(ids[i]);
  std::vector<unsigned> ends(mCalculator->metrics().groupEnds.begin(),
                             mCalculator->metrics().groupEnds.end());
  if (ends.empty())
    ends.push_back(all.size());
  else
    ends.back() = all.size();
  // Appending does not move the existing items, so the old list of positions can be set again
  // unchanged.
  PtSelectionList list;
  if (mSelection)
    list = mSelection->list();
  load(all, ends, keepPosition ? kReloadShowIndex : kReloadKeepFocus, keepPosition ? oldCount : 0,
       kReloadTakeSelectionList, mSelection ? &list : nullptr, true);
}

// Looks for a media to hold on to before the lists change: the first displayed one, or the next
// after it that is not being removed. If none is left from there to the end, keptId stays 0, load
// keeps nothing and goes to the top.
void PtVScrollGridView::remove(const PtModelMediaIdList& ids) {
  unsigned long keptId = 0;
  if (Valid(mFirstDisplayed) && initialised() && !mMediaIds.empty()) {
    PtGridLayoutPosition pos = objectAt(mFirstDisplayed);
    // On a banner the index is a group number, so the search starts at the cell after it.
    if (pos.type != kGridObjectThumbnail)
      pos = nextObject(GridIndexDescription(pos));
    const unsigned i = std::min<unsigned>(unsigned(std::max(pos.index, 0)), mMediaIds.size() - 1);
    // The first displayed media that stays.
    for (unsigned j = i; j < mMediaIds.size(); ++j) {
      bool removed = false;
      for (unsigned k = 0; k < ids.size() && !removed; ++k)
        removed = ids[k] == mMediaIds[j];
      if (!removed) {
        keptId = mMediaIds[j];
        break;
      }
    }
  }
  PtModelMediaIdList remaining = mMediaIds;
  // The selection list is a copy that goes through removeList together with the ids, and load then
  // sets it for the shortened list.
  if (mSelection) {
    PtSelectionList list = mSelection->list();
    remaining.removeList(ids, list);
    load(remaining, kReloadKeepMedia, keptId, kReloadTakeSelectionList, &list, true);
    emit signalSelectionChanged(!mSelection->list().isEmpty());
  } else {
    remaining.removeList(ids);
    load(remaining, kReloadKeepMedia, keptId, kReloadClearSelection, nullptr, true);
  }
}

void PtVScrollGridView::clearView() {
  if (initialised() && !mMediaIds.empty())
    load(PtModelMediaIdList(), kReloadTop, 0, kReloadClearSelection, nullptr, true);
}

// Clears the pixmap but draws no cells. As the displayed range is empty, the next paint draws the
// rows and sets mPixmapTop to the top of the first one.
void PtVScrollGridView::refreshAll() {
  setToolTips(false);
  mPixmapTop = mScrollBar->value();
  invalidateDisplayed();
  if (!mMemoryPixmap.isNull()) {
    QPainter p(&mMemoryPixmap);
    drawBackground(&p, mMediaIds.empty());
  }
  update(0, 0, visibleWidth(), height());
}

// Removal is passed on to remove. For other changes the displayed cells are redrawn only if the
// change bits concern something the display flags make visible; bit 0x1 counts without regard to
// the flags.
void PtVScrollGridView::mediaChanged(PtMediaChangeFlags& change) {
  const unsigned bits = change.mFlags;
  if (bits & 0x80) {
    remove(change.mMediaIdList);
    return;
  }
  const unsigned flags = mMetrics.displayFlags;
  bool needed = bits & 0x1;
  if ((bits & (0x2 | 0x4 | 0x10)) && (flags & 0x81800))
    needed = true;
  if ((bits & 0x100) && (flags & 0x1))
    needed = true;
  if ((bits & 0x200) && (flags & 0x4000) && TovikQt::gPtApp &&
      TovikQt::gPtApp->getGeneralShowFileDetailsFlag())
    needed = true;
  if ((bits & 0x20) && (flags & 0x2000))
    needed = true;
  // Without a known displayed range there is nothing to correct in the pixmap; the next paint
  // draws the rows with the new data.
  if (!needed || mMemoryPixmap.isNull() || !initialised() || !Valid(mFirstDisplayed) ||
      !Valid(mLastDisplayed))
    return;
  bool redrawn = false;
  QPainter p(&mMemoryPixmap);
  // Each id is compared with the whole displayed range, so media that appear twice are redrawn in
  // both cells. The cells are drawn without starting new thumbnail requests.
  for (unsigned c = 0; c < change.mMediaIdList.size(); ++c) {
    const unsigned long id = change.mMediaIdList[c];
    std::unique_ptr<PtVGridLayoutIter> it(mCalculator->iterator());
    for (it->set(mFirstDisplayed); !it->atEnd() && it->pos()->ordinal <= mLastDisplayed.ordinal;
         it->advanceToNextObject()) {
      const PtGridLayoutPosition pos = *it->pos();
      if (pos.type == kGridObjectThumbnail && pos.index < int(mMediaIds.size()) &&
          mMediaIds[unsigned(pos.index)] == id) {
        updateGrid(&p, pos, false);
        redrawn = true;
      }
    }
  }
  if (redrawn)
    update(0, 0, visibleWidth(), height());
}

//===-- Thumbnails -------------------------------------------------------===//

void PtVScrollGridView::cancelThumbnailRequests() {
  if (mPendingRequests.empty())
    return;
  // The map goes from request number to media index. Once it is cleared, a result that still
  // arrives is not found in onEvent and is skipped.
  for (const auto& [request, index] : mPendingRequests)
    PtImage::cancel(request);
  mPendingRequests.clear();
}

// Takes the finished thumbnails and draws them straight into the memory pixmap, without redrawing
// whole rows. Events of another kind or for another view go to the base class, as do those that
// come before there is a pixmap.
bool PtVScrollGridView::onEvent(PtEvent* event) {
  auto* update = dynamic_cast<PtImageViewUpdateEvent*>(event);
  if (mMemoryPixmap.isNull() || !update || int(event->type()) != kPtImageViewUpdateEvent ||
      update->requestorId() != viewId())
    return PtView::onEvent(event);
  const bool preview = mModelId == 1 || mModelId == 2;
  bool repaint = false;
  for (const PtImageUpdate& result : update->updates()) {
    // The result's mMediaId is looked up as a request number, the key updateGrid stored. Results
    // of cancelled requests have no entry.
    auto found = mPendingRequests.find(int(result.mMediaId));
    if (found == mPendingRequests.end())
      continue;
    const unsigned index = found->second;
    mPendingRequests.erase(found);
    // The list may have become shorter since the request was made.
    if (!initialised() || index >= mMediaIds.size())
      continue;
    const PtGridLayoutPosition pos = objectAtIndex(int(index));
    const bool visible = Valid(mFirstDisplayed) && Valid(mLastDisplayed) &&
                         pos.ordinal >= mFirstDisplayed.ordinal &&
                         pos.ordinal <= mLastDisplayed.ordinal;
    PtMediaThumbnailRect cell(mCalculator->getThumbnailSize(), mMediaIds[index],
                              calcNumber(index + 1), mMetrics.displayFlags, mModelId);
    IPtModelMediaInfo* media = cell.mediaInfo();
    // The cell was scrolled out in the meantime. For models 1 and 2 the picture is still stored
    // with the media, or the requested mark is taken back if there is none; other models drop the
    // result.
    if (!visible) {
      if (preview && media) {
        if (!result.mPixmap.isNull() && result.mPixmap.width() > 0 && result.mPixmap.height() > 0)
          media->setThumbnailPixmap(Rotated(result.mPixmap, media->getRotationAngle()));
        else
          media->setIsPixmapRequested(false);
      }
      continue;
    }
    if (result.mPixmap.isNull() || cell.isEmptyMedia())
      continue;
    PtPixmap picture = result.mPixmap;
    // pos is in canvas coordinates. Subtracting mPixmapTop, the canvas y of the pixmap's first
    // line, gives the place inside the pixmap.
    const int x = pos.x + mCalculator->leftOffset();
    const int y = pos.y - mPixmapTop;
    if (preview && picture.width() > 0 && picture.height() > 0) {
      picture = Rotated(picture, media->getRotationAngle());
      media->setThumbnailPixmap(picture);
      const QRect box = cell.pixmapRect(x, y);
      if (!picture.isNull() && (picture.width() > box.width() || picture.height() > box.height())) {
        picture = picture.resample(box.width(), box.width());
      }
    }
    QPainter p(&mMemoryPixmap);
    // Clears a margin around the picture's box too, 3 pixels at the left and top and 7 at the
    // right and bottom. This also wipes part of the selection marks, so they are drawn again after
    // the picture.
    p.fillRect(cell.pixmapBoundingRect(x, y).adjusted(-3, -3, 7, 7), mBackground);
    PtMediaThumbnailDraw::drawPixmap(picture, &p, &cell, x, y);
    if (mSelection && (mMetrics.displayFlags & 0x100C0)) {
      if (mPrimarySelection->isSelected(index + 1))
        drawSelection(mPrimarySelection, &p, &cell, x, y);
      else if ((mAttributes & 0x100) && mAlternateSelection &&
               mAlternateSelection->isSelected(index + 1))
        drawSelection(mAlternateSelection, &p, &cell, x, y);
    }
    repaint = true;
  }
  // The local variable update hides the widget's method of that name, so the call has to name the
  // class. One repaint covers all results of the event.
  if (repaint)
    QFrame::update(0, 0, visibleWidth(), height());
  return true;
}

//===-- Painting ---------------------------------------------------------===//

bool PtVScrollGridView::showDividers() const {
  return (mMetrics.displayFlags & 0x100) && (mMetrics.displayFlags & 0x97E40);
}

// For one column of the largest pictures (-1), two more flag bits, 0x1000 and 0x2400 without
// 0x2000's partner, are not needed to be told apart: the wider mask 0x7E00 simply replaces 0x4A00.
bool PtVScrollGridView::hasDetails() const {
  const unsigned details = mMetrics.thumbnailWidth == -1 ? 0x7E00u : 0x4A00u;
  return (mMetrics.displayFlags & details) != 0;
}

// n counts from 1. Without flag 0x20 the text is empty and the cell gets no number.
QString PtVScrollGridView::calcNumber(unsigned n) const {
  return (mMetrics.displayFlags & 0x20) ? QString::number(n) : QString();
}

// The pixmap is taller than the view so that a view starting in the middle of a row still fits.
// With rows of 120 and no banners, a height of 500 has 4 whole rows and a rest, so 6 slots or 720
// pixels; a height of 480 needs 5 slots or 600. Each slot allows for a banner as well.
QSize PtVScrollGridView::memoryPixmapSize() const {
  if (!initialised() || mCalculator->rowHeight() == 0)
    return size();
  const int rowH = mCalculator->rowHeight();
  const int rows = height() / rowH;
  const int rowSlots = rows + (height() % rowH ? 2 : 1);
  return QSize(width(), std::max(rowSlots * (rowH + mCalculator->bannerHeight()), height()));
}

// A pixmap of the right size is kept with its content. A new one holds just the background, so the
// rows must be drawn again afterwards.
void PtVScrollGridView::resizeMemoryPixmap() {
  const QSize s = memoryPixmapSize();
  if (initialised() && mCalculator->rowHeight() != 0 && s == mMemoryPixmap.size())
    return;
  if (width() > 0 && height() > 0) {
    mMemoryPixmap = QPixmap(s);
    mMemoryPixmap.fill(mBackground);
  }
}

// The text is centred in the view's rectangle, not in the pixmap's, since the pixmap is usually
// taller than the part that is seen.
void PtVScrollGridView::drawBackground(QPainter* painter, bool withWatermark) {
  painter->fillRect(QRect(QPoint(0, 0), mMemoryPixmap.size()), mBackground);
  if (!withWatermark || mWatermark.isEmpty())
    return;
  PtGlobalPalette* palette = Palette();
  QFont font = palette->mPrimaryDemiBoldFont;
  font.setItalic(!Japanese());
  // A font set in pixels reports a point size of -1 and is left as it is.
  if (font.pointSize() > 0)
    font.setPointSize(font.pointSize() + 1);
  painter->save();
  painter->setPen(palette->color(18));
  painter->setFont(font);
  painter->drawText(QRect(0, 0, width(), height()),
                    Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextWordWrap, mWatermark);
  painter->restore();
}

void PtVScrollGridView::redrawWatermark() {
  if (!mMemoryPixmap.isNull() && mMediaIds.empty()) {
    QPainter p(&mMemoryPixmap);
    drawBackground(&p, true);
  }
  update(0, 0, visibleWidth(), height());
}

// With dividers the right and bottom lines lie one pixel outside r: for a rectangle at 0,0 of 100
// by 80 they are at x = 100 and y = 80. There they coincide with the left and top lines of the
// neighbouring cells, so adjoining cells share one line.
void PtVScrollGridView::drawRectBackground(QPainter* painter, const QRect& r) {
  painter->fillRect(r, mBackground);
  if (!showDividers())
    return;
  // The four one-pixel lines as filled rectangles: the same pixels as the
  // painter's lines, at a fraction of the cost.
  const QColor light = palette().color(QPalette::Active, QPalette::Light);
  painter->fillRect(QRect(r.left(), r.top(), r.width(), 1), light);
  painter->fillRect(QRect(r.left(), r.top(), 1, r.height()), light);
  painter->fillRect(QRect(r.right() + 1, r.top(), 1, r.height() + 1), light);
  painter->fillRect(QRect(r.left(), r.bottom() + 1, r.width() + 1, 1), light);
}

// The coloured mark belongs to the active selection. The numbers 1 and 2 tell the two selections
// apart and appear only while the alternate one has entries and attribute 0x100 is set.
void PtVScrollGridView::drawSelection(PtSelection* selection, QPainter* painter,
                                      PtMediaThumbnailRect* cell, int x, int y) {
  if (selection == mSelection)
    PtMediaThumbnailDraw::drawSelection(painter, cell, mSelectionColour, x, y);
  if ((mAttributes & 0x100) && mAlternateSelection && !mAlternateSelection->list().isEmpty())
    PtMediaThumbnailDraw::drawNumber(painter, cell, x, y,
                                     selection == mAlternateSelection ? QStringLiteral("2")
                                                                      : QStringLiteral("1"));
}

// Draws one cell into the memory pixmap, back to front: background, picture, selection, check box.
// Banners and indexes outside the list are ignored. mPixmapTop must already be right for the row,
// because y is measured from it.
void PtVScrollGridView::updateGrid(QPainter* painter, const PtGridLayoutPosition& pos,
                                   bool requestThumbnails) {
  if (pos.type != kGridObjectThumbnail || pos.index < 0 || pos.index >= int(mMediaIds.size()))
    return;
  const unsigned index = unsigned(pos.index);
  PtMediaThumbnailRect cell(mCalculator->getThumbnailSize(), mMediaIds[index],
                            calcNumber(index + 1), mMetrics.displayFlags, mModelId);
  if (cell.isEmptyMedia())
    return;
  ++mCellsDrawn;
  const int x = pos.x;
  const int y = pos.y - mPixmapTop;
  // The background fills the whole column width, while the picture starts leftOffset further
  // right, which centres it in the column.
  drawRectBackground(painter,
                     QRect(x, y, mCalculator->columnWidth(), mCalculator->thumbnailHeight()));
  const int cx = x + mCalculator->leftOffset();
  // Four ways to get the picture, in this order: attribute 0x80 asks for it from the file, fast
  // drawing takes the preview, an ordinary draw sends a request to the receiver, and a redraw
  // without requests uses what is cached.
  if (mAttributes & 0x80) {
    PtMediaThumbnailDraw::drawThumbnail(painter, &cell, cx, y, kSycRequestFromFile, true);
  } else if (mFastDraw) {
    PtMediaThumbnailDraw::drawThumbnail(painter, &cell, cx, y, kSycRequestPreview, !Japanese());
  } else if (requestThumbnails) {
    // The receiver must know the size of the picture box before the drawing call, which is given
    // the receiver for its request.
    const QRect box = cell.pixmapRect(cx, y);
    mImageReceiver->setRequestInfo(mMediaIds[index], box.width(), box.height());
    const int request =
        PtMediaThumbnailDraw::drawThumbnail(painter, &cell, cx, y, mImageReceiverRef, true);
    // Only a positive number stands for a request that is still open. It is stored with the index
    // so that onEvent can find the cell.
    if (request > 0) {
      mPendingRequests.emplace(request, index);
      mImageReceiver->recordRequest(request);
    }
  } else {
    PtMediaThumbnailDraw::drawThumbnail(painter, &cell, cx, y, kSycRequestCached, true);
  }
  // An item in both selections is drawn as part of the primary one; the alternate mark shows just
  // where the primary is absent.
  if (mSelection && (mMetrics.displayFlags & 0x100C0)) {
    if (mPrimarySelection->isSelected(index + 1))
      drawSelection(mPrimarySelection, painter, &cell, cx, y);
    else if ((mAttributes & 0x100) && mAlternateSelection &&
             mAlternateSelection->isSelected(index + 1))
      drawSelection(mAlternateSelection, painter, &cell, cx, y);
  }
  if ((mAttributes & 0x200) && mAlternateSelection)
    PtMediaThumbnailDraw::drawDualSelectionCheckBox(
        painter, &cell, mAlternateSelection->isSelected(index + 1), cx, y);
}

// Clears the space to the right of a row's last cell, where older pixels may remain. For a view
// 800 wide, columns of 150 and a last cell at x = 300, it fills from 450 over 350 pixels. With
// dividers it starts one pixel further right and down, so that the lines shared with the
// neighbours stay.
void PtVScrollGridView::clearRowRest(const PtGridLayoutPosition& prev) {
  QPainter p(&mMemoryPixmap);
  int x = prev.x + mCalculator->columnWidth();
  int y = prev.y - mPixmapTop;
  int w = width() - x;
  int h = mCalculator->rowHeight();
  if (showDividers()) {
    ++x;
    ++y;
    --w;
    --h;
  }
  if (w > 0 && h > 0)
    p.fillRect(x, y, w, h, mBackground);
}

// Draws the objects from one ordinal to another, both included, and clears what lies beside and
// below them. The caller must set mPixmapTop first and shift the pixmap if needed. Nothing happens
// when to comes before from.
void PtVScrollGridView::updateMemoryPixmapRows(const GridIndexDescription& from,
                                               const GridIndexDescription& to,
                                               bool requestThumbnails, bool alsoToScreen) {
  if (to.ordinal < from.ordinal || mMemoryPixmap.isNull())
    return;
  // Remembers the size the rows were drawn with, which lets later scrolls and paints see that the
  // pixmap is out of date.
  mPixmapThumbSize = mMetrics.thumbnailWidth;
  std::unique_ptr<PtVGridLayoutIter> it(mCalculator->iterator());
  bool havePrev = false;
  PtGridLayoutPosition prev;
  {
    QPainter p(&mMemoryPixmap);
    for (it->set(from); !it->atEnd() && it->pos()->ordinal <= to.ordinal;
         it->advanceToNextObject()) {
      const PtGridLayoutPosition pos = *it->pos();
      // A larger y means a new row has begun, so the rest of the previous row is cleared.
      // clearRowRest opens its own painter, and a pixmap can have just one active at a time, so
      // this one is ended and started again.
      if (havePrev && prev.type == kGridObjectThumbnail && pos.y > prev.y) {
        p.end();
        clearRowRest(prev);
        p.begin(&mMemoryPixmap);
      }
      updateGrid(&p, pos, requestThumbnails);
      // The screen position is the pixmap position less mPixmapOffset, the part of the pixmap
      // above the view.
      if (alsoToScreen)
        update(pos.x, pos.y - mPixmapTop - mPixmapOffset, mCalculator->columnWidth(),
               mCalculator->rowHeight());
      prev = pos;
      havePrev = true;
    }
  }
  // The loop clears a row when the next one starts, so the last row is left to do here. If it
  // holds the grid's last item, all lines below it are cleared too; the extra pixel spares its
  // lower divider.
  if (havePrev && prev.type == kGridObjectThumbnail) {
    clearRowRest(prev);
    if (to.index == count() - 1 && to.type == kGridObjectThumbnail) {
      const int y = prev.y + mCalculator->rowHeight() - mPixmapTop + 1;
      if (y < mMemoryPixmap.height()) {
        QPainter p(&mMemoryPixmap);
        p.fillRect(0, y, mMemoryPixmap.width(), mMemoryPixmap.height() - y, mBackground);
      }
    }
  }
  updateVideoControlsPosition();
}

// Moves the drawn rows down by d pixels, or up if d is negative. QPixmap::scroll leaves old pixels
// in the exposed strip, so the caller has to draw those rows. No painter may be open on the pixmap
// during the call.
void PtVScrollGridView::shiftMemoryPixmap(int d) {
  if (d == 0 || mMemoryPixmap.isNull())
    return;
  QRegion exposed;
  mMemoryPixmap.scroll(0, d, mMemoryPixmap.rect(), &exposed);
  update(exposed.translated(0, -mPixmapOffset));
}

// Draws the rows a paint needs that are not in the pixmap yet, and tells whether it drew any. It
// compares ordinals of the wanted range with the displayed range to find the missing part.
bool PtVScrollGridView::refreshMemoryPixmap() {
  if (mMemoryPixmap.width() == 0 || mMemoryPixmap.height() == 0 || mMetrics.viewWidth == 0 ||
      mMetrics.viewHeight == 0 || mMetrics.groupEnds.empty() || mMediaIds.empty() || mGated)
    return false;
  const int scroll = currentScrollPosition();
  const PtGridLayoutPosition first = objectAt(0, scroll);
  const int firstY = first.y;
  PtGridLayoutPosition last;
  // In the plain layout the rows below the view are drawn ahead, down to the end of the pixmap:
  // with the first row at 240 and a pixmap of 720 lines, up to the object at y = 959. With banners
  // or fast drawing the range ends at the view's lower edge.
  if (mCalculator->bannerHeight() > 0 || mFastDraw)
    last = objectAt(mCalculator->logicalWidth() - 1, scroll + height() - 1);
  else
    last = objectAt(mCalculator->logicalWidth() - 1, firstY + mMemoryPixmap.height() - 1);

  GridIndexDescription from(first), to(last);
  // Nothing usable is in the pixmap, so it starts at the first row's top, and the offset is the
  // part of that row above the view.
  if (!Valid(mFirstDisplayed) || !Valid(mLastDisplayed)) {
    mPixmapTop = firstY;
    mPixmapOffset = scroll - firstY;
  } else if (first.ordinal < mFirstDisplayed.ordinal) {
    // The ranges overlap, so drawing stops just before the displayed part. If they do not overlap,
    // to stays at the last wanted object.
    if (mFirstDisplayed.ordinal < last.ordinal) {
      const PtGridLayoutPosition before = mFirstDisplayed.type == kGridObjectBanner
                                              ? objectAt(mFirstDisplayed)
                                              : previousObject(mFirstDisplayed);
      to = GridIndexDescription(before);
    }
  } else if (mLastDisplayed.ordinal < last.ordinal) {
    if (first.ordinal < mLastDisplayed.ordinal)
      from = GridIndexDescription(nextObject(mLastDisplayed));
  } else if (mPixmapThumbSize == mMetrics.thumbnailWidth) {
    return false;
  }
  const int offset = mScrollBar->value() - firstY;
  if (offset != mPixmapOffset) {
    shiftMemoryPixmap(offset - mPixmapOffset);
    mPixmapOffset = offset;
    mPixmapTop = firstY;
  }
  updateMemoryPixmapRows(from, to, true, false);
  mFirstDisplayed = GridIndexDescription(first);
  mLastDisplayed = GridIndexDescription(last);
  return true;
}

// Copies the visible part of the memory pixmap to the screen after filling in missing rows. While
// mGated is set it returns at once; slotGatedScroll and decelerateTo clear the flag for the time
// of each frame, so their frames do get painted.
void PtVScrollGridView::paintEvent(QPaintEvent*) {
  if (mGated)
    return;
  if (mMemoryPixmap.isNull()) {
    if (width() == 0 || height() == 0 || !initialised() || mCalculator->rowHeight() == 0)
      return;
    resizeMemoryPixmap();
  }
  if (initialised() && !mMediaIds.empty()) {
    // mPixmapTop plus mPixmapOffset is the scroll position the pixmap stands for. A difference
    // means the value was set silently, and the rows are drawn anew.
    if (mPixmapTop + mPixmapOffset != currentScrollPosition())
      invalidateDisplayed();
    refreshMemoryPixmap();
  }
  QPainter p(this);
  const QRect source(0, mPixmapOffset, width(), height());
  if (mRubberBand.isEmpty()) {
    p.drawPixmap(QPoint(0, 0), mMemoryPixmap, source);
  } else {
    p.drawPixmap(QPoint(0, 0), mMemoryPixmap, source);
    // The dark fill, 102 of 255 or 40 percent opaque, is limited to the view, while the dotted
    // frame is drawn for the whole band, so a band reaching past the edge is not closed there.
    const QRect band = mRubberBand.intersected(rect());
    p.fillRect(band, QColor(0, 0, 0, 102));
    p.setPen(QPen(Qt::white, 1, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(mRubberBand);
  }
  // The insertion mark is kept in canvas coordinates and moves with the content.
  if (!mInsertionRect.isEmpty())
    p.fillRect(mInsertionRect.translated(0, -currentScrollPosition()), Qt::yellow);
}

//===-- Scrolling --------------------------------------------------------===//

void PtVScrollGridView::slotScrollLineDown() {
  if (!initialised())
    return;
  mScrollBar->setValue(mScrollBar->value() + mScrollBar->singleStep());
  continueRubberBand();
  testForMissingFile();
}

void PtVScrollGridView::slotScrollLineUp() {
  if (!initialised())
    return;
  mScrollBar->setValue(mScrollBar->value() - mScrollBar->singleStep());
  continueRubberBand();
  testForMissingFile();
}

// The page step is normally the view's height plus a banner height. Unlike the line steps, paging
// does not continue a rubber band.
void PtVScrollGridView::slotScrollPageDown() {
  if (!initialised())
    return;
  mScrollBar->setValue(mScrollBar->value() + mScrollBar->pageStep());
  testForMissingFile();
}

void PtVScrollGridView::slotScrollPageUp() {
  if (!initialised())
    return;
  mScrollBar->setValue(mScrollBar->value() - mScrollBar->pageStep());
  testForMissingFile();
}

void PtVScrollGridView::slotScrollToTop() {
  if (!initialised())
    return;
  mScrollBar->setValue(0);
  testForMissingFile();
}

void PtVScrollGridView::slotScrollToBottom() {
  if (!initialised())
    return;
  mScrollBar->setValue(mScrollBar->maximum());
  testForMissingFile();
}

// One event moves one line, however large its delta is.
void PtVScrollGridView::wheelEvent(QWheelEvent* event) {
  if (event->angleDelta().y() <= 0)
    slotScrollLineDown();
  else
    slotScrollLineUp();
  event->accept();
}

// Used when no row in the pixmap can be reused. Open requests are cancelled first, as they belong
// to the old rows; during fast drawing they are left alone.
void PtVScrollGridView::fullRedraw(const PtGridLayoutPosition& first, int value) {
  if (mMemoryPixmap.isNull())
    return;
  if (!mFastDraw)
    cancelThumbnailRequests();
  mMemoryPixmap.fill(mBackground);
  mPixmapTop = first.y;
  mPixmapOffset = value - mPixmapTop;
  PtGridLayoutPosition last;
  if (mCalculator->bannerHeight() > 0)
    last = objectAt(mCalculator->logicalWidth() - 1, value + height() - 1);
  else
    last = objectAt(mCalculator->logicalWidth() - 1, value + mMemoryPixmap.height() - 1);
  updateMemoryPixmapRows(GridIndexDescription(first), GridIndexDescription(last), true, false);
  mFirstDisplayed = GridIndexDescription(first);
  mLastDisplayed = GridIndexDescription(last);
}

// Runs for each signalled change of the scroll value and is also called directly by the frames of
// a gated scroll. It reuses the drawn rows where it can, draws the missing ones and repaints.
void PtVScrollGridView::slotInternalScroll(int value) {
  if (!initialised() || mMediaIds.empty())
    return;
  const int rowH = mCalculator->rowHeight();
  // 1. One column of the largest pictures: values snap to row tops (the
  // frames of an end animation pass through).
  if (mMetrics.thumbnailWidth == -1 && !mGated && !mDrawingShown && rowH > 0 && value % rowH > 0) {
    // With rows of 400, a value of 950 becomes 800. The nested signal from setValue does the
    // drawing, so this call just returns.
    mScrollBar->setValue(objectAt(0, value).y);
    return;
  }
  // 2. The first move after a thumb press goes back to the press value.
  if (mResetOnFirstMove && mGated && !mRowStepping) {
    // The flag is cleared before setValue, because setValue can run this slot again.
    mResetOnFirstMove = false;
    mScrollBar->setValue(mPressPos);
    return;
  }
  // 3. Nothing to do.
  if (value == mPixmapTop + mPixmapOffset && Valid(mFirstDisplayed) && Valid(mLastDisplayed))
    return;
  // 4. Gated: chase the thumb.
  if (mGated) {
    mPrevShownPos = mShownPos;
    if (value != mShownPos) {
      const int step = calculateGatedScrollIncrement();
      // Moves at most step pixels and does not pass the thumb: from 100 towards 500 with a step of
      // 40 it goes to 140, and from 480 to 500.
      mShownPos =
          value > mShownPos ? std::min(mShownPos + step, value) : std::max(mShownPos - step, value);
    }
    value = mShownPos;
  }
  aboutToScroll(value);
  updateVideoControlsPosition();

  const PtGridLayoutPosition first = objectAt(0, value);
  PtGridLayoutPosition last = objectAt(mCalculator->logicalWidth() - 1, value + height());
  bool full = !Valid(mFirstDisplayed) || !Valid(mLastDisplayed) || mMemoryPixmap.isNull();
  // Rows drawn at another thumbnail size cannot be mixed with new ones, so fast drawing starts
  // over.
  if (!full && mFastDraw && mPixmapThumbSize != mMetrics.thumbnailWidth) {
    mPixmapTop = first.y;
    mPixmapOffset = value - mPixmapTop;
    full = true;
  }
  if (!full) {
    const unsigned firstOrd = unsigned(first.ordinal), lastOrd = unsigned(last.ordinal);
    const unsigned shownFirst = unsigned(mFirstDisplayed.ordinal);
    const unsigned shownLast = unsigned(mLastDisplayed.ordinal);
    // Both ends of the wanted range lie in the displayed range, so no cell has to be drawn and it
    // is enough to move the window over the pixmap.
    const bool within = firstOrd >= shownFirst && lastOrd <= shownLast;
    if (within)
      mPixmapOffset = value - mPixmapTop;
    if (mPixmapOffset >= mMemoryPixmap.height() - height())
      mPixmapOffset = 0;
    const int shownFirstY = objectAt(mFirstDisplayed).y;
    if (firstOrd < shownFirst) {
      // If the new first row does not lie above the pixmap's top, it is in the pixmap already, and
      // changing the offset below suffices.
      if (first.y < mPixmapTop) {
        const int shift = shownFirstY - first.y;
        if (shift > 0 && shift < mMemoryPixmap.height()) {
          mPixmapTop = first.y;
          shiftMemoryPixmap(shift);
          const PtGridLayoutPosition before = previousObject(mFirstDisplayed);
          updateMemoryPixmapRows(GridIndexDescription(first), GridIndexDescription(before), true,
                                 false);
        } else if (shift >= mMemoryPixmap.height()) {
          full = true;
        }
      }
    } else if (lastOrd > shownLast) {
      const int shift = shownFirstY - first.y;
      if (shift == 0) {
        updateMemoryPixmapRows(GridIndexDescription(nextObject(mLastDisplayed)),
                               GridIndexDescription(last), true, false);
      } else if (-shift < mMemoryPixmap.height()) {
        shiftMemoryPixmap(shift);
        mPixmapTop = first.y;
        // Without banners the range is stretched to the pixmap's end, so that the rows below the
        // view are ready for the next scroll.
        if (mCalculator->bannerHeight() == 0)
          last = objectAt(mCalculator->logicalWidth() - 1, mPixmapTop + mMemoryPixmap.height() - 1);
        if (unsigned(last.ordinal) > shownLast)
          updateMemoryPixmapRows(GridIndexDescription(nextObject(mLastDisplayed)),
                                 GridIndexDescription(last), true, false);
      } else {
        full = true;
      }
    }
    if (!full) {
      // Rows already drawn below the window stay counted as drawn, so the
      // next paint does not draw them again.
      mFirstDisplayed = GridIndexDescription(first);
      if (!within)
        mLastDisplayed = GridIndexDescription(last);
      mPixmapOffset = value - mPixmapTop;
    }
  }
  if (full)
    fullRedraw(first, value);

  // repaint() paints before returning, so each step of a fast scroll gets its own frame; with
  // update() Qt could merge several.
  if (mGated || mFastDraw)
    repaint();
  else
    update();

  // The chase goes on through zero timers instead of a loop, so mouse events are handled between
  // steps and the thumb can move on. When the thumb is up and the view has reached it, gated
  // scrolling ends and the full-quality pictures are drawn.
  if (mGated) {
    if (mScrollBar->isSliderDown()) {
      QTimer::singleShot(0, this, &PtVScrollGridView::slotGatedScroll);
    } else if (mShownPos == mScrollBar->value()) {
      mRowStepping = mGated = false;
      emit signalFocusMediaRangeChanged(getFirstFullyDisplayedMediaIndex(false),
                                        getLastDisplayedMediaIndex());
      if (TovikQt::gPtApp)
        TovikQt::gPtApp->log(eLogFileLevel(6), QStringLiteral("scroll ended"));
      endFastDrawMode(false);
      if (TovikQt::gPtApp)
        TovikQt::gPtApp->log(eLogFileLevel(6), QStringLiteral("end final update of all on screen"));
    } else {
      QTimer::singleShot(0, this, &PtVScrollGridView::slotGatedScroll);
    }
  } else {
    emit signalFocusMediaRangeChanged(getFirstFullyDisplayedMediaIndex(false),
                                      getLastDisplayedMediaIndex());
  }
}

// One step of the chase. It stops by itself when the view has reached the thumb; the next change
// of the value starts it again through slotInternalScroll.
void PtVScrollGridView::slotGatedScroll() {
  if (!mGated || mScrollBar->value() == mShownPos)
    return;
  const int step = calculateGatedScrollIncrement();
  const int v = mScrollBar->value();
  const int target = v > mShownPos ? std::min(mShownPos + step, v) : std::max(mShownPos - step, v);
  // The chase moves the shown position itself: hand the slot a value that
  // is already there, so it does not step again.
  mPrevShownPos = mShownPos;
  // mShownPos has to be set before the frame is drawn, because currentScrollPosition returns it
  // while mDrawingShown is set.
  mShownPos = target;
  const bool gated = mGated;
  mGated = false;
  // The frame shows the shown position, not the thumb's value.
  mDrawingShown = true;
  slotInternalScroll(target);
  mDrawingShown = false;
  mGated = gated;
  // With the thumb held still at a position already reached, this posts one more shot, which
  // returns at the first test. When the thumb is up and reached, the scroll is finished here.
  if (mScrollBar->isSliderDown() || mShownPos != mScrollBar->value())
    QTimer::singleShot(0, this, &PtVScrollGridView::slotGatedScroll);
  else
    endGatedScrolling();
}

void PtVScrollGridView::slotScrollThumbPressed() {
  // A call without the slider down, as the two auto scroll slots make it, turns on fast drawing
  // but no gating.
  if (mScrollBar->isSliderDown()) {
    mResetOnFirstMove = mGated = true;
    mRowAligned = false;
    mShownPos = mPrevShownPos = mPressPos = mScrollBar->value();
    // Five percent of the range: with a maximum of 4000 the drag counts as slow until the thumb is
    // 200 away from where it was pressed.
    mStartThreshold = int(0.05 * mScrollBar->maximum());
  }
  mFastDraw = true;
}

// Any press on the bar, on the thumb or beside it, starts fast drawing, and the thumbnails still
// on order are dropped.
void PtVScrollGridView::slotScrollMousePressed() {
  mFastDraw = true;
  cancelThumbnailRequests();
}

// After a thumb drag, fast drawing has usually ended by now. This handles presses on the arrows
// and the groove.
void PtVScrollGridView::slotScrollMouseReleased() {
  if (!mGated && mFastDraw)
    endFastDrawMode(false);
  testForMissingFile();
}

// Returns how far the view may move towards the thumb in one step. It is 0 when they are level and
// at least 1 otherwise, so the chase cannot stall. Each call may also change mPressPos and
// mRowAligned.
int PtVScrollGridView::calculateGatedScrollIncrement() {
  const int v = mScrollBar->value();
  if (mShownPos == mPressPos)
    return v != mShownPos ? 1 : 0;
  if (mShownPos == v)
    return 0;
  const int moved = mPressPos >= 0 ? std::abs(v - mPressPos) : 0;
  // Once the thumb has gone past the threshold, -1 marks the slow start as over for the rest of
  // the drag; moved is then 0 and the lag alone sets the pace. endGatedScrolling reads the same
  // mark.
  if (moved >= mStartThreshold)
    mPressPos = -1;
  int step;
  const int rowH = mCalculator->rowHeight();
  if (moved > 0 && moved <= mStartThreshold && !mRowStepping) {
    // Near the press position the step grows with the distance, up to 12: with a threshold of 200
    // and 50 moved it is 50 * 12 / 200 = 3. The conditions above imply a threshold over 0, so the
    // division is possible.
    step = moved * 12 / mStartThreshold;
  } else {
    const int lag = std::abs(v - mShownPos);
    // More than a view and a row behind, the view moves by whole rows. The first such step is
    // shortened to land on a row top: moving down from 130 in a row that starts at 120 and is 120
    // high, it is 110 and leads to 240.
    if (lag > height() + rowH || mRowStepping) {
      step = rowH;
      if (!mRowAligned)
        step -= mShownPos - objectAt(0, mShownPos).y;
      mRowAligned = true;
    } else {
      // Closer in, the step shrinks with the lag: rows of 120, a height of 480 and a lag of 300
      // give 120 * 300 / 600 = 60.
      step = rowH + height() > 0 ? rowH * lag / (rowH + height()) : 0;
    }
  }
  return step == 0 ? 1 : step;
}

void PtVScrollGridView::slotScrollThumbReleased() {
  if (!mGated) {
    endFastDrawMode(false);
    return;
  }
  // The thumb was pressed and let go without moving, so there is nothing to catch up with. Gating
  // ends, and the call below just leaves fast drawing.
  if (mPressPos == mScrollBar->value() && mShownPos == mPressPos)
    mRowStepping = mGated = false;
  endGatedScrolling();
}

void PtVScrollGridView::endGatedScrolling() {
  const int v = mScrollBar->value();
  // True when the drag ended at either end of the range or got past the start threshold. The view
  // then goes on to the thumb; after a smaller move the thumb comes back to the view instead.
  const bool settle = v == 0 || v == mScrollBar->maximum() || mStartThreshold == 0 || mPressPos < 0;
  if (mGated && mMetrics.thumbnailWidth == -1) {
    const int rowH = mCalculator->rowHeight();
    int final = v;
    // One column of largest pictures must come to rest on a row top. With rows of 400 and the
    // thumb at 950, the row starts at 800: a view moving up goes to 800, one moving down to 1200,
    // limited by the maximum.
    if (mShownPos == v || settle) {
      const int rowY = objectAt(0, v).y;
      if (mPixmapTop + mPixmapOffset != rowY)
        final = mShownPos < mPrevShownPos ? rowY : std::min(rowY + rowH, mScrollBar->maximum());
    } else {
      // A short drag turns by one picture: up goes to the top of the row at mPixmapTop, down to
      // the row after the one shown.
      final = v < mPressPos ? objectAt(0, mPixmapTop).y
                            : objectAt(0, mPixmapTop + mPixmapOffset + rowH).y;
    }
    setScrollSilently(final, mScrollBar->maximum());
  } else if (mGated && !settle) {
    // The gating flags are cleared before the signal and endFastDrawMode, so that
    // currentScrollPosition reads the scroll bar, which has just been set to the shown position.
    mRowStepping = mGated = false;
    setScrollSilently(mShownPos, mScrollBar->maximum());
    emit signalFocusMediaRangeChanged(getFirstFullyDisplayedMediaIndex(false),
                                      getLastDisplayedMediaIndex());
    endFastDrawMode(false);
    return;
  }
  if (!mGated && !mFastDraw)
    return;
  // 4. The view catches up with the thumb, slowing down as it arrives.
  if (mGated && initialised() && !mMediaIds.empty()) {
    const int value = mScrollBar->value();
    const int rowH = mCalculator->rowHeight();
    const int lag = std::abs(mPixmapTop + mPixmapOffset - value);
    // A long way starts with a row or a quarter of the view, whichever is less. A short one starts
    // with an eighth of the lag: 60 pixels begin with 7.
    const int step = lag > rowH ? std::min(rowH, height() / 4) : std::max(lag / 8, 1);
    if (value < mShownPos)
      endGatedScrollUp(step, 0.9);
    else if (value > mShownPos)
      endGatedScrollDown(step, 0.9);
  }
  mRowStepping = mGated = false;
  emit signalFocusMediaRangeChanged(getFirstFullyDisplayedMediaIndex(false),
                                    getLastDisplayedMediaIndex());
  endFastDrawMode(false);
}

void PtVScrollGridView::endGatedScrollUp(int step, double factor) {
  // A cell that opens its group takes its banner along.
  int target = mScrollBar->value();
  // With a banner at 500 that is 22 high, a target of 522 is the top of the group's first cell.
  // The object one pixel above is the banner, so the target becomes 500. In the middle of a cell
  // the pixel above belongs to the same cell and nothing changes.
  if (mCalculator->bannerHeight() > 0 && target > 0) {
    const PtGridLayoutPosition top = objectAt(0, target);
    const PtGridLayoutPosition banner = objectAt(0, target - 1);
    if (top.type == kGridObjectThumbnail && banner.type == kGridObjectBanner)
      target = banner.y;
  }
  setScrollSilently(target, mScrollBar->maximum());
  decelerateTo(target, step, factor);
}

void PtVScrollGridView::endGatedScrollDown(int step, double factor) {
  int target = mScrollBar->value();
  // At the maximum the target stays, as the view cannot go further and the end of the grid should
  // remain in sight.
  if (target < mScrollBar->maximum() && mCalculator->bannerHeight() > 0 && target > 0) {
    const PtGridLayoutPosition top = objectAt(0, target);
    const PtGridLayoutPosition banner = objectAt(0, target - 1);
    if (top.type == kGridObjectThumbnail && banner.type == kGridObjectBanner)
      target = banner.y;
    setScrollSilently(target, mScrollBar->maximum());
  }
  decelerateTo(target, step, factor);
}

// Draws all frames up to target before it returns. Whole-row frames come first if the way is long;
// then each step is the last one times factor, cut to an integer: 40, 36, 32, 28. The step stays
// at 1 or more and stops at target, so the loop ends.
void PtVScrollGridView::decelerateTo(int target, int step, double factor) {
  mDecelerationFrames.clear();
  const int rowH = mCalculator->rowHeight();
  int shown = mPixmapTop + mPixmapOffset;
  int fullRows = gatedScrollDecelerationFullRows(std::abs(target - shown), factor);
  int s = std::max(fullRows > 0 ? rowH : step, 1);
  // Each frame goes through the ordinary scroll, which keeps the memory
  // pixmap and paints at once while drawing fast; no thumbnail is asked for.
  const bool gated = mGated;
  // With gating off, slotInternalScroll takes the given value as it is and paintEvent paints. The
  // flag is put back afterwards for the caller, which clears it when it is done.
  mGated = false;
  mDrawingShown = true;
  while (shown != target) {
    shown = target > shown ? std::min(shown + s, target) : std::max(shown - s, target);
    mPrevShownPos = mShownPos;
    mShownPos = shown;
    slotInternalScroll(shown);
    mDecelerationFrames.push_back(shown);
    if (s > 1) {
      if (fullRows > 0)
        --fullRows;
      else
        s = std::max(1, int(s * factor));
    }
  }
  mDrawingShown = false;
  mGated = gated;
}

// Adds up a run of growing steps, from 5 percent of the height until one reaches a row, and
// returns how many whole rows fit in the rest of the distance. For height 500, factor 0.9 and rows
// of 30 the steps are 25, 27, 29 and 31, together 112; a distance of 412 leaves 300, which is 10
// rows.
int PtVScrollGridView::gatedScrollDecelerationFullRows(int distance, double factor) const {
  const int rowH = mCalculator->rowHeight();
  int s = int(height() * 0.05);
  int total = s;
  while (s < rowH) {
    // At least a pixel a pass, so small views end too.
    s = std::max(int(s + (1 - factor) * s), s + 1);
    total += s;
  }
  // The whole way is short enough for the slowing part alone.
  if (total >= distance)
    return 0;
  return rowH > 0 ? int(double(distance - total) / rowH + 0.5) : 0;
}

// Replaces the quick preview rows with properly drawn ones at the current position. Callers clear
// mGated first, since the scroll position and the painting both depend on it.
void PtVScrollGridView::endFastDrawMode(bool alignToRow) {
  cancelThumbnailRequests();
  mFastDraw = false;
  mPixmapOffset = 0;
  if (!initialised() || mMediaIds.empty()) {
    update();
    return;
  }
  int scroll = currentScrollPosition();
  const PtGridLayoutPosition first = objectAt(0, scroll);
  if (alignToRow && scroll != mScrollBar->maximum()) {
    setScrollSilently(first.y, mScrollBar->maximum());
    scroll = first.y;
  }
  // Metrics may have changed during fast drawing, when metricsChanged does not touch the pixmap,
  // so the size is checked now, before the rows are drawn.
  resizeMemoryPixmap();
  mPixmapTop = first.y;
  mPixmapOffset = scroll - mPixmapTop;
  mScrollBar->update();
  aboutToScroll(mScrollBar->value());
  if (mMemoryPixmap.isNull())
    return;
  mMemoryPixmap.fill(mBackground);
  PtGridLayoutPosition last;
  if (mCalculator->bannerHeight() > 0)
    last = objectAt(mCalculator->logicalWidth() - 1, scroll + height());
  else
    last = objectAt(mCalculator->logicalWidth() - 1, mPixmapTop + mMemoryPixmap.height() - 1);
  // For the largest pictures no requests are sent and the cells use what is cached. The last
  // argument also marks each cell's place on the screen for repainting.
  updateMemoryPixmapRows(GridIndexDescription(first), GridIndexDescription(last),
                         mMetrics.thumbnailWidth != -1, true);
  mFirstDisplayed = GridIndexDescription(first);
  mLastDisplayed = GridIndexDescription(last);
  update();
}

// Keeps an object, not a scroll value, in place, because another width changes the number of
// columns. Item 20 lies in row 4 with five columns and in row 5 with four; with rows of 120 the
// top moves from 480 to 600.
void PtVScrollGridView::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  GridIndexDescription keep;
  // The anchor that slotMouseDownResize noted is used for one resize and then cleared; later ones
  // go by the first displayed object.
  if (Valid(mResizeAnchor)) {
    keep = mResizeAnchor;
    mResizeAnchor = GridIndexDescription();
  } else if (Valid(mFirstDisplayed)) {
    keep = mFirstDisplayed;
  }
  const bool wasNull = mMemoryPixmap.isNull();
  showHideScrollBar();
  if (width() > 0 && height() > 0)
    resizeMemoryPixmap();
  // A fresh pixmap needs its background, and an empty grid needs the watermark centred again for
  // the new size.
  if (!mMemoryPixmap.isNull() && (wasNull || mMediaIds.empty())) {
    QPainter p(&mMemoryPixmap);
    drawBackground(&p, mMediaIds.empty());
  }
  if (initialised()) {
    mPixmapOffset = 0;
    const int maxScroll = std::max(0, mCalculator->logicalHeight() - height());
    mScrollBar->setPageStep(height());
    mScrollBar->setSingleStep(mCalculator->rowHeight() + mCalculator->bannerHeight());
    if (Valid(keep))
      mPixmapTop = objectAt(keep).y;
    mPixmapTop = std::min(mPixmapTop, maxScroll);
    // No signal is sent, so no rows are drawn here. The range is dropped at the end and the next
    // paint draws them, which saves work when several resizes come in a row.
    setScrollSilently(mPixmapTop, maxScroll);
  }
  invalidateDisplayed();
}

// Scrolls as little as possible. A cell above the view is brought to its top edge, one below it to
// its bottom edge: with value 100, height 500 and a cell from 550 to 670, the value becomes 170. A
// cell that fits already causes no scroll.
void PtVScrollGridView::ensureThumbIsInFullView(unsigned y) {
  const int top = int(y);
  const int value = mScrollBar->value();
  const int bottom = top + mCalculator->thumbnailHeight();
  if (top <= value) {
    if (top < value || bottom > value + height())
      mScrollBar->setValue(top < value ? top : bottom - height());
  } else if (bottom > value + height()) {
    mScrollBar->setValue(bottom - height());
  }
}

// A row counts when its top is not above the view. With rows of 120, five columns and value 130,
// the row at 120 is cut off and the answer is index 10, the start of the next row. The result is 0
// while nothing is recorded as displayed.
int PtVScrollGridView::getFirstFullyDisplayedMediaIndex(bool preferSelected) const {
  if (mMediaIds.empty() || !initialised() || !Valid(mFirstDisplayed))
    return 0;
  const int value = mScrollBar->value();
  PtGridLayoutPosition pos = objectAt(0, value);
  const int remembered = pos.index;
  const bool banner = pos.type != kGridObjectThumbnail;
  if (banner)
    pos = nextObject(GridIndexDescription(pos));
  else if (pos.y < value)
    pos = objectAt(0, pos.y + mCalculator->thumbnailHeight());
  // If no further row begins in or below the view's top, the cut-off one is still the best answer.
  // A banner's index is a group number, so remembered must not be used for it.
  int result = (pos.y >= value || banner) ? pos.index : remembered;
  // Looks for a selected item whose row starts inside the view. If there is none, the first full
  // item found above remains the result.
  if (preferSelected && mSelection && !mSelection->isSelected(unsigned(result) + 1)) {
    std::unique_ptr<PtVGridLayoutIter> it(mCalculator->iterator());
    for (it->set(GridIndexDescription(pos)); !it->atEnd(); it->advanceToNextObject()) {
      const PtGridLayoutPosition* p = it->pos();
      if (p->y >= value + height())
        break;
      if (p->type == kGridObjectThumbnail && p->y >= value &&
          mSelection->isSelected(unsigned(p->index) + 1)) {
        result = p->index;
        break;
      }
    }
  }
  return result;
}

int PtVScrollGridView::getLastDisplayedMediaIndex() const {
  if (mMediaIds.empty() || !initialised() || !Valid(mLastDisplayed))
    return 0;
  // A banner may be the last displayed object. Its index is a group number, so the media is taken
  // from above the banner; the first banner has none above it and gives 0.
  if (mLastDisplayed.type == kGridObjectThumbnail)
    return mLastDisplayed.index;
  const PtGridLayoutPosition banner = objectAt(mLastDisplayed);
  if (banner.y <= mCalculator->bannerHeight())
    return 0;
  return objectAt(0, banner.y - mCalculator->bannerHeight()).index;
}

// Must be called before the resize begins, while the displayed range still describes the old
// layout.
void PtVScrollGridView::slotMouseDownResize() { mResizeAnchor = focusMediaGridIndex(true, true); }

void PtVScrollGridView::slotAutoScrollByLineToBottom() {
  if (!initialised() || mScrollBar->isHidden() || mScrollBar->value() == mScrollBar->maximum())
    return;
  // The row height is tested before the log text divides by it.
  const int rowH = mCalculator->rowHeight();
  if (mCalculator->columns() == 0 || rowH <= 0 || height() <= 0)
    return;
  if (TovikQt::gPtApp)
    TovikQt::gPtApp->log(
        eLogFileLevel(6),
        QStringLiteral("Starting Scrolling to bottom of grid: visible row %1, visible columns %2, "
                       "thumbnail bitmap size %3x%4 total number of thumbnails %5")
            .arg(double(height()) / rowH, 0, 'g')
            .arg(mCalculator->columns())
            .arg(mCalculator->thumbnailWidth())
            .arg(mCalculator->thumbnailHeight())
            .arg(mMediaIds.size()));
  slotScrollThumbPressed();
  mScrollBar->setValue(mScrollBar->maximum());
}

void PtVScrollGridView::slotAutoScrollByLineToTop() {
  if (!initialised() || mScrollBar->isHidden() || mScrollBar->value() == 0)
    return;
  const int rowH = mCalculator->rowHeight();
  if (mCalculator->columns() == 0 || rowH <= 0 || height() <= 0)
    return;
  if (TovikQt::gPtApp)
    TovikQt::gPtApp->log(
        eLogFileLevel(6),
        QStringLiteral("Starting Scrolling to top of grid: visible row %1, visible columns %2, "
                       "thumbnail bitmap size %3x%4 total number of thumbnails %5")
            .arg(double(height()) / rowH, 0, 'g')
            .arg(mCalculator->columns())
            .arg(mCalculator->thumbnailWidth())
            .arg(mCalculator->thumbnailHeight())
            .arg(mMediaIds.size()));
  slotScrollThumbPressed();
  mScrollBar->setValue(0);
}

//===-- Selection --------------------------------------------------------===//

void PtVScrollGridView::modifySelection(eSelectionModifier modifier, bool extend) {
  if (!mSelection || !(mAttributes & kKeyboardAttributes) || !initialised() || count() == 0)
    return;
  // A copy of the selection from before the change; updateSelection compares it with the new state
  // to find the cells to redraw.
  const PtSelectionList previous = mSelection->list();
  PtVGridSelectionHelper helper(mSelection, mCalculator);
  unsigned index;
  switch (modifier) {
  // The moves left, right and up get the first displayed object as their reference, the moves down
  // the last one.
  case kSelectLeft: index = helper.left(mFirstDisplayed, extend); break;
  case kSelectRight: index = helper.right(mFirstDisplayed, extend); break;
  case kSelectLineUp: index = helper.lineUp(mFirstDisplayed, extend); break;
  case kSelectLineDown: index = helper.lineDown(mLastDisplayed, extend); break;
  case kSelectPageUp: index = helper.pageUp(mFirstDisplayed, extend); break;
  case kSelectPageDown: index = helper.pageDown(mLastDisplayed, extend); break;
  case kSelectFirst: index = helper.first(extend); break;
  case kSelectLast: index = helper.last(extend); break;
  default: return;
  }
  // Scrolling comes first, so the displayed range that updateSelection walks already contains the
  // new cell.
  ensureThumbIsInFullView(unsigned(objectAtIndex(int(index)).y));
  updateSelection(previous, false);
  emit signalThumbnailAddedToSelection(int(index));
  testForMissingFile();
}

// Redraws the displayed cells whose state differs from previous, or with redrawAll the selected
// ones. Cells outside the range need nothing, as they are drawn with the current state when they
// come into view. The signals are sent even if the display flags hide the selection, but not for
// an empty grid.
void PtVScrollGridView::updateSelection(const PtSelectionList& previous, bool redrawAll) {
  if (mMemoryPixmap.isNull() || !mSelection || !initialised() || mMediaIds.empty())
    return;
  if ((mMetrics.displayFlags & (0x80 | 0x40)) && Valid(mFirstDisplayed) && Valid(mLastDisplayed)) {
    bool repainted = false;
    QPainter p(&mMemoryPixmap);
    std::unique_ptr<PtVGridLayoutIter> it(mCalculator->iterator());
    for (it->set(mFirstDisplayed); !it->atEnd() && it->pos()->ordinal <= mLastDisplayed.ordinal;
         it->advanceToNextObject()) {
      const PtGridLayoutPosition pos = *it->pos();
      if (pos.type != kGridObjectThumbnail || pos.index >= int(mMediaIds.size()))
        continue;
      const unsigned index = unsigned(pos.index);
      PtMediaThumbnailRect cell(mCalculator->getThumbnailSize(), mMediaIds[index],
                                calcNumber(index + 1), mMetrics.displayFlags, mModelId);
      if (cell.isEmptyMedia())
        continue;
      const int x = pos.x + mCalculator->leftOffset();
      const int y = pos.y - mPixmapTop;
      const bool selected = mSelection->isSelected(index + 1);
      if (!redrawAll && previous.isSelected(index + 1) == selected)
        continue;
      if (selected) {
        drawSelection(mSelection, &p, &cell, x, y);
        repainted = true;
      } else if (!redrawAll) {
        if (pos.ordinal == mVideoIndex)
          ClearVideoControls();
        // With attribute 0x100 the cell may carry a number or the mark of the alternate selection,
        // so it is drawn completely. Otherwise removing the mark is enough.
        if (mAttributes & 0x100)
          updateGrid(&p, pos, false);
        else
          PtMediaThumbnailDraw::clearSelection(&p, &cell, mBackground, x, y);
        repainted = true;
      }
    }
    if (repainted)
      update(0, 0, visibleWidth(), height());
  }
  emit signalSelectionChanged(!mSelection->list().isEmpty());
  emit signalSelectionChanged();
}

void PtVScrollGridView::selectAll() {
  if (!mSelection || !initialised() || count() == 0)
    return;
  const PtSelectionList previous = mSelection->list();
  // Selections count from 1, so all items are the range from 1 to count().
  mSelection->addRange(1, unsigned(count()), true, false);
  updateSelection(previous, false);
  PtModelMediaIdList ids;
  getSelectedModelMediaIdList(ids);
  emit signalMediaThumbnailAddedToSelection(ids);
}

void PtVScrollGridView::clearSelection() {
  if (!mSelection)
    return;
  const PtSelectionList previous = mSelection->list();
  mSelection->clear();
  updateSelection(previous, false);
  PtModelMediaIdList ids;
  getSelectedModelMediaIdList(ids);
  emit signalMediaThumbnailRemovedFromSelection(ids);
}

// Goes through the media rather than the selection list, so entries past the end of the media are
// not counted.
int PtVScrollGridView::getSelectedMediaCount() const {
  if (!mSelection)
    return 0;
  int n = 0;
  for (unsigned i = 1; i <= mMediaIds.size(); ++i)
    n += mSelection->isSelected(i) ? 1 : 0;
  return n;
}

int PtVScrollGridView::getAlternateSelectionMediaCount() const {
  if (!(mAttributes & 0x200) || !mAlternateSelection)
    return 0;
  int n = 0;
  for (unsigned i = 1; i <= mMediaIds.size(); ++i)
    n += mAlternateSelection->isSelected(i) ? 1 : 0;
  return n;
}

// out is emptied first, so without a selection the caller gets an empty list. The ids come in grid
// order, not in the order of selecting.
void PtVScrollGridView::getSelectedModelMediaIdList(PtModelMediaIdList& out) const {
  out.clear();
  if (!mSelection)
    return;
  for (unsigned i = 0; i < mMediaIds.size(); ++i)
    if (mSelection->isSelected(i + 1))
      out.push_back(mMediaIds[i]);
}

void PtVScrollGridView::getAlternateSelectionModelMediaIdList(PtModelMediaIdList& out) const {
  out.clear();
  if (!(mAttributes & 0x200) || !mAlternateSelection)
    return;
  for (unsigned i = 0; i < mMediaIds.size(); ++i)
    if (mAlternateSelection->isSelected(i + 1))
      out.push_back(mMediaIds[i]);
}

// Draws just the check boxes over the finished cells, which avoids fetching pictures. Then it
// reports the alternate selection through both signals.
void PtVScrollGridView::updateDualCheckBoxSelection() {
  if (mMemoryPixmap.isNull() || !mSelection || !mAlternateSelection || !initialised() ||
      mMediaIds.empty())
    return;
  if (Valid(mFirstDisplayed) && Valid(mLastDisplayed)) {
    QPainter p(&mMemoryPixmap);
    std::unique_ptr<PtVGridLayoutIter> it(mCalculator->iterator());
    for (it->set(mFirstDisplayed); !it->atEnd() && it->pos()->ordinal <= mLastDisplayed.ordinal;
         it->advanceToNextObject()) {
      const PtGridLayoutPosition pos = *it->pos();
      if (pos.type != kGridObjectThumbnail || pos.index >= int(mMediaIds.size()))
        continue;
      const unsigned index = unsigned(pos.index);
      PtMediaThumbnailRect cell(mCalculator->getThumbnailSize(), mMediaIds[index],
                                calcNumber(index + 1), mMetrics.displayFlags, mModelId);
      if (cell.isEmptyMedia())
        continue;
      PtMediaThumbnailDraw::drawDualSelectionCheckBox(
          &p, &cell, mAlternateSelection->isSelected(index + 1), pos.x + mCalculator->leftOffset(),
          pos.y - mPixmapTop);
    }
  }
  update(0, 0, visibleWidth(), height());
  emit signalDualCheckBoxSelectionChanged(!mAlternateSelection->list().isEmpty());
  emit signalDualCheckBoxSelectionChanged();
}

// The indexes count from 1; 0 and values past the end are skipped. Items already checked are
// skipped too, so a repeated index does not toggle the item back. The check boxes are redrawn once
// at the end.
void PtVScrollGridView::setAlternateSelectionForMedia(const std::vector<unsigned>& indexes) {
  if (!(mAttributes & 0x200) || !mAlternateSelection)
    return;
  bool changed = false;
  for (unsigned index : indexes) {
    if (index == 0 || index > mMediaIds.size() || mAlternateSelection->isSelected(index))
      continue;
    mAlternateSelection->add(index, Qt::ControlModifier);
    emit signalDualCheckBoxSelectionChangedForMediaId(mMediaIds[index - 1], true);
    changed = true;
  }
  if (changed)
    updateDualCheckBoxSelection();
}

// Sets the check mark of all selected items to checked and tells whether any changed. Both
// selections must exist; the callers test that first. The same Ctrl add serves to check and to
// uncheck, so it may only be called for items whose state differs.
bool PtVScrollGridView::markSelectedMedia(bool checked) {
  bool changed = false;
  for (unsigned i = 1; i <= mMediaIds.size(); ++i)
    if (mSelection->isSelected(i) && mAlternateSelection->isSelected(i) != checked) {
      mAlternateSelection->add(i, Qt::ControlModifier);
      emit signalDualCheckBoxSelectionChangedForMediaId(mMediaIds[i - 1], checked);
      changed = true;
    }
  return changed;
}

void PtVScrollGridView::setAlternateSelectionForSelectedMedia() {
  // The order of the conditions matters: markSelectedMedia uses both selections without a null
  // test and must come last.
  if ((mAttributes & 0x200) && mAlternateSelection && mSelection && markSelectedMedia(true))
    updateDualCheckBoxSelection();
}

void PtVScrollGridView::clearAlternateSelectionForSelectedMedia() {
  if ((mAttributes & 0x200) && mAlternateSelection && mSelection && markSelectedMedia(false))
    updateDualCheckBoxSelection();
}

void PtVScrollGridView::selectAllAlternateSelection() {
  if (!(mAttributes & 0x200) || !mAlternateSelection || !initialised())
    return;
  // The signals go out before the range is added, because afterwards it could not be told which
  // items were newly checked.
  for (unsigned i = 1; i <= mMediaIds.size(); ++i)
    if (!mAlternateSelection->isSelected(i))
      emit signalDualCheckBoxSelectionChangedForMediaId(mMediaIds[i - 1], true);
  if (count() > 0)
    mAlternateSelection->addRange(1, unsigned(count()), true, false);
  updateDualCheckBoxSelection();
}

void PtVScrollGridView::clearAlternateSelection() {
  if (!(mAttributes & 0x200) || !mAlternateSelection)
    return;
  // Must run before clear(), which loses the information which items were checked.
  for (unsigned i = 1; i <= mMediaIds.size(); ++i)
    if (mAlternateSelection->isSelected(i))
      emit signalDualCheckBoxSelectionChangedForMediaId(mMediaIds[i - 1], false);
  mAlternateSelection->clear();
  updateDualCheckBoxSelection();
}

// Finds the item that stands for the user's place among the displayed objects. With both arguments
// true it is the first selected one, or else the first displayed cell; with preferSelected false
// it is that first cell at once. With firstDisplayedIfNone false the fallback is mFirstDisplayed,
// which may be a banner. The result is empty if the view has no selection object or nothing
// displayed.
GridIndexDescription PtVScrollGridView::focusMediaGridIndex(bool firstDisplayedIfNone,
                                                            bool preferSelected) const {
  GridIndexDescription result;
  if (mMediaIds.empty() || !Valid(mFirstDisplayed) || !mSelection || !initialised())
    return result;
  if (!firstDisplayedIfNone)
    result = mFirstDisplayed;
  std::unique_ptr<PtVGridLayoutIter> it(mCalculator->iterator());
  for (it->set(mFirstDisplayed);
       !it->atEnd() && (!Valid(mLastDisplayed) || it->pos()->ordinal <= mLastDisplayed.ordinal);
       it->advanceToNextObject()) {
    const PtGridLayoutPosition pos = *it->pos();
    if (pos.type != kGridObjectThumbnail)
      continue;
    if (!Valid(result) && firstDisplayedIfNone) {
      result = GridIndexDescription(pos);
      if (!preferSelected)
        break;
    }
    if (mSelection->isSelected(unsigned(pos.index) + 1)) {
      result = GridIndexDescription(pos);
      break;
    }
  }
  return result;
}

// Gives -1 when there is no such item, the index of an empty description.
int PtVScrollGridView::focusOrSelectedMediaIndex(bool preferSelected) const {
  return focusMediaGridIndex(true, preferSelected).index;
}

// Returns 0 for an empty grid. Unlike focusOrSelectedMediaIndex, it goes by fully displayed rows.
tDbId PtVScrollGridView::getFocusMediaDbId(bool preferSelected) const {
  if (mMediaIds.empty())
    return 0;
  const int index = getFirstFullyDisplayedMediaIndex(preferSelected);
  return index >= 0 && unsigned(index) < mMediaIds.size() ? mMediaIds[unsigned(index)] : 0;
}
