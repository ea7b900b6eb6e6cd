// PtVScrollQXFGridView.h - the download dialog's thumbnail grid with collapsible group banners
// whose custom names are edited in place.
#ifndef FETCHORA_WIDGETS_PTVSCROLLQXFGRIDVIEW_H
#define FETCHORA_WIDGETS_PTVSCROLLQXFGRIDVIEW_H

#include "fetchora/widgets/IPtQXFGridDialog.h"
#include "fetchora/widgets/PtQXFGridBannerLayout.h"
#include "fetchora/widgets/PtVScrollGridView.h"

#include <QColor>
#include <QFont>

#include <mutex>
#include <vector>

class PtEnterKeyEaterLineEdit;

extern const QColor kNormalBannerColor;
extern const QColor kSelectedBannerColor;

// In the dialog's custom-groups mode each group of media opens with a
// banner: a disclosure triangle, the group's date range and size, and at
// the right the subfolder the group downloads into (date part, " + " and
// the custom name, edited in place) with a folder icon that warns when an
// earlier group gives the same name. Outside that mode it is the plain grid.
//
// The download worker asks for a media's group name while it copies; the
// banner records and the media list they are found by are guarded by a lock.
class PtVScrollQXFGridView : public PtVScrollGridView {
  Q_OBJECT

public:
  PtVScrollQXFGridView(IPtQXFGridDialog* dialog, QWidget* parent, IPtController* controller,
                       int thumbSize, unsigned attributes, unsigned displayFlags, int widgetFlags,
                       eModelId model);
  ~PtVScrollQXFGridView() override;

  // Shows a new list; banners in custom-groups mode. The flag is not used.
  void reloadGrid(const PtModelMediaIdList& media, std::vector<unsigned int> groupEnds, bool);
  // Drops every banner record unless the dialog's group count is unchanged.
  void clearBanners();

  // Any thread.
  int getBannerIndexForMediaId(unsigned long mediaId, bool& firstChecked);
  QString getCustomFolderNameFromMediaId(unsigned long mediaId, bool& firstChecked);
  QString getCustomGroupNameFromMediaId(unsigned long mediaId);
  int getCollapsedBannerCount() const;
  bool isBannerDisclosed(int group) const;

  void deleteActiveCustomName();
  void resetAllTemporaryUIVariables();
  virtual void refreshVisibleGrid();
  virtual void changeThumbSize(int size, bool refresh);

  // For tests and the dialog: a copy of a banner record (default record
  // when the group has none), the editor and the group it edits.
  PtQXFGridBannerDescriptionRect banner(unsigned int group) const;
  PtEnterKeyEaterLineEdit* nameEditor() const { return mCustomNameEdit; }
  unsigned int editedBannerIndex() const { return mEditedBannerIndex; }
  // The banner's main text for its group.
  QString bannerText(unsigned int group) const;

public slots:
  void slotSaveCustomName();

protected:
  void modifySelection(eSelectionModifier modifier, bool extend) override;
  void handleItemClicked(const PtGridLayoutPosition& pos, int x, int y,
                         Qt::KeyboardModifiers state) override;
  void handleClickNotOnGridItem(int x, int y) override;
  void updateRollOvers(const QPoint& point) override;
  void updateGrid(QPainter* painter, const PtGridLayoutPosition& pos,
                  bool requestThumbnails) override;
  void updateSelection(const PtSelectionList& previous, bool redrawAll) override;
  void setToolTips(bool install) override;
  void aboutToScroll(int value) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  bool customGroupsMode() const {
    return mQuickViewer && mQuickViewer->mAutoGroupState == 1;
  }
  // The record of a group, made (with those before it) when missing.
  // Call with the lock held.
  PtQXFGridBannerDescriptionRect* bannerRecord(unsigned int group);
  void groupRange(unsigned int group, unsigned& first, unsigned& end) const;
  void drawBanner(QPainter* painter, const PtGridLayoutPosition& pos);
  bool groupHasSelection(unsigned first, unsigned end) const;

  IPtQXFGridDialog* mQuickViewer;
  std::vector<PtQXFGridBannerDescriptionRect*> mBanners;
  PtEnterKeyEaterLineEdit* mCustomNameEdit = nullptr;
  unsigned int mEditedBannerIndex = ~0u;
  QFont mBannerFont;
  mutable std::recursive_mutex mBannersMutex;
  // What the worker's look-ups walk: the shown list and its groups.
  PtModelMediaIdList mGroupedMedia;
  std::vector<unsigned int> mGroupedEnds;
  int mBannerWidth = 0; // of the last banner drawn, for records made by look-ups
};

#endif
