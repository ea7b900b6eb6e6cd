// PtVScrollGridView.h - the virtual-scrolling thumbnail grid.
#ifndef FETCHORA_WIDGETS_PTVSCROLLGRIDVIEW_H
#define FETCHORA_WIDGETS_PTVSCROLLGRIDVIEW_H

#include "fetchora/ptplatform/gui/PtSelectionList.h"
#include "fetchora/ptplatform/public/includes/PtSmartPointer.h"
#include "fetchora/shellbase/PtModelMediaIdList.h"
#include "fetchora/shellbase/PtShellTypes.h"
#include "fetchora/shell/PtWidgetStatics.h"
#include "fetchora/widgets/PtMediaMenuHandler.h"
#include "fetchora/widgets/PtMediaThumbnailRect.h"
#include "fetchora/widgets/PtSelection.h"
#include "fetchora/widgets/PtTagLayout.h"
#include "fetchora/widgets/PtVGridLayout.h"
#include "fetchora/widgets/PtView.h"
#include "fetchora/widgets/PtImage.h"
#include "fetchora/widgets/PtVideoUtils.h"

#include <QColor>
#include <QFrame>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QScrollBar>
#include <QString>
#include <QStringList>

#include <map>
#include <vector>

class CSelectionWidget;
class IPtModelMediaInfo;
class PtSlider;
class PtStateButton;
class PtAutoScrollHandler;
class IPtController;
class PtEvent;
class PtImageViewReceiver;
class PtMediaChangeFlags;

typedef unsigned long tDbId;

// The grid's vertical scroll bar: a press is announced before the bar
// handles it, a release after.
class PtScrollBar : public QScrollBar {
  Q_OBJECT

public:
  PtScrollBar(Qt::Orientation orientation, QWidget* parent, const char* name);

signals:
  void signalMousePress();
  void signalMouseRelease();

protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
};

// How far (in pixels, along x or y) the mouse must move from a press before
// the gesture becomes a drag or a rubber band.
extern const int kDragThreshold;

// The last mouse press, linking a release or a drag to it.
struct clickRecord {
  GridIndexDescription pressedObject;
  Qt::KeyboardModifiers pressState;
  QPoint pressPoint;
  QPoint logicalPressPoint;
  bool wasSelected = false;

  void reset() { *this = clickRecord(); }
  bool isValid() const { return !pressedObject.isEmpty() && !pressPoint.isNull(); }
};

enum eGridReloadMediaPosition {
  kReloadTop = 0,
  kReloadKeepFocus = 1,
  kReloadKeepMedia = 2,
  kReloadShowIndex = 3,
  kReloadShowSelectionFocus = 4,
};

enum eGridReloadSelectionOptions {
  kReloadClearSelection = 0,
  kReloadKeepSelected = 1,
  kReloadSelectKeptAlone = 2,
  kReloadLeaveSelection = 3,
  kReloadTakeSelectionList = 4,
};

// The virtual-scrolling thumbnail grid: an ordered media list in groups,
// laid out by its calculator, drawn row by row into an off-screen memory
// pixmap that holds the rows around the visible area (scrolling shifts the
// pixmap and draws only the rows that come in), with its own scroll bar,
// gated scrolling while the thumb is dragged, asynchronous thumbnails and
// up to two selections that the keyboard moves. Main thread only; image
// results reach it as events.
class PtVScrollGridView : public QFrame, public PtView {
  Q_OBJECT

public:
  PtVScrollGridView(QWidget* parent, IPtController* controller, int thumbSize, unsigned attributes,
                    unsigned displayFlags, int widgetFlags, eModelId model);
  ~PtVScrollGridView() override;

  //===-- Flags and metrics ---------------------------------------------------===//
  void setGridAttributesFlags(unsigned flags, bool refresh);
  unsigned gridAttributesFlags() const { return mAttributes; }
  void setThumbnailDisplayFlags(unsigned flags, bool refresh);
  unsigned thumbnailDisplayFlags() const { return mMetrics.displayFlags; }
  void setThumbSize(int size, bool refresh);
  int thumbSize() const { return mMetrics.thumbnailWidth; }
  void setCalculator(PtVGridLayoutCalculator* calculator);
  const PtVGridLayoutCalculator* calculator() const { return mCalculator; }
  void metricsChanged(bool refresh);

