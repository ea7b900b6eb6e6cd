// PtQXFGridBannerLayout.h - the download grid's group banners: the banner record with its parts'
// geometry, the layout calculator and the iterator that skips the cells of collapsed groups.
#ifndef FETCHORA_WIDGETS_PTQXFGRIDBANNERLAYOUT_H
#define FETCHORA_WIDGETS_PTQXFGRIDBANNERLAYOUT_H

#include "fetchora/widgets/IPtQXFGridDialog.h"
#include "fetchora/widgets/PtGridBannerDescriptionRect.h"
#include "fetchora/widgets/PtVGridLayout.h"

#include <QString>

class QFontMetrics;

// One group's banner: its custom name, the date part of its subfolder name,
// its folder icon (501 folder, 500 a name an earlier group already gives),
// whether its cells show and whether one of them is selected. Positions
// take the banner's logical top-left (x, y); rectangles are inclusive.
class PtQXFGridBannerDescriptionRect : public PtGridBannerDescriptionRect {
public:
  enum {
    kFolderIcon = 501,
    kDuplicateFolderIcon = 500,
    kCollapsedIcon = 469,
    kDisclosedIcon = 470
  };

  PtQXFGridBannerDescriptionRect(IPtQXFGridDialog* dialog, QSize size, unsigned int index);

  void updateBanner(const QSize& size, unsigned int index);
  int bannerIcon() const override { return mDisclosed ? kDisclosedIcon : kCollapsedIcon; }
  QRect textPosition(const QFontMetrics& fm, int x, int y) const override;

  QString groupNameText() const { return mGroupName; }
  void setGroupName(const QString& name) { mGroupName = name; }
  const QString& defaultGroupName() const { return mDefaultGroupName; }
  const QString& folderDescription() const { return mFolderDescription; }
  void setFolderDescription(const QString& description) { mFolderDescription = description; }
  bool hasCustomName() const { return mHasCustomName; }
  int subFolderIcon() const { return mFolderPixmapIndex; }
  void setFolderPixmapIndex(bool duplicate) {
    mFolderPixmapIndex = duplicate ? kDuplicateFolderIcon : kFolderIcon;
  }
  void setFolderPixmapId(int id) { mFolderPixmapIndex = id; }
  bool isDuplicate() const { return mFolderPixmapIndex == kDuplicateFolderIcon; }
  bool isDisclosed() const { return mDisclosed; }
  void setDisclosed(bool disclosed) { mDisclosed = disclosed; }
  bool isSelected() const { return mSelected; }
  void setSelected(bool selected) { mSelected = selected; }
  int folderTextWidth() const { return mFolderTextWidth; }

  // Stores the three values and reserves the description's width plus a
  // blank and four digits.
  void prepareCustomFolderInfo(const QFontMetrics& fm, const QString& description,
                               const QString& groupName, bool hasCustomName);
  // " + " between description and name, empty when either is absent.
  QString groupNameSeparator() const;
  // The subfolder the group downloads into.
  QString subFolderName() const;

  QPoint subFolderIconPosition(int x, int y) const;
  QRect subFolderIconRect(int x, int y) const;
  QRect customNameTextPosition(const QFontMetrics& fm, int x, int y) const;
  QRect separatorTextPosition(const QFontMetrics& fm, int x, int y) const;
  QRect dateInFolderTextPosition(const QFontMetrics& fm, int x, int y) const;

private:
  IPtQXFGridDialog* mQuickViewer;
  QString mGroupName;
  QString mDefaultGroupName;
  QString mFolderDescription;
  bool mHasCustomName = true;
  int mFolderPixmapIndex = kFolderIcon;
  bool mDisclosed = true;
  bool mSelected = false;
  int mFolderTextWidth = 0;
};

// The banner layout of the download grid: every group's banner 22 pixels
// high, collapsed or not, and the cells of disclosed groups only.
class PtQXFGridHBannersLayoutCalculator : public PtVGridHBannersLayoutCalculator {
public:
  explicit PtQXFGridHBannersLayoutCalculator(IPtQXFGridDialog* dialog) : mQuickViewer(dialog) {}

  int totalRows() const override;
  int logicalHeight() const override;
  PtVGridLayoutIter* iterator() const override;
  IPtQXFGridDialog* dialog() const { return mQuickViewer; }

private:
  IPtQXFGridDialog* mQuickViewer;
};

// Walks banners and the cells of disclosed groups; a collapsed group's
// banner is followed directly by the next banner.
class PtQXFGridHBannerLayoutIter : public PtVGridHBannerLayoutIter {
public:
  PtQXFGridHBannerLayoutIter(const PtQXFGridHBannersLayoutCalculator* calculator,
                             IPtQXFGridDialog* dialog);

  void advanceToNextObject() override;
  void advanceToNextRow() override;
  // A banner of an existing group, or a media of a disclosed group.
  bool visible(unsigned int index, eGridObjectType type) const override;

private:
  bool disclosed(int group) const;
  unsigned int groupStart(int group) const;

  IPtQXFGridDialog* mQuickViewer;
};

#endif
