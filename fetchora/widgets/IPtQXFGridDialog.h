// IPtQXFGridDialog.h - what the download grid with group banners asks of the download dialog
// that holds it.
#ifndef FETCHORA_WIDGETS_IPTQXFGRIDDIALOG_H
#define FETCHORA_WIDGETS_IPTQXFGRIDDIALOG_H

#include <QString>

#include <vector>

class QComboBox;
class QPushButton;
class PtVScrollQXFGridView;

// The download dialog lies above this library; its banner grid reaches it
// only through this: the grid pointer, the custom-groups arrangement flag,
// the group ends, the subfolder preset list and the "Get Photos" button, a
// group's folder description, the re-application of the subfolder preset
// after a group name changed, and a media's checked-for-download flag.
// The dialog fills the members; the grid sets the grid pointer when it is
// made and clears it when it goes.
class IPtQXFGridDialog {
public:
  // The date part of the subfolder name of the group that holds mediaId;
  // needsCustomName: the group-name format includes a custom name;
  // dateTimeText: the same date with its time.
  virtual QString getCustomGroupFolderDescription(unsigned long mediaId, bool& needsCustomName,
                                                  QString& dateTimeText) = 0;
  // Recomputes the target folders and names after a group name changed.
  virtual void slotSubFolderPresetSelected(int) {}
  // The media record's checked-for-download flag.
  virtual bool isCheckedForImport(unsigned long) { return false; }

  PtVScrollQXFGridView* mGrid = nullptr;
  int mAutoGroupState = 0;           // 1 in custom-groups mode
  std::vector<unsigned int> mGroupSizes;       // cumulative media counts per group
  QComboBox* mSubFolderPresetCombo = nullptr; // "quickviewer.createsubfolder.combo"
  QPushButton* mGetPhotoButton = nullptr;     // "quickviewer.getphoto"

protected:
  IPtQXFGridDialog() = default;
  IPtQXFGridDialog(const IPtQXFGridDialog&) = delete;
  IPtQXFGridDialog& operator=(const IPtQXFGridDialog&) = delete;
  virtual ~IPtQXFGridDialog() = default;
};

#endif