  //===-- Content -------------------------------------------------------------===//
  void load(const PtModelMediaIdList& ids, const std::vector<unsigned>& groupEnds,
            eGridReloadMediaPosition position, unsigned long target,
            eGridReloadSelectionOptions options, const PtSelectionList* selection, bool keepOffset);
  void load(const PtModelMediaIdList& ids, eGridReloadMediaPosition position, unsigned long target,
            eGridReloadSelectionOptions options, const PtSelectionList* selection, bool keepOffset);
  void append(const PtModelMediaIdList& ids, bool keepPosition);
  void remove(const PtModelMediaIdList& ids);
  void clearView();
  void refreshAll();
  void getModelMediaIdList(PtModelMediaIdList& out) const { out = mMediaIds; }
  unsigned getGridMediaCount() const { return mMediaIds.size(); }
  void mediaChanged(PtMediaChangeFlags& change) override;
  bool onEvent(PtEvent* event) override;
  void cancelThumbnailRequests();
  size_t pendingRequestCount() const { return mPendingRequests.size(); }

  //===-- Painting ------------------------------------------------------------===//
  void setWatermarkOnEmptyGridView(const QString& text) { mWatermark = text; }
  void redrawWatermark();
  const QPixmap& memoryPixmap() const { return mMemoryPixmap; }
  QColor backgroundColour() const { return mBackground; }
  bool showDividers() const;
  // Whether the cells show their details: the display flags share a bit
  // with 0x4A00, or with 0x7E00 when the thumbnail width is -1.
  bool hasDetails() const;
  QString calcNumber(unsigned n) const;

  //===-- Scrolling -----------------------------------------------------------===//
  int minimumThumbnailWidth() const;
  int scrollBarWidth() const { return mScrollBar->width(); }
  int visibleWidth() const;
  PtScrollBar* scrollBar() const { return mScrollBar; }
  int currentScrollPosition() const;
  int gatedScrollDecelerationFullRows(int distance, double factor) const;
  int calculateGatedScrollIncrement();
  virtual void ensureThumbIsInFullView(unsigned y);
  int getFirstFullyDisplayedMediaIndex(bool preferSelected) const;
  int getLastDisplayedMediaIndex() const;
  bool isGated() const { return mGated; }
  int shownPosition() const { return mShownPos; }
  bool isFastDraw() const { return mFastDraw; }
  // The view positions the last end-of-drag animation showed, in order.
  const std::vector<int>& decelerationFrames() const { return mDecelerationFrames; }

  //===-- Selection -----------------------------------------------------------===//
  PtSelection* selection() const { return mSelection; }
  PtSelection* alternateSelection() const { return mAlternateSelection; }
  virtual void modifySelection(eSelectionModifier modifier, bool extend);
  void selectAll();
  void clearSelection();
  int getSelectedMediaCount() const;
  int getAlternateSelectionMediaCount() const;
  virtual void getSelectedModelMediaIdList(PtModelMediaIdList& out) const;
  void getAlternateSelectionModelMediaIdList(PtModelMediaIdList& out) const;
  void setAlternateSelectionForMedia(const std::vector<unsigned>& indexes);
  /// Checks (or unchecks) every selected media that is not (or is) checked.
  void setAlternateSelectionForSelectedMedia();
  void clearAlternateSelectionForSelectedMedia();
  void selectAllAlternateSelection();
  void clearAlternateSelection();
  void updateDualCheckBoxSelection();
  GridIndexDescription focusMediaGridIndex(bool firstDisplayedIfNone, bool preferSelected) const;
  virtual int focusOrSelectedMediaIndex(bool preferSelected) const;
  tDbId getFocusMediaDbId(bool preferSelected) const;
  const GridIndexDescription& firstDisplayed() const { return mFirstDisplayed; }
  const GridIndexDescription& lastDisplayed() const { return mLastDisplayed; }

