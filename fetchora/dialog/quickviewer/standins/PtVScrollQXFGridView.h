// PtVScrollQXFGridView.h - STAND-IN for the download grid of the widget kit.
//
// STAND-IN until "Fetchora grid and widgets IV" brings PtVScrollQXFGridView:
// an icon list over the preview model with one check box per item (the
// "alternate selection": items checked for download), the highlighted
// selection, a text on the empty grid and the context menu. It keeps the
// operations and signals the download dialog calls, so the real grid can take
// its place without changing the dialog. Lives in an inline namespace of its
// own so the real class is never linked in its place.
#ifndef FETCHORA_DIALOG_QUICKVIEWER_STANDINS_PTVSCROLLQXFGRIDVIEW_H
#define FETCHORA_DIALOG_QUICKVIEWER_STANDINS_PTVSCROLLQXFGRIDVIEW_H

#include "fetchora/shell/PtModelMediaIdList.h"

#include <QListWidget>

#include <functional>
#include <vector>

class IPtModel;
class QMenu;

inline namespace PtQuickViewerStandIns {

class PtVScrollQXFGridView : public QListWidget {
  Q_OBJECT

public:
  PtVScrollQXFGridView(QWidget* parent, IPtModel* model);

  void setModel(IPtModel* model) { mModel = model; }
  void setThumbnailDisplayFlags(unsigned int flags, bool) { mDisplayFlags = flags; }
  unsigned int thumbnailDisplayFlags() const { return mDisplayFlags; }

  // Shows the list in order; group sizes are cumulative ends (kept only).
  void reloadGrid(const PtModelMediaIdList& list, const std::vector<unsigned int>& groupEnds,
                  bool keepView);
  void clearView();
  // Checks exactly the items at these positions (counted from 1).
  void setAlternateSelection(const std::vector<unsigned int>& positions);
  // The checked items, in grid order.
  void getAlternateSelection(PtModelMediaIdList& out) const;
  // The highlighted items, in grid order.
  void getSelection(PtModelMediaIdList& out) const;
  void getMediaList(PtModelMediaIdList& out) const;
  unsigned int mediaCount() const { return static_cast<unsigned int>(count()); }
  const std::vector<unsigned int>& groupEnds() const { return mGroupEnds; }

  // Highlights and checks every item / clears highlight and checks.
  void selectAllAndCheck();
  void clearAllAndUncheck();
  // Checks or unchecks the highlighted items.
  void checkSelected(bool on);

  // Reads every item's thumbnail, file name and check mark again.
  void refreshAll();
  void setWatermarkOnEmptyGridView(const QString& text) { mWatermark = text; }
  const QString& watermark() const { return mWatermark; }
  void redrawWatermark() { viewport()->update(); }
  // Cell edge in pixels.
  void setThumbnailSize(int pixels);
  int thumbnailSize() const { return mThumbSize; }
  void EnableDisableVideoControls(bool) {}
  // Builds the context menu; the handler's entries come first.
  void setContextMenuBuilder(std::function<void(QMenu*)> builder) {
    mMenuBuilder = std::move(builder);
  }
  const std::function<void(QMenu*)>& contextMenuBuilder() const { return mMenuBuilder; }

signals:
  void signalSelectionChanged(bool hasSelection);
  void signalDualCheckBoxSelectionChanged();
  void signalDualCheckBoxSelectionChangedForMediaId(unsigned long id, bool checked);
  void signalPosterFrameChanged();

protected:
  void paintEvent(QPaintEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

private:
  void fillItem(QListWidgetItem* item);
  void onItemChanged(QListWidgetItem* item);

  IPtModel* mModel;
  unsigned int mDisplayFlags = 0;
  std::vector<unsigned int> mGroupEnds;
  QString mWatermark;
  int mThumbSize = 160;
  bool mFilling = false;
  std::function<void(QMenu*)> mMenuBuilder;
};

} // namespace PtQuickViewerStandIns

#endif
