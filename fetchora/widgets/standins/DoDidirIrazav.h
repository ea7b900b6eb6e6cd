// DoDidirIrazav.h - STAND-IN for the download dialog, as far as its banner grid reaches it.
//
// STAND-IN until the download dialog takes the banner grid: the members the
// grid reads (its grid pointer, the custom-groups arrangement flag, the group
// ends, the subfolder preset list and the "Get Photos" button), the folder
// description of a group and the re-application of the subfolder preset, and
// whether a media is checked for download (the preview record's flag). The
// dialog itself sits above this library; it lives in the inline namespace of
// the grid's stand-ins so that the real dialog is never linked in its place.
#ifndef FETCHORA_WIDGETS_STANDINS_DODIDIRIRAZAV_H
#define FETCHORA_WIDGETS_STANDINS_DODIDIRIRAZAV_H

#include <QString>

#include <vector>

class QComboBox;
class QPushButton;
class PtVScrollQXFGridView;

inline namespace PtGridStandIns {

class DoDidirIrazav {
public:
  virtual ~DoDidirIrazav() = default;

  // The date part of the subfolder name of the group that holds mediaId;
  // needsCustomName: the group-name format includes a custom name;
  // dateTimeText: the same date with its time.
  virtual QString getCustomGroupFolderDescription(unsigned long mediaId, bool& needsCustomName,
                                                  QString& dateTimeText);
  // Recomputes the target folders and names after a group name changed.
  virtual void slotSubFolderPresetSelected(int) {}
  // The media record's checked-for-download flag.
  virtual bool isCheckedForImport(unsigned long) { return false; }

  PtVScrollQXFGridView* mGrid = nullptr;
  int mCustomGroupsArrangement = 0; // 1 in custom-groups mode
  std::vector<unsigned int> mGroupEnds;
  QComboBox* mSubFolderPresetCombo = nullptr; // "quickviewer.createsubfolder.combo"
  QPushButton* mGetPhotoButton = nullptr;     // "quickviewer.getphoto"
};

} // namespace PtGridStandIns

#endif