  //===-- Mouse ---------------------------------------------------------------===//
  virtual void handleItemClicked(const PtGridLayoutPosition& pos, int x, int y,
                                 Qt::KeyboardModifiers state);
  virtual void handleClickNotOnGridItem(int, int) {}
  virtual void displayContextMenu(const PtGridLayoutPosition& pos, int x, int y);
  // The grid owns the handler; the previous one is deleted.
  void setContextMenuHandler(PtMediaMenuHandler* handler);
  PtMediaMenuHandler* contextMenuHandler() const { return mMenuHandler; }
  virtual void updateRollOvers(const QPoint& point);
  bool gridPositionContainsPoint(const PtGridLayoutPosition& pos, int x, int y) const;
  bool isClickable(const PtGridLayoutPosition& pos, const QPoint& point) const;
  void setGridCursor();
  void doSelection(const QMouseEvent* event);
  void selectAll(QRect& logicalRect, bool additive);
  bool rubberBandActive() const { return mRubberBandActive; }
  const QRect& rubberBand() const { return mRubberBand; }
  const clickRecord& pressRecord() const { return mClickRecord; }
  const QRect& insertionRect() const { return mInsertionRect; }
  PtAutoScrollHandler* autoScrollHandler() const { return mAutoScroll; }

  //===-- Tool tips -----------------------------------------------------------===//
  // An active area of a displayed cell or banner, in view coordinates.
  struct ToolTipArea {
    QRect area;
    QString text;
  };
  const std::vector<ToolTipArea>& toolTipAreas() const { return mToolTips; }
  bool toolTipsShown() const { return mToolTipsShown; }
  // Installs or removes the tips of the displayed objects.
  virtual void setToolTips(bool install);
  void getTagToolTipText(QString& text, PtTagList<PtTagLayoutListItem>& tags);
  // Appends the names sorted (case-insensitively, or in Japanese order with
  // the Japanese interface) and joined by ", ", starting a new line before a
  // name that takes the line's names past 65 characters.
  static void formatTagToolTipText(QString& text, const QStringList& names);
  static int shiftJISCompareStringslocal(const QString& a, const QString& b);

  //===-- Video controls ------------------------------------------------------===//
  // Plays the cell's video in place with a slider and a stop/play button;
  // x and y are the picture's origin with y logical. Closes any other.
  void CreateVideoControls(int x, int y, PtMediaThumbnailRect& cell, IPtModelMediaInfo* media);
  void ClearVideoControls();
  // Puts the movie and the controls back over the video cell.
  void updateVideoControlsPosition();
  void shiftVideoControls(int dy);
  void EnableDisableVideoControls(bool enable);
  bool videoControlsEnabled() const { return mVideoControlsEnabled; }
  int videoIndex() const { return mVideoIndex; }
  PtStreamingMedia* movie() const { return mMovie; }
  PtSlider* videoSlider() const { return mVideoSlider; }
  PtStateButton* videoStopButton() const { return mStopButton; }
  PtStateButton* videoPlayButton() const { return mResumeButton; }
  bool videoProgressTimerRuns() const { return mPlayTimer != -1; }

  // Cells drawn since the grid was made, for tests of what scrolling redraws.
  int cellsDrawn() const { return mCellsDrawn; }

signals:
  void signalSelectionChanged(bool anySelected);
  void signalSelectionChanged();
  void signalDualCheckBoxSelectionChanged(bool anyChecked);
  void signalDualCheckBoxSelectionChanged();
  void signalThumbnailAddedToSelection(int index);
  void signalMediaThumbnailAddedToSelection(tDbId id);
  void signalMediaThumbnailAddedToSelection(PtModelMediaIdList& ids);
  void signalMediaThumbnailRemovedFromSelection(tDbId id);
  void signalMediaThumbnailRemovedFromSelection(PtModelMediaIdList& ids);
  void signalMediaRearranged();
  void signalFocusMediaRangeChanged(int first, int last);
  void signalViewUpdated();
  void signalRightClickOutsideGridItems();
  void signalMouseDoubleClicked();
  void signalDualCheckBoxSelectionChangedForMediaId(tDbId id, bool checked);
  void signalChangeDateAndTime(PtModelMediaIdList& ids);
  void signalPosterFrameChanged();

public slots:
  void slotScrollLineDown();
  void slotScrollLineUp();
  void slotScrollPageDown();
  void slotExtendSelectPageDown() { modifySelection(kSelectPageDown, true); }
  void slotScrollPageUp();
  void slotExtendSelectPageUp() { modifySelection(kSelectPageUp, true); }
  void slotScrollToTop();
  void slotScrollToBottom();
  void slotSelectLeft() { modifySelection(kSelectLeft, false); }
  void slotExtendSelectLeft() { modifySelection(kSelectLeft, true); }
  void slotSelectRight() { modifySelection(kSelectRight, false); }
  void slotExtendSelectRight() { modifySelection(kSelectRight, true); }
  void slotSelectLineUp() { modifySelection(kSelectLineUp, false); }
  void slotExtendSelectLineUp() { modifySelection(kSelectLineUp, true); }
  void slotSelectLineDown() { modifySelection(kSelectLineDown, false); }
  void slotExtendSelectLineDown() { modifySelection(kSelectLineDown, true); }
  void slotSelectFirst() { modifySelection(kSelectFirst, false); }
  void slotExtendSelectFirst() { modifySelection(kSelectFirst, true); }
  void slotSelectLast() { modifySelection(kSelectLast, false); }
  void slotShiftSelectLast() { modifySelection(kSelectLast, true); }
  void slotMouseDownResize();
  void slotMouseUpResize() { mResizeAnchor = GridIndexDescription(); }
  void slotMediaChanged(PtMediaChangeFlags& change) { mediaChanged(change); }
  void slotSelectAll() { selectAll(); }
  void slotClearAll() { clearSelection(); }
  void slotStopClicked();
  void slotResumeClicked();
  void slotSliderPressed();
  void slotSliderReleased();
  void slotSliderValueChanged(int value);
  void slotVimbleStopClicked() {}
  void slotVimbleResumeClicked() {}

protected slots:
  void slotScrollThumbPressed();
  void slotScrollThumbReleased();
  void slotScrollMousePressed();
  void slotScrollMouseReleased();
  void slotAutoScrollByLineToTop();
  void slotAutoScrollByLineToBottom();
  void slotInternalScroll(int value);
  void slotGatedScroll();
  virtual void testForMissingFile() {}
  void drawSelection(PtSelection* selection, QPainter* painter, PtMediaThumbnailRect* cell, int x,
                     int y);

protected:
  virtual void updateGrid(QPainter* painter, const PtGridLayoutPosition& pos,
                          bool requestThumbnails);
  virtual void updateSelection(const PtSelectionList& previous, bool redrawAll);
  bool event(QEvent* event) override;
  virtual void aboutToScroll(int) {}

  void paintEvent(QPaintEvent* event) override;
  void timerEvent(QTimerEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void updateDragDropInsertionRect(const QPoint& point);
  void startDrag();

  /// Sets every selected media's check to checked, reporting each change;
  /// true when one changed.
  bool markSelectedMedia(bool checked);
  void resizeMemoryPixmap();
  bool refreshMemoryPixmap();
  void updateMemoryPixmapRows(const GridIndexDescription& from, const GridIndexDescription& to,
                              bool requestThumbnails, bool alsoToScreen);
  void drawBackground(QPainter* painter, bool withWatermark);
  void drawRectBackground(QPainter* painter, const QRect& r);
  void endFastDrawMode(bool alignToRow);
  void showHideScrollBar();
  void endGatedScrolling();
  // The end animations after a thumb drag: the view moves from where it is
  // to the scroll bar's value, a frame per step, in full rows first and then
  // in steps that shrink by factor (never below a pixel).
  void endGatedScrollUp(int step, double factor);
  void endGatedScrollDown(int step, double factor);
  void decelerateTo(int target, int step, double factor);

protected:
  // The state below is shared with the download grid's banner subclass.
  int count() const;
  bool initialised() const { return mCalculator && mCalculator->isInitialized(); }
  PtGridLayoutPosition objectAt(int x, int y) const;
  PtGridLayoutPosition objectAt(const GridIndexDescription& d) const;
  PtGridLayoutPosition objectAtIndex(int index) const;
  // The object after (or before) the given one in layout order; the same
  // one at either end.
  PtGridLayoutPosition nextObject(const GridIndexDescription& d) const;
  PtGridLayoutPosition previousObject(const GridIndexDescription& d) const;
  QSize memoryPixmapSize() const;
  void shiftMemoryPixmap(int d);
  void clearRowRest(const PtGridLayoutPosition& prev);
  void setScrollSilently(int value, int maximum);
  void fullRedraw(const PtGridLayoutPosition& first, int value);
  void invalidateDisplayed();

  QPixmap mMemoryPixmap;
  PtModelMediaIdList mMediaIds;
  unsigned mAttributes = 0;
  GridIndexDescription mFirstDisplayed;
  GridIndexDescription mLastDisplayed;
  int mPixmapTop = 0;
  int mPixmapOffset = 0;
  int mPixmapThumbSize = 0;
  GridMetrics mMetrics;
  PtScrollBar* mScrollBar = nullptr;
  PtVGridLayoutCalculator* mCalculator = nullptr;
  PtSelection* mSelection = nullptr;
  GridIndexDescription mResizeAnchor;
  QRect mInsertionRect;
  PtSmartPointer<PtImageReceiver> mImageReceiverRef;
  PtImageViewReceiver* mImageReceiver = nullptr;
  std::map<int, unsigned> mPendingRequests;
  QString mWatermark;
  CSelectionWidget* mRubberBandWidget = nullptr;
  eModelId mModelId;
  PtSelection* mPrimarySelection = nullptr;
  PtSelection* mAlternateSelection = nullptr;
  QColor mSelectionColour;
  QColor mBackground;
  bool mRowAligned = false;
  bool mRowStepping = false;
  bool mFastDraw = false;
  bool mGated = false;
  int mShownPos = 0;
  int mPrevShownPos = 0;
  int mPressPos = 0;
  int mStartThreshold = 0;
  bool mResetOnFirstMove = false;
  // A frame of the chase after the thumb or of an end animation: the view
  // draws the shown position while the scroll bar holds the thumb's value.
  bool mDrawingShown = false;
  std::vector<int> mDecelerationFrames;
  QRect mRubberBand;
  int mCellsDrawn = 0;
  clickRecord mClickRecord;
  bool mIgnoreRelease = false;
  QPoint mRollOver;
  GridIndexDescription mPressPosition;
  bool mRubberBandActive = false;
  PtSelectionList mRubberBandStart;
  Qt::KeyboardModifiers mLastMoveModifiers;
  Qt::MouseButtons mLastMoveButtons;
  int mVideoIndex = -1; // ordinal of the cell that plays, -1 none
  bool mVideoControlsEnabled = false;
  PtStreamingMedia* mMovie = nullptr; // owned
  int mPlayTimer = -1;
  int mIdleTimer = -1;
  PtSlider* mVideoSlider = nullptr;
  PtStateButton* mStopButton = nullptr;
  PtStateButton* mResumeButton = nullptr;
  bool mTimerMovesSlider = false;
  bool mWasPlaying = false;
  QPoint mVideoCellPos; // the view's origin in the main widget
  bool movieOpen() const { return mMovie && mMovie->isLoaded(); }
  PtAutoScrollHandler* mAutoScroll = nullptr; // a child, made on first need
  bool mToolTipsShown = false;
  bool mMediaDragOver = false;
  QPointer<PtMediaMenuHandler> mMenuHandler; // owned; its parent may delete it first
  void pointAutoScroll();
  std::vector<ToolTipArea> mToolTips;
  // Replays a move at the pointer so an active band follows a line step.
  void continueRubberBand();
};

#endif
